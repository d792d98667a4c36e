// The local back end's cloud B2B service: its name gives its id and an
// authorize page that signs in one of the back end's accounts and sends a
// code only to the studio's callback; the code, once and with its state,
// gives tokens; the join-login signs the account in; its channel and lives
// are served, a live only with an ingest configured.

#include "velto-backend/backend.h"

#include <libwebfetch/webfetch.h>

#include <harness/test-env.h>

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QSet>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <sys/stat.h>

using namespace std::chrono_literals;
using vto::backend::Backend;

namespace {

// Plays both sides of an OAuth sign-in against a back end in the test's own process: the studio
// with signed requests and the browser with unsigned ones. The path is the service's name to its
// id, the authorize address with its state, the submitted form to a one-time code, the code to
// tokens, and the join-login to a session; channel and live routes then take session and access
// token together. The BackendZrb2b tests run without a data folder, while the BackendZrb2bData
// tests restart the back end on one or disturb its files to see what lasts.
constexpr const char *k_b2b_zorp = "/velto_pc/velto-zorp-api/v1/services/";
constexpr const char *k_b2b_join = "/velto_pc/velto-auth-api/auth/zorp/v1/joinLogin";
constexpr const char *k_b2b_password = "Lasting#2024";

struct B2bAnswer {
	int status = -1;
	QByteArray body;
	QByteArray contentType;
	// The address of a redirect, kept because b2b_send does not follow it; empty for other
	// answers.
	QByteArray location;
	// Carries the cookie's name, so it can be sent back as a Cookie header without change.
	QByteArray session;
	QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Filled by position in the tests, as in {method, url, signed_, cookie, token, body, form}, so a
// field put in the middle would shift the values after it.
struct B2bSend {
	int method = vto::http::Request::Get;
	QString url;
	bool signed_ = true;
	QByteArray cookie;
	QByteArray token;
	QByteArray body;
	bool form = false;
};

B2bAnswer b2b_send(const B2bSend &s)
{
	vto::http::Request request;
	request.method(s.method)
		.url(QUrl(s.url))
		.additional([](QNetworkRequest &sent) {
			sent.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
			sent.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
			// The 302 itself is under test. If it were followed, Location would be lost and the
			// callback would be visited before the test does so.
			sent.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
					  QNetworkRequest::ManualRedirectPolicy);
		})
		.workInMainThread()
		.timeout(10000);
	if (s.signed_)
		request.hmacKey(vto::backend::testGatewayKey());
	if (!s.cookie.isEmpty())
		request.rawHeader("Cookie", s.cookie);
	if (!s.token.isEmpty())
		request.rawHeader("X-velto-access-token", s.token);
	if (!s.body.isEmpty()) {
		// The body's bytes go out as given; the form flag only picks the content type, so the
		// caller must have encoded them to match.
		request.body(s.body);
		if (s.form)
			request.rawHeader("Content-Type", "application/x-www-form-urlencoded");
		else
			request.jsonContentType();
	}
	// Owned by the callback too, so a reply after the wait has ended still finds its place.
	auto answer = std::make_shared<std::optional<B2bAnswer>>();
	request.result([answer](const vto::http::Reply &reply) {
		B2bAnswer got{reply.statusCode(),
			      reply.data(),
			      reply.rawHeader("Content-Type"),
			      reply.rawHeader("Location"),
			      {}};
		for (const QNetworkCookie &cookie :
		     reply.header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>())
			if (cookie.name() == "QUIB_SES")
				got.session = "QUIB_SES=" + cookie.value();
		*answer = got;
	});
	vto::http::request(request);
	// Longer than the request's own 10 seconds, so its timeout can be reported first. With no
	// answer at all the status stays -1.
	vto::test::waitUntil([&] { return answer->has_value(); }, 15s);
	return answer->value_or(B2bAnswer{});
}

QByteArray json_body(const QJsonObject &object)
{
	return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray form_body(const QList<QPair<QString, QString>> &items)
{
	QByteArray body;
	for (const auto &[name, value] : items)
		body += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + "=" +
			QUrl::toPercentEncoding(value);
	return body;
}

class BackendZrb2b : public ::testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		// Started before base is read, since the port is chosen only then.
		ASSERT_GT(backend.start(), 0);
		base = backend.baseUrl();
		const B2bAnswer joined = b2b_send({vto::http::Request::Post,
						   base + Backend::emailSignupPath(),
						   true,
						   {},
						   {},
						   json_body({{"email", "bea@example.org"},
							      {"password", k_b2b_password},
							      {"nickname", "Bea Cloud"},
							      {"agreement", true}})});
		ASSERT_EQ(joined.status, 200) << joined.body.toStdString();
		// The session of the sign-up, apart from the one the join-login hands out later.
		session = joined.session;
	}

	// The studio's first two steps: the id of the service's name, then its
	// authorize address.
	QUrl authorizeUrl()
	{
		const B2bAnswer id = b2b_send({vto::http::Request::Get, base + k_b2b_zorp + "names/Demo/id"});
		EXPECT_EQ(id.status, 200) << id.body.toStdString();
		// The answer is the bare id as text, not JSON. It is kept in the fixture because joinLogin
		// and the partner paths are built from it, so authorizeUrl() has to run before them.
		serviceId = QString::fromUtf8(id.body);
		const B2bAnswer auth = b2b_send({vto::http::Request::Get, base + k_b2b_zorp + serviceId + "/oauth"});
		EXPECT_EQ(auth.status, 200) << auth.body.toStdString();
		// Each call asks for a new address with a state of its own. An empty address comes back
		// when the answer has none.
		return QUrl(auth.json().value("oauthAuthorizeUrl").toString());
	}

	static QString item(const QUrl &url, const char *name)
	{
		// Fully decoded, so a redirect_uri can be used as a plain address. An absent item reads as
		// empty, which the denial test relies on.
		return QUrlQuery(url).queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
	}

	// The page's form sent as a browser sends it.
	B2bAnswer submit(const QUrl &authorize, const QString &password, const QString &action = "allow",
			 const QString &redirect = {})
	{
		// Unsigned and without a cookie, as a browser would send it. Only the path of the
		// authorize address is used; its state and redirect_uri travel in the form, and a redirect
		// given by the caller replaces the latter.
		return b2b_send(
			{vto::http::Request::Post,
			 base + authorize.path(),
			 false,
			 {},
			 {},
			 form_body({{"state", item(authorize, "state")},
				    {"redirect_uri", redirect.isEmpty() ? item(authorize, "redirect_uri") : redirect},
				    {"email", "bea@example.org"},
				    {"password", password},
				    {"action", action}}),
			 true});
	}

	B2bAnswer exchange(const QUrl &callback, bool signed_ = true)
	{
		// The callback address is itself the route that gives the tokens, so it is called as it
		// stands, code and state included.
		return b2b_send({vto::http::Request::Get, callback.toString(QUrl::FullyEncoded), signed_});
	}

	// The join-login the studio sends with a B2B access token.
	B2bAnswer joinLogin(const QString &access, QJsonObject fields = {})
	{
		// insert() replaces a key that is already there, so the caller's fields can add to the
		// request but not change the token or the service.
		fields.insert("accessToken", access);
		fields.insert("serviceId", serviceId);
		return b2b_send({vto::http::Request::Post, base + k_b2b_join, true, {}, {}, json_body(fields)});
	}

	// Bea signed in as the studio does it: the authorize page, its code's
	// tokens, the join-login. The caller checks the join's session.
	struct SignedIn {
		QByteArray access;
		B2bAnswer join;
	};
	SignedIn signInThroughThePage()
	{
		const QUrl authorize = authorizeUrl();
		const B2bAnswer page = submit(authorize, k_b2b_password);
		EXPECT_EQ(page.status, 302) << page.body.toStdString();
		SignedIn signedIn;
		// Empty when the exchange fails; the join-login below then has no valid token, which the
		// caller sees as an empty session.
		signedIn.access = exchange(QUrl(QString::fromUtf8(page.location)))
					  .json()
					  .value("access_token")
					  .toString()
					  .toUtf8();
		signedIn.join = joinLogin(QString::fromUtf8(signedIn.access));
		return signedIn;
	}

	Backend backend;
	QString base;
	QString serviceId;
	QByteArray session;
};

TEST_F(BackendZrb2b, ItsOwnConfigurationNamesSixDistinctPicturesItServesAndAnOutroText)
{
	// Called only for the service id it stores; the address itself is not used here.
	authorizeUrl();
	ASSERT_FALSE(serviceId.isEmpty());
	const QString configUrl = base + Backend::zrb2bConfigPath(serviceId);
	// The request is signed and lacks only the cookie, so the 401 is about the session.
	EXPECT_EQ(b2b_send({vto::http::Request::Get, configUrl}).status, 401) << "signed in only";
	const B2bAnswer config = b2b_send({vto::http::Request::Get, configUrl, true, session});
	ASSERT_EQ(config.status, 200) << config.body.toStdString();
	const QJsonObject object = config.json();
	EXPECT_EQ(object.value("serviceId").toString(), serviceId);
	EXPECT_FALSE(object.value("serviceOutroText").toString().trimmed().isEmpty());
	// A set keeps equal bytes once, so two fields that share one picture would leave fewer than
	// six entries.
	QSet<QByteArray> seen;
	for (const char *field :
	     {"serviceLogoWithBackgroundPath", "serviceLogoWithoutBackgroundPath", "serviceLogoForPcColorPath",
	      "serviceLogoForPcWhitePath", "serviceOutroPath", "serviceWatermarkPath"}) {
		const QString address = object.value(field).toString();
		ASSERT_TRUE(address.startsWith(base + "/")) << field << " " << address.toStdString();
		// The studio's downloader sends neither a signature nor a cookie.
		const B2bAnswer picture = b2b_send({vto::http::Request::Get, address, false});
		ASSERT_EQ(picture.status, 200) << field;
		EXPECT_EQ(picture.contentType, "image/png") << field;
		// Decoded and not just compared by type, because a right content type says nothing about
		// the bytes.
		const QImage image = QImage::fromData(picture.body, "PNG");
		ASSERT_FALSE(image.isNull()) << field << " is not a readable picture";
		EXPECT_GT(image.width(), 0);
		seen.insert(picture.body);
	}
	EXPECT_EQ(seen.size(), 6) << "each field has its own picture";
	// An unsigned request for an unknown picture gets 404 and not 401: the pictures' path is open,
	// but only for names it has.
	EXPECT_EQ(b2b_send({vto::http::Request::Get, base + "/zrb2b/service-art/other.png", false}).status, 404);
	// Signed and with a session, so nothing but the service id can be the reason for the answer.
	EXPECT_EQ(
		b2b_send({vto::http::Request::Get, base + Backend::zrb2bConfigPath("zrb-other"), true, session}).status,
		404)
		<< "another service has no configuration here";
}

// Where a picture differs from its corner's colour: a letter drawn on the
// picture, or an empty list for a plain block.
struct PictureMark {
	QImage image;
	QList<QPoint> points;
	QRect box;
};

PictureMark picture_mark(const QByteArray &png)
{
	PictureMark mark{QImage::fromData(png, "PNG"), {}, {}};
	const QImage &image = mark.image;
	// Bytes that are no PNG give a null image with no points, so callers check isNull() first to
	// tell this from a plain block.
	if (image.isNull())
		return mark;
	// The top left pixel stands for the background, which holds only while no letter reaches that
	// corner.
	const QRgb ground = image.pixel(0, 0);
	// Row by row, so equal shapes give equal lists. The colour of a point is not kept, and two
	// letters drawn in different colours compare as equal.
	for (int y = 0; y < image.height(); ++y)
		for (int x = 0; x < image.width(); ++x)
			if (image.pixel(x, y) != ground) {
				mark.points << QPoint(x, y);
				// United with an empty box the result is the pixel itself; after (10, 20) and (12,
				// 25) the box is 3 wide and 6 high.
				mark.box |= QRect(x, y, 1, 1);
			}
	return mark;
}

TEST_F(BackendZrb2b, TheServiceLogosAndTheChannelPictureCarryTheirNameOrItsInitial)
{
	const auto art = [&](const char *file) {
		// Unsigned, as the pictures are fetched elsewhere in these tests.
		return b2b_send({vto::http::Request::Get, base + "/zrb2b/service-art/" + file + ".png", false});
	};
	const char *logos[] = {"logo", "logo-plain", "logo-color", "logo-white"};
	// The marks drawn for "demo", the measure for the other names below.
	std::map<QString, QList<QPoint>> demoMarks;
	for (const char *file : logos) {
		const B2bAnswer picture = art(file);
		ASSERT_EQ(picture.status, 200) << file;
		const PictureMark mark = picture_mark(picture.body);
		ASSERT_FALSE(mark.image.isNull()) << file;
		ASSERT_FALSE(mark.points.isEmpty()) << file << " is a plain block";
		const QRect whole = mark.image.rect();
		// The box must fit inside the picture less one pixel on each side, so a stripe that runs
		// to an edge does not pass as a letter. In a 64 by 64 picture the mark may cover 1 to 62.
		EXPECT_TRUE(whole.adjusted(1, 1, -1, -1).contains(mark.box)) << file << ": a mark, not a band";
		EXPECT_GE(mark.box.height(), whole.height() / 3) << file << ": big enough to read";
		// Two pixels are allowed because the space around a letter is seldom even.
		EXPECT_LE(qAbs(mark.box.center().x() - whole.center().x()), 2) << file;
		EXPECT_LE(qAbs(mark.box.center().y() - whole.center().y()), 2) << file;
		demoMarks[file] = mark.points;
	}

	// The square logos follow the name's initial, the wide ones (the
	// studio's buttons) the whole name, whatever its case.
	const struct {
		const char *name;
		bool squareAsDemo;
		bool wideAsDemo;
	} names[] = {{"Dune", true, false},
		     {"DEMO", true, true},
		     {"nova", false, false},
		     {"7 Seas", false, false},
		     {"\u65e5\u672c", false, false},
		     // A blank name is the default's.
		     {"  ", true, true}};
	// "Dune" shares the D of demo, so its square logos are the same and its wide ones are not.
	// "DEMO" matches in both, which shows that the case is levelled out.
	for (const auto &n : names) {
		// Set on the running back end and expected in the next fetch, so a picture must not be
		// kept from an earlier name.
		backend.setZrb2bSettings({n.name, {}});
		for (const char *file : logos) {
			const PictureMark mark = picture_mark(art(file).body);
			ASSERT_FALSE(mark.image.isNull()) << n.name << " " << file;
			// The shape of the picture decides which rule applies, so the loop needs no list of
			// the wide files.
			const bool wide = mark.image.width() > mark.image.height();
			// Compares two truths: whether the mark equals demo's and whether it should. A mark
			// that wrongly stays the same fails as well as one that wrongly changes.
			EXPECT_EQ(mark.points == demoMarks[file], wide ? n.wideAsDemo : n.squareAsDemo)
				<< n.name << " " << file;
		}
	}
	// A long name still fits the wide logos, clear of their edges.
	backend.setZrb2bSettings({"The Very Long Cloud Service Name", {}});
	for (const char *file : {"logo-color", "logo-white"}) {
		const PictureMark mark = picture_mark(art(file).body);
		ASSERT_FALSE(mark.points.isEmpty()) << file;
		EXPECT_TRUE(mark.image.rect().adjusted(1, 1, -1, -1).contains(mark.box)) << file;
	}
	// Chosen for its B alone, to have a logo with the same initial as the channel "Bea Cloud".
	backend.setZrb2bSettings({"Bea Service", {}});
	const QList<QPoint> serviceB = picture_mark(art("logo").body).points;
	// Back to demo before signing in, because authorizeUrl() asks for the service by that name.
	backend.setZrb2bSettings({"demo", {}});

	// The channel's picture carries its own name's initial: "Bea Cloud".
	const auto [access, join] = signInThroughThePage();
	ASSERT_FALSE(join.session.isEmpty()) << join.body.toStdString();
	const QJsonArray channels =
		b2b_send({vto::http::Request::Get, base + "/partner/zorp/service/" + serviceId + "/channel/list", true,
			  join.session, access})
			.json()
			.value("channels")
			.toArray();
	ASSERT_EQ(channels.size(), 1);
	const QString address = channels.first().toObject().value("channelThumbnailUrl").toString();
	ASSERT_TRUE(address.startsWith(base + "/")) << address.toStdString();
	const B2bAnswer picture = b2b_send({vto::http::Request::Get, address, false});
	ASSERT_EQ(picture.status, 200);
	EXPECT_EQ(picture.contentType, "image/png");
	const PictureMark channelMark = picture_mark(picture.body);
	ASSERT_FALSE(channelMark.points.isEmpty()) << "the channel's picture is a plain block";
	// Points are positions in a picture, so they can be compared with the logo's only when the
	// size is the expected one.
	ASSERT_EQ(channelMark.image.size(), QSize(64, 64));
	EXPECT_EQ(channelMark.points, serviceB) << "the B of Bea Cloud, as the logo draws a B";
	// Guards against a channel picture that shows the service's D whatever the channel is called.
	EXPECT_NE(channelMark.points, demoMarks["logo"]);
}

TEST_F(BackendZrb2b, TheAuthorizePageSignsInAnAccountAndItsChannelAndLivesAreServed)
{
	const QUrl authorize = authorizeUrl();
	ASSERT_TRUE(authorize.isValid());
	const QUrl redirect(item(authorize, "redirect_uri"));
	EXPECT_EQ(redirect.host(), "127.0.0.1");
	EXPECT_EQ(redirect.port(), QUrl(base).port()) << "the callback is this back end's";
	// 256 bits at 6 bits a character need 43 characters in base64 without padding, as 256 / 6 is a
	// little under 43.
	EXPECT_GE(item(authorize, "state").size(), 43) << "256 random bits";
	// Asking again gives another state and leaves the first one usable: the steps below still go
	// on with the first address.
	EXPECT_NE(item(authorizeUrl(), "state"), item(authorize, "state"));

	const B2bAnswer page = b2b_send({vto::http::Request::Get, authorize.toString(QUrl::FullyEncoded), false});
	ASSERT_EQ(page.status, 200);
	EXPECT_TRUE(page.contentType.startsWith("text/html"));
	EXPECT_TRUE(page.body.contains("name=\"password\"")) << page.body.toStdString();

	// A wrong password shows the page again with a message and no redirect. It does not spend the
	// state, since the next submit uses the same one.
	const B2bAnswer wrong = submit(authorize, "Not-the-0ne");
	EXPECT_EQ(wrong.status, 200);
	EXPECT_TRUE(wrong.location.isEmpty());
	EXPECT_TRUE(wrong.body.contains("do not match")) << wrong.body.toStdString();

	const B2bAnswer signedIn = submit(authorize, k_b2b_password);
	ASSERT_EQ(signedIn.status, 302) << signedIn.body.toStdString();
	const QUrl callback(QString::fromUtf8(signedIn.location));
	EXPECT_TRUE(callback.toString().startsWith(redirect.toString())) << signedIn.location.toStdString();
	// The state comes back unchanged, which lets the studio match the callback to the sign-in it
	// began.
	EXPECT_EQ(item(callback, "state"), item(authorize, "state"));
	EXPECT_GE(item(callback, "code").size(), 43);
	EXPECT_EQ(submit(authorize, k_b2b_password).status, 400) << "the state is used";

	// The browser's own visit (unsigned) spends nothing; the studio's signed one
	// gets the tokens, once.
	EXPECT_EQ(exchange(callback, false).status, 401);
	const B2bAnswer tokens = exchange(callback);
	ASSERT_EQ(tokens.status, 200) << tokens.body.toStdString();
	const QString access = tokens.json().value("access_token").toString();
	const QString refresh = tokens.json().value("refresh_token").toString();
	EXPECT_GE(access.size(), 43);
	EXPECT_GE(refresh.size(), 43);
	EXPECT_NE(access, refresh);
	EXPECT_GT(tokens.json().value("expires_in").toInt(), 0);
	EXPECT_EQ(exchange(callback).status, 400) << "a code is used once";

	// The agreement is an extra field of the body; joinLogin adds the token and the service id to
	// it.
	const B2bAnswer join = joinLogin(access, {{"agreement", false}});
	ASSERT_EQ(join.status, 200) << join.body.toStdString();
	EXPECT_FALSE(join.json().value("userCode").toString().isEmpty());
	ASSERT_FALSE(join.session.isEmpty()) << "the studio's login record needs its session";

	// The service's routes take the join's session as cookie and the access token in its own
	// header, both in one request.
	const QString partner = base + "/partner/zorp/service/" + serviceId;
	const B2bAnswer list =
		b2b_send({vto::http::Request::Get, partner + "/channel/list", true, join.session, access.toUtf8()});
	ASSERT_EQ(list.status, 200) << list.body.toStdString();
	const QJsonArray channels = list.json().value("channels").toArray();
	ASSERT_EQ(channels.size(), 1);
	const QJsonObject channel = channels.first().toObject();
	EXPECT_EQ(channel.value("channelName").toString(), "Bea Cloud");
	const B2bAnswer picture =
		b2b_send({vto::http::Request::Get, channel.value("channelThumbnailUrl").toString(), false});
	ASSERT_EQ(picture.status, 200);
	EXPECT_TRUE(picture.body.startsWith("\x89PNG\r\n\x1a\n"));

	// A live needs an ingest, and says so without one.
	const QString lives = partner + "/" + channel.value("channelId").toString() + "/live";
	const QByteArray live = json_body({{"title", "Morning"}, {"scope", "PUBLIC"}});
	// Session, token and body are the ones that succeed below, so the 501 is due to the ingest
	// alone.
	const B2bAnswer none = b2b_send({vto::http::Request::Post, lives, true, join.session, access.toUtf8(), live});
	EXPECT_EQ(none.status, 501);
	EXPECT_TRUE(none.json().value("message").toString().contains("no cloud B2B ingest configured"))
		<< none.body.toStdString();
	// Changes the running back end without a restart; the same request is then repeated as it was.
	backend.setZrb2bSettings({"demo", "rtmp://127.0.0.1:19350/live/"});
	const B2bAnswer made = b2b_send({vto::http::Request::Post, lives, true, join.session, access.toUtf8(), live});
	ASSERT_EQ(made.status, 200) << made.body.toStdString();
	const QJsonObject created = made.json().value("live").toObject();
	EXPECT_EQ(created.value("title").toString(), "Morning");
	const QString rtmp = created.value("rtmpPath").toString();
	EXPECT_TRUE(rtmp.startsWith("rtmp://127.0.0.1:19350/live/")) << rtmp.toStdString();
	// The prefix has 28 characters, so the path must have more than 48, which leaves a stream key
	// of over 20.
	EXPECT_GT(rtmp.size(), QString("rtmp://127.0.0.1:19350/live/").size() + 20) << "a stream key of its own";
	const B2bAnswer read =
		b2b_send({vto::http::Request::Get, partner + "/live/" + created.value("liveId").toString(), true,
			  join.session, access.toUtf8()});
	// Read by its id, the live must equal the created one field by field.
	EXPECT_EQ(read.json().value("live").toObject(), created);

	// A refresh hands out new tokens once per refresh token.
	const QString refreshUrl = base + "/velto_pc/velto-auth-api/oauth/zorp/refresh?serviceId=" + serviceId;
	const QByteArray refreshBody = json_body({{"refreshToken", refresh}});
	// No cookie and no access token are sent: the refresh token in the body is enough to name the
	// account.
	const B2bAnswer renewed = b2b_send({vto::http::Request::Post, refreshUrl, true, {}, {}, refreshBody});
	ASSERT_EQ(renewed.status, 200) << renewed.body.toStdString();
	const QString newAccess = renewed.json().value("access_token").toString();
	EXPECT_NE(newAccess, access);
	// The new token works with the session of the earlier join-login, so no second join is needed
	// after a refresh.
	EXPECT_EQ(b2b_send({vto::http::Request::Get, partner + "/channel/list", true, join.session, newAccess.toUtf8()})
			  .status,
		  200);
	EXPECT_EQ(b2b_send({vto::http::Request::Post, refreshUrl, true, {}, {}, refreshBody}).status, 401);
}

// The channel's and a live's links, as the studio shows and shares them,
// open a page in the user's browser (unsigned, no session) that says why no
// viewer page stands there; the live's stream key is not on it.
TEST_F(BackendZrb2b, TheChannelAndLiveLinksOpenAPageThatSaysWhyNoViewerPageStandsHere)
{
	// The ingest is set before signing in because the live made below needs one.
	backend.setZrb2bSettings({"demo", "rtmp://127.0.0.1:19350/live"});
	const auto [access, join] = signInThroughThePage();
	ASSERT_FALSE(join.session.isEmpty()) << join.body.toStdString();
	const QString partner = base + "/partner/zorp/service/" + serviceId;
	const QJsonObject channel =
		b2b_send({vto::http::Request::Get, partner + "/channel/list", true, join.session, access})
			.json()
			.value("channels")
			.toArray()
			.first()
			.toObject();
	const B2bAnswer made =
		b2b_send({vto::http::Request::Post, partner + "/" + channel.value("channelId").toString() + "/live",
			  true, join.session, access, json_body({{"title", "Evening"}, {"scope", "PUBLIC"}})});
	ASSERT_EQ(made.status, 200) << made.body.toStdString();
	const QJsonObject live = made.json().value("live").toObject();
	const QString key = live.value("rtmpPath").toString().section('/', -1);
	// An empty text is contained in any page, so the search for the key below would mean nothing
	// without a real one.
	ASSERT_GT(key.size(), 20);

	const struct {
		const char *what;
		QString link;
		const char *says;
	} links[] = {{"channel", channel.value("channelLink").toString(), "This channel of demo"},
		     {"live", live.value("liveLink").toString(), "This live of demo"}};
	for (const auto &l : links) {
		ASSERT_TRUE(l.link.startsWith(base + "/")) << l.what << " " << l.link.toStdString();
		// Unsigned and without a session, since the user's browser has neither.
		const B2bAnswer page = b2b_send({vto::http::Request::Get, l.link, false});
		EXPECT_EQ(page.status, 200) << l.what << " " << page.body.toStdString();
		EXPECT_TRUE(page.contentType.startsWith("text/html")) << l.what;
		EXPECT_TRUE(page.body.contains(l.says)) << l.what << " " << page.body.toStdString();
		EXPECT_TRUE(page.body.contains("no viewer pages")) << l.what;
		EXPECT_FALSE(page.body.contains("sign-in")) << l.what << " is no sign-in page";
		EXPECT_FALSE(page.body.contains(key.toUtf8())) << l.what << " shows the stream key";
	}
	// Only the links themselves are pages.
	EXPECT_EQ(b2b_send({vto::http::Request::Get, live.value("liveLink").toString() + "/key", false}).status, 401);
}

// Every way a sign-in goes wrong ends without a session and says why.
TEST_F(BackendZrb2b, AWrongStateAForeignRedirectADenialOrAnUnknownNameGetNoToken)
{
	const QUrl authorize = authorizeUrl();
	const B2bAnswer other = b2b_send({vto::http::Request::Get, base + k_b2b_zorp + "names/Acme%20Cloud/id"});
	// The name is well formed but not this service's. The message must quote the name that does
	// work, so a user can correct the entry.
	EXPECT_EQ(other.status, 404);
	EXPECT_TRUE(other.json().value("message").toString().contains("\"demo\"")) << other.body.toStdString();

	// A page that would send the code elsewhere stops, asked or sent.
	QUrl foreign = authorize;
	QUrlQuery query(foreign);
	query.removeAllQueryItems("redirect_uri");
	// Encoded before it is added, because QUrlQuery takes its items in their encoded form.
	query.addQueryItem("redirect_uri", QUrl::toPercentEncoding("http://evil.example/cb"));
	foreign.setQuery(query);
	const B2bAnswer asked = b2b_send({vto::http::Request::Get, foreign.toString(QUrl::FullyEncoded), false});
	EXPECT_EQ(asked.status, 400);
	EXPECT_TRUE(asked.body.contains("registered callback")) << asked.body.toStdString();
	// The page is passed by and the foreign address put straight into the form, with a right
	// password. The check therefore has to be made when the form is sent and not just when the
	// page is shown.
	const B2bAnswer sent = submit(authorize, k_b2b_password, "allow", "http://evil.example/cb");
	EXPECT_EQ(sent.status, 400);
	EXPECT_TRUE(sent.location.isEmpty());

	// A made-up state has no page.
	QUrl madeUp = authorize;
	QUrlQuery madeUpQuery(madeUp);
	madeUpQuery.removeAllQueryItems("state");
	madeUpQuery.addQueryItem("state", "made-up-state");
	madeUp.setQuery(madeUpQuery);
	EXPECT_EQ(b2b_send({vto::http::Request::Get, madeUp.toString(QUrl::FullyEncoded), false}).status, 400);

	// The code comes back with another state: refused, and spent.
	const B2bAnswer signedIn = submit(authorize, k_b2b_password);
	ASSERT_EQ(signedIn.status, 302);
	QUrl callback(QString::fromUtf8(signedIn.location));
	QUrlQuery back(callback);
	back.removeAllQueryItems("state");
	back.addQueryItem("state", "another-state");
	QUrl forged = callback;
	// A copy with the real code and another state; the untouched callback is kept for the second
	// try.
	forged.setQuery(back);
	const B2bAnswer refused = exchange(forged);
	EXPECT_EQ(refused.status, 400);
	EXPECT_TRUE(refused.json().value("message").toString().contains("state")) << refused.body.toStdString();
	// Unlike an unsigned visit, a signed exchange with a wrong state uses the code up, so it
	// cannot be tried again with other states.
	EXPECT_EQ(exchange(callback).status, 400) << "a refused code stays spent";

	// A denial goes back to the studio as OAuth says, with no code.
	const QUrl second = authorizeUrl();
	// Sent with an empty password: refusing consent does not call for signing in.
	const B2bAnswer denied = submit(second, {}, "deny");
	ASSERT_EQ(denied.status, 302);
	const QUrl deniedBack(QString::fromUtf8(denied.location));
	EXPECT_EQ(item(deniedBack, "error"), "access_denied");
	EXPECT_EQ(item(deniedBack, "state"), item(second, "state"));
	EXPECT_TRUE(item(deniedBack, "code").isEmpty());

	// A token nobody was given joins no one.
	const B2bAnswer join = joinLogin("made-up");
	EXPECT_EQ(join.status, 401);
	EXPECT_TRUE(join.session.isEmpty());
}

// What a cloud B2B sign-in handed the studio lasts a restart of the back end
// on its data folder, as the account's session does: the studio keeps its
// channel (it dropped it on the service's 401). The tokens are kept only as
// digests, owner-only, and a refresh token stays single-use across restarts.
TEST(BackendZrb2bData, ItsTokensLastARestartOnTheDataFolderKeptOnlyAsDigests)
{
	vto::test::app();
	const QString folder = vto::test::makeTempDir("zrb2b-data") + "/local-backend";
	// Each run opens the same folder, and the data must be in use before start() so that the first
	// request already meets the stored accounts and tokens.
	const auto started = [&folder] {
		auto backend = std::make_unique<Backend>();
		backend->setPasswordIterations(1000);
		QString why;
		EXPECT_TRUE(backend->useDataFolder(folder, &why)) << why.toStdString();
		EXPECT_TRUE(backend->useAccountsFile(folder + "/accounts.json", &why)) << why.toStdString();
		EXPECT_GT(backend->start(), 0);
		return backend;
	};
	auto first = started();
	QString base = first->baseUrl();
	ASSERT_EQ(b2b_send({vto::http::Request::Post,
			    base + Backend::emailSignupPath(),
			    true,
			    {},
			    {},
			    json_body({{"email", "bea@example.org"},
				       {"password", k_b2b_password},
				       {"nickname", "Bea Cloud"},
				       {"agreement", true}})})
			  .status,
		  200);
	const QString serviceId =
		QString::fromUtf8(b2b_send({vto::http::Request::Get, base + k_b2b_zorp + "names/demo/id"}).body);
	const QUrl authorize(b2b_send({vto::http::Request::Get, base + k_b2b_zorp + serviceId + "/oauth"})
				     .json()
				     .value("oauthAuthorizeUrl")
				     .toString());
	const QUrlQuery asked(authorize);
	const B2bAnswer signedIn =
		b2b_send({vto::http::Request::Post,
			  base + authorize.path(),
			  false,
			  {},
			  {},
			  form_body({{"state", asked.queryItemValue("state", QUrl::FullyDecoded)},
				     {"redirect_uri", asked.queryItemValue("redirect_uri", QUrl::FullyDecoded)},
				     {"email", "bea@example.org"},
				     {"password", k_b2b_password},
				     {"action", "allow"}}),
			  true});
	ASSERT_EQ(signedIn.status, 302) << signedIn.body.toStdString();
	// The redirect's address is called as it stands, signed by default, which trades the code for
	// the tokens.
	const QJsonObject tokens = b2b_send({vto::http::Request::Get, QString::fromUtf8(signedIn.location)}).json();
	const QByteArray access = tokens.value("access_token").toString().toUtf8();
	const QByteArray refresh = tokens.value("refresh_token").toString().toUtf8();
	const B2bAnswer join =
		b2b_send({vto::http::Request::Post,
			  base + k_b2b_join,
			  true,
			  {},
			  {},
			  json_body({{"accessToken", QString::fromUtf8(access)}, {"serviceId", serviceId}})});
	ASSERT_FALSE(join.session.isEmpty()) << join.body.toStdString();
	// Captures by reference, so after a restart it uses the new base without being made again. It
	// sends the session too, and a 200 therefore says that both were kept.
	const auto list = [&](const QByteArray &token) {
		return b2b_send({vto::http::Request::Get, base + "/partner/zorp/service/" + serviceId + "/channel/list",
				 true, join.session, token})
			.status;
	};
	ASSERT_EQ(list(access), 200);

	// The first back end must be gone before the second opens the folder; otherwise two would use
	// the same files at once.
	first.reset();
	auto second = started();
	// The port is chosen anew at each start, so addresses made from the old base no longer lead
	// here.
	base = second->baseUrl();
	EXPECT_EQ(list(access), 200) << "the access token was forgotten";
	const QString file = folder + "/zrb2b-grants.json";
	struct stat mode {};
	ASSERT_EQ(::stat(file.toLocal8Bit().constData(), &mode), 0) << file.toStdString();
	// The mask leaves the permission bits and drops the file type. 0600 is read and write for the
	// owner and nothing for others.
	EXPECT_EQ(mode.st_mode & 0777, 0600u);
	const QByteArray stored = vto::test::readFile(file);
	// An empty file contains no token either, so the two checks below would pass without proving
	// anything.
	ASSERT_FALSE(stored.isEmpty());
	EXPECT_FALSE(stored.contains(access)) << "an access token in clear";
	EXPECT_FALSE(stored.contains(refresh)) << "a refresh token in clear";

	const QString refreshUrl = base + "/velto_pc/velto-auth-api/oauth/zorp/refresh?serviceId=" + serviceId;
	const QByteArray refreshBody = json_body({{"refreshToken", QString::fromUtf8(refresh)}});
	const B2bAnswer renewed = b2b_send({vto::http::Request::Post, refreshUrl, true, {}, {}, refreshBody});
	ASSERT_EQ(renewed.status, 200) << renewed.body.toStdString();
	const QByteArray newAccess = renewed.json().value("access_token").toString().toUtf8();

	second.reset();
	auto third = started();
	base = third->baseUrl();
	// The address is built again from the third run's base; refreshUrl still names the second
	// run's port. The token in the body is the one already used there.
	EXPECT_EQ(b2b_send({vto::http::Request::Post,
			    base + "/velto_pc/velto-auth-api/oauth/zorp/refresh?serviceId=" + serviceId,
			    true,
			    {},
			    {},
			    refreshBody})
			  .status,
		  401)
		<< "a used refresh token came back with the restart";
	// Handed out by the second run through a refresh, so tokens from a refresh are stored like
	// those from a code.
	EXPECT_EQ(list(newAccess), 200);
	// The counterpart: a token that was not handed out is refused, so the 200 above is not given
	// to just anything.
	EXPECT_EQ(list("made-up"), 401);
}

// A back end on a data folder, its cloud B2B service streaming to an ingest.
std::unique_ptr<Backend> b2b_data_started(const QString &folder, QStringList *damaged = nullptr)
{
	auto backend = std::make_unique<Backend>();
	backend->setPasswordIterations(2);
	// Set before start so that lives can be made at once; without an ingest they are answered with
	// 501.
	backend->setZrb2bSettings({"demo", "rtmp://127.0.0.1:19350/live"});
	QString why;
	// The list of damaged files is optional. A damaged store does not make this call fail, it is
	// only named in the list.
	EXPECT_TRUE(backend->useDataFolder(folder, &why, damaged)) << why.toStdString();
	EXPECT_TRUE(backend->useAccountsFile(folder + "/accounts.json", &why)) << why.toStdString();
	EXPECT_GT(backend->start(), 0);
	return backend;
}

// Bea signed up and through the service's page: the code to exchange.
struct B2bCode {
	QString serviceId;
	// Address, code and state in one, not yet called: the test decides when the code is spent.
	QString callback;
};

B2bCode b2b_data_code(const QString &base)
{
	// EXPECT is used because the function returns a value, so a failed sign-up shows here first
	// and then again in the steps that follow.
	EXPECT_EQ(b2b_send({vto::http::Request::Post,
			    base + Backend::emailSignupPath(),
			    true,
			    {},
			    {},
			    json_body({{"email", "bea@example.org"},
				       {"password", k_b2b_password},
				       {"nickname", "Bea Cloud"},
				       {"agreement", true}})})
			  .status,
		  200);
	B2bCode code;
	code.serviceId =
		QString::fromUtf8(b2b_send({vto::http::Request::Get, base + k_b2b_zorp + "names/demo/id"}).body);
	const QUrl authorize(b2b_send({vto::http::Request::Get, base + k_b2b_zorp + code.serviceId + "/oauth"})
				     .json()
				     .value("oauthAuthorizeUrl")
				     .toString());
	// Split into its items because state and redirect_uri have to go back in the form exactly as
	// they were given.
	const QUrlQuery asked(authorize);
	const B2bAnswer page =
		b2b_send({vto::http::Request::Post,
			  base + authorize.path(),
			  false,
			  {},
			  {},
			  form_body({{"state", asked.queryItemValue("state", QUrl::FullyDecoded)},
				     {"redirect_uri", asked.queryItemValue("redirect_uri", QUrl::FullyDecoded)},
				     {"email", "bea@example.org"},
				     {"password", k_b2b_password},
				     {"action", "allow"}}),
			  true});
	EXPECT_EQ(page.status, 302) << page.body.toStdString();
	code.callback = QString::fromUtf8(page.location);
	return code;
}

// The studio's view of the service once signed in: its session, token and channel.
struct B2bPartner {
	// Replaced by a test after a restart, while session and token stay, to see that they outlast
	// the old address.
	QString base;
	QString serviceId;
	QByteArray session;
	QByteArray access;
	// The service's address, in spite of the name; the channel's id comes in the part that send()
	// appends.
	QString channel() const { return base + "/partner/zorp/service/" + serviceId; }
	// The part below must begin with a slash, as in "/channel/list". An empty object means a
	// request without a body.
	B2bAnswer send(int method, const QString &below, const QJsonObject &body = {}) const
	{
		return b2b_send({method, channel() + below, true, session, access,
				 body.isEmpty() ? QByteArray() : json_body(body)});
	}
};

B2bPartner b2b_data_partner(const QString &base, const B2bCode &code)
{
	B2bPartner partner{base, code.serviceId, {}, {}};
	// This call spends the code, so a B2bCode serves for one successful partner only. When the
	// exchange fails the token is empty and the check at the end reports it.
	partner.access =
		b2b_send({vto::http::Request::Get, code.callback}).json().value("access_token").toString().toUtf8();
	partner.session = b2b_send({vto::http::Request::Post,
				    base + k_b2b_join,
				    true,
				    {},
				    {},
				    json_body({{"accessToken", QString::fromUtf8(partner.access)},
					       {"serviceId", code.serviceId}})})
				  .session;
	EXPECT_FALSE(partner.session.isEmpty());
	return partner;
}

TEST(BackendZrb2bData, AScheduledLiveAndItsIdLastARestartAndTheNextLiveGetsANewId)
{
	vto::test::app();
	const QString folder = vto::test::makeTempDir("zrb2b-lives") + "/local-backend";
	auto first = b2b_data_started(folder);
	// The member base is left changeable on purpose of the test: the same session and token are
	// used again on the next run.
	B2bPartner bea = b2b_data_partner(first->baseUrl(), b2b_data_code(first->baseUrl()));
	const QString channelId = bea.send(vto::http::Request::Get, "/channel/list")
					  .json()
					  .value("channels")
					  .toArray()[0]
					  .toObject()
					  .value("channelId")
					  .toString();
	ASSERT_FALSE(channelId.isEmpty());
	// The optional fields are filled so that the comparison after the restart covers them, not
	// just the title.
	const QJsonObject scheduled{{"title", "Launch day"},
				    {"description", "At ten"},
				    {"scope", "PUBLIC"},
				    {"reservedAt", "2031-05-01T10:00:00Z"}};
	const B2bAnswer made = bea.send(vto::http::Request::Post, "/" + channelId + "/live", scheduled);
	ASSERT_EQ(made.status, 200) << made.body.toStdString();
	const QJsonObject live = made.json().value("live").toObject();
	const QString liveId = live.value("liveId").toString();
	ASSERT_FALSE(liveId.isEmpty());

	first.reset();
	auto second = b2b_data_started(folder);
	// Only the address is replaced. Signing in again would give new credentials and hide whether
	// the old ones were kept.
	bea.base = second->baseUrl();
	const B2bAnswer read = bea.send(vto::http::Request::Get, "/live/" + liveId);
	ASSERT_EQ(read.status, 200) << read.body.toStdString();
	QJsonObject kept = read.json().value("live").toObject();
	QJsonObject before = live;
	// The link names the back end's address of each run.
	kept.remove("liveLink");
	// Taken out of both objects, since comparing them whole would otherwise fail on the port
	// alone.
	before.remove("liveLink");
	EXPECT_EQ(kept, before) << "title, schedule, scope, status and stream address all kept";
	// Found by its status as well, which shows that the list is rebuilt from the file and not only
	// the lookup by id.
	const QJsonArray ready = bea.send(vto::http::Request::Get, "/" + channelId + "/lives?status=READY")
					 .json()
					 .value("lives")
					 .toArray();
	ASSERT_EQ(ready.size(), 1);
	EXPECT_EQ(ready[0].toObject().value("liveId").toString(), liveId);

	const B2bAnswer next = bea.send(vto::http::Request::Post, "/" + channelId + "/live", {{"title", "Next"}});
	ASSERT_EQ(next.status, 200) << next.body.toStdString();
	// The next id has to be stored with the lives. A counter that began again at its first value
	// would give the new live the old one's id.
	EXPECT_NE(next.json().value("live").toObject().value("liveId").toString(), liveId);

	struct stat mode {};
	const QString file = folder + "/zrb2b-lives.json";
	ASSERT_EQ(::stat(file.toLocal8Bit().constData(), &mode), 0) << file.toStdString();
	EXPECT_EQ(mode.st_mode & 0777, 0600u) << "it holds the stream keys";
}

// What the folder cannot keep is not answered: no token the next run would
// not know, no live it would have lost.
TEST(BackendZrb2bData, ATokenOrALiveThatCannotBeWrittenIsNotAnswered)
{
	vto::test::app();
	const QString folder = vto::test::makeTempDir("zrb2b-full") + "/local-backend";
	auto backend = b2b_data_started(folder);
	const QString base = backend->baseUrl();
	// The code is fetched before the folder is disturbed, so the exchange is the first step that
	// has to write the grants.
	const B2bCode code = b2b_data_code(base);
	// A folder in the file's place: the rename over it fails.
	ASSERT_TRUE(QDir().mkpath(folder + "/zrb2b-grants.json"));
	const B2bAnswer refused = b2b_send({vto::http::Request::Get, code.callback});
	// A failed write is the back end's own error, so 500 and not one of the refusals a client
	// could act on.
	EXPECT_EQ(refused.status, 500) << refused.body.toStdString();
	EXPECT_FALSE(refused.json().contains("access_token"));
	// Makes room for the real file again; the directory would block each later write.
	ASSERT_TRUE(QDir(folder + "/zrb2b-grants.json").removeRecursively());
	// The code was not used up: the sign-in goes on once the folder keeps it.
	B2bPartner bea = b2b_data_partner(base, code);
	ASSERT_FALSE(bea.access.isEmpty());

	const QString channelId = bea.send(vto::http::Request::Get, "/channel/list")
					  .json()
					  .value("channels")
					  .toArray()[0]
					  .toObject()
					  .value("channelId")
					  .toString();
	// The same trick for the lives. The grants were written by now, so signing in is not affected.
	ASSERT_TRUE(QDir().mkpath(folder + "/zrb2b-lives.json"));
	EXPECT_EQ(bea.send(vto::http::Request::Post, "/" + channelId + "/live", {{"title", "Lost"}}).status, 500);
	ASSERT_TRUE(QDir(folder + "/zrb2b-lives.json").removeRecursively());
	// The live must be gone from memory as well as from the disk, or it would be listed now and
	// lost at the next start.
	EXPECT_TRUE(bea.send(vto::http::Request::Get, "/" + channelId + "/lives?status=READY")
			    .json()
			    .value("lives")
			    .toArray()
			    .isEmpty());
	const B2bAnswer made = bea.send(vto::http::Request::Post, "/" + channelId + "/live", {{"title", "Kept"}});
	EXPECT_EQ(made.status, 200);
	// The first id of a new folder. Had the refused live moved the counter, this one would be the
	// second.
	EXPECT_EQ(made.json().value("live").toObject().value("liveId").toString(), "zblive-1")
		<< "the refused live took no id";
}

TEST(BackendZrb2bData, AChannelKeepsAtMostItsNumberOfLives)
{
	vto::test::app();
	const QString folder = vto::test::makeTempDir("zrb2b-many") + "/local-backend";
	auto backend = b2b_data_started(folder);
	B2bPartner bea = b2b_data_partner(backend->baseUrl(), b2b_data_code(backend->baseUrl()));
	const QString channelId = bea.send(vto::http::Request::Get, "/channel/list")
					  .json()
					  .value("channels")
					  .toArray()[0]
					  .toObject()
					  .value("channelId")
					  .toString();
	// Fills the channel exactly to its limit; the index in the message tells at which live an
	// earlier refusal came.
	for (int i = 0; i < 100; ++i)
		ASSERT_EQ(bea.send(vto::http::Request::Post, "/" + channelId + "/live", {{"title", "Live"}}).status,
			  200)
			<< i;
	// The 101st is refused as a bad request that states the limit, so a user can tell it from a
	// storage failure.
	const B2bAnswer over = bea.send(vto::http::Request::Post, "/" + channelId + "/live", {{"title", "One more"}});
	EXPECT_EQ(over.status, 400);
	EXPECT_TRUE(over.json().value("message").toString().contains("at most 100")) << over.body.toStdString();
	// Still 100: the refused live was not added, no older one made way for it, and the list gives
	// them all in one answer.
	EXPECT_EQ(bea.send(vto::http::Request::Get, "/" + channelId + "/lives?status=READY")
			  .json()
			  .value("lives")
			  .toArray()
			  .size(),
		  100);
}

TEST(BackendZrb2bData, ADamagedStoreOfLivesIsLeftAsItIsAndItsRequestsAreRefused)
{
	vto::test::app();
	const QString folder = vto::test::makeTempDir("zrb2b-damaged") + "/local-backend";
	ASSERT_TRUE(QDir().mkpath(folder));
	// Readable JSON whose one live has an id and nothing else, so the damage is found only by
	// looking at the fields of an entry.
	const QByteArray damagedText = R"({"version":1,"nextLive":3,"lives":[{"liveId":"zblive-1"}]})";
	ASSERT_TRUE(vto::test::writeFile(folder + "/zrb2b-lives.json", damagedText));
	QStringList damaged;
	auto backend = b2b_data_started(folder, &damaged);
	// The back end starts all the same and reports the file by name, exactly once.
	ASSERT_EQ(damaged.size(), 1);
	EXPECT_TRUE(damaged[0].contains("zrb2b-lives.json")) << damaged[0].toStdString();
	// Sign-in works because accounts and grants are kept in files of their own; only the lives are
	// affected.
	B2bPartner bea = b2b_data_partner(backend->baseUrl(), b2b_data_code(backend->baseUrl()));
	const QString channelId = bea.send(vto::http::Request::Get, "/channel/list")
					  .json()
					  .value("channels")
					  .toArray()[0]
					  .toObject()
					  .value("channelId")
					  .toString();
	// An error and not an empty list, which would tell the studio that its lives are gone.
	EXPECT_EQ(bea.send(vto::http::Request::Get, "/" + channelId + "/lives?status=READY").status, 500);
	EXPECT_EQ(bea.send(vto::http::Request::Post, "/" + channelId + "/live", {{"title", "New"}}).status, 500);
	// Byte for byte as before, after a start, a read and an attempt to create. A new store written
	// over it would destroy what could still be recovered by hand.
	EXPECT_EQ(vto::test::readFile(folder + "/zrb2b-lives.json"), damagedText);
}

} // namespace
