#include <libwebfetch/webfetch.h>

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

TEST(MaskedUrlForLog, HidesSigningValuesSecretsAndUserInfo)
{
	struct Case {
		const char *url;
		const char *expected;
	};
	const Case cases[] = {
		{"https://api.example.test/v1/rooms?id=7&msgpad=1700000000000&md=abc%2Bdef%3D",
		 "https://api.example.test/v1/rooms?id=7&msgpad=****&md=****"},
		{"https://api.example.test/a?access_token=t0k&apiKey=k3y&monkey=banana",
		 "https://api.example.test/a?access_token=****&apiKey=****&monkey=banana"},
		{"https://user:pa55@api.example.test/a#frag", "https://api.example.test/a"},
		{"https://api.example.test/a?flag&q=a%20b", "https://api.example.test/a?flag&q=a%20b"},
		{"http://127.0.0.1:8080/plain", "http://127.0.0.1:8080/plain"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.url);
		EXPECT_EQ(vto::http::maskedUrlForLog(QUrl(c.url)).toStdString(), c.expected);
	}
}

TEST(MaskedForShowing, HeaderValuesBodiesAndJsonMembersHideTheirSecrets)
{
	const struct {
		const char *name;
		const char *value;
		const char *shown;
	} headers[] = {
		{"Cookie", "session=abc123", "****"},
		{"authorization", "Bearer abc.def", "****"},
		{"Set-Cookie", "sid=1; HttpOnly", "****"},
		{"X-Api-Key", "k3y-value", "****"},
		{"Content-Type", "application/json", "application/json"},
		{"Referer", "https://h.test/a?access_token=t0k", "https://h.test/a?access_token=****"},
	};
	for (const auto &c : headers) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(vto::http::maskedHeaderValueForLog(c.name, c.value).toStdString(), c.shown);
	}

	const QString text = vto::http::maskedTextForLog(R"({"user":"ann","password":"hunter22"})");
	EXPECT_FALSE(text.contains("hunter22")) << text.toStdString();
	EXPECT_TRUE(text.contains("ann"));

	const QJsonObject masked =
		vto::http::maskedJsonForLog(
			QJsonDocument::fromJson(
				R"({"user":"ann","password":"hunter22","nested":{"accessToken":"t0k","n":1},)"
				R"("list":[{"secret":5}],"link":"https://h.test/?token=t0k"})")
				.object())
			.toObject();
	EXPECT_EQ(masked.value("user").toString(), "ann");
	EXPECT_EQ(masked.value("password").toString(), "****");
	EXPECT_EQ(masked.value("nested").toObject().value("accessToken").toString(), "****");
	EXPECT_EQ(masked.value("nested").toObject().value("n").toInt(), 1);
	EXPECT_EQ(masked.value("list").toArray().first().toObject().value("secret").toString(), "****");
	EXPECT_FALSE(masked.value("link").toString().contains("t0k"));
}

} // namespace
