// The chat overlay source, loaded from the run folder: its themes come from
// the shipped list, its settings survive a save and load, and what it draws
// is the live chat (or a sample while nothing is live) in the theme's look.

#include "plugin-modules.h"

#include <harness/engine.h>
#include <harness/frames.h>
#include <harness/test-env.h>

#include <libobs-vto/private-data.h>
#include <libobs-vto/theme-fonts.h>

#include <obs.hpp>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr const char *k_id = "velto_chatv2_source";

QJsonObject theme_list()
{
	QFile file(vto::test::sourcePath("backend/content/library/parts/chatv2source/chatv2source.json"));
	EXPECT_TRUE(file.open(QIODevice::ReadOnly));
	return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject theme(int id)
{
	for (const QJsonValue &value : theme_list().value("default_template").toArray())
		if (value.toObject().value("itemId").toInt() == id)
			return value.toObject().value("properties").toObject();
	ADD_FAILURE() << "no theme " << id;
	return {};
}

QColor theme_colour(const QJsonObject &p, const char *group, const char *entry)
{
	return QColor(p.value(group).toObject().value(entry).toObject().value("default_color_rgb_code").toString());
}

// The share of pixels within tolerance of colour.
double share_of(const QImage &drawn, const QColor &colour, int tolerance = 10)
{
	if (drawn.isNull())
		return 0;
	const QImage image = drawn.convertToFormat(QImage::Format_RGB888);
	long long hits = 0;
	for (int y = 0; y < image.height(); ++y) {
		const uchar *line = image.constScanLine(y);
		for (int x = 0; x < image.width(); ++x)
			hits += std::abs(line[3 * x] - colour.red()) <= tolerance &&
				std::abs(line[3 * x + 1] - colour.green()) <= tolerance &&
				std::abs(line[3 * x + 2] - colour.blue()) <= tolerance;
	}
	return double(hits) / double(image.width() * image.height());
}

double lit_share(const QImage &drawn)
{
	const QImage image = drawn.convertToFormat(QImage::Format_RGB888);
	long long lit = 0;
	for (int y = 0; y < image.height(); ++y) {
		const uchar *line = image.constScanLine(y);
		for (int x = 0; x < image.width(); ++x)
			lit += line[3 * x] + line[3 * x + 1] + line[3 * x + 2] > 30;
	}
	return image.isNull() ? 0 : double(lit) / double(image.width() * image.height());
}

// What outputs show ("lines") and what the properties' preview shows
// ("preview_lines").
std::string shown_lines(obs_source_t *source, const char *which = "lines")
{
	OBSDataAutoRelease out = obs_data_create();
	vto_source_get_private_data(source, out);
	return obs_data_get_string(out, which);
}

// The picture the properties' preview and the sizing window draw.
QImage preview_of(obs_source_t *source)
{
	return vto::test::renderSourceCall(source, "chat_browser_render", obs_source_get_width(source),
					   obs_source_get_height(source));
}

void send(obs_source_t *source, const QJsonObject &message)
{
	vto_source_update_extern_params_json(source, QJsonDocument(message).toJson(QJsonDocument::Compact).constData(),
					     0);
}

QJsonObject chat_of(const QJsonArray &messages)
{
	return QJsonObject{{"type", "chat"}, {"data", QJsonObject{{"messages", messages}}}};
}

class ChatOverlayTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		ASSERT_NE(vto::test::loadStudioModule("velto-chatv2-source"), nullptr);
		ASSERT_TRUE(vto::test::resetVideo(1280, 720));
	}
	void TearDown() override { vto::test::shutdownEngine(); }
};

TEST_F(ChatOverlayTest, ANewOverlayTakesTheFirstThemeOfTheShippedList)
{
	EXPECT_STREQ(obs_source_get_display_name(k_id), "Chat");
	EXPECT_NE(vto_get_source_info_ext(k_id), nullptr);
	const QJsonObject first = theme_list().value("default_template").toArray().first().toObject();
	const QJsonObject p = first.value("properties").toObject();
	const QJsonObject box = p.value("chat_options_properties").toObject().value("chat_box_size").toObject();

	OBSSourceAutoRelease source = obs_source_create(k_id, "chat", nullptr, nullptr);
	ASSERT_NE(source, nullptr);
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	EXPECT_EQ(obs_data_get_int(settings, "Chat.Template.List"), first.value("itemId").toInt());
	EXPECT_EQ(obs_source_get_width(source), uint32_t(box.value("width").toInt()));
	EXPECT_EQ(obs_source_get_height(source), uint32_t(box.value("height").toInt()));
	OBSDataAutoRelease text = obs_data_get_obj(settings, "Chat.Text.Color");
	const QColor wanted = theme_colour(p, "chat_text_color_properties", "message_text_color");
	const long long packed = obs_data_get_int(text, "messageTextColor");
	EXPECT_EQ(QColor(int(packed & 0xff), int((packed >> 8) & 0xff), int((packed >> 16) & 0xff)), wanted);

	// Its page: three tabs, the themes on the first, the display, line and
	// motion rows on the second, the font and colours on the third.
	const struct {
		int tab;
		std::vector<const char *> shown;
	} tabs[] = {
		{0, {"Tab", "Chat.Template.Tab", "Chat.Template.List"}},
		{1, {"Tab", "Chat.Display", "Chat.Options", "Chat.Motion"}},
		{2, {"Tab", "Chat.Font", "Chat.Text.Color", "Chat.Bk.Color"}},
	};
	for (const auto &t : tabs) {
		SCOPED_TRACE(t.tab);
		obs_data_set_int(settings, "Tab", t.tab);
		obs_properties_t *props = obs_source_properties(source);
		obs_properties_apply_settings(props, settings);
		std::vector<std::string> visible;
		for (obs_property_t *p = obs_properties_first(props); p; obs_property_next(&p))
			if (obs_property_visible(p))
				visible.emplace_back(obs_property_name(p));
		EXPECT_EQ(visible, std::vector<std::string>(t.shown.begin(), t.shown.end()));
		obs_properties_destroy(props);
	}
	obs_data_set_int(settings, "Tab", 0);
}

// Picked on its page, a theme brings its rows into the page's settings at
// once (the other tabs show them); a theme of the user's, handed over by
// the studio, too; an unknown one changes nothing.
TEST_F(ChatOverlayTest, APickedThemeBringsItsRowsToThePage)
{
	OBSSourceAutoRelease source = obs_source_create(k_id, "chat", nullptr, nullptr);
	ASSERT_NE(source, nullptr);
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	obs_properties_t *props = obs_source_properties(source);
	obs_property_t *list = obs_properties_get(props, "Chat.Template.List");
	ASSERT_NE(list, nullptr);
	const auto font_family = [&] {
		OBSDataAutoRelease font = obs_data_get_obj(settings, "Chat.Font");
		return std::string(obs_data_get_string(font, "chatFontFamily"));
	};

	obs_data_set_int(settings, "Chat.Template.List", 1006);
	EXPECT_TRUE(obs_property_modified(list, settings)) << "the page is built again";
	EXPECT_EQ(font_family(), vto_theme_font_family("Courier Prime"));
	EXPECT_EQ(obs_data_get_int(settings, "chatAppliedTemplate"), 1006);

	// A theme of the user's: theme 1006's look with a font of its own.
	QJsonObject mine = theme_list().value("default_template").toArray().at(6).toObject();
	ASSERT_EQ(mine.value("itemId").toInt(), 1006);
	QJsonObject p = mine.value("properties").toObject();
	QJsonObject font = p.value("chat_font_properties").toObject();
	QJsonObject common = font.value("common_font").toObject();
	common.insert("selected_font", QJsonObject{{"family", QJsonObject{{"en", "Caveat"}}},
						   {"style", QJsonObject{{"en", "Regular"}}}});
	font.insert("common_font", common);
	p.insert("chat_font_properties", font);
	mine.insert("properties", p);
	mine.insert("itemId", 1106);
	calldata_t cd = {};
	calldata_set_string(&cd, "themes", QJsonDocument(QJsonArray{mine}).toJson().constData());
	ASSERT_TRUE(proc_handler_call(obs_get_proc_handler(), "chat_overlay_custom_themes", &cd));
	calldata_free(&cd);
	obs_data_set_int(settings, "Chat.Template.List", 1106);
	obs_property_modified(list, settings);
	EXPECT_EQ(font_family(), vto_theme_font_family("Caveat"));

	obs_data_set_int(settings, "Chat.Template.List", 1999);
	obs_property_modified(list, settings);
	EXPECT_EQ(font_family(), vto_theme_font_family("Caveat")) << "an unknown theme changed the rows";
	EXPECT_EQ(obs_data_get_int(settings, "chatAppliedTemplate"), 1106);
	obs_properties_destroy(props);

	cd = {};
	calldata_set_string(&cd, "themes", "[]");
	proc_handler_call(obs_get_proc_handler(), "chat_overlay_custom_themes", &cd);
	calldata_free(&cd);
}

// A theme picked and a row edited after it, a size from the preview: a
// collection saved and loaded again has them all.
TEST_F(ChatOverlayTest, ItsThemeEditedRowsAndSizeSurviveASaveAndLoad)
{
	OBSSourceAutoRelease source = obs_source_create(k_id, "chat", nullptr, nullptr);
	ASSERT_NE(source, nullptr);
	OBSDataAutoRelease pick = obs_data_create();
	obs_data_set_int(pick, "Chat.Template.List", 1006);
	obs_source_update(source, pick);
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	// A video source takes its update on the engine's next tick.
	ASSERT_TRUE(
		vto::test::waitUntil([&] { return obs_data_get_int(settings, "chatAppliedTemplate") == 1006; }, 5s));
	OBSDataAutoRelease font = obs_data_get_obj(settings, "Chat.Font");
	EXPECT_STREQ(obs_data_get_string(font, "chatFontFamily"), vto_theme_font_family("Courier Prime"));
	obs_data_set_int(font, "chatFontSize", 31);
	obs_source_update(source, settings);
	OBSDataAutoRelease size = obs_data_create();
	obs_data_set_int(size, "width", 400);
	obs_data_set_int(size, "height", 300);
	vto_source_set_private_data(source, size);
	EXPECT_TRUE(vto::test::waitUntil([&] { return obs_source_get_width(source) == 400u; }, 5s));

	OBSDataAutoRelease saved = obs_save_source(source);
	const std::string json = obs_data_get_json(saved);
	source = nullptr;
	OBSDataAutoRelease reread = obs_data_create_from_json(json.c_str());
	OBSSourceAutoRelease loaded = obs_load_source(reread);
	ASSERT_NE(loaded, nullptr);
	vto::test::waitUntil([&] { return obs_source_get_width(loaded) == 400u; }, 5s);
	EXPECT_STREQ(obs_source_get_id(loaded), k_id);
	EXPECT_EQ(obs_source_get_width(loaded), 400u);
	EXPECT_EQ(obs_source_get_height(loaded), 300u);
	OBSDataAutoRelease back = obs_source_get_settings(loaded);
	EXPECT_EQ(obs_data_get_int(back, "Chat.Template.List"), 1006);
	OBSDataAutoRelease backFont = obs_data_get_obj(back, "Chat.Font");
	EXPECT_EQ(obs_data_get_int(backFont, "chatFontSize"), 31) << "the load put the theme back over the edit";
}

// Nothing live: the sample conversation in the properties' preview, and
// nothing in what goes out. Live: only the chat's lines, in the theme's
// message colour; another theme shows in the pixels.
TEST_F(ChatOverlayTest, ItDrawsTheLiveChatInTheThemesLook)
{
	OBSSourceAutoRelease source = obs_source_create(k_id, "chat", nullptr, nullptr);
	ASSERT_NE(source, nullptr);
	const QColor message1000 = theme_colour(theme(1000), "chat_text_color_properties", "message_text_color");
	EXPECT_NE(shown_lines(source, "preview_lines").find("Hello everyone!"), std::string::npos)
		<< "no sample in the preview while idle";
	EXPECT_EQ(shown_lines(source), "[]") << "invented chat goes out";
	QImage idle;
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			idle = preview_of(source);
			return share_of(idle, message1000) > 0.005;
		},
		10s))
		<< "the preview shows no sample";
	const uint32_t w = obs_source_get_width(source), h = obs_source_get_height(source);
	EXPECT_EQ(lit_share(vto::test::renderSource(source, w, h)), 0.0) << "the sample reaches the outputs";

	send(source, QJsonObject{{"type", "setting"}, {"data", QJsonObject{{"isShowFake", false}}}});
	QJsonArray messages;
	for (int i = 0; i < 6; ++i)
		messages.append(QJsonObject{{"platform", "Twitch"},
					    {"nickname", QStringLiteral("viewer%1").arg(i)},
					    {"message", QStringLiteral("WWWWWWWW line %1 MMMMMMMM").arg(i)}});
	send(source, chat_of(messages));
	const std::string lines = shown_lines(source);
	EXPECT_EQ(lines.find("Hello everyone!"), std::string::npos) << "the sample stayed while live";
	EXPECT_NE(lines.find("viewer5 WWWWWWWW line 5 MMMMMMMM"), std::string::npos) << lines;

	QImage drawn;
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			drawn = vto::test::renderSource(source, w, h);
			return share_of(drawn, message1000) > 0.005;
		},
		10s))
		<< "no text in the theme's message colour";
	// Lines sit at the bottom and climb: the top of the box is still empty.
	EXPECT_LT(share_of(drawn.copy(0, 0, int(w), int(h) / 4), message1000), 0.0005);
	EXPECT_GT(share_of(drawn.copy(0, int(h) * 3 / 4, int(w), int(h) / 4), message1000), 0.01);

	// Retro: green text on a near-black box over the whole overlay.
	const QColor green = theme_colour(theme(1006), "chat_text_color_properties", "message_text_color");
	OBSDataAutoRelease pick = obs_data_create();
	obs_data_set_int(pick, "Chat.Template.List", 1006);
	obs_source_update(source, pick);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			drawn = vto::test::renderSource(source, w, h);
			return share_of(drawn, green, 24) > 0.005;
		},
		10s))
		<< "the theme change does not show";
	EXPECT_LT(share_of(drawn, message1000), 0.001) << "the old theme's colour stayed";
}

// The overlay's own clock, held by the test at a time it names.
void hold_clock(obs_source_t *source, uint64_t ns)
{
	OBSDataAutoRelease clock = obs_data_create();
	obs_data_set_int(clock, "clock_ns", (long long)ns);
	vto_source_set_private_data(source, clock);
}

// The motion and disappear rows as the chat-template page stores them.
void set_motion_and_fade(obs_source_t *source, bool motion, int style, bool fade)
{
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	OBSDataAutoRelease motionRow = obs_data_get_obj(settings, "Chat.Motion");
	obs_data_set_bool(motionRow, "isCheckChatMotion", motion);
	obs_data_set_int(motionRow, "chatMotionStyle", style);
	OBSDataAutoRelease options = obs_data_get_obj(settings, "Chat.Options");
	obs_data_set_bool(options, "isCheckChatDisapperEffect", fade);
	obs_source_update(source, settings);
}

// The mean place of the pixels near colour, and how many there are.
struct Spot {
	double x = 0, y = 0;
	long long count = 0;
};

Spot spot_of(const QImage &drawn, const QColor &colour, int tolerance = 10)
{
	Spot spot;
	const QImage image = drawn.convertToFormat(QImage::Format_RGB888);
	for (int y = 0; y < image.height(); ++y) {
		const uchar *line = image.constScanLine(y);
		for (int x = 0; x < image.width(); ++x)
			if (std::abs(line[3 * x] - colour.red()) <= tolerance &&
			    std::abs(line[3 * x + 1] - colour.green()) <= tolerance &&
			    std::abs(line[3 * x + 2] - colour.blue()) <= tolerance) {
				spot.x += x;
				spot.y += y;
				++spot.count;
			}
	}
	if (spot.count) {
		spot.x /= double(spot.count);
		spot.y /= double(spot.count);
	}
	return spot;
}

constexpr uint64_t k_t0 = 1'000'000'000'000ULL;
constexpr uint64_t k_ms = 1'000'000ULL;

QJsonObject one_line(const char *text)
{
	return chat_of(QJsonArray{QJsonObject{{"platform", "Twitch"}, {"nickname", "mover"}, {"message", text}}});
}

// A new line enters in the chosen style and settles where it belongs; with
// the motion row off it stands still from the start.
TEST_F(ChatOverlayTest, ANewLineEntersInItsMotionStyleAndSettles)
{
	const QColor message = theme_colour(theme(1000), "chat_text_color_properties", "message_text_color");
	const struct {
		const char *name;
		bool motion;
		int style;
		bool sideways, upright; // which way it must have moved
		bool anyWay;            // from a side of its own: moved, whichever way
	} cases[] = {
		{"shaking", true, 0, true, false, false},
		{"random", true, 1, false, false, true},
		{"wave", true, 2, false, true, false},
		{"off", false, 0, false, false, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		OBSSourceAutoRelease source = obs_source_create(k_id, "chat", nullptr, nullptr);
		ASSERT_NE(source, nullptr);
		set_motion_and_fade(source, c.motion, c.style, false);
		hold_clock(source, k_t0);
		send(source, QJsonObject{{"type", "setting"}, {"data", QJsonObject{{"isShowFake", false}}}});
		send(source, one_line("WWWWWWWWWWWW"));
		const uint32_t w = obs_source_get_width(source), h = obs_source_get_height(source);
		const auto drawn_at = [&](uint64_t at) {
			hold_clock(source, at);
			QImage image;
			vto::test::waitUntil(
				[&] {
					image = vto::test::renderSource(source, w, h);
					return spot_of(image, message).count > 50;
				},
				10s);
			return spot_of(image, message);
		};
		// Settled long after, a new update applied: the row's place.
		const Spot settled = drawn_at(k_t0 + 2000 * k_ms);
		ASSERT_GT(settled.count, 50) << "no line drawn";
		const Spot entering = drawn_at(k_t0 + 40 * k_ms);
		ASSERT_GT(entering.count, 50);
		const double dx = std::abs(entering.x - settled.x), dy = std::abs(entering.y - settled.y);
		// A glyph moved by a fraction of a pixel one way rasterises a little
		// differently the other way too.
		if (c.anyWay) {
			EXPECT_GE(dx + dy, 10.0);
		} else {
			if (c.sideways)
				EXPECT_GE(dx, 2.0) << "dy " << dy;
			else
				EXPECT_LT(dx, 1.5);
			if (c.upright)
				EXPECT_GE(dy, 2.0) << "dx " << dx;
			else
				EXPECT_LT(dy, 1.5);
		}
		// Once the motion is over the line stays put.
		const Spot after = drawn_at(k_t0 + 700 * k_ms);
		EXPECT_LT(std::abs(after.x - settled.x) + std::abs(after.y - settled.y), 0.5);
	}
}

// With the disappear effect a line stays ten seconds and fades out over the
// next one; without it the line stays.
TEST_F(ChatOverlayTest, WithTheDisappearEffectALineFadesOutAfterItsTime)
{
	const QColor message = theme_colour(theme(1000), "chat_text_color_properties", "message_text_color");
	for (const bool fade : {true, false}) {
		SCOPED_TRACE(fade ? "disappear on" : "disappear off");
		OBSSourceAutoRelease source = obs_source_create(k_id, "chat", nullptr, nullptr);
		ASSERT_NE(source, nullptr);
		set_motion_and_fade(source, false, 0, fade);
		hold_clock(source, k_t0);
		send(source, QJsonObject{{"type", "setting"}, {"data", QJsonObject{{"isShowFake", false}}}});
		send(source, one_line("WWWWWWWWWWWW"));
		const uint32_t w = obs_source_get_width(source), h = obs_source_get_height(source);
		const auto drawn_at = [&](uint64_t at, const std::function<bool(const QImage &)> &ready) {
			hold_clock(source, at);
			QImage image;
			vto::test::waitUntil(
				[&] {
					image = vto::test::renderSource(source, w, h);
					return ready(image);
				},
				10s);
			return image;
		};
		const auto full = [&](const QImage &i) { return spot_of(i, message).count > 50; };
		const long long shown = spot_of(drawn_at(k_t0 + 5000 * k_ms, full), message).count;
		ASSERT_GT(shown, 50);
		if (!fade) {
			EXPECT_NEAR(double(spot_of(drawn_at(k_t0 + 60000 * k_ms, full), message).count), double(shown),
				    double(shown) * 0.05);
			continue;
		}
		// Half-way through the fade: drawn, but no longer in its full colour.
		const QImage half = drawn_at(k_t0 + 10500 * k_ms,
					     [&](const QImage &i) { return spot_of(i, message).count < shown / 4; });
		EXPECT_LT(spot_of(half, message).count, shown / 4);
		EXPECT_GT(lit_share(half), 0.001) << "gone before its fade ended";
		const QImage gone = drawn_at(k_t0 + 11500 * k_ms, [](const QImage &i) { return lit_share(i) == 0; });
		EXPECT_EQ(lit_share(gone), 0.0) << "a line drawn after it faded out";
	}
}

// A few engine frames, with this thread's events: an update the engine
// handed over on its tick has been taken on this thread since.
void settle()
{
	const uint64_t until = obs_get_total_frames() + 3;
	EXPECT_TRUE(vto::test::waitUntil([&] { return obs_get_total_frames() >= until; }, 5s));
	vto::test::waitUntil([] { return false; }, 20ms);
}

// A row's keys changed as the page changes them, on this thread.
void edit_row(obs_source_t *source, const char *row, const std::function<void(obs_data_t *)> &change)
{
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	OBSDataAutoRelease object = obs_data_get_obj(settings, row);
	change(object);
	obs_source_update(source, settings);
	settle();
}

// The lit pixels' bounding box.
QRect lit_box(const QImage &drawn)
{
	const QImage image = drawn.convertToFormat(QImage::Format_RGB888);
	QRect box;
	for (int y = 0; y < image.height(); ++y) {
		const uchar *line = image.constScanLine(y);
		for (int x = 0; x < image.width(); ++x)
			if (line[3 * x] + line[3 * x + 1] + line[3 * x + 2] > 30)
				box |= QRect(x, y, 1, 1);
	}
	return box;
}

// Live, with lines and rows of the case's; the output once it has drawn
// (a new update is applied on the UI thread, which the wait lets run).
QImage drawn_live(obs_source_t *source, const QJsonArray &messages, const std::function<bool(const QImage &)> &ready)
{
	send(source, QJsonObject{{"type", "setting"}, {"data", QJsonObject{{"isShowFake", false}}}});
	send(source, chat_of(messages));
	QImage image;
	vto::test::waitUntil(
		[&] {
			image = vto::test::renderSource(source, obs_source_get_width(source),
							obs_source_get_height(source));
			return ready(image);
		},
		10s);
	return image;
}

// The display row chooses whose chat and which icons show; wrap cuts a
// word longer than the box; the background row's preset styles colour
// each line.
TEST_F(ChatOverlayTest, TheDisplayLineAndBackgroundRowsShowInThePixels)
{
	const auto line = [](const char *platform, const char *text, int level = 0, const char *id = "") {
		return QJsonObject{{"platform", platform},
				   {"nickname", "ana"},
				   {"message", text},
				   {"level", level},
				   {"userId", id}};
	};
	const auto fresh = [] {
		OBSSourceAutoRelease made = obs_source_create(k_id, "chat", nullptr, nullptr);
		return OBSSource(made.Get());
	};

	{
		SCOPED_TRACE("platforms");
		OBSSource source = fresh();
		edit_row(source, "Chat.Display",
			 [](obs_data_t *d) { obs_data_set_string(d, "selectPlatformList", "YouTube"); });
		const QImage twitch =
			drawn_live(source, {line("Twitch", "WWWW")}, [](const QImage &i) { return !i.isNull(); });
		// The update reached the drawing before the line: one more round.
		const QImage again = drawn_live(source, {}, [](const QImage &i) { return !i.isNull(); });
		EXPECT_EQ(lit_share(again), 0.0) << "a platform left out of the row is shown";
		const QImage youtube = drawn_live(source, {line("YouTube", "WWWW")},
						  [](const QImage &i) { return lit_share(i) > 0.001; });
		EXPECT_GT(lit_share(youtube), 0.001) << "the chosen platform's line is not shown";
	}
	{
		SCOPED_TRACE("a long word, wrapped");
		OBSSource source = fresh();
		edit_row(source, "Chat.Options", [](obs_data_t *o) { obs_data_set_bool(o, "isCheckChatWrap", true); });
		const int width = int(obs_source_get_width(source));
		const QRect box = lit_box(drawn_live(source, {line("Twitch", QByteArray(60, 'W').constData())},
						     [](const QImage &i) { return lit_share(i) > 0.005; }));
		ASSERT_FALSE(box.isEmpty());
		EXPECT_LE(box.right(), width - 6) << "the word runs past the box's edge";
		EXPECT_GT(box.height(), 60) << "the word was not laid over several rows";
	}
	{
		SCOPED_TRACE("level and id");
		const struct {
			bool level, id;
		} icons[] = {{false, false}, {true, false}, {false, true}};
		int plain = 0;
		for (const auto &c : icons) {
			OBSSource source = fresh();
			edit_row(source, "Chat.Display", [&](obs_data_t *d) {
				obs_data_set_bool(d, "isCheckLevelIcon", c.level);
				obs_data_set_bool(d, "isCheckIdIcon", c.id);
			});
			const QRect box = lit_box(drawn_live(source, {line("Twitch", "hi", 42, "ana_42")},
							     [](const QImage &i) { return lit_share(i) > 0.0005; }));
			ASSERT_FALSE(box.isEmpty());
			if (!c.level && !c.id)
				plain = box.right();
			else
				EXPECT_GT(box.right(), plain + 15) << "level " << c.level << ", id " << c.id;
		}
	}
	{
		SCOPED_TRACE("line styles");
		const QRgb pastel = 0xffd1dc, vivid = 0xff4d6d;
		for (const int style : {0, 1}) {
			OBSSource source = fresh();
			OBSDataAutoRelease pick = obs_data_create();
			obs_data_set_int(pick, "Chat.Template.List", 1004);
			obs_source_update(source, pick);
			settle();
			edit_row(source, "Chat.Bk.Color",
				 [&](obs_data_t *b) { obs_data_set_int(b, "chatSingleColorStyle", style); });
			QJsonArray lines;
			// Enough viewers that every colour of the set comes up.
			for (int i = 0; i < 12; ++i)
				lines.append(QJsonObject{{"platform", "Twitch"},
							 {"nickname", QStringLiteral("viewer%1").arg(i)},
							 {"message", "hello"}});
			const QColor wanted(style == 0 ? pastel : vivid);
			const QImage drawn = drawn_live(
				source, lines, [&](const QImage &i) { return share_of(i, wanted, 6) > 0.002; });
			EXPECT_GT(share_of(drawn, wanted, 6), 0.002) << "style " << style;
			EXPECT_LT(share_of(drawn, QColor(style == 0 ? vivid : pastel), 6), 0.0005) << "style " << style;
		}
	}
}

// The page rewrites a row's object on the UI thread as the user edits,
// while lines arrive there and the engine draws and ticks the overlay on its
// own threads (a thread sanitizer run of this case reports nothing): the
// last edit and the last line show.
TEST_F(ChatOverlayTest, ThePageEditsItsRowsWhileLinesArriveAndTheEngineDraws)
{
	OBSSourceAutoRelease source = obs_source_create(k_id, "chat", nullptr, nullptr);
	ASSERT_NE(source, nullptr);
	OBSSceneAutoRelease scene = obs_scene_create_private("chat scene");
	obs_scene_add(scene, source);
	obs_set_output_source(0, obs_scene_get_source(scene));
	send(source, QJsonObject{{"type", "setting"}, {"data", QJsonObject{{"isShowFake", false}}}});

	const QColor blue(0x20, 0x60, 0xff);
	const long long packedBlue = (0xffLL << 24) | (0xffLL << 16) | (0x60LL << 8) | 0x20LL;
	const uint64_t until = obs_get_total_frames() + 40;
	int round = 0;
	while (obs_get_total_frames() < until || round < 40) {
		++round;
		// As the font row's handler does: a new object from the old one's keys.
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		OBSDataAutoRelease old = obs_data_get_obj(settings, "Chat.Font");
		OBSDataAutoRelease font = obs_data_create();
		obs_data_apply(font, old);
		obs_data_set_int(font, "chatFontSize", 14 + round % 10);
		obs_data_set_obj(settings, "Chat.Font", font);
		OBSDataAutoRelease old2 = obs_data_get_obj(settings, "Chat.Text.Color");
		OBSDataAutoRelease text = obs_data_create();
		obs_data_apply(text, old2);
		obs_data_set_int(text, "messageTextColor", round % 2 ? 0xff00ff00LL : packedBlue);
		obs_data_set_obj(settings, "Chat.Text.Color", text);
		obs_source_update(source, settings);
		send(source, one_line(QStringLiteral("WWWWWW %1").arg(round).toUtf8().constData()));
		vto::test::waitUntil([] { return false; }, 5ms);
	}
	// The last edit: blue words, taken once the engine has handed it over.
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	OBSDataAutoRelease text = obs_data_get_obj(settings, "Chat.Text.Color");
	obs_data_set_int(text, "messageTextColor", packedBlue);
	obs_source_update(source, settings);
	settle();
	send(source, one_line("WWWWWW last"));
	EXPECT_NE(shown_lines(source).find("WWWWWW last"), std::string::npos);
	QImage drawn;
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			drawn = vto::test::renderSource(source, obs_source_get_width(source),
							obs_source_get_height(source));
			return share_of(drawn, blue, 12) > 0.002;
		},
		10s))
		<< "the last edit does not show";
	obs_set_output_source(0, nullptr);
}

// The overlay of a tree the studio runs from: the run folder, or with
// VTO_CHAT_OVERLAY_TREE the prefix of an installed tree (the installed-tree
// case runs this alone against it). A new overlay draws the first theme of
// the list its tree ships: white words of its size, not the black 8 px
// words of a drawing without a theme.
class ChatOverlayTree : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		const QString prefix = qEnvironmentVariable("VTO_CHAT_OVERLAY_TREE");
		const std::string name = "velto-chatv2-source";
		obs_module_t *module =
			prefix.isEmpty()
				? vto::test::loadStudioModule(name)
				: vto::test::openModule(
					  prefix.toStdString() + "/lib/veltocast/velto-plugins/64bit/" + name + ".so",
					  prefix.toStdString() + "/share/veltocast/velto-plugins/" + name);
		ASSERT_NE(module, nullptr) << "no overlay module in " << prefix.toStdString();
		ASSERT_TRUE(vto::test::resetVideo(1280, 720));
	}
	void TearDown() override { vto::test::shutdownEngine(); }
};

TEST_F(ChatOverlayTree, ANewOverlayDrawsTheFirstThemeOfItsList)
{
	OBSSourceAutoRelease source = obs_source_create(k_id, "chat", nullptr, nullptr);
	ASSERT_NE(source, nullptr);
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	EXPECT_EQ(obs_data_get_int(settings, "Chat.Template.List"),
		  theme_list().value("default_template").toArray().first().toObject().value("itemId").toInt());
	const QColor white = theme_colour(theme(1000), "chat_text_color_properties", "message_text_color");
	ASSERT_EQ(white, QColor(Qt::white)) << "the first theme changed; this case reads white words";
	const QImage drawn =
		drawn_live(source, {QJsonObject{{"platform", "Twitch"}, {"nickname", "ana"}, {"message", "WWWWWWWW"}}},
			   [&](const QImage &i) { return share_of(i, white, 20) > 0.001; });
	EXPECT_GT(share_of(drawn, white, 20), 0.001) << "no white words";
	// The words are the theme's 20 pt, not the 8 px of a drawing without it.
	const QRect box = lit_box(drawn);
	EXPECT_GE(box.height(), 20) << "words of " << box.height() << " px";
}

// Every theme font has its stand-in, and fontconfig gives that family itself.
TEST(ChatThemeFonts, EveryThemeFontStandsOnAnInstalledFamily)
{
	const QJsonArray fonts = theme_list().value("default_font_list").toArray();
	ASSERT_EQ(fonts.size(), qsizetype(std::size(vto_theme_fonts)));
	for (const QJsonValue &value : fonts) {
		const QString family =
			value.toObject().value("web_qt_family_name").toObject().value("qt_family").toString();
		const QString installed = QString::fromUtf8(vto_theme_font_family(family.toUtf8().constData()));
		ASSERT_FALSE(installed.isEmpty());
		QProcess match;
		match.start(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{family}"), installed});
		ASSERT_TRUE(match.waitForFinished(10000));
		const QStringList names = QString::fromUtf8(match.readAllStandardOutput()).split(QLatin1Char(','));
		EXPECT_TRUE(names.contains(installed)) << family.toStdString() << " -> " << installed.toStdString()
						       << " matched " << names.join(QLatin1Char(',')).toStdString();
	}
}

} // namespace
