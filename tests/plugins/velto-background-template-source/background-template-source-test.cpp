// The virtual-background source: the chosen picture or looping clip with
// its foreground on top, and files named by settings that come with shared
// scene collections kept to the studio's resource folder.

#include "plugin-modules.h"
#include "sticker-fixture.h"

#include <harness/process.h>
#include <harness/test-env.h>

#include <libbasekit/basekit.h>
#include <libobs-vto/private-data.h>

#include <graphics/vec4.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using vto::test::Hue;
using vto::test::Rgba;
using vto::test::waitUntil;

constexpr const char *k_type = "velto_background_template_source";

std::string g_bgConfigRoot;

int bgConfigBuilder(char *buffer, size_t size, const char *name)
{
	return std::snprintf(buffer, size, "%s/%s", g_bgConfigRoot.c_str(), name ? name : "");
}

// "source_notify" of our sources: a source reports while it is made, before
// the case holds its pointer.
class BgNotifications {
public:
	BgNotifications() { signal_handler_connect(obs_get_signal_handler(), "source_notify", onNotify, this); }
	~BgNotifications() { signal_handler_disconnect(obs_get_signal_handler(), "source_notify", onNotify, this); }
	int count(obs_source_t *source, int message) const
	{
		std::lock_guard lock(mutex);
		int n = 0;
		for (const auto &[from, m] : seen)
			n += from == source && m == message;
		return n;
	}
	// A released source's address can come back with the next one.
	void clear()
	{
		std::lock_guard lock(mutex);
		seen.clear();
	}

private:
	static void onNotify(void *param, calldata_t *data)
	{
		auto *self = static_cast<BgNotifications *>(param);
		auto *source = static_cast<obs_source_t *>(calldata_ptr(data, "source"));
		if (!source || std::strcmp(obs_source_get_id(source), k_type) != 0)
			return;
		std::lock_guard lock(self->mutex);
		self->seen.emplace_back(source, int(calldata_int(data, "message")));
	}
	mutable std::mutex mutex;
	std::vector<std::pair<obs_source_t *, int>> seen;
};

struct BgItem {
	std::string id = "vb-1";
	int type = 2;
	std::string file, image, thumbnail;
	bool velto = true;
	bool motion = true;
};

class BackgroundTemplate : public vto::test::StickerTest {
protected:
	void SetUp() override
	{
		StickerTest::SetUp();
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(setCanvas(160, 90));
		ASSERT_NE(vto::test::loadStudioModule("velto-background-template-source"), nullptr);
		vto_declare_global_signals();
		// Three levels below the home, so that "../../../" still lies in it.
		config = QDir(vto::test::tempHome()).filePath("a/b/c/config");
		ASSERT_TRUE(QDir().mkpath(config + "/VeltoCast/resources/virtual_bg"));
		g_bgConfigRoot = config.toStdString();
		vto_set_config_path_builder(bgConfigBuilder);
		notifications.emplace();
	}
	void TearDown() override
	{
		source = nullptr;
		notifications.reset();
		vto_set_config_path_builder(nullptr);
		StickerTest::TearDown();
	}

	// A picture made by ffmpeg at a path relative to the configuration
	// folder; its filter decides what it shows.
	bool makeAt(const QString &relative, const QStringList &input)
	{
		const QString path = QDir(config).filePath(relative);
		QDir().mkpath(QFileInfo(path).absolutePath());
		QStringList args = {"-v", "error", "-y"};
		args << input << path;
		const vto::test::ProcessResult made = vto::test::runProcess("ffmpeg", args, 60s);
		EXPECT_EQ(made.exitCode, 0) << made.err.constData();
		return made.exitCode == 0;
	}
	bool stillAt(const QString &relative, const QString &colour, const QString &size = "32x16")
	{
		return makeAt(relative,
			      {"-f", "lavfi", "-i", QString("color=c=%1:s=%2").arg(colour, size), "-frames:v", "1"});
	}

	void create(const BgItem &item)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "item_id", item.id.c_str());
		obs_data_set_int(settings, "item_type", item.type);
		obs_data_set_string(settings, "file_path", item.file.c_str());
		obs_data_set_string(settings, "image_file_path", item.image.c_str());
		obs_data_set_string(settings, "thumbnail_file_path", item.thumbnail.c_str());
		obs_data_set_bool(settings, "velto_resource", item.velto);
		obs_data_set_bool(settings, "motion_enabled", item.motion);
		source = obs_source_create_private(k_type, "background", settings);
		ASSERT_TRUE(source);
	}

	// The pixel at a fraction of the source's size, drawn at that size.
	std::optional<Rgba> pixelAt(float fx, float fy)
	{
		const uint32_t width = obs_source_get_width(source);
		const uint32_t height = obs_source_get_height(source);
		if (!width || !height)
			return std::nullopt;
		std::optional<Rgba> pixel;
		obs_enter_graphics();
		gs_texrender_t *render = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
		gs_stagesurf_t *stage = gs_stagesurface_create(width, height, GS_RGBA);
		if (render && stage && gs_texrender_begin(render, width, height)) {
			vec4 clear;
			vec4_zero(&clear);
			gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
			gs_ortho(0.0f, float(width), 0.0f, float(height), -100.0f, 100.0f);
			gs_blend_state_push();
			gs_blend_function(GS_BLEND_SRCALPHA, GS_BLEND_INVSRCALPHA);
			obs_source_video_render(source);
			gs_blend_state_pop();
			gs_texrender_end(render);
			gs_stage_texture(stage, gs_texrender_get_texture(render));
			uint8_t *data = nullptr;
			uint32_t linesize = 0;
			if (gs_stagesurface_map(stage, &data, &linesize)) {
				const uint32_t x = std::min(width - 1, uint32_t(fx * float(width)));
				const uint32_t y = std::min(height - 1, uint32_t(fy * float(height)));
				const uint8_t *p = data + y * linesize + x * 4;
				pixel = Rgba{p[0], p[1], p[2], p[3]};
				gs_stagesurface_unmap(stage);
			}
		}
		gs_stagesurface_destroy(stage);
		gs_texrender_destroy(render);
		obs_leave_graphics();
		return pixel;
	}
	Hue hueAt(float fx, float fy)
	{
		const std::optional<Rgba> pixel = pixelAt(fx, fy);
		return pixel ? vto::test::hueOf(*pixel) : Hue::None;
	}
	bool shows(Hue hue)
	{
		return waitUntil([&] { return hueAt(0.5f, 0.5f) == hue; }, 5s);
	}

	QString config;
	std::optional<BgNotifications> notifications;
	OBSSourceAutoRelease source;
};

TEST_F(BackgroundTemplate, AStaticItemDrawsItsPictureFromTheResourceFolder)
{
	const QString still = "VeltoCast/resources/virtual_bg/vb-1/background_static.png";
	ASSERT_TRUE(stillAt(still, "blue", "40x20"));
	BgItem item;
	item.file = item.image = still.toStdString();
	create(item);
	EXPECT_EQ(obs_source_get_width(source), 40u);
	EXPECT_EQ(obs_source_get_height(source), 20u);
	EXPECT_EQ(hueAt(0.5f, 0.5f), Hue::Blue);
	EXPECT_EQ(notifications->count(source, 7), 0);
}

TEST_F(BackgroundTemplate, TheForegroundLiesOnTopOfTheBackground)
{
	const QString folder = "VeltoCast/resources/virtual_bg/vb-2/";
	ASSERT_TRUE(stillAt(folder + "background_static.png", "blue", "40x20"));
	// Red on the right half, clear on the left: the background shows there.
	ASSERT_TRUE(
		makeAt(folder + "foreground_static.png",
		       {"-f", "lavfi", "-i", "color=c=red:s=20x10,format=rgba,geq=r=255:g=0:b=0:a='if(lt(X,10),0,255)'",
			"-frames:v", "1"}));
	BgItem item;
	item.file = item.image = (folder + "background_static.png").toStdString();
	create(item);
	EXPECT_EQ(hueAt(0.25f, 0.5f), Hue::Blue);
	EXPECT_EQ(hueAt(0.75f, 0.5f), Hue::Red);
}

TEST_F(BackgroundTemplate, AMotionItemLoopsItsClipAndShowsTheStillWithMotionOff)
{
	const QString folder = "VeltoCast/resources/virtual_bg/vb-3/";
	// Red, then blue: red coming again after blue means the clip went round.
	ASSERT_TRUE(makeAt(folder + "background_motion.mp4",
			   {"-f", "lavfi", "-i", "color=c=red:s=32x16:r=30:d=0.4", "-f", "lavfi", "-i",
			    "color=c=blue:s=32x16:r=30:d=0.4", "-filter_complex", "[0][1]concat=n=2:v=1", "-pix_fmt",
			    "yuv420p", "-c:v", "libx264", "-g", "1"}));
	ASSERT_TRUE(stillAt(folder + "background_static.png", "lime"));
	BgItem item;
	item.type = 1;
	item.file = (folder + "background_motion.mp4").toStdString();
	item.image = (folder + "background_static.png").toStdString();

	create(item);
	std::vector<Hue> seen;
	const bool looped = waitUntil(
		[&] {
			const Hue hue = hueAt(0.5f, 0.5f);
			if (hue != Hue::Red && hue != Hue::Blue)
				return false;
			if (seen.empty() || seen.back() != hue)
				seen.push_back(hue);
			return seen.size() >= 4;
		},
		8s);
	EXPECT_TRUE(looped) << "colour changes seen: " << seen.size();
	EXPECT_EQ(notifications->count(source, 7), 0);

	source = nullptr;
	item.motion = false;
	create(item);
	EXPECT_EQ(hueAt(0.5f, 0.5f), Hue::Green);
}

TEST_F(BackgroundTemplate, AFileItCannotUseRaisesSevenAndReadsNothing)
{
	// A picture outside the resource tree that the bad paths all reach.
	ASSERT_TRUE(stillAt("../../../x.png", "red"));
	const QString outside = QDir::cleanPath(QDir(config).filePath("../../../x.png"));
	ASSERT_TRUE(QFile::exists(outside));
	const QString link = QDir(config).filePath("VeltoCast/resources/virtual_bg/vb-4/background_static.png");
	ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
	ASSERT_TRUE(QFile::link(outside, link));
	ASSERT_TRUE(vto::test::writeFile(QDir(config).filePath("VeltoCast/resources/virtual_bg/vb-5/broken.png"),
					 "not a picture"));

	struct Case {
		const char *name;
		std::string path;
		bool velto;
	};
	const Case cases[] = {
		{"missing", "VeltoCast/resources/virtual_bg/none/background_static.png", true},
		{"climbs out", "../../../x.png", true},
		{"climbs out of a user item", "../../../x.png", false},
		{"link out of the tree", "VeltoCast/resources/virtual_bg/vb-4/background_static.png", true},
		{"absolute, downloaded item", outside.toStdString(), true},
		{"not a picture", "VeltoCast/resources/virtual_bg/vb-5/broken.png", true},
		{"a protocol", "http://127.0.0.1:1/x.png", true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		BgItem item;
		item.file = item.image = c.path;
		item.velto = c.velto;
		create(item);
		EXPECT_EQ(notifications->count(source, 7), 1);
		EXPECT_EQ(obs_source_get_width(source), 0u);
		EXPECT_EQ(hueAt(0.5f, 0.5f), Hue::None);
		source = nullptr;
		notifications->clear();
	}

	// The user's own file, stored with its full path, is shown where it is.
	BgItem own;
	own.velto = false;
	own.file = own.image = outside.toStdString();
	create(own);
	EXPECT_EQ(notifications->count(source, 7), 0);
	EXPECT_EQ(hueAt(0.5f, 0.5f), Hue::Red);
}

TEST_F(BackgroundTemplate, KeepsTheClickedIdAndClearsItsPictureWhenAsked)
{
	const QString still = "VeltoCast/resources/virtual_bg/vb-6/background_static.png";
	ASSERT_TRUE(stillAt(still, "blue"));
	BgItem item;
	item.file = item.image = still.toStdString();
	create(item);
	ASSERT_EQ(hueAt(0.5f, 0.5f), Hue::Blue);

	auto clickedId = [&] {
		OBSDataAutoRelease out = obs_data_create();
		obs_data_set_string(out, "method", "get_current_clicked_id");
		vto_source_get_private_data(source, out);
		return std::string(obs_data_get_string(out, "itemId"));
	};
	EXPECT_EQ(clickedId(), "");
	OBSDataAutoRelease click = obs_data_create();
	obs_data_set_string(click, "method", "set_current_clicked_id");
	obs_data_set_string(click, "itemId", "vb-9");
	vto_source_set_private_data(source, click);
	EXPECT_EQ(clickedId(), "vb-9");

	OBSDataAutoRelease clear = obs_data_create();
	obs_data_set_string(clear, "method", "clear_image_texture");
	vto_source_set_private_data(source, clear);
	EXPECT_EQ(obs_source_get_width(source), 0u);
	EXPECT_EQ(clickedId(), "vb-9");

	// New settings choose a background again.
	obs_source_update(source, nullptr);
	EXPECT_TRUE(waitUntil([&] { return obs_source_get_width(source) == 32u; }, 5s));
	EXPECT_EQ(hueAt(0.5f, 0.5f), Hue::Blue);
}

} // namespace
