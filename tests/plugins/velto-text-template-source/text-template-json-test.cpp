// The JSON the text-motion page receives, from the source's settings.

#include <text-template-json.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds source settings, runs them through read_fields and to_json, and checks the parsed result
// value by value, without an engine or a page. json_of is the path each test takes: it creates the
// settings, lets the test's lambda fill them and returns the JSON object. set_object adds one
// nested group under its key. Data owns one reference and releases it at the end of its scope.
struct Data {
	obs_data_t *data = obs_data_create();
	~Data() { obs_data_release(data); }
};

void set_object(obs_data_t *settings, const char *key, const std::function<void(obs_data_t *)> &fill)
{
	Data object;
	fill(object.data);
	// The parent takes its own reference, so the group survives when object releases its one on
	// return.
	obs_data_set_obj(settings, key, object.data);
}

QJsonObject json_of(const std::function<void(obs_data_t *)> &fill)
{
	Data settings;
	fill(settings.data);
	text_motion_fields fields;
	text_template::read_fields(settings.data, fields);
	// Text that does not parse gives an empty object rather than an error, and its missing values
	// then read as "", 0 or false.
	return QJsonDocument::fromJson(text_template::to_json(fields).toUtf8()).object();
}

TEST(TextTemplateJson, SettingsGiveThePagesValues)
{
	const QJsonObject json = json_of([](obs_data_t *s) {
		set_object(s, "textmotion.color", [](obs_data_t *c) {
			obs_data_set_int(c, "text-color", 0xFF0000FF);
			obs_data_set_int(c, "text-color-alpha", 100);
			obs_data_set_bool(c, "is-bk-color-on", true);
			obs_data_set_int(c, "bk-color", 0xFF0000FF);
			obs_data_set_int(c, "bk-color-alpha", 50);
		});
		set_object(s, "TextMotion.Text", [](obs_data_t *t) {
			obs_data_set_int(t, "h-aligin", 1);
			obs_data_set_int(t, "letter", -1);
			obs_data_set_int(t, "font-size", 36);
			obs_data_set_string(t, "font-family", "Noto Sans");
		});
		set_object(s, "textmotion.text.content",
			   [](obs_data_t *c) { obs_data_set_string(c, "text-content-1", "a\nb"); });
		set_object(s, "textmotion.motion", [](obs_data_t *m) {
			obs_data_set_int(m, "text-motion", 1);
			obs_data_set_int(m, "text-motion-speed", 50);
		});
	});
	// The colour is stored as 0xAABBGGRR but written as #RRGGBBAA. The last byte comes from the
	// separate alpha percentage, here 100, which gives ff.
	EXPECT_EQ(json.value("fontColor").toString(), "#ff0000ff");
	// 50 percent of 255 is 127.5, cut down to 127, which is 7f.
	EXPECT_EQ(json.value("background").toString(), "#ff00007f");
	EXPECT_EQ(json.value("align").toString(), "center");
	EXPECT_EQ(json.value("textTransform").toString(), "none");
	EXPECT_EQ(json.value("fontSize").toString(), "36pt");
	EXPECT_EQ(json.value("fontFamily").toString(), "Noto Sans");
	EXPECT_EQ(json.value("content").toString(), "a\\nb") << "a backslash and n in the text";
	// text-motion 1 loops, so isOnce is 0.
	EXPECT_EQ(json.value("isOnce").toInt(), 0);
	EXPECT_DOUBLE_EQ(json.value("animateRate").toDouble(), 1.0);
	EXPECT_EQ(json.value("textLineColor").toString(), "") << "outline off";
	EXPECT_EQ(json.value("textLineSize").toString(), "");
	// The fallback of true makes a missing key fail here instead of passing as false.
	EXPECT_EQ(json.value("isVertical").toBool(true), false);
	// The count catches a dropped key, which the comparisons with "" above would not notice.
	EXPECT_EQ(json.size(), 15);
}

TEST(TextTemplateJson, SpeedsMotionAndCodes)
{
	// Up to 50 the rate is speed / 50, above it speed / 25. So 50 gives 1.0 while 51 already jumps
	// to 2.04.
	const struct {
		int64_t speed;
		double rate;
	} speeds[] = {{1, 0.02}, {50, 1.0}, {51, 2.04}, {100, 4.0}};
	for (const auto &c : speeds) {
		const QJsonObject json = json_of([&](obs_data_t *s) {
			// Only the speed is set; text-motion is absent and reads as 0.
			set_object(s, "textmotion.motion",
				   [&](obs_data_t *m) { obs_data_set_int(m, "text-motion-speed", c.speed); });
		});
		EXPECT_DOUBLE_EQ(json.value("animateRate").toDouble(), c.rate) << c.speed;
		EXPECT_EQ(json.value("isOnce").toInt(), 1) << "text-motion 0 plays once";
	}
	// Codes outside the known ones do not fail: an unknown alignment gives an empty string, an
	// unknown letter code gives "none".
	const struct {
		int64_t align;
		const char *text;
		int64_t letter;
		const char *transform;
	} codes[] = {
		{0, "left", 0, "uppercase"}, {2, "right", 1, "lowercase"}, {-1, "", 5, "none"}, {5, "", -1, "none"}};
	for (const auto &c : codes) {
		const QJsonObject json = json_of([&](obs_data_t *s) {
			set_object(s, "TextMotion.Text", [&](obs_data_t *t) {
				obs_data_set_int(t, "h-aligin", c.align);
				obs_data_set_int(t, "letter", c.letter);
			});
		});
		EXPECT_EQ(json.value("align").toString(), c.text) << c.align;
		EXPECT_EQ(json.value("textTransform").toString(), c.transform) << c.letter;
	}
	const QJsonObject outline = json_of([](obs_data_t *s) {
		set_object(s, "textmotion.color", [](obs_data_t *c) {
			obs_data_set_bool(c, "is-outline-color-on", true);
			obs_data_set_int(c, "outline-color", 0xFF00FF00);
			obs_data_set_int(c, "outline-color-line", 3);
		});
	});
	// The outline colour has six digits and no alpha, unlike the eight of fontColor.
	EXPECT_EQ(outline.value("textLineColor").toString(), "#00ff00");
	// The size is a string without a unit, unlike fontSize with its "pt".
	EXPECT_EQ(outline.value("textLineSize").toString(), "3");
	EXPECT_EQ(outline.value("background").toString(), "") << "background off";
}

} // namespace
