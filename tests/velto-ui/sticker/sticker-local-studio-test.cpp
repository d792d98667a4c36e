// The stickers of the local back end in a real main window, with real
// libobs and the studio's sticker module on the X server, as a user gets
// them: the reaction-sticker panel and the GIF picker list what the back end
// serves from the content the build made, a sticker picked there goes into
// the scene, and a recording shows it moving where it was drawn and no more
// once it is taken away; a damaged package fetched again gets the usual
// toast and leaves the sticker in the scene as it was.

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "collection-fixture.hpp"
#include "common/VTOToastMsgFrame.h"
#include "giphy/MovieLabel.h"
#include "giphy/VTOGiphyStickerView.h"
#include "giphy/giphy-test-support.hpp"
#include "locale.hpp"
#include "main/VTOBasic.h"
#include "plugin-modules.h"
#include "sticker/CategoryVeltoSticker.h"
#include "sticker/VTOStickerDataHandler.h"
#include "sticker/VTOThumbnailLabel.h"
#include "sticker/VTOVeltoSticker.h"

#include "velto-backend/backend.h"

#include <harness/frames.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libassetkit/assetkit.h>
#include <libobs-vto/private-data.h>
#include <obs-compat/obs-compat.h>
#include <obs.hpp>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr uint32_t k_canvas_cx = 640;
constexpr uint32_t k_canvas_cy = 360;
// The scene behind the stickers, and the colours they are drawn in.
const QColor k_background(32, 64, 192);
const QColor k_heart(0xff, 0x2d, 0x55);

class LocalStickerStudio : public VTOBasic {
public:
	void endStartup() { EndStartupDeferral(); }
	using OBSBasic::UndoStack;
};

// A copy of the content the build made, for a case that damages it.
QString copy_of_content()
{
	const QString from = vto::test::runDir() + "/data/velto-backend/content";
	const QString root = vto::test::makeTempDir("content");
	QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
	while (it.hasNext()) {
		const QString file = it.next();
		const QString target = root + file.mid(from.size());
		QDir().mkpath(QFileInfo(target).absolutePath());
		QFile::copy(file, target);
	}
	return root;
}

std::vector<obs_sceneitem_t *> items_of(obs_scene_t *scene, const char *id)
{
	struct Found {
		const char *id;
		std::vector<obs_sceneitem_t *> items;
	} found{id, {}};
	obs_scene_enum_items(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			auto *f = static_cast<Found *>(param);
			if (strcmp(obs_source_get_id(obs_sceneitem_get_source(item)), f->id) == 0)
				f->items.push_back(item);
			return true;
		},
		&found);
	return found.items;
}

struct Stopped {
	std::atomic<bool> done{false};
	static void onStop(void *data, calldata_t *) { static_cast<Stopped *>(data)->done = true; }
};

// What went out for about `frames` frames, recorded the way the studio
// records (x264 through the FFmpeg muxer), every third frame decoded.
QList<QImage> record(int frames)
{
	const QString path = vto::test::makeTempDir("recording") + "/stickers.mkv";
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "preset", "ultrafast");
	obs_data_set_int(settings, "bitrate", 3000);
	OBSEncoderAutoRelease video = obs_video_encoder_create("obs_x264", "sticker video", settings, nullptr);
	OBSEncoderAutoRelease audio = obs_audio_encoder_create("ffmpeg_aac", "sticker audio", nullptr, 0, nullptr);
	OBSDataAutoRelease outSettings = obs_data_create();
	obs_data_set_string(outSettings, "path", path.toUtf8().constData());
	OBSOutputAutoRelease output = obs_output_create("ffmpeg_muxer", "sticker recording", outSettings, nullptr);
	if (!video || !audio || !output)
		return {};
	obs_encoder_set_video(video, obs_get_video());
	obs_encoder_set_audio(audio, obs_get_audio());
	obs_output_set_video_encoder(output, video);
	obs_output_set_audio_encoder(output, audio, 0);
	Stopped stopped;
	signal_handler_connect(obs_output_get_signal_handler(output), "stop", Stopped::onStop, &stopped);
	if (!obs_output_start(output)) {
		signal_handler_disconnect(obs_output_get_signal_handler(output), "stop", Stopped::onStop, &stopped);
		return {};
	}
	std::atomic<int> seen{0};
	auto count = [](void *data, video_data *) { ++*static_cast<std::atomic<int> *>(data); };
	obs_add_raw_video_callback(nullptr, count, &seen);
	vto::test::waitUntil([&] { return seen >= frames; }, 30s);
	obs_remove_raw_video_callback(count, &seen);
	obs_output_stop(output);
	vto::test::waitUntil([&] { return stopped.done.load(); }, 60s);
	signal_handler_disconnect(obs_output_get_signal_handler(output), "stop", Stopped::onStop, &stopped);
	return vto::test::decodeFrames(path, 3);
}

// Whether some two of the frames differ in that part of the picture.
bool moves_in(const QList<QImage> &frames, const QRect &area)
{
	for (qsizetype i = 1; i < frames.size(); ++i)
		if (vto::test::differingShare(frames.first().copy(area), frames.at(i).copy(area)) > 0.01)
			return true;
	return false;
}

// The frames from the first that shows the colour there (the sticker's
// first picture takes some frames to be decoded).
QList<QImage> from_first_showing(const QList<QImage> &frames, const vto::test::Expected &expected)
{
	for (qsizetype i = 0; i < frames.size(); ++i)
		if (vto::test::mismatch(frames.at(i), {expected}, 40).empty())
			return frames.mid(i);
	return {};
}

class LocalStickersInTheStudio : public obsui_test::CollectionTest {
protected:
	LocalStickersInTheStudio()
	{
		canvasCx = k_canvas_cx;
		canvasCy = k_canvas_cy;
	}
	void SetUp() override
	{
		CollectionTest::SetUp();
		if (HasFatalFailure())
			return;
		for (const char *module : {"obs-ffmpeg", "obs-x264"})
			ASSERT_NE(vto::test::loadEngineModule(module), nullptr) << module;
		ASSERT_NE(vto::test::loadStudioModule("velto-sticker-source"), nullptr);
		vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::No); });
		user = vto::test::useCaseUserFolder();
		ASSERT_TRUE(
			QFile::copy(vto::test::sourcePath("backend/content/library/parts/Velto_Sticker_Reaction.json"),
				    mkpathFor(user + "/VeltoCast/resources/library/Library_Policy_PC/"
						     "Velto_Sticker_Reaction.json")));
		// The policy keeps the table it read first in the process: this case's
		// is read now, and the next case reads its own.
		VTOSyncServerManager::instance()->resetForTesting();
		vto::test::atCaseEnd([] { VTOSyncServerManager::instance()->resetForTesting(); });
		content = copy_of_content();
		backend.setContentRoot(content);
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(settings));
		vto::settings::useFile(settings);

		vto_declare_global_signals();
		auto *made = new LocalStickerStudio;
		main.reset(made);
		made->InitOBSCallbacks();
		made->endStartup();
		scene = obs_scene_create("Stage");
		OBSSourceAutoRelease back =
			colorSource("Back", 0xFF000000 | uint32_t(k_background.blue()) << 16 |
						    uint32_t(k_background.green()) << 8 | uint32_t(k_background.red()));
		OBSDataAutoRelease size = obs_data_create();
		obs_data_set_int(size, "width", k_canvas_cx);
		obs_data_set_int(size, "height", k_canvas_cy);
		obs_source_update(back, size);
		obs_scene_add(scene, back);
		studio().SetCurrentScene(OBSSource(obs_scene_get_source(scene)), true);
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				OBSSceneAutoRelease now = studio().GetCurrentScene();
				return now.Get() == scene.Get();
			},
			5s));
		// What a transition would put out: a test's window has none.
		obs_set_output_source(0, obs_scene_get_source(scene));
	}
	void TearDown() override
	{
		if (main)
			for (QWidget *window : {studio().veltoStickerWindow(), studio().giphyStickerWindow()})
				delete window;
		scene = nullptr;
		QThreadPool::globalInstance()->waitForDone(10000);
		CollectionTest::TearDown();
		vto::settings::useFile({});
		vto::alerts::clearHandler();
	}
	static QString mkpathFor(const QString &file)
	{
		QDir().mkpath(QFileInfo(file).absolutePath());
		return file;
	}
	LocalStickerStudio &studio() { return static_cast<LocalStickerStudio &>(window()); }

	QString user;
	QString content;
	vto::backend::Backend backend;
	OBSSceneAutoRelease scene;
};

TEST_F(LocalStickersInTheStudio, AReactionStickerFromThePanelMovesInTheRecordingAndGoesWithItsUndo)
{
	// The catalogue of this back end, not one an earlier case of the
	// process left.
	CategoryVeltoSticker::registerOnce();
	QSignalSpy loaded(&CategoryVeltoSticker::instance(), &CategoryVeltoSticker::finishLoadJson);
	vto::rsm::getResourceManager()->download(CategoryVeltoSticker::id());
	ASSERT_TRUE(vto::test::waitUntil([&] { return loaded.count() > 0; }, 15s));

	studio().OnSideBarButtonClicked(8);
	auto *panel = qobject_cast<VTOVeltoSticker *>(studio().veltoStickerWindow());
	ASSERT_NE(panel, nullptr);
	ASSERT_TRUE(vto::test::waitUntil([&] { return panel->CategoryGroupIds().size() == 5; }, 15s));
	EXPECT_EQ(panel->CategoryGroupIds(), QStringList({"All", "Recent", "Hearts", "Stars", "RandomTouch"}));
	EXPECT_EQ(panel->CategoryText("RandomTouch"), "Popping");
	// Stickers used by earlier cases of the process may open it on Recent.
	for (QAbstractButton *button : panel->CategoryBar()->findChildren<QAbstractButton *>("veltoStickerCategoryBtn"))
		if (button->property("groupId").toString() == "All")
			button->click();
	ASSERT_EQ(panel->CurrentGroupId(), "All");
	ASSERT_TRUE(vto::test::waitUntil([&] { return panel->CurrentLabels().size() == 9; }, 15s));
	VTOThumbnailLabel *heartbeat = nullptr;
	for (VTOThumbnailLabel *label : panel->CurrentLabels())
		if (label->property("stickerData").value<StickerData>().id == "STICKER_101")
			heartbeat = label;
	ASSERT_NE(heartbeat, nullptr);
	EXPECT_TRUE(vto::test::waitUntil([&] { return !heartbeat->Pixmap().isNull(); }, 10s)) << "its thumbnail";

	heartbeat->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return items_of(scene, "velto_sticker_reaction").size() == 1; }, 60s));
	obs_source_t *sticker = obs_sceneitem_get_source(items_of(scene, "velto_sticker_reaction").front());
	ASSERT_TRUE(vto::test::waitUntil([&] { return obs_source_get_width(sticker) == 1920; }, 15s));
	EXPECT_EQ(obs_source_get_height(sticker), 1080u);
	// Fitted to the canvas once it knows its size.
	obs_transform_info info = {};
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			obs_sceneitem_get_info2(items_of(scene, "velto_sticker_reaction").front(), &info);
			return std::abs(info.scale.x - float(k_canvas_cx) / 1920.0f) < 0.001f;
		},
		5s));

	// The heart of "Heartbeat" beats at 0.78 / 0.66 of the canvas, drawn
	// over the scene, which shows through everywhere else.
	const QPoint heart(int(0.78 * k_canvas_cx), int(0.66 * k_canvas_cy));
	const vto::test::Expected onHeart{QRect(heart - QPoint(3, 3), QSize(7, 7)), k_heart};
	const vto::test::Expected behind{QRect(40, 40, 40, 40), k_background};
	const QList<QImage> frames = from_first_showing(record(75), onHeart);
	ASSERT_GE(frames.size(), 12) << "the heart never showed, or too late";
	EXPECT_EQ(vto::test::firstMismatch(frames, {onHeart, behind}, 40), "");
	EXPECT_TRUE(moves_in(frames, QRect(heart - QPoint(80, 80), QSize(160, 160)))) << "it beats";

	// Fetched again from a damaged copy: the usual toast, and the sticker
	// in the scene keeps the files it plays.
	OBSDataAutoRelease priv = obs_source_get_private_settings(sticker);
	const QString video = QString::fromUtf8(obs_data_get_string(priv, "landscapeVideo"));
	ASSERT_TRUE(QFileInfo(video).isFile());
	const QString zip = content + "/files/stickers/reaction/STICKER_101.zip";
	QByteArray bytes = vto::test::readFile(zip);
	for (int i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
		bytes[i] = char(~bytes[i]);
	ASSERT_TRUE(vto::test::writeFile(zip, bytes));
	ASSERT_TRUE(vto::test::waitUntil([&] { return !heartbeat->loading; }, 10s));
	heartbeat->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return panel->Toast() && panel->Toast()->isVisible(); }, 30s));
	EXPECT_EQ(panel->Toast()->GetMessage(), lookup_text("main.giphy.network.download.faild"));
	EXPECT_EQ(items_of(scene, "velto_sticker_reaction").size(), 1u);
	EXPECT_TRUE(QFileInfo(video).isFile());
	panel->hide();

	// One undo takes it away: the scene alone goes out.
	sticker = nullptr;
	studio().UndoStack().undo();
	ASSERT_TRUE(vto::test::waitUntil([&] { return items_of(scene, "velto_sticker_reaction").empty(); }, 5s));
	const QList<QImage> after = record(30);
	ASSERT_FALSE(after.isEmpty());
	EXPECT_EQ(vto::test::firstMismatch(after.mid(2), {{onHeart.area, k_background}, behind}, 24), "");
}

TEST_F(LocalStickersInTheStudio, AGifStickerFromThePickerMovesInTheRecordingAndGoesWithItsUndo)
{
	studio().OnSideBarButtonClicked(2);
	auto *picker = qobject_cast<VTOGiphyStickerView *>(studio().giphyStickerWindow());
	ASSERT_NE(picker, nullptr);
	ASSERT_TRUE(vto::test::waitUntil([&] { return picker->TrendingLabels().size() >= 8; }, 15s));
	MovieLabel *love = picker->TrendingLabels().first();
	ASSERT_EQ(love->StickerData().id, "velto-love");
	EXPECT_TRUE(vto::test::waitUntil([&] { return love->FrameCount() > 1; }, 10s)) << "its preview plays";

	QTest::mouseClick(love, Qt::LeftButton);
	ASSERT_TRUE(vto::test::waitUntil([&] { return items_of(scene, "velto_sticker_source").size() == 1; }, 30s));
	obs_source_t *sticker = obs_sceneitem_get_source(items_of(scene, "velto_sticker_source").front());
	ASSERT_TRUE(vto::test::waitUntil([&] { return obs_source_get_width(sticker) == 320; }, 15s));

	// At its own size in the top left corner: the heart in the middle, the
	// scene through its see-through corner and beside it.
	const vto::test::Expected onHeart{QRect(156, 146, 8, 8), k_heart};
	const vto::test::Expected corner{QRect(292, 4, 20, 16), k_background};
	const vto::test::Expected beside{QRect(480, 40, 60, 60), k_background};
	const QList<QImage> frames = from_first_showing(record(60), onHeart);
	ASSERT_GE(frames.size(), 10) << "the heart never showed, or too late";
	EXPECT_EQ(vto::test::firstMismatch(frames, {onHeart, corner, beside}, 40), "");
	EXPECT_TRUE(moves_in(frames, QRect(30, 20, 260, 260))) << "it beats";

	sticker = nullptr;
	picker->hide();
	studio().UndoStack().undo();
	ASSERT_TRUE(vto::test::waitUntil([&] { return items_of(scene, "velto_sticker_source").empty(); }, 5s));
	const QList<QImage> after = record(30);
	ASSERT_FALSE(after.isEmpty());
	EXPECT_EQ(vto::test::firstMismatch(after.mid(2), {{onHeart.area, k_background}, beside}, 24), "");
}

} // namespace
