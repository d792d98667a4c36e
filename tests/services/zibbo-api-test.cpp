// The ZIBBO client against the fake ZIBBO: each call's method, address,
// signature, session cookie and the calling channel's own token; the
// broadcast body and the thumbnail's multipart part; the failure log lines
// with the error body's sub-code; and no callback once the receiver is gone
// or while the application exits.

#include "zibbo-fixture.hpp"

#include "VTOPlatformApi/zibbo/VTOAPIZibbo.h"

#include <harness/test-env.h>
#include <libbasekit/basekit.h>

#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using vto::services::ZibboFault;
using vto::services::ZibboSeenRequest;

namespace zibbo_test {
namespace {

namespace zroute = vto::services::zibbo_route;

// Counters rather than a flag, so a test can tell one answer from two. After a success, status and
// error keep their defaults, because the success callback hands over a body and nothing else.
struct Outcome {
	int oks = 0;
	int fails = 0;
	QByteArray body;
	int status = 0;
	QNetworkReply::NetworkError error = QNetworkReply::NoError;
	bool done() const { return oks + fails > 0; }
};

using Send = std::function<void(const QObject *receiver, const VTOAPIZibbo::OkCallback &,
				const VTOAPIZibbo::FailCallback &)>;

class ZibboApiTest : public ZibboTest {
protected:
	// Returns without waiting. Both callbacks hold the shared outcome, so an answer that comes
	// after the calling test has moved on still writes to live memory. Tests that expect silence
	// use this directly and look at done() later.
	std::shared_ptr<Outcome> start(const Send &send, const QObject *receiver)
	{
		auto outcome = std::make_shared<Outcome>();
		send(
			receiver,
			[outcome](const QByteArray &body) {
				++outcome->oks;
				outcome->body = body;
			},
			[outcome](int status, const QByteArray &body, QNetworkReply::NetworkError error) {
				++outcome->fails;
				outcome->status = status;
				outcome->body = body;
				outcome->error = error;
			});
		return outcome;
	}

	// Sends and waits for the answer. The receiver has to live until the wait and the drain are
	// over, since callbacks stop once it is destroyed.
	Outcome run(const Send &send)
	{
		QObject receiver;
		const std::shared_ptr<Outcome> outcome = start(send, &receiver);
		// EXPECT and not ASSERT, because the function returns a value. On a timeout the outcome
		// comes back with both counters at zero, so a caller's check for one success or one
		// failure fails too.
		EXPECT_TRUE(vto::test::waitUntil([outcome] { return outcome->done(); }, 10s));
		// A second callback already queued behind the first runs here, so it is counted before the
		// copy is taken.
		drainMainThread();
		return *outcome;
	}

	// Reads the whole journal, earlier calls included, and keeps its order, so the newest error
	// line is the last one.
	static std::vector<std::string> errorMessages()
	{
		std::vector<std::string> lines;
		for (const vto::test::Record &record : vto::test::journalRecords())
			if (record.value("module", "") == "Platform/Zibbo" && record.value("level", "") == "error")
				lines.push_back(record.value("message", ""));
		return lines;
	}
};

VTOZibboLiveinfoData sample_data(const QString &liveId)
{
	// The braces matter: with QString() in their place this line would declare a function instead
	// of an object.
	VTOZibboLiveinfoData data(QString{});
	data.liveId = liveId;
	// An ampersand, a slash and Korean letters, so the later comparison of the JSON body shows any
	// loss through escaping or encoding.
	data.title = QStringLiteral("Night talk & games / 밤");
	data.categoryId = QStringLiteral("c-music");
	data.adult = true;
	data.paidPromotion = false;
	data.chatAvailableGroup = QStringLiteral("MANAGER");
	data.clipActive = true;
	// Filled in to prove that it stays out of the body: the expected object has no description,
	// and the whole objects are compared.
	data.description = QStringLiteral("not sent");
	return data;
}

TEST_F(ZibboApiTest, EachCallGoesSignedWithTheSessionAndItsChannelsOwnToken)
{
	const QString image = vto::test::makeTempDir("images") + "/cover.png";
	// The length is given because the bytes are raw data: one byte 0x89 and 22 characters make 23.
	// The same 23 bytes are expected back from the multipart part.
	ASSERT_TRUE(vto::test::writeFile(image, QByteArray("\x89PNG fake picture bytes", 23)));
	const QString id = first_channel().channelId;
	VTOPlatformZibbo *platform = first;
	struct Case {
		const char *name;
		Send send;
		QString route;
		QString method;
		QString path;
		bool json;
	};
	const std::vector<Case> cases = {
		{"list",
		 [platform](auto r, auto ok, auto fail) { VTOAPIZibbo::requestChannelList(r, platform, ok, fail); },
		 zroute::channelList, "GET", "/channel/list", true},
		{"channel",
		 [platform](auto r, auto ok, auto fail) {
			 VTOAPIZibbo::requestChannelOrLiveInfo(r, true, platform, ok, fail);
		 },
		 zroute::channelInfo, "GET", "/channel/" + id, true},
		{"live",
		 [platform](auto r, auto ok, auto fail) {
			 VTOAPIZibbo::requestChannelOrLiveInfo(r, false, platform, ok, fail);
		 },
		 zroute::liveInfo, "GET", "/live/" + id, true},
		{"create",
		 [platform](auto r, auto ok, auto fail) {
			 // The live id "ignored" must not show up in the address: the expected path is built
			 // from the channel's id.
			 VTOAPIZibbo::requestCreateLive(r, sample_data("ignored"), platform, ok, fail);
		 },
		 zroute::createLive, "POST", "/" + id + "/live", true},
		{"update",
		 [platform, id](auto r, auto ok, auto fail) {
			 VTOAPIZibbo::requestUpdateLiveInfo(r, sample_data(id), platform, ok, fail);
		 },
		 zroute::updateLive, "PUT", "/live/" + id, true},
		{"search",
		 [platform](auto r, auto ok, auto fail) {
			 // An unescaped ampersand would end the keyword at "mu si" and start another query
			 // item. The decoded value is compared with the full text after the loop.
			 VTOAPIZibbo::requestSearchCategory(r, "mu si&c", platform, ok, fail);
		 },
		 zroute::search, "GET", "/search/categories", true},
		{"upload",
		 [platform, id, image](auto r, auto ok, auto fail) {
			 VTOAPIZibbo::uploadImage(r, sample_data(id), image, platform, ok, fail);
		 },
		 zroute::uploadImage, "POST", "/live/" + id + "/thumbnail", false},
		{"delete",
		 [platform, id](auto r, auto ok, auto fail) {
			 VTOAPIZibbo::deleteImage(r, sample_data(id), platform, ok, fail);
		 },
		 zroute::deleteImage, "DELETE", "/live/" + id + "/thumbnail", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Waiting here before the next case starts is what makes last() the request of this case.
		const Outcome outcome = run(c.send);
		EXPECT_EQ(outcome.oks, 1) << outcome.status << " " << outcome.body.toStdString();
		EXPECT_EQ(outcome.fails, 0);
		const ZibboSeenRequest seen = last();
		EXPECT_EQ(seen.route, c.route);
		EXPECT_EQ(seen.method, c.method);
		EXPECT_EQ(seen.path, c.path);
		EXPECT_TRUE(seen.signatureOk) << seen.url.toStdString();
		EXPECT_EQ(seen.headers.value("cookie"), k_session_cookie);
		EXPECT_EQ(seen.headers.value("x-velto-access-token"), first_channel().token.toUtf8());
		// Compares two booleans, so the upload and the delete are also checked for not claiming a
		// JSON body.
		EXPECT_EQ(seen.headers.value("content-type").startsWith("application/json"), c.json);
		if (c.json) {
			EXPECT_EQ(seen.headers.value("content-type"), "application/json;charset=UTF-8");
		}
	}

	const ZibboSeenRequest search = zibbo.requests(zroute::search).first();
	EXPECT_EQ(search.query.queryItemValue("keyword", QUrl::FullyDecoded), "mu si&c");
	// Both broadcast calls send the same body, the dialog's values only.
	const QJsonObject expected{{"title", "Night talk & games / 밤"},
				   {"liveCategory", "c-music"},
				   {"extraFields", QJsonObject{{"adult", true},
							       {"paidPromotion", false},
							       {"chatAvailableGroup", "MANAGER"},
							       {"clipActive", true}}}};
	// Whole objects are compared, so an extra key fails the test just as a missing or changed one
	// does.
	EXPECT_EQ(zibbo.requests(zroute::createLive).first().json, expected);
	EXPECT_EQ(zibbo.requests(zroute::updateLive).first().json, expected);
	const ZibboSeenRequest upload = zibbo.requests(zroute::uploadImage).first();
	// Only the start is compared, because a multipart content type goes on with a boundary.
	EXPECT_TRUE(upload.headers.value("content-type").startsWith("multipart/form-data"));
	EXPECT_EQ(upload.partName, "thumbnailFile");
	EXPECT_EQ(upload.fileName, "cover.png");
	EXPECT_EQ(upload.fileData, QByteArray("\x89PNG fake picture bytes", 23));
}

// Two channels: each request carries the token of the platform it works
// for, so the service takes both channels' broadcasts.
TEST_F(ZibboApiTest, TwoChannelsEachSendTheirOwnToken)
{
	// Second, first, second switches the channel in both directions, so a token kept from the
	// previous request would show up in either case.
	for (VTOPlatformZibbo *platform : {second, first, second}) {
		const QString id = platform == first ? first_channel().channelId : second_channel().channelId;
		SCOPED_TRACE(id.toStdString());
		const Outcome outcome = run([platform](auto r, auto ok, auto fail) {
			VTOAPIZibbo::requestCreateLive(r, sample_data({}), platform, ok, fail);
		});
		EXPECT_EQ(outcome.oks, 1) << outcome.body.toStdString();
		EXPECT_EQ(last().tokenOf, id);
		EXPECT_EQ(last().path, "/" + id + "/live");
	}
	const QList<vto::services::ZibboLive> lives = zibbo.lives();
	ASSERT_EQ(lives.size(), 3);
	EXPECT_EQ(lives[0].channelId, second_channel().channelId);
	EXPECT_EQ(lives[1].channelId, first_channel().channelId);

	// A platform whose channel has no record sends neither cookie nor token.
	VTOPlatformZibbo stray;
	// The request does go out and is refused by the service with 401, so last() below is this very
	// request and its missing headers can be checked.
	const Outcome refused =
		run([&stray](auto r, auto ok, auto fail) { VTOAPIZibbo::requestChannelList(r, &stray, ok, fail); });
	EXPECT_EQ(refused.fails, 1);
	EXPECT_EQ(refused.status, 401);
	EXPECT_FALSE(last().headers.contains("cookie"));
	EXPECT_FALSE(last().headers.contains("x-velto-access-token"));
	EXPECT_NE(vto::test::findMessage(vto::test::journalRecords(),
					 "zibbo get cookie failed, the channels info is empty"),
		  nullptr);
}

// What a failed reply's body says reaches the error log.
TEST_F(ZibboApiTest, AFailureLogsTheBodysSubCodeAndMessage)
{
	// Not JSON and longer than what is kept: of the 500 characters the parsed message holds the
	// first 200.
	const QByteArray longText(500, 'x');
	struct Case {
		const char *name;
		QByteArray body;
		std::string line;
		int subCode;
		QString message;
	};
	const std::string name = "ZIBBO Get /partner/torvu/service/zibbo/channel/list";
	// The third case differs from the second in its code: "025" gives sub-code 25 and its message,
	// while "026" gives 0 and no message although the body carries both.
	const std::vector<Case> cases = {
		{"code and message", R"({"code":4012,"message":"channel closed","exception":"Closed"})",
		 name + " failed. statusCode:403 exception:Closed \tmsg:channel closed \t subCode:4012", 4012,
		 "channel closed"},
		{"025", R"({"errorCode":"025","errorMessage":"too many lives"})",
		 name + " failed. statusCode:403 exception: \tmsg:too many lives \t subCode:25", 25, "too many lives"},
		{"another error code", R"({"errorCode":"026","errorMessage":"other"})",
		 name + " failed. statusCode:403 exception: \tmsg: \t subCode:0", 0, QString()},
		{"not JSON", longText, name + " failed. with not object data.", 0, QString(200, QLatin1Char('x'))},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Set again for each case and before the request, since the body differs from case to
		// case.
		zibbo.fail(zroute::channelList, ZibboFault{403, c.body});
		const Outcome outcome = run(
			[this](auto r, auto ok, auto fail) { VTOAPIZibbo::requestChannelList(r, first, ok, fail); });
		EXPECT_EQ(outcome.fails, 1);
		EXPECT_EQ(outcome.status, 403);
		// The callback receives the body as it was sent, all 500 characters in the last case,
		// whatever the log makes of it.
		EXPECT_EQ(outcome.body, c.body);
		const std::vector<std::string> lines = errorMessages();
		ASSERT_FALSE(lines.empty());
		EXPECT_EQ(lines.back(), c.line);
		VTOAPIZibbo::ErrorBody error;
		// The parser is also called directly on the same body. It returns false just for the text
		// that is not JSON, and even then fills in the shortened message.
		EXPECT_EQ(VTOAPIZibbo::parseErrorBody(c.body, error), c.body != longText);
		EXPECT_EQ(error.subCode, c.subCode);
		EXPECT_EQ(error.message, c.message);
	}
}

TEST_F(ZibboApiTest, NoCallbackOnceTheReceiverIsGoneOrWhileTheApplicationExits)
{
	// On the heap, so that the test can destroy the receivers while their requests are under way.
	auto receiver = std::make_unique<QObject>();
	const std::shared_ptr<Outcome> dropped =
		start([this](auto r, auto ok, auto fail) { VTOAPIZibbo::requestChannelList(r, first, ok, fail); },
		      receiver.get());
	// The fault sits on another route than the channel list, so one dropped request succeeds and
	// the other fails, and both callbacks are covered.
	zibbo.fail(zroute::search, ZibboFault{500, "{}"});
	auto failing = std::make_unique<QObject>();
	const std::shared_ptr<Outcome> droppedFailure = start(
		[this](auto r, auto ok, auto fail) { VTOAPIZibbo::requestSearchCategory(r, "x", first, ok, fail); },
		failing.get());
	receiver.reset();
	failing.reset();
	// A later request's answer has come: the earlier two were answered before it.
	ASSERT_TRUE(vto::test::waitUntil([this] { return zibbo.requests().size() == 2; }, 10s));
	const Outcome later =
		run([this](auto r, auto ok, auto fail) { VTOAPIZibbo::requestChannelList(r, first, ok, fail); });
	EXPECT_EQ(later.oks, 1);
	drainMainThread();
	EXPECT_FALSE(dropped->done());
	EXPECT_FALSE(droppedFailure->done());

	// Three requests have been seen by now: the two dropped ones and the later one. The final
	// check therefore expects four, and five would mean that the call made while exiting was sent.
	const int before = int(zibbo.requests().size());
	vto_set_app_exiting(true);
	// This receiver lives to the end of the test, so a missing callback cannot be put down to a
	// destroyed receiver.
	QObject alive;
	const std::shared_ptr<Outcome> exiting =
		start([this](auto r, auto ok,
			     auto fail) { VTOAPIZibbo::requestCreateLive(r, sample_data({}), first, ok, fail); },
		      &alive);
	// Cleared before the next run, which needs its callback to arrive.
	vto_set_app_exiting(false);
	// The next request is seen alone: the one made while exiting never went.
	const Outcome after =
		run([this](auto r, auto ok, auto fail) { VTOAPIZibbo::requestChannelList(r, first, ok, fail); });
	EXPECT_EQ(after.oks, 1);
	EXPECT_EQ(int(zibbo.requests().size()), before + 1);
	EXPECT_FALSE(exiting->done());
}

} // namespace
} // namespace zibbo_test
