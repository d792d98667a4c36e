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

namespace vto::services {

namespace {

constexpr const char *k_fb_version = "/v18.0";

QByteArray fb_png()
{
	return QByteArray::fromBase64(
		"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5E"
		"rkJggg==");
}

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
	QJsonObject error{{"message", message}, {"type", type}, {"code", code}, {"fbtrace_id", "AbCdEf123"}};
	if (subcode)
		error.insert("error_subcode", subcode);
	return {status, QJsonDocument(QJsonObject{{"error", error}}).toJson(QJsonDocument::Compact)};
}

FbAnswer fb_invalid_token()
{
	return fb_error(400, 190, "OAuthException", "Invalid OAuth access token - Cannot parse access token");
}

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

struct FakeFacebook::Impl {
	ServerThread server;
	mutable std::mutex mutex;
	std::condition_variable released;
	FacebookApp app;
	FacebookUser user;
	QMap<QString, QString> games{{"1001", "Star Harbor"}, {"1002", "Star Miners"}, {"1003", "Moon Chess"}};
	QMap<QString, QList<FacebookFault>> faults;
	QMap<QString, int> holds; // route -> requests still to hold
	bool releasedFlag = false;
	QList<FacebookSeenRequest> seen;

	QString base() const { return server.baseUrl(); }
	QString picture(const QString &name) const { return base() + "/pictures/" + name + ".png"; }

	void routeAll(const QString &route, const QString &path)
	{
		server.route(path, [this, route](const QHttpServerRequest &request) { return handle(route, request); });
	}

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
		const qsizetype index = seen.size();
		seen << seenRequest;
		if (holds.value(route) > 0) {
			--holds[route];
			releasedFlag = false;
			released.wait_for(lock, std::chrono::seconds(10), [this] { return releasedFlag; });
		}
		const FbAnswer answer = dispatch(seenRequest);
		seen[index].status = answer.status;
		return QHttpServerResponse(answer.contentType, answer.body,
					   QHttpServerResponse::StatusCode(answer.status));
	}

	// A value of the query or, for a POST, of the form.
	static QString param(const FacebookSeenRequest &request, const QString &name)
	{
		if (request.query.hasQueryItem(name))
			return request.query.queryItemValue(name, QUrl::FullyDecoded);
		return request.form.value(name);
	}

	bool userToken(const FacebookSeenRequest &request) const
	{
		const QString token = param(request, "access_token");
		return !token.isEmpty() && (token == user.shortToken || token == user.longToken);
	}

	FbAnswer dispatch(const FacebookSeenRequest &request)
	{
		auto fault = faults.find(request.route);
		if (fault != faults.end() && !fault->isEmpty()) {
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
		if (!userToken(request))
			return fb_invalid_token();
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
			return fb_json({{"data", data}, {"paging", QJsonObject{{"next", base() + "/next-page"}}}});
		}
		if (request.route == facebook_route::accounts) {
			QJsonArray data;
			for (const FacebookPage &page : user.pages) {
				QJsonObject element{{"name", page.name}, {"id", page.id}, {"category", "Gaming"}};
				if (!page.accessToken.isEmpty())
					element.insert("access_token", page.accessToken);
				data.append(element);
			}
			return fb_json({{"data", data}});
		}
		if (request.route == facebook_route::search) {
			if (param(request, "type") != QLatin1String("game"))
				return fb_error(400, 100, "OAuthException", "(#100) Unsupported type");
			const QString q = param(request, "q");
			QJsonArray data;
			for (auto it = games.cbegin(); it != games.cend(); ++it)
				if (it.value().contains(q, Qt::CaseInsensitive))
					data.append(QJsonObject{{"id", it.key()}, {"name", it.value()}});
			return fb_json({{"data", data}});
		}
		return {404, QByteArray()};
	}

	FbAnswer exchange(const FacebookSeenRequest &request) const
	{
		if (param(request, "grant_type") != QLatin1String("fb_exchange_token"))
			return fb_error(400, 100, "OAuthException", "Missing grant_type");
		if (param(request, "client_id") != app.clientId)
			return fb_error(400, 101, "OAuthException",
					"Error validating application. Invalid application ID.");
		if (param(request, "client_secret") != app.secret)
			return fb_error(400, 1, "OAuthException", "Error validating client secret.");
		if (param(request, "fb_exchange_token") != user.shortToken)
			return fb_invalid_token();
		return fb_json({{"access_token", user.longToken}, {"token_type", "bearer"}, {"expires_in", 5183944}});
	}

	FbAnswer item(const FacebookSeenRequest &request) const
	{
		const QString id = request.path.section(QLatin1Char('/'), 2);
		const QString token = param(request, "access_token");
		for (const FacebookPage &page : user.pages) {
			if (page.id != id)
				continue;
			if (token != page.accessToken && !userToken(request))
				return fb_invalid_token();
			return fb_json({{"name", page.name},
					{"id", page.id},
					{"picture", QJsonObject{{"data", QJsonObject{{"url", picture(page.id)}}}}}});
		}
		if (!userToken(request))
			return fb_invalid_token();
		for (const FacebookGroup &group : user.groups)
			if (group.id == id)
				return fb_json(
					{{"name", group.name},
					 {"id", group.id},
					 {"picture", QJsonObject{{"data", QJsonObject{{"url", picture(group.id)}}}}}});
		return fb_error(400, 100, "GraphMethodException",
				"Unsupported get request. Object with ID '" + id + "' does not exist", 33);
	}
};

FakeFacebook::FakeFacebook() : d(std::make_unique<Impl>()) {}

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
	if (!d->server.start())
		return false;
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

void FakeFacebook::setUser(const FacebookUser &user)
{
	{
		std::lock_guard lock(d->mutex);
		d->user = user;
	}
	const QString v = QString::fromLatin1(k_fb_version);
	d->routeAll(facebook_route::picture, "/pictures/" + user.id + ".png");
	for (const FacebookGroup &group : user.groups) {
		d->routeAll(facebook_route::item, v + "/" + group.id);
		d->routeAll(facebook_route::picture, "/pictures/" + group.id + ".png");
	}
	for (const FacebookPage &page : user.pages) {
		d->routeAll(facebook_route::item, v + "/" + page.id);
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

void FakeFacebook::fail(const QString &route, const FacebookFault &fault)
{
	std::lock_guard lock(d->mutex);
	d->faults[route].append(fault);
}

void FakeFacebook::holdNext(const QString &route)
{
	std::lock_guard lock(d->mutex);
	++d->holds[route];
}

void FakeFacebook::release()
{
	{
		std::lock_guard lock(d->mutex);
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
	for (const FacebookSeenRequest &request : requests())
		if (request.route == route)
			matching << request;
	return matching;
}

QByteArray FakeFacebook::settingsText() const
{
	FacebookApp app;
	{
		std::lock_guard lock(d->mutex);
		app = d->app;
	}
	return "[facebook]\ngraph_base_url=" + graphBaseUrl().toUtf8() + "\nclient_id=" + app.clientId.toUtf8() +
	       "\napp_secret=" + app.secret.toUtf8() + "\n";
}

bool FakeFacebook::writeSettings(const QString &path) const
{
	return vto::test::writeFile(path, settingsText());
}

} // namespace vto::services
