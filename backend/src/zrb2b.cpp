#include "zrb2b.h"
#include "zrb2b-pictures.h"

#include "velto-backend/data-folder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace vto::backend {
namespace {

constexpr const char *k_zrb2b_authorize_path = "/zrb2b/oauth/authorize";
constexpr const char *k_zrb2b_callback_path = "/velto_pc/velto-auth-api/oauth/zorp/callback";
constexpr const char *k_zrb2b_picture_prefix = "/zrb2b/avatar/";
constexpr const char *k_zrb2b_zorp_api = "/velto_pc/velto-zorp-api/v1/services/";
constexpr const char *k_zrb2b_art_prefix = "/zrb2b/service-art/";

// The six pictures the studio stores for the service, each its own
// colour so one taken for another shows; the square logos carry the
// service's initial, the wide ones (the studio's buttons) its name.
enum class Zrb2bMark { None, Initial, Name };
struct Zrb2bArt {
	const char *field;
	const char *file;
	Zrb2bPicture picture;
	Zrb2bMark mark;
};
constexpr Zrb2bArt k_zrb2b_art[] = {
	{"serviceLogoWithBackgroundPath", "logo", {64, 64, 0x2f6fd0, false}, Zrb2bMark::Initial},
	{"serviceLogoWithoutBackgroundPath", "logo-plain", {64, 64, 0x3fa34d, false}, Zrb2bMark::Initial},
	{"serviceLogoForPcColorPath", "logo-color", {128, 64, 0xd0702f, false}, Zrb2bMark::Name},
	{"serviceLogoForPcWhitePath", "logo-white", {128, 64, 0xf0f0f0, false}, Zrb2bMark::Name},
	{"serviceOutroPath", "outro", {320, 180, 0x1e1e1e, true}, Zrb2bMark::None},
	{"serviceWatermarkPath", "watermark", {96, 32, 0x8a4fd0, true}, Zrb2bMark::None},
};
constexpr Zrb2bPicture k_zrb2b_channel_picture{64, 64, 0x2f6fd0, false};

constexpr int k_zrb2b_secret_bytes = 32;

QByteArray zrb2b_secret()
{
	QByteArray bytes(k_zrb2b_secret_bytes, Qt::Uninitialized);
	QRandomGenerator *random = QRandomGenerator::system();
	for (char &byte : bytes)
		byte = static_cast<char>(random->bounded(256));
	return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray zrb2b_digest(const QString &secret)
{
	return QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256);
}

qint64 zrb2b_now()
{
	return QDateTime::currentSecsSinceEpoch();
}

ScriptedReply zrb2b_json(int status, const QJsonObject &object)
{
	return {status, QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

ScriptedReply zrb2b_refusal(int status, const QString &message)
{
	return zrb2b_json(status, {{"code", status}, {"message", message}});
}

QString zrb2b_id_of(const QString &name)
{
	return QStringLiteral("zrb-") + QString::fromLatin1(QUrl::toPercentEncoding(name.toLower()));
}

QString zrb2b_channel_id(const QString &account)
{
	return QStringLiteral("zbc-") +
	       QString::fromLatin1(
		       QCryptographicHash::hash(account.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
}

QString zrb2b_html(const QString &text)
{
	return text.toHtmlEscaped();
}

QString zrb2b_form_value(const QUrlQuery &form, const char *name)
{
	return form.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
}

// A form body: "+" is a blank before the percent-decoding.
QUrlQuery zrb2b_form_of(const QByteArray &body)
{
	QByteArray text = body;
	text.replace('+', ' ');
	return QUrlQuery(QString::fromUtf8(text));
}

ScriptedReply zrb2b_page(int status, const QString &serviceName, const QString &inner,
			 const QString &what = QStringLiteral("sign-in"))
{
	ScriptedReply page{status, ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
				    zrb2b_html(serviceName) + " " + zrb2b_html(what) +
				    "</title></head><body style=\"background:#1e1e1e;color:#ddd;font-family:sans-serif;"
				    "margin:32px\"><h2>" +
				    zrb2b_html(serviceName) + " (cloud B2B, local VeltoCast back end)</h2>" + inner +
				    "</body></html>")
					   .toUtf8()};
	page.contentType = "text/html; charset=utf-8";
	return page;
}

ScriptedReply zrb2b_redirect(const QString &callback, const QList<QPair<QString, QString>> &items)
{
	QUrlQuery query;
	for (const auto &[name, value] : items)
		query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
	QUrl target(callback);
	target.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
	ScriptedReply reply{302, {}};
	reply.contentType = "text/html";
	reply.headers.append(qMakePair(QByteArrayLiteral("Location"), target.toEncoded()));
	// The studio's browser only reads the address; no page keeps the code.
	reply.headers.append(qMakePair(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")));
	return reply;
}

} // namespace

void Zrb2bService::configure(const Zrb2bSettings &settings)
{
	QMutexLocker lock(&mutex);
	config = settings;
	if (config.serviceName.trimmed().isEmpty())
		config.serviceName = Zrb2bSettings().serviceName;
	while (config.ingestUrl.endsWith(QLatin1Char('/')))
		config.ingestUrl.chop(1);
}

void Zrb2bService::useFile(const QString &file)
{
	QMutexLocker lock(&mutex);
	grantsFile = file;
	accessTokens.clear();
	refreshTokens.clear();
	QFile in(file);
	if (!in.open(QIODevice::ReadOnly))
		return;
	const QJsonObject stored = QJsonDocument::fromJson(in.readAll()).object();
	for (const auto &[kind, grants] : {std::pair{"access", &accessTokens}, {"refresh", &refreshTokens}})
		for (const QJsonValue &value : stored.value(QLatin1String(kind)).toArray()) {
			const QJsonObject grant = value.toObject();
			const QByteArray digest =
				QByteArray::fromBase64(grant.value(QLatin1String("digest")).toString().toLatin1());
			const QString account = grant.value(QLatin1String("account")).toString();
			if (digest.size() == 32 && !account.isEmpty())
				(*grants)[digest] = {
					account, {}, qint64(grant.value(QLatin1String("expires")).toDouble())};
		}
	dropExpired();
}

bool Zrb2bService::saveGrants() const
{
	if (grantsFile.isEmpty())
		return true;
	QJsonObject stored;
	for (const auto &[kind, grants] : {std::pair{"access", &accessTokens}, {"refresh", &refreshTokens}}) {
		QJsonArray list;
		for (const auto &[digest, grant] : *grants)
			list.append(QJsonObject{{"digest", QString::fromLatin1(digest.toBase64())},
						{"account", grant.account},
						{"expires", double(grant.expires)}});
		stored.insert(QLatin1String(kind), list);
	}
	QString why;
	if (writeFileAtomically(grantsFile, QJsonDocument(stored).toJson(QJsonDocument::Compact), &why))
		return true;
	qWarning("velto-backend: the cloud B2B sign-ins were not kept: %s", qPrintable(why));
	return false;
}

namespace {

constexpr int k_zrb2b_lives_version = 1;
constexpr const char *k_zrb2b_live_prefix = "zblive-";

int zrb2b_live_number(const QString &liveId)
{
	bool number = false;
	const int n = liveId.startsWith(QLatin1String(k_zrb2b_live_prefix))
			      ? liveId.mid(int(qstrlen(k_zrb2b_live_prefix))).toInt(&number)
			      : 0;
	return number ? n : 0;
}

} // namespace

bool Zrb2bService::useLivesFile(const QString &file, QString *why)
{
	QMutexLocker lock(&mutex);
	livesFile = file;
	livesReadable = true;
	lives.clear();
	liveCounter = 0;
	if (file.isEmpty() || !QFileInfo::exists(file))
		return true;
	QFile in(file);
	QJsonParseError error{};
	QJsonDocument document;
	if (in.open(QIODevice::ReadOnly))
		document = QJsonDocument::fromJson(in.readAll(), &error);
	const QJsonObject stored = document.object();
	std::map<QString, Live> read;
	int highest = 0;
	bool ok = in.isOpen() && error.error == QJsonParseError::NoError && document.isObject() &&
		  stored.value("version").toInt() == k_zrb2b_lives_version && stored.value("lives").isArray() &&
		  stored.value("nextLive").isDouble();
	for (const QJsonValue &value : stored.value("lives").toArray()) {
		const QJsonObject item = value.toObject();
		Live live{item.value("liveId").toString(), item.value("channelId").toString(),
			  item.value("title").toString(),  item.value("description").toString(),
			  item.value("scope").toString(),  item.value("reservedAt").toString(),
			  item.value("status").toString(), item.value("streamKey").toString()};
		const int n = zrb2b_live_number(live.liveId);
		ok = ok && n > 0 && !live.channelId.isEmpty() && !live.streamKey.isEmpty() && !read.count(live.liveId);
		highest = std::max(highest, n);
		read[live.liveId] = live;
	}
	if (!ok) {
		// Whatever it holds is the user's: not written over, not taken as none.
		livesReadable = false;
		if (why)
			*why = QStringLiteral("%1 is not a store of cloud B2B lives of this version").arg(file);
		return false;
	}
	lives = std::move(read);
	// Never an id handed out before, whatever the file says.
	liveCounter = std::max(stored.value("nextLive").toInt() - 1, highest);
	return true;
}

bool Zrb2bService::saveLives() const
{
	if (livesFile.isEmpty())
		return true;
	if (!livesReadable)
		return false;
	QJsonArray list;
	for (const auto &[liveId, live] : lives)
		list.append(QJsonObject{{"liveId", live.liveId},
					{"channelId", live.channelId},
					{"title", live.title},
					{"description", live.description},
					{"scope", live.scope},
					{"reservedAt", live.reservedAt},
					{"status", live.status},
					{"streamKey", live.streamKey}});
	const QJsonObject stored{{"version", k_zrb2b_lives_version}, {"nextLive", liveCounter + 1}, {"lives", list}};
	QString why;
	if (writeFileAtomically(livesFile, QJsonDocument(stored).toJson(QJsonDocument::Indented), &why))
		return true;
	qWarning("velto-backend: the cloud B2B lives were not kept: %s", qPrintable(why));
	return false;
}

Zrb2bSettings Zrb2bService::settings() const
{
	QMutexLocker lock(&mutex);
	return config;
}

QString Zrb2bService::serviceId() const
{
	return zrb2b_id_of(settings().serviceName);
}

QJsonObject Zrb2bService::serviceConfig(const QString &baseUrl) const
{
	const Zrb2bSettings settings = this->settings();
	QJsonObject object{{"serviceId", zrb2b_id_of(settings.serviceName)},
			   {"serviceName", settings.serviceName},
			   {"serviceOutroText", settings.serviceName + QStringLiteral(" - thank you for watching")}};
	for (const Zrb2bArt &art : k_zrb2b_art)
		object.insert(QLatin1String(art.field),
			      baseUrl + QLatin1String(k_zrb2b_art_prefix) + QLatin1String(art.file) + ".png");
	return object;
}

QString Zrb2bService::callbackUrl(const QString &baseUrl)
{
	return baseUrl + QLatin1String(k_zrb2b_callback_path);
}

void Zrb2bService::dropExpired()
{
	const qint64 now = zrb2b_now();
	std::erase_if(states, [now](const auto &entry) { return entry.second <= now; });
	for (auto *grants : {&codes, &accessTokens, &refreshTokens})
		std::erase_if(*grants, [now](const auto &entry) { return entry.second.expires <= now; });
}

std::optional<QJsonObject> Zrb2bService::tokensFor(const QString &account)
{
	const QString access = QString::fromLatin1(zrb2b_secret());
	const QString refresh = QString::fromLatin1(zrb2b_secret());
	const qint64 now = zrb2b_now();
	accessTokens[zrb2b_digest(access)] = {account, {}, now + k_access_life};
	refreshTokens[zrb2b_digest(refresh)] = {account, {}, now + k_refresh_life};
	// Also takes the used refresh token and the expired grants out of the file.
	if (!saveGrants()) {
		// A token the next run would not know is not handed out.
		accessTokens.erase(zrb2b_digest(access));
		refreshTokens.erase(zrb2b_digest(refresh));
		return std::nullopt;
	}
	return QJsonObject{{"access_token", access}, {"refresh_token", refresh}, {"expires_in", k_access_life}};
}

std::optional<ScriptedReply> Zrb2bService::pageAnswer(const ReceivedRequest &r, EmailAccounts &accounts,
						      const QString &baseUrl)
{
	if (r.path.startsWith(QLatin1String(k_zrb2b_picture_prefix)) && r.method == QLatin1String("GET")) {
		// The channel's initial comes with the address; a channel whose
		// name has none the font draws shows the service's.
		char initial = zrb2b_initial(r.query.queryItemValue(QStringLiteral("initial"), QUrl::FullyDecoded));
		if (!initial)
			initial = zrb2b_initial(settings().serviceName);
		ScriptedReply picture{200, zrb2b_picture_png(k_zrb2b_channel_picture,
							     initial ? QByteArray(1, initial) : QByteArray())};
		picture.contentType = "image/png";
		return picture;
	}
	if (r.path.startsWith(QLatin1String(k_zrb2b_art_prefix)) && r.method == QLatin1String("GET")) {
		const QString file = r.path.mid(int(qstrlen(k_zrb2b_art_prefix)));
		for (const Zrb2bArt &art : k_zrb2b_art)
			if (file == QLatin1String(art.file) + QLatin1String(".png")) {
				const QString name = settings().serviceName;
				QByteArray text;
				if (art.mark == Zrb2bMark::Name)
					text = zrb2b_wordmark(name);
				else if (art.mark == Zrb2bMark::Initial && zrb2b_initial(name))
					text = QByteArray(1, zrb2b_initial(name));
				ScriptedReply picture{200, zrb2b_picture_png(art.picture, text)};
				picture.contentType = "image/png";
				return picture;
			}
		return zrb2b_refusal(404, QStringLiteral("no such picture"));
	}
	// The channel's and the lives' links the studio shows and shares: say
	// what stands here instead of refusing the browser's unsigned visit.
	static const QRegularExpression link(QStringLiteral("^/zrb2b/(live|channel)/[^/]+$"));
	if (const QRegularExpressionMatch match = link.match(r.path);
	    match.hasMatch() && r.method == QLatin1String("GET")) {
		const QString name = settings().serviceName;
		const QString text =
			match.captured(1) == QLatin1String("live")
				? QStringLiteral("This live of %1 went out from the local VeltoCast back end, which "
						 "has no viewer pages: its stream went to the ingest set there "
						 "([zrb2b] ingest_url in backend.ini of its data folder).")
				: QStringLiteral("This channel of %1 lives on the local VeltoCast back end, which "
						 "has no viewer pages.");
		return zrb2b_page(200, name, "<p>" + zrb2b_html(text.arg(name)) + "</p>", match.captured(1));
	}
	if (r.path != QLatin1String(k_zrb2b_authorize_path))
		return std::nullopt;
	return authorizePage(r, accounts, baseUrl);
}

std::optional<ScriptedReply> Zrb2bService::authorizePage(const ReceivedRequest &r, EmailAccounts &accounts,
							 const QString &baseUrl)
{
	const QString name = settings().serviceName;
	const bool posted = r.method == QLatin1String("POST");
	if (!posted && r.method != QLatin1String("GET"))
		return zrb2b_page(405, name, "<p>This page is asked with GET and sent with POST.</p>");
	const QUrlQuery form = posted ? zrb2b_form_of(r.body) : r.query;
	const QString redirect = zrb2b_form_value(form, "redirect_uri");
	const QString state = zrb2b_form_value(form, "state");
	// Never send a code anywhere but the studio's own callback: a foreign
	// redirect is told here, not followed.
	if (redirect != callbackUrl(baseUrl))
		return zrb2b_page(400, name,
				  "<p>This sign-in names a return address that is not the studio's registered "
				  "callback, so it was stopped here.</p>");
	QMutexLocker lock(&mutex);
	dropExpired();
	const auto pending = states.find(zrb2b_digest(state));
	if (state.isEmpty() || pending == states.end())
		return zrb2b_page(400, name,
				  "<p>This sign-in page has expired or was already used: start the sign-in again "
				  "from VeltoCast.</p>");
	if (posted && zrb2b_form_value(form, "action") == QLatin1String("deny")) {
		states.erase(pending);
		return zrb2b_redirect(redirect, {{"error", "access_denied"}, {"state", state}});
	}
	const QString email = zrb2b_form_value(form, "email").trimmed();
	QString fault;
	if (posted) {
		lock.unlock();
		const bool valid = accounts.passwordValid(email, zrb2b_form_value(form, "password"));
		lock.relock();
		const auto still = states.find(zrb2b_digest(state));
		if (valid && still != states.end()) {
			states.erase(still);
			const QString code = QString::fromLatin1(zrb2b_secret());
			codes[zrb2b_digest(code)] = {email, state, zrb2b_now() + k_code_life};
			return zrb2b_redirect(redirect, {{"code", code}, {"state", state}});
		}
		fault = still == states.end() ? QStringLiteral("This sign-in page has expired: start again.")
					      : QStringLiteral("The e-mail address and password do not match an "
							       "account of this back end.");
	}
	const QString inner =
		QStringLiteral("<p>Sign in with an account of this back end (the one you signed up with in "
			       "VeltoCast).</p>") +
		(fault.isEmpty() ? QString() : "<p id=\"fault\" style=\"color:#f77\">" + zrb2b_html(fault) + "</p>") +
		"<form method=\"post\" action=\"" + QLatin1String(k_zrb2b_authorize_path) +
		"\"><input type=\"hidden\" name=\"state\" value=\"" + zrb2b_html(state) +
		"\"><input type=\"hidden\" name=\"redirect_uri\" value=\"" + zrb2b_html(redirect) +
		"\"><p><label>E-mail <input id=\"email\" name=\"email\" type=\"email\" value=\"" + zrb2b_html(email) +
		"\"></label></p><p><label>Password <input id=\"password\" name=\"password\" "
		"type=\"password\"></label></p><p><button id=\"allow\" name=\"action\" value=\"allow\" "
		"type=\"submit\">Sign in</button> <button id=\"deny\" name=\"action\" value=\"deny\" "
		"type=\"submit\">Cancel</button></p></form>";
	ScriptedReply page = zrb2b_page(200, name, inner);
	page.headers.append(qMakePair(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")));
	return page;
}

std::optional<ScriptedReply> Zrb2bService::answer(const ReceivedRequest &r, EmailAccounts &accounts,
						  const QString &baseUrl)
{
	const QString id = serviceId();
	const QString zorp = QLatin1String(k_zrb2b_zorp_api);
	if (r.path.startsWith(zorp + QLatin1String("names/")) && r.path.endsWith(QLatin1String("/id"))) {
		const QString asked = QUrl::fromPercentEncoding(
			r.path.mid(zorp.size() + 6, r.path.size() - zorp.size() - 9).toUtf8());
		if (asked.compare(settings().serviceName, Qt::CaseInsensitive) != 0)
			return zrb2b_refusal(404, QStringLiteral("The local VeltoCast back end has no cloud B2B "
								 "service named \"%1\": it serves \"%2\"")
							  .arg(asked, settings().serviceName));
		ScriptedReply reply{200, id.toUtf8()};
		reply.contentType = "text/plain";
		return reply;
	}
	if (r.path == zorp + id + QLatin1String("/oauth") && r.method == QLatin1String("GET")) {
		const QString state = QString::fromLatin1(zrb2b_secret());
		{
			QMutexLocker lock(&mutex);
			dropExpired();
			states[zrb2b_digest(state)] = zrb2b_now() + k_state_life;
		}
		QUrlQuery query;
		query.addQueryItem("client_id", "veltocast");
		query.addQueryItem("response_type", "code");
		query.addQueryItem("redirect_uri", QString::fromLatin1(QUrl::toPercentEncoding(callbackUrl(baseUrl))));
		query.addQueryItem("state", state);
		QUrl authorize(baseUrl + QLatin1String(k_zrb2b_authorize_path));
		authorize.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
		return zrb2b_json(200, {{"oauthAuthorizeUrl", QString::fromUtf8(authorize.toEncoded())}});
	}
	if (r.path == QLatin1String(k_zrb2b_callback_path)) {
		if (r.query.hasQueryItem("error"))
			return zrb2b_refusal(400, QStringLiteral("The sign-in was refused on the service's page."));
		const QString code = r.query.queryItemValue("code", QUrl::FullyDecoded);
		const QString state = r.query.queryItemValue("state", QUrl::FullyDecoded);
		QMutexLocker lock(&mutex);
		dropExpired();
		const auto found = codes.find(zrb2b_digest(code));
		if (code.isEmpty() || found == codes.end())
			return zrb2b_refusal(400, QStringLiteral("The sign-in code is not valid: it was used, it "
								 "expired or it was never given."));
		const Grant grant = found->second;
		// Single use, whatever comes of it.
		codes.erase(found);
		if (grant.state != state)
			return zrb2b_refusal(400, QStringLiteral("The sign-in's state does not match: it was "
								 "refused."));
		if (const std::optional<QJsonObject> tokens = tokensFor(grant.account))
			return zrb2b_json(200, *tokens);
		// Not used after all: it may be tried again.
		codes[zrb2b_digest(code)] = grant;
		return zrb2b_refusal(500, QStringLiteral("The sign-in could not be kept by the local back end."));
	}
	if (r.path == QLatin1String("/velto_pc/velto-auth-api/oauth/zorp/refresh") &&
	    r.method == QLatin1String("POST")) {
		if (r.query.queryItemValue("serviceId", QUrl::FullyDecoded) != id)
			return zrb2b_refusal(401, QStringLiteral("unknown service"));
		QMutexLocker lock(&mutex);
		dropExpired();
		const auto found = refreshTokens.find(zrb2b_digest(r.json.value("refreshToken").toString()));
		if (found == refreshTokens.end())
			return zrb2b_refusal(401, QStringLiteral("refresh token not valid"));
		const QByteArray used = found->first;
		const Grant grant = found->second;
		refreshTokens.erase(found);
		if (const std::optional<QJsonObject> tokens = tokensFor(grant.account))
			return zrb2b_json(200, *tokens);
		refreshTokens[used] = grant;
		return zrb2b_refusal(500, QStringLiteral("The sign-in could not be kept by the local back end."));
	}
	for (const char *api : {"/velto_pc/velto-auth-api", "/velto_pc/auth-api"}) {
		if (r.path != QLatin1String(api) + QLatin1String("/auth/zorp/v1/joinLogin"))
			continue;
		if (r.method != QLatin1String("POST"))
			return zrb2b_refusal(405, QStringLiteral("POST only"));
		QString account;
		{
			QMutexLocker lock(&mutex);
			dropExpired();
			const auto found = accessTokens.find(zrb2b_digest(r.json.value("accessToken").toString()));
			if (found != accessTokens.end() && r.json.value("serviceId").toString() == id)
				account = found->second.account;
		}
		if (account.isEmpty())
			return zrb2b_refusal(401, QStringLiteral("The cloud B2B sign-in is not valid (any more): "
								 "sign in again."));
		const AccountAnswer answer = accounts.signInVouched(account);
		ScriptedReply reply{answer.status, QJsonDocument(answer.body).toJson(QJsonDocument::Compact)};
		for (const QByteArray &cookie : answer.setCookies)
			reply.headers.append({QByteArrayLiteral("Set-Cookie"), cookie});
		return reply;
	}
	const QString partner = QStringLiteral("/partner/zorp/service/") + id;
	if (r.path.startsWith(partner + QLatin1Char('/')))
		return partnerAnswer(r, r.path.mid(partner.size()), accounts, baseUrl);
	return std::nullopt;
}

QJsonObject Zrb2bService::liveObject(const Live &live, const QString &baseUrl) const
{
	return {{"liveId", live.liveId},
		{"title", live.title},
		{"description", live.description},
		{"reservedAt", live.reservedAt},
		{"status", live.status},
		{"scope", live.scope},
		{"rtmpPath", config.ingestUrl + "/" + live.streamKey},
		{"liveLink", baseUrl + "/zrb2b/live/" + live.liveId}};
}

std::optional<ScriptedReply> Zrb2bService::partnerAnswer(const ReceivedRequest &r, const QString &below,
							 EmailAccounts &accounts, const QString &baseUrl)
{
	const QString account = accounts.accountOfSession(r.headers.value(QStringLiteral("cookie")));
	if (account.isEmpty())
		return zrb2b_refusal(401, QStringLiteral("no login session"));
	QMutexLocker lock(&mutex);
	dropExpired();
	const auto token = accessTokens.find(
		zrb2b_digest(QString::fromUtf8(r.headers.value(QStringLiteral("x-velto-access-token")))));
	if (token == accessTokens.end() || token->second.account != account)
		return zrb2b_refusal(401, QStringLiteral("access token not valid"));
	const QString channelId = zrb2b_channel_id(account);
	if (r.method == QLatin1String("GET") && below == QLatin1String("/channel/list")) {
		const QString nickname = accounts.nicknameOf(account);
		const QString name = nickname.isEmpty() ? account.section(QLatin1Char('@'), 0, 0) : nickname;
		QString picture = baseUrl + QLatin1String(k_zrb2b_picture_prefix) + channelId + ".png";
		if (const char initial = zrb2b_initial(name))
			picture += QStringLiteral("?initial=") + QLatin1Char(initial);
		const QJsonObject channel{{"channelId", channelId},
					  {"channelName", name},
					  {"channelEnabled", true},
					  {"channelLink", baseUrl + "/zrb2b/channel/" + channelId},
					  {"channelThumbnailUrl", picture}};
		return zrb2b_json(200, {{"channels", QJsonArray{channel}}});
	}
	static const QRegularExpression ownLives(QStringLiteral("^/([^/]+)/(lives|live)$"));
	static const QRegularExpression oneLive(QStringLiteral("^/live/([^/]+)$"));
	const ScriptedReply unreadable =
		zrb2b_refusal(500, QStringLiteral("The cloud B2B lives of the local back end cannot be read."));
	const ScriptedReply notKept =
		zrb2b_refusal(500, QStringLiteral("The live could not be kept by the local back end."));
	if (const QRegularExpressionMatch match = ownLives.match(below); match.hasMatch()) {
		if (match.captured(1) != channelId)
			return zrb2b_refusal(404, QStringLiteral("no such channel"));
		if (!livesReadable)
			return unreadable;
		if (match.captured(2) == QLatin1String("lives") && r.method == QLatin1String("GET")) {
			QJsonArray list;
			const QString status = r.query.queryItemValue("status");
			for (const auto &[liveId, live] : lives)
				if (live.channelId == channelId && live.status == status)
					list.append(liveObject(live, baseUrl));
			return zrb2b_json(200, {{"lives", list}});
		}
		if (match.captured(2) == QLatin1String("live") && r.method == QLatin1String("POST")) {
			if (config.ingestUrl.isEmpty())
				return zrb2b_refusal(501,
						     QStringLiteral("The local VeltoCast back end has no cloud B2B "
								    "ingest configured ([zrb2b] ingest_url in "
								    "backend.ini of its data folder)"));
			const auto own = std::count_if(lives.begin(), lives.end(), [&](const auto &entry) {
				return entry.second.channelId == channelId;
			});
			if (own >= k_max_lives_per_channel)
				return zrb2b_refusal(400, QStringLiteral("A channel keeps at most %1 lives: delete one "
									 "on the service first.")
								  .arg(k_max_lives_per_channel));
			const int counterBefore = liveCounter;
			Live live;
			live.liveId = QLatin1String(k_zrb2b_live_prefix) + QString::number(++liveCounter);
			live.channelId = channelId;
			live.status = QStringLiteral("READY");
			live.streamKey = QString::fromLatin1(zrb2b_secret());
			live.title = r.json.value("title").toString();
			live.description = r.json.value("description").toString();
			live.scope = r.json.value("scope").toString();
			live.reservedAt = r.json.value("reservedAt").toString();
			lives[live.liveId] = live;
			if (!saveLives()) {
				lives.erase(live.liveId);
				liveCounter = counterBefore;
				return notKept;
			}
			return zrb2b_json(200, {{"live", liveObject(live, baseUrl)}});
		}
	}
	if (const QRegularExpressionMatch match = oneLive.match(below); match.hasMatch()) {
		if (!livesReadable)
			return unreadable;
		const auto live = lives.find(match.captured(1));
		if (live == lives.end() || live->second.channelId != channelId)
			return zrb2b_refusal(404, QStringLiteral("no such live"));
		if (r.method == QLatin1String("PUT")) {
			const Live before = live->second;
			live->second.title = r.json.value("title").toString();
			live->second.description = r.json.value("description").toString();
			live->second.scope = r.json.value("scope").toString();
			live->second.reservedAt = r.json.value("reservedAt").toString();
			if (!saveLives()) {
				live->second = before;
				return notKept;
			}
		}
		return zrb2b_json(200, {{"live", liveObject(live->second, baseUrl)}});
	}
	return zrb2b_refusal(404, QStringLiteral("not served by the local VeltoCast back end"));
}

} // namespace vto::backend
