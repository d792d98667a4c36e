// Secrets never reach the log in the clear; ordinary text is left alone.

#include "journal-fixture.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

struct CensorCase {
	const char *input;
	const char *expected;
};

const CensorCase kMasked[] = {
	{"rtmp://live.example.com/live/abcd1234", "rtmp://live.example.com/live/****"},
	{"rtmps://a.example.com:443/app/sub/key-xyz?x=1", "rtmps://a.example.com:443/app/sub/****?x=1"},
	{"push to rtmp://host/live/abc, retrying", "push to rtmp://host/live/****, retrying"},
	{"\"server\":\"rtmp://host/live/abc\"", "\"server\":\"rtmp://host/live/****\""},
	{"https://api.example.com/v1?access_token=abc123&page=2", "https://api.example.com/v1?access_token=****&page=2"},
	{"https://user:hunter2@example.com/path", "https://user:****@example.com/path"},
	{"srt://h:9000?mode=caller&passphrase=abc", "srt://h:9000?mode=caller&passphrase=****"},
	{"url=https://h/cb?auth=xyz", "url=https://h/cb?auth=****"},
	{"streamKey=abc", "streamKey=****"},
	{"stream_key = abc", "stream_key = ****"},
	{"apiKey: abc", "apiKey: ****"},
	{"APIKey=abc", "APIKey=****"},
	{"X-Api-Key: abc", "X-Api-Key: ****"},
	{"sessionId=abc session_id=def sessionid=ghi", "sessionId=**** session_id=**** sessionid=****"},
	{"X-Amz-Signature=abcdef&X-Amz-Date=2020", "X-Amz-Signature=****&X-Amz-Date=2020"},
	{"sig=abc", "sig=****"},
	{"password2=abc", "password2=****"},
	{"password='two words' user=bob", "password='****' user=bob"},
	{"{\"password\":\"p\\\"w\",\"user\":\"bob\"}", "{\"password\":\"****\",\"user\":\"bob\"}"},
	{"{\"client_secret\": 12345}", "{\"client_secret\": ****}"},
	{"body={\\\"token\\\":\\\"abc\\\"}", "body={\\\"token\\\":\\\"****\\\"}"},
	{"Authorization: Bearer eyJhbGciOi.abc.def", "Authorization: Bearer ****"},
	{"Authorization: Basic dXNlcjpwYXNz", "Authorization: Basic ****"},
	{"authorization=Bearer abc", "authorization=Bearer ****"},
	{"header Bearer abc.def-ghi end", "header Bearer **** end"},
	{"Cookie: sid=abc; theme=dark\nnext line", "Cookie: ****\nnext line"},
	{"[ini]\nrefresh_token=abc\nserver=x", "[ini]\nrefresh_token=****\nserver=x"},
	{"stream key: abc", "stream key: ****"},
	{"key=abc", "key=****"},
	{"token=abc", "token=****"},
};

const char *const kUntouched[] = {
	"keyboard shortcut pressed",
	"monkey=1 hotkey=F5 keyframe=2 keyint=60",
	"veltoSession=1234-abcd veltoSubSession=2",
	"token count is 5, password reset requested",
	"connected to 10.0.0.1:1935 at 12:30:45",
	"https://example.com/live/abc",
	"rtmp://host/live",
	"rtmp://host/live/",
	"author=Jane",
	"token==null",
	"streamKey=, password=&x=1",
	"Error: invalid key",
	"",
};

} // namespace

TEST(JournalCensorTest, SecretsAreMasked)
{
	for (const CensorCase &c : kMasked) {
		SCOPED_TRACE(c.input);
		const std::string once = vto_log_censor(c.input);
		EXPECT_EQ(once, c.expected);
		EXPECT_EQ(vto_log_censor(once), once) << "masking again changes the text";
	}
}

TEST(JournalCensorTest, OrdinaryTextIsUntouched)
{
	for (const char *text : kUntouched)
		EXPECT_EQ(vto_log_censor(text), text);
}

TEST(JournalCensorTest, KeyNamesAreMatchedByWords)
{
	const char *const sensitive[] = {"streamKey", "stream_key", "access_token", "apiKey", "X-Api-Key",
					 "client_secret", "PASSWORD", "passwd", "user_pwd", "Cookie",
					 "Authorization", "auth", "session_id", "sessionId", "signature",
					 "sig", "refreshToken", "privateKey", "streamid"};
	const char *const ordinary[] = {"monkey", "keyboard", "hotkey", "keyframe", "veltoSession",
					"veltoSubSession", "OSType", "hashMac", "author", "session",
					"key_frame", "tokenizer_mode", "blacklistKey", ""};
	for (const char *key : sensitive)
		EXPECT_TRUE(vto_log_is_sensitive_key(key)) << key;
	for (const char *key : ordinary)
		EXPECT_FALSE(vto_log_is_sensitive_key(key)) << key;
}

TEST(JournalCensorTest, LongTextIsScannedWhole)
{
	std::string text;
	for (int i = 0; i < 20000; ++i)
		text += "scene=" + std::to_string(i) + " ";
	text += "token=tail-secret";
	const std::string censored = vto_log_censor(text);
	EXPECT_THAT(censored, Not(HasSubstr("tail-secret")));
	EXPECT_EQ(censored.size(), text.size() - std::string("tail-secret").size() + 4);
}

TEST_F(JournalTest, NoSecretReachesTheFile)
{
	const char *secret = "abc123secret";
	ASSERT_TRUE(vto_velto_log_init("1", "p", "s-77"));
	vto_add_global_field("veltoSession", "s-77", 0);
	vto_add_global_field("authToken", secret, 0);
	vto_logex(false, VTO_LOG_INFO, "output", nullptr, 0,
		  {{"streamKey", secret},
		   {"server", "rtmp://h/live/abc123secret"},
		   {"request", "GET /cb?access_token=abc123secret"},
		   {"note", "plain words"}},
		  0, "publishing to rtmp://h/live/abc123secret with token=abc123secret");
	vto_runtime_stats(3, std::chrono::steady_clock::now(), {{"password", secret}});
	openLog();

	const std::string text = readText(vto_log_file_path());
	EXPECT_THAT(text, Not(HasSubstr(secret)));
	const auto records = readRecords(vto_log_file_path());
	ASSERT_EQ(records.size(), 2u);
	EXPECT_EQ(records[0]["fields"]["streamKey"], "****");
	EXPECT_EQ(records[0]["fields"]["note"], "plain words");
	EXPECT_EQ(records[0]["global"]["veltoSession"], "s-77");
	EXPECT_EQ(records[0]["global"]["authToken"], "****");
	EXPECT_EQ(records[0]["message"], "publishing to rtmp://h/live/**** with token=****");
}
