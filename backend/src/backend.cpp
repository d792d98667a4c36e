#include "velto-backend/backend.h"
#include "content.h"
#include "giphy.h"
#include "lab-catalogue.h"
#include "live-broker.h"
#include "relay.h"
#include "request-gate.h"
#include "startup-answers.h"
#include "velto-backend/data-folder.h"
#include "velto-backend/destinations.h"
#include "velto-backend/email-accounts.h"
#include "velto-backend/request-reading.h"
#include "web-chat.h"
#include "zibbo.h"
#include "zrb2b.h"

#include "contact.h"
#include "logout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QMetaEnum>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>

namespace vto::backend {

namespace {

constexpr int k_signed_prefix = 255;

QString method_name(QHttpServerRequest::Method method)
{
	const char *key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method));
	return key ? QString::fromLatin1(key).toUpper() : QStringLiteral("UNKNOWN");
}

QJsonObject ok_answer()
{
	return QJsonObject{{"code", 0}, {"message", "ok"}};
}

} // namespace

namespace {

// The notice endpoint as a template over the gateway's base URL.
QByteArray noticeUrlSetting()
{
	return QByteArrayLiteral("notice_url=%1") + Backend::k_notice_path + "\n";
}

// The lab catalogue and packages come from here: this back end is the lab host.
QByteArray labHostSetting(int port)
{
	return "[laboratory]\nhost=127.0.0.1:" + QByteArray::number(port) + "\n";
}

// The addresses of earlier runs, which the studio may still have in what it
// stored: it reads them as this back end's.
QByteArray formerUrlsSetting(const QStringList &former)
{
	return former.isEmpty() ? QByteArray() : "former_base_urls=" + former.join(QLatin1Char(' ')).toUtf8() + "\n";
}

// The addresses a data folder remembers: its port of the last run is the
// one taken again, and the ones it had before it could not.
constexpr const char *k_address_file = "address.json";
constexpr int k_address_version = 1;
constexpr qsizetype k_former_addresses = 64;

QString local_base(int port)
{
	return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// The banner list is signed with its own key setting: this back end's.
QByteArray bannerKeySetting(const QByteArray &key)
{
	return "[banner]\nrequest_key=" + key + "\n";
}

// Twitch's list from here too, so that nothing leaves the machine.
QByteArray twitchUrlSetting(const QString &base)
{
	return "twitch_ingests_url=" + base.toUtf8() + Backend::k_twitch_ingests_path + "\n";
}

// The partner services' calls (ZIBBO's) come here too, in the [backend] group.
QByteArray apiBaseSetting(const QString &base)
{
	return "api_base=" + base.toUtf8() + "\n";
}

// ZIBBO's own address, for its links and pages.
QByteArray zibboPagesSetting(const QString &base)
{
	return "[pages]\nzibbo_api_host=" + base.toUtf8() + "/zibbo\n";
}

} // namespace

QByteArray testGatewayKey()
{
	return QByteArrayLiteral("velto-local-test-gateway-key");
}

bool signatureValid(const QByteArray &urlText, const QByteArray &key)
{
	// The signature is always the last two parameters.
	qsizetype at = urlText.lastIndexOf("msgpad=");
	if (at <= 0 || (urlText[at - 1] != '?' && urlText[at - 1] != '&'))
		return false;
	const QByteArray unsignedUrl = urlText.left(at - 1);
	const QByteArray rest = urlText.mid(at + 7);
	const qsizetype amp = rest.indexOf("&md=");
	if (amp <= 0)
		return false;
	const QByteArray msgpad = rest.left(amp);
	const QByteArray md = QByteArray::fromPercentEncoding(rest.mid(amp + 4));
	bool number = false;
	msgpad.toULongLong(&number);
	if (!number || md.isEmpty())
		return false;

	const QByteArray message = unsignedUrl.left(k_signed_prefix) + msgpad;
	const QByteArray expected = QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha1).toBase64();
	return md == expected;
}

namespace {

bool path_matches(const QString &pattern, const QString &path)
{
	const QStringList want = pattern.split(QLatin1Char('/'));
	const QStringList have = path.split(QLatin1Char('/'));
	if (want.size() != have.size())
		return false;
	for (qsizetype i = 0; i < want.size(); ++i)
		if (want[i] != QLatin1String("*") && want[i] != have[i])
			return false;
	return true;
}

// The live session's paths: they carry the user's session cookies.
bool is_live_path(const QString &path)
{
	for (const char *pattern : {"/live/start", "/live/direct/v2/start", "/live/*/end", "/live/direct/v2/*/end",
				    "/live/*/simulcast", "/live/direct/v2/*/heartbeat", "/live/*/token"})
		if (path_matches(QLatin1String(pattern), path))
			return true;
	return false;
}

// The number of the live a request of one live names; nullopt for a start
// or another path.
std::optional<int> live_seq_of(const QString &path)
{
	const QStringList parts = path.split(QLatin1Char('/'));
	for (const char *pattern : {"/live/*/end", "/live/*/simulcast", "/live/*/token"})
		if (path_matches(QLatin1String(pattern), path))
			return parts[2].toInt();
	for (const char *pattern : {"/live/direct/v2/*/end", "/live/direct/v2/*/heartbeat"})
		if (path_matches(QLatin1String(pattern), path))
			return parts[4].toInt();
	return std::nullopt;
}

// The analytics and action records the studio posts; each is answered
// {"code": 0} and kept.
bool is_report_path(const QString &path)
{
	static const QStringList paths{
		"/veltopc/runapp",
		"/veltopc/runtime",
		"/veltopc/action",
		"/veltopc/liverecord",
		"/veltopc/effect/virtualbg",
		"/veltopc/effect/beauty",
		"/veltopc/behavior/drawpen",
		"/veltopc/source",
		"/veltopc/filter",
		"/veltopc/veltosource/music",
		"/veltopc/virtualcam",
		"/veltopc/behavior/platformoutputguide",
		"/veltopc/b2buserlogin",
		"/veltopc/errorcode",
		"/veltopc/widget/cameradevice",
		"/veltopc/scenetemplate",
	};
	return paths.contains(path);
}

// Sign-ins through another service (social accounts): this back end has no
// such accounts, and says so in the form of a failed sign-in rather than
// with an unknown path.
bool is_other_sign_in_path(const QString &path)
{
	for (const char *api : {"/velto_pc/velto-auth-api", "/velto_pc/auth-api"}) {
		const QString root = QLatin1String(api);
		for (const char *tail : {"/auth/sns/v2/joinLogin", "/auth/sns/v2/facebook", "/auth/sns/v2/twitch",
					 "/auth/sns/v2/torvu", "/auth/sns/v2/line"})
			if (path == root + QLatin1String(tail))
				return true;
	}
	return false;
}

} // namespace

struct Backend::Impl {
	QByteArray key;
	QMap<QString, QByteArray> pathKeys;
	std::unique_ptr<QHttpServer> server;
	int port = 0;
	mutable QMutex mutex;
	QList<ReceivedRequest> received;
	qint64 receivedTotal = 0;
	int historyBound = 0;
	DataFolder data;
	int lastPort = 0;
	QStringList former;
	struct Script {
		QString path;
		QByteArray bodyContains;
		QList<ScriptedReply> replies;
		int turn = 0;
	};
	QList<Script> scripts;
	int nextVideoSeq = 101;
	// A test's fixed publish address instead of a relay of the back end's own.
	std::optional<QString> publishUrl;
	// The relays of the lives with several channels, by their live's number.
	std::map<int, std::unique_ptr<Relay>> relays;
	// The account that started each live, until it ends it: another's
	// request for the live finds none.
	std::map<int, QString> liveOwners;
	QString relayRoot;
	std::unique_ptr<QTemporaryDir> relayTemporary;
	std::unique_ptr<LiveBroker> broker;
	// Answers held back; dropped (unanswered) when the server stops.
	std::deque<std::shared_ptr<QHttpServerResponder>> held;

	std::optional<ScriptedReply> scripted(const ReceivedRequest &r)
	{
		for (Script &script : scripts) {
			if (script.replies.isEmpty() || !path_matches(script.path, r.path) ||
			    (!script.bodyContains.isEmpty() && !r.body.contains(script.bodyContains)))
				continue;
			const ScriptedReply reply =
				script.replies[std::min<qsizetype>(script.turn, script.replies.size() - 1)];
			++script.turn;
			return reply;
		}
		return std::nullopt;
	}

	// The back end's own answer to a live path (end, single stop,
	// heartbeat and token registration: {"code": 0}).
	QJsonObject liveAnswer(const ReceivedRequest &r)
	{
		if (r.path == QLatin1String("/live/direct/v2/start"))
			return {{"videoSeq", nextVideoSeq++}, {"simulcastSeq", 1}};
		return ok_answer();
	}

	QString relayFolder()
	{
		if (!relayRoot.isEmpty())
			return relayRoot;
		if (!relayTemporary)
			relayTemporary = std::make_unique<QTemporaryDir>();
		return relayTemporary->path();
	}

	// A live with several channels: its numbers, and the address of a relay
	// made for it that pushes to every channel of the request.
	ScriptedReply relayedStart(const ReceivedRequest &r, const QString &account)
	{
		QJsonArray platforms;
		QList<RelayChannel> channels;
		int seq = 0;
		std::optional<QString> fixed;
		{
			QMutexLocker lock(&mutex);
			seq = nextVideoSeq++;
			fixed = publishUrl;
		}
		int simulcast = 201;
		for (const QJsonValue &value : r.json.value("livePlatformList").toArray()) {
			const QJsonObject item = value.toObject();
			platforms.append(QJsonObject{{"platform", item.value("platform")},
						     {"streamUrl", item.value("streamUrl")},
						     {"streamKey", item.value("streamKey")},
						     {"simulcastSeq", simulcast}});
			channels.append({simulcast, item.value("platform").toString(),
					 item.value("streamUrl").toString(),
					 item.value("streamKey").toString().toUtf8()});
			++simulcast;
		}
		QString address;
		if (fixed) {
			address = *fixed;
		} else {
			QString why;
			std::unique_ptr<Relay> relay = startRelay(seq, channels, Relay::Options(), &why);
			if (!relay)
				return json(500, QJsonObject{{"code", 500},
							     {"message",
							      QStringLiteral("the relay cannot start: %1").arg(why)}});
			address = relay->publishUrl();
			relays[seq] = std::move(relay);
		}
		keepOwner(seq, account);
		announceLive(seq);
		return json(200,
			    QJsonObject{{"videoSeq", seq}, {"publishUrl", address}, {"livePlatformList", platforms}});
	}

	std::unique_ptr<Relay> startRelay(int seq, const QList<RelayChannel> &channels, Relay::Options options,
					  QString *why)
	{
		std::unique_ptr<Relay> relay = Relay::start(seq, channels, relayFolder(), options, why);
		if (!relay)
			return nullptr;
		QObject::connect(relay.get(), &Relay::channelChanged, relay.get(),
				 [this](int live, const RelayChannelState &state) { tellChannel(live, state); });
		QObject::connect(relay.get(), &Relay::ended, relay.get(), [this](int live) {
			// Not from within its own signal.
			QTimer::singleShot(0, server.get(), [this, live] { endRelay(live); });
		});
		return relay;
	}

	void endRelay(int seq) { relays.erase(seq); }

	// Lives the studio never ended (it crashed) are let go oldest first,
	// never one whose relay still runs.
	static constexpr std::size_t k_kept_live_owners = 1024;

	void keepOwner(int seq, const QString &account)
	{
		liveOwners[seq] = account;
		for (auto it = liveOwners.begin(); liveOwners.size() > k_kept_live_owners && it != liveOwners.end();)
			it = relays.count(it->first) ? std::next(it) : liveOwners.erase(it);
	}

	// A live this back end knows that another account started.
	bool anothersLive(const ReceivedRequest &r, const QString &account) const
	{
		const std::optional<int> seq = live_seq_of(r.path);
		if (!seq)
			return false;
		const auto owner = liveOwners.find(*seq);
		return owner != liveOwners.end() && owner->second != account;
	}

	static QByteArray statusTopic(int seq) { return "velto/live/" + QByteArray::number(seq) + "/priv/status"; }
	static QByteArray statTopic(int seq) { return "velto/live/" + QByteArray::number(seq) + "/pub/stat"; }

	// A live's subscriber hears at once that its messages come through here:
	// without any, the studio says after a while that none came.
	void announceLive(int seq)
	{
		if (broker)
			broker->publish(statTopic(seq), "{}", true);
	}

	void forgetLive(int seq)
	{
		if (broker)
			broker->publish(statTopic(seq), QByteArray(), true);
	}

	// What the relay does with a channel, as the live's status messages say it.
	void tellChannel(int seq, const RelayChannelState &state)
	{
		if (!broker)
			return;
		QJsonObject entry{{"simulcastSeq", state.simulcastSeq}, {"livePlatform", state.platform}};
		QJsonObject message;
		if (state.onAir) {
			entry.insert("broadcastStatus", "ON_BROADCAST");
			message.insert("statusType", "BROADCAST_STATUS");
		} else {
			// The one unstable state that leaves the other channels live.
			entry.insert("broadcastStatus", "CANNOT_CONNECT_TO_SERVER");
			entry.insert("failReason", QLatin1String(relayFaultCode(state.fault)));
			message.insert("statusType", "SIMULCAST_UNSTABLE");
		}
		message.insert("statusList", QJsonArray{entry});
		broker->publish(statusTopic(seq), QJsonDocument(message).toJson(QJsonDocument::Compact));
	}

	// What ends or changes a live besides the answer itself.
	void afterLiveRequest(const ReceivedRequest &r)
	{
		const QStringList parts = r.path.split(QLatin1Char('/'));
		if (path_matches(QStringLiteral("/live/direct/v2/*/end"), r.path)) {
			liveOwners.erase(parts[4].toInt());
			forgetLive(parts[4].toInt());
		} else if (path_matches(QStringLiteral("/live/*/end"), r.path)) {
			const int seq = parts[2].toInt();
			endRelay(seq);
			liveOwners.erase(seq);
			forgetLive(seq);
		} else if (path_matches(QStringLiteral("/live/*/simulcast"), r.path)) {
			const auto relay = relays.find(parts[2].toInt());
			if (relay != relays.end())
				relay->second->stopChannel(r.json.value("simulcastSeq").toInt());
		}
	}

	void send(const std::shared_ptr<QHttpServerResponder> &responder, const ScriptedReply &reply)
	{
		if (reply.headers.isEmpty()) {
			responder->write(reply.body, reply.contentType, QHttpServerResponder::StatusCode(reply.status));
			return;
		}
		QHttpServerResponse response(reply.contentType, reply.body,
					     QHttpServerResponder::StatusCode(reply.status));
		for (const auto &[name, value] : reply.headers)
			response.addHeader(name, value);
		response.write(std::move(*responder));
	}

	ScriptedReply liveReply(const ReceivedRequest &r)
	{
		const QByteArray fault = sessionFault(r);
		{
			QMutexLocker lock(&mutex);
			if (std::optional<ScriptedReply> reply = scripted(r))
				return *reply;
		}
		// What the back end says to a sign-in that is not valid (any more).
		if (!fault.isEmpty())
			return ScriptedReply{401, QJsonDocument(QJsonObject{{"code", 11001},
									    {"message", QString::fromLatin1(fault)}})
							  .toJson(QJsonDocument::Compact)};
		const QString account = sessionAccount(r);
		// As the destinations answer another's item: not there.
		if (anothersLive(r, account))
			return json(404, QJsonObject{{"code", 404}, {"message", "no such live"}});
		if (r.path == QLatin1String("/live/start"))
			return relayedStart(r, account);
		ScriptedReply reply;
		{
			QMutexLocker lock(&mutex);
			reply = ScriptedReply{200, QJsonDocument(liveAnswer(r)).toJson(QJsonDocument::Compact)};
		}
		if (r.path == QLatin1String("/live/direct/v2/start")) {
			const int seq = QJsonDocument::fromJson(reply.body).object().value("videoSeq").toInt();
			keepOwner(seq, account);
			announceLive(seq);
		}
		afterLiveRequest(r);
		return reply;
	}

	// The reset mail of an e-mail account ("email" in the query): this back
	// end sends none, but answers as if it had; an address it does not know
	// gets the back end's "not found" code.
	std::optional<ScriptedReply> passwordResetAnswer(const ReceivedRequest &r)
	{
		if (r.method != QLatin1String("GET") ||
		    (r.path != Backend::passwordResetPath(false) && r.path != Backend::passwordResetPath(true)))
			return std::nullopt;
		const QString email = r.query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded);
		if (!email.isEmpty() && accounts->hasAccount(email))
			return ScriptedReply{200, QJsonDocument(ok_answer()).toJson(QJsonDocument::Compact)};
		return ScriptedReply{
			400, QJsonDocument(QJsonObject{{"code", 9010}, {"message", "Email address is not found."}})
				     .toJson(QJsonDocument::Compact)};
	}

	void answerWith(const ScriptedReply &reply, QHttpServerResponder &&responder)
	{
		auto shared = std::make_shared<QHttpServerResponder>(std::move(responder));
		if (!reply.silent && reply.delayMs <= 0) {
			send(shared, reply);
			return;
		}
		{
			QMutexLocker lock(&mutex);
			held.push_back(shared);
		}
		if (reply.silent)
			return;
		QTimer::singleShot(reply.delayMs, server.get(), [this, shared, value = reply] {
			{
				QMutexLocker lock(&mutex);
				auto it = std::find(held.begin(), held.end(), shared);
				if (it == held.end())
					return;
				held.erase(it);
			}
			send(shared, value);
		});
	}
	// Its addresses name this back end ("{{base}}" is put in place when
	// answered), so the notes About shows are the site's own page. It names
	// no installer: the site serves none, and the running release is the latest.
	QJsonObject updateInfo{{"version", "4.4.2"},
			       {"updateType", "NORMAL"},
			       {"updateInfoUrlList", QJsonObject{{"kr", "{{base}}/site/ko_kr/release-notes.html"},
								 {"en", "{{base}}/site/en_us/release-notes.html"}}}};
	std::optional<QJsonArray> notices;
	QMap<QString, QJsonObject> zrb2bConfigs;
	std::unique_ptr<EmailAccounts> accounts = std::make_unique<EmailAccounts>();
	Destinations destinations;
	LabCatalogue labs;
	ContentStore content;
	Zrb2bService zrb2b;

	// The account whose valid sign-in the request's "QUIB_SES" is; empty
	// for one this back end never gave out, logged out or expired.
	QString sessionAccount(const ReceivedRequest &r)
	{
		return accounts->accountOfSession(r.headers.value(QStringLiteral("cookie")));
	}

	// Why a live request's cookies carry no valid sign-in; empty when they do.
	QByteArray sessionFault(const ReceivedRequest &r)
	{
		const QByteArray fault = sessionCookieFault(r.headers.value(QStringLiteral("cookie")));
		if (!fault.isEmpty() || !sessionAccount(r).isEmpty())
			return fault;
		return "QUIB_SES is no session of this back end (never given, logged out or expired)";
	}

	static ScriptedReply noSession()
	{
		return json(401, QJsonObject{{"code", 11001}, {"message", "no valid session"}});
	}

	// A cloud-B2B service's configuration, for the ids that have one.
	std::optional<ScriptedReply> zrb2bConfigAnswer(const ReceivedRequest &r, const QString &account)
	{
		if (r.method != QLatin1String("GET") ||
		    !path_matches(QStringLiteral("/velto_pc/velto-zorp-api/v1/services/*/config"), r.path))
			return std::nullopt;
		const QString id = r.path.section(QLatin1Char('/'), 5, 5);
		QJsonObject config;
		{
			QMutexLocker lock(&mutex);
			config = zrb2bConfigs.value(id);
		}
		// A scripted configuration stands before the service's own.
		if (config.isEmpty() && id == zrb2b.serviceId())
			config = zrb2b.serviceConfig(Backend::baseUrlOf(port));
		if (config.isEmpty())
			return std::nullopt;
		if (account.isEmpty())
			return noSession();
		return ScriptedReply{200, QJsonDocument(config).toJson(QJsonDocument::Compact)};
	}

	// The account endpoints' own answer; nullopt for another request.
	std::optional<ScriptedReply> accountAnswer(const ReceivedRequest &r)
	{
		const auto either = [&r](QString (*path)(bool)) {
			return r.path == path(false) || r.path == path(true);
		};
		std::optional<AccountAnswer> answer;
		if (r.method == QLatin1String("POST") && either(&Backend::emailSignupPath))
			answer = accounts->signUp(r.json);
		else if (r.method == QLatin1String("POST") && either(&Backend::emailLoginPath))
			answer = accounts->login(r.json);
		else if (r.method == QLatin1String("GET") && either(&Backend::sessionPath))
			answer = accounts->refresh(r.headers.value(QStringLiteral("cookie")));
		else if (r.method == QLatin1String("PUT") && either(&Backend::emailPasswordPath))
			answer = accounts->changePassword(r.headers.value(QStringLiteral("cookie")), r.body);
		if (!answer)
			return std::nullopt;
		ScriptedReply reply{answer->status, QJsonDocument(answer->body).toJson(QJsonDocument::Compact)};
		for (const QByteArray &cookie : answer->setCookies)
			reply.headers.append({QByteArrayLiteral("Set-Cookie"), cookie});
		return reply;
	}

	ScriptedReply noticesReply(const ReceivedRequest &r)
	{
		QMutexLocker lock(&mutex);
		if (std::optional<ScriptedReply> reply = scripted(r))
			return *reply;
		if (r.headers.value(QStringLiteral("x-velto-os")).isEmpty())
			return ScriptedReply{500, R"({"code":500,"message":"X-velto-os is missing"})"};
		const QJsonArray list =
			notices ? *notices : content_notices(content, Backend::baseUrlOf(port)).value_or(QJsonArray());
		return ScriptedReply{200, QJsonDocument(list).toJson(QJsonDocument::Compact)};
	}

	std::optional<QJsonObject> appInit;
	std::optional<QJsonObject> gpop;
	QJsonObject twitchIngests{
		{"ingests",
		 QJsonArray{QJsonObject{{"name", "Asia: Seoul, South Korea"},
					{"url_template", "rtmp://sel03.contribute.live-video.net/app/{stream_key}"}},
			    QJsonObject{{"name", "US West: San Francisco, CA"},
					{"url_template", "rtmp://sfo.contribute.live-video.net/app/{stream_key}"}}}}};

	void answer(const QHttpServerRequest &request, QHttpServerResponder &&responder)
	{
		const ReceivedRequest r = readRequest(method_name(request.method()), request.url().toEncoded(),
						      request.headers(), request.body());
		answerWith(reply(r), std::move(responder));
	}

	ScriptedReply reply(ReceivedRequest r)
	{
		{
			QMutexLocker lock(&mutex);
			r.signatureOk = signatureValid(r.url, pathKeys.value(r.path, key));
			received.append(r);
			++receivedTotal;
			if (historyBound > 0 && received.size() > historyBound)
				received.remove(0, received.size() - historyBound);
		}
		// What cannot be read is refused before anything reads it.
		QByteArray fault = queryFault(QUrl::fromEncoded(r.url).query(QUrl::FullyEncoded).toUtf8());
		if (fault.isEmpty())
			fault = cookieHeaderFault(r.headers.value(QStringLiteral("cookie")));
		if (!fault.isEmpty())
			return malformed(fault);

		if (r.path == QLatin1String(k_twitch_ingests_path)) {
			QMutexLocker lock(&mutex);
			if (std::optional<ScriptedReply> twitch = scripted(r))
				return *twitch;
			return ScriptedReply{200, QJsonDocument(twitchIngests).toJson(QJsonDocument::Compact)};
		}
		if (const auto package = labs.packageAnswer(r, content, Backend::baseUrlOf(port)))
			return *package;
		if (const auto own = content.answer(r, QStringLiteral("http://127.0.0.1:%1").arg(port)))
			return *own;
		if (const auto gifs = giphy_answer(r, content.root(), QStringLiteral("http://127.0.0.1:%1").arg(port)))
			return *gifs;

		if (const auto page = zibbo_page_answer(r))
			return *page;
		if (const auto page = zrb2b.pageAnswer(r, *accounts, Backend::baseUrlOf(port)))
			return *page;

		if (!r.signatureOk)
			return json(401, QJsonObject{{"code", 401}, {"message", "bad signature"}});
		std::optional<ScriptedReply> own;
		QJsonObject update;
		std::optional<QJsonObject> init;
		std::optional<QJsonObject> document;
		{
			QMutexLocker lock(&mutex);
			own = scripted(r);
			update = updateInfo;
			init = appInit;
			document = gpop;
		}
		if (own)
			return *own;
		fault = bodyFault(r);
		if (!fault.isEmpty())
			return malformed(fault);
		// Every answer below that reads or writes a user's records asks this.
		const QString account = sessionAccount(r);
		own = zrb2bConfigAnswer(r, account);
		if (!own)
			own = accountAnswer(r);
		if (!own)
			own = passwordResetAnswer(r);
		if (!own)
			own = output_quality_answer(r);
		if (!own) {
			if (auto mine = destinations.answer(r.method, r.path, r.body, account))
				own = ScriptedReply{mine->status, mine->body};
		}
		if (!own)
			own = web_chat_answer(r, account);
		if (!own)
			own = zibbo_answer(r, *accounts, key, Backend::baseUrlOf(port));
		if (!own)
			own = zrb2b.answer(r, *accounts, Backend::baseUrlOf(port));
		if (!own)
			own = labs.catalogueAnswer(r, QStringLiteral("http://127.0.0.1:%1").arg(port), account);
		if (!own)
			own = banner_answer(r, content, Backend::baseUrlOf(port));
		if (!own)
			own = sessionEndAnswer(r, *accounts);
		if (!own)
			own = contactAnswer(r, account);
		if (own)
			return *own;
		if (r.method == QLatin1String("POST") && is_live_path(r.path))
			return liveReply(r);
		if (r.method == QLatin1String("POST") && is_report_path(r.path))
			return json(200, ok_answer());
		if (is_other_sign_in_path(r.path))
			return json(501,
				    QJsonObject{{"code", 501},
						{"message", "sign-in through another service is not available here"}});
		if (r.method == QLatin1String("GET") &&
		    (r.path == Backend::updateCheckPath(false) || r.path == Backend::updateCheckPath(true)))
			return ScriptedReply{200, QJsonDocument(update)
							  .toJson(QJsonDocument::Compact)
							  .replace("{{base}}", Backend::baseUrlOf(port).toUtf8())};
		if (r.method == QLatin1String("POST") && r.path == Backend::gatewayActionPath())
			return json(200, ok_answer());
		if (r.path == QLatin1String(k_notice_path) && r.method == QLatin1String("GET"))
			return noticesReply(r);
		if (r.method == QLatin1String("GET") &&
		    (r.path == Backend::appInitPath(false) || r.path == Backend::appInitPath(true)))
			return json(200, init.value_or(app_init_for(r)));
		if (r.method == QLatin1String("GET") && r.path == Backend::gpopPath()) {
			if (!document)
				document = content_gpop(content, Backend::baseUrlOf(port));
			return json(200,
				    document.value_or(QJsonObject{
					    {"optional", QJsonObject{{"common", QJsonObject{{"deviceType", "linux64"},
											    {"version", 6}}}}}}));
		}
		return json(404, QJsonObject{{"code", 404}, {"message", "not found"}});
	}

	// The port of this run replaces the last one, which joins the former
	// addresses; a failed write only costs the next run its old port.
	void recordPort(int port)
	{
		QStringList now = former;
		if (lastPort > 0)
			now.prepend(local_base(lastPort));
		now.removeAll(local_base(port));
		now.removeDuplicates();
		while (now.size() > k_former_addresses)
			now.removeLast();
		const QJsonObject document{
			{"version", k_address_version}, {"port", port}, {"former", QJsonArray::fromStringList(now)}};
		QString why;
		if (!writeFileAtomically(data.filePath(QLatin1String(k_address_file)),
					 QJsonDocument(document).toJson(QJsonDocument::Indented), &why))
			qWarning("velto-backend: %s", qPrintable(why));
		QMutexLocker lock(&mutex);
		former = now;
		lastPort = port;
	}

	// What the folder says of earlier runs; false for a file that is no
	// record of them (it is then written anew: it holds nothing of a user's).
	bool readAddresses()
	{
		lastPort = 0;
		former.clear();
		QFile file(data.filePath(QLatin1String(k_address_file)));
		if (!file.exists())
			return true;
		const QJsonObject document = file.open(QIODevice::ReadOnly)
						     ? QJsonDocument::fromJson(file.readAll()).object()
						     : QJsonObject();
		const int port = document.value("port").toInt();
		if (document.value("version").toInt() != k_address_version || port <= 0 || port > 65535)
			return false;
		lastPort = port;
		for (const QJsonValue &value : document.value("former").toArray()) {
			const QUrl url(value.toString());
			if (url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1") &&
			    url.port() > 0 && url.path().isEmpty() && former.size() < k_former_addresses)
				former.append(local_base(url.port()));
		}
		return true;
	}

	static ScriptedReply json(int status, const QJsonObject &object)
	{
		return ScriptedReply{status, QJsonDocument(object).toJson(QJsonDocument::Compact)};
	}

	static ScriptedReply malformed(const QByteArray &why)
	{
		return json(400, QJsonObject{{"code", 400}, {"message", QString::fromUtf8(why)}});
	}

	// Why the body of a request to one of the built-in answers is not what
	// that answer reads; empty when it is (or when the answer reads no body).
	static QByteArray bodyFault(const ReceivedRequest &r)
	{
		const auto either = [&r](QString (*path)(bool)) {
			return r.path == path(false) || r.path == path(true);
		};
		using K = JsonKind;
		if (r.method == QLatin1String("POST") && either(&Backend::emailSignupPath))
			return jsonObjectFault(r.body,
					       {{"email", K::Text},
						{"password", K::Text},
						{"nickname", K::Text},
						{"agreement", K::Boolean}},
					       false);
		if (r.method == QLatin1String("POST") && either(&Backend::emailLoginPath))
			return jsonObjectFault(r.body, {{"email", K::Text}, {"password", K::Text}}, false);
		if (r.method == QLatin1String("PUT") && either(&Backend::emailPasswordPath))
			return jsonObjectFault(r.body, {{"oldPw", K::Text}, {"newPw", K::Text}}, false);
		// A direct start names its service as an object; the other live
		// requests name it by its name.
		if (r.method == QLatin1String("POST") && r.path == QLatin1String("/live/direct/v2/start"))
			return jsonObjectFault(r.body, {{"livePlatform", K::Object}}, true);
		if (r.method == QLatin1String("POST") && is_live_path(r.path))
			return jsonObjectFault(r.body,
					       {{"livePlatformList", K::ObjectArray},
						{"livePlatform", K::Text},
						{"simulcastSeq", K::Number}},
					       true);
		if (r.method == QLatin1String("POST") &&
		    (is_report_path(r.path) || r.path == Backend::gatewayActionPath()))
			return jsonDocumentFault(r.body);
		return {};
	}
};

Backend::Backend(const QByteArray &key) : d(std::make_unique<Impl>())
{
	d->key = key;
}

Backend::~Backend()
{
	stop();
}

ScriptedReply Backend::reply(const ReceivedRequest &request)
{
	return d->reply(request);
}

int Backend::start()
{
	if (d->server)
		return d->port;
	auto server = std::make_unique<QHttpServer>();
	server->setMissingHandler(
		[impl = d.get()](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
			impl->answer(request, std::move(responder));
		});
	// A socket of its own: a port that is taken is no error worth a word.
	// Its gate refuses what would be too much before the server reads it.
	auto *tcp = new RequestGate(
		[](const QByteArray &path) {
			return path == Backend::contactPath().toUtf8() ? k_upload_body_limit : k_json_body_limit;
		},
		[](const RequestGate::Refusal &refusal) {
			qWarning("velto-backend: %s %s refused with %d (a body of %lld bytes)",
				 refusal.method.constData(), refusal.path.constData(), refusal.status, refusal.length);
		},
		server.get());
	const bool listening =
		(d->data.isOpen() && d->lastPort > 0 && tcp->listen(QHostAddress::LocalHost, quint16(d->lastPort))) ||
		tcp->listen(QHostAddress::LocalHost, 0);
	if (!listening)
		return 0;
	server->bind(tcp);
	const int port = tcp->serverPort();
	d->server = std::move(server);
	d->port = port;
	if (d->data.isOpen() && port != d->lastPort)
		d->recordPort(port);
	return port;
}

void Backend::stop()
{
	{
		QMutexLocker lock(&d->mutex);
		d->held.clear();
	}
	d->relays.clear();
	d->liveOwners.clear();
	if (d->broker)
		d->broker->stop();
	d->server.reset();
	d->port = 0;
}

int Backend::relayCount() const
{
	return int(d->relays.size());
}

QList<qint64> Backend::relayProcessIds() const
{
	QList<qint64> ids;
	for (const auto &[seq, relay] : d->relays)
		ids.append(relay->processId());
	return ids;
}

bool Backend::startLiveBroker(QString *why)
{
	if (!d->broker)
		d->broker = std::make_unique<LiveBroker>();
	const QString folder = d->data.isOpen() ? d->data.filePath(QStringLiteral("mqtt"))
						: d->relayFolder() + QStringLiteral("/mqtt");
	return d->broker->start(folder, why);
}

int Backend::liveBrokerPort() const
{
	return d->broker ? d->broker->port() : 0;
}

QString Backend::baseUrl() const
{
	return baseUrlOf(d->port);
}

QString Backend::baseUrlOf(int port)
{
	return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

QString Backend::appInitPath(bool dev)
{
	return dev ? QStringLiteral("/velto_pc/sync-api/appInit") : QStringLiteral("/velto_pc/velto-sync-api/appInit");
}

void Backend::setAppInitData(const QJsonObject &data)
{
	QMutexLocker lock(&d->mutex);
	d->appInit = data;
}

QString Backend::gpopPath()
{
	return QStringLiteral("/gpop/v1/connections.json");
}

void Backend::setGpopData(const QJsonObject &document)
{
	QMutexLocker lock(&d->mutex);
	d->gpop = document;
}

void Backend::setTwitchIngests(const QJsonObject &ingests)
{
	QMutexLocker lock(&d->mutex);
	d->twitchIngests = ingests;
}

QString Backend::updateCheckPath(bool dev)
{
	return dev ? QStringLiteral("/velto_pc/sync-api/app/update/latest")
		   : QStringLiteral("/velto_pc/velto-sync-api/app/update/latest");
}

QString Backend::bannerPath(bool dev)
{
	return dev ? QStringLiteral("/velto_pc/sync-api/pc-banner")
		   : QStringLiteral("/velto_pc/velto-sync-api/pc-banner");
}

QString Backend::gatewayActionPath()
{
	return QStringLiteral("/velto_pc/velto-log-api/log/action");
}

void Backend::setUpdateInfo(const QJsonObject &info)
{
	QMutexLocker lock(&d->mutex);
	d->updateInfo = info;
}

namespace {

// The development gateway serves the same routes below another API name.
QString auth_path(bool dev, const char *route)
{
	return (dev ? QStringLiteral("/velto_pc/auth-api") : QStringLiteral("/velto_pc/velto-auth-api")) +
	       QLatin1String(route);
}

} // namespace

QString Backend::emailSignupPath(bool dev)
{
	return auth_path(dev, "/auth/email/v2/simple/join");
}

QString Backend::emailLoginPath(bool dev)
{
	return auth_path(dev, "/auth/email/v2/simple/login");
}

QString Backend::sessionPath(bool dev)
{
	return auth_path(dev, "/auth/session");
}

QString Backend::passwordResetPath(bool dev)
{
	return auth_path(dev, "/auth/email/reset/pw");
}

QString Backend::emailPasswordPath(bool dev)
{
	return auth_path(dev, "/auth/email/pw");
}

bool Backend::useAccountsFile(const QString &path, QString *why)
{
	auto accounts = std::make_unique<EmailAccounts>(path);
	const bool ok = accounts->load(why);
	QMutexLocker lock(&d->mutex);
	accounts->setPasswordIterations(d->accounts->passwordIterations());
	d->accounts = std::move(accounts);
	return ok;
}

void Backend::setPasswordIterations(int count)
{
	QMutexLocker lock(&d->mutex);
	d->accounts->setPasswordIterations(count);
}

EmailAccounts &Backend::accounts()
{
	return *d->accounts;
}

bool Backend::signInAs(const QString &email, const QByteArray &session)
{
	return d->accounts->addSession(email, session);
}

Destinations &Backend::destinations()
{
	return d->destinations;
}

bool Backend::useDataFolder(const QString &path, QString *why, QStringList *damaged)
{
	if (d->server) {
		if (why)
			*why = QStringLiteral("the data folder is chosen before the start");
		return false;
	}
	if (!d->data.open(path, why))
		return false;
	// It holds nothing of a user's: a damaged one is written anew.
	if (!d->readAddresses())
		qWarning("velto-backend: %s is no record of earlier addresses; written anew",
			 qPrintable(d->data.filePath(QLatin1String(k_address_file))));
	QString fault;
	if (!d->destinations.useFile(d->data.filePath(QStringLiteral("destinations.json")), &fault) && damaged)
		damaged->append(fault);
	d->zrb2b.useFile(d->data.filePath(QStringLiteral("zrb2b-grants.json")));
	fault.clear();
	if (!d->zrb2b.useLivesFile(d->data.filePath(QStringLiteral("zrb2b-lives.json")), &fault) && damaged)
		damaged->append(fault);
	// A relay's folder outlives it only when the back end was killed.
	d->relayRoot = d->data.filePath(QStringLiteral("relay"));
	QDir(d->relayRoot).removeRecursively();
	return true;
}

QStringList Backend::formerBaseUrls() const
{
	QMutexLocker lock(&d->mutex);
	return d->former;
}

void Backend::setPathKey(const QString &path, const QByteArray &key)
{
	QMutexLocker lock(&d->mutex);
	d->pathKeys.insert(path, key);
}

void Backend::script(const QString &path, const QList<ScriptedReply> &replies, const QByteArray &bodyContains)
{
	QMutexLocker lock(&d->mutex);
	d->scripts.prepend({path, bodyContains, replies, 0});
}

void Backend::clearScripts()
{
	QMutexLocker lock(&d->mutex);
	d->scripts.clear();
}

void Backend::setNotices(const QJsonArray &notices)
{
	QMutexLocker lock(&d->mutex);
	d->notices = notices;
}

QString Backend::zrb2bConfigPath(const QString &serviceId)
{
	return QStringLiteral("/velto_pc/velto-zorp-api/v1/services/%1/config").arg(serviceId);
}

void Backend::setZrb2bServiceConfig(const QString &serviceId, const QJsonObject &config)
{
	QMutexLocker lock(&d->mutex);
	d->zrb2bConfigs.insert(serviceId, config);
}

void Backend::setLabCatalogue(const QJsonArray &labs)
{
	d->labs.setCatalogue(labs);
}

bool Backend::setLabPackage(const QString &name, const QByteArray &zip)
{
	return d->labs.setPackage(name, zip);
}

void Backend::setFirstVideoSeq(int seq)
{
	QMutexLocker lock(&d->mutex);
	d->nextVideoSeq = seq;
}

void Backend::setZrb2bSettings(const Zrb2bSettings &settings)
{
	d->zrb2b.configure(settings);
}

void Backend::setPublishUrl(const QString &url)
{
	QMutexLocker lock(&d->mutex);
	d->publishUrl = url;
}

int Backend::heldCount() const
{
	QMutexLocker lock(&d->mutex);
	return int(d->held.size());
}

QList<ReceivedRequest> Backend::requests() const
{
	QMutexLocker lock(&d->mutex);
	return d->received;
}

void Backend::setRequestHistoryBound(int count)
{
	QMutexLocker lock(&d->mutex);
	d->historyBound = std::max(0, count);
	if (d->historyBound > 0 && d->received.size() > d->historyBound)
		d->received.remove(0, d->received.size() - d->historyBound);
}

qint64 Backend::receivedCount() const
{
	QMutexLocker lock(&d->mutex);
	return d->receivedTotal;
}

QList<ReceivedRequest> Backend::requestsSince(qint64 seen) const
{
	QMutexLocker lock(&d->mutex);
	const qint64 firstKept = d->receivedTotal - d->received.size();
	const qint64 from = std::max<qint64>(0, seen - firstKept);
	return from >= d->received.size() ? QList<ReceivedRequest>() : d->received.mid(from);
}

QList<ReceivedRequest> Backend::requestsTo(const QString &path) const
{
	QList<ReceivedRequest> matching;
	for (const ReceivedRequest &r : requests()) {
		if (r.path == path)
			matching.append(r);
	}
	return matching;
}

bool Backend::writeServiceSettings(const QString &path) const
{
	if (!QDir().mkpath(QFileInfo(path).absolutePath()))
		return false;
	QSaveFile file(path);
	if (!file.open(QIODevice::WriteOnly))
		return false;
	// The key is a secret, even a test one: owner only.
	file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
	const QByteArray text = "[backend]\nbase_url=" + baseUrl().toUtf8() + "\ngateway_key=" + d->key + "\n" +
				formerUrlsSetting(formerBaseUrls()) + noticeUrlSetting() + twitchUrlSetting(baseUrl()) +
				apiBaseSetting(baseUrl()) + labHostSetting(d->port) + bannerKeySetting(d->key) +
				zibboPagesSetting(baseUrl()) + d->content.serviceSettings(baseUrl()) +
				(d->broker ? d->broker->serviceSettings() : QByteArray());
	return file.write(text) == text.size() && file.commit();
}

void Backend::setContentRoot(const QString &folder)
{
	d->content.setRoot(folder);
}

} // namespace vto::backend

namespace vto::backend {

bool Backend::writeLiveServiceSettings(const QString &path, int timeoutMs) const
{
	if (!QDir().mkpath(QFileInfo(path).absolutePath()))
		return false;
	QSaveFile file(path);
	if (!file.open(QIODevice::WriteOnly))
		return false;
	file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
	// The live session must sign with its own key, not the gateway's.
	const QByteArray text = "[backend]\nbase_url=" + baseUrl().toUtf8() + "\npc_hmac_key=" + d->key +
				"\ngateway_key=not-the-" + d->key + "\ntimeout_ms=" + QByteArray::number(timeoutMs) +
				"\n" + noticeUrlSetting() + twitchUrlSetting(baseUrl()) + labHostSetting(d->port);
	return file.write(text) == text.size() && file.commit();
}

} // namespace vto::backend
