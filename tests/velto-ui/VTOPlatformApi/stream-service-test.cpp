// Turning a service name, URL and key into the stream service of an output.

#include "VTOPlatformApi/VTOPlatformApi.h"

#include "main/VTOBasic.h"

#include "journal-records.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <libjournal/journal.h>
#include <libobs-vto/vertical-canvas.h>

#include <gtest/gtest.h>

#include <obs.hpp>

namespace {

// Sends every profile file name to one temporary folder, so that the window reads and writes its
// service.json there.
class Window : public VTOBasic {
public:
	explicit Window(QString folder) : folder(std::move(folder)) {}
	int ProfileFilePath(char *path, size_t size, const char *file) const override
	{
		// The result is the length of the full path without the terminator, even where size was
		// too small and the text was cut.
		return std::snprintf(path, size, "%s/%s", folder.toUtf8().constData(), file);
	}

private:
	QString folder;
};

class StreamServiceTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		started = true;
		obs_module_t *module = nullptr;
		// rtmp-services registers the service types rtmp_custom and rtmp_common and brings the
		// list of known services. Opening a module only loads it; the types exist after
		// obs_init_module, so both steps come before the window.
		ASSERT_EQ(obs_open_module(&module, "/usr/lib/x86_64-linux-gnu/obs-plugins/rtmp-services.so",
					  "/usr/share/obs/obs-plugins/rtmp-services"),
			  MODULE_SUCCESS);
		ASSERT_TRUE(obs_init_module(module));
		folder = vto::test::makeTempDir("profile");
		window = std::make_unique<Window>(folder);
		// The API object is a singleton that keeps its status between tests, and one test below
		// leaves it at 4, where a save changes nothing.
		VTOPlatformApi::instance()->setLiveStatusForTesting(0);
	}
	void TearDown() override
	{
		// The window holds OBS services, so it is destroyed while the engine still runs.
		window.reset();
		if (started)
			vto::test::shutdownEngine();
	}

	// Writes the saved choice in the profile's own form. Both values are put into the JSON
	// unescaped, so they must hold no quotes or backslashes. A failed assertion ends this helper,
	// not the test that called it.
	void saveServiceJson(const char *service, const char *server)
	{
		const QString json = QString(R"({"type":"rtmp_common","settings":{"service":"%1","server":"%2"}})")
					     .arg(service, server);
		ASSERT_TRUE(vto::test::writeFile(folder + "/service.json", json.toUtf8()));
	}

	// OBS returns the settings with a reference added for the caller, and the auto-release wrapper
	// gives it back. Each call adds a new one.
	OBSDataAutoRelease serviceSettings() { return obs_service_get_settings(window->GetService()); }

	bool started = false;
	QString folder;
	std::unique_ptr<Window> window;
};

// An empty service name selects rtmp_custom. Authentication needs both a user name and a password:
// the first save has just the name and sets no use_auth.
TEST_F(StreamServiceTest, CustomRtmpGetsServerAndKeyOnly)
{
	VTOPlatformApi::instance()->saveStreamSettings("", "rtmp://127.0.0.1/live", "k1", false, "user", "");
	EXPECT_STREQ(obs_service_get_id(window->GetService()), "rtmp_custom");
	OBSDataAutoRelease settings = serviceSettings();
	EXPECT_STREQ(obs_data_get_string(settings, "server"), "rtmp://127.0.0.1/live");
	EXPECT_STREQ(obs_data_get_string(settings, "key"), "k1");
	// A plain read of a missing string gives an empty text, so presence is asked for instead. This
	// tells a value never set from one set empty.
	EXPECT_FALSE(obs_data_has_user_value(settings, "service"));
	EXPECT_FALSE(obs_data_has_user_value(settings, "protocol"));
	EXPECT_FALSE(obs_data_has_user_value(settings, "use_auth")) << "a user name without password";

	VTOPlatformApi::instance()->saveStreamSettings("", "rtmp://127.0.0.1/live", "k1", false, "user", "pw");
	OBSDataAutoRelease withAuth = serviceSettings();
	EXPECT_TRUE(obs_data_get_bool(withAuth, "use_auth"));
	EXPECT_STREQ(obs_data_get_string(withAuth, "username"), "user");
}

TEST_F(StreamServiceTest, SavedServiceChoiceReplacesAMatchingName)
{
	struct Case {
		const char *name;
		const char *savedService;
		const char *savedServer;
		const char *service;
		const char *server;
	};
	// A saved name replaces the platform's when it belongs to the same service, in any case, and
	// keeps its own spelling. The saved server then replaces the URL unless it is "auto". A saved
	// name of another service is ignored, as "Twitch" is for YouTube, which becomes "YouTube -
	// RTMPS" with the platform's URL.
	const Case cases[] = {
		{"YouTube", "YouTube - HLS", "https://saved/hls", "YouTube - HLS", "https://saved/hls"},
		{"YouTube", "Twitch", "rtmp://saved/app", "YouTube - RTMPS", "rtmp://platform/app"},
		{"Facebook Live", "facebook live", "auto", "facebook live", "rtmp://platform/app"},
		{"Twitch", "Twitch", "auto", "Twitch", "rtmp://platform/app"},
		{"Twitch", "Twitch", "rtmp://saved/app", "Twitch", "rtmp://saved/app"},
		{"Velto", "Velto Saved", "rtmp://saved/app", "Velto", "rtmp://platform/app"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.name) + " / " + c.savedService);
		// Written before the save, which reads the file to find the earlier choice.
		saveServiceJson(c.savedService, c.savedServer);
		VTOPlatformApi::instance()->saveStreamSettings(c.name, "rtmp://platform/app", "key", false, "", "");
		EXPECT_STREQ(obs_service_get_id(window->GetService()), "rtmp_common");
		OBSDataAutoRelease settings = serviceSettings();
		EXPECT_STREQ(obs_data_get_string(settings, "service"), c.service);
		EXPECT_STREQ(obs_data_get_string(settings, "server"), c.server);
		EXPECT_TRUE(obs_data_has_user_value(settings, "protocol"));
	}
	// The override keeps the URL the platform handed in, even though the first case streams to the
	// saved server.
	EXPECT_EQ(VTOPlatformApi::instance()->streamUrlOverrides().value("YouTube"), "rtmp://platform/app");
}

TEST_F(StreamServiceTest, NothingChangesWhileAllPlatformsAreLive)
{
	obs_service_t *before = window->GetService();
	// At status 4 the call must not touch the service. Comparing the pointers is enough, since a
	// save that takes effect replaces the service object, as the next test shows.
	VTOPlatformApi::instance()->setLiveStatusForTesting(4);
	VTOPlatformApi::instance()->saveStreamSettings("", "rtmp://127.0.0.1/live", "k", false, "", "");
	EXPECT_EQ(window->GetService(), before);
}

TEST_F(StreamServiceTest, DualFlagSetsTheVerticalServiceOnlyWithDualOutputOn)
{
	obs_service_t *horizontal = window->GetService();
	// The vertical flag is true but dual output is off, so the save falls back to the horizontal
	// service.
	VTOPlatformApi::instance()->saveStreamSettings("", "rtmp://127.0.0.1/vertical", "v", true, "", "");
	EXPECT_NE(window->GetService(), horizontal) << "dual output is off: the horizontal service";
	EXPECT_STREQ(obs_service_get_url(window->GetService()), "rtmp://127.0.0.1/vertical");
}

TEST_F(StreamServiceTest, StreamKeysNeverReachTheLog)
{
	// Started ahead of the saves so that their messages are in the records searched below. One
	// secret is the key itself and the other the last part of a URL path, and both have to be
	// masked.
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	saveServiceJson("Twitch", "rtmp://saved/app");
	VTOPlatformApi::instance()->saveStreamSettings("", "rtmp://127.0.0.1/live/inlinesecret", "streamsecret", false,
						       "", "");
	VTOPlatformApi::instance()->saveStreamSettings("Twitch", "rtmp://127.0.0.1/app", "streamsecret", false, "", "");
	// Whoever writes them later, and in whatever form, the configured values stay masked.
	vto_log(false, VTO_LOG_INFO, "obs", nullptr, 0, 0, "127.0.0.1/live/inlinesecret is offline");
	vto_log(false, VTO_LOG_INFO, "obs", nullptr, 0, 0, "publishing streamsecret");
	// An empty journal would pass the searches for secrets too. Finding the settings message
	// proves that there was something to censor.
	bool sawSettings = false;
	for (const auto &record : vto::test::journalRecords()) {
		// The whole record is searched, with its extra fields, not the message alone.
		const std::string text = record.dump();
		EXPECT_EQ(text.find("streamsecret"), std::string::npos) << text;
		EXPECT_EQ(text.find("inlinesecret"), std::string::npos) << text;
		if (text.find("set up for the horizontal output") != std::string::npos)
			sawSettings = true;
	}
	EXPECT_TRUE(sawSettings) << "the service settings are logged, censored";
}

TEST_F(StreamServiceTest, ProtocolOfCommonServicesAndNoWhip)
{
	EXPECT_EQ(common_service_protocol("Twitch"), "RTMP");
	// An unknown service falls back to RTMP and gives no empty protocol.
	EXPECT_EQ(common_service_protocol("no such service"), "RTMP");
	EXPECT_FALSE(VTOPlatformApi::instance()->isTwitchWhip());
	EXPECT_FALSE(VTOPlatformApi::instance()->isSingleSrtOrRistChannel());
}

} // namespace
