// The local back end's chat write: a signed PUT with the user's session and
// well-formed lines is taken; anything less is refused with its reason.

#include "velto-backend/backend.h"

#include <libwebfetch/webfetch.h>

#include <harness/test-env.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Sends one chat write per row of a table to a back end running in the test's own process and
// compares the status of the answer. The rows with status 200 show what is accepted; the others
// change one thing, such as the signature, the cookie, the body or the method, so each status can
// be traced to that change.
TEST(BackendChatWrite, OnlyASignedPutWithTheSessionAndWholeLinesIsTaken)
{
	vto::test::app();
	vto::backend::Backend backend;
	ASSERT_GT(backend.start(), 0);
	ASSERT_TRUE(backend.signInAs("chat@example.org", "s1"));
	const QByteArray line = R"({"platform":"TWITCH","simulcastSeq":301,"message":"hi"})";
	struct Case {
		const char *name;
		vto::http::Request::MethodCode method;
		bool signed_;
		QByteArray cookie;
		QByteArray body;
		int status;
	};
	const Case cases[] = {
		{"a whole line", vto::http::Request::Put, true, "QUIB_SES=s1; QUIB_CHK=c1",
		 R"({"messages":[)" + line + "]}", 200},
		{"no line at all", vto::http::Request::Put, true, "QUIB_SES=s1", R"({"messages":[]})", 200},
		{"unsigned", vto::http::Request::Put, false, "QUIB_SES=s1", R"({"messages":[]})", 401},
		{"no session", vto::http::Request::Put, true, "theme=dark", R"({"messages":[]})", 401},
		{"a session this back end never gave out", vto::http::Request::Put, true, "QUIB_SES=s2",
		 R"({"messages":[]})", 401},
		{"a line without its live", vto::http::Request::Put, true, "QUIB_SES=s1",
		 R"({"messages":[{"platform":"TWITCH","message":"hi"}]})", 400},
		{"no messages", vto::http::Request::Put, true, "QUIB_SES=s1", R"({"text":"hi"})", 400},
		{"posted", vto::http::Request::Post, true, "QUIB_SES=s1", R"({"messages":[]})", 405},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Shared with the callback, because a failed ASSERT leaves the test while a reply may
		// still be on its way.
		auto status = std::make_shared<std::optional<int>>();
		vto::http::Request request;
		request.method(c.method)
			.url(QUrl(backend.baseUrl() + "/chat/61/write"))
			.jsonContentType()
			.body(c.body)
			.workInMainThread()
			.timeout(5000)
			.result([status](const vto::http::Reply &reply) { *status = reply.statusCode(); });
		// Without the key the request goes out unsigned, although its session is a good one.
		if (c.signed_)
			request.hmacKey(vto::backend::testGatewayKey());
		if (!c.cookie.isEmpty())
			request.rawHeader("Cookie", c.cookie);
		vto::http::request(request);
		ASSERT_TRUE(vto::test::waitUntil([&] { return status->has_value(); }, 10s));
		EXPECT_EQ(**status, c.status);
	}
	// The eight requests are all on record, the refused ones too, so each refusal came from the
	// back end itself.
	EXPECT_EQ(backend.requestsTo("/chat/61/write").size(), qsizetype(std::size(cases)));
}

} // namespace
