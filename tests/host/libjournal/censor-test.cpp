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
	{"https://api.example.com/v1?access_token=abc123&page=2",
	 "https://api.example.com/v1?access_token=****&page=2"},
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
	// OAuth: the code, the state and every token and verifier, in a
	// redirect's query or fragment, a token request's form and its JSON.
	{"GET /oauth2/callback?state=st-9f1&code=4/0Ab-x_y&scope=email",
	 "GET /oauth2/callback?state=****&code=****&scope=email"},
	{"http://127.0.0.1:5123/cb#access_token=at-1&state=st-2&expires_in=3600",
	 "http://127.0.0.1:5123/cb#access_token=****&state=****&expires_in=3600"},
	{"redirect_uri=https://h/cb?code=c-7&state=s-7", "redirect_uri=https://h/cb?code=****&state=****"},
	{"code=ac-1&client_id=app&client_secret=cs-1&grant_type=authorization_code&code_verifier=v-1",
	 "code=****&client_id=app&client_secret=****&grant_type=authorization_code&code_verifier=****"},
	{R"({"code":"ac-2","state":"st-3","id_token":"eyJ.x","refresh_token":"rt-4"})",
	 R"({"code":"****","state":"****","id_token":"****","refresh_token":"****"})"},
	{"code=123456", "code=****"},
	{R"({"code":"1110"})", R"({"code":"****"})"},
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
	// Error and status codes, and the words in prose.
	R"({"code":1110,"msg":"wrong password"})",
	"request failed, status code: 404",
	"code = -1; velto login error",
	"get cookie api failed, status code = 202.",
	"current record state: start",
	"errorCode=5 statusCode=200",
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
	const char *const sensitive[] = {
		"streamKey",  "stream_key",      "access_token", "apiKey", "X-Api-Key",     "client_secret",
		"PASSWORD",   "passwd",          "user_pwd",     "Cookie", "Authorization", "auth",
		"session_id", "sessionId",       "signature",    "sig",    "refreshToken",  "privateKey",
		"streamid",   "msgpad",          "MD",           "sign",   "code_verifier", "oauth_verifier",
		"id_token",   "client_assertion"};
	const char *const ordinary[] = {"monkey",
					"keyboard",
					"hotkey",
					"keyframe",
					"veltoSession",
					"veltoSubSession",
					"OSType",
					"hashMac",
					"author",
					"session",
					"key_frame",
					"tokenizer_mode",
					"blacklistKey",
					"md5",
					"signal",
					"errorCode",
					"statusCode",
					"code_challenge_method",
					""};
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

TEST(JournalUrlMaskTest, UrlsAreMaskedByWhatIsKnownOfThem)
{
	struct Case {
		vto_url_kind_t kind;
		const char *url;
		const char *expected;
	};
	const Case cases[] = {
		{VTO_URL_ANY, "rtmp://127.0.0.1:1935/live/secretkey", "rtmp://127.0.0.1:1935/live/****"},
		{VTO_URL_ANY, "rtmp://host/app/a/b?token=x", "rtmp://host/app/a/****?token=****"},
		{VTO_URL_ANY, "rtmp://host/app", "rtmp://host/app"},
		{VTO_URL_ANY, "https://api.example.test/v1/rooms?id=7&msgpad=1700000000000&md=abc%2Bdef%3D",
		 "https://api.example.test/v1/rooms?id=7&msgpad=****&md=****"},
		{VTO_URL_ANY, "https://user:pa55@api.example.test/a", "https://user:****@api.example.test/a"},
		{VTO_URL_ANY, "https://api.example.test/v1/rooms/7", "https://api.example.test/v1/rooms/7"},
		{VTO_URL_STREAM_SERVER, "rtmp://127.0.0.1:1935/live/secretkey", "rtmp://127.0.0.1:1935/live/****"},
		{VTO_URL_STREAM_SERVER, "rtmp://host/app/a/b?token=x", "rtmp://host/app/****?token=****"},
		{VTO_URL_STREAM_SERVER, "RTMPS://host/app/k;1", "RTMPS://host/app/****"},
		{VTO_URL_STREAM_SERVER, "rtmp://host/app", "rtmp://host/app"},
		{VTO_URL_STREAM_SERVER, "rtmp://host/app/", "rtmp://host/app/"},
		{VTO_URL_STREAM_SERVER, "rtmp://host", "rtmp://host"},
		{VTO_URL_STREAM_SERVER, "127.0.0.1:1935/live/secretkey", "127.0.0.1:1935/live/****"},
		{VTO_URL_STREAM_SERVER, "https://127.0.0.1:8443/whip/secretkey", "https://127.0.0.1:8443/****"},
		{VTO_URL_STREAM_SERVER, "srt://127.0.0.1:9000?streamid=secretkey&latency=200",
		 "srt://127.0.0.1:9000?streamid=****&latency=200"},
		{VTO_URL_STREAM_SERVER, "rtmp://user:pw@host/live/k", "rtmp://user:****@host/live/****"},
		{VTO_URL_STREAM_SERVER, "", ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.url);
		EXPECT_EQ(vto_log_mask_url(c.url, c.kind), c.expected);
		EXPECT_EQ(vto_log_censor(vto_log_mask_url(c.url, c.kind)), c.expected) << "the censor keeps the form";
	}
	EXPECT_EQ(vto_log_censor("at rtmp://127.0.0.1:1935/live/secretkey, retrying"),
		  std::string("at ") + vto_log_mask_url("rtmp://127.0.0.1:1935/live/secretkey") + ", retrying")
		<< "a URL in a text is masked as it is alone";
}

TEST(JournalUrlMaskTest, SecretsOfAUrlAreItsMaskedParts)
{
	using Parts = std::vector<std::string>;
	EXPECT_EQ(vto_log_url_secrets("rtmp://u:pw12@h/app/k1/k2?sign=s1&x=1", VTO_URL_STREAM_SERVER),
		  (Parts{"pw12", "k1/k2", "s1"}));
	EXPECT_EQ(vto_log_url_secrets("rtmp://h/app/k1/k2", VTO_URL_ANY), (Parts{"k2"}));
	EXPECT_EQ(vto_log_url_secrets("rtmp://h/app", VTO_URL_STREAM_SERVER), Parts{});
}

TEST_F(JournalTest, AddedSecretsAreMaskedWhereverTheyAppear)
{
	vto_log_add_secret("literalkey42");
	vto_log_add_secret("literalkey42-long");
	vto_log_add_url_secrets("rtmp://127.0.0.1:1935/live/pathkey77", VTO_URL_STREAM_SERVER);
	vto_log_add_secret("abc"); // too short to be kept
	vto_log_add_secret("****");

	struct Case {
		const char *text;
		const char *expected;
	};
	const Case cases[] = {
		{"127.0.0.1:1935/live/pathkey77 is offline", "127.0.0.1:1935/live/**** is offline"},
		{"key literalkey42, again literalkey42.", "key ****, again ****."},
		{"literalkey42-long", "****"},
		{"abc def ****", "abc def ****"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(vto_log_censor(c.text), c.expected) << c.text;

	ASSERT_TRUE(vto_velto_log_init("1", "p", "s-78"));
	vto_add_global_field("note", "global literalkey42", 0);
	vto_logex(false, VTO_LOG_INFO, "obs", nullptr, 0, {{"address", "127.0.0.1/live/pathkey77"}}, 0,
		  "publishing literalkey42");
	openLog();
	const std::string text = readText(vto_log_file_path());
	EXPECT_THAT(text, Not(HasSubstr("literalkey42")));
	EXPECT_THAT(text, Not(HasSubstr("pathkey77")));
	const auto records = readRecords(vto_log_file_path());
	ASSERT_EQ(records.size(), 1u);
	EXPECT_EQ(records[0]["message"], "publishing ****");
	EXPECT_EQ(records[0]["fields"]["address"], "127.0.0.1/live/****");
	EXPECT_EQ(records[0]["global"]["note"], "global ****");
}
