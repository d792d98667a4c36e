// A broadcast's picture uploaded against the fake service: the session key
// asked for with the broadcaster's token, the file posted to the uploader
// the session names and the XML "url" joined to the delivery domain; an
// uploader that is no https address (nor http on this machine) is refused
// before anything is sent. And the start time's texts the dialog shows.

#include "torvushopping-platform-fixture.hpp"

#include "journal-records.hpp"

#include <harness/test-env.h>

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using API = VTOTorvuShoppingLIVEAPI;
using Platform = VTOPlatformTorvuShoppingLIVE;
using vto::services::ShoppingFault;

namespace shopping_test {
namespace {

// What the callback of uploadImage was given. The cases hold it inside an optional, so "no answer
// yet" is the empty optional and never has to be read from the kind.
struct Uploaded {
	int kind = -1;
	QString url;
	QByteArray body;
};

class ShoppingUploadTest : public ShoppingTest {
protected:
	// The base set-up makes the platform, so it runs first. An ASSERT that fails in it returns
	// only from that function; without the check here the next line would go on to use a null
	// platform.
	void SetUp() override
	{
		ShoppingTest::SetUp();
		if (HasFatalFailure())
			return;
		Platform::UserInfo user = platform->userInfo();
		// No refresh runs in these cases, so the broadcaster id is put in by hand. It turns up
		// twice in the traffic: in the path of the session request and as the "userId" field of
		// the form.
		user.broadcasterId = QStringLiteral("bc-7");
		platform->setUserInfo(user);
		// The base name matters: the posted form has to name the file "cover.png".
		picture = vto::test::makeTempDir("pictures") + "/cover.png";
		ASSERT_TRUE(vto::test::writeFile(picture, vto::services::shopping_png()));
	}

	std::shared_ptr<std::optional<Uploaded>> upload()
	{
		// The callback owns a share of the optional. An answer that comes after upload() has
		// returned, or after a case has given up waiting, still has somewhere to be written.
		auto answer = std::make_shared<std::optional<Uploaded>>();
		API::uploadImage(
			platform, picture,
			[answer](VTOAPITorvuShoppingType kind, const QString &url, const QByteArray &body) {
				*answer = Uploaded{int(kind), url, body};
			},
			platform, Platform::aliveCheck(platform));
		// Usually still empty here; callers wait until it has a value before they look inside.
		return answer;
	}

	// Counts the records whose message is exactly this text. The journal keeps growing during a
	// case, so a caller in a loop must compare the count before a step with the count after it.
	static int count(const std::string &message)
	{
		int n = 0;
		for (const vto::test::Record &record : vto::test::journalRecords())
			n += record.value("message", "") == message;
		return n;
	}

	QList<vto::services::ShoppingSeenRequest> posted() const
	{
		return fake.seenOf(QStringLiteral("POST"), QStringLiteral("/upload/"));
	}

	QString picture;
};

TEST_F(ShoppingUploadTest, ThePictureGoesToTheSessionsUploaderAndComesBackAsADeliveryAddress)
{
	auto answer = upload();
	ASSERT_TRUE(vto::test::waitUntil([&] { return answer->has_value(); }, 10s));
	EXPECT_EQ((*answer)->kind, VTOSuccess);
	EXPECT_EQ((*answer)->url, "https://images.shop.example/stand-by/1.png");

	// One upload costs exactly one session request, and this is the request that carries the
	// token.
	const auto sessions = fake.seenOf("GET", "/v1/broadcaster/bc-7/image-session");
	ASSERT_EQ(sessions.size(), 1);
	EXPECT_EQ(sessions[0].headers.value("x-live-commerce-auth"), k_token);
	const auto uploads = posted();
	ASSERT_EQ(uploads.size(), 1);
	EXPECT_EQ(uploads[0].path, "/upload/session-key-71/simpleUpload/0");
	EXPECT_TRUE(uploads[0].headers.value("content-type").startsWith("multipart/form-data"));
	const QByteArray &body = uploads[0].body;
	EXPECT_TRUE(body.contains("name=\"image\"; filename=\"cover.png\"")) << body.left(300).toStdString();
	EXPECT_TRUE(body.contains(vto::services::shopping_png()));
	// In a multipart body an empty line parts the headers of a field from its value, so this finds
	// "bc-7" only as the value of "userId".
	EXPECT_TRUE(body.contains("name=\"userId\"\r\n\r\nbc-7")) << body.left(600).toStdString();
	// The token stays with the service; neither it nor the session key is logged.
	EXPECT_FALSE(uploads[0].headers.contains("x-live-commerce-auth"));
	// An empty journal would pass the search for secrets without proving anything, so at least one
	// record is awaited first.
	EXPECT_TRUE(vto::test::waitUntil([] { return !vto::test::journalRecords().empty(); }, 5s));
	const std::vector<std::string> found =
		vto::test::secretsInJournals({{"session key", "session-key-71"}, {"token", k_token}});
	// The text after << is evaluated only when the expectation fails, so front() is not called on
	// an empty list.
	EXPECT_TRUE(found.empty()) << found.front();
	EXPECT_EQ(count("Torvu Shopping LIVE upload image failed"), 0);
}

TEST_F(ShoppingUploadTest, AnUploaderThatIsNoSecureAddressGetsNothing)
{
	const struct {
		const char *uploader;
		bool sent;
	} cases[] = {
		{"http://uploads.shop.example", false},
		{"HTTP://10.0.0.7:8080", false},
		{"ftp://127.0.0.1/uploads", false},
		{"file:///tmp/uploads", false},
		{"uploads.shop.example", false},
		{"http://localhost:1", true}, // loopback: tried (and failing, nobody listens)
		{"", true},                   // the fake's own uploader on 127.0.0.1
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.uploader);
		fake.setUploadDomains(QLatin1String(c.uploader), QStringLiteral("https://images.shop.example"));
		fake.clearSeen();
		const int refusals = count("Torvu Shopping LIVE upload image refused: the uploader is no https address "
					   "(scheme \"http\")") +
				     count("Torvu Shopping LIVE upload image refused: the uploader is no https address "
					   "(scheme \"ftp\")") +
				     count("Torvu Shopping LIVE upload image refused: the uploader is no https address "
					   "(scheme \"file\")") +
				     count("Torvu Shopping LIVE upload image refused: the uploader is no https address "
					   "(scheme \"\")");
		const int failures = count("Torvu Shopping LIVE upload image failed");
		auto answer = upload();
		ASSERT_TRUE(vto::test::waitUntil([&] { return answer->has_value(); }, 10s));
		const int refusedNow = count("Torvu Shopping LIVE upload image refused: the uploader is no https "
					     "address (scheme \"http\")") +
				       count("Torvu Shopping LIVE upload image refused: the uploader is no https "
					     "address (scheme \"ftp\")") +
				       count("Torvu Shopping LIVE upload image refused: the uploader is no https "
					     "address (scheme \"file\")") +
				       count("Torvu Shopping LIVE upload image refused: the uploader is no https "
					     "address (scheme \"\")");
		EXPECT_EQ(refusedNow - refusals, c.sent ? 0 : 1);
		if (!c.sent) {
			EXPECT_EQ((*answer)->kind, VTOFailed);
			EXPECT_TRUE((*answer)->url.isEmpty());
			EXPECT_TRUE((*answer)->body.isEmpty());
			// A refusal has its own message. The general failure message must not be added to it,
			// so its count stays where it was before the upload.
			EXPECT_EQ(count("Torvu Shopping LIVE upload image failed"), failures) << "no request was made";
		}
		// Only the empty uploader leads back to the fake. The loopback address with port 1 is
		// tried as well, but the fake does not listen there and sees nothing.
		EXPECT_EQ(posted().size(), QString(c.uploader).isEmpty() ? 1 : 0);
	}
}

TEST_F(ShoppingUploadTest, AnIncompleteSessionOrAnAnswerWithoutItsUrlFails)
{
	// "route" says which of the two replies is replaced. A session that cannot be used stops the
	// work before the post, hence 0 uploads; a bad answer of the uploader can come only after the
	// post, hence 1.
	const struct {
		const char *what;
		const char *route;
		QByteArray body;
		int uploads;
	} cases[] = {
		{"no session key", "session",
		 R"({"sessionKey": "", "kavrinInfo": {"uploaderDomain": "https://u.example", "deliveryDomain": "https://d.example"}})",
		 0},
		{"no uploader", "session",
		 R"({"sessionKey": "k", "kavrinInfo": {"deliveryDomain": "https://d.example"}})", 0},
		{"the url deeper than the root's children", "upload", "<item><data><url>a.png</url></data></item>", 1},
		{"an empty url", "upload", "<item><url></url></item>", 1},
		{"no XML", "upload", "url=a.png", 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		fake.clearSeen();
		// The status is 200 in each round, so the failure has to come from reading the body and
		// not from the HTTP layer.
		fake.fail(QLatin1String(c.route), ShoppingFault{200, c.body, 1});
		auto answer = upload();
		ASSERT_TRUE(vto::test::waitUntil([&] { return answer->has_value(); }, 10s));
		EXPECT_TRUE(drainMainThread());
		EXPECT_EQ((*answer)->kind, VTOFailed);
		EXPECT_TRUE((*answer)->url.isEmpty());
		EXPECT_EQ(posted().size(), c.uploads);
		if (c.uploads) {
			// When the uploader's answer cannot be used, its raw body is handed on to the caller.
			// The session cases leave the body unchecked.
			EXPECT_EQ((*answer)->body, c.body);
		}
	}
}

TEST(ShoppingStartTexts, TheStartIsShownAsItsLocalDateAndTwelveHourClock)
{
	// Built in the machine's local time and expected in local time, so the texts are the same in
	// any zone: 14:07 gives "02", "07" and "PM".
	const QDateTime start(QDate(2024, 3, 5), QTime(14, 7));
	QDate date;
	QString dateText, hour, minute, amPm;
	API::formatTimestamp(quint32(start.toSecsSinceEpoch()), date, dateText, hour, minute, amPm);
	EXPECT_EQ(date, QDate(2024, 3, 5));
	EXPECT_EQ(dateText, "Tue, Mar 05, 2024");
	EXPECT_EQ(hour, "02");
	EXPECT_EQ(minute, "07");
	EXPECT_EQ(amPm, "PM");
	API::formatTimestamp(quint32(QDateTime(QDate(2024, 3, 6), QTime(0, 30)).toSecsSinceEpoch()), date, dateText,
			     hour, minute, amPm);
	// Half past midnight is 12:30 AM; a plain hour modulo 12 would show "00".
	EXPECT_EQ(hour, "12");
	EXPECT_EQ(amPm, "AM");
	QString only;
	API::formatDate(start.toSecsSinceEpoch(), only);
	EXPECT_EQ(only, "Tue, Mar 05, 2024");
	// Read back, the texts give the same start.
	EXPECT_EQ(API::timeTextToSecs(QDate(2024, 3, 5), "02", "07", true), start.toSecsSinceEpoch());
}

} // namespace
} // namespace shopping_test
