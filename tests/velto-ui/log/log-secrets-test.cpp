// What the studio holds as secret is masked in records written by anyone.

#include "frontend-api/VTOLoginUserInfo.h"
#include "log/log-secrets.hpp"

#include <libjournal/journal-testing.h>
#include <libjournal/journal.h>

#include <gtest/gtest.h>

#include <obs.hpp>

namespace {

// The login info and the remembered secrets outlive a case. The log is therefore reset on both
// sides, so that a value from one case cannot be masked in another.
class LogSecretsTest : public testing::Test {
protected:
	void SetUp() override { vto_log_reset_for_testing(); }
	void TearDown() override
	{
		VTOLoginUserInfo::instance()->clear();
		vto_log_reset_for_testing();
	}
};

TEST_F(LogSecretsTest, AServiceKeepsItsSecretsOutOfLaterRecords)
{
	OBSDataAutoRelease settings = obs_data_create_from_json(R"({
		"server": "rtmp://127.0.0.1:1935/live/pathsecret1",
		"key": "keysecret22", "bearer_token": "tokensecret3", "password": "passsecret4",
		"username": "plainuser", "nested": {"stream_key": "deepsecret5"}})");
	// Secrets are also picked up from nested objects. Of the server address only the last part of
	// the path counts as one, so the host and "live" stay readable, and so does the user name.
	log_remember_service_secrets(settings);

	struct Case {
		const char *text;
		const char *expected;
	};
	const Case cases[] = {
		{"127.0.0.1:1935/live/pathsecret1 is offline", "127.0.0.1:1935/live/**** is offline"},
		{"publishing keysecret22 as plainuser", "publishing **** as plainuser"},
		{"token tokensecret3, password passsecret4", "token ****, password ****"},
		{"deep deepsecret5", "deep ****"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(vto_log_censor(c.text), c.expected);
}

TEST_F(LogSecretsTest, SettingsAreLoggedMasked)
{
	OBSDataAutoRelease settings = obs_data_create_from_json(R"({
		"server": "https://127.0.0.1/whip/k0", "key": "k1", "bearer_token": "t1",
		"inner": {"password": "p1", "name": "n"}, "hotkeys": {"a": "plain"}})");
	// The masked text is parsed again, so the checks go by key and do not depend on how the JSON
	// is laid out.
	OBSDataAutoRelease logged = obs_data_create_from_json(censored_settings_json(settings).c_str());
	// For this https address everything after the host is masked, "whip" included.
	EXPECT_STREQ(obs_data_get_string(logged, "server"), "https://127.0.0.1/****");
	EXPECT_STREQ(obs_data_get_string(logged, "key"), "****");
	EXPECT_STREQ(obs_data_get_string(logged, "bearer_token"), "****");
	OBSDataAutoRelease inner = obs_data_get_obj(logged, "inner");
	EXPECT_STREQ(obs_data_get_string(inner, "password"), "****");
	EXPECT_STREQ(obs_data_get_string(inner, "name"), "n");
	OBSDataAutoRelease hotkeys = obs_data_get_obj(logged, "hotkeys");
	EXPECT_STREQ(obs_data_get_string(hotkeys, "a"), "plain") << "a name holding \"key\" is no secret";
	EXPECT_STREQ(obs_data_get_string(settings, "key"), "k1") << "the settings themselves are unchanged";
}

TEST_F(LogSecretsTest, TheLoginSessionCookieIsMasked)
{
	// Storing the user is enough to have both tokens masked; nothing else is called for it. The
	// nickname is kept as plain text.
	VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{
		{"QUIB_SES", "sessioncookie66"}, {"accessToken", "accesstoken77"}, {"nickName", "Jane Doe"}});
	EXPECT_EQ(vto_log_censor("cookie sessioncookie66 token accesstoken77 for Jane Doe"),
		  "cookie **** token **** for Jane Doe");
}

} // namespace
