#include "VTOLiveInfoYoutube.h"

#include "VTOPlatformYoutube.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "log/log-wrappers.hpp"

#include <libjournal/journal.h>
#include <libwidgetkit/VTOLineEdit.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char *k_module = "VTOLiveInfoYoutube";
const QString k_stamp = QStringLiteral("This stream is created with #VeltoCast");

bool is_preparing()
{
	return VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::PrepareLive;
}

} // namespace

VTOLiveInfoYoutube::VTOLiveInfoYoutube(VTOPlatformBase *platform, QWidget *parent)
	: VTOLiveInfoBase(platform, parent), m_platform(qobject_cast<VTOPlatformYoutube *>(platform))
{
	if (m_platform) {
		m_platform->initTempData();
		m_platform->setLiveInfoDialog(this);
	}
	initUI();
}

VTOLiveInfoYoutube::~VTOLiveInfoYoutube()
{
	if (m_platform && m_platform->getLiveInfoDialog() == this)
		m_platform->setLiveInfoDialog(nullptr);
}

void VTOLiveInfoYoutube::initUI()
{
	setWindowTitle(tr("LiveInfo.liveinformation"));
	m_form = new QWidget(content());
	m_form->setObjectName(QStringLiteral("youtubeForm"));
	auto *contentLayout = new QVBoxLayout(content());
	contentLayout->setContentsMargins(0, 0, 0, 0);
	contentLayout->addWidget(m_form);

	auto *formLayout = new QFormLayout(m_form);
	auto *titleLabel = new QLabel(m_form);
	titleLabel->setObjectName(QStringLiteral("liveTitleLabel"));
	titleLabel->setText(QStringLiteral("<html><head/><body><p style='white-space: pre-wrap;'>%1<span "
					   "style='color:#c34151;font-weight:normal;'>*</span></p></body></html>")
				    .arg(tr("LiveInfo.base.Title")));
	m_lineEditTitle = new VTOLineEdit(m_form);
	m_lineEditTitle->setObjectName(QStringLiteral("lineEditTitle"));
	m_lineEditTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	formLayout->addRow(titleLabel, m_lineEditTitle);

	auto *buttons = new QWidget(content());
	buttons->setObjectName(QStringLiteral("bottomButtonWidget"));
	auto *buttonLayout = new QHBoxLayout(buttons);
	buttonLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
	buttonLayout->setSpacing(10);
	buttonLayout->setContentsMargins(0, 0, 30, 0);
	buttonLayout->addStretch();
	m_cancelButton = new QPushButton(tr("Cancel"), buttons);
	m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
	m_cancelButton->setFocusPolicy(Qt::NoFocus);
	m_rehearsalButton = new QPushButton(tr("Rehearsal"), buttons);
	m_rehearsalButton->setObjectName(QStringLiteral("rehearsalButton"));
	m_okButton = new QPushButton(tr("OK"), buttons);
	m_okButton->setObjectName(QStringLiteral("okButton"));
	m_okButton->setFocusPolicy(Qt::NoFocus);
	buttonLayout->addWidget(m_cancelButton);
	buttonLayout->addWidget(m_rehearsalButton);
	buttonLayout->addWidget(m_okButton);
	contentLayout->addWidget(buttons);

	connect(m_okButton, &QPushButton::clicked, this, &VTOLiveInfoYoutube::okButtonClicked);
	connect(m_cancelButton, &QPushButton::clicked, this, &VTOLiveInfoYoutube::cancelButtonClicked);
	connect(m_rehearsalButton, &QPushButton::clicked, this, &VTOLiveInfoYoutube::rehearsalButtonClicked);
	connect(m_lineEditTitle, &QLineEdit::textChanged, this, &VTOLiveInfoYoutube::doUpdateOkState,
		Qt::QueuedConnection);
	updateStepTitle(m_okButton);
	if (!is_preparing()) {
		buttonLayout->removeWidget(m_cancelButton);
		buttonLayout->addWidget(m_cancelButton);
	}
	m_rehearsalButton->setVisible(is_preparing() &&
				      VTOChannelDataAPI::instance()->currentSelectedChannelsCount() == 1);

	if (m_platform) {
		// The dialog answers for an expired login itself: nothing to save any more.
		connect(
			m_platform, &VTOPlatformYoutube::closeDialogByExpired, this,
			[this] {
				hideLoading();
				reject();
			},
			Qt::DirectConnection);
		m_lineEditTitle->setText(m_platform->getTempSelectData().title);
		m_lineEditTitle->setCursorPosition(0);
	}
	doUpdateOkState();
}

void VTOLiveInfoYoutube::doUpdateOkState()
{
	const bool enabled = m_platform && !m_lineEditTitle->text().trimmed().isEmpty();
	m_okButton->setEnabled(enabled);
	m_rehearsalButton->setEnabled(enabled);
}

void VTOLiveInfoYoutube::okButtonClicked()
{
	vto_ui_step(false, k_module, "Youtube liveinfo OK Button Click", "Click", __FILE__, __LINE__);
	if (m_platform && is_preparing())
		m_platform->setIsRehearsal(false);
	saveDateWhenClickButton();
}

void VTOLiveInfoYoutube::rehearsalButtonClicked()
{
	vto_ui_step(false, k_module, "Youtube liveinfo Rehearsal Button Click", "Click", __FILE__, __LINE__);
	if (m_platform && is_preparing())
		m_platform->setIsRehearsal(true);
	saveDateWhenClickButton();
}

void VTOLiveInfoYoutube::cancelButtonClicked()
{
	vto_ui_step(false, k_module, "Youtube liveinfo Cancel Button Click", "Click", __FILE__, __LINE__);
	reject();
}

void VTOLiveInfoYoutube::logStartResult(bool ok) const
{
	vto_log_fields_t fields = {{"platformName", "YouTube"}, {"startLiveStatus", ok ? "Success" : "Failed"}};
	const QByteArray error = m_platform ? m_platform->getErrorText().toUtf8() : QByteArray();
	if (!ok)
		fields.push_back({"startLiveFailed", error.constData()});
	log_ex(false, ok ? VTO_LOG_INFO : VTO_LOG_ERROR, k_module, __FILE__, __LINE__, fields,
	       ok ? "YouTube start live success" : "YouTube start live failed");
}

void VTOLiveInfoYoutube::saveDateWhenClickButton()
{
	if (!m_platform) {
		reject();
		return;
	}
	if (m_platform->isLiveStopped()) {
		log_info(false, k_module, __FILE__, __LINE__, "Youtube live stopped, ignore OK Button Click");
		reject();
		return;
	}
	if (isLoading()) {
		log_info(false, k_module, __FILE__, __LINE__, "Youtube ignore OK Button Click, because is loading");
		return;
	}
	showLoading(content());

	VTOYoutubeLiveinfoData record = m_platform->getTempSelectData();
	record.title = m_lineEditTitle->text();
	// TODO(VTOLiveInfoYoutube): the merged choices of the other fields (isModifiedWithNewData).
	bool isNeedUpdate = record.title != m_platform->getTempSelectData().title;
	if (is_preparing() && !record.description.contains(k_stamp)) {
		if (!record.description.isEmpty())
			record.description += QLatin1Char('\n');
		record.description += k_stamp;
		isNeedUpdate = true;
	}
	m_platform->clearErrorText();
	QPointer<VTOLiveInfoYoutube> self(this);
	m_platform->saveSettings(
		[self](bool ok) {
			if (!self)
				return;
			self->hideLoading();
			log_info(false, k_module, __FILE__, __LINE__, "Youtube liveinfo Save %s",
				 ok ? "succeed" : "failed");
			if (is_preparing())
				self->logStartResult(ok);
			if (ok)
				self->accept();
		},
		isNeedUpdate, record, this);
}
