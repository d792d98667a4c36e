// The small rows of the studio's kinds: separator, read-only text, tips,
// the no-properties hint, switch, left check box, region button and the
// music list.

#include "VTOPropertiesView.h"
#include "main/VTORegionCapture.h"

#include "locale.hpp"

#include <libbasekit/basekit.h>
#include <libobs-vto/property-kinds.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOLabel.h>
#include <libwidgetkit/VTOLineEdit.h>

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QtDebug>

namespace {
// Either of the two bits is enough: flags 0x02 make the tip span the whole form, while flags 0x20
// leave it in the field column beside an empty label.
constexpr uint32_t k_tips_full_width = 0x01 | 0x02;
// Works in reverse: a set bit passes false to VTOLabel, a clear one passes true.
constexpr uint32_t k_tips_label_flag_off = 0x20;
} // namespace

// A line has no value to edit, so no VTOWidgetInfo is made for it, and the label parameter is left
// untouched.
void VTOPropertiesView::AddLine(obs_property_t *property, QFormLayout *layout, QLabel **)
{
	(void)property;
	if (!layout)
		return;
	auto *line = new QWidget(this);
	line->setObjectName(QStringLiteral("horiLine"));
	AddRowSpacing(VTO_PROPERTY_LINE, layout);
	layout->addRow(line);
}

// Returns the field without adding a row, which is left to the caller. The edit is disabled and
// has no VTOWidgetInfo, so its text does not get back into the settings.
QWidget *VTOPropertiesView::AddTextContent(obs_property_t *property)
{
	auto *edit = new VTOLineEdit(this);
	edit->setText(QString::fromUtf8(vto_property_get_text_content(property)));
	edit->setObjectName(QStringLiteral("lineedit"));
	edit->setEnabled(false);
	return edit;
}

// Builds up to two texts side by side, the property's name and its description, and leaves out an
// empty one. The frame and its spacing are added even if both are empty.
void VTOPropertiesView::AddTips(obs_property_t *property, QFormLayout *layout)
{
	if (!layout)
		return;
	const uint32_t flags = vto_property_get_flags(property);
	auto *frame = new QFrame(this);
	frame->setFrameShape(QFrame::NoFrame);
	auto *box = new QHBoxLayout(frame);
	box->setAlignment(Qt::AlignLeft);
	box->setContentsMargins(0, 0, 0, 0);
	box->setSpacing(10);
	const QString name = QString::fromUtf8(obs_property_name(property));
	if (!name.isEmpty()) {
		// The name carries the shown text, such as a song count.
		auto *count = new QLabel(name);
		count->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
		// The object name chooses the style rule, so the audio visualizer's text can look
		// different from a song count.
		count->setObjectName(GetSourceId() == "velto_audio_visualizer_source"
					     ? QStringLiteral("tmLabel")
					     : QStringLiteral("songCountLabel"));
		box->addWidget(count);
	}
	const QString description = QString::fromUtf8(obs_property_description(property));
	if (!description.isEmpty()) {
		auto *tip = new VTOLabel(this, !(flags & k_tips_label_flag_off));
		tip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
		tip->SetText(description);
		tip->setObjectName(QStringLiteral("songTipsLabel"));
		box->addWidget(tip);
	}
	AddRowSpacing(VTO_PROPERTY_TIPS, layout);
	if (flags & k_tips_full_width)
		layout->addRow(frame);
	else
		layout->addRow(QString(), frame);
}

// Hands the hint back through *label, which must be a valid pointer. The text takes the full
// width, with a fixed gap of 10 pixels above it.
void VTOPropertiesView::AddNoPropertiesTip(obs_property_t *property, QFormLayout *layout, QLabel **label)
{
	(void)property;
	if (!layout)
		return;
	layout->addItem(new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Fixed));
	*label = new QLabel(lookup_text("Basic.PropertiesWindow.NoProperties"));
	layout->addRow(*label);
}

// Returns the container for the caller to place; the layout is not used. The switch sits in a
// container so that it can stay left aligned at its own size when the form stretches the field.
QWidget *VTOPropertiesView::AddSwitch(obs_property_t *property, QFormLayout *layout)
{
	(void)layout;
	const char *name = obs_property_name(property);
	auto *container = new QWidget(this);
	auto *box = new QHBoxLayout(container);
	box->setContentsMargins(0, 0, 0, 0);
	box->setSpacing(0);
	auto *check = new VTOCheckBox(container);
	check->setObjectName(QStringLiteral("switch"));
	// toggled also fires on a change made by code, so the stored state has to be set before the
	// connection below.
	check->setChecked(obs_data_get_bool(settings, name));
	check->setEnabled(obs_property_enabled(property));
	box->addWidget(check, 0, Qt::AlignLeft | Qt::AlignVCenter);
	// The studio's info: its handler stores the state before the commit.
	auto info = std::make_shared<VTOWidgetInfo>(this, property, check);
	rows.push_back(info);
	connect(check, &QCheckBox::toggled, info.get(), &VTOWidgetInfo::ControlChanged);
	check->setToolTip(QString::fromUtf8(obs_property_long_description(property)));
	return container;
}

// The check box carries the description as its own text, so the row has no separate label and
// spans the form.
void VTOPropertiesView::AddBoolLeft(obs_property_t *property, QFormLayout *layout, int mode)
{
	if (!layout)
		return;
	const char *name = obs_property_name(property);
	auto *container = new QWidget(this);
	auto *box = new QHBoxLayout(container);
	box->setAlignment(Qt::AlignLeft);
	box->setContentsMargins(0, 0, 0, 0);
	auto *check = new VTOCheckBox(container);
	check->setObjectName(QStringLiteral("formCheckBox"));
	check->setChecked(obs_data_get_bool(settings, name));
	// Mode 1 mirrors the check box, which puts the box to the right of its text. Other modes keep
	// the usual side.
	if (mode == 1)
		check->setLayoutDirection(Qt::RightToLeft);
	check->setText(QString::fromUtf8(obs_property_description(property)));
	box->addWidget(check);
	auto info = std::make_shared<VTOWidgetInfo>(this, property, check);
	rows.push_back(info);
	// clicked comes from the user's action and not from setChecked, so a state set by code is not
	// committed again.
	connect(check, &QCheckBox::clicked, info.get(), &VTOWidgetInfo::ControlChanged);
	AddRowSpacing(VTO_PROPERTY_BOOL_LEFT, layout);
	layout->addRow(container);
	NoteFocus(property, check);
}

// Returns the container for the caller to place. The info is bound to the container while the
// signals come from the button inside it; this works because SelectRegion needs the view and the
// setting's name, not the control.
QWidget *VTOPropertiesView::AddRegionSelect(obs_property_t *property)
{
	auto *container = new QWidget(this);
	auto *box = new QVBoxLayout(container);
	box->setContentsMargins(0, 0, 0, 4);
	box->setSpacing(12);
	auto *button = new QPushButton(lookup_text("Basic.PropertiesView.Capture.selectRegion"), this);
	button->setObjectName(QStringLiteral("selectRegionBtn"));
	auto info = std::make_shared<VTOWidgetInfo>(this, property, container);
	rows.push_back(info);
	connect(button, &QPushButton::clicked, info.get(), &VTOWidgetInfo::UserOperation);
	connect(button, &QPushButton::clicked, info.get(), &VTOWidgetInfo::ControlChanged);
	auto *tip = new QLabel(lookup_text("Basic.PropertiesView.Capture.tips"), container);
	tip->setObjectName(QStringLiteral("selectCaptureRegionTip"));
	box->addWidget(button);
	box->addWidget(tip);
	return container;
}

// Lists the songs as "name - producer". Selecting a row reports a user operation but does not call
// ControlChanged from here.
void VTOPropertiesView::AddBgmList(obs_property_t *property, QFormLayout *layout)
{
	if (!layout)
		return;
	auto *frame = new QFrame(this);
	frame->setObjectName(QStringLiteral("frameContianer"));
	auto *box = new QVBoxLayout(frame);
	box->setContentsMargins(0, 3, 0, 3);
	box->setSpacing(0);
	auto *list = new QListWidget(this);
	list->setObjectName(QStringLiteral("propertyMusicList"));
	list->setProperty("notShowHandCursor", true);
	list->setFrameShape(QFrame::NoFrame);
	list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
	list->setSelectionMode(QAbstractItemView::ExtendedSelection);
	list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	list->setContentsMargins(0, 0, 0, 0);
	auto info = std::make_shared<VTOWidgetInfo>(this, property, list);
	rows.push_back(info);
	connect(list, &QListWidget::currentRowChanged, info.get(), &VTOWidgetInfo::UserOperation);

	const size_t count = vto_property_bgm_list_item_count(property);
	for (size_t i = 0; i < count; ++i) {
		const QString name = QString::fromUtf8(vto_property_bgm_list_item_name(property, i));
		const QString producer = QString::fromUtf8(vto_property_bgm_list_item_producer(property, i));
		// An entry lacking either part is skipped, so a list row is not always the item's index:
		// if item 1 of three has no producer, rows 0 and 1 show items 0 and 2.
		if (name.isEmpty() || producer.isEmpty())
			continue;
		const QString text = name + QStringLiteral(" - ") + producer;
		// The row signal is already connected at this point. Blocking it keeps the filling of the
		// list from counting as a user operation.
		const QSignalBlocker blocker(list);
		auto *item = new QListWidgetItem(text, list);
		item->setToolTip(text);
		list->setStyleSheet(QStringLiteral("font-weight: bold;"));
	}
	AddRowSpacing(VTO_PROPERTY_BGM_LIST, layout);
	box->addWidget(list);
	layout->addRow(frame);
}

// Opens the picker and returns at once; the region is stored later, when selectedRegion arrives.
// By then the form or the view may be gone, so the handler holds a guarded view, a copy of the
// name and a shared pointer to this info. settingName must not be null, as it is copied into a
// std::string.
void VTOWidgetInfo::SelectRegion(const char *settingName)
{
	auto *v = qobject_cast<VTOPropertiesView *>(viewGuard.data());
	if (!v)
		return;
	// One full-screen picker at a time: a click during a pick is not a second one.
	if (v->findChild<VTORegionCapture *>(QString(), Qt::FindDirectChildrenOnly))
		return;
	uint64_t max = vto_texture_get_max_size();
	// Zero means that no limit was reported, so 16384 is used in its place.
	if (max == 0)
		max = 16384;
	// Being a direct child of the view is what lets the test above find a running pick. A picker
	// parented elsewhere would allow a second one.
	auto *capture = new VTORegionCapture(v);
	const std::shared_ptr<WidgetInfo> keep = shared_from_this();
	const QPointer<VTOPropertiesView> guardView(v);
	const std::string name = settingName;
	// The picker is also the connection's context, so the handler and what it holds are released
	// along with it.
	connect(capture, &VTORegionCapture::selectedRegion, capture, [keep, guardView, capture, name](QRect rect) {
		// Comes before the checks, so the picker goes away on each way out. It is deferred because
		// the picker is still sending its signal.
		capture->deleteLater();
		VTOPropertiesView *view = guardView.data();
		if (vto_get_app_exiting() || !view)
			return;
		qInfo() << "user selected a new region=" << rect;
		// A QRect is invalid when its width or height is zero or less; the stored region then
		// stays as it was.
		if (!rect.isValid())
			return;
		OBSDataAutoRelease region = obs_data_create();
		// Position and size are stored, not the far corner: a rectangle at 100, 50 of 640 by 360
		// gives left 100, top 50, width 640, height 360, although QRect::right() would say 739.
		obs_data_set_int(region, "left", rect.left());
		obs_data_set_int(region, "top", rect.top());
		obs_data_set_int(region, "width", rect.width());
		obs_data_set_int(region, "height", rect.height());
		// The settings take their own reference to the object, so releasing region at the end of
		// the handler is right.
		obs_data_set_obj(view->GetSettings(), name.c_str(), region);
		// The form may have been rebuilt meanwhile: the property of the list shown now.
		if (obs_property_t *property = obs_properties_get(view->GetProperties(), name.c_str()))
			view->ApplyChangeNow(property);
	});
	capture->startCapture(max, max);
}
