// The guide's presets, lookups and parse; applying a resolution to a real
// profile and engine; the blocks while outputs run; the output check of a
// channel with its tip.

#include "guide-fixture.hpp"

#include "GuideTips/ResolutionTips/ResolutionGuidePage.h"
#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "locale.hpp"
#include "main/VTOOutputHandler.h"

#include <harness/test-env.h>

#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/ChannelDefines.h>

#include <obs-output.h>
#include <obs.hpp>
#include <util/config-file.h>

#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

using namespace std::chrono_literals;
using namespace channel_data;

namespace guide_test {
namespace {

// The global configuration's default platform list, in its order.
const QStringList k_platform_order = {
	"Twitch",          "Youtube",   "Facebook", "Torvu Shopping LIVE", "Zibbo", "TORVU TV", "GAVO",
	"TORVU AudioLive", "afreecaTV", "kakaoTV",  "TORVU Cloud Platform"};

// Puts a file where the downloaded policy library would have it. A failed write ends just this
// helper, not the case that called it. Anything already read from the library has to be reset to
// see the new file.
void write_library(const QString &name, const QByteArray &data)
{
	ASSERT_TRUE(vto::test::writeFile(VTOSyncServerManager::libraryPolicyFolder() + "/" + name, data));
}

// Bytes that are no JSON object give an empty map, so the number checks on it fail with 0 instead
// of crashing.
QVariantMap read_json(const QByteArray &bytes)
{
	return QJsonDocument::fromJson(bytes).object().toVariantMap();
}

// Outputs of a type of the test's own: they take video and do nothing.
void register_test_output(const char *id)
{
	// The registration copies this struct but keeps the id pointer, so the id must be a string
	// that lives as long as the engine, such as a literal.
	obs_output_info info = {};
	info.id = id;
	// A raw video output without the encoded flag needs no encoder to start.
	info.flags = OBS_OUTPUT_VIDEO;
	info.get_name = [](void *) { return "Guide test output"; };
	// The output itself serves as its private data, which is how start and stop get back to it.
	// Returning null would mean that creation failed.
	info.create = [](obs_data_t *, obs_output_t *output) -> void * { return output; };
	info.destroy = [](void *) {};
	info.start = [](void *data) {
		auto *output = static_cast<obs_output_t *>(data);
		// Beginning the capture is what makes the engine count the output as active; a false
		// result makes the start fail.
		return obs_output_can_begin_data_capture(output, 0) && obs_output_begin_data_capture(output, 0);
	};
	// Ends at once and ignores the requested stop time. Without this call the output would stay
	// active and the waits for its end would run out.
	info.stop = [](void *data, uint64_t) { obs_output_end_data_capture(static_cast<obs_output_t *>(data)); };
	// The engine calls this for each frame of a raw output, so it has to be set even though the
	// frames are dropped.
	info.raw_video = [](void *, video_data *) {};
	obs_register_output(&info);
}

class PresetsTest : public GuideTest {};

// Works on the built-in list alone, since no library file has been written: its order, the search
// by name and the reading of the resolution text.
TEST_F(PresetsTest, TheBuiltInListLookupsAndParsing)
{
	QStringList names;
	for (const QVariant &entry : ResolutionGuidePage::getResolutionItems())
		names << entry.toMap().value("channel_name").toString();
	// Compared as a list, so a changed order fails as well as a missing or added platform.
	EXPECT_EQ(names, k_platform_order);

	const struct {
		const char *platform;
		const char *text;
	} lookups[] = {
		{"TWITCH", "1920x1080 /30FPS"},     {"torvu shopping live", "720x1280 /30FPS"},
		{"Zibbo", "1920x1080 /60FPS"},      {"TORVU AudioLive", "1920x1080 /30FPS"},
		{"Nowhere TV", "(1280x720/30FPS)"}, {"", "(1280x720/30FPS)"},
	};
	// The search ignores case, as "TWITCH" shows. An unlisted or empty name gives the default
	// text, whose brackets set it apart from a listed entry.
	for (const auto &c : lookups)
		EXPECT_EQ(ResolutionGuidePage::getPreferResolutionStringOfPlatform(c.platform), c.text) << c.platform;

	const struct {
		const char *text;
		uint32_t width, height;
		int fps;
	} parses[] = {
		{"1920x1080 / 30FPS", 1920, 1080, 30},
		{"1920x1080 /30FPS", 1920, 1080, 30},
		{"(1280x720/30FPS)", 1280, 720, 30},
		{"720x1280", 720, 1280, 0},
		{"no numbers", 0, 0, 0},
		{"", 0, 0, 0},
	};
	// The numbers are taken in order and the characters around them do not matter:
	// "(1280x720/30FPS)" gives 1280, 720 and 30. A missing rate stays 0. Bit rate and key interval
	// are not part of the text and keep 0 and -1.
	for (const auto &c : parses) {
		const ResolutionPara para = ResolutionGuidePage::parseResolution(c.text);
		EXPECT_EQ(para.width, c.width) << c.text;
		EXPECT_EQ(para.height, c.height) << c.text;
		EXPECT_EQ(para.fps, c.fps) << c.text;
		EXPECT_EQ(para.bitrate, 0) << c.text;
		EXPECT_EQ(para.keyInterval, -1) << c.text;
	}
	// Joins the two steps above: the default text is looked up and then parsed, so callers get
	// usable numbers even for an unknown platform.
	const ResolutionPara unlisted = ResolutionGuidePage::getPreferResolutionOfPlatform("Nowhere TV");
	EXPECT_EQ(unlisted.width, 1280u);
	EXPECT_EQ(unlisted.height, 720u);
	EXPECT_EQ(unlisted.fps, 30);
}

// Two entries share one name. The first is bound to a login and a service and wins when both
// match; otherwise it is left out and the general entry is found.
TEST_F(PresetsTest, ACloudB2BEntryIsListedOnlyForItsLoginAndService)
{
	write_library("ResolutionGuide.json", R"([
		{"channel_name": "Twitch", "data_type": "1", "PreferResolution": "1280x720 /60FPS",
		 "platform": "alice", "serviceName": "Studio B"},
		{"channel_name": "Twitch", "data_type": "1", "PreferResolution": "1920x1080 /30FPS"}])");
	EXPECT_EQ(ResolutionGuidePage::getPreferResolutionStringOfPlatform("Twitch"), "1920x1080 /30FPS");
	// The bound entry is not counted either, so one of the two remains.
	EXPECT_EQ(ResolutionGuidePage::getResolutionItems().size(), 1) << "the library copy replaces the built-in list";

	VTOLoginUserInfo::instance()->setUserInfo(
		QJsonObject{{"login_name", "alice"}, {"ZORP_service_name", "Studio B"}});
	// The policy manager and the guide each hold on to what they have read. Both are reset after
	// the login changes, or the lookup would answer from the earlier list.
	VTOSyncServerManager::instance()->resetForTesting();
	ResolutionGuidePage::resetForTesting();
	EXPECT_EQ(ResolutionGuidePage::getPreferResolutionStringOfPlatform("Twitch"), "1280x720 /60FPS");

	// The login still matches but the service does not, which is enough to drop the bound entry.
	VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"login_name", "alice"}, {"ZORP_service_name", "Other"}});
	VTOSyncServerManager::instance()->resetForTesting();
	ResolutionGuidePage::resetForTesting();
	EXPECT_EQ(ResolutionGuidePage::getPreferResolutionStringOfPlatform("Twitch"), "1920x1080 /30FPS");
}

TEST_F(PresetsTest, ThePreferredResolutionOfTheShoppingLiveIsWrittenAndTakesEffect)
{
	// The starting values differ from the expected bit rate, so a rewrite shows, and the key
	// interval is there to prove that other settings survive it.
	ASSERT_TRUE(vto::test::writeFile(folder + "/streamEncoder.json", R"({"bitrate": 1000, "keyint_sec": 2})"));
	ASSERT_TRUE(ResolutionGuidePage::setPlatformPreferResolution("Torvu Shopping LIVE"));

	// The preset is upright, 720 wide and 1280 high, and is written to the output and the canvas
	// alike.
	EXPECT_EQ(profileInt("Video", "OutputCX"), 720);
	EXPECT_EQ(profileInt("Video", "OutputCY"), 1280);
	EXPECT_EQ(profileInt("Video", "BaseCX"), 720);
	EXPECT_EQ(profileInt("Video", "BaseCY"), 1280);
	// Type 1 makes the engine read the whole number in FPSInt; without it the rate written there
	// would have no effect.
	EXPECT_EQ(profileInt("Video", "FPSType"), 1);
	EXPECT_EQ(profileInt("Video", "FPSInt"), 30);
	// The bit rate is kept in two places, the profile for the simple mode and the encoder's file,
	// and both have to change together.
	EXPECT_EQ(profileInt("SimpleOutput", "VBitrate"), 2500);
	const QVariantMap encoder = read_json(profileBytes("streamEncoder.json"));
	EXPECT_EQ(encoder.value("bitrate").toInt(), 2500);
	EXPECT_EQ(encoder.value("keyint_sec").toInt(), 2) << "kept";
	// Asks the engine itself, since values in the profile do not show that the video was set up
	// again with them.
	obs_video_info ovi = {};
	ASSERT_TRUE(obs_get_video_info(&ovi));
	EXPECT_EQ(ovi.base_width, 720u);
	EXPECT_EQ(ovi.base_height, 1280u);
	EXPECT_EQ(ovi.output_width, 720u);
	EXPECT_EQ(ovi.output_height, 1280u);

	// Two numbers only: the frame rate is written as 30; without set-base
	// the canvas stays; no bit rate is written.
	ASSERT_TRUE(
		ResolutionGuidePage::applyResolution(ResolutionGuidePage::parseResolution("640x360"), false, false));
	EXPECT_EQ(profileInt("Video", "OutputCX"), 640);
	EXPECT_EQ(profileInt("Video", "OutputCY"), 360);
	EXPECT_EQ(profileInt("Video", "BaseCX"), 720);
	EXPECT_EQ(profileInt("Video", "FPSInt"), 30);
	// The parsed "640x360" carries a bit rate of 0, so the 2500 from the first apply is still
	// there.
	EXPECT_EQ(profileInt("SimpleOutput", "VBitrate"), 2500);
}

// Dual output is on during the write, as the last argument asks for the vertical canvas; the
// argument before it includes the canvas size along with the output size.
TEST_F(PresetsTest, TheVerticalCanvasTakesItsOwnSizeKeysAndTheSharedFrameRate)
{
	vto_set_dual_output_on(true);
	ASSERT_TRUE(ResolutionGuidePage::setVideoResolution(540, 960, 25, true, true));
	// Switched off before the values are compared, so a failing check does not leave the engine in
	// dual mode.
	vto_set_dual_output_on(false);
	window->ResetVideo();
	EXPECT_EQ(profileInt("Video", "OutputCXV"), 540);
	EXPECT_EQ(profileInt("Video", "OutputCYV"), 960);
	EXPECT_EQ(profileInt("Video", "BaseCXV"), 540);
	EXPECT_EQ(profileInt("Video", "BaseCYV"), 960);
	// There is one rate key for both canvases, so a rate set for the vertical side applies to the
	// horizontal one too.
	EXPECT_EQ(profileInt("Video", "FPSInt"), 25);
	EXPECT_EQ(profileInt("Video", "OutputCX"), kCx) << "the horizontal canvas stays";
	EXPECT_EQ(profileInt("Video", "BaseCX"), kCx);
}

TEST_F(PresetsTest, TheEncoderFileIsMadeWhenMissingAndALongKeyIntervalIsCut)
{
	// The case shows the file being created, so it must not exist beforehand.
	ASSERT_FALSE(QFile::exists(folder + "/streamEncoder.json"));
	// An interval of 25 seconds is above the upper limit and is written as 20; the bit rate goes
	// in unchanged.
	ASSERT_TRUE(ResolutionGuidePage::setBitrateAndKeyInterval(4500, 25));
	const QVariantMap encoder = read_json(profileBytes("streamEncoder.json"));
	EXPECT_EQ(encoder.value("bitrate").toInt(), 4500);
	EXPECT_EQ(encoder.value("keyint_sec").toInt(), 20) << "the settings page offers no more";
	EXPECT_EQ(profileInt("SimpleOutput", "VBitrate"), 4500);

	// No profile folder: the apply fails and the notice says so.
	window->noProfilePath = true;
	// The bit rate is valid and no output runs, so the missing folder is the one cause of this
	// failure.
	EXPECT_FALSE(ResolutionGuidePage::setBitrateAndKeyInterval(3000, -1));
	ResolutionGuidePage::showSetResolutionFailedAlert();
	EXPECT_TRUE(alerts.isEmpty()) << "queued: shown after the caller returned";
	ASSERT_TRUE(vto::test::waitUntil([this] { return !alerts.isEmpty(); }, 5s));
	EXPECT_EQ(alerts.last().message, lookup_text("ResolutionGuide.ApplyFailed"));
	// Without a translation the lookup would give back its key, and the comparison above would
	// pass all the same.
	EXPECT_NE(alerts.last().message, "ResolutionGuide.ApplyFailed") << "a translated text";
}

// Each way of changing the video or the encoder has to refuse while a recording runs, and must
// leave both files byte for byte as they were.
TEST_F(PresetsTest, WhileARecordingRunsNothingIsWritten)
{
	ASSERT_TRUE(vto::test::writeFile(folder + "/streamEncoder.json", R"({"bitrate": 1000, "keyint_sec": 2})"));
	// The profile is saved before its bytes are taken, so nothing still waiting in memory can look
	// like a write by the guide.
	config_save(window->ProfileConfig());
	BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler();
	ASSERT_NE(handler, nullptr);
	ASSERT_TRUE(handler->StartRecording());
	// The recording becomes active some time after the start call, so the state is awaited before
	// anything is tried.
	ASSERT_TRUE(vto::test::waitUntil([handler] { return handler->RecordingActive(); }, 10s));
	// What the front end's recording event tells the channel store.
	VTOChannelDataAPI::instance()->setRecordState(RecordStarted);
	const QByteArray ini = profileBytes("basic.ini");
	const QByteArray encoder = profileBytes("streamEncoder.json");

	// Four entry points are tried, as they check the outputs on their own or through one another:
	// size, bit rate, a platform's preset and a parsed resolution.
	EXPECT_FALSE(ResolutionGuidePage::setVideoResolution(1280, 720, 30, true, false));
	EXPECT_FALSE(ResolutionGuidePage::setBitrateAndKeyInterval(2500, 2));
	EXPECT_FALSE(ResolutionGuidePage::setPlatformPreferResolution("Torvu Shopping LIVE"));
	EXPECT_FALSE(
		ResolutionGuidePage::applyResolution(ResolutionGuidePage::parseResolution("1280x720"), true, false));
	EXPECT_EQ(profileBytes("basic.ini"), ini);
	EXPECT_EQ(profileBytes("streamEncoder.json"), encoder);
	// The state is a set of flags, so the recording is tested with a mask and others may be set
	// beside it.
	EXPECT_TRUE(ResolutionGuidePage::getOutputState() & ResolutionGuidePage::Recording);
	EXPECT_GT(ResolutionGuidePage::getOutputState(), 1);

	// A failed apply in the dialog: the notice comes after it has closed.
	ResolutionGuidePage *page = ResolutionGuidePage::createInstance(nullptr);
	// The page deletes itself when it closes, so the pointer above must not be used after the
	// wait; the guard tells whether it is gone.
	const QPointer<ResolutionGuidePage> guard(page);
	page->show();
	// The signal is emitted by hand to play a failed apply. The notice is queued, so none has been
	// shown when the emit returns.
	emit page->sigSetResolutionFailed();
	EXPECT_TRUE(alerts.isEmpty());
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.isEmpty(); }, 5s));
	EXPECT_TRUE(guard.isNull()) << "closed and deleted before the notice";
	// The text names the running output as the cause, unlike the general failure text used when
	// nothing is running.
	EXPECT_EQ(alerts.last().message, lookup_text("Resolution.InputIsActived"));
	EXPECT_EQ(alerts.last().title, lookup_text("Notice"));

	handler->StopRecording(true);
	ASSERT_TRUE(vto::test::waitUntil([handler] { return !handler->RecordingActive(); }, 10s));
	// The channel store was told of the recording by hand, so it has to be told of the end in the
	// same way.
	VTOChannelDataAPI::instance()->setRecordState(RecordReady);
}

// Takes the two causes one after the other with the same tip record, to see that its text follows
// the outputs that run at that moment.
TEST_F(PresetsTest, TheVirtualCameraAloneAndAnotherOutputNameTheirCause)
{
	// Registered before the outputs are rebuilt, so that the handler can create its camera from
	// this type and needs no camera driver.
	register_test_output("virtualcam_output");
	window->vcamEnabled = true;
	window->virtualCamConfig.type = VCamOutputKind::SceneOutput;
	// Rebuilding replaces the handler, so it is fetched afterwards; a pointer taken earlier would
	// refer to the old one.
	window->OutputHandler()->resetOutputs(false, window.get());
	BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler();
	ASSERT_TRUE(handler && handler->virtualCam);
	ASSERT_TRUE(handler->StartVirtualCam());
	ASSERT_TRUE(vto::test::waitUntil([this] { return window->VirtualCamActive(); }, 5s));
	const int state = ResolutionGuidePage::getOutputState();
	EXPECT_TRUE(state & ResolutionGuidePage::VirtualCam);
	// The camera must not count as a live or a recording, since the text is chosen by these flags.
	EXPECT_FALSE(state & (ResolutionGuidePage::Living | ResolutionGuidePage::Recording));
	ResolutionCannotTip record;
	EXPECT_FALSE(record.checkNoOutputActive());
	record.updateText();
	EXPECT_EQ(record.text, lookup_text("Resolution.VirtualCamIsActived"));
	EXPECT_FALSE(ResolutionGuidePage::setVideoResolution(1280, 720, 30, true, false));
	handler->StopVirtualCam();
	ASSERT_TRUE(vto::test::waitUntil([this] { return !window->VirtualCamActive(); }, 5s));

	register_test_output("guide_plugin_output");
	// This output is created directly in the engine and the front end knows nothing of it, as with
	// one started by a plugin.
	OBSOutputAutoRelease plugin = obs_output_create("guide_plugin_output", "plugin-out", nullptr, nullptr);
	obs_output_set_media(plugin, obs_get_video(), obs_get_audio());
	ASSERT_TRUE(obs_output_start(plugin));
	// Compared as a whole and not with a mask: the camera's flag has to be gone by now.
	EXPECT_EQ(ResolutionGuidePage::getOutputState(), int(ResolutionGuidePage::OtherOutput));
	// updateText looks at the outputs again, so the record used for the camera now names the
	// plugin's output, by its name and not by its type.
	record.updateText();
	EXPECT_EQ(record.text, lookup_text("Resolution.OtherPluginOutputActived").arg("plugin-out"));
	EXPECT_FALSE(ResolutionGuidePage::setVideoResolution(1280, 720, 30, true, false));
	obs_output_stop(plugin);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !obs_output_active(plugin); }, 5s));
	// The wait above matters: until the capture has ended the engine still lists the output as
	// active.
	EXPECT_TRUE(record.checkNoOutputActive());
}

// ---- the check against the policy's limits --------------------------------------------

class CheckTest : public GuideTest {
protected:
	// Gives each case a policy with known limits and an output that starts within the Twitch
	// limit.
	void SetUp() override
	{
		GuideTest::SetUp();
		// A failed assertion in the base SetUp ends that function but not this one, and the steps
		// below need the window it creates.
		if (HasFatalFailure())
			return;
		// The keys are platform names in lower case without spaces. The rates of a size are either
		// a list or a single text, and the RTMP limits stand in a list of their own with the key
		// in "id".
		write_library("Policy_Publish.json", R"({"version": 9, "supportedResolutionFPS": {
			"twitch": {"hasResolutionLimit": true, "resolutionFps": {"1280x720": ["29.97", "30"]}},
			"gavo": {"hasResolutionLimit": true, "resolutionFps": {"1280x720": "30", "1920x1080": "30"}},
			"torvushoppinglive": {"hasResolutionLimit": true, "resolutionFps": {"720x1280": ["30"]}}},
			"rtmpDestination": [{"streamName": "C", "exposure": true, "order": 1, "hasResolutionLimit": true,
					     "id": "customrtmp", "resolutionFps": {"1920x1080": ["30"]}}]})");
		// The window's start may have read the policy already.
		VTOSyncServerManager::instance()->resetForTesting();
		output(1280, 720, "30");
	}
	// Changes the profile in memory and nothing else; the checks read the output size and rate
	// from there, so the video need not be reset. Type 0 selects FPSCommon, whose text can hold a
	// rate such as 29.97.
	void output(int cx, int cy, const char *fps)
	{
		config_t *profile = window->ProfileConfig();
		config_set_uint(profile, "Video", "OutputCX", cx);
		config_set_uint(profile, "Video", "OutputCY", cy);
		config_set_uint(profile, "Video", "FPSType", 0);
		config_set_string(profile, "Video", "FPSCommon", fps);
	}
	// The tips are children of the widget that was passed to the check, so counting them by name
	// shows how many checks failed and are still on display.
	static QList<QFrame *> tips(QWidget *parent) { return parent->findChildren<QFrame *>("CheckInvalidTipFrame"); }
	// Adds a channel to the store. A user status of 1 means selected, and a side of 2 assigns it
	// to the vertical output.
	QVariantMap channel(const QString &uuid, const QString &name, int type, int userStatus, int side = 0)
	{
		QVariantMap record{{channel_data::g_channelUUID, uuid},
				   {channel_data::g_data_type, type},
				   {"channel_name", name},
				   {channel_data::g_channelUserStatus, userStatus},
				   {channel_data::g_channelDualOutput, side}};
		VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
		store->addChannelInfo(record, false);
		// The store may take the record later than the call, and a check made before that would
		// find no channel.
		EXPECT_TRUE(vto::test::waitUntil([&] { return !store->getChannelInfo(uuid).isEmpty(); }, 5s));
		return record;
	}
};

// Shows which limits apply and how they are matched. Types below 3 use the platform map, types
// from 3 the RTMP list, and a platform without a key there is not limited.
TEST_F(CheckTest, SupportedOutputsAsATable)
{
	// Twitch at 1600x900 shows the split: refused as type 1, because its limit lists 1280x720
	// alone, but accepted as type 3, because the RTMP list has no entry for it. Rates are not
	// rounded, so 29.97 does not pass for 30.
	const struct {
		const char *what;
		const char *platform;
		int type;
		int cx, cy;
		const char *fps;
		bool supported;
	} cases[] = {
		{"a list holds the rate", "Twitch", 1, 1280, 720, "30", true},
		{"a list holds 29.97", "Twitch", 1, 1280, 720, "29.97", true},
		{"a single 30 matches 30", "GAVO", 1, 1280, 720, "30", true},
		{"a single 30 against 29.97", "GAVO", 1, 1280, 720, "29.97", false},
		{"a resolution the list lacks", "Twitch", 1, 1600, 900, "30", false},
		{"the key drops case and spaces", "Torvu Shopping LIVE", 1, 720, 1280, "30", true},
		{"... and so misses here", "Torvu Shopping LIVE", 1, 1280, 720, "30", false},
		{"from 3 the RTMP limits", "Custom RTMP", 3, 1280, 720, "30", false},
		{"the RTMP limits hold 1920x1080", "Custom RTMP", 3, 1920, 1080, "30", true},
		{"below 3 no RTMP key", "Custom RTMP", 1, 1280, 720, "30", true},
		{"no key in the RTMP map", "Twitch", 3, 1600, 900, "30", true},
		{"no key at all", "Zibbo", 1, 1600, 900, "30", true},
	};
	for (const auto &c : cases) {
		output(c.cx, c.cy, c.fps);
		// The last argument is false throughout, so the horizontal output is the one compared.
		EXPECT_EQ(ResolutionGuidePage::isResolutionSupported(c.platform, c.type, false), c.supported) << c.what;
	}
}

TEST_F(CheckTest, AChannelIsCheckedWhenSelectedOrAnRtmpDestination)
{
	QWidget parent;
	parent.resize(600, 400);
	parent.show();
	// GAVO's limit lists 1280x720 and 1920x1080, so this size fails once the channel is checked at
	// all.
	output(1600, 900, "30");
	channel("{gavo}", "GAVO", 1, 0);
	ResolutionGuidePage::checkResolutionForChannel(&parent, "{gavo}");
	EXPECT_TRUE(tips(&parent).isEmpty()) << "a service channel not selected is not checked";

	// Selecting the channel is the one thing that changes between the two checks, so the tip must
	// come from that.
	VTOChannelDataAPI::instance()->setChannelUserStatus("{gavo}", 1, false);
	ASSERT_TRUE(vto::test::waitUntil(
		[] { return VTOChannelDataAPI::instance()->getChannelUserStatus("{gavo}") == 1; }, 5s));
	ResolutionGuidePage::checkResolutionForChannel(&parent, "{gavo}");
	ASSERT_EQ(tips(&parent).size(), 1);
	QFrame *tip = tips(&parent).first();
	// The parent is 600 wide: a margin of 25 on both sides leaves 550 for the tip.
	EXPECT_EQ(tip->geometry(), QRect(25, 110, 550, 61));
	auto *text = tip->findChild<QLabel *>("CheckInvalidTip");
	ASSERT_NE(text, nullptr);
	EXPECT_EQ(text->text(), lookup_text("ResolutionGuide.InvalidResolution").arg(translatePlatformName("GAVO")));
	EXPECT_FALSE(text->text().startsWith("ResolutionGuide.")) << "a translated text";
	// Gone after its (shortened) time.
	EXPECT_TRUE(vto::test::waitUntil([&] { return tips(&parent).isEmpty(); }, 5s));

	// The user status is 0 as it was for GAVO at first, but type 3 is checked regardless, and
	// 1600x900 misses the RTMP limit of 1920x1080.
	channel("{rtmp}", "Custom RTMP", 3, 0);
	ResolutionGuidePage::checkResolutionForChannel(&parent, "{rtmp}");
	ASSERT_EQ(tips(&parent).size(), 1) << "an RTMP destination is checked unselected";
	// Gone on its button too.
	ResolutionGuidePage::setIntervals(60000, 20);
	// The new tip would stay for a minute by itself, so its early end can be put down to the
	// button.
	ResolutionGuidePage::checkResolutionForChannel(&parent, "{rtmp}");
	ASSERT_EQ(tips(&parent).size(), 2) << "each failing check adds a tip";
	auto *close = tips(&parent).last()->findChild<QPushButton *>("CheckInvalidTipCloseBtn");
	ASSERT_NE(close, nullptr);
	EXPECT_FALSE(close->icon().isNull()) << "not a blank button";
	close->click();
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			// Deletions put off with deleteLater may be held back while events are processed from
			// within a test, so they are sent explicitly. The older tip still has its short time,
			// so one or none may remain.
			QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
			return tips(&parent).size() <= 1;
		},
		5s));
}

// The horizontal output misses the limit and the vertical one meets it, so the number of tips
// tells which of them was checked.
TEST_F(CheckTest, TheVerticalSideAndALiveDecideWhatIsChecked)
{
	// The parent is never shown; the tips are counted as its children, which needs no visible
	// window.
	QWidget parent;
	parent.resize(600, 400);
	output(1600, 900, "30");
	config_set_uint(window->ProfileConfig(), "Video", "OutputCXV", 1280);
	config_set_uint(window->ProfileConfig(), "Video", "OutputCYV", 720);
	// A selected Twitch channel on the vertical side.
	channel("{v}", "Twitch", 1, 1, 2);

	ResolutionGuidePage::checkResolutionForChannel(&parent, "{v}");
	EXPECT_EQ(tips(&parent).size(), 1) << "without dual output the horizontal output is checked";
	vto_set_dual_output_on(true);
	ResolutionGuidePage::checkResolutionForChannel(&parent, "{v}");
	// The count stays at the one tip from before, so this check added none. No wait stands between
	// the checks that would give the first tip time to go.
	EXPECT_EQ(tips(&parent).size(), 1) << "the vertical output suits";
	// With dual output off again the horizontal output would fail once more, so the unchanged
	// count below is due to the live alone.
	vto_set_dual_output_on(false);

	VTOChannelDataAPI::instance()->setBroadcastState(LiveBroadcasting);
	ASSERT_TRUE(VTOChannelDataAPI::instance()->isLiving());
	ResolutionGuidePage::checkResolutionForChannel(&parent, "{v}");
	EXPECT_EQ(tips(&parent).size(), 1) << "nothing while live";
	// The store is shared by the whole process, so the live state is taken back.
	VTOChannelDataAPI::instance()->setBroadcastState(LiveReady);
}

} // namespace
} // namespace guide_test
