// The streaming service's sponsor row: which sponsorship the source follows,
// and a link to the studio page where its alerts are set up.

#include "VTOPropertiesView.h"

#include "locale.hpp"
#include "log/log-wrappers.hpp"

#include <host-api/net-url-values.h>
#include <libwidgetkit/VTOHelpIcon.h>
#include <libwidgetkit/VTORadioButton.h>
#include <libwidgetkit/VTORadioButtonGroup.h>

#include <QCheckBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QUrl>

namespace {

// The choice is kept under this fixed key and not under the property's name. AddZibboSponsor reads
// it and StoreZibboSponsorType writes it.
constexpr const char *k_sponsor_type_key = "ZIBBO.Sponsor.Url.Type";

// The host setting has to bring its own scheme, since nothing but the path is added here. Without
// one the parsed address has an empty scheme, and the click handler refuses it.
QString sponsor_studio_page()
{
	return g_vtoZibboStudioHost() + QStringLiteral("/notification");
}

} // namespace

// Builds a form of its own and adds it as one row spanning the outer form: a description, the
// radio buttons beside their text, and the studio link with its help icon. The sponsorship type is
// the part that is stored; the link leaves the settings alone.
void VTOPropertiesView::AddZibboSponsor(obs_property_t *property, QFormLayout *layout)
{
	if (!layout)
		return;
	const int type = int(obs_data_get_int(settings, k_sponsor_type_key));

	auto *form = new QFormLayout;
	form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
	form->setHorizontalSpacing(20);
	form->setVerticalSpacing(0);

	auto *describe = new QLabel(lookup_text("ZIBBOSponsor.Describe"));
	describe->setObjectName(QStringLiteral("ZIBBOSponsorDescribe"));
	form->addRow(describe);

	auto *notification = new QLabel(lookup_text("ZIBBOSponsor.Notification"));
	notification->setObjectName(QStringLiteral("ZIBBOSponsorNotification"));
	notification->setStyleSheet(QStringLiteral("min-width:%1px;").arg(175));
	notification->setWordWrap(true);

	auto *buttons = new QHBoxLayout;
	buttons->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	buttons->setContentsMargins(0, 0, 0, 0);
	buttons->setSpacing(20);
	auto *frame = new QFrame;
	// Goes with the form when it is rebuilt.
	auto *group = new VTORadioButtonGroup(frame);
	// StoreZibboSponsorType compares this name before it writes, so a change here must be made
	// there too.
	group->setObjectName(QStringLiteral("ZIBBOSponsorGroup"));
	frame->setFrameStyle(0);
	frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
	frame->setObjectName(QStringLiteral("ZIBBOSponsorGroupFrame"));
	frame->setLayout(buttons);
	// The ids follow the order of the list below and are the values stored: 0 for chat, 1 for
	// video, 2 for mission. Another order would give saved settings a different meaning.
	int id = 0;
	for (const char *key :
	     {"ZIBBOSponsor.Chat.Sponsorship", "ZIBBOSponsor.Video.Sponsorship", "ZIBBOSponsor.Mission.Sponsorship"}) {
		const QString text = lookup_text(key);
		auto *button = new VTORadioButton(text, frame);
		button->setObjectName(text);
		group->addButton(button, id++);
		buttons->addWidget(button);
	}
	// A type without a button leaves them all unchecked.
	if (QAbstractButton *checked = group->button(type))
		checked->setChecked(true);

	auto info = std::make_shared<VTOWidgetInfo>(this, property, group);
	rows.push_back(info);
	// idClicked answers to clicks and not to setChecked, so restoring the stored type above is not
	// reported as a change.
	connect(group, &QButtonGroup::idClicked, info.get(), &VTOWidgetInfo::ControlChanged);

	form->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Fixed));
	form->addRow(notification, frame);

	auto *left = new QWidget;
	left->setObjectName(QStringLiteral("formLeftWidget"));
	auto *leftBox = new QHBoxLayout(left);
	leftBox->setContentsMargins(0, 0, 0, 0);
	leftBox->setAlignment(Qt::AlignLeft);
	leftBox->setSpacing(0);
	auto *gotoBox = new QCheckBox(lookup_text("ZIBBOSponsor.GotoStudio"), left);
	gotoBox->setObjectName(QStringLiteral("gotoBtn"));
	gotoBox->setLayoutDirection(Qt::RightToLeft);
	// The address is put together at the click, so a host changed after the form was built is
	// used. Having the view as context drops the connection when the view goes.
	connect(gotoBox, &QCheckBox::clicked, this, [] {
		const QUrl page(sponsor_studio_page(), QUrl::TolerantMode);
		// Only the studio's own https page; a host setting of another kind opens nothing.
		if (page.scheme() != QLatin1String("https") || page.host().isEmpty()) {
			log_warn(false, "main/property", __FILE__, __LINE__,
				 "sponsor studio page not opened: the studio host is not an https address");
			return;
		}
		// Hands the page to the desktop's handler for web addresses, outside this application.
		QDesktopServices::openUrl(page);
	});
	leftBox->addWidget(gotoBox);
	auto *help = new VTOHelpIcon(left);
	help->setToolTip(lookup_text("ZIBBOSponsor.Tooltip"));
	leftBox->addWidget(help);

	form->addItem(new QSpacerItem(10, 30, QSizePolicy::Fixed, QSizePolicy::Fixed));
	form->addRow(left);
	layout->addRow(form);
}

// The name check keeps another button group from writing the sponsor key. With no button checked,
// checkedId() is -1, and that is what would be stored.
void VTOWidgetInfo::StoreZibboSponsorType(const char *)
{
	auto *group = qobject_cast<QButtonGroup *>(control);
	if (!group || group->objectName() != QLatin1String("ZIBBOSponsorGroup") || !view)
		return;
	obs_data_set_int(view->GetSettings(), k_sponsor_type_key, group->checkedId());
}
