/*
 * Runs a local HTTP server that plays a live-shopping service for tests: sign-in pages, the user,
 * schedules, broadcasts, image uploads and a product catalogue. The test's setters fill Impl, and
 * the route handlers read it when a request comes in, so a change made while the server runs shows
 * in the next answer. A typical handler takes the mutex, records the request, looks for a scripted
 * failure and then answers from the stored state. Starting a broadcast stores it and registers its
 * own routes, so later reads and updates find it by id. The test reads back what the client sent
 * through seen() and seenOf().
 */
#include "fake-torvushopping-live.h"
#include "gateway-request.h"

#include "server-thread.h"

#include <QBuffer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QThread>
#include <QUrl>

#include <QSet>

#include <functional>
#include <mutex>
#include <utility>

namespace vto::services {

namespace {

// The service sends ids as numbers.
QString id_of(const QJsonObject &object)
{
	const QJsonValue id = object.value(QStringLiteral("id"));
	// QString::number() on a double keeps six significant digits, so 1234567 would become
	// "1.23457e+06"; going through qint64 gives "1234567". A string id passes as it is, and a
	// missing one gives an empty string.
	return id.isDouble() ? QString::number(qint64(id.toDouble())) : id.toString();
}

QHttpServerResponse json_reply(const QJsonObject &object, int status = 200)
{
	return QHttpServerResponse("application/json", QJsonDocument(object).toJson(QJsonDocument::Compact),
				   QHttpServerResponse::StatusCode(status));
}

} // namespace

// Encodes an 8 by 8 single-colour image in memory, so tests get a real, decodable PNG without a
// file on disk.
QByteArray shopping_png()
{
	QImage image(8, 8, QImage::Format_RGB32);
	image.fill(0x3366cc);
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return bytes;
}

// State shared by the test's thread and the request handlers. The setters and getters of
// FakeShoppingLive reach it through d.
struct FakeShoppingLive::Impl {
	ServerThread server;
	// Not recursive, so a method that locks it must not call another that does. onLogin(),
	// catalogue(), onLiving(), onUpload() and onSchedules() lock it themselves; note(),
	// takeFault(), newLiving() and productPage() count on the caller holding it.
	mutable std::mutex mutex;
	QJsonObject user;
	QString rotatedToken;
	QString publishBase = QStringLiteral("rtmp://127.0.0.1:1/live");
	QList<QJsonObject> schedules;
	// Tells "no override" apart from an override whose value is undefined, which takes the field
	// out of the reply.
	bool pageSet = false;
	QJsonValue page;
	// Milliseconds by page number; an entry is used up by the first answered request for that
	// page.
	QMap<int, int> pageDelays;
	// Started broadcasts by id. Schedules stay in their own list, and onLiving() looks here first.
	QMap<QString, QJsonObject> livings;
	// A queue for each route name, served from the front by takeFault().
	QMap<QString, QList<ShoppingFault>> faults;
	QList<ShoppingSeenRequest> seen;
	int nextLiving = 501;
	QString uploaderDomain;
	QString deliveryDomain = QStringLiteral("https://images.shop.example");
	int nextUpload = 1;
	QList<QJsonObject> products;
	QJsonArray categories;
	// Product numbers left out of the by-number lookup only; searches, store lists and the by-url
	// lookup still return them.
	QSet<qint64> hidden;
	int byNosDelay = 0;
	ShoppingSignIn signIn = ShoppingSignIn::SignsIn;
	const QMap<QString, QString> cookies{
		{"KVID_SES", "ses-of-mina-31"}, {"kvid_inf", "inf-of-mina-32"}, {"KVID_AUT", "aut-of-mina-33"}};

	QHttpServerResponse redirect(const QByteArray &location)
	{
		QHttpServerResponse response("text/html", QByteArray(), QHttpServerResponse::StatusCode::Found);
		response.setHeader("Location", location);
		return response;
	}

	// Serves both halves of the sign-in on one path: any method but POST gets a page, and the POST
	// gets the redirect that signIn selects.
	QHttpServerResponse onLogin(const QHttpServerRequest &request)
	{
		std::lock_guard lock(mutex);
		note(request);
		// The waiting page has no form, so nothing posts by itself and the sign-in stays open
		// until something else sends the POST.
		if (request.method() != QHttpServerRequest::Method::Post && signIn == ShoppingSignIn::Waits)
			return QHttpServerResponse("text/html", "<!doctype html><html><body>Log in</body></html>");
		// The form submits itself 100 ms after loading, so a browser view goes through the whole
		// sign-in without a user.
		if (request.method() != QHttpServerRequest::Method::Post)
			return QHttpServerResponse(
				"text/html",
				"<!doctype html><html><head><meta charset=utf-8><title>TORVU login (local fake)</title>"
				"</head><body><form id=login method=post action=\"/login/account\">"
				"<input name=id value=mina><input name=pw type=password value=secret>"
				"<button id=go>Log in</button></form><script>window.addEventListener('load',()=>"
				"setTimeout(()=>document.getElementById('go').click(),100));</script></body></html>");
		switch (signIn) {
		case ShoppingSignIn::SendsNoToken:
			return redirect("selective://close?error=access_denied");
		case ShoppingSignIn::ForeignPage:
			// The same server under another host name: a page that is not the service's.
			return redirect("http://localhost:" + QByteArray::number(server.port()) + "/login/elsewhere");
		case ShoppingSignIn::SignsIn:
		case ShoppingSignIn::Waits:
			break;
		}
		QHttpServerResponse response = redirect("/login/done");
		// addHeader() appends, giving one Set-Cookie line per cookie, where setHeader() would keep
		// only the last. Path=/ is needed because a cookie set from /login/account would otherwise
		// be limited to paths under /login.
		for (auto it = cookies.cbegin(); it != cookies.cend(); ++it)
			response.addHeader("Set-Cookie", (it.key() + "=" + it.value() + "; Path=/").toUtf8());
		return response;
	}

	// A route of the catalogue: the scripted fault first, then the answer.
	QHttpServerResponse catalogue(const QString &route, const QHttpServerRequest &request,
				      const std::function<QHttpServerResponse(const QUrlQuery &)> &answer)
	{
		int delay = 0;
		// The lambda ends the lock's scope before the sleep below, so the test can still call
		// setters and getters while an answer is held up.
		QHttpServerResponse response = [&] {
			std::lock_guard lock(mutex);
			note(request);
			ShoppingFault fault;
			if (takeFault(route, fault))
				return faultReply(fault);
			// Reached only when no fault was due, so a scripted failure leaves the delay waiting
			// for the next by-number request. The exchange makes it work once.
			if (route == QLatin1String("by-nos"))
				delay = std::exchange(byNosDelay, 0);
			return answer(QUrlQuery(request.url()));
		}();
		if (delay > 0)
			QThread::msleep(delay);
		return response;
	}

	// page counts from 1, as the studio sends it.
	QHttpServerResponse productPage(const QUrlQuery &query, const QString &textKey)
	{
		// An empty or missing text matches every product, since each string contains the empty
		// one. Matching is by substring: "product 1" finds "Product 1" and also "Product 10".
		const QString text = query.queryItemValue(textKey, QUrl::FullyDecoded);
		const int page = query.queryItemValue(QStringLiteral("page")).toInt();
		// A missing or zero pageSize becomes 1, so the page arithmetic always moves forward.
		const int pageSize = qMax(1, query.queryItemValue(QStringLiteral("pageSize")).toInt());
		QList<QJsonObject> matching;
		for (const QJsonObject &product : products)
			if (product.value(QStringLiteral("productName")).toString().contains(text, Qt::CaseInsensitive))
				matching.append(product);
		QJsonArray list;
		// With page 2 and pageSize 2 over five matches, i runs over 2 and 3. A page below 1 is
		// served as the first one, though the reply repeats the number as it was sent.
		for (int i = (qMax(page, 1) - 1) * pageSize; i < matching.size() && i < qMax(page, 1) * pageSize; ++i)
			list.append(matching[i]);
		// totalCount counts all matches, not just those on this page, so a client can tell whether
		// more pages follow.
		return json_reply({{"list", list}, {"page", page}, {"totalCount", int(matching.size())}});
	}

	// Adds the product list route of one store. All stores answer from the same products list; the
	// channel number only decides which path exists.
	void routeStore(const QString &channelNo)
	{
		server.route(QStringLiteral("/v1/stores/%1/products").arg(channelNo),
			     [this](const QHttpServerRequest &request) {
				     return catalogue(QStringLiteral("store-products"), request,
						      [this](const QUrlQuery &query) {
							      return productPage(query, QStringLiteral("productName"));
						      });
			     });
	}

	// Records a request for seen(). Call it with the mutex held, and before any fault is taken, so
	// that failed requests are recorded too.
	void note(const QHttpServerRequest &request)
	{
		ShoppingSeenRequest record;
		record.method = http_method_text(request.method());
		record.path = request.url().path();
		record.query = QUrlQuery(request.url());
		// Names are lowered because HTTP header names ignore case; look them up in lower case.
		for (const auto &[name, value] : request.headers())
			record.headers.insert(QString::fromLatin1(name).toLower(), value);
		record.body = request.body();
		// Stays an empty object when the body is empty, is not JSON or holds an array; the raw
		// bytes remain in body.
		record.json = QJsonDocument::fromJson(record.body).object();
		seen.append(record);
	}

	// A scripted failure of the route, when one is due.
	bool takeFault(const QString &route, ShoppingFault &fault)
	{
		auto it = faults.find(route);
		if (it == faults.end() || it->isEmpty())
			return false;
		fault = it->first();
		// A positive count drops by one per use and the fault leaves the queue at zero: times 2
		// fails two requests, then the next fault or the normal answer follows. A count of -1 is
		// never lowered, so that fault stays in front and those queued behind it are not reached.
		if (it->first().times > 0 && --(*it)[0].times == 0)
			it->removeFirst();
		return true;
	}

	QHttpServerResponse faultReply(const ShoppingFault &fault)
	{
		return QHttpServerResponse("application/json", fault.body,
					   QHttpServerResponse::StatusCode(fault.status));
	}

	// Turns a create request's body or a schedule into a running broadcast. Fields of from are
	// kept except those set here, so a broadcast started from a schedule gets a new id, not the
	// schedule's. The mutex must be held.
	QJsonObject newLiving(const QJsonObject &from, const QString &releaseLevel, const QString &type)
	{
		const QString id = QString::number(nextLiving++);
		QJsonObject living = from;
		// Stored as a number, the form the service uses, while the map key and the paths use the
		// text.
		living.insert(QStringLiteral("id"), id.toLongLong());
		living.insert(QStringLiteral("status"), QStringLiteral("ONAIR"));
		living.insert(QStringLiteral("displayType"), QStringLiteral("NORMAL"));
		living.insert(QStringLiteral("releaseLevel"), releaseLevel);
		living.insert(QStringLiteral("broadcastType"), type);
		// The first broadcast, id 501, gets publishBase followed by "/key-501". The base is read
		// now, so a later setPublishBase() affects only broadcasts created after it.
		living.insert(QStringLiteral("publishUrl"), publishBase + QStringLiteral("/key-") + id);
		living.insert(QStringLiteral("broadcastEndUrl"), QStringLiteral("https://shop.example/lives/") + id);
		livings.insert(id, living);
		// The paths carry the id as fixed text, so each new broadcast needs routes of its own
		// before the client can ask for it.
		routeLiving(id);
		return living;
	}

	void routeLiving(const QString &id)
	{
		const QString base = QStringLiteral("/v1/broadcasts/") + id;
		server.route(base, [this, id](const QHttpServerRequest &request) { return onLiving(id, request); });
		server.route(base + QStringLiteral("/push"), [this](const QHttpServerRequest &request) {
			std::lock_guard lock(mutex);
			note(request);
			ShoppingFault fault;
			if (takeFault(QStringLiteral("push"), fault))
				return faultReply(fault);
			return json_reply({});
		});
		// Both endings share the fault name "stop" and answer {} without touching the stored
		// broadcast, so its status stays ONAIR until an update or editLiving() changes it.
		for (const char *flag : {"1", "0"})
			server.route(base + QStringLiteral("/end/") + QLatin1String(flag),
				     [this](const QHttpServerRequest &request) {
					     std::lock_guard lock(mutex);
					     note(request);
					     ShoppingFault fault;
					     if (takeFault(QStringLiteral("stop"), fault))
						     return faultReply(fault);
					     return json_reply({});
				     });
	}

	// Gives a schedule the same base path as a broadcast, plus the onair step that starts it.
	void routeSchedule(const QString &id)
	{
		const QString base = QStringLiteral("/v1/broadcasts/") + id;
		server.route(base, [this, id](const QHttpServerRequest &request) { return onLiving(id, request); });
		server.route(base + QStringLiteral("/onair"), [this, id](const QHttpServerRequest &request) {
			std::lock_guard lock(mutex);
			note(request);
			ShoppingFault fault;
			if (takeFault(QStringLiteral("onair"), fault))
				return faultReply(fault);
			// The list is searched at request time, so a schedule dropped by a later
			// setSchedules() gets the 404 although its route was registered. The schedule itself
			// stays in the list after going on air.
			for (const QJsonObject &schedule : schedules)
				if (id_of(schedule) == id)
					return json_reply(newLiving(
						schedule, schedule.value(QStringLiteral("releaseLevel")).toString(),
						schedule.value(QStringLiteral("broadcastType")).toString()));
			return json_reply({{"errorCode", "404"}, {"message", "no schedule"}}, 404);
		});
	}

	QHttpServerResponse onLiving(const QString &id, const QHttpServerRequest &request)
	{
		std::lock_guard lock(mutex);
		note(request);
		// Only PUT changes anything, and it has its own fault name, so a test can fail updates
		// while reads go on working.
		const bool update = request.method() == QHttpServerRequest::Method::Put;
		ShoppingFault fault;
		if (takeFault(update ? QStringLiteral("update") : QStringLiteral("living"), fault))
			return faultReply(fault);
		const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
		// Checked first because operator[] on the map would create an empty broadcast for an
		// unknown id.
		if (livings.contains(id)) {
			QJsonObject &living = livings[id];
			// Merges top-level fields only: a PUT of {"title": "B"} changes the title and keeps
			// the rest, while a nested object is replaced whole.
			if (update)
				for (auto it = body.begin(); it != body.end(); ++it)
					living.insert(it.key(), it.value());
			return json_reply(living);
		}
		for (QJsonObject &schedule : schedules) {
			if (id_of(schedule) != id)
				continue;
			if (update)
				for (auto it = body.begin(); it != body.end(); ++it)
					schedule.insert(it.key(), it.value());
			return json_reply(schedule);
		}
		return json_reply({{"errorCode", "404"}, {"message", "no broadcast"}}, 404);
	}

	// The path holds the broadcaster id, so a user with another id needs this called again, as
	// setUser() does.
	void routeUploadSession(const QString &broadcasterId)
	{
		server.route(QStringLiteral("/v1/broadcaster/%1/image-session").arg(broadcasterId),
			     [this](const QHttpServerRequest &request) {
				     std::lock_guard lock(mutex);
				     note(request);
				     ShoppingFault fault;
				     if (takeFault(QStringLiteral("session"), fault))
					     return faultReply(fault);
				     // Must match the key in the upload route that the constructor registers, or
				     // uploads sent to this server find no route.
				     const QString key = QStringLiteral("session-key-71");
				     // Worked out for each request, since the constructor registers this route
				     // before the server is started.
				     const QString uploader = uploaderDomain.isEmpty()
								      ? server.baseUrl() + QStringLiteral("/upload")
								      : uploaderDomain;
				     return json_reply(
					     {{"sessionKey", key},
					      {"kavrinInfo", QJsonObject{{"uploaderDomain", uploader},
									 {"deliveryDomain", deliveryDomain}}}});
			     });
	}

	QHttpServerResponse onUpload(const QHttpServerRequest &request)
	{
		std::lock_guard lock(mutex);
		note(request);
		ShoppingFault fault;
		if (takeFault(QStringLiteral("upload"), fault))
			return faultReply(fault);
		// Each successful upload gets a new relative path, stand-by/1.png, then stand-by/2.png; a
		// scripted failure uses up no number.
		const QByteArray xml = "<?xml version=\"1.0\"?><item><url>stand-by/" +
				       QByteArray::number(nextUpload++) + ".png</url></item>";
		return QHttpServerResponse("text/xml", xml);
	}

	QHttpServerResponse onSchedules(const QHttpServerRequest &request)
	{
		int delay = 0;
		QJsonObject reply;
		{
			std::lock_guard lock(mutex);
			note(request);
			ShoppingFault fault;
			if (takeFault(QStringLiteral("schedules"), fault))
				return faultReply(fault);
			const QUrlQuery query(request.url());
			const int pageNum = query.queryItemValue(QStringLiteral("pageNum")).toInt();
			const int pageSize = qMax(1, query.queryItemValue(QStringLiteral("pageSize")).toInt());
			QJsonArray list;
			// With pageNum 2 and pageSize 20, i runs from 20 to 39 or to the end of the list. A
			// missing pageNum reads as 0, which starts i below zero and gives an empty list,
			// unlike productPage().
			for (int i = (pageNum - 1) * pageSize; i >= 0 && i < schedules.size() && i < pageNum * pageSize;
			     ++i)
				list.append(schedules[i]);
			reply = {{"list", list}, {"page", pageNum}, {"totalCount", int(schedules.size())}};
			// Lets a test send a page field that differs from the one asked for, or none at all.
			if (pageSet) {
				if (page.isUndefined())
					reply.remove(QStringLiteral("page"));
				else
					reply.insert(QStringLiteral("page"), page);
			}
			// take() removes the entry and gives 0 when there is none. The sleep follows outside
			// the lock, and the reply is already built, so changes made during the delay do not
			// show in it.
			delay = pageDelays.take(pageNum);
		}
		if (delay > 0)
			QThread::msleep(delay);
		return json_reply(reply);
	}
};

FakeShoppingLive::FakeShoppingLive() : d(std::make_unique<Impl>())
{
	d->user = {{"broadcasterId", "bc-7"},       {"serviceId", "SELECTIVE"},     {"nickname", "Mina Shop"},
		   {"broadcastOwnerId", "owner-7"}, {"storeAccountNo", "store-70"}, {"profileImageUrl", ""}};
	d->rotatedToken = QStringLiteral("rotated-token-71");
	d->server.route(QStringLiteral("/v1/broadcaster"), [this](const QHttpServerRequest &request) {
		std::lock_guard lock(d->mutex);
		d->note(request);
		ShoppingFault fault;
		if (d->takeFault(QStringLiteral("user"), fault))
			return d->faultReply(fault);
		QHttpServerResponse response = json_reply(d->user);
		// The token goes out with each successful user answer, as a header and not in the JSON.
		response.addHeader("X-LIVE-COMMERCE-AUTH", d->rotatedToken.toUtf8());
		return response;
	});
	d->routeUploadSession(QStringLiteral("bc-7"));
	d->server.route(QStringLiteral("/upload/session-key-71/simpleUpload/0"),
			[this](const QHttpServerRequest &request) { return d->onUpload(request); });
	d->server.route(QStringLiteral("/v1/broadcaster/token"), [this](const QHttpServerRequest &request) {
		std::lock_guard lock(d->mutex);
		d->note(request);
		return json_reply({});
	});
	d->server.route(QStringLiteral("/v1/broadcasts"), [this](const QHttpServerRequest &request) {
		std::lock_guard lock(d->mutex);
		d->note(request);
		ShoppingFault fault;
		if (d->takeFault(QStringLiteral("create"), fault))
			return d->faultReply(fault);
		const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
		return json_reply(d->newLiving(body, body.value(QStringLiteral("releaseLevel")).toString(),
					       QStringLiteral("NORMAL")));
	});
	// A notice on the live's chat (the remote chat's texts), answered {}.
	d->server.route(QStringLiteral("/v1/broadcasts/notice"), [this](const QHttpServerRequest &request) {
		std::lock_guard lock(d->mutex);
		d->note(request);
		ShoppingFault fault;
		if (d->takeFault(QStringLiteral("notice"), fault))
			return d->faultReply(fault);
		return json_reply({});
	});
	d->server.route(QStringLiteral("/v1/broadcasts/schedules"),
			[this](const QHttpServerRequest &request) { return d->onSchedules(request); });

	d->server.route(QStringLiteral("/v1/categories"), [this](const QHttpServerRequest &request) {
		return d->catalogue(QStringLiteral("categories"), request, [this](const QUrlQuery &) {
			return QHttpServerResponse("application/json",
						   QJsonDocument(d->categories).toJson(QJsonDocument::Compact));
		});
	});
	d->server.route(QStringLiteral("/v1/products/search"), [this](const QHttpServerRequest &request) {
		return d->catalogue(QStringLiteral("search"), request, [this](const QUrlQuery &query) {
			return d->productPage(query, QStringLiteral("query"));
		});
	});
	d->server.route(QStringLiteral("/v1/products/by-url"), [this](const QHttpServerRequest &request) {
		return d->catalogue(QStringLiteral("by-url"), request, [this](const QUrlQuery &query) {
			const QString url = query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
			for (const QJsonObject &product : d->products)
				if (product.value(QStringLiteral("productEndUrl")).toString() == url)
					return json_reply(product);
			// An unknown address is answered with status 200 and an empty object, not a 404.
			return json_reply({});
		});
	});
	d->server.route(QStringLiteral("/v1/products"), [this](const QHttpServerRequest &request) {
		return d->catalogue(QStringLiteral("by-nos"), request, [this](const QUrlQuery &query) {
			// Full decoding turns an encoded %2C back into a comma before the split, so both
			// spellings of the list work.
			const QStringList numbers =
				query.queryItemValue(QStringLiteral("productNos"), QUrl::FullyDecoded)
					.split(QLatin1Char(','), Qt::SkipEmptyParts);
			QJsonObject reply;
			// The reply is keyed by product number. Unknown and hidden numbers are simply absent:
			// asking for 1001,9999 when only 1001 exists gives one entry.
			for (const QString &number : numbers)
				for (const QJsonObject &product : d->products)
					if (QString::number(qint64(
						    product.value(QStringLiteral("productNo")).toDouble())) == number &&
					    !d->hidden.contains(number.toLongLong()))
						reply.insert(number, product);
			return json_reply(reply);
		});
	});
	// Must follow the assignment of d->user, because it writes the stores into that object. It
	// locks the mutex, so it cannot be called from a block that holds it.
	setStores(QJsonArray{QJsonObject{{"channelNo", 500123}, {"channelName", "Mina Store"}}});
	d->server.route(QStringLiteral("/login/account"),
			[this](const QHttpServerRequest &request) { return d->onLogin(request); });
	d->server.route(QStringLiteral("/login/done"), [this](const QHttpServerRequest &request) {
		std::lock_guard lock(d->mutex);
		d->note(request);
		return QHttpServerResponse("text/html", "<!doctype html><html><body>Signed in</body></html>");
	});
	d->server.route(QStringLiteral("/login/elsewhere"), [this](const QHttpServerRequest &request) {
		std::lock_guard lock(d->mutex);
		d->note(request);
		return d->redirect("selective://close?liveCommerceToken=token-of-a-stranger");
	});
}

// The handlers use Impl's data, and server, as its first member, would be destroyed after that
// data. Stopping it here keeps a late request from reaching members already gone.
FakeShoppingLive::~FakeShoppingLive()
{
	stop();
}

bool FakeShoppingLive::start()
{
	return d->server.start();
}

void FakeShoppingLive::stop()
{
	d->server.stop();
}

QString FakeShoppingLive::baseUrl() const
{
	return d->server.baseUrl();
}

void FakeShoppingLive::setSignIn(ShoppingSignIn behaviour)
{
	std::lock_guard lock(d->mutex);
	d->signIn = behaviour;
}

QString FakeShoppingLive::loginPageUrl() const
{
	return baseUrl() + QStringLiteral("/login/account");
}

QMap<QString, QString> FakeShoppingLive::loginCookies() const
{
	return d->cookies;
}

// Holds the base URL as it is at the time of the call.
QByteArray FakeShoppingLive::settingsText() const
{
	return "[backend]\nbase_url=" + baseUrl().toUtf8() + "\n[torvushopping]\nrouting_key=routing-of-tests\n";
}

// Replaces the whole user, including the stores that setStores() put there; call setStores()
// afterwards if they are still needed.
void FakeShoppingLive::setUser(const QJsonObject &user, const QString &rotatedToken)
{
	std::lock_guard lock(d->mutex);
	d->user = user;
	d->rotatedToken = rotatedToken;
	d->routeUploadSession(user.value(QStringLiteral("broadcasterId")).toString());
}

void FakeShoppingLive::setUploadDomains(const QString &uploader, const QString &delivery)
{
	std::lock_guard lock(d->mutex);
	d->uploaderDomain = uploader;
	d->deliveryDomain = delivery;
}

void FakeShoppingLive::setPublishBase(const QString &rtmpUrl)
{
	std::lock_guard lock(d->mutex);
	d->publishBase = rtmpUrl;
}

// Replaces the list and adds routes for each id. Broadcasts already started from earlier schedules
// are kept.
void FakeShoppingLive::setSchedules(const QList<QJsonObject> &schedules)
{
	std::lock_guard lock(d->mutex);
	d->schedules = schedules;
	for (const QJsonObject &schedule : schedules)
		d->routeSchedule(id_of(schedule));
}

// An undefined value removes the page field from the replies, while a null one is sent as null. It
// holds until clearSchedulePage().
void FakeShoppingLive::setSchedulePage(const QJsonValue &page)
{
	std::lock_guard lock(d->mutex);
	d->pageSet = true;
	d->page = page;
}

void FakeShoppingLive::clearSchedulePage()
{
	std::lock_guard lock(d->mutex);
	d->pageSet = false;
}

// Holds one delay per page number; a second call for the same page before it is used replaces the
// first.
void FakeShoppingLive::delayNextSchedulePage(int page, int ms)
{
	std::lock_guard lock(d->mutex);
	d->pageDelays.insert(page, ms);
}

// The bytes are copied into the handler, so the caller need not keep them. Image requests are
// recorded but have no scripted failures.
QString FakeShoppingLive::addImage(const QString &name, const QByteArray &bytes)
{
	const QString path = QStringLiteral("/img/") + name;
	d->server.route(path, [this, bytes](const QHttpServerRequest &request) {
		{
			std::lock_guard lock(d->mutex);
			d->note(request);
		}
		return QHttpServerResponse("image/png", bytes);
	});
	return baseUrl() + path;
}

// Queues behind faults already set for the route. The name must be one that a handler passes to
// takeFault(), such as "user", "create", "update", "stop" or "by-nos"; another name has no effect.
void FakeShoppingLive::fail(const QString &route, const ShoppingFault &fault)
{
	std::lock_guard lock(d->mutex);
	d->faults[route].append(fault);
}

void FakeShoppingLive::setProducts(const QList<QJsonObject> &products)
{
	std::lock_guard lock(d->mutex);
	d->products = products;
}

QList<QJsonObject> FakeShoppingLive::products() const
{
	std::lock_guard lock(d->mutex);
	return d->products;
}

void FakeShoppingLive::setCategories(const QJsonArray &categories)
{
	std::lock_guard lock(d->mutex);
	d->categories = categories;
}

void FakeShoppingLive::setStores(const QJsonArray &stores)
{
	std::lock_guard lock(d->mutex);
	d->user.insert(QStringLiteral("quillBayInfo"), stores);
	for (const QJsonValue &store : stores) {
		const QJsonValue number = store.toObject().value(QStringLiteral("channelNo"));
		// Accepts the number as JSON number or string; 500123 gives /v1/stores/500123/products.
		d->routeStore(number.isDouble() ? QString::number(qint64(number.toDouble())) : number.toString());
	}
}

void FakeShoppingLive::hideProduct(qint64 productNo)
{
	std::lock_guard lock(d->mutex);
	d->hidden.insert(productNo);
}

void FakeShoppingLive::delayNextProductsByNos(int ms)
{
	std::lock_guard lock(d->mutex);
	d->byNosDelay = ms;
}

// Fills the fake with n products numbered from 1001. The third has number 1003, sale price 10300
// and discounted price 9300; n of zero or less leaves an empty catalogue.
QList<QJsonObject> shopping_products_fixture(FakeShoppingLive &fake, int n)
{
	QList<QJsonObject> products;
	const QByteArray png = shopping_png();
	for (int i = 1; i <= n; ++i) {
		const qint64 number = 1000 + i;
		products.append({{"productNo", number},
				 {"productName", QStringLiteral("Product %1").arg(i)},
				 {"image", fake.addImage(QStringLiteral("product-%1.png").arg(number), png)},
				 {"mallName", QStringLiteral("Mina Store")},
				 {"productStatus", QStringLiteral("SALE")},
				 {"productEndUrl", QStringLiteral("https://shop.example/products/%1").arg(number)},
				 {"salePrice", 10000 + i * 100},
				 {"discountedSalePrice", 9000 + i * 100},
				 {"attachable", true}});
	}
	fake.setProducts(products);
	return products;
}

// Gives an empty object for an unknown id, without creating an entry.
QJsonObject FakeShoppingLive::living(const QString &id) const
{
	std::lock_guard lock(d->mutex);
	return d->livings.value(id);
}

void FakeShoppingLive::editLiving(const QString &id, const QJsonObject &fields)
{
	std::lock_guard lock(d->mutex);
	// For an unknown id this makes a new entry holding just the given fields, which livingIds()
	// then lists as well.
	QJsonObject &living = d->livings[id];
	for (auto it = fields.begin(); it != fields.end(); ++it)
		living.insert(it.key(), it.value());
}

QStringList FakeShoppingLive::livingIds() const
{
	std::lock_guard lock(d->mutex);
	// The keys are sorted as text, not by number or age: "1000" would come before "501".
	return d->livings.keys();
}

QList<ShoppingSeenRequest> FakeShoppingLive::seen() const
{
	std::lock_guard lock(d->mutex);
	return d->seen;
}

QList<ShoppingSeenRequest> FakeShoppingLive::seenOf(const QString &method, const QString &pathPrefix) const
{
	QList<ShoppingSeenRequest> matching;
	// Works on the copy that seen() returns. Taking the lock here as well would deadlock, since
	// seen() takes it.
	for (const ShoppingSeenRequest &request : seen())
		if (request.method == method && request.path.startsWith(pathPrefix))
			matching.append(request);
	return matching;
}

// Forgets only the recorded requests; queued faults, delays and broadcasts stay.
void FakeShoppingLive::clearSeen()
{
	std::lock_guard lock(d->mutex);
	d->seen.clear();
}

} // namespace vto::services
