// A reaction sticker picked in the panel of a real main window, with real
// libobs and the studio's sticker module on the X server: the sticker
// becomes a looping source of the current scene, and the canvas draws it,
// its see-through band letting the scene show through.

#include "collection-fixture.hpp"
#include "giphy/giphy-test-support.hpp"
#include "main/VTOBasic.h"
#include "plugin-modules.h"
#include "sticker-test-support.hpp"
#include "sticker/CategoryVeltoSticker.h"
#include "sticker/VTOThumbnailLabel.h"
#include "sticker/VTOVeltoSticker.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/private-data.h>

#include <obs-compat/obs-compat.h>
#include <obs.hpp>

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// EndStartupDeferral and UndoStack are out of a test's reach in the base classes, so this subclass
// passes the first on and re-exports the second. The window has to be created as this type,
// because studio() casts it down statically.
class ReactionStudio : public VTOBasic {
public:
	void endStartup() { EndStartupDeferral(); }
	using OBSBasic::UndoStack;
};

// Names of the scene's items in the order libobs enumerates them. The tests use the count to see a
// sticker arrive or leave, and the name to look the item up.
std::vector<std::string> reaction_item_names(obs_scene_t *scene)
{
	std::vector<std::string> names;
	obs_scene_enum_items(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			static_cast<std::vector<std::string> *>(param)->push_back(
				obs_source_get_name(obs_sceneitem_get_source(item)));
			// Returning false here would end the enumeration after the first item.
			return true;
		},
		&names);
	return names;
}

// One RGBA pixel as read back, 0 to 255 a channel. dark() leaves alpha out: the target is cleared
// to transparent black, so a spot where nothing was drawn reads 0,0,0,0 and counts as dark.
struct CanvasPixel {
	uint8_t r, g, b, a;
	bool dark() const { return r < 16 && g < 16 && b < 16; }
};

// What the canvas shows at those points: the main window's current scene
// drawn at the canvas size and read back (the window of a test has no
// transition on the program output).
std::optional<std::vector<CanvasPixel>> canvas_pixels(OBSBasic &window, const std::vector<QPoint> &points)
{
	obs_video_info ovi = {};
	// Holds its own reference until the function returns, so the source taken from it stays valid
	// while it is drawn.
	OBSSceneAutoRelease current = window.GetCurrentScene();
	obs_source_t *output = current ? obs_scene_get_source(current) : nullptr;
	if (!obs_get_video_info(&ovi) || !output)
		return std::nullopt;
	std::optional<std::vector<CanvasPixel>> pixels;
	// The gs_ calls below need the graphics context, and libobs's render thread waits for it
	// meanwhile. The single exit after this point makes sure it is left again.
	obs_enter_graphics();
	gs_texrender_t *render = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
	gs_stagesurf_t *stage = gs_stagesurface_create(ovi.base_width, ovi.base_height, GS_RGBA);
	if (render && stage && gs_texrender_begin(render, ovi.base_width, ovi.base_height)) {
		vec4 clear;
		vec4_zero(&clear);
		gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
		// One unit is one canvas pixel, so the points asked for can be used as texture coordinates
		// without scaling.
		gs_ortho(0.0f, float(ovi.base_width), 0.0f, float(ovi.base_height), -100.0f, 100.0f);
		gs_blend_state_push();
		gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
		obs_source_video_render(output);
		gs_blend_state_pop();
		gs_texrender_end(render);
		// A texture on the GPU can't be read directly. It is copied to the staging surface once
		// rendering has ended, and that surface is then mapped into memory.
		gs_stage_texture(stage, gs_texrender_get_texture(render));
		uint8_t *data = nullptr;
		uint32_t linesize = 0;
		if (gs_stagesurface_map(stage, &data, &linesize)) {
			std::vector<CanvasPixel> read;
			for (const QPoint &p : points) {
				// Rows are linesize bytes apart, which may be more than width times 4 because of
				// padding. Point (10, 2) with a linesize of 2560 is at byte 2 * 2560 + 10 * 4 =
				// 5160. The points must lie inside the canvas.
				const uint8_t *px = data + p.y() * linesize + p.x() * 4;
				read.push_back({px[0], px[1], px[2], px[3]});
			}
			pixels = read;
			gs_stagesurface_unmap(stage);
		}
	}
	gs_stagesurface_destroy(stage);
	gs_texrender_destroy(render);
	obs_leave_graphics();
	return pixels;
}

class ReactionMainWindowTest : public obsui_test::CollectionTest {
protected:
	void SetUp() override
	{
		CollectionTest::SetUp();
		// A failed ASSERT in the base SetUp only returns from that function, so it has to be
		// looked for here before going on.
		if (HasFatalFailure())
			return;
		ASSERT_NE(vto::test::loadStudioModule("velto-sticker-source"), nullptr);
		ASSERT_NE(vto::test::loadEngineModule("obs-ffmpeg"), nullptr);
		vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::No); });
		user = vto::test::useCaseUserFolder();
		ASSERT_GT(server.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(
			settings, QStringLiteral("[resources]\nlist_url=%1/list\n").arg(server.baseUrl()).toUtf8()));
		// Set before the window is made, so that whatever it asks of the service goes to the local
		// server.
		vto::settings::useFile(settings);
		vto_declare_global_signals();
		auto *made = new ReactionStudio;
		main.reset(made);
		made->InitOBSCallbacks();
		made->endStartup();
		scene = obs_scene_create("Main");
		studio().SetCurrentScene(OBSSource(obs_scene_get_source(scene)), true);
		// The test looks for the sticker in this scene, so it must be the current one before
		// anything is picked.
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				OBSSceneAutoRelease now = studio().GetCurrentScene();
				return now.Get() == scene.Get();
			},
			5s));
	}
	void TearDown() override
	{
		// The fixture's reference goes before the base class takes the window and libobs down.
		// Background tasks then get up to five seconds to end while the window still exists.
		scene = nullptr;
		QThreadPool::globalInstance()->waitForDone(5000);
		CollectionTest::TearDown();
		vto::settings::useFile({});
		vto::alerts::clearHandler();
	}
	ReactionStudio &studio() { return static_cast<ReactionStudio &>(window()); }

	QString user;
	vto::test::LocalHttpServer server;
	OBSSceneAutoRelease scene;
};

TEST_F(ReactionMainWindowTest, AStickerPickedInThePanelLoopsInTheSceneAndTheCanvasDrawsIt)
{
	// One landscape folder at 10 frames a second and no portrait one, yet both video keys are
	// expected to name a file further down.
	ASSERT_TRUE(vto::test::serveStickerPackage(
		server, "wave", {QJsonObject{{"resourceDirectory", "land"}, {"fps", 10}, {"orientation", "LANDSCAPE"}}},
		{"land"}));
	vto::test::serveStickerCatalogue(
		server,
		{QJsonObject{{"itemId", "w1"}, {"version", 4}, {"resourceUrl", server.baseUrl() + "/pkg/wave.zip"}}});
	CategoryVeltoSticker::registerOnce();
	// The spy is connected before the download is asked for, so a quick answer can't be missed.
	QSignalSpy loaded(&CategoryVeltoSticker::instance(), &CategoryVeltoSticker::finishLoadJson);
	vto::rsm::getResourceManager()->download(CategoryVeltoSticker::id());
	ASSERT_TRUE(vto::test::waitUntil([&] { return loaded.count() > 0; }, 10s));

	// Side-bar button 8 opens the panel.
	studio().OnSideBarButtonClicked(8);
	auto *panel = qobject_cast<VTOVeltoSticker *>(studio().veltoStickerWindow());
	ASSERT_NE(panel, nullptr);
	ASSERT_TRUE(vto::test::waitUntil([&] { return panel->CurrentLabels().size() == 1; }, 10s));
	panel->CurrentLabels().first()->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return reaction_item_names(scene).size() == 1; }, 30s));

	// Borrowed pointers: neither the item nor its source is released here, and both are good only
	// as long as the item stays in the scene.
	obs_sceneitem_t *item = obs_scene_find_source(scene, reaction_item_names(scene)[0].c_str());
	obs_source_t *sticker = obs_sceneitem_get_source(item);
	ASSERT_STREQ(obs_source_get_id(sticker), "velto_sticker_reaction");
	OBSDataAutoRelease settings = obs_source_get_settings(sticker);
	EXPECT_TRUE(obs_data_get_bool(settings, "loop"));
	OBSDataAutoRelease priv = obs_source_get_private_settings(sticker);
	for (const char *key : {"landscapeVideo", "portraitVideo"})
		EXPECT_TRUE(QFileInfo(QString::fromUtf8(obs_data_get_string(priv, key))).isFile()) << key;
	for (const char *key : {"landscapeImage", "portraitImage", "resourceUrl"})
		EXPECT_TRUE(obs_data_has_user_value(priv, key)) << key;
	EXPECT_STREQ(obs_data_get_string(priv, "resourceId"), "w1");
	EXPECT_STREQ(obs_data_get_string(priv, "category"), "Touch");
	EXPECT_EQ(obs_data_get_int(priv, "version"), 4);

	// The canvas: the frames' opaque part is drawn, their see-through left
	// band (8 of 32 pixels) shows the empty scene behind.
	ASSERT_TRUE(vto::test::waitUntil([&] { return obs_source_get_width(sticker) == 32; }, 15s));
	obs_video_info ovi = {};
	ASSERT_TRUE(obs_get_video_info(&ovi));
	obs_transform_info info = {};
	// The item is placed once the source knows its size.
	vto::test::waitUntil(
		[&] {
			// The result of this wait is not checked: an item that stays at 0,0 only costs the
			// three seconds, and the sums below work for that position too.
			obs_sceneitem_get_info2(item, &info);
			return info.pos.x != 0.0f || info.pos.y != 0.0f;
		},
		3s);
	const float scale = info.scale.x;
	// Without the left or top flag the position is taken as the centre, half of 32 pixels in. With
	// a centre at x 320 and a scale of 10, left is 320 - 160 = 160, so band is at 190 (source
	// column 3, inside the 8 see-through ones) and body at 360 (column 20, opaque).
	const float left = info.alignment & OBS_ALIGN_LEFT ? info.pos.x : info.pos.x - 16.0f * scale;
	const float top = info.alignment & OBS_ALIGN_TOP ? info.pos.y : info.pos.y - 16.0f * scale;
	const QPoint band(int(left + 3.0f * scale), int(top + 16.0f * scale));
	const QPoint body(int(left + 20.0f * scale), int(top + 16.0f * scale));
	ASSERT_TRUE(QRect(0, 0, int(ovi.base_width), int(ovi.base_height)).contains(body));
	std::optional<std::vector<CanvasPixel>> seen;
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			// Drawn again on each try, since the first video frame takes a while to arrive. Both
			// points come from one readback, so the band is judged on a picture in which the body
			// is already visible.
			seen = canvas_pixels(studio(), {band, body});
			return seen && !(*seen)[1].dark();
		},
		15s))
		<< "the sticker never reached the canvas at " << body.x() << "," << body.y() << " scale " << scale
		<< " pos " << info.pos.x << "," << info.pos.y << " align " << info.alignment << " seen "
		<< (seen ? int((*seen)[1].r) : -1) << "," << (seen ? int((*seen)[1].g) : -1) << ","
		<< (seen ? int((*seen)[1].b) : -1) << "," << (seen ? int((*seen)[1].a) : -1);
	ASSERT_TRUE(seen);
	EXPECT_TRUE((*seen)[0].dark()) << "the see-through band: " << int((*seen)[0].r) << "," << int((*seen)[0].g)
				       << "," << int((*seen)[0].b);
	panel->hide();

	// One undo entry: one undo takes the sticker away.
	sticker = nullptr;
	// The undo may free the item and its source, so the borrowed pointers are dropped first.
	item = nullptr;
	studio().UndoStack().undo();
	EXPECT_TRUE(vto::test::waitUntil([&] { return reaction_item_names(scene).empty(); }, 5s));
}

} // namespace
