#include "VTOPlatformVelto.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/service-request.hpp"

#include "frontend-api/VTOLoginUserInfo.h"
#include "log/log-wrappers.hpp"
#include "main/analytics-report.hpp"

#include <host-api/frontend-events.h>
#include <host-api/gpop-connection.h>
#include <host-api/settings.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwebfetch/webfetch.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>

namespace {

constexpr const char *k_module = "platform/velto";

QPointer<VTOPlatformVelto> g_instance;
std::atomic<bool> g_unconfigured_logged{false};
std::atomic<bool> g_unsigned_logged{false};

// Action records go out one at a time: parallel connections would let a
// later record reach the back end before an earlier one.
struct ActionQueue {
	std::mutex mutex;
	std::deque<vto::http::Request> waiting;
	bool inFlight = false;
};

ActionQueue &action_queue()
{
	static ActionQueue queue;
	return queue;
}

void send_next_action()
{
	ActionQueue &queue = action_queue();
	vto::http::Request next;
	{
		std::lock_guard lock(queue.mutex);
		if (queue.waiting.empty()) {
			queue.inFlight = false;
			return;
		}
		next = std::move(queue.waiting.front());
		queue.waiting.pop_front();
	}
	vto::service::Call call;
	call.ok = [](const QByteArray &) { send_next_action(); };
	call.fail = [](int, const QByteArray &, QNetworkReply::NetworkError) { send_next_action(); };
	call.log = [](const QString &, const vto::http::Reply &reply) {
		vto_error(false, "action-log", __FILE__, __LINE__, 2, "send action log failed: %d-%d",
			  reply.statusCode(), int(reply.error()));
	};
	// The last records of a run go out while the studio exits.
	vto::service::frameThroughExit(next, call);
	vto::service::send(next);
}

void send_in_order(vto::http::Request request)
{
	ActionQueue &queue = action_queue();
	{
		std::lock_guard lock(queue.mutex);
		queue.waiting.push_back(std::move(request));
		if (queue.inFlight)
			return;
		queue.inFlight = true;
	}
	send_next_action();
}

} // namespace

void VTOPlatformVelto::resetNoticesForTesting()
{
	g_unconfigured_logged = false;
	g_unsigned_logged = false;
	resetHeartbeatNoticeForTesting();
}

bool VTOPlatformVelto::actionsInFlightForTesting()
{
	ActionQueue &queue = action_queue();
	std::lock_guard lock(queue.mutex);
	return queue.inFlight;
}

VTOPlatformVelto::VTOPlatformVelto() : QObject(nullptr)
{
	if (QCoreApplication *app = QCoreApplication::instance()) {
		moveToThread(app->thread());
		connect(app, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
	}
}

VTOPlatformVelto *VTOPlatformVelto::instance()
{
	if (!g_instance)
		g_instance = new VTOPlatformVelto;
	return g_instance.data();
}

vto::http::Request VTOPlatformVelto::makeStatusRequest(const QString &path)
{
	vto::http::Request request(vto::http::Request::ExcludeNothing);
	request.method(vto::http::Request::Post)
		.url(QUrl(vto::settings::backendBaseUrl() + path))
		.jsonContentType()
		.timeout(vto::settings::requestTimeoutMs());

	const QByteArray key = vto::settings::pcHmacKey();
	if (!key.isEmpty())
		request.hmacKey(key);
	else if (!g_unsigned_logged.exchange(true))
		log_warn(false, k_module, __FILE__, __LINE__,
			 "no gateway key configured; back-end requests go unsigned");

	addSessionCookies(request, true);
	return request;
}

namespace {

constexpr const char *k_session_cookie = "QUIB_SES";
constexpr const char *k_check_cookie = "QUIB_CHK";

// The user-info store keeps a cookie in its raw form, "NAME=value"; the host
// keeps the value alone.
void add_cookie(vto::http::Request &request, const char *name, const QByteArray &stored)
{
	const QByteArray prefix = QByteArray(name) + '=';
	const QByteArray value = stored.startsWith(prefix) ? stored.mid(prefix.size()) : stored;
	if (!value.isEmpty())
		request.cookie(QString::fromUtf8(prefix + value));
}

} // namespace

void VTOPlatformVelto::addSessionCookies(vto::http::Request &request, bool backendSession)
{
	VTOLoginUserInfo *user = VTOLoginUserInfo::instance();
	QByteArray session = backendSession ? vto_get_velto_cookie_value(k_session_cookie) : QByteArray();
	if (session.isEmpty())
		session = user->getSessionCookie();
	add_cookie(request, k_session_cookie, session);
	add_cookie(request, k_check_cookie, user->getSessionCheckCookie());
}

void VTOPlatformVelto::sendAnalog(const QString &path, const QByteArray &body, bool log)
{
	if (vto::settings::backendBaseUrl().isEmpty()) {
		if (!g_unconfigured_logged.exchange(true))
			log_info(false, k_module, __FILE__, __LINE__,
				 "no back-end address configured; analytics are not sent");
		return;
	}

	const QByteArray module = path.toUtf8();
	if (log)
		log_info(false, module.constData(), __FILE__, __LINE__, "Analog msg content = %s", body.constData());

	vto::http::Request request = createAnalogRequest(path);
	if (log)
		request.withLog();
	++*pending;
	// A report ends with its answer, or else when the request is let go: a
	// transfer the network thread drops when it stops runs no callback, and
	// the count would wait for it for ever. It is counted down at once, on
	// whichever thread lets it go: a call queued to the main thread while the
	// application ends is thrown away with its other posted events.
	struct Count {
		QPointer<VTOPlatformVelto> owner;
		std::shared_ptr<std::atomic<int>> pending;
		std::atomic<bool> ended{false};
		~Count()
		{
			if (ended.exchange(true))
				return;
			--*pending;
			if (QCoreApplication *app = QCoreApplication::instance())
				QMetaObject::invokeMethod(
					app,
					[owner = owner] {
						if (owner)
							emit owner->analogFinished();
					},
					Qt::QueuedConnection);
		}
	};
	auto count = std::make_shared<Count>();
	count->owner = this;
	count->pending = pending;
	request.body(body);
	const auto ended = [this, count] {
		if (!count->ended.exchange(true))
			analogEnded();
	};
	vto::service::Call call;
	call.receiver = this;
	call.ok = [ended](const QByteArray &) { ended(); };
	call.fail = [ended](int, const QByteArray &, QNetworkReply::NetworkError) { ended(); };
	// Reports are waited for on the way out.
	vto::service::frameThroughExit(request, call);
	report_request_runtime_stats(0, std::chrono::steady_clock::now(), request.request());
	vto::service::send(request);
}

void VTOPlatformVelto::sendAction(const QString &text) const
{
	const Connection connection = vto_get_gpop_connection();
	if (connection.apiBase.isEmpty())
		return;
	vto::http::Request request(vto::http::Request::ExcludeNothing);
	request.method(vto::http::Request::Post)
		.url(QUrl(connection.apiBase + QLatin1String(k_action_path)))
		.jsonContentType()
		.timeout(vto::settings::requestTimeoutMs())
		.allowAbort(false)
		.withLog()
		.body(text.toUtf8());
	const QByteArray key = vto::settings::gatewayKey();
	if (!key.isEmpty())
		request.hmacKey(key);
	addSessionCookies(request, true);
	send_in_order(std::move(request));
}

void VTOPlatformVelto::analogEnded()
{
	--*pending;
	emit analogFinished();
}

bool VTOPlatformVelto::waitForPendingAnalogs(int ms)
{
	if (*pending == 0)
		return true;
	QEventLoop loop;
	QTimer::singleShot(ms, &loop, &QEventLoop::quit);
	connect(this, &VTOPlatformVelto::analogFinished, &loop, [this, &loop]() {
		if (*pending == 0)
			loop.quit();
	});
	loop.exec();
	return *pending == 0;
}

std::string VTOPlatformVelto::getVideoSeqsText() const
{
	std::string text = std::to_string(liveSeqs[0]);
	if (vto_is_dual_output_on())
		text += ", " + std::to_string(liveSeqs[1]);
	return text;
}

void VTOPlatformVelto::onPrepareFinish()
{
	VTOPlatformApi::instance()->prepareFinishCallback();
}

void VTOPlatformVelto::onLiveStopped()
{
	VTOPlatformApi::instance()->liveStoppedCallback();
}
