#include "VTOLiveInfoGavo.h"

#include "VTOPlatformGavo.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOLiveInfoDualWidget.h"
#include "VTOPlatformApi/common/VTOLiveInfoLauncher.h"
#include "VTOPlatformApi/common/VTOTextCut.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "log/log-wrappers.hpp"

#include <libjournal/journal.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOTextEdit.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

constexpr const char *gvd_k_module = "VTOLiveInfoGavo";
constexpr int gvd_k_description_limit = 500;
constexpr int gvd_k_channel_refused = 33002;

bool gavo_preparing()
{
	return VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::PrepareLive;
}

} // namespace

int execLiveInfoGavo(const QString &uuid, const QVariantMap &record, QWidget *parent)
{
	return execLiveInfoDialogOfRow<VTOLiveInfoGavo>(uuid, record, parent);
}

VTOLiveInfoGavo::VTOLiveInfoGavo(VTOPlatformBase *platform, QWidget *parent)
	: VTOLiveInfoBase(platform, parent), m_platform(qobject_cast<VTOPlatformGavo *>(platform))
{
	buildForm();
	// Added once the form exists, so that its widgets take the sheet's look.
	vto_add_css(this, {QStringLiteral("VTOLiveinfoGavo")});
	m_titleLayout->addWidget(createResolutionButtonsFrame(false));
	if (m_platform)
		m_platform->receiverWidget = this;

	m_textEdit->setProperty("readonly", false);
	if (VTOChannelDataAPI::instance()->isLiving()) {
		m_textEdit->setProperty("readonly", true);
		m_textEdit->setReadOnly(true);
		m_okButton->setEnabled(false);
		m_textEdit->setEnabled(false);
		m_describeLabel->setEnabled(false);
	}
	m_channelUUID = platform ? platform->getChannelUUID() : QString();
	content()->setFocusPolicy(Qt::StrongFocus);
	m_dualWidget->setText(QStringLiteral("GAVO"))->setUUID(m_channelUUID);
	if (m_platform && !m_platform->getDescription().empty())
		m_textEdit->setPlainText(QString::fromStdString(m_platform->getDescription()));

	connect(m_textEdit, &QTextEdit::textChanged, this, &VTOLiveInfoGavo::textChangeHandler);
	connect(m_okButton, &QPushButton::clicked, this, &VTOLiveInfoGavo::okButtonClicked);
	connect(m_cancelButton, &QPushButton::clicked, this, &VTOLiveInfoGavo::cancelButtonClicked);
	updateStepTitle(m_okButton);
	// While going live Cancel comes first, as a step back.
	if (!gavo_preparing()) {
		m_buttonLayout->removeWidget(m_cancelButton);
		m_buttonLayout->addWidget(m_cancelButton);
	}
}

VTOLiveInfoGavo::~VTOLiveInfoGavo()
{
	if (m_platform && m_platform->receiverWidget == this)
		m_platform->receiverWidget = nullptr;
}

void VTOLiveInfoGavo::buildForm()
{
	setWindowTitle(tr("LiveInfo.liveinformation"));
	QWidget *form = content();
	if (form->objectName().isEmpty())
		form->setObjectName(QStringLiteral("VTOLiveInfoGavo"));
	form->resize(543, 438);

	auto *verticalLayout = new QVBoxLayout(form);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(0);
	verticalLayout->setContentsMargins(0, 0, 0, 0);
	auto *inner = new QVBoxLayout;
	inner->setObjectName(QStringLiteral("verticalLayout_3"));
	inner->setSpacing(0);
	inner->setContentsMargins(25, 29, 25, 0);
	verticalLayout->addLayout(inner);

	auto *titleFrame = new QFrame(form);
	titleFrame->setObjectName(QStringLiteral("TitleFrame"));
	titleFrame->setFrameShape(QFrame::NoFrame);
	titleFrame->setFrameShadow(QFrame::Raised);
	m_titleLayout = new QHBoxLayout(titleFrame);
	m_titleLayout->setObjectName(QStringLiteral("TitleFrameLayout"));
	m_titleLayout->setSpacing(0);
	m_titleLayout->setContentsMargins(0, 0, 0, 0);
	m_dualWidget = new VTOLiveInfoDualWidget(titleFrame);
	m_dualWidget->setObjectName(QStringLiteral("dualWidget"));
	m_titleLayout->addWidget(m_dualWidget);
	m_titleLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
	inner->addWidget(titleFrame);
	inner->addItem(new QSpacerItem(20, 21, QSizePolicy::Minimum, QSizePolicy::Fixed));

	auto *row = new QHBoxLayout;
	row->setObjectName(QStringLiteral("horizontalLayout"));
	row->setSpacing(0);
	auto *labelColumn = new QVBoxLayout;
	labelColumn->setObjectName(QStringLiteral("verticalLayout_2"));
	labelColumn->setSpacing(0);
	labelColumn->setContentsMargins(-1, 11, 0, -1);
	m_describeLabel = new QLabel(tr("LiveInfo.Base.Description"), form);
	m_describeLabel->setObjectName(QStringLiteral("describeLabel"));
	m_describeLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
	labelColumn->addWidget(m_describeLabel, 0, Qt::AlignTop);
	row->addLayout(labelColumn);
	m_textEdit = new VTOTextEdit(form);
	m_textEdit->setObjectName(QStringLiteral("plainTextEdit"));
	m_textEdit->setPlaceholderText(tr("Live.info.Description"));
	row->addWidget(m_textEdit);
	inner->addLayout(row);
	inner->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

	auto *frame = new QFrame(form);
	frame->setObjectName(QStringLiteral("frame"));
	frame->setMinimumSize(0, 30);
	frame->setFrameShape(QFrame::StyledPanel);
	frame->setFrameShadow(QFrame::Raised);
	m_buttonLayout = new QHBoxLayout(frame);
	m_buttonLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
	m_buttonLayout->setSpacing(10);
	m_buttonLayout->setContentsMargins(0, 19, 30, 20);
	m_buttonLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	m_cancelButton = new QPushButton(tr("Cancel"), frame);
	m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
	m_cancelButton->setProperty("useFor", QStringLiteral("Cancel"));
	m_buttonLayout->addWidget(m_cancelButton);
	m_okButton = new QPushButton(tr("OK"), frame);
	m_okButton->setObjectName(QStringLiteral("okButton"));
	m_okButton->setAutoDefault(true);
	m_okButton->setDefault(true);
	m_okButton->setProperty("useFor", QStringLiteral("Ok"));
	m_buttonLayout->addWidget(m_okButton);
	verticalLayout->addWidget(frame);
}

void VTOLiveInfoGavo::textChangeHandler()
{
	const QString text = m_textEdit->toPlainText();
	if (text.size() <= gvd_k_description_limit)
		return;
	const QSignalBlocker blocker(m_textEdit);
	m_textEdit->setText(vto_cut_text(text, gvd_k_description_limit));
	VTOAlertView::warning(this, tr("Alert.Title"), tr("Live.Check.Gavo.Description.Max.Limit"),
			      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
	m_textEdit->moveCursor(QTextCursor::End);
}

void VTOLiveInfoGavo::cancelButtonClicked()
{
	vto_ui_step(false, gvd_k_module, "Gavo liveinfo Cancel Button Click", "Click", __FILE__, __LINE__);
	done(0);
}

void VTOLiveInfoGavo::okButtonClicked()
{
	vto_ui_step(false, gvd_k_module, "Gavo liveinfo OK Button Click", "Click", __FILE__, __LINE__);
	m_description = m_textEdit->toPlainText();
	if (m_platform)
		m_platform->setDescription(m_description.toStdString());
	if (!gavo_preparing() || !m_platform) {
		done(1);
		return;
	}
	showLoading(content());
	m_platform->liveDescription = m_description.toStdString();
	const QPointer<VTOLiveInfoGavo> self(this);
	const QString uuid = m_platform->getChannelUUID();
	m_platform->requestLiveStreamKey([self, uuid](const VTOErrorHandler::RetData &result) {
		if (!self)
			return;
		self->hideLoading();
		if (result.veltoCode == 0) {
			self->done(1);
			return;
		}
		if (result.errorType == VTOErrorHandler::k_error_type_expired_login ||
		    result.veltoCode == gvd_k_channel_refused) {
			log_ex(false, VTO_LOG_ERROR, "Platform/Gavo", __FILE__, __LINE__,
			       vto_log_fields_t{{"channel start error", "gavo"}}, "gavo token expired.");
			const VTOErrorHandler::RetData shown =
				VTOErrorHandler::instance()->directShowAlert(result, nullptr);
			self->done(0);
			if (shown.clickedBtn != 0)
				emit VTOChannelDataAPI::instance()->channelExpired(uuid, false);
		}
		// Other failures: the platform has shown its alert; the text stays for another try.
	});
}
