// A developer tool's hook answering in place of the network.

#include "webfetch-test-support.h"

#include <harness/process.h>

#include <QJsonObject>

namespace webfetch_test {
namespace {

using vto::http::Reply;
using vto::http::Request;

class AnswerAll final : public vto::http::IReplyHook {
public:
	int statusCode(int) override { return 200; }
	QNetworkReply::NetworkError error(QNetworkReply::NetworkError) override { return QNetworkReply::NoError; }
	QByteArray data(const QByteArray &) override { return R"({"mocked":true})"; }
};

// Replaces only the body; everything else stays the network's.
class BodyOnly final : public vto::http::IReplyHook {
public:
	QByteArray data(const QByteArray &) override { return R"([1,2,3])"; }
};

TEST_F(WebfetchTest, HookAnswersAndOtherRequestsStayReal)
{
	server.route("/down", [](const QHttpServerRequest &) {
		return QHttpServerResponse("real", QHttpServerResponder::StatusCode::ServiceUnavailable);
	});
	vto::http::hook([](const Request &request) -> std::shared_ptr<vto::http::IReplyHook> {
		if (request.id() == "mocked")
			return std::make_shared<AnswerAll>();
		if (request.id() == "body")
			return std::make_shared<BodyOnly>();
		return nullptr;
	});

	auto mocked = Calls::make();
	auto body = Calls::make();
	auto real = Calls::make();
	vto::http::request(Calls::track(mocked, Request().url(url("/down")).id("mocked")));
	vto::http::request(Calls::track(body, Request().url(url("/down")).id("body")));
	vto::http::request(Calls::track(real, Request().url(url("/down")).id("real")));
	ASSERT_TRUE(mocked->waitFinished() && body->waitFinished() && real->waitFinished());

	ASSERT_EQ(mocked->ok().size(), 1);
	const Reply answered = mocked->ok().first();
	EXPECT_EQ(answered.statusCode(), 200);
	ASSERT_TRUE(answered.object().has_value());
	EXPECT_TRUE(answered.object()->value("mocked").toBool());

	ASSERT_EQ(body->fail().size(), 1);
	const Reply bodyOnly = body->fail().first();
	EXPECT_EQ(bodyOnly.statusCode(), 503);
	ASSERT_TRUE(bodyOnly.array().has_value());
	EXPECT_EQ(bodyOnly.array()->size(), 3);

	ASSERT_EQ(real->fail().size(), 1);
	EXPECT_EQ(real->fail().first().data(), "real");

	vto::http::unhook();
	auto after = Calls::make();
	vto::http::request(Calls::track(after, Request().url(url("/down")).id("mocked")));
	ASSERT_TRUE(after->waitFinished());
	EXPECT_EQ(after->fail().size(), 1);
}

TEST_F(WebfetchTest, HookCanAnswerWhereNoServerListens)
{
	vto::http::hook([](const Request &) { return std::make_shared<AnswerAll>(); });
	auto calls = Calls::make();
	vto::http::request(Calls::track(
		calls,
		Request().url(QUrl(QStringLiteral("http://127.0.0.1:%1/offline").arg(vto::test::freeLoopbackPort())))));
	ASSERT_TRUE(calls->waitFinished());
	ASSERT_EQ(calls->ok().size(), 1);
	EXPECT_EQ(calls->ok().first().error(), QNetworkReply::NoError);
}

} // namespace
} // namespace webfetch_test
