// The back-end live session: the start request per output (relayed through
// the back end or pushed directly), its failures, the end requests, and a
// platform taken out of a running live.

#include "VTOPlatformVelto.h"
#include "VTOVeltoLiveReply.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "log/action-log.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "main/VTOOutputHandler.h"

#include <host-api/frontend-events.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>

#include <obs.hpp>
#include <util/config-file.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <vector>

using namespace channel_data;

namespace {

constexpr const char *k_module = "PlatformService";
constexpr const char *k_flow = "LiveStatus";
constexpr const char *k_service = "VELTO";

// Causes of a failed start, each a row of the failure table.
enum StartFailure : int {
	FailedTimeout,
	// A failed request whose body is still a JSON object, so it can carry the back end's own code.
	FailedJsonBody,
	// Used for a failed request and for a good reply alike when the body is no JSON object.
	FailedNotJson,
	// The reply was a JSON object but gave no started session; the one cause for which startFailed
	// reads its errorCode argument.
	FailedBackendError,
};

// Asks for the session numbers at each use, so lines before and after a start can carry different
// ones. Going through instance() lets lambdas that do not capture this use it.
#define LIVE_LOG(personal, level, ...)                                                                                 \
	log_live_flow(personal, level, k_module, k_flow, VTOPlatformVelto::instance()->getVideoSeqsText().c_str(),     \
		      __FILE__, __LINE__, __VA_ARGS__)

// Returns the bytes by value: a caller that hands constData() to a log keeps the array in a
// variable or uses it within the same statement, since the pointer dies with the array.
QByteArray live_utf8(const QString &text)
{
	return text.toUtf8();
}

// A number or a numeric text; 0 for anything else.
bool backend_configured()
{
	return !vto::settings::backendBaseUrl().isEmpty();
}

bool app_exiting()
{
	return vto_get_app_exiting();
}

// Moves a server's query into the key, where the service expects it.
QString live_title(const VTOPlatformList &platforms)
{
	// The title comes from the first platform in this order that has one, with service type 0
	// behind all others. The sort works on a copy, so the caller's list keeps its order.
	std::vector<VTOPlatformBase *> sorted(platforms.begin(), platforms.end());
	std::stable_sort(sorted.begin(), sorted.end(), [](VTOPlatformBase *a, VTOPlatformBase *b) {
		const bool customA = a->getServiceType() == 0;
		const bool customB = b->getServiceType() == 0;
		if (customA != customB)
			return !customA;
		// Just the first byte of the code counts, compared as signed: 'T' (84) goes before 'Y'
		// (89), and a byte above 127 goes before both. Equal first bytes keep the order of the
		// list, because the sort is stable.
		const QByteArray codeA = platform_code(a->getServiceType()).toUtf8();
		const QByteArray codeB = platform_code(b->getServiceType()).toUtf8();
		const signed char firstA = codeA.isEmpty() ? 0 : static_cast<signed char>(codeA[0]);
		const signed char firstB = codeB.isEmpty() ? 0 : static_cast<signed char>(codeB[0]);
		return firstA < firstB;
	});
	for (VTOPlatformBase *platform : sorted) {
		const std::string &title = platform->getLiveTitle();
		if (!title.empty())
			return QString::fromStdString(title);
	}
	return QStringLiteral("VELTO Live");
}

// No window, no profile path and no readable file all count as not ABR.
bool stream_encoder_uses_abr(VTOBasic *main)
{
	if (!main)
		return false;
	char path[512];
	if (main->ProfileFilePath(path, sizeof(path), "streamEncoder.json") <= 0)
		return false;
	// The "bak" copy is the fallback for a damaged file. control points into settings, so it has
	// to be used before settings is released at the end of the function.
	OBSDataAutoRelease settings = obs_data_create_from_json_file_safe(path, "bak");
	const char *control = settings ? obs_data_get_string(settings, "rate_control") : "";
	return QString::fromUtf8(control ? control : "").compare(QLatin1String("ABR"), Qt::CaseInsensitive) == 0;
}

// Output 1 is the vertical one. Any other value means the horizontal platforms in dual output, but
// all active ones in single output, where nothing is split.
VTOPlatformList platforms_of_output(int output)
{
	VTOPlatformApi *api = VTOPlatformApi::instance();
	if (output == 1)
		return api->getActivePlatformsOfVertical();
	return vto_is_dual_output_on() ? api->getActivePlatformsOfHorizontal() : api->getActivePlatforms();
}

void show_dev_url(const QString &url)
{
	if (!vto_is_dev_server())
		return;
	if (VTOBasic *main = VTOBasic::instance())
		main->ShowTrayMessage(url, QSystemTrayIcon::Information);
}

} // namespace

// The two parts are joined as they are, so the paths passed in here begin with a slash.
QString VTOPlatformVelto::getApiUrl(const QString &path) const
{
	return vto::settings::backendBaseUrl() + path;
}

// The common part of the start, end and single-stop requests: a JSON POST with the time limit, the
// signing key when one is set, and the session cookies. The caller adds the body and handlers and
// sends it.
vto::http::Request VTOPlatformVelto::makeLiveRequest(const QString &url, bool backendSession) const
{
	vto::http::Request request(vto::http::Request::ExcludeNothing);
	request.method(vto::http::Request::Post)
		.url(QUrl(url))
		.jsonContentType()
		.timeout(vto::settings::requestTimeoutMs());
	const QByteArray key = vto::settings::pcHmacKey();
	if (!key.isEmpty())
		request.hmacKey(key);
	addSessionCookies(request, backendSession);
	return request;
}

// ---- Start ---------------------------------------------------------------------------------

void VTOPlatformVelto::onPrepareLive(bool value)
{
	VTOPlatformApi *api = VTOPlatformApi::instance();
	// Without a back end the start is answered on the spot, straight to the platform API and past
	// the status check in this class's own prepareLiveCallback.
	if (!backend_configured()) {
		api->applyStreamUrlOverride();
		const bool ok = value && !prepareFails;
		// No back end hands out session numbers here, so fixed nonzero ones mark the outputs that
		// run: platforms in the horizontal list alone give 1 and 0. onLiveEnded clears them again.
		if (ok && vto_is_dual_output_on()) {
			// One push per output that has a platform.
			liveSeqs[0] = api->getActivePlatformsOfHorizontal().empty() ? 0 : 1;
			liveSeqs[1] = api->getActivePlatformsOfVertical().empty() ? 0 : 2;
		}
		log_info(false, k_module, __FILE__, __LINE__, "back-end live start answered %s without a request",
			 ok ? "true" : "false");
		api->prepareLiveCallback(ok);
		return;
	}
	// The flag keeps this to one connection however many lives are prepared; a second one would
	// log the summary twice. It is queued, so the summary does not run inside the code that emits
	// liveStarted.
	if (!summaryConnected) {
		summaryConnected = true;
		connect(api, &VTOPlatformApi::liveStarted, this, &VTOPlatformVelto::logStartSummary,
			Qt::QueuedConnection);
	}
	if (!value || prepareFails) {
		prepareLiveCallback(false);
		return;
	}
	api->applyStreamUrlOverride();
	// The last live's numbers are cleared first, because the answer below takes a nonzero number
	// as an output that started.
	liveSeqs[0] = liveSeqs[1] = 0;

	const bool relay = api->isRelayLive();
	const bool dual = vto_is_dual_output_on();
	const VTOPlatformList horizontal = dual ? api->getActivePlatformsOfHorizontal() : api->getActivePlatforms();
	const VTOPlatformList vertical = dual ? api->getActivePlatformsOfVertical() : VTOPlatformList();
	// When an output has no platform the answer is true without a request. Both numbers stay 0,
	// which onLiveEnded later takes as a live with no session to end.
	if (horizontal.empty() || (dual && vertical.empty())) {
		prepareLiveCallback(true);
		return;
	}
	// The outcome is known once every output's start is answered.
	auto left = std::make_shared<int>(dual ? 2 : 1);
	// The copies of this lambda in both outputs' handlers share one counter. In dual output the
	// first answer takes it from 2 to 1 and returns; the second reaches 0 and decides. With the
	// numbers 0 and 57 the start counts as successful. The heartbeat is started for a direct live,
	// not for a relayed one.
	const auto answered = [this, left, dual, relay] {
		if (--*left > 0)
			return;
		// One output that started is enough in dual output.
		const bool result = dual ? (liveSeqs[0] != 0 || liveSeqs[1] != 0) : liveSeqs[0] != 0;
		prepareLiveCallback(result);
		if (result && !relay)
			startHeartbeat();
	};
	// In dual output both requests are built before either is sent, so no answer can come in while
	// the other output's request is still being put together.
	const vto::http::Request first = requestStartSimulcastLive(relay, horizontal, 0, answered);
	if (dual) {
		const vto::http::Request second = requestStartSimulcastLive(relay, vertical, 1, answered);
		vto::service::send(first);
		vto::service::send(second);
		return;
	}
	vto::service::send(first);
}

void VTOPlatformVelto::prepareLiveCallback(bool value)
{
	VTOPlatformApi *api = VTOPlatformApi::instance();
	// An answer that arrives after the live has left PrepareLive is dropped, since the step it
	// belongs to is over.
	if (api->getLiveStatus() != VTOPlatformApi::PrepareLive)
		return;
	// Kept failures of dual output are the platform API's: it shows them on false.
	vto_info(false, k_module, __FILE__, __LINE__, 3, "%s %s value(%s)",
		 "prepare status: ", "VTOPlatformVelto::prepareLiveCallback", value ? "true" : "false");
	api->prepareLiveCallback(value);
}

// Builds the start request of one output and attaches its handlers without sending it. The caller
// has to send it, or answered never runs and the preparation stays open.
vto::http::Request VTOPlatformVelto::requestStartSimulcastLive(bool isToVelto, const VTOPlatformList &platforms,
							       int output, const std::function<void()> &answered)
{
	VTOBasic *main = VTOBasic::instance();
	config_t *profile = main ? main->ProfileConfig() : nullptr;
	const bool vertical = output == 1;
	// The vertical output has its own size keys in the profile. Without a profile both sizes are
	// 0, and the body then says HORIZONTAL.
	const uint64_t width = profile ? config_get_uint(profile, "Video", vertical ? "OutputCXV" : "OutputCX") : 0;
	const uint64_t height = profile ? config_get_uint(profile, "Video", vertical ? "OutputCYV" : "OutputCY") : 0;
	// The rate the engine was reset with from the profile: the window's own
	// reader wants the profile it loaded itself.
	uint32_t num = 0;
	uint32_t den = 0;
	obs_video_info ovi = {};
	if (obs_initialized() && obs_get_video_info(&ovi)) {
		num = ovi.fps_num;
		den = ovi.fps_den;
	}
	// Without a usable engine rate 30/1 is taken, which also keeps the division below from
	// dividing by zero.
	if (num == 0 || den == 0) {
		num = 30;
		den = 1;
	}
	// Whole-number division: 60/1 gives 60, and 60000/1001 gives 59.
	const uint32_t fps = num / den;

	// For 1080 by 1920 at 60 frames this gives VERTICAL, "simul_1080p60fps" and "1080x1920". The
	// preset takes the shorter side, and equal sides count as HORIZONTAL.
	QJsonObject body{
		{"title", live_title(platforms)},
		{"screenOrientation", width < height ? "VERTICAL" : "HORIZONTAL"},
		{"preset", QStringLiteral("simul_%1p%2fps").arg(std::min(width, height)).arg(fps)},
		{"resolution", QStringLiteral("%1x%2").arg(width).arg(height)},
		{"framerate", int(fps)},
		{"abpFlag", stream_encoder_uses_abr(main)},
	};

	const QString url =
		getApiUrl(isToVelto ? QStringLiteral("/live/start") : QStringLiteral("/live/direct/v2/start"));
	const QByteArray urlText = live_utf8(url);
	QJsonArray items;
	std::vector<std::string> accepted;
	bool cloudB2B = false;
	for (VTOPlatformBase *platform : platforms) {
		const QByteArray code = live_utf8(platform_code(platform->getServiceType()));
		// Known to the journal before anything could log them.
		vto_log_add_secret(platform->streamKey);
		LIVE_LOG(false, VTO_LOG_INFO, "request %s api , platform name is %s set stream url is: %s",
			 urlText.constData(), code.constData(),
			 vto_log_mask_url(platform->streamServer, VTO_URL_STREAM_SERVER).c_str());
		// The stream key goes into the personal log alone, and masked even there; the line before
		// it leaves the key out.
		const QByteArray maskedKey =
			live_utf8(vto_masking_person_info(QString::fromStdString(platform->streamKey)));
		LIVE_LOG(true, VTO_LOG_INFO,
			 "request %s api , platform name is %s set stream url is: %s , stream key is: %s",
			 urlText.constData(), code.constData(),
			 vto_log_mask_url(platform->streamServer, VTO_URL_STREAM_SERVER).c_str(),
			 maskedKey.constData());
		// A platform skipped here is missing from the body but stays in the list the answer
		// handlers hold, so a failed start still records it with the others.
		if (!platform->pushAllowed) {
			LIVE_LOG(false, VTO_LOG_INFO,
				 "request %s api , %s push streaming is not allowed so it is not uploaded to VELTO "
				 "Server",
				 urlText.constData(), code.constData());
			continue;
		}
		// Server and key joined identify the destination. A second platform with the same pair is
		// skipped, so the back end is not asked to push to one address twice. A direct start sends
		// this joined form as publishUrl.
		const std::string address = platform->streamServer + "/" + platform->streamKey;
		if (std::find(accepted.begin(), accepted.end(), address) != accepted.end()) {
			LIVE_LOG(false, VTO_LOG_INFO,
				 "request %s api , %s  push address is duplicated so it is not uploaded to VELTO "
				 "Server.",
				 urlText.constData(), code.constData());
			continue;
		}
		// Copies, because moving the query may change both texts. The platform keeps its own
		// server and key, which are what the reply's destinations are matched against later.
		std::string server = platform->streamServer;
		std::string key = platform->streamKey;
		veltoMoveQuery(server, key);
		QJsonObject item{{"platform", QString::fromUtf8(code)},
				 {"streamUrl", QString::fromStdString(server)},
				 {"streamKey", QString::fromStdString(key)}};
		const QString link = platform->getServiceLiveLink();
		if (!link.isEmpty())
			item.insert("serviceLiveLink", link);
		// insert replaces an item of the same name, so a platform's own parameter wins over the
		// values set above.
		const QJsonObject params = platform->getLiveStartParams();
		for (auto it = params.begin(); it != params.end(); ++it)
			item.insert(it.key(), it.value());
		// Remembered for startFailed, which then tries a separate set of alert texts first if the
		// failed reply has a JSON body.
		if (platform->getServiceType() == 11)
			cloudB2B = true;
		if (!isToVelto)
			body.insert("publishUrl", QString::fromStdString(address));
		items.append(item);
		accepted.push_back(address);
	}
	// A relayed start sends its accepted platforms as a list, even an empty one. A direct start
	// sends a single object and leaves the name out when no platform was accepted.
	if (isToVelto)
		body.insert("livePlatformList", items);
	else if (!items.isEmpty())
		body.insert("livePlatform", items.first());

	// The handlers run after this function has returned, when the caller's list may be gone, so
	// they hold a copy of it.
	const VTOPlatformList copy = platforms;
	vto::http::Request request = makeLiveRequest(url);
	request.body(body).withLog(QString());
	vto::service::Call call;
	call.receiver = this;
	call.okReply = [this, url, isToVelto, cloudB2B, copy, output, answered](const vto::http::Reply &reply) {
		// A successful reply must still hold a JSON object. The session number or the failure is
		// stored before answered runs, because the last answered reads liveSeqs and closes the
		// preparation.
		const std::optional<QJsonDocument> doc = reply.json();
		if (doc && doc->isObject())
			requestStartSimulcastLiveSuccess(*doc, isToVelto, url, reply.statusCode(), output, copy);
		else
			startFailed(reply.statusCode(), reply.data(), int(reply.error()), isToVelto, url, cloudB2B,
				    copy, FailedNotJson, 0);
		if (answered)
			answered();
	};
	call.fail = [this, url, isToVelto, cloudB2B, copy, answered](int status, const QByteArray &data,
								     QNetworkReply::NetworkError error) {
		// A timeout is tested first, whatever the body holds. After that an error reply with an
		// object such as {"code": 5} is FailedJsonBody, while an HTML or empty body is
		// FailedNotJson.
		const int cause = error == QNetworkReply::TimeoutError       ? FailedTimeout
				  : QJsonDocument::fromJson(data).isObject() ? FailedJsonBody
									     : FailedNotJson;
		startFailed(status, data, int(error), isToVelto, url, cloudB2B, copy, cause, 0);
		if (answered)
			answered();
	};
	vto::service::frame(request, call);
	LIVE_LOG(false, VTO_LOG_INFO, "start living url:%s", urlText.constData());
	show_dev_url(url);
	return request;
}

void VTOPlatformVelto::requestStartSimulcastLiveSuccess(const QJsonDocument &doc, bool isToVelto, const QString &url,
							const int statusCode, int output,
							const VTOPlatformList &platforms)
{
	// Some back ends send the numbers as numbers, others as text.
	const VeltoLiveStart start = parseVeltoLiveStart(doc.object());
	const QByteArray urlText = live_utf8(url);
	if (!start.started()) {
		// A session without a number cannot be ended or followed: a failed start, not a silent one.
		if (start.errorCode == 0)
			LIVE_LOG(false, VTO_LOG_WARN, "request url:%s answered without a videoSeq",
				 urlText.constData());
		// The body is passed empty: for this cause the report takes errorCode and the alert is
		// found by a fixed name, so neither needs it.
		startFailed(statusCode, QByteArray(), 0, isToVelto, url, false, platforms, FailedBackendError,
			    start.errorCode);
		return;
	}
	// Slot 1 belongs to the vertical output, slot 0 to the horizontal or single one. The end
	// requests take the number from the same slot.
	const int index = output == 1 ? 1 : 0;
	liveSeqs[index] = start.videoSeq;
	LIVE_LOG(false, VTO_LOG_INFO, "request url:%s success", urlText.constData());
	LIVE_LOG(true, VTO_LOG_INFO, "request url:%s success, videoSeq is %d  ", urlText.constData(), start.videoSeq);

	// A direct reply has one simulcastSeq, which each platform of the request gets. Nothing more
	// follows: no publish address is kept and the stream settings stay as they are.
	if (!isToVelto) {
		for (VTOPlatformBase *platform : platforms)
			platform->simulcastSeq = start.simulcastSeq;
		return;
	}
	m_publishUrl[index] = start.publishUrl;
	const VTOPlatformList active = platforms_of_output(output);
	// A destination gives its number to the first platform it matches; the break keeps a second
	// platform with the same address from getting it too. A platform without a match keeps the
	// number it had.
	for (const VeltoLiveDestination &destination : start.destinations) {
		for (VTOPlatformBase *platform : active) {
			// Compared as sent: a server's query went into the key.
			if (veltoDestinationMatches(destination, platform->streamServer, platform->streamKey)) {
				platform->simulcastSeq = destination.simulcastSeq;
				break;
			}
		}
	}
	// A relayed output pushes to the back end, so the address from the reply becomes that output's
	// stream settings. Its key is registered as a secret before it is handed on.
	const auto [server, key] = veltoSplitPublishUrl(m_publishUrl[index]);
	vto_log_add_secret(key);
	VTOPlatformApi::instance()->saveStreamSettings("Velto", server, key, output == 1, QString(), QString());
}

void VTOPlatformVelto::startFailed(int status, const QByteArray &body, int network, bool isToVelto, const QString &url,
				   bool cloudB2B, const VTOPlatformList &platforms, int cause, int errorCode)
{
	VTOPlatformApi *api = VTOPlatformApi::instance();
	// A JSON reply that brought no session sends no "fail" event; the other three causes do.
	if (cause != FailedBackendError)
		send_action_log(ActionLogEvent("app", "live", "fail", QString()));

	QVariantMap detail{{"statusCode", status}, {"requestURL", url}};
	int kind = 0;
	int code = 0;
	// Picks the kind and code of the abort report. A relayed start that timed out gives kind 2 and
	// code 9001, a direct one kind 2 and 9025. A JSON body supplies the code itself, from its
	// "code" item.
	switch (cause) {
	case FailedTimeout:
		kind = 2;
		code = isToVelto ? 9001 : 9025;
		break;
	case FailedJsonBody:
		kind = 3;
		detail.insert("jsonText", body);
		code = veltoReplyInt(QJsonDocument::fromJson(body).object().value("code"));
		break;
	case FailedNotJson:
		kind = 0;
		code = isToVelto ? 9000 : 9002;
		break;
	default:
		kind = 1;
		detail.insert("errorCode", errorCode);
		code = isToVelto ? 9008 : 9003;
		break;
	}
	// The report and the marking of the platforms come before the alert is chosen, because that
	// part has early returns that would skip them.
	api->sendLiveAbortAnalog(api->getLiveAbortReason(isToVelto ? 0 : 1, {}), api->getLiveAbortDetail(kind, detail),
				 code);
	api->addFailedPlatform(platforms);

	VTOErrorHandler *handler = VTOErrorHandler::instance();
	VTOErrorHandler::ExtraData extra;
	// The alert's details get the path alone, without host or query, or a fixed name when the back
	// end answered without a session.
	extra.args.insert("requestPath", cause == FailedBackendError ? QStringLiteral("StartSimulcastLive")
								     : QUrl(url).path(QUrl::FullyDecoded));
	if (cause == FailedJsonBody) {
		if (cloudB2B) {
			const VTOErrorHandler::RetData b2b = handler->getAlertString(
				status, network, body, QStringLiteral("TORVU Cloud B2B"), QString());
			// These texts count on an exact match alone; otherwise the general lookup below
			// decides.
			if (b2b.isExactMatch) {
				keepOrShowAlert(b2b, platforms, extra);
				return;
			}
		}
		const VTOErrorHandler::RetData alert = handler->getAlertString(
			status, network, body, QLatin1String(k_service), QStringLiteral("ServerErrorTryAgain"));
		// An expired login takes this way instead of keepOrShowAlert, in dual output too. The
		// signals are queued, so they are emitted from the event loop and not within the reply's
		// handling, where answered has yet to run. If this object goes first, the queued call is
		// dropped.
		if (alert.veltoCode == VTOErrorHandler::k_velto_token_expired) {
			const QString message = alert.alertMsg;
			// The store's signal brings the expiry alert, then the login view.
			QMetaObject::invokeMethod(
				this,
				[this, message, alert] {
					emit veltoTokenExpired(message);
					emit VTOChannelDataAPI::instance()->veltoTokenExpired(alert);
				},
				Qt::QueuedConnection);
			return;
		}
		keepOrShowAlert(alert, platforms, extra);
		return;
	}
	// The remaining causes have no JSON error body to look up, so the alert is found by name: a
	// timeout has its own, the other two share one.
	const QString name =
		cause == FailedTimeout ? QStringLiteral("TimeoutTryAgain") : QStringLiteral("FailedToStartLive");
	keepOrShowAlert(handler->getAlertStringByCustomErrName(name, QLatin1String(k_service), extra), platforms,
			extra);
}

void VTOPlatformVelto::keepOrShowAlert(const VTOErrorHandler::RetData &alert, const VTOPlatformList &platforms,
				       const VTOErrorHandler::ExtraData &extra)
{
	if (vto_is_dual_output_on()) {
		// Both outputs answer before anything is shown; the platform API
		// names the platforms ("%1: %2").
		VTOPlatformApi::instance()->addFailedStart(alert.alertMsg, platforms);
		return;
	}
	// The alert is shown asynchronously, so the handling of the failed start does not wait for the
	// user. The guard drops the alert if this platform is gone by then.
	QPointer<VTOPlatformVelto> self(this);
	vto_async_call(QCoreApplication::instance(), [self, alert, extra] {
		if (self)
			VTOErrorHandler::instance()->directShowAlert(alert, nullptr, extra);
	});
}

// ---- End -----------------------------------------------------------------------------------

vto::http::Request VTOPlatformVelto::requestStopSimulcastLive(bool isToVelto, int videoSeq,
							      const std::function<void()> &answered)
{
	// The path carries the session number: relayed session 57 ends at /live/57/end, a direct one
	// at /live/direct/v2/57/end.
	const QString path = isToVelto ? QStringLiteral("/live/%1/end").arg(videoSeq)
				       : QStringLiteral("/live/direct/v2/%1/end").arg(videoSeq);
	const QString url = getApiUrl(path);
	const QByteArray urlText = live_utf8(url);
	vto::http::Request request = makeLiveRequest(url);
	// Counted when the request is built, so waitForPendingEnds knows of it before it is sent. A
	// request from here has to be sent, or the count does not return to 0.
	++pendingEnds;
	request.body(QJsonObject{{"reason", VTOPlatformApi::instance()->getLiveEndReason()}})
		.withLog(QString())
		.allowAbort(false);
	// Good and failed replies both end up here. The count falls before the signal, because the
	// listener in waitForPendingEnds tests it for 0. answered may be empty, as when stopOutputLive
	// ends a session.
	const auto ended = [this, answered] {
		--pendingEnds;
		emit endRequestFinished();
		if (answered)
			answered();
	};
	vto::service::Call call;
	call.receiver = this;
	call.okReply = [url, ended](const vto::http::Reply &reply) {
		const QByteArray text = live_utf8(url);
		// A reply without a JSON object is logged as an error but still counts as ended; otherwise
		// the live's end would keep waiting for it.
		const std::optional<QJsonObject> object = reply.object();
		if (object)
			LIVE_LOG(false, VTO_LOG_INFO, "request url:%s success", text.constData());
		else if (!app_exiting())
			LIVE_LOG(false, VTO_LOG_ERROR, "request url:%s error: %d-%s", text.constData(),
				 reply.statusCode(), reply.data().constData());
		ended();
	};
	call.fail = [ended](int, const QByteArray &, QNetworkReply::NetworkError) { ended(); };
	call.log = [url](const QString &, const vto::http::Reply &reply) {
		if (app_exiting())
			return;
		const QByteArray text = live_utf8(url);
		LIVE_LOG(false, VTO_LOG_ERROR, "request url:%s error: %d-%s", text.constData(), reply.statusCode(),
			 reply.data().constData());
	};
	// Its end is waited for on the way out.
	vto::service::frameThroughExit(request, call);
	LIVE_LOG(false, VTO_LOG_INFO, "stop living url:%s", urlText.constData());
	show_dev_url(url);
	return request;
}

void VTOPlatformVelto::onLiveEnded()
{
	if (!backend_configured()) {
		liveSeqs[0] = 0;
		liveSeqs[1] = 0;
		VTOPlatformApi::instance()->liveEndedCallback();
		return;
	}
	stopHeartbeat();
	// With no session there is nothing to request, yet the finish still comes asynchronously, as
	// it does after a real answer, and not inside this call.
	if (liveSeqs[0] == 0 && liveSeqs[1] == 0) {
		vto_async_call(this, [this] { finishLiveEnded(); });
		return;
	}
	const bool relay = VTOPlatformApi::instance()->isRelayLive();
	auto left = std::make_shared<int>(0);
	// Counted up front, so the first answer cannot reach 0 while another is outstanding: 57 and 58
	// give 2, 57 and 0 give 1.
	for (const int seq : liveSeqs)
		*left += seq != 0 ? 1 : 0;
	// While the application exits, the last answer no longer finishes the live here;
	// waitForPendingEnds follows the requests by its own count.
	const auto answered = [this, left] {
		if (--*left == 0 && !app_exiting())
			finishLiveEnded();
	};
	std::vector<vto::http::Request> ends;
	for (int &seq : liveSeqs) {
		if (seq == 0)
			continue;
		ends.push_back(requestStopSimulcastLive(relay, seq, answered));
		// Cleared before the answer: an end is never retried.
		seq = 0;
	}
	// Sent after the loop, when both numbers are already 0 and all the requests exist.
	for (const vto::http::Request &end : ends)
		vto::service::send(end);
}

void VTOPlatformVelto::finishLiveEnded()
{
	VTOPlatformApi *api = VTOPlatformApi::instance();
	// The answers can come late. In any other status the callback is left out, so that an old end
	// does not finish a live that is in another step.
	const int status = api->getLiveStatus();
	if (status == VTOPlatformApi::Normal || status == VTOPlatformApi::LiveEnded)
		api->liveEndedCallback();
}

bool VTOPlatformVelto::waitForPendingEnds(int ms)
{
	if (pendingEnds == 0)
		return true;
	// A nested event loop lets the replies arrive while this function blocks. Other events are
	// handled meanwhile too, so a caller must expect state to change during the wait.
	QEventLoop loop;
	// The time limit; a negative one counts as 0.
	QTimer::singleShot(std::max(0, ms), &loop, &QEventLoop::quit);
	// The loop is the connection's context, so the connection goes with it on return and the
	// captured reference cannot outlive the loop.
	connect(this, &VTOPlatformVelto::endRequestFinished, &loop, [this, &loop] {
		if (pendingEnds == 0)
			loop.quit();
	});
	loop.exec();
	return pendingEnds == 0;
}

// ---- A platform switched off during a live ---------------------------------------------------

void VTOPlatformVelto::onInactive(VTOPlatformBase *platform, bool value)
{
	if (!platform)
		return;
	if (!backend_configured()) {
		log_debug(false, k_module, __FILE__, __LINE__, "platform left the live; no back end to tell");
		return;
	}
	// Outside a live there is no session to change, so the switch-off is just reported.
	if (!VTOChannelDataAPI::instance()->isLiving()) {
		reportStopResult(platform, value);
		return;
	}
	// In single output a direct platform is reported and a relayed one is taken out by a request
	// to the back end. In dual output both kinds go on below, where the platform's whole output is
	// stopped and its session ended.
	const bool dual = vto_is_dual_output_on();
	if (!VTOPlatformApi::instance()->isRelayLive()) {
		reportStopResult(platform, value);
		if (!dual)
			return;
	} else if (!dual) {
		requestStopSingleLive(platform);
		return;
	}
	if (VTOBasic *main = VTOBasic::instance())
		main->StopStreamingOutput(platform->isVerticalOutput ? DualOutputVertical : DualOutputHorizontal);
	stopOutputLive(platform);
}

void VTOPlatformVelto::stopOutputLive(VTOPlatformBase *platform)
{
	const int index = platform->isVerticalOutput ? 1 : 0;
	if (liveSeqs[index] > 0 && backend_configured()) {
		// The direct end path, relayed or not.
		const vto::http::Request request = requestStopSimulcastLive(false, liveSeqs[index]);
		// Cleared once the request holds the number, so that onLiveEnded does not end the same
		// session again.
		liveSeqs[index] = 0;
		vto::service::send(request);
	}
	// Done without waiting for the end's answer, and also when the output had no session.
	VTOPlatformApi::instance()->stopMqtt(index == 1 ? DualOutputVertical : DualOutputHorizontal);
	platform->onLiveStopped();
}

void VTOPlatformVelto::requestStopSingleLive(VTOPlatformBase *platform)
{
	const bool vertical = vto_is_dual_output_on() && VTOPlatformApi::isVerticalPlatform(platform);
	const int seq = liveSeqs[vertical ? 1 : 0];
	// Without a destination number there is nothing the back end could be asked to stop, so the
	// switch-off counts as done.
	if (platform->simulcastSeq == 0) {
		reportStopResult(platform, true);
		return;
	}
	const QString url = getApiUrl(QStringLiteral("/live/%1/simulcast").arg(seq));
	// The platform may be deleted while the request is under way; both handlers test this guard
	// before they touch it.
	QPointer<VTOPlatformBase> guarded(platform);
	vto::http::Request request = makeLiveRequest(url);
	request.body(QJsonObject{{"simulcastSeq", platform->simulcastSeq},
				 {"livePlatform", platform_code(platform->getServiceType())}})
		.withLog(QString())
		.allowAbort(false);
	vto::service::Call call;
	call.receiver = this;
	call.ok = [this, url, guarded](const QByteArray &) {
		LIVE_LOG(false, VTO_LOG_INFO, "request url:%s success", live_utf8(url).constData());
		if (!guarded)
			return;
		guarded->onLiveStopped();
		reportStopResult(guarded, true);
	};
	call.fail = [this, url, guarded](int status, const QByteArray &body, QNetworkReply::NetworkError error) {
		LIVE_LOG(false, VTO_LOG_ERROR, "request url:%s error: %d-%s", live_utf8(url).constData(), status,
			 body.constData());
		// Shown before the guard is tested, so the user hears of the failed stop even when the
		// platform is gone.
		VTOErrorHandler::instance()->showAlert(status, int(error), body, QLatin1String(k_service),
						       QStringLiteral("TempErrorTryAgain"), {}, nullptr);
		if (!guarded)
			return;
		VTOChannelDataAPI::instance()->setChannelUserStatus(guarded->getChannelUUID(), Enabled, true);
		reportStopResult(guarded, false);
	};
	LIVE_LOG(false, VTO_LOG_INFO, "stop single live request url:%s", live_utf8(url).constData());
	vto::service::send(request, call);
}

// A true value confirms the switch-off, and the web side is told unless the service type is 0. A
// false value undoes the switch in the channel store.
void VTOPlatformVelto::reportStopResult(VTOPlatformBase *platform, bool value) const
{
	if (!value) {
		// The back end still relays it: the switch goes back on.
		VTOChannelDataAPI::instance()->setChannelUserStatus(platform->getChannelUUID(), Enabled, true);
		return;
	}
	if (platform->getServiceType() != 0)
		VTOPlatformApi::instance()->sendWebPlatformClose(platform);
}

// ---- Start summary ---------------------------------------------------------------------------

void VTOPlatformVelto::logStartSummary(bool value)
{
	if (!value)
		return;
	VTOPlatformApi *api = VTOPlatformApi::instance();
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QString header =
		QStringLiteral("VELTO Start Live Succeed isToVelto: %1, videoSeq: %2.\n")
			.arg(api->isRelayLive() ? "true" : "false", QString::fromStdString(getVideoSeqsText()));
	// Two texts grow from the same parts: plain has the title masked and no stream key, personal
	// has the title in clear and the key masked.
	QString plain = header;
	QString personal = header;
	const auto yes = [](bool flag) { return flag ? QStringLiteral("true") : QStringLiteral("false"); };
	for (VTOPlatformBase *platform : api->getActivePlatforms()) {
		const QVariantMap record = store->getChannelInfo(platform->getChannelUUID());
		const QString title = QString::fromStdString(platform->getLiveTitle());
		// Each piece fills its own %1 before they are joined, so a name or title that contains
		// "%1" is not taken for a later placeholder. A record without g_data_type counts as 3 and
		// is shown as RTMP.
		const QString common =
			QStringLiteral("platformName: %1").arg(record.value("channel_name").toString()) +
			QStringLiteral("\tisRTMP: %1").arg(yes(record.value(g_data_type, 3).toInt() == 3));
		const QString tail = QStringLiteral("\tisScheduled: %1").arg(yes(platform->isScheduled)) +
				     QStringLiteral("\tisRehearsal: %1").arg(yes(store->isRehearsal())) +
				     QStringLiteral("\tsimulcastSeq: %1").arg(platform->simulcastSeq) +
				     QStringLiteral("\tuuid: %1.\n").arg(platform->getChannelUUID()) +
				     QStringLiteral("\tstream url: %1.\n")
					     .arg(QString::fromStdString(
						     vto_log_mask_url(platform->streamServer, VTO_URL_STREAM_SERVER)));
		plain += common + QStringLiteral("\ttitle: %1").arg(vto_masking_person_info(title)) +
			 QStringLiteral("\twatchUrl: %1").arg(platform->getShareUrlMasked()) +
			 QStringLiteral("\tVODUrl: %1").arg(platform->getServiceLiveLinkMasked()) + tail;
		// The links carry the broadcast's id: masked in the personal record too.
		personal += common + QStringLiteral("\ttitle: %1").arg(title) +
			    QStringLiteral("\twatchUrl: %1").arg(platform->getShareUrlMasked()) +
			    QStringLiteral("\tVODUrl: %1").arg(platform->getServiceLiveLinkMasked()) + tail +
			    QStringLiteral("\tstream key: %1.\n")
				    .arg(vto_masking_person_info(QString::fromStdString(platform->streamKey)));
	}
	// The text is passed as an argument to "%s", so a percent sign in a title is not read as a
	// format.
	LIVE_LOG(false, VTO_LOG_INFO, "%s", live_utf8(plain).constData());
	LIVE_LOG(true, VTO_LOG_INFO, "%s", live_utf8(personal).constData());
	VTOPlatformYoutube::showAutoStartCheck();
}
