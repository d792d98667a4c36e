#include "VTOLoginMainView.h"

#include "VTOLoginDataHandler.h"
#include "common/VTOWebPageOpener.h"
#include "frontend-api/VTONoticeHandler.h"
#include "frontend-api/VTONoticeView.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "ui/VTOLoginView.h"
#include "ui/VTOProgressView.h"
#include "ui/VTOUpdateTipView.h"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOStyle.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <climits>

namespace {

constexpr const char *k_module = "launcher/login";
constexpr const char *k_init_module = "launcher/init";
constexpr const char *k_check_module = "launcher/check";
constexpr const char *k_update_module = "main/update";
constexpr const char *k_frame_module = "main/main-frame";
// The launcher's relaunch type of an update.
constexpr uint32_t k_launch_for_update = 3;

QPointer<VTOLoginMainView> g_view;
std::optional<int> g_answer;

// Runs fn on the application's loop while the application and the window
// both exist.
void post_to_window(VTOLoginMainView *window, std::function<void(VTOLoginMainView *)> fn)
{
	QCoreApplication *app = QCoreApplication::instance();
	if (!app || !window)
		return;
	const quint64 appId = vto_get_qobject_id(app);
	const quint64 windowId = vto_get_qobject_id(window);
	vto_async_invoke(app, [app, appId, window, windowId, fn = std::move(fn)]() {
		if (vto_check_qobject_id(app, appId) && vto_check_qobject_id(window, windowId))
			fn(window);
	});
}

// A downloaded file is never executed: nothing here could tell a genuine
// installer from a replaced one. The user gets the release page instead and
// installs from there; the window ends as after a failed start.
void installDownloadedPackage(VTOLoginMainView *window)
{
	VTOLoginDataHandler *handler = VTOLoginDataHandler::instance();
	const QByteArray path = handler->getDownloadedPackagePath().toUtf8();
	log_info(false, k_update_module, __FILE__, __LINE__,
		 "the downloaded installer is not started (%s); the release page opens instead", path.constData());
	const QString page = handler->getUpdateInfoUrl();
	if (page.isEmpty() || !vto::openWebPage(QUrl(page)))
		log_warn(false, k_update_module, __FILE__, __LINE__, "no release page to open");
	log_info(false, k_check_module, __FILE__, __LINE__, "intall new app failed");
	window->done(QDialog::Rejected);
}

} // namespace

VTOLoginMainView *VTOLoginMainView::instance()
{
	if (!g_view)
		g_view = new VTOLoginMainView;
	return g_view;
}

VTOLoginMainView *VTOLoginMainView::existing()
{
	return g_view;
}

void VTOLoginMainView::setAnswerForTesting(std::optional<int> result)
{
	g_answer = result;
}

VTOLoginMainView::VTOLoginMainView() : VTODialogView(nullptr)
{
	vto_add_css(this,
		    {QStringLiteral("VTOLoginMainView"), QStringLiteral("VeltoLoginView"), QStringLiteral("VTOEidt")});
	setWindowState(windowState() | Qt::WindowActive);
	buildForm();
	QMetaObject::connectSlotsByName(this);

	setWindowTitle(QString());
	setHasHLine(false);
	setResizeEnabled(false);
	setHasMinButton(true);
	setMoveInContent(true);
	// The pages are laid out below a caption. Where the desktop's frame
	// carries the caption instead, they keep its room at the top.
	if (!isFrameless() || !hasCaption())
		verticalLayout->setContentsMargins(0, titleBarHeight(), 0, 0);
	setWindowIcon(QIcon(QStringLiteral(":/resource/images/logo/VeltoCast.ico")));
	setAttribute(Qt::WA_DeleteOnClose);
	// Ended by a result rather than a close: each run is a new window all the same.
	connect(this, &QDialog::finished, this, &QObject::deleteLater);
}

VTOLoginMainView::~VTOLoginMainView()
{
	log_info(false, k_init_module, __FILE__, __LINE__, "VTOLoginMainView delete");
}

void VTOLoginMainView::buildForm()
{
	QWidget *form = content();
	form->resize(800, 600);
	form->setWindowTitle(QCoreApplication::translate("VTOLoginMainView", "Widget"));
	verticalLayout = new QVBoxLayout(form);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(0);
	verticalLayout->setContentsMargins(0, 0, 0, 0);
	stackedWidget = new QStackedWidget(form);
	stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
	verticalLayout->addWidget(stackedWidget);

	noticeView = new QWidget(stackedWidget);
	noticeView->setObjectName(QStringLiteral("noticeView"));
	m_loginView = new VTOLoginView(stackedWidget);
	m_loginView->setObjectName(QStringLiteral("loginView"));

	stackedWidget->addWidget(noticeView);
	stackedWidget->addWidget(m_loginView);
	stackedWidget->setCurrentWidget(noticeView);
}

VTOProgressView *VTOLoginMainView::progressView()
{
	if (!m_progressView) {
		m_progressView = new VTOProgressView(stackedWidget);
		m_progressView->setObjectName(QStringLiteral("progressView"));
		stackedWidget->addWidget(m_progressView);
	}
	return m_progressView;
}

QWidget *VTOLoginMainView::changeView(int type)
{
	currentType = type;
	QWidget *page = nullptr;
	if (type == k_installer_download) {
		progressView()->setMode(lookup_text("launcher.update.download"), 1);
		page = m_progressView;
	} else if (type == k_login) {
		page = m_loginView;
		setWindowTitle(lookup_text("login.login_cap"));
	}
	if (page)
		stackedWidget->setCurrentWidget(page);
	post_to_window(this, [](VTOLoginMainView *window) { window->activateWindow(); });
	return page;
}

void VTOLoginMainView::startdownloadNewInstallPackage(const QString &url, const QString &countryCode)
{
	QString why;
	if (!VTOLoginDataHandler::isSafeInstallerUrl(url, &why)) {
		const QByteArray shown = why.toUtf8();
		log_warn(false, k_module, __FILE__, __LINE__, "installer address refused: %s", shown.constData());
		progressView()->updateProgressAndText(lookup_text("launcher.update.insecure.address"), 0, 0);
		// Once the window runs, as a failed download would.
		post_to_window(this, [](VTOLoginMainView *window) { window->onInstallerDownloadFailed(); });
		return;
	}
	// Progress comes from the download's worker thread: it only posts, and
	// the posted call checks that the window is still there.
	QPointer<VTOLoginMainView> self(this);
	VTOLoginDataHandler::instance()->startDownloadNewPackage(
		[self](qint64 downloaded, qint64 total, int state) {
			QCoreApplication *app = QCoreApplication::instance();
			if (!app)
				return;
			QMetaObject::invokeMethod(
				app,
				[self, downloaded, total, state]() {
					if (self && !vto_get_app_exiting())
						self->showDownloadState(downloaded, total, state);
				},
				Qt::QueuedConnection);
		},
		url, countryCode, this);
}

void VTOLoginMainView::showDownloadState(qint64 downloaded, qint64 total, int state)
{
	// The display counts in 32 bits: a file past 2 GiB is shown in KiB.
	while (total > INT_MAX) {
		total >>= 10;
		downloaded >>= 10;
	}
	progressView()->updateProgress(static_cast<int>(downloaded), static_cast<int>(total));
	if (state == VTOUpdateDownloadReady) {
		post_to_window(this, [](VTOLoginMainView *window) {
			if (!vto_get_app_exiting())
				installDownloadedPackage(window);
		});
	} else if (state == VTOUpdateDownloadFailed) {
		onInstallerDownloadFailed();
	}
}

void VTOLoginMainView::onInstallerDownloadFailed()
{
	uint32_t type = 0;
	const bool typed = vto_cmdline_get_uint32_arg(vto_cmdline_args(), shared_values::k_launcher_command_type, type);
	if (!VTOLoginDataHandler::instance()->isTokenInvalid() || (typed && type == k_launch_for_update)) {
		done(QDialog::Rejected);
		return;
	}
	changeView(k_login);
}

bool VTOLoginMainView::endForTermination()
{
	VTOLoginMainView *window = g_view;
	if (!window)
		return false;
	log_info(false, k_module, __FILE__, __LINE__, "termination signal: the login window ends without a sign-in");
	window->terminated = true;
	// Each dialog over the window runs a loop of its own inside the window's:
	// the window's loop only returns once all of them have.
	for (QWidget *widget : QApplication::topLevelWidgets()) {
		auto *dialog = qobject_cast<QDialog *>(widget);
		if (dialog && dialog != window && dialog->isVisible() && dialog->windowModality() != Qt::NonModal)
			dialog->reject();
	}
	window->done(QDialog::Rejected);
	return true;
}

void VTOLoginMainView::showNoticeView()
{
	if (terminated)
		return;
	const QVariantMap notice = VTONoticeHandler::instance()->getNewNotice();
	if (notice.isEmpty()) {
		changeView(k_login);
		return;
	}
	QPointer<VTONoticeView> view = new VTONoticeView(notice.value(QStringLiteral("content")).toString(),
							 notice.value(QStringLiteral("title")).toString(),
							 notice.value(QStringLiteral("detailLink")).toString());
	view->setObjectName(QStringLiteral("noticeView"));
	log_info(false, k_frame_module, __FILE__, __LINE__, "notice view instace create success");
	view->exec();
	delete view.data();
	log_info(false, k_frame_module, __FILE__, __LINE__, "notice view instace delete");
}

void VTOLoginMainView::showUpdateTipOrLogin()
{
	VTOLoginMainView *window = g_view;
	if (!window || window->terminated)
		return;
	VTOLoginDataHandler *handler = VTOLoginDataHandler::instance();
	if (handler->getUpdateResult() != 1) {
		window->changeView(k_login);
		return;
	}
	const bool forced = handler->isForceUpdate();
	QPointer<VTOUpdateTipView> tip = new VTOUpdateTipView;
	tip->setUpdateInfo(forced, handler->getUpdateInfoUrl(), handler->getUpdateVersion());
	const int answer = tip->exec();
	delete tip.data();
	if (!g_view || answer == QDialog::Accepted)
		return;
	// Dismissed without a choice (Escape): a forced update leaves no way
	// on, any other goes on to the login.
	if (forced)
		post_to_window(g_view, [](VTOLoginMainView *w) { w->done(QDialog::Rejected); });
	else
		g_view->changeView(k_login);
}

void VTOLoginMainView::done(int result)
{
	if (ended)
		return;
	// A download can end before the window runs: a result given then would
	// leave the window up with nothing to end it.
	if (!isVisible()) {
		if (!pendingResult)
			pendingResult = result;
		return;
	}
	ended = true;
	VTODialogView::done(result);
}

QWidget *VTOLoginMainView::currentPage() const
{
	return stackedWidget->currentWidget();
}

QString VTOLoginMainView::updateText() const
{
	if (!m_progressView)
		return {};
	auto *label = m_progressView->findChild<QLabel *>(QStringLiteral("progressContent"));
	return label ? label->text() : QString();
}

void VTOLoginMainView::showEvent(QShowEvent *event)
{
	VTODialogView::showEvent(event);
	if (pendingResult) {
		const int r = *pendingResult;
		QMetaObject::invokeMethod(
			this, [this, r] { done(r); }, Qt::QueuedConnection);
		return;
	}
	std::optional<int> result = g_answer;
	if (result == k_wait_for_user)
		return;
	if (result) {
		const int r = *result;
		QMetaObject::invokeMethod(
			this, [this, r] { done(r); }, Qt::QueuedConnection);
	}
}

void VTOLoginMainView::closeEvent(QCloseEvent *event)
{
	VTODialogView::closeEvent(event);
}
