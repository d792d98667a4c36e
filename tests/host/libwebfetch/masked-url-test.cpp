#include <libwebfetch/webfetch.h>

#include <gtest/gtest.h>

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

} // namespace
