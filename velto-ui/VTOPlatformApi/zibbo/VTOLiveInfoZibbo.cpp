#include "VTOLiveInfoZibbo.h"

#include "VTOPlatformZibbo.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOSelectImageButton.h"
#include "VTOPlatformApi/common/VTOTextCut.h"
#include "log/log-wrappers.hpp"

#include <libjournal/journal.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/VTORadioButton.h>
#include <libwidgetkit/VTORadioButtonGroup.h>

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr const char *k_module = "VTOLiveInfoZibbo";
constexpr int k_zibbo_title_limit = 100;

bool zibbo_dialog_is_preparing()
{
	return VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::PrepareLive;
}

} // namespace

int VTOLiveInfoZibbo::exec(const QString &channelUUID, const QVariantMap &channelMap, QWidget *parent)
{
	VTOPlatformBase *platform = VTOPlatformApi::instance()->getPlatformById(channelUUID, channelMap);
	if (!qobject_cast<VTOPlatformZibbo *>(platform))
		return 0;
	VTOLiveInfoZibbo dialog(platform, parent);
	return dialog.exec();
}

VTOLiveInfoZibbo::VTOLiveInfoZibbo(VTOPlatformBase *platform, QWidget *parent)
	: VTOLiveInfoBase(platform, parent), m_platform(qobject_cast<VTOPlatformZibbo *>(platform))
{
	setWindowTitle(tr("LiveInfo.liveinformation"));
	auto *form = new QWidget(content());
	form->setObjectName(QStringLiteral("zibboForm"));
	auto *contentLayout = new QVBoxLayout(content());
	contentLayout->setContentsMargins(0, 0, 0, 0);
	contentLayout->addWidget(form);

	auto *formLayout = new QFormLayout(form);
	auto *titleLabel = new QLabel(form);
	titleLabel->setObjectName(QStringLiteral("liveTitleLabel"));
	titleLabel->setText(QStringLiteral("<html><head/><body><p style='white-space: pre-wrap;'>%1<span "
					   "style='color:#c34151;font-weight:normal;'>*</span></p></body></html>")
				    .arg(tr("LiveInfo.base.Title")));
	m_lineEditTitle = new VTOLineEdit(form);
	m_lineEditTitle->setObjectName(QStringLiteral("lineEditTitle"));
	formLayout->addRow(titleLabel, m_lineEditTitle);
	m_imageButton = new VTOSelectImageButton(form);
	m_imageButton->setObjectName(QStringLiteral("thumbnailButton"));
	m_imageButton->setDeleteButtonEnabled(true);
	formLayout->addRow(new QLabel(tr("LiveInfo.Zibbo.Thumbnail"), form), m_imageButton);
	auto *chatLabel = new QLabel(tr("zibbo.chat.limit"), form);
	chatLabel->setObjectName(QStringLiteral("leftTitle_chat"));
	auto *chatWidget = new QWidget(form);
	chatWidget->setObjectName(QStringLiteral("ageRadioWidget"));
	auto *chatLayout = new QHBoxLayout(chatWidget);
	chatLayout->setObjectName(QStringLiteral("horizontalLayout_4"));
	chatLayout->setSpacing(2);
	chatLayout->setContentsMargins(0, 0, 0, 0);
	m_chatGroup = new VTORadioButtonGroup(chatWidget);
	const struct {
		const char *name;
		const char *text;
	} chats[] = {{"radioButton_chat_all", "zibbo.chat.limit.all"},
		     {"radioButton_chat_follow", "zibbo.chat.limit.followers"},
		     {"radioButton_chat_manager", "zibbo.chat.limit.admin"}};
	for (int id = 0; id < 3; ++id) {
		auto *button = new VTORadioButton(chatWidget);
		button->setObjectName(QLatin1String(chats[id].name));
		button->setText(tr(chats[id].text));
		if (id == 2)
			button->setToolTip(tr("zibbo.chat.limit.admin.tooltip"));
		chatLayout->addWidget(button);
		if (id < 2)
			chatLayout->addSpacing(18);
		m_chatGroup->addButton(button, id);
	}
	chatLayout->addStretch();
	formLayout->addRow(chatLabel, chatWidget);

	auto *buttons = new QWidget(content());
	buttons->setObjectName(QStringLiteral("bottomButtonWidget"));
	auto *buttonLayout = new QHBoxLayout(buttons);
	buttonLayout->setSpacing(10);
	buttonLayout->addStretch();
	m_cancelButton = new QPushButton(tr("Cancel"), buttons);
	m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
	m_okButton = new QPushButton(tr("OK"), buttons);
	m_okButton->setObjectName(QStringLiteral("okButton"));
	buttonLayout->addWidget(m_cancelButton);
	buttonLayout->addWidget(m_okButton);
	contentLayout->addWidget(buttons);

	connect(m_okButton, &QPushButton::clicked, this, &VTOLiveInfoZibbo::okButtonClicked);
	connect(m_cancelButton, &QPushButton::clicked, this, &VTOLiveInfoZibbo::cancelButtonClicked);
	// Once the old thumbnail was deleted the service must be told, also when
	// a new picture is chosen after.
	connect(m_imageButton, &VTOSelectImageButton::deleteButtonClicked, this, [this] { m_deletePressed = true; });
	connect(m_lineEditTitle, &QLineEdit::textChanged, this, &VTOLiveInfoZibbo::titleEdited, Qt::QueuedConnection);
	connect(m_chatGroup, &QButtonGroup::idToggled, this, [this] { doUpdateOkState(); });
	updateStepTitle(m_okButton);

	if (!m_platform)
		return;
	m_platform->receiverWidget = this;
	m_platform->initLiveInfo();
	connect(
		m_platform, &VTOPlatformZibbo::closeDialogByExpired, this,
		[this] {
			hideLoading();
			reject();
		},
		Qt::DirectConnection);
	refreshUI();
}

void VTOLiveInfoZibbo::refreshUI()
{
	if (!m_platform)
		return;
	refreshThumButton();
	const VTOZibboLiveinfoData info = m_platform->getLiveInfo();
	{
		const QSignalBlocker blocker(m_lineEditTitle);
		m_lineEditTitle->setText(info.title);
	}
	m_lineEditTitle->setCursorPosition(0);
	if (QAbstractButton *chat = m_chatGroup->button(VTOPlatformZibbo::getChatGroupIndex(info.chatAvailableGroup)))
		chat->setChecked(true);
	doUpdateOkState();
}

void VTOLiveInfoZibbo::showEvent(QShowEvent *event)
{
	// A window shown again by the desktop (restored from minimised) loads nothing.
	if (!event->spontaneous() && m_platform) {
		showLoading(content());
		const QPointer<VTOLiveInfoZibbo> self(this);
		m_platform->requestLiveInfo(this, [self](bool ok) {
			if (!self)
				return;
			self->refreshUI();
			self->hideLoading();
			// While going live a failed load leaves the form open for OK or Cancel.
			if (!ok && !zibbo_dialog_is_preparing())
				self->reject();
		});
	}
	VTOLiveInfoBase::showEvent(event);
}

void VTOLiveInfoZibbo::refreshThumButton()
{
	const QString url = m_platform ? m_platform->getLiveInfo().thumbnailUrl : QString();
	if (url.isEmpty())
		return;
	const QString path = getMd5ImagePath(url);
	// The cached picture of the current thumbnail, as the last upload or download left it.
	if (QFileInfo::exists(path)) {
		m_imageButton->setImagePath(path);
		return;
	}
	const QPointer<VTOLiveInfoZibbo> self(this);
	VTOAPICommon::downloadImageAsync(
		this, url,
		[self](bool ok, const QString &file) {
			if (!self || !self->m_platform)
				return;
			if (!ok) {
				log_info(false, k_module, __FILE__, __LINE__, "download user icon failed");
				return;
			}
			// A newer thumbnail address makes this download stale.
			if (getMd5ImagePath(self->m_platform->getLiveInfo().thumbnailUrl) == file)
				self->m_imageButton->setImagePath(file);
		},
		false, path);
}

void VTOLiveInfoZibbo::titleEdited()
{
	const QString text = m_lineEditTitle->text();
	const QString cut = vto_cut_text(text, k_zibbo_title_limit);
	if (cut != text) {
		const QSignalBlocker blocker(m_lineEditTitle);
		m_lineEditTitle->setText(cut);
	}
	doUpdateOkState();
	if (cut.size() < text.size())
		VTOAlertView::warning(this, tr("Alert.Title"),
				      tr("LiveInfo.Title.Length.Check.arg")
					      .arg(k_zibbo_title_limit)
					      .arg(m_platform ? m_platform->getChannelName() : QString()),
				      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

void VTOLiveInfoZibbo::doUpdateOkState()
{
	m_okButton->setEnabled(!m_lineEditTitle->text().trimmed().isEmpty() && m_chatGroup->checkedButton());
}

VTOLiveInfoZibbo::~VTOLiveInfoZibbo()
{
	if (m_platform && m_platform->receiverWidget == this)
		m_platform->receiverWidget = nullptr;
}

void VTOLiveInfoZibbo::cancelButtonClicked()
{
	vto_ui_step(false, k_module, "Zibbo liveinfo Cancel Button Click", "Click", __FILE__, __LINE__);
	reject();
}

void VTOLiveInfoZibbo::logStartResult(bool ok) const
{
	const QByteArray error = m_platform ? m_platform->getLastErrorText().toUtf8() : QByteArray();
	const QByteArray channel = m_platform ? m_platform->getSubChannelId().toUtf8() : QByteArray();
	vto_log_fields_t fields = {{"platformName", "ZIBBO"}, {"startLiveStatus", ok ? "Success" : "Failed"}};
	if (!ok)
		fields.push_back({"startLiveFailed", error.constData()});
	fields.push_back({"channelID", channel.constData()});
	log_ex(false, ok ? VTO_LOG_INFO : VTO_LOG_ERROR, "Platform/Zibbo", __FILE__, __LINE__, fields,
	       ok ? "Zibbo start live success" : "Zibbo start live failed");
}

void VTOLiveInfoZibbo::okButtonClicked()
{
	vto_ui_step(false, k_module, "Zibbo liveinfo OK Button Click", "Click", __FILE__, __LINE__);
	if (!m_platform) {
		reject();
		return;
	}
	if (isLoading()) {
		log_info(false, k_module, __FILE__, __LINE__, "Zibbo ignore OK Button Click, because is loading");
		return;
	}
	VTOZibboLiveinfoData data = m_platform->getLiveInfo();
	data.title = m_lineEditTitle->text();
	data.chatAvailableGroup = VTOPlatformZibbo::getChatGroupName(m_chatGroup->checkedId());
	m_platform->clearLastErrorText();
	showLoading(content());
	QPointer<VTOLiveInfoZibbo> self(this);
	m_platform->saveSettings(
		[self](bool ok) {
			if (!self)
				return;
			self->hideLoading();
			log_info(false, k_module, __FILE__, __LINE__, "Zibbo liveinfo Save %s",
				 ok ? "succeed" : "failed");
			if (zibbo_dialog_is_preparing())
				self->logStartResult(ok);
			if (ok)
				self->accept();
		},
		data, m_imageButton->getImagePath(), this, m_deletePressed);
}
