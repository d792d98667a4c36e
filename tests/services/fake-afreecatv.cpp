/*
 * Runs a local HTTP server that answers like the AfreecaTV login, dashboard and channel pages, so
 * that tests can sign in, read and update a channel. start() and addChannel() tie paths to route
 * names; handle() records a request, finds its channel by the cookies and lets dispatch() or
 * loginPage() build the answer. Tests prepare channels, scripted pages, faults and sign-in
 * behaviour through the public setters, and the handlers read that state under the same mutex.
 * What the server saw comes back as copies from requests(), and settingsText() gives the addresses
 * that point a program here.
 */
#include "fake-afreecatv.h"
#include "form-fields.h"
#include "server-thread.h"

#include <harness/test-env.h>
#include <host-api/settings.h>

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <mutex>

namespace vto::services {

namespace {

constexpr const char *k_afreeca_dashboard_path = "/api/v1/dashboard/broad_info";
constexpr const char *k_afreeca_main_path = "/dashboard/broad_info";
constexpr const char *k_afreeca_user_info_path = "/api/get_private_info.php";
constexpr const char *k_afreeca_login_path = "/afreeca/login.php";
// These locales get a route in start(). Another one is served only after setCategoryScript() has
// added its path.
const QStringList k_afreeca_locales = {QStringLiteral("ko_KR"), QStringLiteral("en_US")};

// categoryScript() reads the locale back as section 3 of this path: the leading slash makes
// section 0 empty, then come "script", "locale" and the locale. Changing the layout here means
// changing that index too.
QString afreeca_category_path(const QString &locale)
{
	return QStringLiteral("/script/locale/%1/broad_category.js").arg(locale);
}

// The user id is section 2 of this path, which is where the nickname branch of dispatch() looks
// for it.
QString afreeca_nickname_path(const QString &userId)
{
	return QStringLiteral("/api/%1/station").arg(userId);
}

QString afreeca_avatar_path(const QString &userId)
{
	return QStringLiteral("/avatar/%1.png").arg(userId);
}

// A 1x1 PNG, as the service's picture host would send one.
QByteArray afreeca_avatar_png()
{
	return QByteArray::fromBase64(
		"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5E"
		"rkJggg==");
}

// An answer as plain data, so handle() can journal the status before the response object is built.
// The helpers fill it by position as status, body, content type, so the order of the first three
// fields must stay.
struct AfreecaAnswer {
	int status = 200;
	QByteArray body;
	QByteArray contentType = "application/json; charset=UTF-8";
	QByteArray location;
	QList<QByteArray> cookies; // each a Set-Cookie

	// addHeader() adds a header without replacing one of the same name, so several cookies go out
	// as separate Set-Cookie headers.
	QHttpServerResponse response() const
	{
		QHttpServerResponse reply(contentType, body, QHttpServerResponse::StatusCode(status));
		if (!location.isEmpty())
			reply.addHeader("Location", location);
		for (const QByteArray &cookie : cookies)
			reply.addHeader("Set-Cookie", cookie);
		return reply;
	}
};

AfreecaAnswer afreeca_json(const QJsonObject &object)
{
	return {200, QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

AfreecaAnswer afreeca_html(const QByteArray &html)
{
	return {200, html, "text/html; charset=UTF-8"};
}

// Other methods become "OTHER". A PUT to the dashboard address is therefore handled as a read, and
// its body is not decoded as a form.
QString afreeca_method(QHttpServerRequest::Method method)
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

QJsonObject afreeca_category(const QString &no, const QString &name, const QJsonArray &children = {})
{
	return {{"cate_name", name}, {"cate_no", no}, {"ucc_cate", "00000000"}, {"display", "1"}, {"child", children}};
}

// A "Cookie" header as its pairs: a browser sends them in its own order.
QMap<QString, QString> afreeca_cookie_pairs(const QString &header)
{
	// The sorted map makes the order irrelevant: "b=2; a=1" and "a=1;b=2" compare equal. If a name
	// comes twice, the last value stays.
	QMap<QString, QString> pairs;
	for (const QString &pair : header.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
		const qsizetype equals = pair.indexOf(QLatin1Char('='));
		// A part without "=" or starting with it is dropped. Only the first "=" splits, so "k=a=b"
		// gives k the value "a=b".
		if (equals > 0)
			pairs.insert(pair.left(equals).trimmed(), pair.mid(equals + 1).trimmed());
	}
	return pairs;
}

} // namespace

// handle() holds the mutex while it calls the answer methods below. They must not lock it again,
// since std::mutex is not recursive.
struct FakeAfreecaTV::Impl {
	ServerThread server;
	mutable std::mutex mutex;
	QMap<QString, AfreecaChannel> channels; // by user id
	QMap<QString, QByteArray> categoryScripts;
	QMap<QString, QByteArray> mainPages;
	// One result is used up per accepted update request; once the list is empty, updates succeed
	// with 1.
	QList<int> updateResults;
	// How each route answers a request that carries no channel's cookies. A route missing here
	// gets a 401 as well.
	QMap<QString, AfreecaSignedOut> signedOut{
		{afreeca_route::dashboard, AfreecaSignedOut::Unauthorized},
		{afreeca_route::update, AfreecaSignedOut::Unauthorized},
		{afreeca_route::mainPage, AfreecaSignedOut::LoginRedirect},
		{afreeca_route::userInfo, AfreecaSignedOut::Unauthorized},
		{afreeca_route::nickname, AfreecaSignedOut::Unauthorized},
	};
	// A queue per route: the first fault answers until its count is used up, then the next takes
	// over.
	QMap<QString, QList<AfreecaFault>> faults;
	QList<AfreecaSeenRequest> seen;
	QString signInUser;
	AfreecaSignIn signIn = AfreecaSignIn::Waits;

	QString base() const { return server.baseUrl(); }
	QString loginPage() const { return base() + k_afreeca_login_path; }

	// The lambda keeps its own copy of the route name, since it runs long after this call has
	// returned.
	void routeAll(const QString &route, const QString &path)
	{
		server.route(path, [this, route](const QHttpServerRequest &request) { return handle(route, request); });
	}

	QHttpServerResponse handle(const QString &route, const QHttpServerRequest &request)
	{
		AfreecaSeenRequest seenRequest;
		seenRequest.method = afreeca_method(request.method());
		// The dashboard's data and its update share one address.
		seenRequest.route = route == afreeca_route::dashboard && seenRequest.method == QLatin1String("POST")
					    ? afreeca_route::update
					    : route;
		seenRequest.path = request.url().path();
		seenRequest.query = QUrlQuery(request.url());
		// Names are lowercased because HTTP header names ignore case, and the cookie lookup below
		// relies on it. Repeated headers are joined, so values 1 and 2 become "1, 2".
		for (const auto &[name, value] : request.headers()) {
			const QString key = QString::fromLatin1(name).toLower();
			auto it = seenRequest.headers.find(key);
			if (it == seenRequest.headers.end())
				seenRequest.headers.insert(key, value);
			else
				*it += ", " + value;
		}
		seenRequest.body = request.body();
		if (seenRequest.method == QLatin1String("POST"))
			seenRequest.form = decodeForm(seenRequest.body);

		// Taken once the request has been read and held until it is journaled, so a test thread
		// sees either none or all of a request's effects.
		std::lock_guard lock(mutex);
		const QMap<QString, QString> cookie =
			afreeca_cookie_pairs(QString::fromUtf8(seenRequest.headers.value("cookie")));
		// The whole set of cookies must match: one extra or missing cookie leaves the request
		// signed out. The check for an empty set keeps a request without cookies from matching a
		// channel that has none.
		for (const AfreecaChannel &channel : std::as_const(channels))
			if (!cookie.isEmpty() && afreeca_cookie_pairs(channel.cookie) == cookie)
				seenRequest.userId = channel.userId;
		// loginPage() journals the request itself, so this returns early to avoid a second entry.
		// It also bypasses dispatch(), and with it the fault queue.
		if (seenRequest.route == afreeca_route::login)
			return loginPage(seenRequest).response();
		const AfreecaAnswer answer = dispatch(seenRequest);
		seenRequest.status = answer.status;
		seen << seenRequest;
		return answer.response();
	}

	AfreecaAnswer dispatch(const AfreecaSeenRequest &request)
	{
		// Faults come before the sign-in check and the real handlers. A faulted update therefore
		// leaves the channel as it was and uses up no scripted result.
		auto fault = faults.find(request.route);
		if (fault != faults.end() && !fault->isEmpty()) {
			// A copy, because removeFirst() below destroys the queued entry while its values are
			// still needed.
			const AfreecaFault scripted = fault->first();
			// With times 2, the first request lowers the count to 1 and the second to 0, which
			// removes the fault. A count of 0 from the start is never lowered, so that fault stays
			// at the head of its queue.
			if (scripted.times > 0 && --fault->first().times == 0)
				fault->removeFirst();
			// This setting wins over the fault's own status and body: the reply is HTML with
			// status 200, so only its content shows the failure.
			if (scripted.notJson)
				return afreeca_html("<html><body>Service Unavailable</body></html>");
			// A status of 0 means 200, so a fault can replace the body alone.
			return {scripted.status ? scripted.status : 200, scripted.body, "text/plain; charset=UTF-8"};
		}
		if (request.route == afreeca_route::categories)
			return categoryScript(request.path);
		if (request.route == QLatin1String("home"))
			return afreeca_html("<html><body><h1>AfreecaTV (local fake)</h1></body></html>");
		if (request.route == QLatin1String("avatar"))
			return {200, afreeca_avatar_png(), "image/png"};
		// Categories, home and avatars were answered above without cookies. The routes from here
		// on need a signed-in channel.
		if (request.userId.isEmpty())
			return signedOutAnswer(request.route);
		// The id was taken from a stored channel under this same lock, so the lookup finds it and
		// adds no empty entry. It is a reference so that update() changes the stored channel.
		AfreecaChannel &channel = channels[request.userId];
		if (request.route == afreeca_route::dashboard)
			return dashboard(channel);
		if (request.route == afreeca_route::update)
			return update(channel, request.form);
		if (request.route == afreeca_route::mainPage)
			return mainPage(channel);
		if (request.route == afreeca_route::userInfo)
			return afreeca_json({{"user_id", channel.userId},
					     {"nickname", channel.nickname},
					     {"profile_image", channel.profileImage.isEmpty()
								       ? base() + afreeca_avatar_path(channel.userId)
								       : channel.profileImage}});
		if (request.route == afreeca_route::nickname) {
			// The station of the address's user, for any signed-in channel.
			const QString asked = request.path.section(QLatin1Char('/'), 2, 2);
			const auto it = channels.constFind(asked);
			if (it == channels.cend())
				return {404, QByteArray()};
			return afreeca_json(
				{{"station", QJsonObject{{"user_id", it->userId}, {"user_nick", it->nickname}}}});
		}
		return {404, QByteArray()};
	}

	// The login page, and its form's answer: the channel's cookies, then
	// back where the studio asked. Journaled with the answer's status.
	AfreecaAnswer loginPage(AfreecaSeenRequest &request)
	{
		AfreecaAnswer answer;
		if (request.method == QLatin1String("GET")) {
			// The return address travels from the query into a hidden form field, and the POST
			// below reads it from there.
			const QString back = request.query.queryItemValue("request_uri", QUrl::FullyDecoded);
			QString page = QStringLiteral(
				"<!doctype html><html><head><meta charset=utf-8><title>AfreecaTV login (local "
				"fake)</title></head><body><h1>AfreecaTV (local fake)</h1>"
				"<form id=login method=post action=\"%1\"><input name=szUserID value=\"%2\">"
				"<input name=szPassword type=password value=secret>"
				"<input type=hidden name=request_uri value=\"%3\"><button id=go>Log "
				"in</button></form>");
			// The three-argument arg() fills the placeholders in one pass. A return address may
			// itself contain text such as "%3A", which chained arg() calls could take for
			// placeholder 3.
			page = page.arg(QString::fromLatin1(k_afreeca_login_path), signInUser.toHtmlEscaped(),
					back.toHtmlEscaped());
			// Unless the behaviour is Waits, the page presses its own button 200 ms after loading.
			// With Waits, something else has to submit the form.
			if (signIn != AfreecaSignIn::Waits)
				page += "<script>window.addEventListener('load',()=>setTimeout(()=>"
					"document.getElementById('go').click(),200));</script>";
			answer = afreeca_html((page + "</body></html>").toUtf8());
		} else {
			QUrl back(request.form.value("request_uri"));
			QUrlQuery backQuery(back);
			// The posted user id picks the channel; signInUser only prefills the field. SignedOut
			// still redirects back, but without cookies.
			const QMap<QString, QString> cookies =
				signIn == AfreecaSignIn::SignedOut
					? QMap<QString, QString>()
					: afreeca_cookie_pairs(channels.value(request.form.value("szUserID")).cookie);
			// The state "abc" returns as "forgedabc", while the cookies are set as usual. The old
			// item is removed first, or the address would carry two states.
			if (signIn == AfreecaSignIn::ForgedState) {
				const QString state = backQuery.queryItemValue("state");
				backQuery.removeAllQueryItems("state");
				backQuery.addQueryItem("state", "forged" + state);
				back.setQuery(backQuery);
			}
			answer = {302, QByteArray(), "text/html"};
			answer.location = back.toString(QUrl::FullyEncoded).toUtf8();
			// Path=/ is needed because the login page lies under /afreeca/: a browser would
			// otherwise send the cookies back only below that folder, and not to the dashboard.
			for (auto it = cookies.cbegin(); it != cookies.cend(); ++it)
				answer.cookies << (it.key() + "=" + it.value() + "; Path=/").toUtf8();
		}
		request.status = answer.status;
		seen << request;
		return answer;
	}

	AfreecaAnswer signedOutAnswer(const QString &route) const
	{
		if (signedOut.value(route, AfreecaSignedOut::Unauthorized) == AfreecaSignedOut::Unauthorized)
			return {401, QByteArray()};
		// Encoded as a whole, so the colon and slashes of the address stay inside the request_uri
		// value. The answer is a page with status 200 whose script moves on, not an HTTP redirect,
		// and it leads back to the main page whichever route was asked.
		const QByteArray back = QUrl::toPercentEncoding(base() + k_afreeca_main_path);
		return afreeca_html("<script>location.href='" + loginPage().toUtf8() +
				    "?szFrom=full&request_uri=" + back + "';</script>");
	}

	AfreecaAnswer categoryScript(const QString &path) const
	{
		const QString locale = path.section(QLatin1Char('/'), 3, 3);
		const QByteArray script = categoryScripts.value(locale);
		// Tests for null and not for empty, so a script that was set to zero bytes is still sent
		// as it is.
		return {200, script.isNull() ? defaultCategoryScript(locale) : script,
			"application/javascript; charset=UTF-8"};
	}

	// The password and the stream key are left out here; they appear only in the main page.
	static AfreecaAnswer dashboard(const AfreecaChannel &channel)
	{
		return afreeca_json({{"result", 1},
				     {"data", QJsonObject{{"user_id", channel.userId},
							  {"title", channel.title},
							  {"category", channel.category},
							  {"rtmp_server", channel.rtmpServer},
							  {"hashtags", channel.hashtags},
							  {"broad_grade", channel.broadGrade},
							  {"broad_hidden", channel.broadHidden},
							  {"broad_tune_out", channel.broadTuneOut},
							  {"paid_promotion", channel.paidPromotion}}}});
	}

	AfreecaAnswer update(AfreecaChannel &channel, const QMap<QString, QString> &form)
	{
		// An unknown work value is refused before a scripted result is taken, so it does not use
		// one up.
		if (form.value("work") != QLatin1String("setDashboardInfo"))
			return afreeca_json({{"result", -1}, {"msg", "unknown work"}});
		// With the results {-3, 1}, the first update answers -3 and changes nothing, the second is
		// stored, and later ones succeed too.
		const int result = updateResults.isEmpty() ? 1 : updateResults.takeFirst();
		if (result != 1)
			return afreeca_json({{"result", result}});
		// This replaces the fields and does not merge them: one that is missing from the form is
		// stored as an empty string.
		channel.title = form.value("title");
		channel.category = form.value("category");
		channel.hashtags = form.value("hashtags");
		channel.broadGrade = form.value("broad_grade");
		channel.broadHidden = form.value("broad_hidden");
		channel.broadTuneOut = form.value("broad_tune_out");
		channel.paidPromotion = form.value("paid_promotion");
		// An access code counts only when broad_pwd_chk is 1. Any other value clears a password
		// set earlier.
		channel.password =
			form.value("broad_pwd_chk") == QLatin1String("1") ? form.value("access_code") : QString();
		return afreeca_json({{"result", 1}});
	}

	AfreecaAnswer mainPage(const AfreecaChannel &channel) const
	{
		// A page set by setMainPage() replaces the built one entirely, so it no longer follows the
		// channel's key or password.
		const QByteArray scripted = mainPages.value(channel.userId);
		if (!scripted.isNull())
			return afreeca_html(scripted);
		// The password closes its script block, as the service writes the page.
		return afreeca_html("<!DOCTYPE html><html><head><meta charset=\"utf-8\">\n"
				    "<script type=\"text/javascript\">\n"
				    "var szBjId = '" +
				    channel.userId.toUtf8() +
				    "';\n"
				    "var STREAMKEY = '" +
				    channel.streamKey.toUtf8() +
				    "';\n"
				    "var BROADPW='" +
				    channel.password.toUtf8() +
				    "';</script>\n"
				    "</head><body><div id=\"broad_info\"></div></body></html>\n");
	}
};

FakeAfreecaTV::FakeAfreecaTV() : d(std::make_unique<Impl>()) {}

// The server is declared first in Impl and so destroyed last. Stopping it here keeps a late
// request from reaching members that are already gone.
FakeAfreecaTV::~FakeAfreecaTV()
{
	stop();
}

// Only the fixed paths are added here. The nickname and avatar paths contain a user id, so
// addChannel() adds them.
bool FakeAfreecaTV::start()
{
	for (const QString &locale : k_afreeca_locales)
		d->routeAll(afreeca_route::categories, afreeca_category_path(locale));
	d->routeAll(afreeca_route::dashboard, k_afreeca_dashboard_path);
	d->routeAll(afreeca_route::mainPage, k_afreeca_main_path);
	d->routeAll(afreeca_route::userInfo, k_afreeca_user_info_path);
	d->routeAll(afreeca_route::login, k_afreeca_login_path);
	d->routeAll(QStringLiteral("home"), QStringLiteral("/home"));
	return d->server.start();
}

void FakeAfreecaTV::stop()
{
	d->server.stop();
}

QString FakeAfreecaTV::baseUrl() const
{
	return d->base();
}

QString FakeAfreecaTV::loginPageUrl() const
{
	return d->loginPage();
}

// An existing channel with the same user id is replaced. The channel is stored before its paths
// exist, so a request to them finds it, and the inner block frees the mutex that handle() needs
// before the server is called.
void FakeAfreecaTV::addChannel(const AfreecaChannel &channel)
{
	{
		std::lock_guard lock(d->mutex);
		d->channels.insert(channel.userId, channel);
	}
	d->routeAll(afreeca_route::nickname, afreeca_nickname_path(channel.userId));
	d->routeAll(QStringLiteral("avatar"), afreeca_avatar_path(channel.userId));
}

// Returns a copy, which shows what the updates have stored so far. An unknown id gives a default
// channel.
AfreecaChannel FakeAfreecaTV::channel(const QString &userId) const
{
	std::lock_guard lock(d->mutex);
	return d->channels.value(userId);
}

void FakeAfreecaTV::setCategoryScript(const QString &locale, const QByteArray &script)
{
	{
		std::lock_guard lock(d->mutex);
		d->categoryScripts.insert(locale, script);
	}
	d->routeAll(afreeca_route::categories, afreeca_category_path(locale));
}

// A small tree with two top categories, the first with one child. The numbers are the same for
// both languages, and any locale but en_US gets the Korean names.
QByteArray FakeAfreecaTV::defaultCategoryScript(const QString &locale)
{
	const bool english = locale == QLatin1String("en_US");
	const QJsonArray tree{
		afreeca_category(
			"00040000", english ? "Game" : "게임",
			QJsonArray{afreeca_category("00040019", english ? "League of Legends" : "리그 오브 레전드")}),
		afreeca_category("00130000", english ? "Talk / Cam" : "토크/캠방"),
	};
	const QJsonObject script{{"CHANNEL", QJsonObject{{"RESULT", "1"}, {"BROAD_CATEGORY", tree}}}};
	// The result is a JavaScript assignment, not bare JSON: a reader has to cut the text up to the
	// "=" and the closing semicolon before parsing.
	return "var szBroadCategory = " + QJsonDocument(script).toJson(QJsonDocument::Compact) + ";";
}

void FakeAfreecaTV::setMainPage(const QString &userId, const QByteArray &html)
{
	std::lock_guard lock(d->mutex);
	d->mainPages.insert(userId, html);
}

// Replaces whatever results are still waiting, whereas fail() appends to its queue.
void FakeAfreecaTV::scriptUpdateResults(const QList<int> &results)
{
	std::lock_guard lock(d->mutex);
	d->updateResults = results;
}

void FakeAfreecaTV::setSignedOutAnswer(const QString &route, AfreecaSignedOut answer)
{
	std::lock_guard lock(d->mutex);
	d->signedOut.insert(route, answer);
}

void FakeAfreecaTV::setSignIn(const QString &userId, AfreecaSignIn behaviour)
{
	std::lock_guard lock(d->mutex);
	d->signInUser = userId;
	d->signIn = behaviour;
}

void FakeAfreecaTV::fail(const QString &route, const AfreecaFault &fault)
{
	std::lock_guard lock(d->mutex);
	d->faults[route].append(fault);
}

// A snapshot: requests that arrive later do not show up in the returned list.
QList<AfreecaSeenRequest> FakeAfreecaTV::requests() const
{
	std::lock_guard lock(d->mutex);
	return d->seen;
}

QList<AfreecaSeenRequest> FakeAfreecaTV::requests(const QString &route) const
{
	QList<AfreecaSeenRequest> matching;
	// requests() takes the lock, so this method must not hold it as well or it would block itself.
	// The filtering runs on the copy.
	for (const AfreecaSeenRequest &request : requests())
		if (request.route == route)
			matching << request;
	return matching;
}

QByteArray FakeAfreecaTV::settingsText() const
{
	using namespace vto::settings;
	const QString base = baseUrl();
	// The "%1" in some values is written out as it stands, for the reader of the settings to fill
	// in. The dashboard and update keys share an address, which handle() tells apart by method.
	const QList<std::pair<const char *, QString>> values = {
		{k_afreecatv_categories_url, base + "/script/locale/%1/broad_category.js"},
		{k_afreecatv_dashboard_url, base + k_afreeca_dashboard_path},
		{k_afreecatv_main_html_url, base + k_afreeca_main_path},
		{k_afreecatv_channel_info_url, base + k_afreeca_user_info_path},
		{k_afreecatv_user_nick_url, base + "/api/%1/station"},
		{k_afreecatv_update_url, base + k_afreeca_dashboard_path},
		{k_afreecatv_share_living_url, base + "/play/%1"},
		{k_afreecatv_share_before_live_url, base + "/bj/%1"},
		{k_afreecatv_login_page_url, loginPageUrl()},
		{k_afreecatv_login_done_url, base + "/home"},
	};
	// Every key is "afreecatv/<name>": one group.
	QByteArray text = "[afreecatv]\n";
	// Drops the group from the key, since the heading already names it: "afreecatv/x" becomes "x="
	// and the value.
	for (const auto &[key, value] : values)
		text += QByteArray(key).mid(QByteArray(key).indexOf('/') + 1) + "=" + value.toUtf8() + "\n";
	return text;
}

bool FakeAfreecaTV::writeSettings(const QString &path, bool append) const
{
	QByteArray content = append ? vto::test::readFile(path) : QByteArray();
	// Without this line break, a file whose last line is not ended would swallow the "[afreecatv]"
	// heading into that line.
	if (!content.isEmpty() && !content.endsWith('\n'))
		content += '\n';
	return vto::test::writeFile(path, content + settingsText());
}

} // namespace vto::services
