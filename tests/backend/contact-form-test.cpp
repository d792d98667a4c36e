// The local back end's contact-us form: how it reads a multipart body and
// which refusal code each faulty form gets.

#include "velto-backend/backend.h"

#include <libwebfetch/webfetch.h>

#include <harness/test-env.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using vto::backend::Backend;

namespace {

// Both spellings of the boundary parameter, quoted and bare, are used here, and a body that cannot
// be read whole gives an empty list, not the parts found so far.
TEST(ContactFormParts, ABodyIsReadInOrderWithFileNamesAndRawBytes)
{
	// Binary data holding CR LF and a boundary-like line must come back whole.
	const QByteArray binary("a\r\n--not-it\r\n\0z", 16);
	const QByteArray body = "--XyZ\r\n"
				"Content-Disposition: form-data; name=\"attachedFiles\"; filename=\"shot.png\"\r\n"
				"Content-Type: image/png\r\n\r\n" +
				binary +
				"\r\n--XyZ\r\n"
				"Content-Disposition: form-data; name=\"question\"\r\n\r\n"
				"two\r\nlines\r\n--XyZ--\r\n";
	const auto parts = vto::backend::multipartParts(body, "multipart/form-data; boundary=\"XyZ\"");
	ASSERT_EQ(parts.size(), 2);
	EXPECT_EQ(parts[0].name, "attachedFiles");
	EXPECT_EQ(parts[0].fileName, "shot.png");
	EXPECT_TRUE(parts[0].isFile);
	EXPECT_EQ(parts[0].contentType, "image/png");
	EXPECT_EQ(parts[0].data, binary);
	EXPECT_EQ(parts[1].name, "question");
	EXPECT_FALSE(parts[1].isFile);
	EXPECT_EQ(parts[1].data, "two\r\nlines");

	// The same body under another content type yields no parts.
	EXPECT_TRUE(vto::backend::multipartParts(body, "application/json").isEmpty());
	// No closing delimiter follows, so nothing is returned.
	EXPECT_TRUE(vto::backend::multipartParts("--XyZ\r\nno end", "multipart/form-data; boundary=XyZ").isEmpty());
}

class ContactFormTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_GT(backend.start(), 0);
		// The session registered here is the one send() uses by default, so a plain call comes
		// from a signed-in user.
		ASSERT_TRUE(backend.signInAs("asker@example.com", "ses-asker"));
		dir = vto::test::makeTempDir("contact-form");
	}

	// The code of the answer to a form of these files and this reply address.
	std::optional<std::pair<int, int>> send(const QStringList &fileNames, const QString &email, bool sign = true,
						const QByteArray &session = "ses-asker")
	{
		vto::http::Request request;
		if (!session.isEmpty())
			request.rawHeader("Cookie", "QUIB_SES=" + session);
		for (const QString &name : fileNames) {
			const QString path = dir + "/" + name;
			// EXPECT, since ASSERT returns void and cannot stand in a function with a result.
			EXPECT_TRUE(vto::test::writeFile(path, "data"));
			request.form("attachedFiles", path, true);
		}
		request.form("replyEmailAddress", email, false)
			.form("questionType", "ER", false)
			.form("serviceType", "ETC", false)
			.form("question", "q", false)
			.method(vto::http::Request::Post)
			.workInMainThread()
			.timeout(5000);
		const QUrl url(backend.baseUrl() + Backend::contactPath());
		if (sign)
			request.hmacUrl(url, vto::backend::testGatewayKey());
		else
			request.url(url);
		// Shared with the callback, so a reply that comes after the wait has ended still writes to
		// live memory.
		auto outcome = std::make_shared<std::optional<std::pair<int, int>>>();
		request.result([outcome](const vto::http::Reply &reply) {
			*outcome = std::make_pair(reply.statusCode(),
						  QJsonDocument::fromJson(reply.data()).object().value("code").toInt());
		});
		vto::http::request(request);
		// Longer than the request's own 5 seconds, so the request's timeout runs out before this
		// wait does.
		vto::test::waitUntil([&] { return outcome->has_value(); }, 10s);
		return *outcome;
	}

	Backend backend;
	QString dir;
};

TEST_F(ContactFormTest, EachRefusalHasItsCode)
{
	// Each faulty row breaks one rule: the six files have endings the first row shows are
	// accepted, so only their number can earn 1200, while tool.exe comes in a pair and earns 1203
	// for its type.
	const struct {
		const char *what;
		QStringList files;
		const char *email;
		int status, code;
	} cases[] = {
		{"a good form", {"a.png", "userInfo.txt"}, "me@example.com", 200, 0},
		{"no files", {}, "me@example.com", 200, 0},
		{"no address", {"a.png"}, "me-at-example", 400, 1001},
		{"a type not taken", {"a.png", "tool.exe"}, "me@example.com", 400, 1203},
		{"six files", {"1.png", "2.png", "3.png", "4.png", "5.png", "6.txt"}, "me@example.com", 400, 1200},
	};
	for (const auto &c : cases) {
		const auto answer = send(c.files, QString::fromLatin1(c.email));
		ASSERT_TRUE(answer.has_value()) << c.what;
		EXPECT_EQ(answer->first, c.status) << c.what;
		EXPECT_EQ(answer->second, c.code) << c.what;
	}
	// Only the status is compared for an unsigned form.
	const auto unsigned_ = send({"a.png"}, "me@example.com", false);
	ASSERT_TRUE(unsigned_.has_value());
	EXPECT_EQ(unsigned_->first, 401);
	// Both forms are signed, which leaves the session as the cause: none sent, then one never
	// registered. Both get 11001.
	for (const QByteArray &session : {QByteArray(), QByteArray("ses-invented")}) {
		const auto anonymous = send({"a.png"}, "me@example.com", true, session);
		ASSERT_TRUE(anonymous.has_value());
		EXPECT_EQ(anonymous->first, 401) << session.toStdString();
		EXPECT_EQ(anonymous->second, 11001);
	}
}

} // namespace
