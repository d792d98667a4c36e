/*
 * Shows Twitch's own page for editing stream information inside a dialog and works it through a
 * script. The constructor builds the form, starts a watchdog timer and opens the page with the
 * channel's cookies. doOk sends clickSave to the page, and the page reports back through
 * onPageMessage, which stops or starts the watchdog and passes a finished save to onSaveSuccess.
 * That asks for the stream key while a live is being prepared, and otherwise for the channel info.
 * m_responded, m_okPressed and m_saved tie these steps together by deciding which messages count
 * and whether a timeout shows an alert.
 */
#include "VTOLiveInfoTwitch.h"
#include "VTOLiveInfoTwitchPage.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOLiveInfoDualWidget.h"
#include "VTOPlatformApi/twitch/VTOPlatformTwitch.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "common/VTOClock.h"
#include "log/log-wrappers.hpp"
#include "main/service-cookies.hpp"

#include <host-api/channel-signin.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libassetkit/assetkit.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libwebview/browser-panel.h>
#include <libwebview/browser.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOTitleBar.h>
#include <libwidgetkit/named-widget.hpp>

#include <QCloseEvent>
#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMargins>
#include <QPushButton>
#include <QShowEvent>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

using vto::ui::named;

namespace {

constexpr const char *k_module = "VTOLiveInfoTwitch";
constexpr int k_twitch_watchdog_ms = 10000;
constexpr const char *k_twitch_builtin_script = ":/Configs/resource/DefaultResources/twitch.js";
constexpr const char *k_twitch_page_css = "html, body { background-color: #272727; }";

// Asked afresh at each use: the constructor picks the button order by it, and onSaveSuccess the
// request that follows a save.
bool twitch_is_preparing()
{
	return VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::PrepareLive;
}

// Looks the key up in the dialog's translation context, so Form shares the same texts as the
// dialog's own methods.
QString twitch_text(const char *key)
{
	return VTOLiveInfoTwitch::tr(key);
}

} // namespace

// The widgets of the form, named as the style sheet knows them.
struct VTOLiveInfoTwitch::Form {
	// These are plain pointers with no deletion here: what is placed in the form belongs to Qt's
	// parent tree, and destroying Form does not destroy the widgets.
	QWidget *form = nullptr;
	QHBoxLayout *horizontalLayout_3 = nullptr;
	VTOLiveInfoDualWidget *dualWidget = nullptr;
	QFrame *frame = nullptr;
	QVBoxLayout *verticalLayout_web = nullptr;
	QHBoxLayout *horizontalLayout_4 = nullptr;
	QLabel *twitchService = nullptr;
	QPushButton *labelTooltip = nullptr;
	QPushButton *pushButtonCancel = nullptr;
	QPushButton *pushButtonOk = nullptr;

	// A box layout with its name, spacing and margins (a negative margin
	// keeps the style's default on that side).
	template<class Layout> static Layout *boxOf(const char *name, int spacing, QMargins margins)
	{
		auto *layout = new Layout();
		layout->setObjectName(QLatin1String(name));
		layout->setSpacing(spacing);
		// The defaults have to be read before setContentsMargins replaces them. With QMargins(25,
		// -1, 25, 0), only the top keeps its default; the 0 at the bottom is a real margin.
		const QMargins defaults = layout->contentsMargins();
		if (margins.left() < 0)
			margins.setLeft(defaults.left());
		if (margins.top() < 0)
			margins.setTop(defaults.top());
		if (margins.right() < 0)
			margins.setRight(defaults.right());
		if (margins.bottom() < 0)
			margins.setBottom(defaults.bottom());
		layout->setContentsMargins(margins);
		return layout;
	}

	void setupUi(QWidget *content)
	{
		form = content;
		if (form->objectName().isEmpty())
			form->setObjectName(QStringLiteral("VTOLiveInfoTwitch"));
		form->resize(950, 501);
		form->setWindowTitle(twitch_text("LiveInfo.liveinformation"));

		auto *verticalLayout = boxOf<QVBoxLayout>("verticalLayout", 0, QMargins(0, 30, 0, 0));
		form->setLayout(verticalLayout);

		horizontalLayout_3 = boxOf<QHBoxLayout>("horizontalLayout_3", 0, QMargins(25, -1, 25, 0));
		dualWidget = named<VTOLiveInfoDualWidget>(form, "dualWidget");
		horizontalLayout_3->addWidget(dualWidget);
		// This stretch pushes what is added later to the right edge: the constructor appends the
		// resolution buttons to the same row.
		horizontalLayout_3->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
		verticalLayout->addLayout(horizontalLayout_3);

		frame = named<QFrame>(form, "frame");
		// Expanding height lets the frame take the space the fixed rows leave. The web page is
		// added to its layout by the constructor.
		frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
		frame->setFrameShape(QFrame::NoFrame);
		verticalLayout_web = boxOf<QVBoxLayout>("verticalLayout_web", 0, QMargins(0, 20, 0, 0));
		frame->setLayout(verticalLayout_web);
		verticalLayout->addWidget(frame);

		verticalLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));

		auto *horizontalLayout = boxOf<QHBoxLayout>("horizontalLayout", 10, QMargins(30, -1, 30, -1));
		auto *horizontalLayout_2 = boxOf<QHBoxLayout>("horizontalLayout_2", 5, QMargins(0, 0, -1, 0));
		twitchService = named<QLabel>(form, "twitchService");
		labelTooltip = named<QPushButton>(form, "labelTooltip");
		labelTooltip->setAutoDefault(false);
		horizontalLayout_2->addWidget(twitchService);
		horizontalLayout_2->addWidget(labelTooltip);
		horizontalLayout->addLayout(horizontalLayout_2);
		horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
		horizontalLayout_4 = boxOf<QHBoxLayout>("horizontalLayout_4", 10, QMargins(-1, -1, -1, -1));
		pushButtonCancel = named<QPushButton>(form, "pushButtonCancel");
		pushButtonCancel->setProperty("useFor", QStringLiteral("Cancel"));
		pushButtonOk = named<QPushButton>(form, "pushButtonOk");
		pushButtonOk->setProperty("useFor", QStringLiteral("Ok"));
		// Push buttons in a QDialog are auto-default unless told otherwise, and the Enter key
		// could then click one of them.
		for (QPushButton *button : {pushButtonCancel, pushButtonOk}) {
			button->setAutoDefault(false);
			horizontalLayout_4->addWidget(button);
		}
		horizontalLayout->addLayout(horizontalLayout_4);
		verticalLayout->addLayout(horizontalLayout);

		verticalLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));

		twitchService->setText(twitch_text("TWITCH_WHIP"));
		pushButtonCancel->setText(twitch_text("Cancel"));
		pushButtonOk->setText(twitch_text("Ok"));
	}
};

VTOLiveInfoTwitch::VTOLiveInfoTwitch(VTOPlatformBase *platform, QWidget *parent)
	: VTOLiveInfoBase(platform, parent), ui(std::make_unique<Form>())
{
	ui->setupUi(content());
	// Added once the form exists: widgets polished while being built would
	// keep the plain look otherwise.
	vto_add_css(this, {QStringLiteral("VTOLiveInfoTwitch")});
	setWindowTitle(ui->form->windowTitle());
	if (titleBar())
		titleBar()->setFocusPolicy(Qt::StrongFocus);
	// Matches slots to child widgets by object name, so it has to come after setupUi has given the
	// names.
	QMetaObject::connectSlotsByName(this);

	ui->horizontalLayout_3->addWidget(createResolutionButtonsFrame(false));
	connect(ui->pushButtonOk, &QPushButton::clicked, this, &VTOLiveInfoTwitch::doOk);
	connect(ui->pushButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
	updateStepTitle(ui->pushButtonOk);

	VTOPlatformTwitch *platformTwitch = twitch();
	// The cast in twitch() gives null for a platform of another class; the form is still built
	// then, with an empty UUID and the service-off texts. The expiry signal is queued so that
	// reject() runs from the event loop and not inside the code that emits it.
	if (platformTwitch) {
		platformTwitch->receiverWidget = this;
		// The user confirmed an expired login: nothing is left to save.
		connect(platformTwitch, &VTOPlatformTwitch::closeDialogByExpired, this, &QDialog::reject,
			Qt::QueuedConnection);
	}
	const QString uuid = platformTwitch ? platformTwitch->getChannelUUID() : QString();
	ui->dualWidget->setText(twitch_text("LiveInfo.Twitch.Caption"))->setUUID(uuid);

	// Neither button can take keyboard focus, so keys typed for the page do not press them.
	ui->pushButtonOk->setFocusPolicy(Qt::NoFocus);
	ui->pushButtonCancel->setFocusPolicy(Qt::NoFocus);

	m_script = loadScript();

	// Started before the page is made, so a page that never reports, or one that could not be
	// created, still reaches onTimeout. The PageShow message is what normally stops it.
	m_timer.setSingleShot(true);
	m_timer.setInterval(vto::clock::interval(k_twitch_watchdog_ms));
	connect(&m_timer, &QTimer::timeout, this, &VTOLiveInfoTwitch::onTimeout);
	m_timer.start();

	const QVariantMap channel = VTOChannelDataAPI::instance()->getChannelInfo(uuid);
	const QString userName = channel.value(channel_data::g_userName).toString();
	// The cookies this channel's sign-in left: another Twitch channel's
	// sign-in clears only its own.
	QString store = channel.value(QLatin1String(vto::signin::k_cookie_store_key)).toString();
	// A record that names no cookie store uses the one called Twitch.
	if (store.isEmpty())
		store = QStringLiteral("Twitch");

	vto::browser::Params params;
	params.url = pageUrl(userName);
	params.backgroundColor = QColor(39, 39, 39);
	params.css = QString::fromLatin1(k_twitch_page_css);
	params.showAtLoadEnded = true;
	params.cookieStoragePath = profile_cookie_path(store);
	params.script = m_script;
	params.parent = ui->frame;
	params.messageReceived = [this](vto::browser::IBrowser *, const QString &type, const QJsonObject &message) {
		onPageMessage(type, message);
	};
	// Pages made by newBrowserWidget open no pop-ups: Params offers none.
	m_browserWidget = vto::browser::newBrowserWidget(params);
	if (m_browserWidget) {
		ui->verticalLayout_web->addWidget(m_browserWidget);
		if (auto *page = m_browserWidget->findChild<QCefWidget *>())
			connect(page, &QCefWidget::loadEnded, this, [] {
				log_info(false, k_module, __FILE__, __LINE__, "web twitch live info load end.");
			});
	} else {
		log_warn(false, k_module, __FILE__, __LINE__, "twitch live info page could not be made");
	}

	// The overlay stays until the page reports PageShow or the watchdog runs out.
	showLoading(content());

	// The dialog is hidden before the page is closed, so the user does not watch the page
	// disappear. If no page was made there is nothing to close.
	setCloseEventCallback([this](QCloseEvent *) {
		hide();
		if (vto::browser::IBrowser *browser = vto::browser::browserOf(m_browserWidget))
			browser->close();
		return true;
	});

	// The texts describe the output in use: WHIP or RTMPS when this platform is active, the
	// default service otherwise.
	if (platformTwitch && platformTwitch->isActive) {
		ui->labelTooltip->setToolTip(twitch_text("Twitch.Service.On.Tooltip"));
		ui->twitchService->setText(twitch_text(VTOPlatformApi::instance()->isTwitchWhip()
							       ? "Twitch.Hhip.Service.Output"
							       : "Twitch.Rtmps.Service.Output"));
	} else {
		ui->labelTooltip->setToolTip(twitch_text("Twitch.Service.Off.Tooltip"));
		ui->twitchService->setText(twitch_text("Twitch.Default.Service.Output"));
	}

	// Adding a widget that the layout already holds moves it to the end. The order is Cancel, Ok
	// while a live is being prepared and Ok, Cancel at other times.
	if (!twitch_is_preparing())
		ui->horizontalLayout_4->addWidget(ui->pushButtonCancel);
}

VTOLiveInfoTwitch::~VTOLiveInfoTwitch() = default;

// A name such as "a/b?c" becomes a%2Fb%3Fc, so it can neither add a path segment nor start a
// query.
QString VTOLiveInfoTwitch::pageUrl(const QString &userName)
{
	// The name comes from the channel's record: one path segment, whatever it holds.
	return vto::settings::twitchDashboardBaseUrl() + QStringLiteral("/popout/u/") +
	       QString::fromLatin1(QUrl::toPercentEncoding(userName)) +
	       QStringLiteral("/stream-manager/edit-stream-info");
}

QString VTOLiveInfoTwitch::loadScript()
{
	const QString category = QStringLiteral("library");
	const vto::rsm::UniqueId uniqueId = QStringLiteral("library_Policy_PC");
	const QString downloaded =
		vto::rsm::getItemPath(category, uniqueId, QStringLiteral("Library_Policy_PC/twitch.js"));
	QString path = downloaded;
	// Three outcomes: no downloaded copy gives the built-in script, an unverified copy also gives
	// the built-in one, and a verified copy is used itself. Verification is asked about only when
	// the file exists.
	if (!QFileInfo::exists(downloaded)) {
		log_info(false, k_module, __FILE__, __LINE__, "use local js file");
		path = QString::fromLatin1(k_twitch_builtin_script);
	} else if (!vto::rsm::isItemVerified(category, uniqueId)) {
		// It runs in the signed-in Twitch page: only a copy whose download
		// matched the list's digest may stand in for the built-in one.
		log_warn(false, k_module, __FILE__, __LINE__,
			 "the downloaded twitch js file was not verified by a digest");
		log_info(false, k_module, __FILE__, __LINE__, "use local js file");
		path = QString::fromLatin1(k_twitch_builtin_script);
	}
	QFile file(path);
	const bool opened = file.open(QIODevice::ReadOnly);
	log_info(false, k_module, __FILE__, __LINE__, "js file open %s", opened ? "success" : "failed");
	// A file that cannot be opened gives an empty script, and the constructor goes on to open the
	// page with it.
	return opened ? QString::fromUtf8(file.readAll()) : QString();
}

// Gives null when there is no platform or it is of another class, so callers test the result
// before using it.
VTOPlatformTwitch *VTOLiveInfoTwitch::twitch() const
{
	// The channel the dialog was opened for: a second Twitch channel has its
	// own key and ingest.
	return qobject_cast<VTOPlatformTwitch *>(platform());
}

void VTOLiveInfoTwitch::showEvent(QShowEvent *event)
{
	activateWindow();
	VTOLiveInfoBase::showEvent(event);
}

void VTOLiveInfoTwitch::doOk()
{
	log_info(false, k_module, __FILE__, __LINE__, "doOk twitch ok button click");
	vto::browser::IBrowser *browser = vto::browser::browserOf(m_browserWidget);
	// Without a page nothing can be saved, so OK then acts like Cancel.
	if (!browser) {
		log_info(false, k_module, __FILE__, __LINE__, "browserWidget is null");
		reject();
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__, " start doOk twitch ok button click");
	// The flags are set before the message goes out, so that the page's answer finds them ready.
	// m_okPressed lets ErrorInput through, a cleared m_saved lets one SaveSuccess through, and a
	// cleared m_responded lets the watchdog raise its alert.
	m_responded = false;
	m_okPressed = true;
	m_saved = false;
	showLoading(content());
	m_timer.stop();
	// The page gets a full interval counted from this click, whatever was left of an earlier run.
	m_timer.start();
	browser->sendMessage(QStringLiteral("clickSave"), QStringLiteral("{}"));
}

void VTOLiveInfoTwitch::onPageMessage(const QString &, const QJsonObject &message)
{
	using twitch_page::Event;
	// The decision rests on the message body alone; the type argument is not used.
	const Event event = twitch_page::readMessage(message).event;
	if (event == Event::PageShow) {
		log_info(false, k_module, __FILE__, __LINE__, "show twitch live info");
		m_timer.stop();
		m_responded = true;
		QObject *app = QCoreApplication::instance();
		const vto::QObjectPtr<QObject> guardedApp(app);
		const vto::QObjectPtr<VTOLiveInfoTwitch> self(this);
		// The overlay is removed in a deferred call, and the dialog may be destroyed before that
		// runs. The guarded pointers are therefore tested inside the call and not here.
		vto_async_call(this, [guardedApp, self] {
			if (guardedApp && self)
				self.get()->hideLoading();
		});
	} else if (event == Event::ClickStart) {
		log_info(false, k_module, __FILE__, __LINE__, "clickStart--start update live info");
		m_responded = false;
		m_saved = false;
		showLoading(content());
		// After doOk the timer is already running and keeps counting from the OK click; it is
		// started here only when idle. Clearing m_saved above lets the coming SaveSuccess count
		// even if an earlier save succeeded.
		if (!m_timer.isActive())
			m_timer.start();
	} else if (event == Event::ClickEnd) {
		log_info(false, k_module, __FILE__, __LINE__, "clickEnd--end update live info");
	} else if (event == Event::SaveSuccess) {
		// A repeated SaveSuccess is dropped, or the stream key or channel info would be requested
		// twice for one save. doOk and ClickStart clear the flag for the next save.
		if (m_saved)
			return;
		m_timer.stop();
		m_saved = true;
		m_responded = true;
		log_info(false, k_module, __FILE__, __LINE__, "saveSuccess--update live info success");
		onSaveSuccess();
	} else if (event == Event::ErrorInput) {
		// An input error counts only after OK was pressed here, and only once per press, since the
		// flag is cleared below. The dialog stays open so that the user can correct the input and
		// press OK again.
		if (!m_okPressed)
			return;
		log_info(false, k_module, __FILE__, __LINE__, "isErrorInput--update live info failed");
		hideLoading();
		m_timer.stop();
		m_okPressed = false;
		m_responded = true;
	}
	// "saveFailed" and "isSuccessInput" ask for nothing.
}

void VTOLiveInfoTwitch::onSaveSuccess()
{
	VTOPlatformTwitch *platform = twitch();
	if (!platform) {
		log_warn(false, k_module, __FILE__, __LINE__, "twitch platform is gone; nothing to continue");
		hideLoading();
		return;
	}
	// The answers come while the dialog may be gone: checked by its object id.
	const vto::QObjectPtr<VTOLiveInfoTwitch> self(this);
	// The loading overlay is left on in both branches; whoever receives the answer removes it.
	if (twitch_is_preparing()) {
		log_info(false, k_module, __FILE__, __LINE__, "start prepare live.");
		platform->requestStreamKey(true, [self](bool ok) {
			if (VTOLiveInfoTwitch *dialog = self.get())
				dialog->onStreamKeyResult(ok);
		});
		return;
	}
	// Outside preparation the dialog is accepted whatever the answer, because the page has already
	// reported the save; ok is only logged.
	platform->getChannelInfo([self](bool ok) {
		VTOLiveInfoTwitch *dialog = self.get();
		if (!dialog)
			return;
		log_info(false, k_module, __FILE__, __LINE__, "get channel info is %s", ok ? "true" : "false");
		dialog->hideLoading();
		dialog->accept();
	});
}

void VTOLiveInfoTwitch::onStreamKeyResult(bool ok)
{
	// Removed for both results, because a failed request leaves the dialog open. The user can then
	// press OK again, which starts a new save and a new key request.
	hideLoading();
	if (ok) {
		log_ex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__,
		       {{"platformName", "twitch"}, {"startLiveStatus", "Success"}}, "twitch start live success");
		accept();
		return;
	}
	log_ex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__,
	       {{"platformName", "twitch"},
		{"startLiveStatus", "Failed"},
		{"startLiveFailed", "Twitch Start Failed, twitch stream key api failed"}},
	       "twitch start live failed");
	log_error(false, k_module, __FILE__, __LINE__, "twitch stream key api failed");
}

void VTOLiveInfoTwitch::onTimeout()
{
	log_info(false, k_module, __FILE__, __LINE__, "twitch update timeout.");
	// An answer has already come for this wait, so there is nothing to warn about.
	if (m_responded)
		return;
	log_info(false, k_module, __FILE__, __LINE__, "show twitch update timeout alert.");
	QObject *app = QCoreApplication::instance();
	const vto::QObjectPtr<QObject> guardedApp(app);
	const vto::QObjectPtr<VTOLiveInfoTwitch> self(this);
	vto_async_call(this, [guardedApp, self] {
		if (!guardedApp || !self)
			return;
		VTOLiveInfoTwitch *dialog = self.get();
		// The overlay goes before the alert is shown, and the dialog is not closed, so it can be
		// used again after the alert.
		dialog->hideLoading();
		VTOErrorHandler::ExtraData extra;
		extra.args.insert(QStringLiteral("detail"), QStringLiteral("twitch load liveinfo failed"));
		VTOErrorHandler::instance()->showAlertByCustomErrName(VTOErrCustomKey_LoadLiveInfoFailed,
								      QStringLiteral("Twitch"), extra, dialog);
	});
}
