/*
 * Runs a web page in a modal dialog and turns its URL changes into a result code. A URL change
 * goes either straight to the caller's check or first through a cookie read that blocks in a
 * nested event loop while the UI keeps working. A verdict is emitted as doneSignal, whose queued
 * connection calls done and so ends exec. Because the nested loop lets other slots run, a newer
 * URL, done, the close button or the timer can end the wait early; the wait's atomic state records
 * how it ended, and a read cut short gives no verdict.
 */
#include "VTOBrowserView.h"

#include "VTOBasic.h"
#include "log/log-wrappers.hpp"
#include "panel-cookies.hpp"

#include <libbasekit/basekit.h>
#include <libwebview/browser-panel.h>
#include <libwidgetkit/VTOViews.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QIcon>
#include <QMetaObject>
#include <QPalette>
#include <QShowEvent>
#include <QTimer>

namespace {

constexpr const char *k_module = "VTOBrowserView";
constexpr int k_cookie_wait_ms = 10000;

void log_line(const char *text)
{
	log_info(false, k_module, __FILE__, __LINE__, "%s", text);
}

// The check sees the cookies the page itself is sent, so that a page of
// another site cannot plant a cookie the check would take for its own.
bool cookie_covers_host(const std::string &domain, const QString &host)
{
	const QString name = QString::fromStdString(domain);
	if (host.isEmpty())
		return false;
	if (name.isEmpty())
		return true;
	if (!name.startsWith(QLatin1Char('.')))
		return host.compare(name, Qt::CaseInsensitive) == 0;
	return host.compare(name.mid(1), Qt::CaseInsensitive) == 0 || host.endsWith(name, Qt::CaseInsensitive);
}

} // namespace

VTOBrowserView::EventLoop::EventLoop() : loop(new QEventLoop), timer(new QTimer)
{
	timer->setSingleShot(true);
}

VTOBrowserView::EventLoop::~EventLoop()
{
	// deleteLater posts each deletion to the object's own thread, so the last reference may be
	// dropped on the thread that delivers the cookies.
	loop->deleteLater();
	timer->deleteLater();
}

void VTOBrowserView::EventLoop::finish(int newState, bool fromAnotherThread)
{
	// The state is stored before the loop is told to quit, so the code after the wait reads the
	// final outcome. From another thread the calls are queued, and a quit posted before exec
	// starts is still delivered once the loop runs.
	state.store(newState);
	if (!fromAnotherThread) {
		timer->stop();
		loop->quit();
		return;
	}
	QMetaObject::invokeMethod(timer, "stop", Qt::AutoConnection);
	QMetaObject::invokeMethod(loop, "quit", Qt::AutoConnection);
}

void VTOBrowserView::EventLoop::wait(int milliseconds)
{
	timer->start(milliseconds);
	loop->exec();
}

VTOBrowserView::VTOBrowserView(bool readCookies, QHash<QString, QVariant> &result, const QUrl &url,
			       const std::map<std::string, std::string> &headers, const QString &panelName,
			       const std::string &script, const vto_result_checker &check, QWidget *parent)
	: QDialog(parent), result(result), check(check), startUrl(url.toString().toUtf8().toStdString()),
	  readCookies(readCookies)
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOBrowserView"));
	resize(400, 300);
	setWindowTitle(QCoreApplication::translate("VTOBrowserView", "Browser View"));
	setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);

	if (browser_panel_ex) {
		cookieStore = VTOBasic::getBrowserPannelCookieMgr(panelName);
		browserWidget = browser_panel_ex->newBrowserWidgetEx(this, startUrl, script, cookieStore, headers, true,
								     QColor(Qt::white), std::string(), true);
	}

	// Queued, so a verdict emitted before exec, as just below, or from inside urlChanged takes
	// effect later from the event loop and not in the middle of the emitting code.
	connect(this, &VTOBrowserView::doneSignal, this, &VTOBrowserView::done, Qt::QueuedConnection);
	if (!browserWidget) {
		// exec returns 0 as soon as it runs.
		emit doneSignal(0);
		return;
	}
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	layout->addWidget(browserWidget);
	setWindowIcon(QIcon());
	setWindowTitle(QStringLiteral(" "));
	QPalette palette = this->palette();
	palette.setColor(QPalette::All, QPalette::Window, Qt::white);
	setPalette(palette);
	setAutoFillBackground(true);
	resize(800, 600);
	connect(browserWidget, SIGNAL(urlChanged(const QString &)), this, SLOT(urlChanged(const QString &)));
}

VTOBrowserView::VTOBrowserView(bool readCookies, QHash<QString, QVariant> &result, const QUrl &url,
			       const std::map<std::string, std::string> &headers, const QString &panelName,
			       const vto_result_checker &check, QWidget *parent)
	: VTOBrowserView(readCookies, result, url, headers, panelName, std::string(), check, parent)
{
}

VTOBrowserView::VTOBrowserView(bool readCookies, QHash<QString, QVariant> &result, const QUrl &url,
			       const vto_result_checker &check, QWidget *parent)
	: VTOBrowserView(readCookies, result, url, {}, QString(), std::string(), check, parent)
{
}

VTOBrowserView::~VTOBrowserView() = default;

int VTOBrowserView::exec()
{
	vto_push_modal_view(this);
	QDialog::exec();
	vto_pop_modal_view(this);
	return QDialog::result();
}

void VTOBrowserView::done(int code)
{
	closeBrowserOnce();
	QDialog::done(code);
}

void VTOBrowserView::closeEvent(QCloseEvent *event)
{
	log_line("close browser view");
	closeBrowserOnce();
	emit closeSignal();
	QDialog::closeEvent(event);
}

void VTOBrowserView::showEvent(QShowEvent *event)
{
	QWidget *target = parentWidget() ? parentWidget() : vto_get_main_view();
	vto_aligin_to_widget_center(this, target);
	QDialog::showEvent(event);
}

void VTOBrowserView::closeBrowserOnce()
{
	// Closing the window can lead here twice, from closeEvent and again from done when QDialog's
	// close handling rejects the dialog; the flag keeps shutDown to one call.
	if (browserClosed)
		return;
	browserClosed = true;
	if (browser_panel_version() >= 2 && browserWidget)
		browserWidget->shutDown();
}

void VTOBrowserView::urlChanged(const QString &url)
{
	if (!check)
		return;

	VTOResultCheckingResult answer = VTOResultCheckingContinue;
	if (!readCookies) {
		answer = check(result, url, {});
	} else {
		// A read that is still waiting means this call runs inside that read's nested loop. The
		// old wait is ended and the URL queued again instead of stacking a second wait on it; the
		// outer call then returns without a verdict.
		if (std::shared_ptr<EventLoop> running = currentWait.lock();
		    running && running->state.load() == EventLoop::Waiting) {
			log_line("cancel read browser cookies");
			running->finish(EventLoop::Superseded, false);
			QMetaObject::invokeMethod(this, "urlChanged", Qt::QueuedConnection, Q_ARG(QString, url));
			return;
		}

		auto wait = std::make_shared<EventLoop>();
		currentWait = wait;
		connect(this, &VTOBrowserView::doneSignal, wait->loop, [wait](int) {
			if (wait->state.load() != EventLoop::Waiting)
				return;
			log_line("cancel read browser cookies by done signal");
			wait->finish(EventLoop::CancelledByDone, false);
		});
		connect(this, &VTOBrowserView::closeSignal, wait->loop, [wait]() {
			if (wait->state.load() != EventLoop::Waiting)
				return;
			log_line("cancel read browser cookies by close signal");
			wait->finish(EventLoop::CancelledByClose, false);
		});
		connect(wait->timer, &QTimer::timeout, wait->loop, [wait]() {
			if (wait->state.load() != EventLoop::Waiting)
				return;
			log_line("cancel read browser cookies by timeout signal");
			wait->finish(EventLoop::TimedOut, false);
		});

		log_line("begin read browser cookies");
		// With a store of another type no wait starts, the state stays Waiting and the page goes
		// on.
		if (auto *store = dynamic_cast<VTOQCefCookieManager *>(cookieStore)) {
			const QString host = QUrl(url).host();
			store->readAllCookies([wait, host](const std::vector<VTOQCefCookieManager::Cookie> &cookies) {
				for (const auto &cookie : cookies)
					if (cookie_covers_host(cookie.domain, host))
						wait->cookies.insert(QString::fromStdString(cookie.name),
								     QString::fromStdString(cookie.value));
				if (wait->state.load() != EventLoop::Waiting)
					return;
				log_line("complete read browser cookies");
				wait->finish(EventLoop::CookiesComplete, true);
			});
			wait->wait(k_cookie_wait_ms);
		}

		// After a timeout of 10000 ms, as after any other early end, the check is not asked and
		// the dialog stays as it is.
		if (vto_get_app_exiting() || wait->state.load() != EventLoop::CookiesComplete)
			return;
		answer = check(result, url, wait->cookies);
	}

	if (answer == VTOResultCheckingAccept)
		emit doneSignal(1);
	else if (answer == VTOResultCheckingReject)
		emit doneSignal(0);
}
