/*
 * Runs the dialog where the user picks a Facebook destination, title and description, then starts
 * a live, updates a running one or just stores the choice. Pressing OK copies the input to the
 * platform object first; the permission check and the requests that follow work from that copy.
 * Replies arrive later through callbacks that test a QPointer to the form before touching it, then
 * take the next step or pass the failure to showRequestError. An invalid token closes the dialog,
 * while other failures show an alert and leave it open. The game popup is a separate window that
 * the form itself places, masks and hides.
 */
#include "VTOLiveInfoFacebook.h"

#include "VTOAPIFacebook.h"
#include "VTOPlatformFacebook.h"
#include "ui_VTOLiveInfoFacebook.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOLiveInfoDualWidget.h"
#include "VTOPlatformApi/common/VTOLoadingCombox.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "log/log-wrappers.hpp"
#include "main/object-validity.hpp"

#include <host-api/live-controls.h>
#include <host-api/net-url-values.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOStyle.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QShowEvent>

namespace {

constexpr const char *k_module = "VTOLiveInfoFacebook";
constexpr const char *k_required_markup = "<html><head/><body><p style='white-space: pre-wrap;'>%1<span "
					  "style='color:#c34151;font-weight:normal;'>*</span></p></body></html>";
constexpr const char *k_groups_disabled_path =
	"/blog/post/2024/01/23/introducing-facebook-graph-and-marketing-api-v19/";
// Counted in UTF-8 bytes, not characters: 250 ASCII letters fit, but only 83 characters of three
// bytes each (249 bytes).
constexpr int k_title_max_bytes = 250;
constexpr int k_game_row_height = 40;
constexpr int k_game_rows_max = 5;
// Equals QDialogButtonBox::Ok (0x400), for comparison with the button the alert returns.
constexpr int k_alert_ok = 1024;

// The error codes this form tells apart. An invalid token closes the dialog, a missing object
// marks the chosen destination as failed, and a declined permission only changes the reason in the
// log.
constexpr int k_invalid_token = 29003;
constexpr int k_permission_declined = 29000;
constexpr int k_object_not_exist = 29004;

void fb_step(const QString &controls)
{
	vto_ui_step(false, k_module, controls.toUtf8().constData(), "Click", __FILE__, __LINE__);
}

// True while the application is about to go live, when the OK button starts the live instead of
// only saving.
bool fb_is_preparing()
{
	return VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::PrepareLive;
}

// The announcement's address on the developer site; the setting may be a
// bare host or carry its scheme.
QString fb_groups_disabled_url()
{
	QString host = VTONetUrlValues::CHANNEL_FACEBOOK_DEVELOPER_HOST_ACT();
	while (host.endsWith(QLatin1Char('/')))
		host.chop(1);
	if (!host.contains(QLatin1String("://")))
		host.prepend(QLatin1String("https://"));
	return host + QLatin1String(k_groups_disabled_path);
}

void fb_start_failed_log(const char *reason)
{
	vto_logex(false, VTO_LOG_ERROR, k_module, __FILE__, __LINE__,
		  {{"platformName", "facebook"}, {"startLiveStatus", "Failed"}, {"startLiveFailed", reason}}, 0,
		  "facebook start live failed");
}

} // namespace

// The cast leaves m_platform null for a platform of another type. Slots that the user can trigger
// check it before use; helpers such as saveInputToPlatform and startLivingRequest rely on their
// callers having done so.
VTOLiveInfoFacebook::VTOLiveInfoFacebook(VTOPlatformBase *platform, QWidget *parent)
	: VTOLiveInfoBase(platform, parent), ui(std::make_unique<Ui::VTOLiveInfoFacebook>()),
	  m_platform(qobject_cast<VTOPlatformFacebook *>(platform))
{
	log_info(false, k_module, __FILE__, __LINE__, "Facebook liveinfo Will show");
	vto_add_css(this, {QStringLiteral("VTOLiveInfoFacebook")});

	ui->setupUi(content());
	// setupUi connects slots by name only on the widget it receives, here content(). The
	// on_..._clicked slots belong to the dialog itself, so it needs its own pass, after the
	// buttons exist.
	QMetaObject::connectSlotsByName(this);
	ui->horizontalLayout_6->addWidget(createResolutionButtonsFrame());

	ui->labelOpen->setText(QString::fromLatin1(k_required_markup).arg(tr("facebook.liveinfo.Public.Title")));
	setWindowTitle(tr("LiveInfo.liveinformation"));
	setFocusPolicy(Qt::StrongFocus);
	setFocus(Qt::OtherFocusReason);

	// The API client sends a platform's replies to this dialog, so it must be registered before
	// the first request.
	if (m_platform)
		m_platform->setLiveInfoDialog(this);
	ui->dualWidget->setText(tr("Facebook"));
	if (platform)
		ui->dualWidget->setUUID(platform->getChannelUUID());

	initComboBoxes();

	m_gameListWidget = new QListWidget(this);
	m_gameListWidget->setObjectName(QStringLiteral("gameListWidget"));
	// The popup is a window of its own, so the dialog's edges do not clip it. It takes neither
	// focus nor activation, which lets the user go on typing in the field while it is open.
	m_gameListWidget->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
	m_gameListWidget->setAttribute(Qt::WA_ShowWithoutActivating);
	m_gameListWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
	m_gameListWidget->hide();
	setGameListMask();
	connect(ui->gameLineEdit, &VTOFacebookGameLineEdit::searchKeyword, this,
		&VTOLiveInfoFacebook::searchGameKeyword);
	connect(ui->gameLineEdit, &VTOFacebookGameLineEdit::clearText, this, [this] {
		m_gameListWidget->clear();
		hideGameList();
	});
	connect(m_gameListWidget, &QListWidget::itemClicked, this, &VTOLiveInfoFacebook::onGameItemClicked);

	initTextFields();

	// Connected after initTextFields, so filling in the saved title is not checked. Queued,
	// because onTitleEdited may replace the text and open an alert, which should not happen inside
	// the line edit's own change signal.
	connect(ui->titleField, &QLineEdit::textChanged, this, &VTOLiveInfoFacebook::onTitleEdited,
		Qt::QueuedConnection);
	connect(ui->descriptionTitle, &QTextEdit::textChanged, this, &VTOLiveInfoFacebook::updateOkButtonState);
	connect(ui->gameLineEdit, &QLineEdit::textChanged, this, &VTOLiveInfoFacebook::updateOkButtonState);
	// The popup is the connection's context object, and the destructor names it to cut this
	// connection.
	connect(qApp, &QApplication::focusChanged, m_gameListWidget,
		[this](QWidget *old, QWidget *now) { onFocusChanged(old, now); });

	updateStepTitle(ui->okButton);
	// Taking the button out and adding it again puts it last in the row; only the go-live form
	// keeps the designed order.
	if (!fb_is_preparing()) {
		ui->horizontalLayout_5->removeWidget(ui->cancelButton);
		ui->horizontalLayout_5->addWidget(ui->cancelButton);
	}
	ui->gameLabel->hide();
	ui->gameLineEdit->hide();
	updateOkButtonState();
}

VTOLiveInfoFacebook::~VTOLiveInfoFacebook()
{
	// The popup outlives the form while the base tears down its children.
	disconnect(qApp, nullptr, m_gameListWidget, nullptr);
}

// Opened during a live, the form loads the title, description and timeline privacy from Facebook
// again. Otherwise the values filled in by the constructor stand.
void VTOLiveInfoFacebook::showEvent(QShowEvent *event)
{
	// A window the desktop shows again (restored) loads nothing.
	if (!event->spontaneous() && VTOChannelDataAPI::instance()->isLiving())
		getLivingTitleDescRequest();
	VTOLiveInfoBase::showEvent(event);
}

// Fills both boxes from the saved living information, or from a default record without a platform.
// The kind of destination is locked during a live, and its names are fetched at each press of the
// box.
void VTOLiveInfoFacebook::initComboBoxes()
{
	const bool living = VTOChannelDataAPI::instance()->isLiving();
	ui->shareFirstObject->setEnabled(!living);
	const FacebookLivingInfo info = m_platform ? m_platform->getLivingInfoRef() : FacebookLivingInfo();
	ui->shareFirstObject->setComboBoxTitleData(info.firstObjectName, QString());
	ui->shareSecondObject->setComboBoxTitleData(info.secondObjectName, info.secondObjectId);

	connect(ui->shareFirstObject, &QPushButton::pressed, this, [this] {
		if (m_platform)
			ui->shareFirstObject->setItems(m_platform->getChannelTypeNames());
	});
	connect(ui->shareFirstObject, &VTOLoadingCombox::clickItemIndex, this,
		&VTOLiveInfoFacebook::onFirstItemClicked);
	connect(ui->shareSecondObject, &QPushButton::pressed, this, &VTOLiveInfoFacebook::onSecondButtonPressed);
	connect(ui->shareSecondObject, &VTOLoadingCombox::clickItemIndex, this,
		&VTOLiveInfoFacebook::onSecondItemClicked);

	// A running live cannot move to another group or page. For a timeline the second box holds the
	// privacy, which may still be changed, so it stays enabled.
	if (living && (info.firstObjectName == VTOPlatformFacebook::groupTypeName() ||
		       info.firstObjectName == VTOPlatformFacebook::pageTypeName()))
		ui->shareSecondObject->setEnabled(false);
}

void VTOLiveInfoFacebook::initTextFields()
{
	const FacebookLivingInfo info = m_platform ? m_platform->getLivingInfoRef() : FacebookLivingInfo();
	ui->titleField->setText(info.title);
	ui->descriptionTitle->setPlainText(info.description);
	ui->gameLineEdit->setText(info.gameName);
	setPlaceholderColor(ui->titleField);
	setPlaceholderColor(ui->descriptionTitle);
	setPlaceholderColor(ui->gameLineEdit);
}

// All three colour groups are set, since the palette keeps a separate placeholder colour for
// active, inactive and disabled widgets.
void VTOLiveInfoFacebook::setPlaceholderColor(QWidget *widget)
{
	QPalette palette = widget->palette();
	for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
		palette.setColor(group, QPalette::PlaceholderText, Qt::white);
	widget->setPalette(palette);
}

// Choosing the current kind again changes nothing, which keeps the second box's choice. A new kind
// replaces it, because a privacy, group or page id means nothing under another kind.
void VTOLiveInfoFacebook::onFirstItemClicked(int index)
{
	if (!m_platform)
		return;
	const QStringList &names = m_platform->getChannelTypeNames();
	if (index < 0 || index >= names.size())
		return;
	const QString name = names.at(index);
	if (name == ui->shareFirstObject->getComboBoxTitle())
		return;
	ui->shareFirstObject->setComboBoxTitleData(name, QString());
	// A timeline gets a usable default, visible to everyone. Group and page get a prompt with an
	// empty id, and updateOkButtonState keeps OK disabled while that prompt stands.
	if (name == VTOPlatformFacebook::timelineTypeName())
		ui->shareSecondObject->setComboBoxTitleData(tr("facebook.privacy.type.all"),
							    QString::fromLatin1(FacebookPrivacyEveryone));
	else if (name == VTOPlatformFacebook::groupTypeName())
		ui->shareSecondObject->setComboBoxTitleData(tr("facebook.liveinfo.Select.Group"), QString());
	else if (name == VTOPlatformFacebook::pageTypeName())
		ui->shareSecondObject->setComboBoxTitleData(tr("facebook.liveinfo.Select.Page"), QString());
	fb_step(QStringLiteral("Facebook liveinfo shareFirstObject title is %1,update shareSecondObject title is %2")
			.arg(name, ui->shareSecondObject->getComboBoxTitle()));
	updateOkButtonState();
}

// What the second box offers depends on the kind: privacy names the platform already holds, an
// alert linking to the announcement for groups, or the user's pages, which are requested from
// Facebook.
void VTOLiveInfoFacebook::onSecondButtonPressed()
{
	if (!m_platform)
		return;
	const QString kind = ui->shareFirstObject->getComboBoxTitle();
	if (kind == VTOPlatformFacebook::timelineTypeName()) {
		ui->shareSecondObject->setItems(m_platform->getItemNames(QString::fromLatin1(FacebookPrivacyItemType)));
	} else if (kind == VTOPlatformFacebook::groupTypeName()) {
		const QString link = QStringLiteral("<a href=\"%1\">%2</a>")
					     .arg(fb_groups_disabled_url(), tr("Facebook.Group.Disabled.Link"));
		VTOAlertView::warning(this, tr("Alert.Title"), tr("Facebook.Group.Disabled.Text").arg(link),
				      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
	} else if (kind == VTOPlatformFacebook::pageTypeName()) {
		onClickPageComboBox();
	}
}

// Wraps a step as a reply callback. The form may be destroyed before the reply, so it is tested
// first; that is why "then" may capture a plain this. On failure "then" is skipped and the error
// is shown.
std::function<void(const VTOErrorHandler::RetData &)> VTOLiveInfoFacebook::answered(bool stopLoading,
										    std::function<void()> then)
{
	QPointer<VTOLiveInfoFacebook> self(this);
	return [self, stopLoading, then](const RetData &ret) {
		if (!self)
			return;
		// Hidden before "then" runs, because that step may show a loading view of its own, as
		// getLivingTimelinePrivacy does.
		if (stopLoading)
			self->hideLoading();
		if (ret.veltoCode == 0)
			then();
		else
			self->showRequestError(ret);
	};
}

// No loading view covers the form here, hence the false passed to answered. The menu opens right
// after the request is sent, and refreshPageComboBox fills it when the reply comes.
void VTOLiveInfoFacebook::onClickPageComboBox()
{
	fb_step(QStringLiteral("Facebook page comboBox"));
	m_platform->getMyPageListRequestAndCheckPermission(answered(false,
								    [this] {
									    refreshPageComboBox();
									    updateOkButtonState();
								    }),
							   this);
	ui->shareSecondObject->showMenu();
}

// Runs after the page list has arrived. An empty list puts the prompt back and shows a message in
// the menu instead of rows.
void VTOLiveInfoFacebook::refreshPageComboBox()
{
	const QString key = QString::fromLatin1(FacebookPageItemType);
	const QStringList names = m_platform->getItemNames(key);
	if (names.isEmpty()) {
		ui->shareSecondObject->setComboBoxTitleData(tr("facebook.liveinfo.Select.Page"), QString());
		ui->shareSecondObject->showLoading(tr("facebook.empty.pagelist.tip"));
		return;
	}
	const QStringList ids = m_platform->getItemIds(key);
	const QString id = ui->shareSecondObject->getComboBoxId();
	// The choice is kept by id, and its name is taken from the new list, so a renamed page shows
	// its new name. If the id is no longer listed, the prompt returns and the caller's
	// updateOkButtonState disables OK.
	if (!id.isEmpty() && ids.contains(id))
		ui->shareSecondObject->setComboBoxTitleData(m_platform->getItemName(id, key), id);
	else
		ui->shareSecondObject->setComboBoxTitleData(tr("facebook.liveinfo.Select.Page"), QString());
	ui->shareSecondObject->updateItems(names, ids);
}

// The index counts within the list of the current kind, so the kind picks the key first.
// getItemInfo then hands back the name and id through its last two arguments.
void VTOLiveInfoFacebook::onSecondItemClicked(int index)
{
	if (!m_platform)
		return;
	const QString kind = ui->shareFirstObject->getComboBoxTitle();
	QString key;
	if (kind == VTOPlatformFacebook::timelineTypeName())
		key = QString::fromLatin1(FacebookPrivacyItemType);
	else if (kind == VTOPlatformFacebook::groupTypeName())
		key = QString::fromLatin1(FacebookGroupItemType);
	else if (kind == VTOPlatformFacebook::pageTypeName())
		key = QString::fromLatin1(FacebookPageItemType);
	QString name;
	QString id;
	m_platform->getItemInfo(key, index, name, id);
	ui->shareSecondObject->setComboBoxTitleData(name, id);
	fb_step(QStringLiteral("Facebook liveinfo shareSecondObject type is %1 and title is %2").arg(key, name));
	updateOkButtonState();
}

// OK is blocked only while a group or page is still to be chosen. This is recognised by the
// translated prompt, so code that puts a prompt in the box must use these same two keys.
void VTOLiveInfoFacebook::updateOkButtonState()
{
	const QString second = ui->shareSecondObject->getComboBoxTitle();
	const bool prompt =
		second == tr("facebook.liveinfo.Select.Group") || second == tr("facebook.liveinfo.Select.Page");
	ui->okButton->setEnabled(!prompt);
	if (QWidget *parent = ui->okButton->parentWidget())
		parent->update();
}

// Cuts a title over the limit to whole characters and tells the user. If a three-byte character
// fills bytes 249 to 251, byte 250 is a continuation byte, so n steps back to 249 and the title
// keeps the 249 bytes before that character.
void VTOLiveInfoFacebook::onTitleEdited()
{
	const QByteArray bytes = ui->titleField->text().toUtf8();
	if (bytes.size() <= k_title_max_bytes) {
		updateOkButtonState();
		return;
	}
	// Never split a character: step back over continuation bytes.
	int n = k_title_max_bytes;
	while ((static_cast<unsigned char>(bytes.at(n)) & 0xC0) == 0x80) {
		if (--n < 1) {
			n = 0;
			break;
		}
	}
	{
		// Without the blocker, setting the shortened text would queue another call of this slot.
		const QSignalBlocker blocker(ui->titleField);
		ui->titleField->setText(QString::fromUtf8(bytes.left(n)));
	}
	vto_alert_error_message(getMainWindow(), tr("Alert.Title"), tr("facebook.liveinfo.title.max.length"),
				QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

// On success the platform's living information is read back into the fields; on failure the fields
// keep what they show.
void VTOLiveInfoFacebook::getLivingTitleDescRequest()
{
	if (!m_platform)
		return;
	showLoading(content());
	m_platform->getLivingVideoTitleDescRequest(answered(true, [this] {
		// Starts a second request for a timeline live. Its loading view stays up after the text
		// fields below are filled, until the privacy reply arrives.
		getLivingTimelinePrivacy();
		const FacebookLivingInfo &info = m_platform->getLivingInfoRef();
		ui->titleField->setText(info.title);
		ui->descriptionTitle->setPlainText(info.description);
	}));
}

// Only a timeline has a privacy in the second box; for a group or page that box names the
// destination and must not be overwritten. The caller has already checked m_platform.
void VTOLiveInfoFacebook::getLivingTimelinePrivacy()
{
	if (m_platform->getLivingInfoRef().firstObjectName != VTOPlatformFacebook::timelineTypeName())
		return;
	showLoading(content());
	QPointer<VTOLiveInfoFacebook> self(this);
	m_platform->getLivingTimelinePrivacyRequest([self](const RetData &ret, const QString &) {
		if (!self)
			return;
		self->hideLoading();
		if (ret.veltoCode != 0) {
			self->showRequestError(ret);
			return;
		}
		const FacebookLivingInfo &info = self->m_platform->getLivingInfoRef();
		self->ui->shareSecondObject->setComboBoxTitleData(info.secondObjectName, info.secondObjectId);
	});
}

// Starts from a copy of the platform's record, so values the form does not show survive. The game
// id is looked up from the typed name, so the two are stored together.
void VTOLiveInfoFacebook::saveInputToPlatform()
{
	FacebookLivingInfo info = m_platform->getLivingInfoRef();
	info.title = ui->titleField->text();
	info.description = ui->descriptionTitle->toPlainText();
	info.firstObjectName = ui->shareFirstObject->getComboBoxTitle();
	info.secondObjectName = ui->shareSecondObject->getComboBoxTitle();
	info.secondObjectId = ui->shareSecondObject->getComboBoxId();
	info.gameName = ui->gameLineEdit->text();
	info.gameId = m_platform->getGameIdByName(info.gameName);
	m_platform->setLivingInfo(info);
}

// Saves the input, then takes one of three ways: store the destination, start the live or update
// the running one. Saving comes first because the later requests take their values from the
// platform, not from the form.
void VTOLiveInfoFacebook::on_okButton_clicked()
{
	if (!m_platform)
		return;
	saveInputToPlatform();
	// Read once at the click and captured below, so the reply follows the way chosen here even if
	// the live status has changed by then.
	const bool preparing = fb_is_preparing();
	const bool living = VTOChannelDataAPI::instance()->isLiving();
	if (living)
		fb_step(QStringLiteral("Facebbok liveinfo update living ok button"));
	else if (preparing)
		fb_step(QStringLiteral("Facebook liveinfo goLive button"));
	else
		fb_step(QStringLiteral("Facebook liveinfo ok button"));

	const QString kind = ui->shareFirstObject->getComboBoxTitle();
	const bool timeline = kind == VTOPlatformFacebook::timelineTypeName();
	const bool group = kind == VTOPlatformFacebook::groupTypeName();
	const bool page = kind == VTOPlatformFacebook::pageTypeName();
	QPointer<VTOLiveInfoFacebook> self(this);

	// Neither preparing nor live: only the destination's information is fetched before the dialog
	// closes. A timeline needs no permission check for that, a group or page needs one permission,
	// and an unknown kind stops here.
	if (!preparing && !living) {
		if (timeline) {
			getTimelineOrGroupOrPageInfoRequest();
			return;
		}
		if (!group && !page)
			return;
		showLoading(content());
		const auto api = page ? VTOAPIFacebook::VTOAPICheckPageGetInfoPermission
				      : VTOAPIFacebook::VTOAPICheckGroupGetInfoPermission;
		const QStringList permissions = page ? QStringList{QStringLiteral("pages_read_engagement")}
						     : QStringList{QStringLiteral("publish_to_groups")};
		VTOAPIFacebook::instance()->checkPermission(
			m_platform, api, permissions, answered(true, [this] { getTimelineOrGroupOrPageInfoRequest(); }),
			this);
		return;
	}

	VTOAPIFacebook::VTOAPI api = VTOAPIFacebook::VTOAPICheckTimelineLivingPermission;
	// The timeline is the default. A group adds to this list, giving publish_video and
	// publish_to_groups, while a page replaces it with four page permissions and does not ask for
	// publish_video.
	QStringList permissions{QStringLiteral("publish_video")};
	if (group) {
		api = VTOAPIFacebook::VTOAPICheckGroupLivingPermission;
		permissions << QStringLiteral("publish_to_groups");
	} else if (page) {
		api = VTOAPIFacebook::VTOAPICheckPageLivingPermission;
		permissions = {QStringLiteral("pages_manage_posts"), QStringLiteral("pages_read_engagement"),
			       QStringLiteral("business_management"), QStringLiteral("pages_read_user_content")};
	}
	showLoading(content());
	VTOAPIFacebook::instance()->checkPermission(
		m_platform, api, permissions,
		[self, preparing](const RetData &ret) {
			if (!self)
				return;
			self->hideLoading();
			if (ret.veltoCode != 0) {
				// Only a failed start is logged as a failed live; a failed check before an update
				// just shows its error.
				if (preparing) {
					if (ret.veltoCode == k_permission_declined)
						fb_start_failed_log("user decline the facebook living permission");
					else if (ret.veltoCode == k_invalid_token)
						fb_start_failed_log(
							"facebook check living permission api invalid access token");
					else
						fb_start_failed_log("facebook check living permission failed");
				}
				self->showRequestError(ret);
				return;
			}
			if (preparing)
				self->startLivingRequest();
			else
				self->updateLivingRequest();
		},
		this);
}

// Last step of the way that only stores the destination: the dialog is accepted once the
// information has arrived, and stays open on an error.
void VTOLiveInfoFacebook::getTimelineOrGroupOrPageInfoRequest()
{
	showLoading(this);
	m_platform->requestItemInfoRequest(answered(true, [this] { accept(); }));
}

// Reached only after the permission check has passed. The failed ids are cleared on each try, so a
// later cancel considers the latest one alone.
void VTOLiveInfoFacebook::startLivingRequest()
{
	m_startFailedIds.clear();
	showLoading(content());
	QPointer<VTOLiveInfoFacebook> self(this);
	m_platform->startLiving([self](const RetData &ret) {
		if (!self)
			return;
		self->hideLoading();
		if (ret.veltoCode == 0) {
			vto_logex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__,
				  {{"platformName", "facebook"}, {"startLiveStatus", "Success"}}, 0,
				  "facebook start live success");
			self->accept();
			return;
		}
		// Facebook no longer knows this destination. Its id is remembered so that cancelling does
		// not leave it as the saved choice.
		if (ret.veltoCode == k_object_not_exist)
			self->m_startFailedIds.append(self->ui->shareSecondObject->getComboBoxId());
		// Held in a local variable because the log call receives a plain pointer into these bytes.
		const QByteArray reason = QStringLiteral("facebook call create live api failed, veltoCode=%1")
						  .arg(ret.veltoCode)
						  .toUtf8();
		fb_start_failed_log(reason.constData());
		self->showRequestError(ret);
	});
}

void VTOLiveInfoFacebook::updateLivingRequest()
{
	showLoading(content());
	m_platform->updateLiving(answered(true, [this] { accept(); }));
}

// OK has already saved the input, even if the start then failed. If the saved destination is the
// one Facebook did not find, resetTimelinePrivacy is called before closing; other saved input is
// left as it is.
void VTOLiveInfoFacebook::on_cancelButton_clicked()
{
	fb_step(QStringLiteral("Facebook liveinfo cancel button"));
	if (m_platform) {
		for (const QString &id : std::as_const(m_startFailedIds)) {
			if (id == m_platform->getLivingInfoRef().secondObjectId)
				m_platform->resetTimelinePrivacy();
		}
	}
	reject();
}

// Common end of failed requests. The invalid token is separated out because it ends the dialog
// instead of only showing an alert.
void VTOLiveInfoFacebook::showRequestError(const RetData &data)
{
	if (data.veltoCode == k_invalid_token) {
		handleInvalidToken(data);
		return;
	}
	VTOErrorHandler::instance()->directShowAlert(data, nullptr);
}

// Several requests can fail with the same bad token, so only the first reply is handled. The alert
// is shown if the record has a message, then the dialog is rejected; the channel is announced as
// expired only if the user pressed OK in that alert.
void VTOLiveInfoFacebook::handleInvalidToken(const RetData &data)
{
	if (m_isHandlingInvalidToken)
		return;
	m_isHandlingInvalidToken = true;
	QPointer<VTOLiveInfoFacebook> self(this);
	// Copied up front, since the signal at the end is sent after the dialog has been rejected.
	const QString uuid = channelUUID();
	bool shown = false;
	int answer = 0;
	if (!data.alertMsg.isEmpty()) {
		showLoading(content());
		answer = VTOErrorHandler::instance()->directShowAlert(data, nullptr).clickedBtn;
		shown = true;
		// The form can be destroyed while the alert waits for an answer, so it is tested again
		// before any member is used.
		if (!self)
			return;
		hideLoading();
	}
	// The guard stays set: the dialog is done, and a late reply of a check
	// still in flight must not alert a second time.
	reject();
	if (shown && answer == k_alert_ok)
		emit VTOChannelDataAPI::instance()->channelExpired(uuid, false);
}

// ---- The game search (its row is hidden, so this waits for the row) ----

void VTOLiveInfoFacebook::placeGameList(int rows)
{
	// The popup is a separate window, so the field's lower left corner must be converted from its
	// parent's coordinates to the screen's.
	const QPoint corner = ui->gameLineEdit->pos() + QPoint(0, ui->gameLineEdit->height());
	const QWidget *base = ui->gameLineEdit->parentWidget() ? ui->gameLineEdit->parentWidget() : content();
	m_gameListWidget->move(base->mapToGlobal(corner));
	// Rows are 40 high with 4 to spare: three rows give 124, five give 204.
	m_gameListWidget->resize(ui->gameLineEdit->width(), rows * k_game_row_height + 4);
}

// Runs on each edit that leaves text. The popup is sized from the previous results, or for five
// rows when there were none or more than five, and then emptied, so old names are not offered for
// the new keyword while the reply is pending.
void VTOLiveInfoFacebook::searchGameKeyword(const QString &keyword)
{
	fb_step(QStringLiteral("Facebook liveinfo search game tag"));
	int rows = m_gameListWidget->count();
	if (rows == 0 || rows > k_game_rows_max)
		rows = k_game_rows_max;
	placeGameList(rows);
	setGameListMask();
	m_gameListWidget->show();
	m_gameListWidget->clear();
	if (!m_platform)
		return;
	m_platform->getGameTagListByKeyword(answered(false,
						     [this] {
							     refreshGameList();
							     setGameListMask();
						     }),
					    keyword);
}

// Rebuilds the rows from the platform's game list and fits the height: two names give 84, twelve
// give 204 and scroll. The popup is not shown from here, so a reply that arrives after it was
// hidden does not reopen it.
void VTOLiveInfoFacebook::refreshGameList()
{
	m_gameListWidget->clear();
	const QStringList names = m_platform->getItemNames(QString::fromLatin1(FacebookGameItemType));
	int rows = qMin(int(names.size()), k_game_rows_max);
	for (int i = 0; i < names.size(); ++i) {
		auto *item = new QListWidgetItem(names.at(i), m_gameListWidget);
		item->setData(Qt::UserRole, QVariant::fromValue(VTOLoadingComboxItemData{i, names.at(i), NormalRow}));
		item->setSizeHint(QSize(0, k_game_row_height));
	}
	// The message takes a single row. It is enabled but not selectable, and its MessageRow type
	// makes onGameItemClicked ignore it.
	if (names.isEmpty()) {
		auto *item = new QListWidgetItem(tr("facebook.liveinfo.game.empty.list"), m_gameListWidget);
		item->setFlags(Qt::ItemIsEnabled);
		item->setData(Qt::UserRole, QVariant::fromValue(VTOLoadingComboxItemData{0, item->text(), MessageRow}));
		item->setSizeHint(QSize(0, k_game_row_height));
		rows = 1;
	}
	m_gameListWidget->resize(ui->gameLineEdit->width(), rows * k_game_row_height + 4);
	// Marks the row whose name equals the field's text exactly, if there is one.
	const int current = names.indexOf(ui->gameLineEdit->text());
	if (current >= 0)
		m_gameListWidget->setCurrentRow(current);
}

void VTOLiveInfoFacebook::onGameItemClicked(QListWidgetItem *item)
{
	const auto data = item->data(Qt::UserRole).value<VTOLoadingComboxItemData>();
	if (data.type != NormalRow)
		return;
	// Setting the text emits searchKeyword, which shows the popup again, so hiding must come after
	// it.
	ui->gameLineEdit->setText(data.title);
	hideGameList();
	setFocus(Qt::OtherFocusReason);
}

// Receives focus changes of the whole application. Focus on any widget but the game field closes
// the popup; focus on the field reopens it if there is text.
void VTOLiveInfoFacebook::onFocusChanged(QWidget *, QWidget *now)
{
	if (!vto_object_is_valid(this) || !vto_object_is_valid(m_gameListWidget) ||
	    !vto_object_is_valid(ui->gameLineEdit))
		return;
	if (now != ui->gameLineEdit) {
		hideGameList();
		return;
	}
	if (m_gameListWidget->isHidden() && !ui->gameLineEdit->text().isEmpty())
		showGameList();
}

// Shows the rows already in the list without a new search, sized by the same rule as in
// searchGameKeyword.
void VTOLiveInfoFacebook::showGameList()
{
	for (int i = 0; i < m_gameListWidget->count(); ++i)
		m_gameListWidget->item(i)->setSizeHint(QSize(0, k_game_row_height));
	int rows = m_gameListWidget->count();
	if (rows == 0 || rows > k_game_rows_max)
		rows = k_game_rows_max;
	placeGameList(rows);
	setGameListMask();
	m_gameListWidget->show();
}

// The field gives up the focus as well, so the popup comes back only when the field is focused
// again or its text changes.
void VTOLiveInfoFacebook::hideGameList()
{
	m_gameListWidget->hide();
	ui->gameLineEdit->clearFocus();
}

// Rounds the popup's corners by 3 pixels. The mask is cut from the current size and does not
// follow a resize, so this must be called after each one.
void VTOLiveInfoFacebook::setGameListMask()
{
	QPainterPath path;
	path.addRoundedRect(QRectF(m_gameListWidget->rect()), 3, 3);
	m_gameListWidget->setMask(QRegion(path.toFillPolygon().toPolygon()));
}
