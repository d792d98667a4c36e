/*
 * Writes small settings files and checks what the settings functions read from them. A test mostly
 * goes through the fixture's use(), which writes a file, names it in VELTOCAST_SERVICE_SETTINGS
 * and reloads; others place the file under the configuration folder or choose it with useFile. The
 * getters are then compared with the file's values or with the fallbacks. Some tests also pass a
 * text through vto_log_censor, since loading a file decides which secrets are masked. The chosen
 * file, the variable and the path function are shared by the whole process, so the fixture resets
 * them after each test.
 */
#include <host-api/host-api.h>
#include <host-api/settings.h>

#include <harness/test-env.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Builds the path under XDG_CONFIG_HOME, read anew on each call. Like snprintf, it returns the
// length the full path needs.
int config_in_home(char *buffer, size_t size, const char *name)
{
	return snprintf(buffer, size, "%s/%s", qPrintable(qEnvironmentVariable("XDG_CONFIG_HOME")), name);
}

class ServiceSettings : public testing::Test {
protected:
	// The reload comes last: only when the chosen file, the variable and the path function are
	// gone does it read settings free of this test's files.
	void TearDown() override
	{
		vto::settings::useFile({});
		qunsetenv("VELTOCAST_SERVICE_SETTINGS");
		vto_set_config_path(nullptr);
		vto::settings::reload();
	}
	// A new folder for each call, so one test can go through several files. ASSERT_TRUE needs a
	// function returning void, and its failure leaves this helper but not the test that called it.
	void use(const QByteArray &text)
	{
		const QString path = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(path, text));
		qputenv("VELTOCAST_SERVICE_SETTINGS", path.toUtf8());
		vto::settings::reload();
	}
};

TEST_F(ServiceSettings, WithoutAFileNothingIsConfigured)
{
	vto_set_config_path(config_in_home);
	// Needed after the path function changes, so that the settings are looked up under the new
	// folder.
	vto::settings::reload();
	EXPECT_EQ(vto::settings::settingsFilePath(),
		  qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/service-settings.ini");
	EXPECT_EQ(vto::settings::backendBaseUrl(), "");
	EXPECT_EQ(vto::settings::gatewayKey(), "");
	// In milliseconds, the value used when no time-out is given.
	EXPECT_EQ(vto::settings::requestTimeoutMs(), 10000);
	EXPECT_FALSE(vto_is_dev_server());
}

TEST_F(ServiceSettings, TheFileUnderTheConfigurationFolderIsRead)
{
	vto_set_config_path(config_in_home);
	ASSERT_TRUE(vto::test::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/service-settings.ini",
					 "[backend]\nbase_url=http://127.0.0.1:9/\ngateway_key=k1\n"));
	vto::settings::reload();
	EXPECT_EQ(vto::settings::backendBaseUrl(), "http://127.0.0.1:9") << "trailing slash dropped";
	EXPECT_EQ(vto::settings::gatewayKey(), "k1");
}

TEST_F(ServiceSettings, SecretValuesAreMaskedInEveryLogRecord)
{
	// Only the secret is replaced: the base address from the same file stays readable in the
	// record.
	use("[backend]\nbase_url=http://127.0.0.1:8080\ngateway_key=gatewaysecret55\n");
	EXPECT_EQ(vto_log_censor("signed with gatewaysecret55 for http://127.0.0.1:8080"),
		  "signed with **** for http://127.0.0.1:8080");
}

TEST_F(ServiceSettings, TheEnvironmentNamesAnotherFile)
{
	// A value may hold an equals sign: the line splits at the first one, so gateway_key=abc=def
	// gives abc=def.
	use("[backend]\nbase_url=http://127.0.0.1:8080\ngateway_key=abc=def\ntimeout_ms=2500\n");
	EXPECT_EQ(vto::settings::backendBaseUrl(), "http://127.0.0.1:8080");
	EXPECT_EQ(vto::settings::gatewayKey(), "abc=def");
	EXPECT_EQ(vto::settings::requestTimeoutMs(), 2500);
}

TEST_F(ServiceSettings, AFileGivenInTheProcessComesFirstAndLeavesTheEnvironmentAlone)
{
	use("[backend]\nbase_url=http://127.0.0.1:8080\n");
	const QString chosen = vto::test::makeTempDir("chosen") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(chosen, "[backend]\nbase_url=http://127.0.0.1:9090\n"));
	// What a reader on another thread walks: the array and its entries.
	char **const array = environ;
	// Copies of the texts, not pointers, so a change made in place would show in the comparison
	// below.
	std::vector<std::string> entries;
	for (char **entry = environ; *entry; ++entry)
		entries.emplace_back(*entry);

	// Takes effect without a reload() and wins over the file the variable still names.
	vto::settings::useFile(chosen);
	EXPECT_EQ(vto::settings::settingsFilePath(), chosen);
	EXPECT_EQ(vto::settings::backendBaseUrl(), "http://127.0.0.1:9090");
	// Adding a variable can move the array, and a thread walking the old one would then read freed
	// memory. The same address and the same entries show that choosing a file did not go through
	// the environment.
	EXPECT_EQ(environ, array) << "the environment was reallocated";
	std::vector<std::string> after;
	for (char **entry = environ; *entry; ++entry)
		after.emplace_back(*entry);
	EXPECT_EQ(after, entries);

	vto::settings::useFile({});
	EXPECT_EQ(vto::settings::backendBaseUrl(), "http://127.0.0.1:8080") << "back to the file the variable names";
}

TEST_F(ServiceSettings, ABadTimeoutFallsBackToTheStandardOne)
{
	// Zero, a negative number and a word are all refused, so a time-out is never zero or below.
	for (const char *value : {"0", "-5", "soon"}) {
		use(QByteArray("[backend]\ntimeout_ms=") + value + "\n");
		EXPECT_EQ(vto::settings::requestTimeoutMs(), 10000) << value;
	}
}

TEST_F(ServiceSettings, TheDevServerTakesItsOwnValuesFirst)
{
	// In the file the key reads backend\base_url with a single backslash: the part before it names
	// the group whose value it replaces.
	use("[backend]\ndev_server=true\nbase_url=http://127.0.0.1:1\ngateway_key=prod\n"
	    "[dev]\nbackend\\base_url=http://127.0.0.1:2\n");
	ASSERT_TRUE(vto_is_dev_server());
	EXPECT_EQ(vto::settings::backendBaseUrl(), "http://127.0.0.1:1") << "not before it is loaded";
	EXPECT_FALSE(vto_velto_is_dev());
	// Reading dev_server=true is not enough; this call is what switches over. The base address
	// then moves from port 1 to port 2, while gateway_key, which the dev group lacks, remains
	// prod.
	vto_load_dev_server();
	EXPECT_TRUE(vto_velto_is_dev()) << "the program runs against the development back end";
	EXPECT_EQ(vto::settings::backendBaseUrl(), "http://127.0.0.1:2");
	EXPECT_EQ(vto::settings::gatewayKey(), "prod") << "keys the dev group lacks stay";
}

// The MQTT broker: nothing built in but port 80 and the user "client".
TEST_F(ServiceSettings, TheMqttBrokerIsOffUntilAHostIsSetAndItsPasswordIsMasked)
{
	use("");
	vto::settings::MqttBroker broker = vto::settings::mqttBroker();
	EXPECT_EQ(broker.host, "");
	EXPECT_EQ(broker.port, 80);
	EXPECT_EQ(broker.user, "client");
	EXPECT_EQ(broker.password, "");
	EXPECT_EQ(broker.tlsCaFile, "");

	// The blanks around the host are there to be trimmed. The password must come back whole from
	// the getter, yet be masked in a log text.
	use("[mqtt]\nhost= 127.0.0.1 \nport=8883\nuser=studio\npassword=brokerpass77\ntls_ca=/etc/ca.pem\n");
	broker = vto::settings::mqttBroker();
	EXPECT_EQ(broker.host, "127.0.0.1");
	EXPECT_EQ(broker.port, 8883);
	EXPECT_EQ(broker.user, "studio");
	EXPECT_EQ(broker.password, "brokerpass77");
	EXPECT_EQ(broker.tlsCaFile, "/etc/ca.pem");
	EXPECT_EQ(vto_log_censor("connect with brokerpass77"), "connect with ****");

	// 0 and 70000 lie outside the port range of 1 to 65535 and mqtt is no number, so each falls
	// back to 80.
	for (const char *port : {"0", "70000", "mqtt"}) {
		use(QByteArray("[mqtt]\nhost=127.0.0.1\nport=") + port + "\n");
		EXPECT_EQ(vto::settings::mqttBroker().port, 80) << port;
	}
}

// ---- Live session: endpoints, signing key, download time-out ----

struct LiveSettingsCase {
	// Names the case in a failure's trace; the fields after the file's text are the values
	// expected from it.
	const char *name;
	const char *file;
	const char *pcKey;
	const char *actionUrl;
	const char *analyticsUrl;
	int downloadMs;
};

TEST_F(ServiceSettings, TheLiveSessionValuesFallBackToTheBackEndOnes)
{
	const LiveSettingsCase cases[] = {
		{"nothing set", "", "", "", "", 30000},
		{"only the gateway", "[backend]\nbase_url=http://127.0.0.1:7/\ngateway_key=gw\n", "gw",
		 "http://127.0.0.1:7/veltopc/action", "http://127.0.0.1:7", 30000},
		{"every value of its own",
		 "[backend]\nbase_url=http://127.0.0.1:7\ngateway_key=gw\npc_hmac_key=pc\n"
		 "action_url=http://127.0.0.1:8/act\nanalytics_url=http://127.0.0.1:9/stat/"
		 "\ndownload_timeout_ms=4500\n",
		 "pc", "http://127.0.0.1:8/act", "http://127.0.0.1:9/stat", 4500},
		{"a bad download time-out", "[backend]\ndownload_timeout_ms=-1\n", "", "", "", 30000},
	};
	for (const LiveSettingsCase &c : cases) {
		SCOPED_TRACE(c.name);
		use(c.file);
		EXPECT_EQ(vto::settings::pcHmacKey(), QByteArray(c.pcKey));
		EXPECT_EQ(vto::settings::backendActionUrl(), QString(c.actionUrl));
		EXPECT_EQ(vto::settings::analyticsBaseUrl(), QString(c.analyticsUrl));
		EXPECT_EQ(vto::settings::downloadTimeoutMs(), c.downloadMs);
	}
}

TEST_F(ServiceSettings, TheLiveSigningKeyIsMaskedInEveryLogRecord)
{
	// No gateway key is set here, so the masking must come from the signing key itself.
	use("[backend]\npc_hmac_key=pcsigningsecret77\n");
	EXPECT_EQ(vto_log_censor("signed with pcsigningsecret77"), "signed with ****");
}

TEST_F(ServiceSettings, YouTubeHasNoBuiltInClientAndTakesTheGoogleTokenUrl)
{
	// The youtube group is absent, so the token address is taken from the google group.
	use("[google]\ntoken_url=http://127.0.0.1:5/google-token\n");
	EXPECT_EQ(vto::settings::youtubeTokenUrl(), "http://127.0.0.1:5/google-token");
	EXPECT_EQ(vto::settings::youtubeClientId(), "");
	EXPECT_EQ(vto::settings::youtubeClientSecret(), "");
	EXPECT_EQ(vto::settings::youtubeApiKey(), "") << "no key is sent unless one is set";
	EXPECT_EQ(vto::settings::youtubeApiHost(), "https://www.googleapis.com/youtube/v3");
	EXPECT_EQ(vto::settings::youtubeShareUrl("b-1"), "https://www.youtube.com/watch?v=b-1");

	// With its own group present the values come from there. The two API hosts lose their trailing
	// slash, so a path can be appended without doubling it.
	use("[youtube]\napi_host=http://127.0.0.1:6/yt/v3/\ngoogle_api_host=http://127.0.0.1:6/\n"
	    "client_id=cid-1\nclient_secret=ytclientsecret31\napi_key=ytapikey42\n"
	    "token_url=http://127.0.0.1:6/token\nshare_url=http://127.0.0.1:6/w/%1?x=%1\n"
	    "rehearsal_url=http://127.0.0.1:6/r/%1\nstudio_manager_url=http://127.0.0.1:6/m/%1\n");
	EXPECT_EQ(vto::settings::youtubeApiHost(), "http://127.0.0.1:6/yt/v3");
	EXPECT_EQ(vto::settings::youtubeGoogleApiHost(), "http://127.0.0.1:6");
	EXPECT_EQ(vto::settings::youtubeTokenUrl(), "http://127.0.0.1:6/token");
	EXPECT_EQ(vto::settings::youtubeClientId(), "cid-1");
	EXPECT_EQ(vto::settings::youtubeClientSecret(), "ytclientsecret31");
	EXPECT_EQ(vto::settings::youtubeApiKey(), "ytapikey42");
	// The id itself contains the placeholder. Both places in the pattern are filled, but the
	// inserted text is not searched again; a second pass would turn %1b into %1bb.
	EXPECT_EQ(vto::settings::youtubeShareUrl("%1b"), "http://127.0.0.1:6/w/%1b?x=%1b") << "one pass";
	EXPECT_EQ(vto::settings::youtubeRehearsalUrl("b-2"), "http://127.0.0.1:6/r/b-2");
	EXPECT_EQ(vto::settings::youtubeStudioManagerUrl("b-3"), "http://127.0.0.1:6/m/b-3");
	// Two secrets in one text are both masked, and the words around them stay.
	EXPECT_EQ(vto_log_censor("secret ytclientsecret31 key ytapikey42"), "secret **** key ****");
}

} // namespace
