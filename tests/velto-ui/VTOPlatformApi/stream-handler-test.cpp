// The output's resolution and frame rate against the policy's limits per
// service, read from a real profile, and the cloud-B2B outro and watermark
// resources.

#include "policy-fixture.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/VTOServerStreamHandler.h"
#include "main/VTOBasic.h"
#include "velto-login/VTOLoginDataHandler.h"

#include <harness/engine.h>

#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/ChannelDefines.h>

#include <util/util.hpp>

#include <QFile>
#include <QTranslator>

namespace policy_test {
namespace {

// A window whose profile lives in memory, so a test can set video values without a profile folder.
// ProfileFilePath returns 0 and leaves the caller's buffer unwritten.
class ProfileWindow : public VTOBasic {
public:
	// Parsing an empty text gives a valid, empty config. Without this call the handle would be
	// null and the values written by setOutput would go nowhere.
	ProfileWindow() { profile.OpenString(""); }
	config_t *ProfileConfig() const override { return profile; }
	int ProfileFilePath(char *, size_t, const char *) const override { return 0; }

private:
	ConfigFile profile;
};

// The service type is 1 whatever the name, so the cases differ by channel name, data type and
// output only. Output 2 marks a vertical channel, as the vertical test uses it.
class Platform : public VTOPlatformBase {
public:
	Platform(const QString &name, int dataType, int output = 1)
		: VTOPlatformBase({{"channel_name", name},
				   {channel_data::g_data_type, dataType},
				   {channel_data::g_channelDualOutput, output}})
	{
	}
	int getServiceType() const override { return 1; }
};

// The failure text with the names where a translation puts them.
class Texts : public QTranslator {
public:
	// A null string tells Qt that this translator has no entry and the search goes on, so other
	// texts keep their usual form. The one key answered here becomes "[%1]", which lets a case
	// compare just the names put into it.
	QString translate(const char *, const char *source, const char *, int) const override
	{
		return QLatin1String(source) == QLatin1String("Platform.resolution.fps.failed") ? QStringLiteral("[%1]")
												: QString();
	}
	// A translator that has loaded no file counts as empty by default, and installTranslator
	// reports failure for an empty one.
	bool isEmpty() const override { return false; }
};

class StreamHandlerTest : public PolicyTest {
protected:
	void SetUp() override
	{
		PolicyTest::SetUp();
		ASSERT_TRUE(vto::test::startEngineOnX11());
		// Set after the assertion, because TearDown also runs when SetUp stops early and must shut
		// down only an engine that started.
		started = true;
		window = std::make_unique<ProfileWindow>();
		QCoreApplication::installTranslator(&texts);
		// The entries differ in form on purpose: YouTube has a list, Twitch a single text and
		// afreecaTV a number. Twitch allows 30 as a service but 60 as an RTMP destination, so one
		// output at 60 shows which of the two tables was read.
		writeLibrary("Policy_Publish.json", R"({"version": 9, "supportedResolutionFPS": {
			"youtube": {"hasResolutionLimit": true, "resolutionFps": {"1280x720": ["30", "60"]}},
			"twitch": {"hasResolutionLimit": true, "resolutionFps": {"1280x720": "30"}},
			"gavo": {"hasResolutionLimit": true, "resolutionFps": {"1920x1080": ["30", "60"]}},
			"facebook": {"hasResolutionLimit": true, "resolutionFps": {"1280x720": ["59"]}},
			"afreecatv": {"hasResolutionLimit": true, "resolutionFps": {"1280x720": 60}}},
			"rtmpDestination": [{"streamName": "T", "exposure": true, "order": 1, "hasResolutionLimit": true,
					     "id": "twitch", "resolutionFps": {"1280x720": ["60"]}}]})");
		// The window's start may have read the policy already.
		manager->resetForTesting();
		// The default output is 1280x720 at 60: type "0" makes the FPSCommon text the frame rate.
		setOutput(1280, 720, "0", "60");
	}
	void TearDown() override
	{
		// The active lists hold plain pointers that they do not own, so they are emptied before
		// the window and the engine go.
		VTOPlatformApi::instance()->setActivePlatformsForTesting({}, {});
		QCoreApplication::removeTranslator(&texts);
		window.reset();
		if (started)
			vto::test::shutdownEngine();
		PolicyTest::TearDown();
	}
	void setOutput(int cx, int cy, const char *type, const char *fps)
	{
		config_t *profile = window->ProfileConfig();
		config_set_uint(profile, "Video", "OutputCX", cx);
		config_set_uint(profile, "Video", "OutputCY", cy);
		config_set_string(profile, "Video", "FPSType", type);
		config_set_string(profile, "Video", "FPSCommon", fps);
	}

	bool started = false;
	std::unique_ptr<ProfileWindow> window;
	Texts texts;
};

TEST_F(StreamHandlerTest, EachActivePlatformIsCheckedAgainstItsPolicyEntry)
{
	// "untouched" is the value the text has before the check. Finding it afterwards shows that a
	// passing check does not write to its out parameter.
	const struct {
		const char *what;
		std::vector<std::pair<const char *, int>> platforms; // channel name, data type
		bool passes;
		const char *text; // the names of the failure text
	} cases[] = {
		{"no active platform", {}, true, "untouched"},
		{"60 among [30, 60]", {{"YouTube", 1}}, true, "untouched"},
		{"60 against the text 30", {{"Twitch", 1}}, false, "[Twitch]"},
		{"resolution missing from the entry", {{"GAVO", 1}}, false, "[GAVO]"},
		{"no table entry for the name", {{"ZIBBO", 1}}, true, "untouched"},
		{"no policy entry for the key", {{"TORVU TV", 1}}, true, "untouched"},
		{"a value of another type passes", {{"afreecaTV", 1}}, true, "untouched"},
		{"a custom channel takes the RTMP limits", {{"Twitch", 3}}, true, "untouched"},
		{"a channel of type 2 is skipped", {{"Twitch", 2}}, true, "untouched"},
		{"two failures in platform order",
		 {{"Twitch", 1}, {"YouTube", 1}, {"GAVO", 1}},
		 false,
		 "[Twitch,GAVO]"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// Owns the platforms for one round, while active holds bare pointers to them. The lists
		// are emptied again at the end of the round, before owned is destroyed.
		std::vector<std::unique_ptr<Platform>> owned;
		VTOPlatformList active;
		for (const auto &[name, type] : c.platforms) {
			owned.push_back(std::make_unique<Platform>(name, type));
			active.push_back(owned.back().get());
		}
		VTOPlatformApi::instance()->setActivePlatformsForTesting(active, {});
		QString text = "untouched";
		EXPECT_EQ(VTOServerStreamHandler::instance()->checkResolutionAndFps(text), c.passes);
		EXPECT_EQ(text, c.text);
		VTOPlatformApi::instance()->setActivePlatformsForTesting({}, {});
	}
}

TEST_F(StreamHandlerTest, TheFrameRateTextFollowsTheProfilesFrameRateType)
{
	config_t *profile = window->ProfileConfig();
	config_set_string(profile, "Video", "FPSCommon", "29.97");
	config_set_uint(profile, "Video", "FPSInt", 48);
	config_set_uint(profile, "Video", "FPSNum", 60000);
	config_set_uint(profile, "Video", "FPSDen", 1001);
	// Type "2" divides FPSNum by FPSDen and drops the fraction: 60000 / 1001 is 59.94, giving "59"
	// and not "60". A type without a rule gives an empty text.
	const std::pair<const char *, const char *> cases[] = {{"0", "29.97"}, {"1", "48"}, {"2", "59"}, {"3", ""}};
	for (const auto &[type, fps] : cases) {
		SCOPED_TRACE(type);
		config_set_string(profile, "Video", "FPSType", type);
		EXPECT_EQ(VTOServerStreamHandler::instance()->getOutputFps(), fps);
	}

	// 59 only meets a policy that lists 59.
	config_set_string(profile, "Video", "FPSType", "2");
	// The output is still 1280x720 from SetUp, so the size matches both entries and the frame rate
	// decides. Facebook lists 59 and passes; YouTube lists 30 and 60 and fails.
	Platform facebook("Facebook", 1);
	Platform youtube("YouTube", 1);
	QString text;
	VTOPlatformApi::instance()->setActivePlatformsForTesting({&facebook}, {});
	EXPECT_TRUE(VTOServerStreamHandler::instance()->checkResolutionAndFps(text));
	VTOPlatformApi::instance()->setActivePlatformsForTesting({&youtube}, {});
	EXPECT_FALSE(VTOServerStreamHandler::instance()->checkResolutionAndFps(text));
	EXPECT_EQ(text, "[YouTube]");
}

TEST_F(StreamHandlerTest, AVerticalChannelIsCheckedAgainstTheVerticalOutput)
{
	config_t *profile = window->ProfileConfig();
	// The horizontal output stays at 1280x720, which YouTube's entry allows at 60. The failure
	// below can therefore come only from the vertical size.
	config_set_uint(profile, "Video", "OutputCXV", 720);
	config_set_uint(profile, "Video", "OutputCYV", 1280);
	EXPECT_EQ(VTOServerStreamHandler::instance()->getOutputResolution(true), "720x1280");
	ASSERT_TRUE(vto_set_dual_output_on(true, 0, 0));
	Platform tall("YouTube", 1, 2);
	VTOPlatformApi::instance()->setActivePlatformsForTesting({}, {&tall});
	QString text;
	EXPECT_FALSE(VTOServerStreamHandler::instance()->checkResolutionAndFps(text)) << "720x1280 is not listed";
	// The flag is global and would otherwise change which outputs later tests check.
	vto_set_dual_output_on(false);
}

TEST_F(StreamHandlerTest, OutroAndWatermarkResourcesMustBeOnDisk)
{
	VTOLoginDataHandler *handler = VTOLoginDataHandler::instance();
	// The service id becomes the start of both file names: "svc7" gives svc7_service_outro.png.
	handler->setZRB2BServiceId("svc7");
	const QString outro = handler->getZRB2BServiceOutroPath();
	const QString watermark = handler->getZRB2BServiceWatermarkPath();
	EXPECT_TRUE(outro.endsWith("/VeltoCast/resources/library/zorp_service_res/svc7_service_outro.png"))
		<< outro.toStdString();
	EXPECT_TRUE(watermark.endsWith("/zorp_service_res/svc7_service_watermark.png"));
	VTOServerStreamHandler *streams = VTOServerStreamHandler::instance();
	const QString b2b = "TORVU Cloud B2B";

	// The outro is tried in three stages: without a file, with a file but no text, and with both.
	// Each refusal thus has a single cause.
	EXPECT_FALSE(streams->isOutroResourceValid(b2b)) << "no file";
	EXPECT_FALSE(streams->isWatermarkResourceValid(b2b));
	ASSERT_TRUE(vto::test::writeFile(outro, "png"));
	ASSERT_TRUE(vto::test::writeFile(watermark, "png"));
	EXPECT_FALSE(streams->isOutroResourceValid(b2b)) << "no outro text";
	// The handler hands out its config by reference, so this insert changes the stored one.
	handler->getZRB2BServiceConfig().insert("serviceOutroText", "Thanks for watching");
	EXPECT_TRUE(streams->isOutroResourceValid(b2b));
	EXPECT_TRUE(streams->isWatermarkResourceValid(b2b));
	EXPECT_FALSE(streams->isOutroResourceValid("Twitch")) << "only the cloud service has one";
	EXPECT_FALSE(streams->isWatermarkResourceValid("torvu cloud b2b")) << "the name is exact";
	// The outro has been refused three times by now, for the file, the text and the name, but this
	// message is logged once.
	EXPECT_EQ(count("getOutroResLocalPathAndText not exist"), 1u);

	// The text is still set here, so the refusal comes from the missing file.
	QFile::remove(outro);
	EXPECT_FALSE(streams->isOutroResourceValid(b2b));
	// The handler is a singleton: its config and id would carry over into the next test.
	handler->getZRB2BServiceConfig() = {};
	handler->setZRB2BServiceId({});
}

} // namespace
} // namespace policy_test
