#include "VTOMainView.h"
#include "widzardView/VTOLaunchWizardView.h"

#include "VTOBasic.h"
#include "VTOBasicStatusBar.h"
#include "VTOLivingMsgView.h"
#include "VTOLogo.h"
#include "VTOMainViewForm.h"
#include "VTOToastButton.h"
#include "VTOToastMsgPopup.h"
#include "app-access.hpp"
#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/VTOAboutView.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "frontend-resources.hpp"
#include "laboratory/VTORemoteControlConfigView.h"
#include "log/log-wrappers.hpp"
#include "main/main-window-services.hpp"
#include "main/windows/VTOModuleMonitor.h"
#include "obs-app.hpp"
#include "qt-display.hpp"
#include "windows/VTOBlockDump.h"
#include "windows/VTOWinRTNotify.h"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>
#include <platform/display-changes.h>
#include <platform/key-state.h>
#include <platform/logind-signals.h>

#include <util/config-file.h>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace {

constexpr const char *k_module = "main/main-frame";
constexpr const char *k_module_close = "main/scene";
constexpr const char *k_module_notice = "main/notice";
constexpr const char *k_module_menu = "main/main-menu";
constexpr int k_toast_margin = 10;
constexpr int k_host_event_toast_count = 15;
constexpr int k_update_available = 1;
constexpr int k_update_latest = 2;

void dispatch_toast_count(int count)
{
	VTOBasic *main = VTOBasic::instance();
	if (RUZOriravAPI *api = main ? main->getApi() : nullptr)
		api->dispatchHostEvent(k_host_event_toast_count, {count});
}

} // namespace

VTOMainView::VTOMainView(QWidget *parent)
	: VTOToplevelView<QFrame>(vto::ui::OwnCaption{}, parent), ui(std::make_unique<VTOMainViewForm>())
{
	qRegisterMetaType<vto_toast_info_type>("vto_toast_info_type");
	disableWinSystemBorder();
	// A desktop without a binding of its own hands Alt+F4 to us.
	if (auto *keys = vto::platform::KeyState::instance()) {
		connect(keys, &vto::platform::KeyState::altF4Pressed, this, [this](QObject *receiver) {
			auto *widget = qobject_cast<QWidget *>(receiver);
			if (receiver == static_cast<QObject *>(windowHandle()) || (widget && widget->window() == this))
				close();
		});
	}

	checkPreviousPcState();
	sessionSignals = new vto::platform::LogindSignals(this);
	connect(sessionSignals, &vto::platform::LogindSignals::prepareForShutdown, this, &VTOMainView::sessionEnding);
	connect(sessionSignals, &vto::platform::LogindSignals::prepareForSleep, this, &VTOMainView::powerChanged);
	runNewDetect();

	vto_set_main_window_closing(false);
	vto_set_main_window_destroyed(false);
	vto_set_main_view(this);
	vto_init_frontend_resources();
	setWindowIcon(QIcon(QStringLiteral(":/resource/images/logo/VeltoCast.ico")));

	ui->setupUi(this);
	connect(ui->ResolutionBtn, &QPushButton::clicked, this, &VTOMainView::on_ResolutionBtn_clicked);
	connect(ui->settings, &QPushButton::clicked, this, &VTOMainView::on_settings_clicked);
	connect(ui->help, &QPushButton::clicked, this, &VTOMainView::on_help_clicked);
	connect(ui->user, &QPushButton::clicked, this, &VTOMainView::on_user_clicked);
	connect(ui->discordBtn, &QPushButton::clicked, this, &VTOMainView::on_discordBtn_clicked);

	vto_set_css(this, {QStringLiteral("VTOMainView"), QStringLiteral("HelpMenu")});
	// The frame gets its window when shown: a native one made now would take
	// Qt's window close path, which never asks a frame not yet shown.
	ui->logo_update->setAttribute(Qt::WA_NativeWindow);

	connect(ui->min, &QToolButton::clicked, this, &QWidget::showMinimized);
	connect(ui->maxres, &QToolButton::clicked, this, [this] {
		if (isMaximized() || isFullScreen())
			showNormal();
		else
			showMaximized();
		vto_flush_style(ui->maxres);
	});
	connect(ui->close, &QToolButton::clicked, this, [this] { close_main_view(this); });

	setMinimumSize(vto_calc_size(this, QSize(975, 633)));
	const QSize initial = vto_calc_size(this, QSize(1600, 1000));
	initSize(initial);
	resize(initial);

	closeEventCallback = [this](QCloseEvent *event) { frameCloseEvent(event); };
	connect(ui->studioMode, &QPushButton::clicked, this, &VTOMainView::studioModeChanged);

	ui->channelsArea->setAttribute(Qt::WA_MouseTracking);
	ui->channelsArea->installEventFilter(this);
	ui->content->installEventFilter(this);

	initSideBar();

	ui->scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	ui->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	ui->scrollArea->setObjectName(QStringLiteral("sidebarMenuScrollarea"));
	ui->label_separator_bottom->hide();

	connect(ui->logo_update, &QPushButton::clicked, this, &VTOMainView::updateAppView);

	toastPopup = new VTOToastMsgPopup(this);
	toastPopup->hide();

	ui->user->setAttribute(Qt::WA_AlwaysShowToolTips);
	// Its own top-level window, living as long as the frame.
	remoteControlView = new VTORemoteControlConfigView;

	if (vto_velto_is_dev())
		ui->devLabel->setText(QStringLiteral(" (Dev)"));
	else
		ui->devLabel->hide();

	if (!alertList)
		alertList = new VTOLivingMsgView(DialogInfo{300, 400, 5, 4});

	connect(this, &VTOMainView::onGolivePending, ui->settings, &QWidget::setDisabled);
	connect(this, &VTOMainView::onGolivePending, ui->user, &QWidget::setDisabled);

	// Stand-ins of the desktop's display-change notice.
	displayChanges = new vto::platform::DisplayChanges(this);
	connect(displayChanges, &vto::platform::DisplayChanges::displayChanged, this, &VTOMainView::displayChanged);

	installToastPresenter();

	// The properties' setters apply the defaults to the form.
	setCaptionHeight(m_captionHeight);
	setMenuButtonSize(m_menuButtonSize);
	setMenuButtonMarginLeft(m_menuButtonMarginLeft);
	setCloseButtonMarginRight(m_closeButtonMarginRight);
	setRightAreaWidth(m_rightAreaWidth);
	setBottomAreaHeight(m_bottomAreaHeight);
	setChannelsAreaHeight(m_channelsAreaHeight);
}

VTOMainView::~VTOMainView()
{
	vto_set_main_window_destroyed(true);
	vto::toasts::clearPresenter(this);
	delete alertList.data();
	delete remoteControlView.data();
	ui.reset();
	if (vto_get_main_view() == this)
		vto_set_main_view(nullptr);
}

void VTOMainView::installToastPresenter()
{
	// Tests that watch the toasts themselves installed theirs first.
	const vto::QObjectPtr<VTOMainView> frame(this);
	vto::toasts::setPresenterIfNone({
		[frame](const vto::toasts::ToastRequest &request) {
			VTOMainView *view = frame.get();
			if (!view)
				return;
			if (request.url.isEmpty())
				QMetaObject::invokeMethod(view, "toastMessage", Qt::AutoConnection,
							  Q_ARG(vto_toast_info_type, request.type),
							  Q_ARG(QString, request.message),
							  Q_ARG(int, request.autoCloseMs));
			else
				QMetaObject::invokeMethod(view, "toastMessage", Qt::AutoConnection,
							  Q_ARG(vto_toast_info_type, request.type),
							  Q_ARG(QString, request.message), Q_ARG(QString, request.url),
							  Q_ARG(QString, request.replaceStr),
							  Q_ARG(int, request.autoCloseMs));
		},
		[frame] {
			if (VTOMainView *view = frame.get())
				QMetaObject::invokeMethod(view, "toastClear", Qt::AutoConnection);
		},
		[frame] {
			VTOMainView *view = frame.get();
			return view ? view->getToastCount() : 0;
		},
		this,
	});
}

// ---- accessors ----------------------------------------------------------------

QWidget *VTOMainView::getContent() const
{
	return ui ? ui->content : nullptr;
}

VTOBasicStatusBar *VTOMainView::getStatusBar() const
{
	return ui ? ui->bottomArea : nullptr;
}

OBSFrameStatusBar *VTOMainView::frameStatusBar() const
{
	return getStatusBar();
}

void VTOMainView::onFrameShown(QObject *context, std::function<void(bool shown)> shown)
{
	connect(this, &VTOMainView::isshowSignal, context, std::move(shown));
}

void VTOMainView::connectSideBarClicks(QObject *context, std::function<void(int id)> clicked)
{
	connect(this, &VTOMainView::sideBarButtonClicked, context, std::move(clicked));
}

QWidget *VTOMainView::getChannelsArea() const
{
	return ui ? ui->channelsArea : nullptr;
}

QPushButton *VTOMainView::getMenuButton() const
{
	return ui ? ui->menu : nullptr;
}

VTOLivingMsgView *VTOMainView::alertListView() const
{
	return alertList.data();
}

void VTOMainView::setCloseEventCallback(CloseEventCallback callback)
{
	closeEventCallback = std::move(callback);
}

bool VTOMainView::isSettingsEnabled() const
{
	return ui->settings->isEnabled();
}

void VTOMainView::setSettingsChecked(bool checked)
{
	const QSignalBlocker blocker(ui->settings);
	ui->settings->setChecked(checked);
}

void VTOMainView::setResolutionBtnChecked(bool checked)
{
	const QSignalBlocker blocker(ui->ResolutionBtn);
	ui->ResolutionBtn->setChecked(checked);
}

void VTOMainView::setStudioModeDimmed(bool dimmed)
{
	vto_flush_style(ui->studioMode, "dimmed", dimmed);
}

void VTOMainView::setLogoUpdateVisible(bool visible)
{
	ui->logo_update->setUpdateVisible(visible);
}

void VTOMainView::setUserButtonIcon(const QIcon &icon)
{
	ui->user->setIcon(icon);
}

void VTOMainView::setAlertListVisible(bool visible)
{
	if (alertList)
		alertList->showView(visible);
}

void VTOMainView::setRemoteControlViewVisible(bool visible)
{
	if (remoteControlView)
		remoteControlView->setVisible(visible);
}

void VTOMainView::toggleRemoteControlView()
{
	if (remoteControlView)
		remoteControlView->setVisible(!remoteControlView->isVisible());
}

VTORemoteControlConfigView *VTOMainView::remoteControlConfigView() const
{
	return remoteControlView;
}

// ---- properties -----------------------------------------------------------------

void VTOMainView::setCaptionHeight(int height)
{
	m_captionHeight = height;
	ui->titleBar->setFixedHeight(height);
}

void VTOMainView::setCaptionButtonSize(int size)
{
	m_captionButtonSize = size;
	for (QToolButton *button : {ui->min, ui->maxres, ui->close})
		button->setFixedSize(size, size);
}

void VTOMainView::setCaptionButtonMargin(int margin)
{
	m_captionButtonMargin = margin;
	ui->titleButtonLayout->setSpacing(margin);
}

void VTOMainView::setMenuButtonMarginLeft(int margin)
{
	m_menuButtonMarginLeft = margin;
	QMargins margins = ui->titleBarLayout->contentsMargins();
	margins.setLeft(margin);
	ui->titleBarLayout->setContentsMargins(margins);
}

void VTOMainView::setMenuButtonSize(const QSize &size)
{
	m_menuButtonSize = size;
	ui->menu->setFixedSize(size);
}

void VTOMainView::setCloseButtonMarginRight(int margin)
{
	m_closeButtonMarginRight = margin;
	QMargins margins = ui->titleBarLayout->contentsMargins();
	margins.setRight(margin);
	ui->titleBarLayout->setContentsMargins(margins);
}

void VTOMainView::setRightAreaWidth(int width)
{
	m_rightAreaWidth = width;
	ui->rightArea->setFixedWidth(width);
}

void VTOMainView::setBottomAreaHeight(int height)
{
	m_bottomAreaHeight = height;
	ui->bottomArea->setFixedHeight(height);
}

void VTOMainView::setChannelsAreaHeight(int height)
{
	m_channelsAreaHeight = height;
	ui->channelsArea->setFixedHeight(height);
}

bool VTOMainView::maxState() const
{
	return windowState().testFlag(Qt::WindowMaximized);
}

bool VTOMainView::fullScreenState() const
{
	return windowState().testFlag(Qt::WindowFullScreen);
}

// ---- closing --------------------------------------------------------------------

void VTOMainView::closeEvent(QCloseEvent *event)
{
	const bool altF4 = vto::platform::isKeyDown(Qt::Key_Alt) && vto::platform::isKeyDown(Qt::Key_F4);
	// The studio was never on screen: a stray Alt+F4 must not end it.
	if (firstShow && altF4) {
		event->ignore();
		return;
	}
	log_info(false, k_module_close, __FILE__, __LINE__,
		 altF4 ? "VTOMainView::closeEvent by ALT+F4" : "VTOMainView::closeEvent");
	if (VTOLaunchWizardView *wizard = VTOLaunchWizardView::existing(); wizard && wizard->isVisible())
		wizard->hide();
	vto_set_main_window_closing(true);
	if (closeEventCallback)
		closeEventCallback(event);
	else
		frameCloseEvent(event);
	// Refused: the close button and the menu's Exit must work again.
	if (!event->isAccepted())
		vto_set_main_window_closing(false);
}

void VTOMainView::frameCloseEvent(QCloseEvent *event)
{
	if (!firstShow)
		saveMainViewGeometry();
	if (!event->isAccepted())
		return;
	if (!canCloseCheck()) {
		event->ignore();
		return;
	}
	notifyClose();
	endModalViews();
	QFrame::closeEvent(event);
}

void VTOMainView::endModalViews()
{
	// A modal view still in its exec() belongs to this frame or to a widget
	// in it, often as a local of the code that runs it: deleting the frame
	// there frees it twice. End them all, and delete the frame only once
	// their loops have returned.
	vto_end_modal_views();
	if (vto_modal_loop_depth() == 0 || !testAttribute(Qt::WA_DeleteOnClose))
		return;
	// Qt would post the deletion from the innermost loop, which runs it there.
	setAttribute(Qt::WA_DeleteOnClose, false);
	vto_after_modal_loops(this, [this] { deleteLater(); });
}

// ---- geometry -------------------------------------------------------------------

void VTOMainView::saveMainViewGeometry()
{
	config_t *config = global_config();
	if (!config)
		return;
	const QByteArray bytes = vto::ui::toplevelView_saveGeometry(this).toBase64();
	config_set_string(config, "BasicWindow", "geometry", bytes.constData());
	config_save_safe(config, "tmp", nullptr);
}

void VTOMainView::onRestoreGeometry()
{
	config_t *config = global_config();
	const char *stored = config ? config_get_string(config, "BasicWindow", "geometry") : nullptr;
	if (!stored || !*stored) {
		placeByDefault();
		return;
	}
	if (!vto::ui::toplevelView_restoreGeometry(this, QByteArray::fromBase64(stored))) {
		// Bytes of another layout (an older version's): the default place.
		log_warn(false, k_module, __FILE__, __LINE__, "the saved main frame geometry is not usable");
		placeByDefault();
	}
}

void VTOMainView::placeByDefault()
{
	// The first size is for a large screen: centred on a laptop's, the
	// frame would hang off both sides with its title bar out of reach.
	if (const QScreen *where = screen()) {
		const QSize room = where->availableGeometry().size();
		const QSize fitted = size().boundedTo(room).expandedTo(minimumSize());
		if (fitted != size())
			resize(fitted);
	}
	VTOToplevelWidget::onRestoreGeometry();
}

void VTOMainView::windowStateChanged(QWindowStateChangeEvent *event)
{
	vto_flush_style(ui->maxres);
	if (VTOBasic *main = VTOBasic::instance())
		main->OnMainFrameChangeEvent(event);
}

// ---- events ---------------------------------------------------------------------

bool VTOMainView::event(QEvent *event)
{
	const QEvent::Type type = event->type();
	if (type == QEvent::Show || type == QEvent::Resize) {
		const vto::QObjectPtr<VTOMainView> frame(this);
		vto_async_call(QCoreApplication::instance(), [frame] {
			if (VTOMainView *view = frame.get())
				view->adjustSideBarMenu();
		});
	}
	if (type == QEvent::Move || type == QEvent::Resize)
		emit mainViewUIChanged();
	// Moving to another screen may change the colours the previews draw in.
	if (type == QEvent::Move)
		refreshDisplayColorSpaces();
	return VTOToplevelView<QFrame>::event(event);
}

void VTOMainView::adjustSideBarMenu()
{
	log_info(false, k_module, __FILE__, __LINE__, "AdjustSideBarMenu");
	if (vto_get_app_exiting() || !ui)
		return;
	ui->label_separator_bottom->setVisible(ui->scrollArea->verticalScrollBar()->maximum() > 0);
}

bool VTOMainView::eventFilter(QObject *watched, QEvent *event)
{
	if (ui && watched == ui->channelsArea && event->type() == QEvent::ChildAdded) {
		QObject *child = static_cast<QChildEvent *>(event)->child();
		if (child->isWidgetType())
			static_cast<QWidget *>(child)->setCursor(Qt::ArrowCursor);
	} else if (ui && watched == ui->content && event->type() == QEvent::Resize && toastPopup &&
		   toastPopup->isVisible()) {
		placeToastPopup();
	}
	return VTOToplevelView<QFrame>::eventFilter(watched, event);
}

void VTOMainView::showEvent(QShowEvent *event)
{
	firstShow = false;
	++shows;
	ui->bottomArea->startUploadTimer();
	emit isshowSignal(true);
	VTOToplevelView<QFrame>::showEvent(event);
	VTOBlockDump::instance()->start();
	VTOModuleMonitor::instance()->StartMonitor();
	VTOLoginUserInfo *user = VTOLoginUserInfo::instance();
	ui->user->setToolTip(user->getAuthType() == QLatin1String("email") ? user->getEmail() : user->getNickname());
}

void VTOMainView::hideEvent(QHideEvent *event)
{
	emit isshowSignal(false);
	VTOToplevelView<QFrame>::hideEvent(event);
}

void VTOMainView::refreshDisplayColorSpaces()
{
	for (OBSQTDisplay *display : findChildren<OBSQTDisplay *>())
		display->UpdateDisplayColorSpace();
}

void VTOMainView::displayChanged()
{
	refreshDisplayColorSpaces();
	VTOWinRTNotify::displayChanged(this, winrtNotify);
}

void VTOMainView::sessionEnding(bool starting)
{
	if (starting)
		log_warn(false, k_module, __FILE__, __LINE__,
			 "[PC STATE] WM_QUERYENDSESSION arrived, pc will shutdown");
	log_warn(false, k_module, __FILE__, __LINE__, "[PC STATE] WM_ENDSESSION arrived, really shutdown: %s",
		 starting ? "yes" : "no");
}

void VTOMainView::powerChanged(bool suspending)
{
	if (suspending) {
		log_warn(false, k_module, __FILE__, __LINE__, "[PC STATE] enter sleep");
		return;
	}
	// logind tells no resume kind; 7 is a resume after a suspend.
	log_info(false, k_module, __FILE__, __LINE__, "[PC STATE] wake up from event: %d", 7);
	displayChanged();
}

// ---- toasts ---------------------------------------------------------------------

void VTOMainView::placeToastPopup()
{
	const QPoint corner = ui->content->mapTo(this, QPoint(ui->content->width(), 0));
	toastPopup->move(corner.x() - toastPopup->width() - k_toast_margin, corner.y() + k_toast_margin);
	toastPopup->adjustSize();
}

void VTOMainView::updateToastBadge()
{
	const int count = int(toastMessages.size());
	toastCount = count;
	auto *button = qobject_cast<VTOToastButton *>(findFixedAreaWidget(QStringLiteral("alert")));
	if (!button)
		return;
	button->setNum(count);
	dispatch_toast_count(count);
}

void VTOMainView::toastMessage(vto_toast_info_type type, const QString &message, int autoClose)
{
	Q_UNUSED(autoClose)
	QString logged = message;
	logged.replace(QLatin1Char('%'), QStringLiteral("%%"));
	log_info(false, k_module_notice, __FILE__, __LINE__, "a new toast message:%s", logged.toUtf8().constData());

	// Keyed by time: a toast in the same millisecond as the one before
	// takes the next free one instead of replacing it.
	qint64 now = QDateTime::currentMSecsSinceEpoch();
	while (toastMessages.count(now))
		++now;
	toastMessages[now] = message;
	updateToastBadge();

	toastPopup->showMsg(message, type);
	toastPopup->show();
	toastPopup->raise();
	placeToastPopup();
	log_info(false, k_module, __FILE__, __LINE__, "%s", message.toUtf8().constData());

	if (alertList)
		alertList->addMsg(message, now, type);
}

void VTOMainView::toastMessage(vto_toast_info_type type, const QString &message, const QString &url,
			       const QString &replaceStr, int autoClose)
{
	toastMessage(type, format_toast_link(message, url, replaceStr), autoClose);
	QString plain = message;
	if (!url.isEmpty())
		plain.replace(url, replaceStr, Qt::CaseSensitive);
	toastPopup->showMsg(plain, type);
}

void VTOMainView::toastClear()
{
	toastPopup->hide();
	if (alertList)
		alertList->clearMsgs();
	toastMessages.clear();
	updateToastBadge();
	QCoreApplication::sendPostedEvents();
}

// ---- right column ---------------------------------------------------------------

void VTOMainView::onSideBarButtonClicked(int buttonId)
{
	emit sideBarButtonClicked(buttonId);
}

void VTOMainView::updateTipsEnableChanged(bool isEnable)
{
	ui->logo_update->setEnabled(isEnable);
	vto_flush_style(ui->logo_update);
}

void VTOMainView::updateAppView()
{
	vto_ui_step(false, k_module_menu, "Left Corner Logo Check Update", "Click", __FILE__, __LINE__);
	VTOBasic *main = VTOBasic::instance();
	if (!main || updateCheckRunning)
		return;
	updateCheckRunning = true;
	main->checkAppUpdate();
	log_info(false, k_module_menu, __FILE__, __LINE__, "Left Corner Logo Finished Check Update");
	if (vto_get_app_exiting())
		return;

	const int result = main->getCheckUpdateResult();
	if (result == k_update_available || main->isForceUpdate()) {
		log_info(false, k_module_menu, __FILE__, __LINE__, "Left Corner Logo ShowUpdateView");
		if (main->showUpdateView(main->getMainView())) {
			log_info(false, k_module_menu, __FILE__, __LINE__, "Left Corner Logo StartDownloading");
			const bool force = main->isForceUpdate();
			const vto::QObjectPtr<VTOBasic> controller(main);
			vto_async_call(QCoreApplication::instance(), [controller, force] {
				if (VTOBasic *window = controller.get())
					window->startDownloading(force);
			});
		}
	} else if (result == k_update_latest) {
		log_info(false, k_module_menu, __FILE__, __LINE__, "Left Corner Logo Show About View");
		VTOAboutView about(nullptr);
		if (about.exec() == QDialog::Accepted && !vto_get_app_exiting())
			main->on_checkUpdate_triggered();
		log_info(false, k_module_menu, __FILE__, __LINE__, "Left Corner Logo Finished Show About View");
	}
	updateCheckRunning = false;
}

bool VTOMainView::alert_message_visible() const
{
	return alertList && alertList->isVisible();
}

int VTOMainView::alert_message_count() const
{
	return alertList ? alertList->count() : 0;
}

void VTOMainView::setStudioModeChecked(bool checked)
{
	ui->studioMode->setChecked(checked);
}

void VTOMainView::closeMobileDialog()
{
	for (QPointer<QDialog> &dialog : mobileDialogs) {
		if (dialog)
			dialog->done(1024);
	}
}
