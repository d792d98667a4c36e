// Screenshots of the main window with the real engine: the files in the
// profile's recording folder, read back as PNG or by libjxr's own decoder,
// and what the studio tells about them (toast, last path, event 40).

#include "outputs-fixture.hpp"

#include "frame-app.hpp"
#include "journal-records.hpp"
#include "locale.hpp"
#include "screenshot-obj.hpp"

#include <harness/test-env.h>
#include <host-api/toast.h>
#include <libobs-vto/vertical-canvas.h>

#include <graphics/vec4.h>
#include <obs-frontend-api.h>

#include <QAction>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPointer>

#include <atomic>
#include <cmath>
#include <thread>

#include "../platform/jxr-read.hpp"

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

constexpr const char *k_extendedType = "vto_test_extended_color";
constexpr uint32_t k_extendedCx = 64;
constexpr uint32_t k_extendedCy = 36;
// Linear light beyond SDR white, in the ratios 8 : 2 : 1.
constexpr float k_extendedRgb[3] = {2.0f, 0.5f, 0.25f};

// A source whose frames are extended-range linear light.
void register_extended_source()
{
	obs_source_info info = {};
	info.id = k_extendedType;
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_CUSTOM_DRAW;
	info.get_name = [](void *) { return "Extended colour"; };
	info.create = [](obs_data_t *, obs_source_t *source) -> void * { return source; };
	info.destroy = [](void *) {};
	info.get_width = [](void *) { return k_extendedCx; };
	info.get_height = [](void *) { return k_extendedCy; };
	info.video_get_color_space = [](void *, size_t, const gs_color_space *) { return GS_CS_709_EXTENDED; };
	info.video_render = [](void *, gs_effect_t *) {
		gs_effect_t *solid = obs_get_base_effect(OBS_EFFECT_SOLID);
		vec4 colour;
		vec4_set(&colour, k_extendedRgb[0], k_extendedRgb[1], k_extendedRgb[2], 1.0f);
		gs_effect_set_vec4(gs_effect_get_param_by_name(solid, "color"), &colour);
		while (gs_effect_loop(solid, "Solid"))
			gs_draw_sprite(nullptr, 0, k_extendedCx, k_extendedCy);
	};
	obs_register_source(&info);
}

class ScreenshotTest : public OutputsEngineTest {
protected:
	void registerTypesBeforeModules() override { register_extended_source(); }

	void SetUp() override
	{
		// The application object of the program, with the shipped texts.
		ASSERT_TRUE(frame_test::freshAppWithTexts());
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("shot-logs")));
		OutputsEngineTest::SetUp();
		if (HasFatalFailure())
			return;
		frame_test::frameApp().setMainWindow(window.get());
		// As the studio sets them when it resets video: extended-range
		// content is scaled by the SDR white level.
		obs_set_video_levels(300.0f, 1000.0f);
		vto::toasts::Presenter presenter;
		presenter.show = [this](const vto::toasts::ToastRequest &request) { toasts.push_back(request); };
		vto::toasts::setPresenter(presenter);
		obs_frontend_add_event_callback(recordEvent, this);
		// Start-up is over: front-end events pass from now on.
		window->DeferSaveEnd();
		// The program has drawn the scene.
		ASSERT_TRUE(waitForTicks(3));
	}

	void TearDown() override
	{
		obs_frontend_remove_event_callback(recordEvent, this);
		vto::toasts::clearPresenter();
		frame_test::frameApp().setMainWindow(nullptr);
		OutputsEngineTest::TearDown();
	}

	// `count` more engine ticks (each one a rendered frame).
	static bool waitForTicks(int count)
	{
		std::atomic<int> ticks{0};
		auto onTick = [](void *param, float) { ++*static_cast<std::atomic<int> *>(param); };
		obs_add_tick_callback(onTick, &ticks);
		const bool ticked = vto::test::waitUntil([&] { return ticks.load() >= count; }, 10s);
		obs_remove_tick_callback(onTick, &ticks);
		return ticked;
	}

	static void recordEvent(obs_frontend_event event, void *data)
	{
		if (event == OBS_FRONTEND_EVENT_SCREENSHOT_TAKEN)
			++static_cast<ScreenshotTest *>(data)->shotEvents;
	}

	// The shot in progress has been deleted (written or not).
	bool waitForShotEnd() const
	{
		return vto::test::waitUntil([this] { return !window->ScreenshotInProgress(); }, 15s);
	}

	static QStringList filesIn(const QString &folder)
	{
		QStringList paths;
		for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files))
			paths << info.absoluteFilePath();
		return paths;
	}

	static std::string lastScreenshotOfTheApi()
	{
		char *path = obs_frontend_get_last_screenshot();
		std::string text = path ? path : "";
		bfree(path);
		return text;
	}

	static bool logged(const std::string &prefix)
	{
		return vto::test::indexOfMessageStartingWith(vto::test::journalRecords(), prefix) >= 0;
	}

	OBSSourceAutoRelease colorSource() const { return obs_get_source_by_name("color"); }

	std::vector<vto::toasts::ToastRequest> toasts;
	int shotEvents = 0;
};

// 0xFF3060C0 in libobs' ABGR order.
const QColor k_sceneColour(0xC0, 0x60, 0x30);

bool all_pixels_near(const QImage &image, const QColor &colour)
{
	for (int y = 0; y < image.height(); ++y)
		for (int x = 0; x < image.width(); ++x) {
			const QColor seen = image.pixelColor(x, y);
			if (std::abs(seen.red() - colour.red()) > 1 || std::abs(seen.green() - colour.green()) > 1 ||
			    std::abs(seen.blue() - colour.blue()) > 1)
				return false;
		}
	return true;
}

TEST_F(ScreenshotTest, TheProgramIsAPngAtTheBaseSizeThatIsToldOnceWritten)
{
	struct Case {
		const char *what;
		std::function<void()> request;
	};
	const Case cases[] = {
		{"the output (hotkey, preview menu, plug-ins)", [&] { window->Screenshot(); }},
		// Outside studio mode the program view shows the output.
		{"the program view's menu entry", [&] { window->ScreenshotProgram(); }},
	};
	int shots = 0;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const QString folder = vto::test::makeTempDir("shots");
		set("SimpleOutput", "FilePath", folder.toUtf8().constData());
		c.request();
		ASSERT_TRUE(waitForShotEnd());
		++shots;

		const QStringList files = filesIn(folder);
		ASSERT_EQ(files.size(), 1) << files.join(", ").toStdString();
		const QString path = files.first();
		EXPECT_TRUE(QFileInfo(path).fileName().startsWith("Screenshot rec ")) << path.toStdString();
		EXPECT_TRUE(path.endsWith(".png")) << path.toStdString();
		const QImage image(path, "PNG");
		EXPECT_EQ(image.size(), QSize(int(kCx), int(kCy)));
		EXPECT_TRUE(all_pixels_near(image, k_sceneColour)) << image.pixelColor(10, 10).name().toStdString();

		EXPECT_EQ(shotEvents, shots);
		ASSERT_EQ(toasts.size(), size_t(shots));
		EXPECT_EQ(int(toasts.back().type), 3);
		EXPECT_EQ(toasts.back().autoCloseMs, 5000);
		EXPECT_EQ(toasts.back().message, QStringLiteral("Screenshot saved to '%1'").arg(path));
		EXPECT_EQ(window->LastScreenshotPath(), path.toStdString());
		EXPECT_EQ(lastScreenshotOfTheApi(), path.toStdString());
		EXPECT_TRUE(logged(QStringLiteral("Saved screenshot to '%1'").arg(path).toStdString()));
	}
}

TEST_F(ScreenshotTest, TheFolderAndNameFollowTheOutputMode)
{
	struct Case {
		const char *mode;
		const char *recType;
		const char *folderKey;
		bool noSpace;
	};
	const Case cases[] = {
		{"Simple", nullptr, "FilePath", false},
		{"Advanced", "Standard", "RecFilePath", true},
		{"Advanced", "FFmpeg", "FFFilePath", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.folderKey);
		const QString folder = vto::test::makeTempDir(c.folderKey);
		set("Output", "Mode", c.mode);
		if (c.recType)
			set("AdvOut", "RecType", c.recType);
		// The folder of the other keys is one the shot must not use.
		const QString decoy = vto::test::makeTempDir("decoy");
		for (const char *key : {"RecFilePath", "FFFilePath"})
			set("AdvOut", key, decoy.toUtf8().constData());
		set("SimpleOutput", "FilePath", decoy.toUtf8().constData());
		set(std::strcmp(c.folderKey, "FilePath") == 0 ? "SimpleOutput" : "AdvOut", c.folderKey,
		    folder.toUtf8().constData());
		config_set_bool(profile, "SimpleOutput", "FileNameWithoutSpace", c.noSpace);

		window->Screenshot();
		ASSERT_TRUE(waitForShotEnd());
		const QStringList files = filesIn(folder);
		ASSERT_EQ(files.size(), 1);
		EXPECT_TRUE(filesIn(decoy).isEmpty());
		const QString name = QFileInfo(files.first()).fileName();
		EXPECT_EQ(name.contains(' '), !c.noSpace) << name.toStdString();
		EXPECT_TRUE(name.startsWith(c.noSpace ? "Screenshot_rec_" : "Screenshot rec ")) << name.toStdString();
	}
}

TEST_F(ScreenshotTest, AVerticalShotHasTheVerticalCanvasSizeAndPicture)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, kCy, kCx));
	OBSSourceAutoRelease color = colorSource();
	// The vertical twin sits at the canvas's top: its upper part shows the
	// colour, the rest is empty.
	ASSERT_NE(vto_vertical_scene_add(scene, color), nullptr);
	window->SetScene(scene);

	struct Case {
		const char *what;
		std::function<void()> request;
	};
	QAction fromVerticalPreview;
	fromVerticalPreview.setProperty("isVerticalPreview", true);
	QObject::connect(&fromVerticalPreview, &QAction::triggered, window.get(), &OBSBasic::ScreenshotScene);
	const Case cases[] = {
		{"the scene from the vertical preview's menu", [&] { fromVerticalPreview.trigger(); }},
		{"the vertical output", [&] { window->Screenshot(nullptr, true); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const QString folder = vto::test::makeTempDir("vertical");
		set("SimpleOutput", "FilePath", folder.toUtf8().constData());
		ASSERT_TRUE(waitForTicks(3));
		c.request();
		ASSERT_TRUE(waitForShotEnd());
		const QStringList files = filesIn(folder);
		ASSERT_EQ(files.size(), 1);
		const QImage image(files.first(), "PNG");
		ASSERT_EQ(image.size(), QSize(int(kCy), int(kCx)));
		EXPECT_TRUE(all_pixels_near(image.copy(0, 0, int(kCy), int(kCy)), k_sceneColour))
			<< image.pixelColor(10, 10).name().toStdString();
		EXPECT_TRUE(all_pixels_near(image.copy(0, int(kCy) + 2, int(kCy), int(kCx - kCy) - 2), Qt::black))
			<< image.pixelColor(10, int(kCx) - 10).name().toStdString();
	}
}

TEST_F(ScreenshotTest, AZeroSizedSourceIsRefusedWithoutFileOrNotice)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_int(settings, "width", 0);
	obs_data_set_int(settings, "height", 0);
	OBSSourceAutoRelease empty = obs_source_create("color_source", "zero sized", settings, nullptr);
	window->Screenshot(OBSSource(empty.Get()));
	ASSERT_TRUE(waitForShotEnd());
	EXPECT_TRUE(logged("Cannot screenshot, invalid target size"));
	EXPECT_TRUE(filesIn(recordFolder).isEmpty());
	EXPECT_EQ(shotEvents, 0);
	EXPECT_TRUE(toasts.empty());
	EXPECT_EQ(window->LastScreenshotPath(), "");

	// The refusal ends the shot: the next one is taken.
	window->Screenshot();
	ASSERT_TRUE(waitForShotEnd());
	EXPECT_EQ(filesIn(recordFolder).size(), 1);
}

TEST_F(ScreenshotTest, ASecondRequestWhileOneIsBusyIsRefused)
{
	window->Screenshot();
	ASSERT_TRUE(window->ScreenshotInProgress());
	window->Screenshot();
	EXPECT_TRUE(logged("Cannot take new screenshot, screenshot currently in progress"));
	ASSERT_TRUE(waitForShotEnd());
	EXPECT_EQ(filesIn(recordFolder).size(), 1);
	EXPECT_EQ(shotEvents, 1);
}

// A save that fails tells nothing but the log: no toast, no event 40, and
// the last screenshot stays the one written before.
TEST_F(ScreenshotTest, AFailedSaveIsLoggedAndAnnouncesNothing)
{
	window->Screenshot();
	ASSERT_TRUE(waitForShotEnd());
	ASSERT_EQ(shotEvents, 1);
	const std::string before = window->LastScreenshotPath();
	ASSERT_FALSE(before.empty());

	struct Case {
		const char *what;
		QString folder;
		const char *logged;
	};
	const Case cases[] = {
		{"a folder that does not exist", recordFolder + "/missing",
		 "Could not save screenshot: the recording folder cannot be used"},
		// Opens as a folder, takes no files, not even root's.
		{"a folder that takes no files", "/proc", "Could not save screenshot to '/proc/"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		set("SimpleOutput", "FilePath", c.folder.toUtf8().constData());
		window->Screenshot();
		ASSERT_TRUE(waitForShotEnd());
		EXPECT_TRUE(logged(c.logged));
		EXPECT_EQ(shotEvents, 1);
		EXPECT_EQ(toasts.size(), 1u);
		EXPECT_EQ(window->LastScreenshotPath(), before);
		EXPECT_EQ(lastScreenshotOfTheApi(), before);
	}
	EXPECT_FALSE(QFileInfo::exists(recordFolder + "/missing"));
}

TEST_F(ScreenshotTest, ASelectedSourceShotWithoutSelectionOnlyLogs)
{
	window->ScreenshotSelectedSource();
	EXPECT_FALSE(window->ScreenshotInProgress());
	EXPECT_TRUE(logged("Could not take a source screenshot: no source selected"));
}

// The camera snapshot's way: the file without the studio's notices.
TEST_F(ScreenshotTest, AShotWithoutNoticeWritesTheFileAndTellsOnlyItsListener)
{
	QPointer<ScreenshotObj> shot = new ScreenshotObj(nullptr);
	shot->mainWindow = window.get();
	QString finished;
	QObject::connect(shot, &ScreenshotObj::Finished, [&](const QString &path) { finished = path; });
	shot->Begin(false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !shot; }, 15s)) << "the shot deletes itself";

	const QStringList files = filesIn(recordFolder);
	ASSERT_EQ(files.size(), 1);
	EXPECT_EQ(finished, files.first());
	EXPECT_EQ(shotEvents, 0);
	EXPECT_TRUE(toasts.empty());
	EXPECT_EQ(window->LastScreenshotPath(), "");
}

TEST_F(ScreenshotTest, AnExtendedRangeSourceGivesAJpegXrFileOfHalfFloats)
{
	OBSSourceAutoRelease extended = obs_source_create(k_extendedType, "extended", nullptr, nullptr);
	ASSERT_TRUE(extended);
	window->Screenshot(OBSSource(extended.Get()));
	ASSERT_TRUE(waitForShotEnd());

	const QStringList files = filesIn(recordFolder);
	ASSERT_EQ(files.size(), 1);
	ASSERT_TRUE(files.first().endsWith(".jxr")) << files.first().toStdString();
	EXPECT_EQ(shotEvents, 1);
	EXPECT_EQ(window->LastScreenshotPath(), files.first().toStdString());

	const jxr_test::JxrImage image = jxr_test::readJxr(files.first().toStdString());
	ASSERT_TRUE(image.read);
	EXPECT_TRUE(image.rgbaHalf);
	ASSERT_EQ(image.width, int(k_extendedCx));
	ASSERT_EQ(image.height, int(k_extendedCy));
	// libobs may scale linear light between the two extended spaces; the
	// ratios of the channels and the range past 1.0 stay.
	int wrong = 0;
	for (size_t i = 0; i < image.pixels.size(); i += 8) {
		uint16_t half[4];
		std::memcpy(half, &image.pixels[i], sizeof half);
		const float r = jxr_test::halfToFloat(half[0]), g = jxr_test::halfToFloat(half[1]),
			    b = jxr_test::halfToFloat(half[2]), a = jxr_test::halfToFloat(half[3]);
		const bool right =
			r > 1.0f && std::abs(r / g - 4.0f) < 0.05f && std::abs(g / b - 2.0f) < 0.03f && a == 1.0f;
		if (!right && wrong++ == 0)
			ADD_FAILURE() << "pixel " << i / 8 << ": " << r << " " << g << " " << b << " " << a;
	}
	EXPECT_EQ(wrong, 0);
}

// Holds the engine's tick loop before the shot's own tick, once the shot has
// made its pictures, until the case deletes the shot; then reports whether
// the pictures went while that tick was still to come.
class TickGate {
public:
	explicit TickGate(ScreenshotObj *shot) : shot(shot) { obs_add_tick_callback(&TickGate::tick, this); }
	~TickGate() { obs_remove_tick_callback(&TickGate::tick, this); }
	bool waitHeld()
	{
		return vto::test::waitUntil([this] { return held.load(); }, 10s);
	}
	void deleteShot()
	{
		deleting = true;
		delete shot;
	}
	std::atomic<bool> destroyedBeforeTick{false};

private:
	static void tick(void *param, float)
	{
		auto *self = static_cast<TickGate *>(param);
		if (self->done || self->shot->stage < 1 || self->shot->stage > 2)
			return;
		self->held = true;
		const auto until = std::chrono::steady_clock::now() + 10s;
		while (!self->deleting && std::chrono::steady_clock::now() < until)
			std::this_thread::yield();
		// The shot's destructor runs on the UI thread meanwhile; its
		// memory stays while this loop lasts. A second is enough for a
		// destructor that does not wait for the loop to reach its pictures.
		const auto watch = std::chrono::steady_clock::now() + 1s;
		while (std::chrono::steady_clock::now() < watch && !self->destroyedBeforeTick) {
			if (!self->shot->texrender || !self->shot->stagesurf)
				self->destroyedBeforeTick = true;
			std::this_thread::yield();
		}
		self->done = true;
	}
	ScreenshotObj *shot;
	std::atomic<bool> held{false}, deleting{false}, done{false};
};

// A shot deleted while the engine is ticking it (the camera dialog closed
// right after its countdown) keeps its pictures until no tick of it can
// come: a tick drawing into pictures already destroyed reads freed memory.
TEST_F(ScreenshotTest, ADeletedShotKeepsItsPicturesWhileItsTickMayStillCome)
{
	auto *shot = new ScreenshotObj(nullptr);
	shot->Begin(false);
	TickGate gate(shot);
	ASSERT_TRUE(gate.waitHeld()) << "the shot ended before the gate held the engine's loop";
	gate.deleteShot();
	EXPECT_FALSE(gate.destroyedBeforeTick) << "the shot's pictures went while its tick was still to come";
}

} // namespace
} // namespace outputs_test
