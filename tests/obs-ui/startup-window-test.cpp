// The whole start-up on the shared X server: the profile is made, video and
// audio follow it, the modules are loaded and the preview draws.

#include "startup-fixture.hpp"

#include "config-paths.hpp"
#include "obs-app-engine.hpp"
#include "window-basic-preview.hpp"
#include "window-basic-stats.hpp"

#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "velto-login/VTOLoginMainView.h"

#include <harness/test-env.h>

#include <gmock/gmock.h>

#include <libobs-vto/vertical-canvas.h>
#include <obs.hpp>
#include <util/config-file.h>

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <cstdlib>

using namespace std::chrono_literals;
using testing::Contains;
using testing::Not;

namespace startup_test {
namespace {

// Opens up what the tests look at.
class InspectedWindow : public VTOBasic {
public:
	using OBSBasic::actionSafeMargin;
	using OBSBasic::actionSafeMarginV;
	using OBSBasic::box;
	using OBSBasic::circle;
	using OBSBasic::devicePixelRatio;
	using OBSBasic::rightLine;
	using VTOBasic::VTOBasic;
};

std::string profile_dir_before_start(OBSApp &app)
{
	const char *dir = config_get_string(app.GlobalConfig(), "Basic", "ProfileDir");
	return config_path_string("VeltoCast/basic/profiles") + "/" + (dir ? dir : "");
}

struct IniFile {
	ConfigFile file;
	explicit IniFile(const std::string &path) { EXPECT_EQ(file.Open(path.c_str(), CONFIG_OPEN_EXISTING), 0); }
	bool has(const char *section, const char *key) { return config_has_user_value(file, section, key); }
	std::string text(const char *section, const char *key)
	{
		const char *value = config_get_string(file, section, key);
		return value ? value : "";
	}
	int64_t number(const char *section, const char *key) { return config_get_int(file, section, key); }
};

class StartupWindowTest : public StartupTest {
protected:
	void SetUp() override
	{
		StartupTest::SetUp();
		set_main_window_factory([](QWidget *parent) { return new InspectedWindow(parent); });
	}
	InspectedWindow *inspected() const { return static_cast<InspectedWindow *>(window()); }
};

TEST_F(StartupWindowTest, FirstStartWritesTheProfileResetsVideoAndAudioAndLoadsTheModules)
{
	startWindow();

	IniFile ini(profileDir() + "/basic.ini");
	QScreen *screen = QGuiApplication::primaryScreen();
	const auto expected_cx = static_cast<int64_t>(screen->size().width() * window()->devicePixelRatioF());
	ASSERT_TRUE(ini.has("Video", "BaseCX"));
	EXPECT_EQ(ini.number("Video", "BaseCX"), std::min<int64_t>(expected_cx, 1920));
	EXPECT_TRUE(ini.has("Video", "OutputCX"));
	EXPECT_TRUE(ini.has("Video", "OutputCY"));
	EXPECT_FALSE(ini.has("Video", "BaseCXV")) << "the vertical keys keep their defaults";
	EXPECT_EQ(ini.text("General", "Name"), config_get_string(app->GlobalConfig(), "Basic", "Profile"));

	config_t *profile = window()->ProfileConfig();
	obs_video_info ovi = {};
	ASSERT_TRUE(obs_get_video_info(&ovi));
	EXPECT_EQ(ovi.base_width, config_get_uint(profile, "Video", "BaseCX"));
	EXPECT_EQ(ovi.base_height, config_get_uint(profile, "Video", "BaseCY"));
	EXPECT_EQ(ovi.output_width, config_get_uint(profile, "Video", "OutputCX"));
	EXPECT_EQ(ovi.output_height, config_get_uint(profile, "Video", "OutputCY"));
	EXPECT_LE(uint64_t(ovi.output_width) * ovi.output_height, 1280u * 720u);
	EXPECT_EQ(ovi.fps_num, 30u);
	EXPECT_EQ(ovi.fps_den, 1u);
	EXPECT_EQ(ovi.output_format, VIDEO_FORMAT_NV12);
	EXPECT_EQ(ovi.colorspace, VIDEO_CS_709);
	EXPECT_EQ(ovi.range, VIDEO_RANGE_PARTIAL);
	obs_audio_info ai = {};
	ASSERT_TRUE(obs_get_audio_info(&ai));
	EXPECT_EQ(ai.samples_per_sec, 48000u);
	EXPECT_EQ(ai.speakers, SPEAKERS_STEREO);

	const std::vector<std::string> &loaded = window()->ModuleLoadResult().loaded;
	for (const char *name : {"obs-ffmpeg", "obs-x264", "rtmp-services", "linux-pulseaudio", "image-source"})
		EXPECT_THAT(loaded, Contains(name));
	EXPECT_THAT(loaded, Not(Contains("frontend-tools")));

	// The default service and the encoder defaults need the modules.
	ASSERT_NE(window()->GetService(), nullptr);
	EXPECT_STREQ(obs_service_get_type(window()->GetService()), "rtmp_common");
	EXPECT_STREQ(config_get_string(profile, "AdvOut", "AudioEncoder"), "ffmpeg_aac");
	EXPECT_STREQ(config_get_string(profile, "SimpleOutput", "StreamEncoder"), "x264");

	// Primitives of the main canvas only: dual output is off.
	EXPECT_NE(inspected()->box, nullptr);
	EXPECT_NE(inspected()->circle, nullptr);
	EXPECT_NE(inspected()->actionSafeMargin, nullptr);
	EXPECT_NE(inspected()->rightLine, nullptr);
	EXPECT_EQ(inspected()->actionSafeMarginV, nullptr);

	EXPECT_FALSE(window()->IsSaveDeferred());
	EXPECT_TRUE(app->GetMainFrame()->isVisible());
	EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();

	const std::vector<Record> records = loggedRecords();
	EXPECT_FALSE(findRecord(records, "Start to loadProfile").is_null());
	EXPECT_FALSE(findRecord(records, "laboratory status: start load velto-plugins folder").is_null());
	EXPECT_FALSE(findRecord(records, "==== Startup complete ====").is_null());
}

TEST_F(StartupWindowTest, ThePreviewDrawsTheSceneOnChannelZero)
{
	// Studio mode, on by default, previews its own scene; channel 0 is the
	// plain preview's.
	initApp();
	config_set_bool(app->GlobalConfig(), "BasicWindow", "PreviewProgramMode", false);
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	const bool initialized = app->OBSInit();
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
	ASSERT_TRUE(initialized);
	ASSERT_FALSE(window()->IsPreviewProgramMode());

	// The default scene comes with the scene collection; a coloured one stands in.
	obs_video_info ovi = {};
	ASSERT_TRUE(obs_get_video_info(&ovi));
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_int(settings, "color", 0xFF3366CC); // ABGR: red CC, green 66, blue 33
	obs_data_set_int(settings, "width", ovi.base_width);
	obs_data_set_int(settings, "height", ovi.base_height);
	OBSSourceAutoRelease colour = obs_source_create("color_source", "startup colour", settings, nullptr);
	ASSERT_NE(colour, nullptr);
	OBSSceneAutoRelease scene = obs_scene_create("startup scene");
	obs_scene_add(scene, colour);
	obs_set_output_source(0, obs_scene_get_source(scene));

	auto *preview = window()->findChild<OBSBasicPreview *>(QStringLiteral("preview"));
	ASSERT_NE(preview, nullptr);
	ASSERT_TRUE(
		vto::test::waitUntil([&] { return preview->GetDisplay() && window()->PreviewFramesDrawn() > 10; }, 15s))
		<< "the preview never drew: display " << (preview->GetDisplay() != nullptr) << ", visible "
		<< preview->isVisible() << ", size " << preview->width() << "x" << preview->height() << " handle "
		<< (preview->windowHandle() != nullptr) << " exposed "
		<< (preview->windowHandle() && preview->windowHandle()->isExposed()) << " destroyed "
		<< preview->IsSurfaceDestroyed();

	QColor seen;
	const QPoint centre = preview->mapToGlobal(preview->rect().center());
	const bool matched = vto::test::waitUntil(
		[&] {
			// Other tests' windows share the X screen: keep ours on top while reading it.
			preview->window()->raise();
			const QImage grab = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
			seen = grab.pixelColor(centre * grab.devicePixelRatio());
			return std::abs(seen.red() - 0xCC) <= 2 && std::abs(seen.green() - 0x66) <= 2 &&
			       std::abs(seen.blue() - 0x33) <= 2;
		},
		10s);
	EXPECT_TRUE(matched) << "centre pixel " << seen.name().toStdString();
	obs_set_output_source(0, nullptr);
}

// The preview widget is made again once the window sits in the main frame:
// the new one must be what the form and the settings made of the first.
TEST_F(StartupWindowTest, ThePreviewAtStartUpKeepsTheFormsWiringAndASavedOffApplies)
{
	// Where the window system takes the surface with the move into the frame.
	set_main_window_factory([](QWidget *parent) {
		auto *made = new InspectedWindow(parent);
		if (QWindow *native = made->findChild<OBSBasicPreview *>(QStringLiteral("preview"))->windowHandle())
			native->destroy();
		return made;
	});
	initApp();
	config_t *global = app->GlobalConfig();
	// Studio mode, on by default, always shows its preview: the saved off is
	// for the plain preview.
	config_set_bool(global, "BasicWindow", "PreviewProgramMode", false);
	config_set_bool(global, "BasicWindow", "PreviewEnabled", false);
	for (const char *key : {"OverflowHidden", "OverflowSelectionHidden", "OverflowAlwaysVisible"})
		config_set_bool(global, "BasicWindow", key, true);
	// Nobody signs in here: the login window lets the start go on.
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	const bool initialized = app->OBSInit();
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
	ASSERT_TRUE(initialized);
	// The preview is switched off by a queued call.
	QCoreApplication::sendPostedEvents();

	auto *preview = window()->findChild<OBSBasicPreview *>(QStringLiteral("preview"));
	ASSERT_NE(preview, nullptr);
	EXPECT_FALSE(window()->PreviewEnabled());
	auto *container = window()->findChild<QWidget *>(QStringLiteral("previewContainer"));
	auto *placeholder = window()->findChild<QWidget *>(QStringLiteral("previewDisabledWidget"));
	ASSERT_TRUE(container && placeholder);
	EXPECT_FALSE(container->isVisibleTo(window()));
	EXPECT_TRUE(placeholder->isVisibleTo(window()));
	if (preview->GetDisplay()) {
		EXPECT_FALSE(obs_display_enabled(preview->GetDisplay()));
	}

	auto *remove = window()->findChild<QAction *>(QStringLiteral("actionRemoveSource"));
	ASSERT_NE(remove, nullptr);
	EXPECT_THAT(preview->actions(), Contains(remove)) << "Delete reaches the preview's items";
	EXPECT_TRUE(preview->overflowHidden);
	EXPECT_TRUE(preview->overflowSelectionHidden);
	EXPECT_TRUE(preview->overflowAlwaysVisible);

	// A resize of the preview reaches the window.
	inspected()->devicePixelRatio = 0.0f;
	emit preview->DisplayResized();
	EXPECT_EQ(window()->GetDevicePixelRatio(), float(window()->devicePixelRatioF()));
}

TEST_F(StartupWindowTest, StartUpAppliesTheDockLockAndCornersAndADamagedLayoutGivesTheDefaultOne)
{
	initApp();
	config_t *global = app->GlobalConfig();
	config_set_string(global, "BasicWindow", "DockState", "not a dock state");
	config_set_bool(global, "BasicWindow", "DocksLocked", true);
	config_set_bool(global, "BasicWindow", "SideDocks", true);
	// Nobody signs in here: the login window lets the start go on.
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	const bool initialized = app->OBSInit();
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
	ASSERT_TRUE(initialized);

	EXPECT_TRUE(config_get_bool(global, "ChatConfig", "isResetDockClicked"));
	auto *lock = window()->findChild<QAction *>(QStringLiteral("lockDocks"));
	auto *side = window()->findChild<QAction *>(QStringLiteral("sideDocks"));
	ASSERT_TRUE(lock && side);
	EXPECT_TRUE(lock->isChecked());
	EXPECT_TRUE(side->isChecked());
	EXPECT_EQ(window()->corner(Qt::BottomLeftCorner), Qt::LeftDockWidgetArea);
	for (const char *name : {"scenesDock", "sourcesDock", "mixerDock"}) {
		auto *dock = window()->findChild<QDockWidget *>(QLatin1String(name));
		ASSERT_NE(dock, nullptr) << name;
		EXPECT_EQ(dock->features(), QDockWidget::NoDockWidgetFeatures) << name;
		EXPECT_TRUE(dock->isVisible()) << name;
	}
}

// Nobody sees the statistics until its dock shows: the panel is made then,
// once, embedded without a Close button of its own.
TEST_F(StartupWindowTest, TheStatisticsDockGetsItsPanelWhenItFirstShows)
{
	initApp();
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	const bool initialized = app->OBSInit();
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
	ASSERT_TRUE(initialized);

	auto *dock = window()->findChild<QDockWidget *>(QStringLiteral("statsDock"));
	ASSERT_NE(dock, nullptr);
	ASSERT_TRUE(dock->isHidden());
	EXPECT_EQ(window()->findChild<OBSBasicStats *>(), nullptr);

	dock->show();
	auto *stats = qobject_cast<OBSBasicStats *>(dock->widget());
	ASSERT_NE(stats, nullptr);
	EXPECT_TRUE(stats->isVisible());
	EXPECT_EQ(stats->findChild<QPushButton *>(QStringLiteral("closeButton")), nullptr);
	EXPECT_NE(stats->findChild<QPushButton *>(), nullptr) << "its Reset button";

	dock->hide();
	dock->show();
	EXPECT_EQ(dock->widget(), stats);
	EXPECT_EQ(window()->findChildren<OBSBasicStats *>().size(), 1);
}

TEST_F(StartupWindowTest, OlderProfileValuesAreMigratedAndSaved)
{
	initApp();
	const std::string dir = profile_dir_before_start(*app);
	ASSERT_TRUE(vto::test::writeFile(QString::fromStdString(dir + "/basic.ini"),
					 "[SimpleOutput]\nRecFormat=m3u8\n"
					 "[AdvOut]\nRecFormat2=ts\nRecTrackIndex=3\n"
					 "[Output]\nRetryDelay=0\n"
					 "[Video]\nBaseCX=1600\n"));
	// Nobody signs in here: the login window lets the start go on.
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	const bool initialized = app->OBSInit();
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
	ASSERT_TRUE(initialized);

	IniFile ini(dir + "/basic.ini");
	EXPECT_EQ(ini.text("SimpleOutput", "RecFormat2"), "hls");
	EXPECT_EQ(ini.text("SimpleOutput", "RecFormat"), "m3u8") << "the legacy key stays";
	EXPECT_EQ(ini.text("AdvOut", "RecFormat2"), "mpegts");
	EXPECT_EQ(ini.number("AdvOut", "RecTracks"), 4);
	EXPECT_FALSE(ini.has("AdvOut", "RecTrackIndex"));
	EXPECT_EQ(ini.number("Output", "RetryDelay"), 1);
	// Only one of the pair was set: both take the computed canvas.
	ASSERT_TRUE(ini.has("Video", "BaseCY"));
	EXPECT_NE(ini.number("Video", "BaseCX"), 1600);
	EXPECT_EQ(config_get_uint(window()->ProfileConfig(), "Output", "RetryDelay"), 1u);
}

TEST_F(StartupWindowTest, TheProfileDrivesTheVideoAndAudioReset)
{
	initApp();
	const std::string dir = profile_dir_before_start(*app);
	ASSERT_TRUE(vto::test::writeFile(QString::fromStdString(dir + "/basic.ini"),
					 "[Video]\nBaseCX=1280\nBaseCY=720\nOutputCX=640\nOutputCY=360\n"
					 "FPSType=2\nFPSNum=50\nFPSDen=1\nColorFormat=i420\nColorSpace=601\n"
					 "ColorRange=full\nScaleType=LANCZOS\n"
					 "[Audio]\nSampleRate=44100\nChannelSetup=Mono\n"));
	// Nobody signs in here: the login window lets the start go on.
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	const bool initialized = app->OBSInit();
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
	ASSERT_TRUE(initialized);

	obs_video_info ovi = {};
	ASSERT_TRUE(obs_get_video_info(&ovi));
	EXPECT_EQ(ovi.base_width, 1280u);
	EXPECT_EQ(ovi.base_height, 720u);
	EXPECT_EQ(ovi.output_width, 640u);
	EXPECT_EQ(ovi.output_height, 360u);
	EXPECT_EQ(ovi.fps_num, 50u);
	EXPECT_EQ(ovi.fps_den, 1u);
	EXPECT_EQ(ovi.output_format, VIDEO_FORMAT_I420);
	EXPECT_EQ(ovi.colorspace, VIDEO_CS_601);
	EXPECT_EQ(ovi.range, VIDEO_RANGE_FULL);
	EXPECT_EQ(ovi.scale_type, OBS_SCALE_LANCZOS);
	obs_audio_info ai = {};
	ASSERT_TRUE(obs_get_audio_info(&ai));
	EXPECT_EQ(ai.samples_per_sec, 44100u);
	EXPECT_EQ(ai.speakers, SPEAKERS_MONO);

	// A canvas below 32 pixels is corrected on the next reset; the output keeps its size.
	config_set_uint(window()->ProfileConfig(), "Video", "BaseCX", 16);
	EXPECT_EQ(window()->ResetVideo(), OBS_VIDEO_SUCCESS);
	ASSERT_TRUE(obs_get_video_info(&ovi));
	EXPECT_EQ(ovi.base_width, 1920u);
	EXPECT_EQ(ovi.base_height, 1080u);
	EXPECT_EQ(ovi.output_width, 640u);
	EXPECT_EQ(config_get_uint(window()->ProfileConfig(), "Video", "BaseCX"), 1920u);
}

TEST_F(StartupWindowTest, AFailedProfileOpenStopsStartUpWithItsText)
{
	initApp();
	// A file where the profile folder should be.
	config_set_string(app->GlobalConfig(), "Basic", "ProfileDir", "blocked");
	const std::string dir = profile_dir_before_start(*app);
	ASSERT_TRUE(vto::test::writeFile(QString::fromStdString(dir), "not a folder"));
	try {
		// Nobody signs in here: the login window lets the start go on.
		VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
		app->OBSInit();
		VTOLoginMainView::setAnswerForTesting(std::nullopt);
		FAIL() << "start-up went on without a profile";
	} catch (const std::exception &e) {
		EXPECT_STREQ(e.what(), "Failed to load basic.ini");
	}
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].title, "Error");
	EXPECT_EQ(alerts[0].kind, "critical");
}

} // namespace
} // namespace startup_test

namespace startup_test {
namespace {

TEST_F(StartupWindowTest, GlobalAudioDevicesTakeTheirChannelsAndFreeNames)
{
	startWindow();
	const std::string input = OBSApp::InputAudioSourceId();

	// The description is taken: the device gets the next free name.
	OBSSourceAutoRelease taken = obs_source_create(input.c_str(), "Mic/Aux", nullptr, nullptr);
	OBSSourceAutoRelease taken2 = obs_source_create(input.c_str(), "Mic/Aux (2)", nullptr, nullptr);
	window()->ResetAudioDevice(input.c_str(), "default", "Mic/Aux", 3);
	OBSSourceAutoRelease device = obs_get_output_source(3);
	ASSERT_NE(device, nullptr);
	EXPECT_STREQ(obs_source_get_name(device), "Mic/Aux (3)");
	EXPECT_TRUE(obs_source_get_flags(device) & 8) << "the mark of a global device";
	OBSDataAutoRelease settings = obs_source_get_settings(device);
	EXPECT_STREQ(obs_data_get_string(settings, "device_id"), "default");

	// Another device on the same channel only changes the setting.
	window()->ResetAudioDevice(input.c_str(), "alsa_input.usb", "Other", 3);
	OBSSourceAutoRelease same = obs_get_output_source(3);
	EXPECT_EQ(same.Get(), device.Get());
	OBSDataAutoRelease changed = obs_source_get_settings(same);
	EXPECT_STREQ(obs_data_get_string(changed, "device_id"), "alsa_input.usb");

	window()->ResetAudioDevice(input.c_str(), "disabled", "Mic/Aux", 3);
	OBSSourceAutoRelease cleared = obs_get_output_source(3);
	EXPECT_EQ(cleared, nullptr);
	window()->ResetAudioDevice(input.c_str(), "disabled", "Mic/Aux", 4);
	OBSSourceAutoRelease empty = obs_get_output_source(4);
	EXPECT_EQ(empty, nullptr);
}

TEST_F(StartupWindowTest, OverlayColoursComeFromTheAccessibilitySettingsWhenOverridden)
{
	startWindow();
	config_t *global = app->GlobalConfig();
	EXPECT_EQ(window()->GetSelectGreenColor(), QColor(0, 255, 0, 255));
	EXPECT_EQ(window()->GetSelectBlueColor(), QColor(0, 127, 255, 255));

	config_set_bool(global, "Accessibility", "OverrideColors", true);
	config_set_int(global, "Accessibility", "SelectRed", 0x80332211); // 0xAABBGGRR
	config_set_int(global, "Accessibility", "SelectGreen", 0xFF00FF00);
	EXPECT_EQ(window()->GetSelectionColor(), QColor(0x11, 0x22, 0x33, 0x80));
	EXPECT_EQ(window()->GetSelectGreenColor(), QColor(0, 255, 0, 255));
	config_set_bool(global, "Accessibility", "OverrideColors", false);
}

// A module refused at start leaves the sources of its types in the user's
// data: libobs keeps a source of an unknown type with its settings, so the
// next save writes them back unchanged.
TEST_F(StartupWindowTest, SourcesOfATypeThatIsNotLoadedKeepTheirData)
{
	startWindow();
	OBSDataAutoRelease saved = obs_data_create_from_json(
		"{\"id\":\"velto_not_loaded_source\",\"versioned_id\":\"velto_not_loaded_source\","
		"\"name\":\"kept\",\"settings\":{\"url\":\"https://127.0.0.1/x\",\"width\":640}}");
	OBSSourceAutoRelease loaded = obs_load_source(saved);
	ASSERT_NE(loaded, nullptr);
	OBSDataAutoRelease again = obs_save_source(loaded);
	EXPECT_STREQ(obs_data_get_string(again, "id"), "velto_not_loaded_source");
	EXPECT_STREQ(obs_data_get_string(again, "name"), "kept");
	OBSDataAutoRelease settings = obs_data_get_obj(again, "settings");
	EXPECT_STREQ(obs_data_get_string(settings, "url"), "https://127.0.0.1/x");
	EXPECT_EQ(obs_data_get_int(settings, "width"), 640);
	obs_source_remove(loaded);
}

} // namespace
} // namespace startup_test

namespace startup_test {
namespace {

TEST_F(StartupWindowTest, WithDualOutputTheResetMakesTheVerticalCanvasFromTheProfile)
{
	startWindow();
	config_t *profile = window()->ProfileConfig();
	config_set_uint(profile, "Video", "BaseCXV", 720);
	config_set_uint(profile, "Video", "BaseCYV", 1280);
	config_set_uint(profile, "Video", "OutputCXV", 540);
	config_set_uint(profile, "Video", "OutputCYV", 960);
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));

	EXPECT_EQ(window()->ResetVideo(), OBS_VIDEO_SUCCESS);
	obs_video_info vertical = {};
	ASSERT_TRUE(vto_get_vertical_video_info(&vertical));
	EXPECT_EQ(vertical.base_width, 720u);
	EXPECT_EQ(vertical.base_height, 1280u);
	EXPECT_EQ(vertical.output_width, 540u);
	EXPECT_EQ(vertical.output_height, 960u);
	obs_video_info main = {};
	ASSERT_TRUE(obs_get_video_info(&main));
	EXPECT_EQ(vertical.fps_num, main.fps_num);

	// The vertical safe areas exist only when dual output was on at start-up.
	EXPECT_EQ(inspected()->actionSafeMarginV, nullptr);
	window()->InitPrimitives();
	EXPECT_NE(inspected()->actionSafeMarginV, nullptr);

	ASSERT_TRUE(vto_set_dual_output_on(false));
	EXPECT_EQ(window()->ResetVideo(), OBS_VIDEO_SUCCESS);
	EXPECT_FALSE(vto_get_vertical_video_info(&vertical));
}

} // namespace
} // namespace startup_test
