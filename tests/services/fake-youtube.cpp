/*
 * Runs an HTTP server inside the test process that answers like the YouTube Data API, Google's
 * OAuth endpoints and the thumbnail upload host. Each registered path leads to Impl::handle(),
 * which records the request, applies a scripted fault if one is queued, and otherwise passes it to
 * dispatch() for a token, sign-in or resource handler. Broadcasts, streams and videos are JSON
 * objects in maps guarded by one mutex, and the public methods seed, patch and read those maps
 * while the server runs. A broadcast and its video share one id. Publish events from the Ingest
 * set a stream's status, which in turn decides whether a bound broadcast may go live. Channels
 * have to be added before requests can carry their tokens, and an Ingest has to be set before
 * streams are created if their addresses should point at it.
 */
#include "fake-youtube.h"
#include "form-fields.h"
#include "ingest.h"
#include "server-thread.h"

#include <harness/test-env.h>
#include <host-api/settings.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <tuple>

namespace vto::services {

namespace {

// The resource routes are named without this prefix, as in "GET /videos". The token, sign-in,
// picture and thumbnail routes keep their full path, as in "POST /token".
constexpr const char *k_api_path = "/youtube/v3";
constexpr const char *k_token_path = "/token";
constexpr const char *k_authorize_path = "/o/oauth2/v2/auth";
constexpr const char *k_picture_path = "/pictures/avatar.png";
constexpr QRgb k_picture_colour = 0xffd03a2f;
// At the upload host, the server's root.
constexpr const char *k_thumbnail_path = "/upload/youtube/v3/thumbnails/set";
// YouTube's bound on a custom thumbnail.
constexpr qsizetype k_thumbnail_max_bytes = 2 * 1024 * 1024;

// The lists of accepted values are matched with case, so "ultraLow" passes and "ultralow" is
// refused.
const QStringList k_privacy = {"public", "unlisted", "private"};
const QStringList k_latency = {"low", "normal", "ultraLow"};
const QStringList k_ingestion_types = {"rtmp", "dash", "webrtc", "hls"};
const QStringList k_resolutions = {"240p", "360p", "480p", "720p", "1080p", "1440p", "2160p", "variable"};
const QStringList k_frame_rates = {"30fps", "60fps", "variable"};
// The assignable video categories of the US region.
const QStringList k_categories = {"1",  "2",  "10", "15", "17", "19", "20", "22",
				  "23", "24", "25", "26", "27", "28", "29"};

// UTC with milliseconds, so the text ends in "Z" and does not depend on the machine's time zone.
QString nowText()
{
	return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// The Id128 form is 32 hex digits without dashes, so a length above 32 would still give 32. The
// longest piece asked for here is 24.
QString randomPart(int length)
{
	return QUuid::createUuid().toString(QUuid::Id128).left(length);
}

QHttpServerResponse jsonAnswer(const QJsonObject &object, int status = 200)
{
	return QHttpServerResponse("application/json; charset=UTF-8",
				   QJsonDocument(object).toJson(QJsonDocument::Compact),
				   QHttpServerResponse::StatusCode(status));
}

// Built as an aggregate throughout, for example {200, {}, png, "image/png"}. A new field belongs
// at the end, or those initialisers would fill the wrong members.
struct Answer {
	int status = 200;
	QJsonObject json;
	// Null and empty differ here: a null value sends json, while QByteArray("") sends a body of no
	// bytes. The 204 of a deletion and the 302 of the sign-in rely on that, since they would
	// otherwise carry "{}".
	QByteArray raw; // when set, sent instead of json
	QByteArray contentType = "application/json; charset=UTF-8";
	QByteArray location; // a redirect's

	QHttpServerResponse response() const
	{
		QHttpServerResponse answer =
			raw.isNull() ? jsonAnswer(json, status)
				     : QHttpServerResponse(contentType, raw, QHttpServerResponse::StatusCode(status));
		if (!location.isEmpty())
			answer.addHeader("Location", location);
		return answer;
	}
};

// The name that goes with the code in an error body. A status without its own case, such as 413,
// reads "UNKNOWN", and everything from 500 up reads "INTERNAL".
QString statusName(int status)
{
	switch (status) {
	case 400:
		return "INVALID_ARGUMENT";
	case 401:
		return "UNAUTHENTICATED";
	case 403:
		return "PERMISSION_DENIED";
	case 404:
		return "NOT_FOUND";
	default:
		return status >= 500 ? "INTERNAL" : "UNKNOWN";
	}
}

// The Data API's error body.
Answer apiError(int status, const QString &reason, const QString &message, const QString &domain = "youtube.api")
{
	QJsonObject error{{"message", message}, {"domain", domain}, {"reason", reason}};
	// A 401 also names the header at fault, which the other statuses leave out.
	if (status == 401) {
		error["location"] = "Authorization";
		error["locationType"] = "header";
	}
	// The message appears twice, at the top and in the single entry of "errors". The reason is
	// found only in that entry.
	return {status, QJsonObject{{"error", QJsonObject{{"code", status},
							  {"message", message},
							  {"errors", QJsonArray{error}},
							  {"status", statusName(status)}}}}};
}

// OAuth's error body.
Answer tokenError(int status, const QString &error, const QString &description)
{
	// Flat, unlike apiError(): "error" is a string here and not an object, so a client needs a
	// separate way to read it.
	return {status, QJsonObject{{"error", error}, {"error_description", description}}};
}

// ---- multipart bodies (thumbnail uploads) ----

// A parameter of a header value ("name" of `form-data; name="x"`), quoted or not.
QString headerParam(const QString &value, const QString &param)
{
	// The name has to follow the start of the value or a semicolon. In `form-data; filename="b";
	// name="a"` a search for "name" therefore skips "filename" and finds "a". Group 1 is the whole
	// value and group 2 the text between quotes.
	const QRegularExpression pattern(
		QStringLiteral("(?:^|;)\\s*%1=(\"([^\"]*)\"|[^;]*)").arg(QRegularExpression::escape(param)));
	const QRegularExpressionMatch match = pattern.match(value);
	if (!match.hasMatch())
		return {};
	// A quoted value keeps its inner spaces, while an unquoted one runs to the next semicolon and
	// is trimmed.
	return match.captured(1).startsWith('"') ? match.captured(2) : match.captured(1).trimmed();
}

// The parts of a multipart/form-data body; empty when it is none or broken.
QList<FormPart> multipartParts(const QByteArray &contentType, const QByteArray &body)
{
	// Only this check ignores case. The boundary is read from the original header, because its
	// letters must match the body exactly.
	if (!contentType.toLower().startsWith("multipart/form-data"))
		return {};
	const QString boundary = headerParam(QString::fromLatin1(contentType), "boundary");
	if (boundary.isEmpty())
		return {};
	const QByteArray delimiter = "--" + boundary.toLatin1();
	QList<FormPart> parts;
	// Starts at the first delimiter, so text in front of it is skipped.
	qsizetype at = body.indexOf(delimiter);
	while (at >= 0) {
		at += delimiter.size();
		// Two dashes after a delimiter close the body. This is the one way out that returns the
		// parts; a body that stops without the closing mark gives an empty list, even when earlier
		// parts were complete.
		if (body.mid(at, 2) == "--")
			return parts;
		if (body.mid(at, 2) != "\r\n")
			return {};
		at += 2;
		// Both positions are searched from the start of the part. A header end found behind the
		// next delimiter belongs to a later part, so this part has no blank line and the body
		// counts as broken.
		const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
		const qsizetype next = body.indexOf("\r\n" + delimiter, at);
		if (headEnd < 0 || next < 0 || headEnd > next)
			return {};
		FormPart part;
		// Splitting at the line feed leaves a carriage return on each line, which trimmed() takes
		// off. Lines without a colon, or starting with one, are passed over.
		for (const QByteArray &line : body.mid(at, headEnd - at).split('\n')) {
			const qsizetype colon = line.indexOf(':');
			if (colon <= 0)
				continue;
			const QByteArray name = line.left(colon).trimmed().toLower();
			const QByteArray value = line.mid(colon + 1).trimmed();
			if (name == "content-disposition") {
				part.name = headerParam(QString::fromUtf8(value), "name");
				part.fileName = headerParam(QString::fromUtf8(value), "filename");
			} else if (name == "content-type") {
				part.contentType = value;
			}
		}
		// The blank line's four bytes are left out at the front. With headEnd at 50 and next at 60
		// the data is the 6 bytes from 54; with next at 54 it is empty.
		part.data = body.mid(headEnd + 4, next - headEnd - 4);
		parts << part;
		// Steps over the line break in front of the delimiter, which belongs to the delimiter and
		// not to the data, so the loop again stands on the dashes.
		at = next + 2;
	}
	// Reached only when no delimiter was found at all.
	return {};
}

// "snippet, status" gives "snippet" and "status". An absent or empty parameter gives an empty
// list, which dispatch() answers with a 400.
QStringList partsOf(const QString &part)
{
	QStringList parts;
	for (const QString &piece : part.split(',', Qt::SkipEmptyParts))
		parts << piece.trimmed();
	return parts;
}

// A resource with only the asked parts.
QJsonObject withParts(const QJsonObject &resource, const QStringList &parts)
{
	// Kind and etag go out whatever was asked, and so does the id when the resource has one. A
	// part the resource lacks is left out without an error.
	QJsonObject out{{"kind", resource.value("kind")}, {"etag", resource.value("etag")}};
	if (resource.contains("id"))
		out["id"] = resource.value("id");
	for (const QString &part : parts)
		if (part != "id" && resource.contains(part))
			out[part] = resource.value(part);
	return out;
}

// Merges nested objects key by key and lets any other value replace the old one. {"a": {"x": 1,
// "y": 2}} with {"a": {"y": 3}} gives {"a": {"x": 1, "y": 3}}. Arrays are replaced whole, and a
// null is stored as null, unlike in seeded().
QJsonObject merged(QJsonObject into, const QJsonObject &from)
{
	for (auto it = from.begin(); it != from.end(); ++it) {
		if (it->isObject() && into.value(it.key()).isObject())
			into[it.key()] = merged(into.value(it.key()).toObject(), it->toObject());
		else
			into[it.key()] = *it;
	}
	return into;
}

} // namespace

// The state and the request handlers. Only handle() and onPublish() take the mutex; the other
// methods that use the maps expect their caller to hold it. The mutex is not recursive, so taking
// it again in one of them would deadlock.
struct FakeYoutube::Impl {
	// A stored resource with all its parts; withParts() cuts it down when it is sent. Handlers
	// compare the channel with that of the bearer, so another channel's resource looks like a
	// missing one.
	struct Owned {
		QString channel;
		QJsonObject resource;
	};
	// What is known of one channel's sign-in. Tokens are only ever added, so an access token stays
	// valid after a refresh, and the expiry told to the client is not enforced.
	struct ChannelState {
		YoutubeChannel channel;
		QSet<QString> tokens;
		// Access tokens to hand out first, in order, before any are made up.
		QStringList nextTokens;
		// Counts only the tokens made up here, not those taken from nextTokens. It numbers them,
		// so each made-up token of a channel is new.
		int refreshes = 0;
	};
	// An authorization code, until the token endpoint takes it.
	struct Grant {
		// The values the authorize request carried. The exchange has to repeat the redirect and
		// client id, and prove the challenge.
		QString channel;
		QString challenge;
		QString redirect;
		QString clientId;
	};

	ServerThread server;
	Ingest *ingest = nullptr;
	// The handle from Ingest::listen(), or 0 when nothing is registered.
	int listener = 0;

	// Mutable, so that the const getters can lock it.
	mutable std::mutex mutex;
	QString clientId = "fake-youtube-client-id";
	QByteArray clientSecret = "fake-youtube-client-secret";
	// Compared only when a request has a "key" parameter; a request without one passes.
	QString apiKey;
	// A negative value leaves "expires_in" out of the token answers.
	int expiresIn = 3600;
	QMap<QString, ChannelState> channels;
	// A queue for each route, written as handle() writes it, such as "GET /videos".
	QMap<QString, QList<Fault>> faults;
	QList<SeenRequest> seen;
	// Things a client must not do, noted as text. Noting a leaked secret does not change the
	// answer to the request.
	QStringList violations;
	QMap<QString, Owned> broadcasts;
	// Creation order, which the map cannot give because it sorts by random ids. Each id here must
	// also be in broadcasts, so both are changed together.
	QStringList broadcastOrder;
	QMap<QString, Owned> streams;
	QMap<QString, Owned> videos;
	// The keys of started publishes that matched a stream, with one entry for each start, so a key
	// can repeat.
	QStringList published;
	int serial = 0;
	QMap<QString, QByteArray> thumbnails; // video id -> the picture set last
	// Goes into the picture URLs and the etag, so setting a thumbnail again gives a new URL.
	int thumbnailSerial = 0;
	// stream id -> the health statuses its next listings report, in turn
	QMap<QString, QStringList> scriptedHealth;
	QString signInChannel;
	GoogleSignIn signIn = GoogleSignIn::Consent;
	QMap<QString, Grant> grants;
	QStringList challenges;

	QString base() const { return server.baseUrl(); }

	// ---- the frame: record, faults, credentials ----

	// path: after the API base, or the token path.
	QHttpServerResponse handle(const QString &path, const QHttpServerRequest &request)
	{
		SeenRequest seenRequest;
		// This text is the key for everything that follows: the faults, the dispatch table and the
		// recorded requests.
		seenRequest.route = methodName(request.method()) + " " + path;
		seenRequest.query = QUrlQuery(request.url());
		// Header names are lower-cased, so the lookups below can use fixed names. A repeated
		// header becomes one value joined with ", ".
		for (const auto &[name, value] : request.headers()) {
			const QString key = QString::fromLatin1(name).toLower();
			auto it = seenRequest.headers.find(key);
			if (it == seenRequest.headers.end())
				seenRequest.headers.insert(key, value);
			else
				*it += ", " + value;
		}
		seenRequest.body = request.body();
		// A body that is not a JSON object, such as a form or a picture, leaves the json field
		// unset. Handlers then see missing fields and answer with their usual 400.
		const QJsonDocument document = QJsonDocument::fromJson(seenRequest.body);
		if (document.isObject())
			seenRequest.json = document.object();
		seenRequest.parts = multipartParts(seenRequest.headers.value("content-type"), seenRequest.body);

		// A copy, since the queued fault can be counted down and removed before this one is used.
		Fault fault;
		bool faulted = false;
		{
			// The lock is held only to check the request and take a fault. It is released before
			// the delay, so tests and other threads can reach the state meanwhile.
			std::lock_guard lock(mutex);
			checkSecrets(seenRequest);
			auto it = faults.find(seenRequest.route);
			if (it != faults.end() && !it->isEmpty()) {
				fault = it->first();
				faulted = true;
				// A fault with times 2 goes to 1 on the first request and is removed on the
				// second. With times at 0 or less it is never removed, so it also holds back any
				// fault queued behind it.
				if (fault.times > 0 && --it->first().times == 0)
					it->removeFirst();
			}
		}
		if (faulted && fault.delayMs > 0)
			QThread::msleep(fault.delayMs);

		Answer answer;
		{
			std::lock_guard lock(mutex);
			// A fault with only a delay is not scripted in this sense: the request is dispatched
			// after the wait and gets its real answer.
			const bool scripted = faulted && (fault.status || fault.notJson || !fault.body.isNull());
			if (scripted)
				answer = faultAnswer(fault);
			else
				answer = dispatch(seenRequest);
			// Requests are recorded once answered, so the list follows the order of the answers
			// and holds the status sent. A delayed request can come after one that arrived later.
			seenRequest.status = answer.status;
			seen << seenRequest;
		}
		return answer.response();
	}

	// Methods without a case share "OTHER", which no route in dispatch() uses.
	static QString methodName(QHttpServerRequest::Method method)
	{
		switch (method) {
		case QHttpServerRequest::Method::Get:
			return "GET";
		case QHttpServerRequest::Method::Post:
			return "POST";
		case QHttpServerRequest::Method::Put:
			return "PUT";
		case QHttpServerRequest::Method::Delete:
			return "DELETE";
		default:
			return "OTHER";
		}
	}

	// The first match wins: notJson gives an HTML page with status 200, even if a status was set;
	// then a raw body, with 200 when no status is given; then an API error. The last case always
	// has a status, because handle() comes here only when one of the three is set.
	static Answer faultAnswer(const Fault &fault)
	{
		if (fault.notJson)
			return {200, {}, "<html><body>Service Unavailable</body></html>", "text/html; charset=UTF-8"};
		if (!fault.body.isNull())
			return {fault.status ? fault.status : 200, {}, fault.body};
		return apiError(fault.status, fault.reason.isEmpty() ? "backendError" : fault.reason,
				"Scripted failure.");
	}

	void checkSecrets(const SeenRequest &request)
	{
		const bool token = request.route.endsWith(k_token_path);
		// Every text contains the empty one, so without this check a client with no secret would
		// be reported on each request.
		if (!clientSecret.isEmpty()) {
			// Compared in decoded form, so a percent-encoded secret in the query is found too.
			if (request.query.toString(QUrl::FullyDecoded).contains(QString::fromUtf8(clientSecret)))
				violations << request.route + ": the client secret in the URL";
			for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
				if (it->contains(clientSecret))
					violations << request.route + ": the client secret in the header " + it.key();
			// The token endpoint is the one place where the secret belongs in the body.
			if (!token && request.body.contains(clientSecret))
				violations << request.route + ": the client secret in the body";
		}
		if (token && request.headers.contains("authorization"))
			violations << request.route + ": a bearer sent to the token endpoint";
	}

	// The channel whose token the bearer is; empty when none.
	QString channelOf(const SeenRequest &request) const
	{
		// The scheme is matched with its case and one space, and the token is what follows those 7
		// characters.
		const QByteArray header = request.headers.value("authorization");
		if (!header.startsWith("Bearer "))
			return {};
		const QString token = QString::fromUtf8(header.mid(7));
		// Goes through all channels, so tokens have to differ between them; with a shared token
		// the first channel by id would win.
		for (auto it = channels.cbegin(); it != channels.cend(); ++it)
			if (it->tokens.contains(token))
				return it.key();
		return {};
	}

	// The checks run in a fixed order: routes without a bearer, then the bearer, the API key,
	// routes without "part", the parts, and last the route itself. An unknown route with no "part"
	// therefore gets a 400 and not a 404.
	Answer dispatch(SeenRequest &request)
	{
		if (request.route == QStringLiteral("POST ") + k_token_path)
			return token(request);
		if (request.route == QStringLiteral("GET ") + k_authorize_path)
			return authorize(request);
		if (request.route == QStringLiteral("GET ") + k_picture_path)
			return picture();
		// Written to the request that handle() records, so tests can see which channel asked.
		// Requests answered by a scripted fault do not get this far.
		request.channelId = channelOf(request);
		if (request.channelId.isEmpty())
			return apiError(
				401, "authError",
				"Request had invalid authentication credentials. Expected OAuth 2 access token, "
				"login cookie or other valid authentication credential.",
				"global");
		if (request.query.hasQueryItem("key") && request.param("key") != apiKey)
			return apiError(400, "keyInvalid", "API key not valid. Please pass a valid API key.", "global");

		// An upload names its video in the query and has no "part", so it has to branch off before
		// the check below.
		if (request.route == QStringLiteral("POST ") + k_thumbnail_path)
			return setThumbnail(request);

		const QString &route = request.route;
		// A deletion names no parts.
		if (route == "DELETE /liveStreams")
			return deleteStream(request, {});
		const QStringList parts = partsOf(request.param("part"));
		if (parts.isEmpty())
			return apiError(400, "required", "'part' is required.", "global");
		// Static, so it is shared by all instances. The instance is therefore passed as the first
		// argument; a captured "this" would tie the table to the first server that used it.
		static const QMap<QString, std::function<Answer(Impl *, const SeenRequest &, const QStringList &)>>
			table = {
				{"GET /liveBroadcasts", &Impl::listBroadcasts},
				{"POST /liveBroadcasts", &Impl::insertBroadcast},
				{"PUT /liveBroadcasts", &Impl::updateBroadcast},
				{"POST /liveBroadcasts/bind", &Impl::bind},
				{"POST /liveBroadcasts/transition", &Impl::transition},
				{"GET /liveStreams", &Impl::listStreams},
				{"POST /liveStreams", &Impl::insertStream},
				{"GET /videos", &Impl::listVideos},
				{"PUT /videos", &Impl::updateVideo},
				{"GET /videoCategories", &Impl::listCategories},
				{"GET /channels", &Impl::listChannels},
			};
		// For an unknown route value() returns an empty function, which tests as false.
		const auto handler = table.value(route);
		if (!handler)
			return apiError(404, "notFound", "Not Found", "global");
		return handler(this, request, parts);
	}

	// ---- token endpoint ----

	Answer token(const SeenRequest &request)
	{
		// Clients have to send a form. A JSON body is refused before any field is read.
		if (!request.headers.value("content-type").startsWith("application/x-www-form-urlencoded"))
			return tokenError(400, "invalid_request", "Bad Request");
		const FormFields form = decodeForm(request.body);
		// Branches off before the client check below, since exchangeCode() checks the client
		// against the grant and has its own rule for an empty secret.
		if (form.value("grant_type") == QLatin1String("authorization_code"))
			return exchangeCode(form);
		if (form.value("grant_type") != QLatin1String("refresh_token"))
			return tokenError(400, "unsupported_grant_type",
					  "Invalid grant_type: " + form.value("grant_type"));
		if (form.value("client_id") != clientId || form.value("client_secret").toUtf8() != clientSecret)
			return tokenError(401, "invalid_client", "Unauthorized");
		for (auto it = channels.begin(); it != channels.end(); ++it) {
			// A form without a refresh_token reads as empty and would match a channel that has
			// none, so those channels are skipped first.
			if (it->channel.refreshToken.isEmpty() ||
			    it->channel.refreshToken != form.value("refresh_token"))
				continue;
			// A queued token is used up first. Otherwise one is made up from the channel id and
			// counter, such as "ya29.fake-UC1-1" and then "ya29.fake-UC1-2" for a channel "UC1".
			const QString access =
				it->nextTokens.isEmpty()
					? QStringLiteral("ya29.fake-%1-%2").arg(it.key()).arg(++it->refreshes)
					: it->nextTokens.takeFirst();
			// From here on channelOf() accepts the token. Earlier ones stay in the set.
			it->tokens.insert(access);
			QJsonObject answer{{"access_token", access},
					   {"scope", "https://www.googleapis.com/auth/youtube"},
					   {"token_type", "Bearer"}};
			if (expiresIn >= 0)
				answer["expires_in"] = expiresIn;
			return {200, answer};
		}
		return tokenError(400, "invalid_grant", "Bad Request");
	}

	// ---- Google's sign-in for installed apps ----

	// What Google checks before it shows its consent page: a page of its
	// own (no redirect) when the request is not one it takes.
	Answer authorize(const SeenRequest &request)
	{
		// Notes the reason as a violation and answers with a page, without redirecting, so the
		// client's listener hears nothing. Only the listed reason tells a test what was wrong.
		const auto refuse = [this](const QString &why) {
			violations << "GET " + QString(k_authorize_path) + ": " + why;
			return Answer{400, {}, "<html><body>Error 400: invalid_request</body></html>", "text/html"};
		};
		static const QRegularExpression loopback(R"(^http://127\.0\.0\.1:\d{1,5}(/.*)?$)");
		const QString redirect = request.param("redirect_uri");
		if (request.param("client_id") != clientId)
			return refuse("another client_id");
		if (!loopback.match(redirect).hasMatch())
			return refuse("a redirect_uri that is not the loopback: " + redirect);
		if (request.param("response_type") != "code")
			return refuse("response_type " + request.param("response_type"));
		if (request.param("code_challenge_method") != "S256")
			return refuse("code_challenge_method " + request.param("code_challenge_method"));
		// A SHA-256 has 256 bits, and at 6 bits a character that takes 43 characters without
		// padding.
		static const QRegularExpression challengeShape(R"(^[A-Za-z0-9_-]{43}$)");
		const QString challenge = request.param("code_challenge");
		if (!challengeShape.match(challenge).hasMatch())
			return refuse("a code_challenge that is not a SHA-256 in base64url");
		const QString state = request.param("state");
		// The state has to be there and be at least 16 characters long.
		if (state.size() < 16)
			return refuse("no state");
		if (!request.param("scope").split(' ').contains("https://www.googleapis.com/auth/youtube"))
			return refuse("no YouTube scope");
		// The user who never answers: a page and no redirect, but no violation either. A sign-in
		// channel that was never added ends here too, so setSignIn() needs a channel known from
		// addChannel().
		if (signIn == GoogleSignIn::NoAnswer || !channels.contains(signInChannel))
			return {200, {}, "<html><body>Choose an account</body></html>", "text/html"};

		QUrlQuery back;
		// Each value is percent-encoded before it is added, so an "&" or "=" inside a scope or
		// state cannot split the query.
		const auto put = [&back](const QString &key, const QString &value) {
			back.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
		};
		// A refusal sends back only the error and the state; no code is made.
		if (signIn == GoogleSignIn::Deny) {
			put("error", "access_denied");
		} else {
			// Google's codes carry "/", which the redirect must keep.
			const QString code = "4/0fake-" + randomPart(24);
			// The code is worth something only together with these values, which exchangeCode()
			// compares with the form.
			grants.insert(code, {signInChannel, challenge, redirect, clientId});
			challenges << challenge;
			put("code", code);
			put("scope", request.param("scope"));
		}
		// A forged state comes with a code that would work, so the client has to notice the state
		// itself. In the other cases its own state is returned unchanged.
		put("state", signIn == GoogleSignIn::ForgedState ? "forged-" + randomPart(20) : state);
		QUrl target(redirect);
		// Replaces any query the redirect address had. The strict mode takes the encoded text as
		// it stands.
		target.setQuery(back.query(QUrl::FullyEncoded), QUrl::StrictMode);
		// The body is empty but not null, so no JSON is sent with the redirect.
		Answer answer{302, {}, "", "text/html"};
		answer.location = target.toString(QUrl::FullyEncoded).toUtf8();
		return answer;
	}

	// RFC 7636 S256 against the challenge the authorize request carried.
	Answer exchangeCode(const FormFields &form)
	{
		// The code is removed only after every check has passed. A try with a wrong verifier or
		// redirect leaves it valid for another.
		const auto grant = grants.constFind(form.value("code"));
		if (grant == grants.cend())
			return tokenError(400, "invalid_grant", "Malformed auth code.");
		// With no client secret set, the form's secret is not looked at, as for a public client.
		// The refresh in token() compares it even then.
		if (form.value("client_id") != grant->clientId ||
		    (!clientSecret.isEmpty() && form.value("client_secret").toUtf8() != clientSecret))
			return tokenError(401, "invalid_client", "Unauthorized");
		if (form.value("redirect_uri") != grant->redirect)
			return tokenError(400, "redirect_uri_mismatch", "Bad Request");
		// The hash is encoded as the client encoded its challenge: URL alphabet, no padding. Any
		// other form would never match.
		const QByteArray verified =
			QCryptographicHash::hash(form.value("code_verifier").toLatin1(), QCryptographicHash::Sha256)
				.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
		// A verifier shorter than 43 characters fails even when its hash is right.
		if (form.value("code_verifier").size() < 43 || QString::fromLatin1(verified) != grant->challenge)
			return tokenError(400, "invalid_grant", "Invalid code verifier.");
		// Copied because removing the code invalidates the iterator, and the channel is still
		// needed below.
		const Grant used = *grant;
		// A code is good once.
		grants.remove(form.value("code"));
		ChannelState &state = channels[used.channel];
		const QString access =
			state.nextTokens.isEmpty()
				? QStringLiteral("ya29.fake-%1-%2").arg(used.channel).arg(++state.refreshes)
				: state.nextTokens.takeFirst();
		state.tokens.insert(access);
		// The first sign-in of a channel without a refresh token gives it one. It is kept, so
		// later sign-ins return the same token and token() accepts it.
		if (state.channel.refreshToken.isEmpty())
			state.channel.refreshToken = "1//fake-refresh-" + randomPart(16);
		QJsonObject answer{{"access_token", access},
				   {"refresh_token", state.channel.refreshToken},
				   {"scope", "https://www.googleapis.com/auth/youtube"},
				   {"token_type", "Bearer"}};
		if (expiresIn >= 0)
			answer["expires_in"] = expiresIn;
		return {200, answer};
	}

	// Answers only for the bearer's own channel, so "mine" must be "true" and there is exactly one
	// item.
	Answer listChannels(const SeenRequest &request, const QStringList &parts)
	{
		if (request.param("mine") != "true")
			return apiError(400, "missingRequiredParameter", "No filter selected.", "youtube.parameter");
		const YoutubeChannel &channel = channels.value(request.channelId).channel;
		const QString picture = base() + k_picture_path + "?channel=" + channel.id;
		// The side appears in the JSON and the URL, but picture() ignores the query and sends the
		// same 88 by 88 image for every size.
		const auto thumbnail = [&picture](int side) {
			return QJsonObject{
				{"url", picture + "&s=" + QString::number(side)}, {"width", side}, {"height", side}};
		};
		QJsonObject item{{"kind", "youtube#channel"}, {"etag", randomPart(12)}, {"id", channel.id}};
		// A channel added without a title shows its id instead.
		if (parts.contains("snippet"))
			item["snippet"] = QJsonObject{{"title", channel.title.isEmpty() ? channel.id : channel.title},
						      {"description", ""},
						      {"thumbnails", QJsonObject{{"default", thumbnail(88)},
										 {"medium", thumbnail(240)},
										 {"high", thumbnail(800)}}}};
		return {200, QJsonObject{{"kind", "youtube#channelListResponse"},
					 {"pageInfo", QJsonObject{{"totalResults", 1}, {"resultsPerPage", 5}}},
					 {"items", QJsonArray{item}}}};
	}

	// Makes a PNG of one colour, which a test can compare with pictureSize() and pictureColour().
	static Answer picture()
	{
		QImage image(FakeYoutube::pictureSize(), QImage::Format_RGB32);
		image.fill(k_picture_colour);
		QByteArray png;
		QBuffer buffer(&png);
		buffer.open(QIODevice::WriteOnly);
		image.save(&buffer, "PNG");
		return {200, {}, png, "image/png"};
	}

	// ---- thumbnails ----

	// One part "name" with a PNG or JPEG picture for the video of "videoId".
	Answer setThumbnail(const SeenRequest &request)
	{
		const QString id = request.param("videoId");
		if (id.isEmpty())
			return apiError(400, "required", "Required parameter: videoId", "global");
		// An unknown video and another channel's video get the same 404.
		auto video = videos.find(id);
		if (video == videos.end() || video->channel != request.channelId)
			return apiError(404, "videoNotFound",
					"The video that you are trying to update cannot be found.");
		const auto part = std::find_if(request.parts.cbegin(), request.parts.cend(),
					       [](const FormPart &each) { return each.name == "name"; });
		if (part == request.parts.cend() || part->data.isEmpty())
			return apiError(400, "mediaBodyRequired", "The request does not include the image content.");
		// Judged by the first bytes alone; the type the part declares is not looked at.
		const bool png = part->data.startsWith("\x89PNG\r\n\x1a\n");
		const bool jpeg = part->data.startsWith("\xff\xd8\xff");
		if (!png && !jpeg)
			return apiError(400, "invalidImage", "The provided image content is invalid.");
		// Exactly 2,097,152 bytes pass, and one more is refused with a 413.
		if (part->data.size() > k_thumbnail_max_bytes)
			return apiError(413, "mediaBodyTooLarge", "The image is larger than 2 MB.");
		// Keeps the bytes for thumbnail() and replaces an earlier picture. The thumbnail addresses
		// stored in the broadcast are not changed.
		thumbnails.insert(id, part->data);
		// "%1" stays open here and is filled with the size's name below.
		const QString thumbs = base() + "/vi/" + id + "/%1.jpg?sqp=" + QString::number(++thumbnailSerial);
		auto thumb = [&](const char *name, int w, int h) {
			return QJsonObject{{"url", thumbs.arg(name)}, {"width", w}, {"height", h}};
		};
		return {200, QJsonObject{{"kind", "youtube#thumbnailSetResponse"},
					 {"etag", "t-" + id + "-" + QString::number(thumbnailSerial)},
					 {"items", QJsonArray{QJsonObject{{"default", thumb("default", 120, 90)},
									  {"medium", thumb("mqdefault", 320, 180)},
									  {"high", thumb("hqdefault", 480, 360)}}}}}};
	}

	// ---- liveBroadcasts ----

	QJsonObject newVideo(const QString &id, const QString &channel, const QJsonObject &snippet,
			     const QJsonObject &status) const
	{
		// The video that comes with a broadcast. Title, description, privacy and start time are
		// taken from it, while the category "20" and "embeddable" false are fixed starting values
		// that updateVideo() can change.
		return QJsonObject{
			{"kind", "youtube#video"},
			{"etag", "v-" + id},
			{"id", id},
			{"snippet", QJsonObject{{"publishedAt", nowText()},
						{"channelId", channel},
						{"title", snippet.value("title")},
						{"description", snippet.value("description").toString()},
						{"categoryId", "20"},
						{"liveBroadcastContent", "upcoming"}}},
			{"status",
			 QJsonObject{{"uploadStatus", "uploaded"},
				     {"privacyStatus", status.value("privacyStatus")},
				     {"embeddable", false},
				     {"madeForKids", status.value("selfDeclaredMadeForKids").toBool()},
				     {"selfDeclaredMadeForKids", status.value("selfDeclaredMadeForKids").toBool()}}},
			{"liveStreamingDetails",
			 QJsonObject{{"scheduledStartTime", snippet.value("scheduledStartTime")}}}};
	}

	// Returns no value when all is well. A missing field passes, because an update need not name
	// it; a value that is not a string reads as empty and is refused.
	static std::optional<Answer> checkPrivacy(const QJsonObject &status)
	{
		if (status.contains("privacyStatus") && !k_privacy.contains(status.value("privacyStatus").toString()))
			return apiError(400, "invalidPrivacyStatus", "Invalid privacy status.");
		return std::nullopt;
	}

	static std::optional<Answer> checkContentDetails(const QJsonObject &details)
	{
		if (details.contains("latencyPreference") &&
		    !k_latency.contains(details.value("latencyPreference").toString()))
			return apiError(400, "invalidLatencyPreferenceOptions", "Invalid latency preference.");
		return std::nullopt;
	}

	Answer insertBroadcast(const SeenRequest &request, const QStringList &parts)
	{
		// A section counts only when "part" names it. A title in the body without "snippet" in
		// "part" ends as titleRequired.
		const QJsonObject snippet =
			parts.contains("snippet") ? request.json.value("snippet").toObject() : QJsonObject();
		const QJsonObject status =
			parts.contains("status") ? request.json.value("status").toObject() : QJsonObject();
		const QJsonObject details = parts.contains("contentDetails")
						    ? request.json.value("contentDetails").toObject()
						    : QJsonObject();
		const QString title = snippet.value("title").toString();
		if (title.trimmed().isEmpty())
			return apiError(400, "titleRequired", "The live broadcast must have a title.");
		// Counted in UTF-16 units: 100 pass and 101 do not.
		if (title.size() > 100)
			return apiError(400, "invalidTitle", "The title is too long.");
		if (!snippet.contains("scheduledStartTime"))
			return apiError(400, "scheduledStartTimeRequired", "The scheduled start time is required.");
		if (!QDateTime::fromString(snippet.value("scheduledStartTime").toString(), Qt::ISODate).isValid())
			return apiError(400, "invalidScheduledStartTime", "The scheduled start time is invalid.");
		if (!status.contains("privacyStatus"))
			return apiError(400, "privacyStatusRequired", "The privacy status is required.");
		if (auto error = checkPrivacy(status))
			return *error;
		if (auto error = checkContentDetails(details))
			return *error;

		// 2 and 9 characters make 11, the length of a YouTube video id, which this also is.
		const QString id = "yb" + randomPart(9);
		const QString thumbs = base() + "/vi/" + id + "/";
		auto thumb = [&](const char *name, int w, int h) {
			return QJsonObject{{"url", thumbs + name}, {"width", w}, {"height", h}};
		};
		const bool kids = status.value("selfDeclaredMadeForKids").toBool();
		// The defaults for what the client leaves out. They are merged with its details below, so
		// sending only "enableMonitorStream" keeps the delay and the embed code.
		QJsonObject contentDetails{
			{"monitorStream",
			 QJsonObject{{"enableMonitorStream", true},
				     {"broadcastStreamDelayMs", 0},
				     {"embedHtml", "<iframe src=\"" + base() + "/embed/" + id + "\"></iframe>"}}},
			{"enableEmbed", true},
			{"enableDvr", true},
			{"enableContentEncryption", false},
			{"startWithSlate", false},
			{"recordFromStart", true},
			{"enableClosedCaptions", false},
			{"closedCaptionsType", "closedCaptionsDisabled"},
			{"enableLowLatency", false},
			{"latencyPreference", "normal"},
			{"projection", "rectangular"},
			{"enableAutoStart", false},
			{"enableAutoStop", false}};
		contentDetails = merged(contentDetails, details);
		const QString channel = request.channelId;
		// Built from named fields, so other fields in the client's snippet and status are dropped.
		// It starts as "created", and binding a stream makes it "ready".
		const QJsonObject resource{
			{"kind", "youtube#liveBroadcast"},
			{"etag", "b-" + id},
			{"id", id},
			{"snippet",
			 QJsonObject{{"publishedAt", nowText()},
				     {"channelId", channel},
				     {"title", title},
				     {"description", snippet.value("description").toString()},
				     {"thumbnails", QJsonObject{{"default", thumb("default_live.jpg", 120, 90)},
								{"medium", thumb("mqdefault_live.jpg", 320, 180)},
								{"high", thumb("hqdefault_live.jpg", 480, 360)}}},
				     {"scheduledStartTime", snippet.value("scheduledStartTime")},
				     {"isDefaultBroadcast", false},
				     {"liveChatId", "chat-" + id}}},
			{"status", QJsonObject{{"lifeCycleStatus", "created"},
					       {"privacyStatus", status.value("privacyStatus")},
					       {"recordingStatus", "notRecording"},
					       {"madeForKids", kids},
					       {"selfDeclaredMadeForKids", kids}}},
			{"contentDetails", contentDetails}};
		// The broadcast, its place in the order and its video belong together under one id. Lists,
		// video updates and removal all count on that.
		broadcasts.insert(id, {channel, resource});
		broadcastOrder << id;
		videos.insert(id, {channel, newVideo(id, channel, resource.value("snippet").toObject(),
						     resource.value("status").toObject())});
		return {200, withParts(resource, parts)};
	}

	// A list sent whole, on one page and without page tokens.
	QJsonObject listOf(const char *kind, const QJsonArray &items) const
	{
		return QJsonObject{
			{"kind", kind},
			{"etag", "list-" + QString::number(items.size())},
			{"pageInfo", QJsonObject{{"totalResults", items.size()}, {"resultsPerPage", items.size()}}},
			{"items", items}};
	}

	// ---- list routes and seeds: broadcasts by state and page, categories ----

	static bool inState(const QString &filter, const QString &lifeCycle)
	{
		if (filter == "all")
			return true;
		// A broadcast in testing still counts as upcoming. A state outside these groups, as
		// FakeYoutube::setLifeCycle() can set, is listed only under "all".
		if (filter == "upcoming")
			return lifeCycle == "created" || lifeCycle == "ready" || lifeCycle == "testing";
		if (filter == "active")
			return lifeCycle == "live";
		if (filter == "completed")
			return lifeCycle == "complete";
		return false;
	}

	// Page tokens are opaque to clients; here they carry the offset.
	static QString pageToken(int offset)
	{
		// Offset 5 becomes "page:5" and then "cGFnZTo1".
		return QString::fromLatin1(
			QByteArray("page:" + QByteArray::number(offset))
				.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
	}

	// No token means the first page. No value means the token was not made by pageToken(), which
	// the caller answers with a 400.
	static std::optional<int> pageOffset(const QString &token)
	{
		if (token.isEmpty())
			return 0;
		// Decoding alone would let some stray text through, so the prefix and the number are both
		// checked.
		const QByteArray text = QByteArray::fromBase64(
			token.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
		if (!text.startsWith("page:"))
			return std::nullopt;
		bool ok = false;
		const int offset = text.mid(5).toInt(&ok);
		return ok && offset >= 0 ? std::optional<int>(offset) : std::nullopt;
	}

	// One page of a list, with YouTube's page information and tokens.
	QJsonObject pageOf(const char *kind, const QJsonArray &all, int offset, int max) const
	{
		// With 12 items, a page size of 5 and offset 5 this takes items 5 to 9. The next token
		// then carries 10 and the previous one 0. An offset past the end gives an empty page.
		QJsonArray items;
		for (int i = offset; i < all.size() && items.size() < max; ++i)
			items << all[i];
		QJsonObject page{{"kind", kind},
				 {"etag", "list-" + QString::number(all.size()) + "-" + QString::number(offset)},
				 {"pageInfo", QJsonObject{{"totalResults", all.size()}, {"resultsPerPage", max}}},
				 {"items", items}};
		if (offset + max < all.size())
			page["nextPageToken"] = pageToken(offset + max);
		// An offset smaller than the page size goes back to 0 and not below it.
		if (offset > 0)
			page["prevPageToken"] = pageToken(std::max(0, offset - max));
		return page;
	}

	Answer listBroadcasts(const SeenRequest &request, const QStringList &parts)
	{
		const QStringList ids = request.param("id").split(',', Qt::SkipEmptyParts);
		const QString filter = request.param("broadcastStatus");
		// At least one of id, broadcastStatus and mine is needed. Id and broadcastStatus exclude
		// each other, but mine may go with either.
		if (ids.isEmpty() && filter.isEmpty() && request.param("mine") != "true")
			return apiError(400, "incompatibleParameters", "One filter is required.");
		if (!ids.isEmpty() && !filter.isEmpty())
			return apiError(400, "incompatibleParameters", "Only one filter may be given.");
		if (!filter.isEmpty() && !QStringList{"all", "upcoming", "active", "completed"}.contains(filter))
			return apiError(400, "invalidValue", "Invalid broadcastStatus.");
		// 5 when not given, and kept from 0 to 50, so 200 becomes 50. Text that is no number reads
		// as 0.
		const int max = std::clamp(
			request.query.hasQueryItem("maxResults") ? request.param("maxResults").toInt() : 5, 0, 50);
		const std::optional<int> offset = pageOffset(request.param("pageToken"));
		if (!offset)
			return apiError(400, "invalidPageToken", "The page token is not valid.");
		QJsonArray matched;
		for (const QString &id : broadcastOrder) {
			// The id has to be in the map, since this operator would add an empty entry for a
			// missing one.
			const Owned &owned = broadcasts[id];
			if (owned.channel != request.channelId)
				continue;
			if (!ids.isEmpty() && !ids.contains(id))
				continue;
			if (!filter.isEmpty() && !inState(filter, lifeCycle(owned.resource)))
				continue;
			matched << withParts(owned.resource, parts);
		}
		// Paged after filtering, so the total and the offsets count only matching broadcasts.
		return {200, pageOf("youtube#liveBroadcastListResponse", matched, *offset, max)};
	}

	// What the category list answers; setCategories() can replace it. updateVideo() checks against
	// k_categories instead, so replacing this list does not change which categories a video may
	// have.
	QJsonArray categories = defaultCategories();

	// YouTube's categories of the US region, in its order.
	static QJsonArray defaultCategories()
	{
		// The rows marked false are listed but cannot be given to a video, and they are the ones
		// k_categories leaves out.
		const QList<std::tuple<const char *, const char *, bool>> table = {
			{"1", "Film & Animation", true},
			{"2", "Autos & Vehicles", true},
			{"10", "Music", true},
			{"15", "Pets & Animals", true},
			{"17", "Sports", true},
			{"18", "Short Movies", false},
			{"19", "Travel & Events", true},
			{"20", "Gaming", true},
			{"21", "Videoblogging", false},
			{"22", "People & Blogs", true},
			{"23", "Comedy", true},
			{"24", "Entertainment", true},
			{"25", "News & Politics", true},
			{"26", "Howto & Style", true},
			{"27", "Education", true},
			{"28", "Science & Technology", true},
			{"29", "Nonprofits & Activism", true},
			{"30", "Movies", false},
			{"43", "Shows", false},
			{"44", "Trailers", false},
		};
		QJsonArray items;
		for (const auto &[id, title, assignable] : table)
			items << QJsonObject{{"kind", "youtube#videoCategory"},
					     {"etag", QStringLiteral("c-") + id},
					     {"id", id},
					     {"snippet", QJsonObject{{"title", title},
								     {"assignable", assignable},
								     {"channelId", "UCBR8-60-B28hp2BmDPdntcQ"}}}};
		return items;
	}

	Answer listCategories(const SeenRequest &request, const QStringList &parts)
	{
		const QStringList ids = request.param("id").split(',', Qt::SkipEmptyParts);
		const QString region = request.param("regionCode");
		// True when both are given or both are missing, and either is refused.
		if (ids.isEmpty() == region.isEmpty())
			return apiError(400, "missingRequiredParameter",
					"Exactly one of id and regionCode is required.");
		// Only the shape is checked. Each region gets the same list.
		if (!region.isEmpty() && !QRegularExpression("^[A-Z]{2}$").match(region).hasMatch())
			return apiError(400, "invalidRegionCode", "The region code is not valid.");
		QJsonArray items;
		for (const QJsonValue &value : categories)
			if (ids.isEmpty() || ids.contains(value["id"].toString()))
				items << withParts(value.toObject(), parts);
		return {200, QJsonObject{{"kind", "youtube#videoCategoryListResponse"},
					 {"etag", "categories-" + QString::number(items.size())},
					 {"items", items}}};
	}

	// A value of null removes the key.
	static QJsonObject seeded(QJsonObject into, const QJsonObject &from)
	{
		// Works like merged() but for null, at each level both sides share. {"snippet": {"title":
		// null}} removes just the title. An object put where there was none is copied whole, with
		// any nulls in it.
		for (auto it = from.begin(); it != from.end(); ++it) {
			if (it->isNull())
				into.remove(it.key());
			else if (it->isObject() && into.value(it.key()).isObject())
				into[it.key()] = seeded(into.value(it.key()).toObject(), it->toObject());
			else
				into[it.key()] = *it;
		}
		return into;
	}

	// Makes a broadcast without a request: public, due in a day and already bound to a stream of
	// its own, hence "ready". The fields are laid over these defaults and may change any of them
	// except the id.
	QString seedBroadcast(const QString &channel, const QJsonObject &fields)
	{
		const QString id = "yb" + randomPart(9);
		const QString streamId = "ys" + randomPart(12);
		const QString key = "ytkey-" + randomPart(16);
		streams.insert(
			streamId,
			{channel,
			 QJsonObject{{"kind", "youtube#liveStream"},
				     {"etag", "s-" + streamId},
				     {"id", streamId},
				     {"snippet", QJsonObject{{"publishedAt", nowText()},
							     {"channelId", channel},
							     {"title", "Stream of " + id},
							     {"isDefaultStream", false}}},
				     {"cdn", QJsonObject{{"ingestionType", "rtmp"},
							 {"ingestionInfo", ingestionInfo("rtmp", key)},
							 {"resolution", "variable"},
							 {"frameRate", "variable"}}},
				     {"status", QJsonObject{{"streamStatus", "ready"},
							    {"healthStatus", QJsonObject{{"status", "noData"}}}}}}});
		const QString thumbs = base() + "/vi/" + id + "/";
		QJsonObject resource{
			{"kind", "youtube#liveBroadcast"},
			{"etag", "b-" + id},
			{"id", id},
			{"snippet",
			 QJsonObject{{"publishedAt", nowText()},
				     {"channelId", channel},
				     {"title", "Scheduled " + id},
				     {"description", ""},
				     {"thumbnails",
				      QJsonObject{{"medium", QJsonObject{{"url", thumbs + "mqdefault_live.jpg"},
									 {"width", 320},
									 {"height", 180}}}}},
				     {"scheduledStartTime",
				      QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODate)},
				     {"isDefaultBroadcast", false},
				     {"liveChatId", "chat-" + id}}},
			{"status", QJsonObject{{"lifeCycleStatus", "ready"},
					       {"privacyStatus", "public"},
					       {"recordingStatus", "notRecording"},
					       {"madeForKids", false},
					       {"selfDeclaredMadeForKids", false}}},
			{"contentDetails", QJsonObject{{"boundStreamId", streamId},
						       {"monitorStream", QJsonObject{{"enableMonitorStream", true},
										     {"broadcastStreamDelayMs", 0}}},
						       {"enableAutoStart", false},
						       {"enableAutoStop", false},
						       {"closedCaptionsType", "closedCaptionsDisabled"},
						       {"latencyPreference", "normal"}}}};
		resource = seeded(resource, fields);
		// The fields may carry an id, but the resource must keep the one it is stored under.
		resource["id"] = id;
		broadcasts.insert(id, {channel, resource});
		broadcastOrder << id;
		// Made after the fields are applied, so the video takes over a seeded title, description,
		// privacy and start time.
		QJsonObject video = newVideo(id, channel, resource.value("snippet").toObject(),
					     resource.value("status").toObject());
		QJsonObject videoStatus = video["status"].toObject();
		// newVideo() copies the self-declared value into "madeForKids". Here it is read from its
		// own field, so a seed can make the two differ.
		videoStatus["madeForKids"] = resource["status"].toObject().value("madeForKids").toBool();
		video["status"] = videoStatus;
		videos.insert(id, {channel, video});
		return id;
	}

	// Works for any broadcast, seeded or inserted. The bound stream and a stored thumbnail stay
	// behind.
	void removeSeeded(const QString &id)
	{
		broadcasts.remove(id);
		broadcastOrder.removeAll(id);
		videos.remove(id);
	}

	// Null for an unknown id and for another channel's broadcast alike. The pointer leads into the
	// map, so use it only under the same lock and while the entry stays there.
	Owned *ownBroadcast(const QString &id, const QString &channel)
	{
		auto it = broadcasts.find(id);
		return it != broadcasts.end() && it->channel == channel ? &*it : nullptr;
	}

	Answer updateBroadcast(const SeenRequest &request, const QStringList &parts)
	{
		const QString id = request.json.value("id").toString();
		if (id.isEmpty())
			return apiError(400, "idRequired", "The id is required.");
		Owned *owned = ownBroadcast(id, request.channelId);
		if (!owned)
			return apiError(404, "liveBroadcastNotFound", "Broadcast not found.");
		// Changes go to a copy that is stored only after all parts have passed. A bad privacy
		// status or title therefore leaves the broadcast as it was.
		QJsonObject resource = owned->resource;
		if (parts.contains("status")) {
			const QJsonObject status = request.json.value("status").toObject();
			if (auto error = checkPrivacy(status))
				return *error;
			resource["status"] = merged(resource["status"].toObject(), status);
		}
		if (parts.contains("contentDetails")) {
			QJsonObject details = request.json.value("contentDetails").toObject();
			// Read-only: only a bind changes the stream.
			details.remove("boundStreamId");
			details.remove("boundStreamLastUpdateTimeMs");
			if (auto error = checkContentDetails(details))
				return *error;
			resource["contentDetails"] = merged(resource["contentDetails"].toObject(), details);
		}
		if (parts.contains("snippet")) {
			const QJsonObject snippet = request.json.value("snippet").toObject();
			// A snippet needs its title even when only the description changes; the other fields
			// keep their old values when left out.
			if (snippet.value("title").toString().trimmed().isEmpty())
				return apiError(400, "titleRequired", "The live broadcast must have a title.");
			resource["snippet"] = merged(resource["snippet"].toObject(), snippet);
		}
		// Only the broadcast changes; the video of the same id is not touched here.
		owned->resource = resource;
		return {200, withParts(resource, parts)};
	}

	static QString lifeCycle(const QJsonObject &resource)
	{
		return resource["status"].toObject().value("lifeCycleStatus").toString();
	}

	static void setLifeCycle(QJsonObject &resource, const QString &state)
	{
		// toObject() gives a copy, so the changed status has to be put back into the resource.
		QJsonObject status = resource["status"].toObject();
		status["lifeCycleStatus"] = state;
		resource["status"] = status;
	}

	Answer bind(const SeenRequest &request, const QStringList &parts)
	{
		Owned *owned = ownBroadcast(request.param("id"), request.channelId);
		if (!owned)
			return apiError(404, "liveBroadcastNotFound", "Broadcast not found.");
		QJsonObject details = owned->resource["contentDetails"].toObject();
		const QString streamId = request.param("streamId");
		const QString life = lifeCycle(owned->resource);
		// A broadcast that is live or over keeps its stream, whether the request would bind or
		// unbind.
		if (life == "live" || life == "complete")
			return apiError(403, "invalidTransition", "The broadcast cannot be bound now.");
		// A bind with a streamId sets or replaces the stream; without one it unbinds.
		if (!streamId.isEmpty()) {
			auto stream = streams.find(streamId);
			if (stream == streams.end() || stream->channel != request.channelId)
				return apiError(404, "liveStreamNotFound", "Stream not found.");
			details["boundStreamId"] = streamId;
			details["boundStreamLastUpdateTimeMs"] = nowText();
			owned->resource["contentDetails"] = details;
			// Only a new broadcast moves to "ready". One in testing keeps its state when its
			// stream is replaced.
			if (life == "created")
				setLifeCycle(owned->resource, "ready");
		} else {
			// Without a stream the broadcast goes back to "created", even from testing, so it has
			// to be bound again before any transition.
			details.remove("boundStreamId");
			details["boundStreamLastUpdateTimeMs"] = nowText();
			owned->resource["contentDetails"] = details;
			setLifeCycle(owned->resource, "created");
		}
		return {200, withParts(owned->resource, parts)};
	}

	// False when nothing is bound, and also when the bound stream has since been deleted.
	bool boundStreamActive(const QJsonObject &resource) const
	{
		const QString streamId = resource["contentDetails"].toObject().value("boundStreamId").toString();
		const auto it = streams.find(streamId);
		return it != streams.end() &&
		       it->resource["status"].toObject().value("streamStatus").toString() == "active";
	}

	Answer transition(const SeenRequest &request, const QStringList &parts)
	{
		const QString target = request.param("broadcastStatus");
		if (!QStringList{"testing", "live", "complete"}.contains(target))
			return apiError(400, "invalidValue", "Invalid broadcastStatus.");
		Owned *owned = ownBroadcast(request.param("id"), request.channelId);
		if (!owned)
			return apiError(404, "liveBroadcastNotFound", "Broadcast not found.");
		const QString life = lifeCycle(owned->resource);
		// Checked before the table below, so live to live gives redundantTransition and not
		// invalidTransition.
		if (life == target)
			return apiError(403, "redundantTransition", "The broadcast is already in that state.");
		const QJsonObject details = owned->resource["contentDetails"].toObject();
		// Ready may go to testing or live, testing to live or complete, and live to complete.
		// Nothing leads out of "created" or "complete".
		const bool allowed = (target == "testing" && life == "ready") ||
				     (target == "live" && (life == "ready" || life == "testing")) ||
				     (target == "complete" && (life == "testing" || life == "live"));
		if (!allowed)
			return apiError(403, "invalidTransition", "The transition is not allowed.");
		if (target == "testing" && !details["monitorStream"].toObject().value("enableMonitorStream").toBool())
			return apiError(403, "invalidTransition", "Testing needs the monitor stream.");
		// Ending needs no running stream, so a broadcast can be completed after its publisher has
		// stopped.
		if (target != "complete" && !boundStreamActive(owned->resource))
			return apiError(403, "errorStreamInactive", "The bound stream is not active.");
		// Takes effect at once, with no state in between for clients to wait through.
		setLifeCycle(owned->resource, target);
		return {200, withParts(owned->resource, parts)};
	}

	// ---- liveStreams ----

	QJsonObject ingestionInfo(const QString &type, const QString &key) const
	{
		// HLS takes its uploads over HTTP at this server, with the key in the address. Every other
		// type gets the RTMP form below.
		if (type == "hls")
			return QJsonObject{
				{"streamName", key},
				{"ingestionAddress", base() + "/http_upload_hls?cid=" + key + "&copy=0&file="},
				{"backupIngestionAddress", base() + "/http_upload_hls?cid=" + key + "&copy=1&file="}};
		// With an Ingest set, publishing to this address can lead to onPublish(). Without one,
		// only the scheme of the server's own address is changed. The result is stored in the
		// stream, so a later setIngest() does not alter streams already made.
		const QString rtmp = ingest ? ingest->url("live") : base().replace("http://", "rtmp://") + "/live";
		QString rtmps = rtmp;
		rtmps.replace("rtmp://", "rtmps://");
		return QJsonObject{{"streamName", key},
				   {"ingestionAddress", rtmp},
				   {"backupIngestionAddress", rtmp + "?backup=1"},
				   {"rtmpsIngestionAddress", rtmps},
				   {"rtmpsBackupIngestionAddress", rtmps + "?backup=1"}};
	}

	Answer insertStream(const SeenRequest &request, const QStringList &parts)
	{
		// As with broadcasts, a section that "part" does not name is treated as missing.
		const QJsonObject snippet =
			parts.contains("snippet") ? request.json.value("snippet").toObject() : QJsonObject();
		const QJsonObject cdn = parts.contains("cdn") ? request.json.value("cdn").toObject() : QJsonObject();
		const QJsonObject details = parts.contains("contentDetails")
						    ? request.json.value("contentDetails").toObject()
						    : QJsonObject();
		if (snippet.value("title").toString().trimmed().isEmpty())
			return apiError(400, "titleRequired", "The live stream must have a title.");
		const QString type = cdn.value("ingestionType").toString();
		// A missing value reads as empty, which none of the lists contain, so type, resolution and
		// frame rate are all required.
		if (!k_ingestion_types.contains(type))
			return apiError(400, "invalidIngestionType", "Invalid ingestion type.");
		if (!k_resolutions.contains(cdn.value("resolution").toString()))
			return apiError(400, "invalidResolution", "Invalid resolution.");
		if (!k_frame_rates.contains(cdn.value("frameRate").toString()))
			return apiError(400, "invalidFrameRate", "Invalid frame rate.");
		const QString id = "ys" + randomPart(12);
		// onPublish() finds the stream by this key, not by its id.
		const QString key = "ytkey-" + randomPart(16);
		const QJsonObject resource{
			{"kind", "youtube#liveStream"},
			{"etag", "s-" + id},
			{"id", id},
			{"snippet", QJsonObject{{"publishedAt", nowText()},
						{"channelId", request.channelId},
						{"title", snippet.value("title")},
						{"description", snippet.value("description").toString()},
						{"isDefaultStream", false}}},
			{"cdn", QJsonObject{{"ingestionType", type},
					    {"ingestionInfo", ingestionInfo(type, key)},
					    {"resolution", cdn.value("resolution")},
					    {"frameRate", cdn.value("frameRate")}}},
			{"status",
			 QJsonObject{{"streamStatus", "ready"}, {"healthStatus", QJsonObject{{"status", "noData"}}}}},
			{"contentDetails",
			 QJsonObject{{"closedCaptionsIngestionUrl", base() + "/closedcaption?cid=" + key},
				     {"isReusable", details.value("isReusable").toBool(true)}}}};
		streams.insert(id, {request.channelId, resource});
		return {200, withParts(resource, parts)};
	}

	Answer listStreams(const SeenRequest &request, const QStringList &parts)
	{
		const QStringList ids = request.param("id").split(',', Qt::SkipEmptyParts);
		// Ids or "mine" are needed. Unknown ids and those of other channels are left out without
		// an error.
		if (ids.isEmpty() && request.param("mine") != "true")
			return apiError(400, "incompatibleParameters", "One filter is required.");
		QJsonArray items;
		for (auto it = streams.begin(); it != streams.end(); ++it) {
			if (it->channel != request.channelId || (!ids.isEmpty() && !ids.contains(it.key())))
				continue;
			// A scripted health goes on the stream as it is listed; the last one stays.
			auto script = scriptedHealth.find(it.key());
			// With the script "bad", "good" the first listing reports bad, and the second and all
			// later ones good. A listing uses up an entry even when it does not ask for the
			// status, and overwrites the health a publish had set.
			if (script != scriptedHealth.end() && !script->isEmpty()) {
				QJsonObject status = it->resource["status"].toObject();
				status["healthStatus"] = QJsonObject{{"status", script->first()}};
				it->resource["status"] = status;
				if (script->size() > 1)
					script->removeFirst();
			}
			items << withParts(it->resource, parts);
		}
		return {200, listOf("youtube#liveStreamListResponse", items)};
	}

	// YouTube answers a deletion with no content; a stream bound to a
	// broadcast that is live cannot go.
	Answer deleteStream(const SeenRequest &request, const QStringList &)
	{
		const QString id = request.param("id");
		auto it = streams.find(id);
		if (id.isEmpty() || it == streams.end() || it->channel != request.channelId)
			return apiError(404, "liveStreamNotFound", "Stream not found.");
		// Only a live broadcast prevents the deletion. Others keep the stream's id, and
		// boundStreamActive() then says no for them.
		for (const Owned &owned : std::as_const(broadcasts))
			if (owned.resource["contentDetails"].toObject().value("boundStreamId").toString() == id &&
			    lifeCycle(owned.resource) == "live")
				return apiError(403, "liveStreamDeletionNotAllowed", "The stream is in use.");
		streams.erase(it);
		scriptedHealth.remove(id);
		// Empty but not null, so the 204 goes out without a JSON body.
		return {204, {}, QByteArray("")};
	}

	// Called by the Ingest and not from a request, so it takes the lock itself. A key that belongs
	// to no stream changes nothing and is not listed in published.
	void onPublish(const PublishEvent &event)
	{
		std::lock_guard lock(mutex);
		for (auto it = streams.begin(); it != streams.end(); ++it) {
			QJsonObject cdn = it->resource["cdn"].toObject();
			if (cdn["ingestionInfo"].toObject().value("streamName").toString() != event.streamKey)
				continue;
			if (event.started)
				published << event.streamKey;
			// Replaces the whole status, so a health set earlier is lost: "good" at the start and
			// "noData" at the end.
			it->resource["status"] = QJsonObject{
				{"streamStatus", event.started ? "active" : "inactive"},
				{"healthStatus", QJsonObject{{"status", event.started ? "good" : "noData"}}}};
			// Broadcasts that start and stop with their stream.
			for (Owned &owned : broadcasts) {
				const QJsonObject details = owned.resource["contentDetails"].toObject();
				if (details.value("boundStreamId").toString() != it.key())
					continue;
				const QString life = lifeCycle(owned.resource);
				// A bound broadcast with enableAutoStart goes from ready or testing to live when
				// its stream starts. Without the flag it waits for a transition request.
				if (event.started && details.value("enableAutoStart").toBool() &&
				    (life == "ready" || life == "testing"))
					setLifeCycle(owned.resource, "live");
				// A stop ends only a broadcast that is live; one still in testing stays there.
				if (!event.started && details.value("enableAutoStop").toBool() && life == "live")
					setLifeCycle(owned.resource, "complete");
			}
		}
	}

	// ---- videos ----

	Answer listVideos(const SeenRequest &request, const QStringList &parts)
	{
		const QStringList ids = request.param("id").split(',', Qt::SkipEmptyParts);
		if (ids.isEmpty())
			return apiError(400, "missingRequiredParameter", "No filter selected.");
		QJsonArray items;
		// Answers in the order of the ids asked, and leaves out those that are unknown or belong
		// to another channel.
		for (const QString &id : ids) {
			const auto it = videos.find(id);
			if (it != videos.end() && it->channel == request.channelId)
				items << withParts(it->resource, parts);
		}
		return {200, listOf("youtube#videoListResponse", items)};
	}

	Answer updateVideo(const SeenRequest &request, const QStringList &parts)
	{
		const QString id = request.json.value("id").toString();
		if (id.isEmpty())
			return apiError(400, "idRequired", "The id is required.");
		auto it = videos.find(id);
		if (it == videos.end() || it->channel != request.channelId)
			return apiError(404, "videoNotFound", "The video was not found.");
		// A copy again, so that a refusal in a later part does not leave the earlier part applied.
		QJsonObject resource = it->resource;
		if (parts.contains("snippet")) {
			const QJsonObject snippet = request.json.value("snippet").toObject();
			// A snippet has to carry both a title and a valid category, even if only one of them
			// changes.
			if (snippet.value("title").toString().trimmed().isEmpty())
				return apiError(400, "invalidTitle", "The title is required.");
			if (!k_categories.contains(snippet.value("categoryId").toString()))
				return apiError(400, "invalidCategoryId", "The category is not valid.");
			resource["snippet"] = merged(resource["snippet"].toObject(), snippet);
		}
		if (parts.contains("status")) {
			const QJsonObject status = request.json.value("status").toObject();
			if (auto error = checkPrivacy(status))
				return *error;
			if (status.contains("embeddable") && !status.value("embeddable").isBool())
				return apiError(400, "invalidEmbedSetting", "embeddable must be a boolean.");
			resource["status"] = merged(resource["status"].toObject(), status);
		}
		it->resource = resource;
		// The broadcast is the same video.
		if (auto broadcast = broadcasts.find(id); broadcast != broadcasts.end()) {
			// Title, description and privacy are carried over, so that a listing of the broadcast
			// agrees with its video. The video's other fields stay with the video.
			QJsonObject snippet = broadcast->resource["snippet"].toObject();
			snippet["title"] = resource["snippet"].toObject().value("title");
			snippet["description"] = resource["snippet"].toObject().value("description");
			broadcast->resource["snippet"] = snippet;
			QJsonObject status = broadcast->resource["status"].toObject();
			status["privacyStatus"] = resource["status"].toObject().value("privacyStatus");
			broadcast->resource["status"] = status;
		}
		return {200, withParts(resource, parts)};
	}
};

FakeYoutube::FakeYoutube() : d(std::make_unique<Impl>()) {}

FakeYoutube::~FakeYoutube()
{
	// The route and publish callbacks hold a plain pointer to Impl, so both sources are stopped
	// before it is destroyed.
	stop();
}

bool FakeYoutube::start()
{
	// Only paths registered here reach handle() and show up in requests(). A new resource route
	// needs an entry here as well as in the table of dispatch().
	const QStringList apiPaths = {"/liveBroadcasts",
				      "/liveBroadcasts/bind",
				      "/liveBroadcasts/transition",
				      "/liveStreams",
				      "/videos",
				      "/videoCategories",
				      "/channels"};
	for (const QString &path : apiPaths)
		d->server.route(k_api_path + path, [impl = d.get(), path](const QHttpServerRequest &request) {
			// Passes the path without the API prefix, which is what makes the route read "GET
			// /videos".
			return impl->handle(path, request);
		});
	d->server.route(k_token_path, [impl = d.get()](const QHttpServerRequest &request) {
		return impl->handle(k_token_path, request);
	});
	for (const char *path : {k_thumbnail_path, k_authorize_path, k_picture_path})
		d->server.route(path, [impl = d.get(), path](const QHttpServerRequest &request) {
			return impl->handle(path, request);
		});
	return d->server.start();
}

void FakeYoutube::stop()
{
	// Ends the publish events first, then the requests.
	setIngest(nullptr);
	d->server.stop();
}

QString FakeYoutube::baseUrl() const
{
	return d->server.baseUrl();
}

QString FakeYoutube::apiBaseUrl() const
{
	return baseUrl() + k_api_path;
}

QString FakeYoutube::tokenUrl() const
{
	return baseUrl() + k_token_path;
}

QString FakeYoutube::authorizeUrl() const
{
	return baseUrl() + k_authorize_path;
}

QString FakeYoutube::pictureUrl(const QString &channelId) const
{
	return baseUrl() + k_picture_path + "?channel=" + channelId;
}

QSize FakeYoutube::pictureSize()
{
	return {88, 88};
}

QRgb FakeYoutube::pictureColour()
{
	return k_picture_colour;
}

void FakeYoutube::setSignIn(const QString &channelId, GoogleSignIn behaviour)
{
	std::lock_guard lock(d->mutex);
	d->signInChannel = channelId;
	d->signIn = behaviour;
}

QStringList FakeYoutube::challengesSeen() const
{
	std::lock_guard lock(d->mutex);
	return d->challenges;
}

void FakeYoutube::setClient(const QString &id, const QByteArray &secret)
{
	std::lock_guard lock(d->mutex);
	d->clientId = id;
	d->clientSecret = secret;
}

QString FakeYoutube::clientId() const
{
	std::lock_guard lock(d->mutex);
	return d->clientId;
}

QByteArray FakeYoutube::clientSecret() const
{
	std::lock_guard lock(d->mutex);
	return d->clientSecret;
}

void FakeYoutube::setApiKey(const QString &key)
{
	std::lock_guard lock(d->mutex);
	d->apiKey = key;
}

void FakeYoutube::addChannel(const YoutubeChannel &channel)
{
	std::lock_guard lock(d->mutex);
	Impl::ChannelState &state = d->channels[channel.id];
	// Adding a channel again replaces its data, including a refresh token made at sign-in, but
	// keeps its access tokens and queued ones.
	state.channel = channel;
	if (!channel.accessToken.isEmpty())
		state.tokens.insert(channel.accessToken);
}

void FakeYoutube::setNextAccessToken(const QString &channelId, const QString &token)
{
	std::lock_guard lock(d->mutex);
	// Queued behind earlier ones and used by the next refresh or code exchange. A channel that was
	// not added yet gets an entry here.
	d->channels[channelId].nextTokens << token;
}

void FakeYoutube::setTokenExpiresIn(int seconds)
{
	std::lock_guard lock(d->mutex);
	d->expiresIn = seconds;
}

void FakeYoutube::setIngest(Ingest *ingest)
{
	// The old listener is removed while the old Ingest is still known. An Ingest has to outlive
	// its time here, or be replaced with null before it goes.
	if (d->ingest && d->listener)
		d->ingest->unlisten(d->listener);
	d->listener = 0;
	d->ingest = ingest;
	if (ingest)
		d->listener = ingest->listen([impl = d.get()](const PublishEvent &event) { impl->onPublish(event); });
}

void FakeYoutube::fail(const QString &route, const Fault &fault)
{
	std::lock_guard lock(d->mutex);
	// The route is written as "GET /liveBroadcasts" or "POST /token". Faults on one route are
	// served in the order they were added.
	d->faults[route] << fault;
}

// ---- seeds of the list routes ----

QString FakeYoutube::addBroadcast(const QString &channelId, const QJsonObject &fields)
{
	std::lock_guard lock(d->mutex);
	return d->seedBroadcast(channelId, fields);
}

void FakeYoutube::patchBroadcast(const QString &id, const QJsonObject &fields)
{
	std::lock_guard lock(d->mutex);
	// An unknown id is ignored. A null in the fields removes that key, and the video of the same
	// id is not changed.
	auto it = d->broadcasts.find(id);
	if (it != d->broadcasts.end())
		it->resource = Impl::seeded(it->resource, fields);
}

void FakeYoutube::patchVideo(const QString &id, const QJsonObject &fields)
{
	std::lock_guard lock(d->mutex);
	auto it = d->videos.find(id);
	if (it != d->videos.end())
		it->resource = Impl::seeded(it->resource, fields);
}

void FakeYoutube::setLifeCycle(const QString &id, const QString &state)
{
	// Sets any state directly, without the rules of transition() and without needing an active
	// stream.
	std::lock_guard lock(d->mutex);
	auto it = d->broadcasts.find(id);
	if (it != d->broadcasts.end())
		Impl::setLifeCycle(it->resource, state);
}

void FakeYoutube::setStreamStatus(const QString &streamId, const QString &status)
{
	std::lock_guard lock(d->mutex);
	auto it = d->streams.find(streamId);
	if (it == d->streams.end())
		return;
	// Changes only the stream status. The health stays, and broadcasts set to start or stop with
	// their stream do not react, unlike in onPublish().
	QJsonObject resourceStatus = it->resource["status"].toObject();
	resourceStatus["streamStatus"] = status;
	it->resource["status"] = resourceStatus;
}

void FakeYoutube::scriptHealth(const QString &streamId, const QStringList &statuses)
{
	std::lock_guard lock(d->mutex);
	// Replaces a script that is still running. An empty list reports nothing new, so the health
	// last listed stays.
	d->scriptedHealth.insert(streamId, statuses);
}

QStringList FakeYoutube::streamIds() const
{
	std::lock_guard lock(d->mutex);
	// Sorted by id, not by creation, and the ids are random.
	return d->streams.keys();
}

void FakeYoutube::removeBroadcast(const QString &id)
{
	std::lock_guard lock(d->mutex);
	d->removeSeeded(id);
}

void FakeYoutube::setCategories(const QJsonArray &items)
{
	std::lock_guard lock(d->mutex);
	d->categories = items;
}

QList<SeenRequest> FakeYoutube::requests() const
{
	std::lock_guard lock(d->mutex);
	return d->seen;
}

QStringList FakeYoutube::routes() const
{
	QStringList out;
	// requests() takes the lock and returns a copy, so this method must not lock as well.
	for (const SeenRequest &request : requests())
		out << request.route;
	return out;
}

QStringList FakeYoutube::violations() const
{
	std::lock_guard lock(d->mutex);
	return d->violations;
}

const QJsonObject FakeYoutube::broadcast(const QString &id) const
{
	std::lock_guard lock(d->mutex);
	// An unknown id gives an empty object, and looking it up adds nothing to the map.
	return d->broadcasts.value(id).resource;
}

const QJsonObject FakeYoutube::stream(const QString &id) const
{
	std::lock_guard lock(d->mutex);
	return d->streams.value(id).resource;
}

const QJsonObject FakeYoutube::video(const QString &id) const
{
	std::lock_guard lock(d->mutex);
	return d->videos.value(id).resource;
}

QStringList FakeYoutube::broadcastIds() const
{
	std::lock_guard lock(d->mutex);
	return d->broadcastOrder;
}

QStringList FakeYoutube::publishedKeys() const
{
	std::lock_guard lock(d->mutex);
	return d->published;
}

QByteArray FakeYoutube::thumbnail(const QString &videoId) const
{
	std::lock_guard lock(d->mutex);
	return d->thumbnails.value(videoId);
}

void FakeYoutube::setVideoCounts(const QString &videoId, const QString &concurrentViewers, const QString &likeCount)
{
	std::lock_guard lock(d->mutex);
	auto video = d->videos.find(videoId);
	if (video == d->videos.end())
		return;
	// The statistics are replaced as a whole on each call. An empty like count leaves the field
	// out, as when a video hides its likes.
	QJsonObject statistics{{"viewCount", "0"}, {"favoriteCount", "0"}, {"commentCount", "0"}};
	if (!likeCount.isEmpty())
		statistics["likeCount"] = likeCount;
	video->resource["statistics"] = statistics;
	QJsonObject details = video->resource["liveStreamingDetails"].toObject();
	// Removed first, so that an empty count also takes away the number of an earlier call.
	details.remove("concurrentViewers");
	if (!concurrentViewers.isEmpty())
		details["concurrentViewers"] = concurrentViewers;
	video->resource["liveStreamingDetails"] = details;
}

QByteArray FakeYoutube::settingsText() const
{
	using namespace vto::settings;
	// These getters lock the mutex one by one, so they have to run before the lock below is taken.
	QList<std::pair<const char *, QByteArray>> values = {
		{k_youtube_api_host, apiBaseUrl().toUtf8()}, {k_youtube_google_api_host, baseUrl().toUtf8()},
		{k_youtube_token_url, tokenUrl().toUtf8()},  {k_youtube_client_id, clientId().toUtf8()},
		{k_youtube_client_secret, clientSecret()},   {"youtube/authorize_url", authorizeUrl().toUtf8()},
	};
	{
		std::lock_guard lock(d->mutex);
		if (!d->apiKey.isEmpty())
			values.append({k_youtube_api_key, d->apiKey.toUtf8()});
	}
	// Every key is "youtube/<name>": one group.
	QByteArray text = "[youtube]\n";
	// Keeps what follows the slash, so "youtube/authorize_url" is written as "authorize_url" under
	// the group.
	for (const auto &[key, value] : values)
		text += QByteArray(key).mid(QByteArray(key).indexOf('/') + 1) + "=" + value + "\n";
	return text;
}

bool FakeYoutube::writeSettings(const QString &path, bool append) const
{
	QByteArray content = append ? vto::test::readFile(path) : QByteArray();
	// Without a closing line break the group header would be joined to the last line of the old
	// content.
	if (!content.isEmpty() && !content.endsWith('\n'))
		content += '\n';
	return vto::test::writeFile(path, content + settingsText());
}

} // namespace vto::services
