/*
 * Answers the Graph API calls of a client under test from in-memory state, on a local HTTP server.
 * Each routed path carries a route name into Impl::handle(), which journals the request, may hold
 * it, has dispatch() build the answer and writes the answer's status back into the journal.
 * Scripted faults come before normal answers, and the access token decides which account is
 * described. One mutex guards the state that the test's setters and the server's handlers share.
 * Starting a live video creates new paths, which are queued during dispatch and routed once the
 * mutex is free.
 */
#include "fake-facebook.h"
#include "form-fields.h"
#include "server-thread.h"

#include <harness/test-env.h>

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace vto::services {

namespace {

// Handlers take the object id as the third '/'-separated section of the path, so this must stay a
// single segment with a leading slash and no trailing one.
constexpr const char *k_fb_version = "/v18.0";

// Every picture route serves these same bytes, so pictures differ by their address and not by
// their content.
QByteArray fb_png()
{
	return QByteArray::fromBase64(
		"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5E"
		"rkJggg==");
}

// Handlers return this plain value rather than a server response, so handle() can copy the status
// into the journal before it builds the response.
struct FbAnswer {
	int status = 200;
	QByteArray body;
	QByteArray contentType = "application/json; charset=UTF-8";
};

FbAnswer fb_json(const QJsonObject &object)
{
	return {200, QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

// The Graph API's error object.
FbAnswer fb_error(int status, int code, const QString &type, const QString &message, int subcode = 0)
{
	// The subcode is added only when it is not 0, so an error without one has no "error_subcode"
	// key at all.
	QJsonObject error{{"message", message}, {"type", type}, {"code", code}, {"fbtrace_id", "AbCdEf123"}};
	if (subcode)
		error.insert("error_subcode", subcode);
	return {status, QJsonDocument(QJsonObject{{"error", error}}).toJson(QJsonDocument::Compact)};
}

FbAnswer fb_invalid_token()
{
	return fb_error(400, 190, "OAuthException", "Invalid OAuth access token - Cannot parse access token");
}

// Handlers compare the journaled text instead of the enum. Methods other than GET and POST all
// become "OTHER", which startLive() refuses and liveVideo() treats as a change.
QString fb_method(QHttpServerRequest::Method method)
{
	switch (method) {
	case QHttpServerRequest::Method::Get:
		return QStringLiteral("GET");
	case QHttpServerRequest::Method::Post:
		return QStringLiteral("POST");
	default:
		return QStringLiteral("OTHER");
	}
}

} // namespace

// Except for server, the members are read and written under mutex. The handlers from dispatch()
// down do not lock: handle() already holds the mutex when it calls them, and since std::mutex is
// not recursive, locking again inside them would hang.
struct FakeFacebook::Impl {
	ServerThread server;
	mutable std::mutex mutex;
	std::condition_variable released;
	FacebookApp app;
	FacebookUser user;
	QList<FacebookUser> others; // more accounts, each answered by its own tokens
	QMap<QString, QString> games{{"1001", "Star Harbor"}, {"1002", "Star Miners"}, {"1003", "Moon Chess"}};
	// Each route has its own queue of faults, used up from the front by dispatch().
	QMap<QString, QList<FacebookFault>> faults;
	QMap<QString, int> holds; // route -> requests still to hold
	// Set by release() and cleared by handle() when a hold begins, so a release() made earlier
	// does not let a later hold through.
	bool releasedFlag = false;
	QList<FacebookSeenRequest> seen;
	QList<FacebookLiveVideo> lives;
	FacebookOAuthScript oauth;
	// Only ever counts up, so ids of live videos are not reused within one fake.
	int nextLive = 1;

	QString base() const { return server.baseUrl(); }
	QString picture(const QString &name) const { return base() + "/pictures/" + name + ".png"; }

	// The route name is captured by value because the handler runs long after this call. Several
	// paths may share one name, as "/cb" and "/CB" do.
	void routeAll(const QString &route, const QString &path)
	{
		server.route(path, [this, route](const QHttpServerRequest &request) { return handle(route, request); });
	}

	// The request is parsed without the lock. From the journal entry up to the finished answer the
	// mutex is held, except while a hold waits, so requests are answered against a consistent
	// state.
	QHttpServerResponse handle(const QString &route, const QHttpServerRequest &request)
	{
		FacebookSeenRequest seenRequest;
		seenRequest.route = route;
		seenRequest.method = fb_method(request.method());
		seenRequest.path = request.url().path();
		seenRequest.query = QUrlQuery(request.url());
		seenRequest.contentType = request.value("Content-Type");
		seenRequest.body = request.body();
		if (!seenRequest.body.isEmpty())
			seenRequest.form = decodeForm(seenRequest.body);

		std::unique_lock lock(mutex);
		// The index is kept rather than a reference: during a hold other requests may append and
		// move the list's storage. Entries are never removed, so the index stays right.
		const qsizetype index = seen.size();
		seen << seenRequest;
		// value() gives 0 for a route without a hold and adds no entry to the map. The count drops
		// before the wait, so a second request arriving meanwhile is not held by the same
		// holdNext().
		if (holds.value(route) > 0) {
			--holds[route];
			releasedFlag = false;
			// The wait gives up the mutex, which lets the test see the journaled request and call
			// release(). After ten seconds without a release the request is answered anyway.
			released.wait_for(lock, std::chrono::seconds(10), [this] { return releasedFlag; });
		}
		// Comes after the hold, so whatever the test changes while the request waits, such as a
		// new user or a fault, shapes this answer.
		const FbAnswer answer = dispatch(seenRequest);
		seen[index].status = answer.status;
		// Takes the queued paths and empties the queue in one step under the lock, so no other
		// request routes them a second time.
		const QList<QPair<QString, QString>> newRoutes = std::exchange(pendingRoutes, {});
		lock.unlock();
		// Routed before the response is returned, because the client may ask for the new live
		// video as soon as it has read its id.
		for (const auto &[newRoute, path] : newRoutes)
			routeAll(newRoute, path);
		return QHttpServerResponse(answer.contentType, answer.body,
					   QHttpServerResponse::StatusCode(answer.status));
	}

	// A value of the query or, for a POST, of the form.
	static QString param(const FacebookSeenRequest &request, const QString &name)
	{
		// The query wins whenever it holds the name, even with an empty value; the form is looked
		// at only when the query lacks the name.
		if (request.query.hasQueryItem(name))
			return request.query.queryItemValue(name, QUrl::FullyDecoded);
		return request.form.value(name);
	}

	// The main user comes first, then the added accounts in order. The pointers lead into user and
	// others, so they hold only while the mutex is kept and neither is changed.
	QList<const FacebookUser *> everyone() const
	{
		QList<const FacebookUser *> all{&user};
		for (const FacebookUser &other : others)
			all << &other;
		return all;
	}

	// An empty token never matches, so a request without "access_token" cannot pass as an account
	// whose own token was left blank.
	static bool ownsToken(const FacebookUser &owner, const QString &token)
	{
		return !token.isEmpty() && (token == owner.shortToken || token == owner.longToken);
	}

	// The account whose user token the request carries; null when none.
	const FacebookUser *userOf(const FacebookSeenRequest &request) const
	{
		const QString token = param(request, "access_token");
		for (const FacebookUser *one : everyone())
			if (ownsToken(*one, token))
				return one;
		return nullptr;
	}

	bool userToken(const FacebookSeenRequest &request) const { return userOf(request) != nullptr; }

	FbAnswer dispatch(const FacebookSeenRequest &request)
	{
		// A scripted fault is looked at before any token or method check, so it answers even a
		// request that would otherwise be refused.
		auto fault = faults.find(request.route);
		if (fault != faults.end() && !fault->isEmpty()) {
			// Copied first, since removeFirst() below destroys the entry. With times 2 the first
			// request leaves 1 and the second reaches 0 and removes it; with -1 the entry is never
			// counted down and stays at the front, ahead of later faults.
			const FacebookFault scripted = fault->first();
			if (scripted.times > 0 && --fault->first().times == 0)
				fault->removeFirst();
			return {scripted.status ? scripted.status : 200, scripted.body};
		}
		if (request.route == facebook_route::picture)
			return {200, fb_png(), "image/png"};
		if (request.route == facebook_route::exchange)
			return exchange(request);
		if (request.route == facebook_route::item)
			return item(request);
		if (request.route == facebook_route::dialog)
			return dialog(request);
		// "/CB" is not the redirect: it sends the browser on to it with its answer.
		if (request.route == facebook_route::redirect && request.path == QLatin1String("/CB"))
			return {200,
				"<html><body><script>location.replace('/cb' + location.hash);</script></body></html>",
				"text/html"};
		if (request.route == facebook_route::redirect)
			return {200, "<html><body>redirected</body></html>", "text/html"};
		if (request.route == facebook_route::liveVideos)
			return startLive(request);
		if (request.route == facebook_route::liveVideo)
			return liveVideo(request);
		if (request.route == facebook_route::video)
			return video(request);
		// The routes above either need no token or check it in their own handler. Everything below
		// is about the caller's own account and needs one of its user tokens; a page token does
		// not do.
		const FacebookUser *caller = userOf(request);
		if (!caller)
			return fb_invalid_token();
		// Hides the member of the same name: the answers below describe the account whose token
		// was sent, which may be one of the added ones.
		const FacebookUser &user = *caller;
		if (request.route == facebook_route::me) {
			QJsonObject me{{"name", user.name}, {"id", user.id}};
			if (user.hasPicture)
				me.insert("picture", QJsonObject{{"data", QJsonObject{{"height", 200},
										      {"is_silhouette", false},
										      {"url", picture(user.id)},
										      {"width", 200}}}});
			return fb_json(me);
		}
		if (request.route == facebook_route::groups) {
			QJsonArray data;
			for (const FacebookGroup &group : user.groups) {
				QJsonObject element{{"name", group.name}, {"id", group.id}};
				if (group.hasPicture)
					element.insert("picture",
						       QJsonObject{{"data", QJsonObject{{"url", picture(group.id)}}}});
				data.append(element);
			}
			// The paging link is present however few groups there are, and no path routed here
			// serves it.
			return fb_json({{"data", data}, {"paging", QJsonObject{{"next", base() + "/next-page"}}}});
		}
		if (request.route == facebook_route::accounts) {
			QJsonArray data;
			for (const FacebookPage &page : user.pages) {
				QJsonObject element{{"name", page.name}, {"id", page.id}, {"category", "Gaming"}};
				// A page without a token still appears in the list, just without the key.
				if (!page.accessToken.isEmpty())
					element.insert("access_token", page.accessToken);
				data.append(element);
			}
			return fb_json({{"data", data}});
		}
		if (request.route == facebook_route::permissions) {
			QJsonArray data;
			for (const FacebookPermission &permission : user.permissions)
				data.append(
					QJsonObject{{"permission", permission.name}, {"status", permission.status}});
			return fb_json({{"data", data}});
		}
		if (request.route == facebook_route::search) {
			if (param(request, "type") != QLatin1String("game"))
				return fb_error(400, 100, "OAuthException", "(#100) Unsupported type");
			const QString q = param(request, "q");
			QJsonArray data;
			// Matches part of the name in any case, in the order of the ids: with the default
			// games, "star" finds 1001 and 1002 but not 1003. An empty "q" matches every game.
			for (auto it = games.cbegin(); it != games.cend(); ++it)
				if (it.value().contains(q, Qt::CaseInsensitive))
					data.append(QJsonObject{{"id", it.key()}, {"name", it.value()}});
			return fb_json({{"data", data}});
		}
		// Reached with a valid token when no branch above knows the route name.
		return {404, QByteArray()};
	}

	// Checks run in a fixed order, so the first wrong value decides the error code: grant type
	// 100, client id 101, secret 1, token 190. Only a short token can be exchanged, a long one
	// gets 190. Nothing is stored, so the same short token can be exchanged again.
	FbAnswer exchange(const FacebookSeenRequest &request) const
	{
		if (param(request, "grant_type") != QLatin1String("fb_exchange_token"))
			return fb_error(400, 100, "OAuthException", "Missing grant_type");
		if (param(request, "client_id") != app.clientId)
			return fb_error(400, 101, "OAuthException",
					"Error validating application. Invalid application ID.");
		if (param(request, "client_secret") != app.secret)
			return fb_error(400, 1, "OAuthException", "Error validating client secret.");
		for (const FacebookUser *one : everyone())
			if (!one->shortToken.isEmpty() && param(request, "fb_exchange_token") == one->shortToken)
				return fb_json({{"access_token", one->longToken},
						{"token_type", "bearer"},
						{"expires_in", 5183944}});
		return fb_invalid_token();
	}

	// The page's own token when the target is a page; else the token of the
	// user who is in the group (any user's for "me").
	bool targetToken(const FacebookSeenRequest &request, const QString &targetId) const
	{
		// The first account that lists the id settles the answer. For a page only the page's own
		// token counts, so the owner's user token is refused, and a page with no token accepts
		// none. For a group either token of that account will do. An id listed by nobody, such as
		// "me", falls through to the check for any user token.
		const QString token = param(request, "access_token");
		for (const FacebookUser *one : everyone()) {
			for (const FacebookPage &page : one->pages)
				if (page.id == targetId)
					return !page.accessToken.isEmpty() && token == page.accessToken;
			for (const FacebookGroup &group : one->groups)
				if (group.id == targetId)
					return ownsToken(*one, token);
		}
		return userToken(request);
	}

	// Asked before the token check in startLive(), so an unknown id gets the "does not exist"
	// error even when the token is wrong too.
	bool knownTarget(const QString &targetId) const
	{
		if (targetId == QLatin1String("me"))
			return true;
		for (const FacebookUser *one : everyone()) {
			for (const FacebookGroup &group : one->groups)
				if (group.id == targetId)
					return true;
			for (const FacebookPage &page : one->pages)
				if (page.id == targetId)
					return true;
		}
		return false;
	}

	// "me" is not usable in a public address, so the main user's id takes its place. Reads user,
	// so the caller must hold the mutex.
	QString shareLink(const QString &targetId, const QString &videoId) const
	{
		return "https://www.facebook.com/" + (targetId == QLatin1String("me") ? user.id : targetId) +
		       "/videos/" + videoId + "/";
	}

	FbAnswer startLive(const FacebookSeenRequest &request)
	{
		// "/v18.0/555/live_videos" splits into "", "v18.0", "555" and "live_videos", so section 2
		// is "555".
		const QString targetId = request.path.section(QLatin1Char('/'), 2, 2);
		if (request.method != QLatin1String("POST"))
			return fb_error(400, 100, "OAuthException", "(#100) Unsupported method");
		if (!knownTarget(targetId))
			return fb_error(400, 100, "GraphMethodException",
					"Unsupported post request. Object with ID '" + targetId + "' does not exist",
					33);
		if (!targetToken(request, targetId))
			return fb_invalid_token();
		FacebookLiveVideo live;
		// Both ids come from one counter and so stay paired: the first live video gets 4100001 and
		// its video 9100001.
		live.id = QString::number(4100000 + nextLive);
		live.videoId = QString::number(9100000 + nextLive);
		++nextLive;
		live.targetId = targetId;
		// These come from the form alone; a field that was not sent is stored as an empty text.
		live.title = request.form.value("title");
		live.description = request.form.value("description");
		live.privacy = request.form.value("privacy");
		live.gameId = request.form.value("game_id");
		live.status = QStringLiteral("LIVE");
		lives << live;
		const QString v = QString::fromLatin1(k_fb_version);
		// Only queued here, as the mutex is still held; handle() adds the routes after unlocking.
		pendingRoutes << qMakePair(facebook_route::liveVideo, v + "/" + live.id)
			      << qMakePair(facebook_route::video, v + "/" + live.videoId);
		const QString href = QString::fromLatin1(QUrl::toPercentEncoding(shareLink(targetId, live.videoId)));
		const QString embed =
			"<iframe src=\"https://www.facebook.com/plugins/video.php?height=314&href=" + href +
			"&show_text=false&width=560&t=0\" width=\"560\" height=\"314\" "
			"style=\"border:none;overflow:hidden\" scrolling=\"no\" frameborder=\"0\" "
			"allowfullscreen=\"true\"></iframe>";
		return fb_json({{"id", live.id},
				{"secure_stream_url",
				 "rtmps://live-api-s.facebook.com:443/rtmp/FB-" + live.id + "-0-AbzKey" + live.videoId},
				{"stream_url", "rtmp://live-api-s.facebook.com:80/rtmp/FB-" + live.id},
				{"video", QJsonObject{{"id", live.videoId}}},
				{"embed_html", embed}});
	}

	// byVideo picks which of the two ids is compared. The pointer leads into lives and is good
	// only until that list changes, so it must not outlive the lock.
	FacebookLiveVideo *liveById(const QString &id, bool byVideo)
	{
		for (FacebookLiveVideo &live : lives)
			if ((byVideo ? live.videoId : live.id) == id)
				return &live;
		return nullptr;
	}

	FbAnswer liveVideo(const FacebookSeenRequest &request)
	{
		FacebookLiveVideo *live = liveById(request.path.section(QLatin1Char('/'), 2, 2), false);
		if (!live)
			return {404, QByteArray()};
		// The user reads the videos of the pages they run; changes want the page's token.
		const bool reading = request.method == QLatin1String("GET");
		// A user token therefore reads a page's live video, while a POST with that same token gets
		// the 190 error.
		if (!targetToken(request, live->targetId) && !(reading && userToken(request)))
			return fb_invalid_token();
		if (request.method == QLatin1String("GET")) {
			QJsonObject answer{{"id", live->id}};
			// The id is always in the answer and the other keys only when asked for:
			// "fields=title" gives id and title. Without "fields" the list is empty and the id
			// stands alone.
			const QStringList fields = param(request, "fields").split(QLatin1Char(','), Qt::SkipEmptyParts);
			if (fields.contains("title"))
				answer.insert("title", live->title);
			if (fields.contains("description"))
				answer.insert("description", live->description);
			return fb_json(answer);
		}
		// Ending is told by the query alone and returns before the update below, so the title,
		// description, privacy and game keep their last values.
		if (request.query.queryItemValue("end_live_video") == QLatin1String("true")) {
			live->status = QStringLiteral("VOD");
			return fb_json({{"id", live->id}});
		}
		// An update replaces all four values: one that the form leaves out becomes empty instead
		// of keeping what it was.
		live->title = request.form.value("title");
		live->description = request.form.value("description");
		live->privacy = request.form.value("privacy");
		live->gameId = request.form.value("game_id");
		return fb_json({{"id", live->id}});
	}

	FbAnswer video(const FacebookSeenRequest &request)
	{
		FacebookLiveVideo *live = liveById(request.path.section(QLatin1Char('/'), 2, 2), true);
		if (!live)
			return {404, QByteArray()};
		// Any account's user token will do here, besides the token that the target itself accepts.
		if (!targetToken(request, live->targetId) && !userToken(request))
			return fb_invalid_token();
		QJsonObject answer{{"id", live->videoId}};
		// "{value:'ALL_FRIENDS'}" -> ALL_FRIENDS; a group's or page's video has none.
		const QString sent = live->privacy;
		// In "{value:'ALL_FRIENDS'}" the quotes are at 7 and 19, so 11 characters from position 8
		// are taken. With no quote, or just one, close is not beyond open and the privacy is left
		// out.
		const qsizetype open = sent.indexOf(QLatin1Char('\''));
		const qsizetype close = sent.lastIndexOf(QLatin1Char('\''));
		if (live->targetId == QLatin1String("me") && open >= 0 && close > open)
			answer.insert("privacy", QJsonObject{{"value", sent.mid(open + 1, close - open - 1)},
							     {"description", "As chosen"},
							     {"friends", ""},
							     {"allow", ""},
							     {"deny", ""}});
		return fb_json(answer);
	}

	FbAnswer dialog(const FacebookSeenRequest &request) const
	{
		if (param(request, "client_id") != app.clientId)
			return {200, "<html><body>Invalid App ID</body></html>", "text/html"};
		if (!oauth.redirects)
			return {200, "<html><body>dialog</body></html>", "text/html"};
		// The script is tested for null and not for empty, so a test can set "" to send back an
		// empty scope or state, while an untouched text repeats what the request brought.
		const QString scopes = oauth.grantedScopes.isNull() ? param(request, "scope") : oauth.grantedScopes;
		const QString state = oauth.state.isNull() ? param(request, "state") : oauth.state;
		const QString target = oauth.redirect.isNull() ? param(request, "redirect_uri") : oauth.redirect;
		// A refusal travels in the query, unlike the token below, so the redirect's request
		// carries it to the server and it shows up in the journal.
		if (!oauth.error.isEmpty()) {
			const QString refused = target + "?error=" + oauth.error +
						"&error_code=200&error_description=Permissions+error"
						"&error_reason=user_denied&state=" +
						state + "#_=_";
			return {200,
				"<html><body><script>location.replace('" + refused.toUtf8() +
					"');</script></body></html>",
				"text/html"};
		}
		// The token follows '#', a part browsers do not send to the server, so only the page's
		// side can read it. It is always the main user's token, whichever accounts were added.
		const QString next = target + "#access_token=" + (oauth.shortLived ? user.shortToken : user.longToken) +
				     "&data_access_expiration_time=1790000000" + "&granted_scopes=" + scopes +
				     "&state=" + state;
		return {200, "<html><body><script>location.replace('" + next.toUtf8() + "');</script></body></html>",
			"text/html"};
	}

	// Filled by startLive() under the mutex and emptied by handle() in the same request.
	QList<QPair<QString, QString>> pendingRoutes; // (route, path) made by a handler

	FbAnswer item(const FacebookSeenRequest &request) const
	{
		const QString id = request.path.section(QLatin1Char('/'), 2);
		const QString token = param(request, "access_token");
		// A page or group is read with its own account's tokens only.
		for (const FacebookUser *one : everyone())
			for (const FacebookPage &page : one->pages) {
				if (page.id != id)
					continue;
				// Unlike starting a live video, reading a page works with the page's token or with
				// either user token of the account that runs it.
				if (token != page.accessToken && !ownsToken(*one, token))
					return fb_invalid_token();
				return fb_json(
					{{"name", page.name},
					 {"id", page.id},
					 {"picture", QJsonObject{{"data", QJsonObject{{"url", picture(page.id)}}}}}});
			}
		// No page has this id. The token is checked before the groups are searched, so a bad token
		// gets 190 even for an unknown id.
		if (!userToken(request))
			return fb_invalid_token();
		for (const FacebookUser *one : everyone())
			for (const FacebookGroup &group : one->groups)
				if (group.id == id) {
					if (!ownsToken(*one, token))
						return fb_invalid_token();
					return fb_json(
						{{"name", group.name},
						 {"id", group.id},
						 {"picture",
						  QJsonObject{{"data", QJsonObject{{"url", picture(group.id)}}}}}});
				}
		// Reached when a valid user token asks for an id that no current account lists, for
		// example one that belonged to a user since replaced.
		return fb_error(400, 100, "GraphMethodException",
				"Unsupported get request. Object with ID '" + id + "' does not exist", 33);
	}
};

FakeFacebook::FakeFacebook() : d(std::make_unique<Impl>()) {}

// Releases first, since a held handler would otherwise sit out its ten seconds. The server is
// stopped while Impl, which the handlers point into, still exists.
FakeFacebook::~FakeFacebook()
{
	release();
	stop();
}

bool FakeFacebook::start()
{
	const QString v = QString::fromLatin1(k_fb_version);
	d->routeAll(facebook_route::exchange, v + "/oauth/access_token");
	d->routeAll(facebook_route::me, v + "/me");
	d->routeAll(facebook_route::groups, v + "/me/groups");
	d->routeAll(facebook_route::accounts, v + "/me/accounts");
	d->routeAll(facebook_route::search, v + "/search");
	d->routeAll(facebook_route::permissions, v + "/me/permissions");
	d->routeAll(facebook_route::liveVideos, v + "/me/live_videos");
	d->routeAll(facebook_route::dialog, v + "/dialog/oauth");
	d->routeAll(facebook_route::redirect, "/cb");
	d->routeAll(facebook_route::redirect, "/CB");
	if (!d->server.start())
		return false;
	// Gives the current user its picture, group and page routes even if the test never called
	// setUser(). Added accounts got theirs in addUser().
	setUser(user());
	return true;
}

void FakeFacebook::stop()
{
	d->server.stop();
}

QString FakeFacebook::baseUrl() const
{
	return d->base();
}

QString FakeFacebook::graphBaseUrl() const
{
	return d->base() + QString::fromLatin1(k_fb_version) + "/";
}

void FakeFacebook::setApp(const FacebookApp &app)
{
	std::lock_guard lock(d->mutex);
	d->app = app;
}

// Replaces the main account only; added accounts, the journal and the live videos stay. The lock
// ends before routing, as it does in handle().
void FakeFacebook::setUser(const FacebookUser &user)
{
	{
		std::lock_guard lock(d->mutex);
		d->user = user;
	}
	routeUser(user);
}

void FakeFacebook::addUser(const FacebookUser &user)
{
	{
		std::lock_guard lock(d->mutex);
		d->others << user;
	}
	routeUser(user);
}

// Only adds paths and removes none. What a path answers is looked up in the current accounts at
// each request, not fixed here.
void FakeFacebook::routeUser(const FacebookUser &user)
{
	const QString v = QString::fromLatin1(k_fb_version);
	d->routeAll(facebook_route::picture, "/pictures/" + user.id + ".png");
	for (const FacebookGroup &group : user.groups) {
		d->routeAll(facebook_route::item, v + "/" + group.id);
		d->routeAll(facebook_route::liveVideos, v + "/" + group.id + "/live_videos");
		d->routeAll(facebook_route::picture, "/pictures/" + group.id + ".png");
	}
	for (const FacebookPage &page : user.pages) {
		d->routeAll(facebook_route::item, v + "/" + page.id);
		d->routeAll(facebook_route::liveVideos, v + "/" + page.id + "/live_videos");
		d->routeAll(facebook_route::picture, "/pictures/" + page.id + ".png");
	}
}

FacebookUser FakeFacebook::user() const
{
	std::lock_guard lock(d->mutex);
	return d->user;
}

void FakeFacebook::setGames(const QMap<QString, QString> &gamesById)
{
	std::lock_guard lock(d->mutex);
	d->games = gamesById;
}

QString FakeFacebook::pictureUrl(const QString &name) const
{
	return d->picture(name);
}

// Faults of one route queue up and are used in the order they were added.
void FakeFacebook::fail(const QString &route, const FacebookFault &fault)
{
	std::lock_guard lock(d->mutex);
	d->faults[route].append(fault);
}

void FakeFacebook::holdNext(const QString &route)
{
	std::lock_guard lock(d->mutex);
	// Counts up, so two calls hold the next two requests of the route.
	++d->holds[route];
}

void FakeFacebook::release()
{
	{
		std::lock_guard lock(d->mutex);
		// Set under the mutex so that a handler between testing the flag and falling asleep cannot
		// miss the wake-up. All held requests share the flag, hence notify_all().
		d->releasedFlag = true;
	}
	d->released.notify_all();
}

QList<FacebookSeenRequest> FakeFacebook::requests() const
{
	std::lock_guard lock(d->mutex);
	return d->seen;
}

QList<FacebookSeenRequest> FakeFacebook::requests(const QString &route) const
{
	QList<FacebookSeenRequest> matching;
	// Filters a copy from requests(), which takes the lock itself; locking here as well would
	// deadlock.
	for (const FacebookSeenRequest &request : requests())
		if (request.route == route)
			matching << request;
	return matching;
}

void FakeFacebook::setOAuthScript(const FacebookOAuthScript &script)
{
	std::lock_guard lock(d->mutex);
	d->oauth = script;
}

QString FakeFacebook::redirectUrl() const
{
	return d->base() + "/cb";
}

QString FakeFacebook::shareLinkFor(const QString &targetId, const QString &videoId) const
{
	// Needed because the link for "me" reads the main user's id.
	std::lock_guard lock(d->mutex);
	return d->shareLink(targetId, videoId);
}

QList<FacebookLiveVideo> FakeFacebook::liveVideos() const
{
	std::lock_guard lock(d->mutex);
	return d->lives;
}

QByteArray FakeFacebook::settingsText() const
{
	FacebookApp app;
	{
		// Only the app needs the lock, so it is copied out and the text is put together
		// afterwards.
		std::lock_guard lock(d->mutex);
		app = d->app;
	}
	return "[facebook]\ngraph_base_url=" + graphBaseUrl().toUtf8() + "\nclient_id=" + app.clientId.toUtf8() +
	       "\napp_secret=" + app.secret.toUtf8() + "\ndialog_host=" + baseUrl().toUtf8() +
	       "\nredirect_url=" + redirectUrl().toUtf8() + "\n";
}

bool FakeFacebook::writeSettings(const QString &path) const
{
	return vto::test::writeFile(path, settingsText());
}

} // namespace vto::services
