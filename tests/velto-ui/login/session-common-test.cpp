// The handler as it is built, its common request headers, its action
// record, the SNS callback lookup, and a login run whose log holds none of
// its secrets.

#include "session-test-support.hpp"

#include "frontend-api/VTOGpopData.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "log/log-setup.hpp"

#include <harness/test-env.h>
#include <libwebfetch/request.h>
#include <velto-backend/backend.h>

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

#include <set>

namespace login_test {
namespace {

// Constructs a handler for each case, because construction itself must publish the user's ids: the
// marker logged straight afterwards has to carry them in its global fields. The stored user code
// is the number 90017, while the log shows it as text.
TEST_F(SessionTest, ABuiltHandlerNamesTheStoredUserOrTheDefaultsInTheLog)
{
	struct Case {
		const char *what;
		QJsonObject stored;
		const char *userId;
		const char *hashedUserId;
	};
	const Case cases[] = {
		{"nobody signed in", {}, "veltoDefaultUser", "Hr_veltoDefaultUser"},
		{"a stored user",
		 {{"token", "tok-abcd1234"}, {"userCode", 90017}, {"hashedUserCode", "Hr-90017x"}},
		 "90017",
		 "Hr-90017x"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		VTOLoginUserInfo::instance()->clearLoginInfo();
		// An empty object means nothing is stored, so the first case runs on the cleared store and
		// gets the default names.
		if (!c.stored.isEmpty())
			storeSession(c.stored);
		const auto built = VTOLoginDataHandlerTestAccess::make();
		logMarker(c.what);
		// The journal keeps growing through the loop. With the case's name as the message, the
		// second case cannot pick up the first one's marker.
		const vto::test::Record marker = vto::test::findMessage(vto::test::journalRecords(), c.what);
		ASSERT_FALSE(marker.is_null());
		EXPECT_EQ(marker["global"]["userId"], c.userId);
		EXPECT_EQ(marker["global"]["hashedUserId"], c.hashedUserId);

		EXPECT_TRUE(built->isTokenInvalid()) << "no refresh has run";
		EXPECT_EQ(built->getUpdateResult(), 3);
		const QJsonObject icons = built->getZRB2BServiceIcons();
		EXPECT_TRUE(icons.value("platform").isNull());
		EXPECT_TRUE(icons.value("serviceName").isNull());
		// With no service known the paths are still patterns: %1 is left unfilled, and the
		// platform and service name are null.
		EXPECT_EQ(icons.value("tagIcon").toString(), "images/B2B_%1_tagIcon.png");
		EXPECT_EQ(icons.value("dashboardButtonIcon").toString(), "images/B2B_%1_addch_logo.svg");
		EXPECT_EQ(icons.value("addChannelButtonIcon").toString(), "images/B2B_%1_addch_logo_off.svg");
		EXPECT_EQ(icons.value("addChannelButtonConnectedIcon").toString(), "images/B2B_%1_addch_logo_on.svg");
		EXPECT_EQ(icons.value("channelSettingBigIcon").toString(), "images/B2B_%1_addch_logo_large.svg");
		const QJsonObject chat = icons.value("chatIcon").toObject();
		EXPECT_EQ(chat.size(), 8);
		EXPECT_EQ(chat.value("offNormal").toString(), "images/chat/btn-tab-%1-off-normal.svg");
		EXPECT_EQ(chat.value("onHover").toString(), "images/chat/btn-tab-%1-on-over.svg");
		EXPECT_EQ(chat.value("webIcon").toString(), "images/chat/web-%1.svg");
	}
}

// Compares the headers with and without the country, then checks that the plain text map holds the
// same pairs as the variant map.
TEST_F(SessionTest, CommonHeadersNameTheProgramTheUserAndOnRequestTheCountry)
{
	setLanguage("ko-KR");
	set_country_code("US");
	storeSession({{"token", "tok-abcd1234"}, {"userCode", "77"}, {"hashedUserCode", "Hr-77"}});

	const QVariantMap with = handler()->getCommonRequestHeaders(true);
	const QVariantMap without = handler()->getCommonRequestHeaders(false);
	EXPECT_EQ(with.value("X-velto-cc").toString(), "US");
	EXPECT_FALSE(without.contains("X-velto-cc"));
	// The difference is exactly one entry, so the country header is left out altogether and not
	// sent empty.
	EXPECT_EQ(with.size(), without.size() + 1);
	EXPECT_EQ(with.value("X-velto-device").toString(), "Linux OS");
	EXPECT_EQ(with.value("X-velto-appversion").toString(), "4.4.2.618");
	EXPECT_EQ(with.value("Accept-Language").toString(), "ko-KR");
	EXPECT_EQ(with.value("X-velto-usercode").toString(), "Hr-77");
	// The pattern is anchored at both ends, so an added or missing part fails. The Language number
	// has to be 1042 under the ko-KR set above; the number after Linux depends on the machine and
	// may be any digits.
	EXPECT_TRUE(QRegularExpression(
			    "^Velto Cast/4\\.4\\.2\\.618 \\(Linux \\d+ Build 0 Architecture x64 Language 1042\\)$")
			    .match(with.value("User-Agent").toString())
			    .hasMatch())
		<< with.value("User-Agent").toString().toStdString();
	EXPECT_TRUE(QRegularExpression("^Linux \\d+\\.\\d+\\.\\d+\\.\\d+$")
			    .match(with.value("X-velto-os").toString())
			    .hasMatch());
	EXPECT_FALSE(with.value("X-velto-ip").toString().isEmpty());

	const std::map<std::string, std::string> text = handler()->getCommonRequestHeadersText(true);
	// Equal sizes together with each key being found rule out extra entries in the text map. The
	// count check in the loop also keeps at() from throwing on a missing key.
	ASSERT_EQ(text.size(), size_t(with.size()));
	for (auto it = with.cbegin(); it != with.cend(); ++it) {
		SCOPED_TRACE(it.key().toStdString());
		ASSERT_EQ(text.count(it.key().toStdString()), 1u);
		EXPECT_EQ(text.at(it.key().toStdString()), it.value().toString().toStdString());
	}
	// The country code is not tied to a handler, and the browser login test expects KR in its
	// x-velto-cc header.
	set_country_code("KR");
}

TEST_F(SessionTest, AnActionRecordIsOneIndentedObjectStampedNowWithTheLocalOffset)
{
	handler()->setLoginName("Google");
	handler()->saveVeltoUserInfo(
		QJsonObject{{"userCode", "31"}, {"hashedUserCode", "Hr-31zz"}, {"token", "t-31zzzz"}}, {});
	// The call is bracketed by two clock readings, each moved outwards by a millisecond so that a
	// stamp on the edge cannot fail through rounding.
	const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
	const QByteArray body = handler()->buildActionLogBody("app", "init", "fail", "apiError");
	const QDateTime after = QDateTime::currentDateTime().addMSecs(1);

	EXPECT_TRUE(body.contains("\n    ")) << "indented";
	const QJsonDocument document = QJsonDocument::fromJson(body);
	ASSERT_TRUE(document.isArray());
	ASSERT_EQ(document.array().size(), 1);
	const QJsonObject record = document.array().first().toObject();
	const QStringList names = record.keys();
	// Comparing whole sets catches both a missing field and an unexpected one.
	const std::set<QString> keys(names.begin(), names.end());
	EXPECT_EQ(keys, (std::set<QString>{"eventAt", "event1", "event2", "event3", "targetId", "resourceId"}));
	EXPECT_EQ(record.value("event1").toString(), "app");
	EXPECT_EQ(record.value("event2").toString(), "init");
	EXPECT_EQ(record.value("event3").toString(), "fail");
	EXPECT_EQ(record.value("targetId").toString(), "apiError");
	// The resource is the hashed user code saved above, not the plain code 31.
	EXPECT_EQ(record.value("resourceId").toString(), "Hr-31zz");

	const QString eventAt = record.value("eventAt").toString();
	const QRegularExpressionMatch match =
		QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}([+-])(\\d\\d):(\\d\\d)$")
			.match(eventAt);
	ASSERT_TRUE(match.hasMatch()) << eventAt.toStdString();
	// The sign applies to hours and minutes together, giving seconds as offsetFromUtc does:
	// "+05:30" becomes 5 * 3600 + 30 * 60 = 19800, and "-03:30" becomes -12600.
	const int offset = (match.captured(1) == "-" ? -1 : 1) *
			   (match.captured(2).toInt() * 3600 + match.captured(3).toInt() * 60);
	EXPECT_EQ(offset, before.offsetFromUtc());
	// Parsing keeps the offset, so the two comparisons below are between moments in time and do
	// not depend on how the stamp is written.
	const QDateTime stamped = QDateTime::fromString(eventAt, Qt::ISODateWithMs);
	ASSERT_TRUE(stamped.isValid());
	EXPECT_GE(stamped, before);
	EXPECT_LE(stamped, after);
}

// A configured address wins, whatever the case of the platform's name. An empty one, as for
// google, counts as not configured and falls back to the table, whose addresses start with the
// base_url set here. An unknown platform yields an empty address but still logs the default line.
TEST_F(SessionTest, SnsCallbacksComeFromTheConfigurationThenTheBuiltInTable)
{
	useSettings("[backend]\nbase_url=https://gw.test.invalid\n");
	VTOGpopData::instance()->initGpopData(
		QJsonDocument(QJsonObject{{"optional", QJsonObject{{"snsCallbackUrls",
								    QJsonObject{{"twitch", "https://127.0.0.1/tw"},
										{"google", ""}}}}}})
			.toJson());
	struct Case {
		const char *platform;
		const char *url;
		bool fromDefault;
	};
	const Case cases[] = {
		{"Twitch", "https://127.0.0.1/tw", false},
		{"TWITCH", "https://127.0.0.1/tw", false},
		{"Google", "https://gw.test.invalid/velto_pc/velto-auth-api/auth/sns/google/callback", true},
		{"Line", "https://gw.test.invalid/velto_pc/velto-auth-api/auth/sns/line/callback", true},
		{"Nowhere", "", true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.platform);
		// Counted before and after the call because the journal spans all cases. For "Nowhere" the
		// text is "get SNSCallbackUrl = , from default.", and the two Twitch cases must leave
		// their count unchanged.
		const int fromDefault = countMessages(std::string("get SNSCallbackUrl = ") + c.url + ", from default.");
		EXPECT_EQ(handler()->getSnsCallbackUrl(c.platform), c.url);
		EXPECT_EQ(countMessages(std::string("get SNSCallbackUrl = ") + c.url + ", from default."),
			  fromDefault + (c.fromDefault ? 1 : 0));
	}
}

// Runs a sign-in, a token refresh and a thumbnail fetch against the stub with a distinct text for
// each secret, then searches the whole journal for every one of them.
TEST_F(SessionTest, ALoginRunLogsNoTokenCookieKeyOrSignature)
{
	useStub();
	const QString join = "/velto_pc/velto-auth-api/auth/zorp/v1/joinLogin";
	const QString session = "/velto_pc/velto-auth-api/auth/session";
	stub->answer(join, {200,
			    R"({"userCode":"61","hashedUserCode":"Hr-61","token":"tok-secret-1a2b3c4d",)"
			    R"("profileThumbnailUrl":")" +
				    stub->baseUrl().toUtf8() + R"(/p.png"})",
			    "application/json",
			    {"Set-Cookie: QUIB_SES=ses-secret-5e6f7a8b; Path=/"}});
	// The refresh replies with a different token and cookie, so a leak of the new values can be
	// told from a leak of the first ones.
	stub->answer(session, {200,
			       R"({"token":"tok-secret-9c0d1e2f"})",
			       "application/json",
			       {"Set-Cookie: QUIB_CHK=chk-secret-3a4b5c6d; Path=/"}});
	// The thumbnail is a real 4 by 4 PNG, so the picture step has an image it can decode.
	QByteArray picture;
	QBuffer buffer(&picture);
	ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
	ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG"));
	stub->answer("/p.png", {200, picture, "image/png", {}});
	handler()->setLoginName("TORVU Cloud B2B");
	handler()->setZRB2BSignIn("svc-61", "Acme", "https://auth.invalid/a",
				  {{"access_token", "zat-secret-7e8f9a0b"},
				   {"refresh_token", "zrt-secret-1c2d3e4f"},
				   {"expires_in", 60}});

	ASSERT_TRUE(handler()->getVeltoUserInfoFromRemote({QNetworkCookie("SSO", "sso-secret-5a6b7c8d")},
							  stub->baseUrl() + join, vto::http::Request::Post));
	handler()->refreshVeltoToken();
	EXPECT_FALSE(handler()->isTokenInvalid());
	handler()->getVeltoThumbnail({});

	// These eight are known beforehand; the signatures are known only after the requests were sent
	// and are added from the stub's record.
	std::set<std::string> secrets{"tok-secret-1a2b3c4d", "ses-secret-5e6f7a8b",
				      "tok-secret-9c0d1e2f", "chk-secret-3a4b5c6d",
				      "zat-secret-7e8f9a0b", "zrt-secret-1c2d3e4f",
				      "sso-secret-5a6b7c8d", vto::backend::testGatewayKey().toStdString()};
	for (const StubRequest &request : stub->requests()) {
		const QUrlQuery query(QUrl(QString::fromUtf8(request.url)));
		for (const char *name : {"md", "msgpad"}) {
			const QString value = query.queryItemValue(name, QUrl::FullyDecoded);
			// An absent query item reads as an empty string, and find would report that in any
			// log, so short values are left out.
			if (value.size() >= 4) {
				secrets.insert(value.toStdString());
				// A signature may be logged decoded or as it stands in the URL, for instance "/"
				// against "%2F". Both forms are searched; if they are equal the set keeps one.
				secrets.insert(query.queryItemValue(name, QUrl::FullyEncoded).toStdString());
			}
		}
	}
	// More than the eight fixed entries means that at least one signature was really collected.
	EXPECT_GT(secrets.size(), 8u) << "the signed requests' signatures are among them";
	// Without these two messages the search below could pass merely because the login or the
	// refresh never got as far as logging.
	EXPECT_TRUE(hasMessage("get velto user info success!"));
	EXPECT_TRUE(hasMessage("velto token refresh success"));
	const std::string log = journalText();
	for (const std::string &secret : secrets)
		EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

} // namespace
} // namespace login_test
