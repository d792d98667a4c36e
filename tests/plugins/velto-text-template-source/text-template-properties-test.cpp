// The text-motion source's page description in the engine: its defaults from
// the default template, which rows each tab shows, and what picking a
// template writes. The templates come from a resource list on disk.

#include "page-fixture.h"
#include "plugin-modules.h"

#include <harness/engine.h>
#include <harness/frames.h>
#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libassetkit/assetkit.h>
#include <libobs-vto/property-kinds.h>
#include <libobs-vto/text-motion-kinds.h>

#include <obs.hpp>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace std::chrono_literals;

QString &tm_props_config()
{
	static QString folder;
	return folder;
}

int tm_props_config_path(char *buffer, size_t size, const char *name)
{
	return std::snprintf(buffer, size, "%s/%s", tm_props_config().toUtf8().constData(), name);
}

// The catalogue's category, its list read from a file beside the test.
class ListFileCategory : public vto::rsm::ICategory {
public:
	QString path;
	QString categoryId(vto::rsm::IResourceManager *) const override { return QStringLiteral("textTemplatePC"); }
	QString defaultJsonPath(vto::rsm::IResourceManager *) override { return path; }
	bool itemNeedDownload(vto::rsm::IResourceManager *, const vto::rsm::Item &) override { return false; }
	bool groupNeedDownload(vto::rsm::IResourceManager *, const vto::rsm::Group &) override { return false; }
};

QJsonObject color(const char *rgb, int alpha, bool check = false)
{
	return QJsonObject{{"isDisplay", true},          {"isCheck", check},
			   {"defaultColorRGBCode", rgb}, {"hasColorAplha", true},
			   {"colorAlpha", alpha},        {"defaultColorRGBCodeList", QJsonArray{rgb, "#FFFFFF"}}};
}

QJsonObject template_item(const char *itemId, const char *title, const char *text1, const char *text2,
			  const char *family, int size, const char *textRgb, const char *bkRgb, bool repeat, int speed)
{
	const QJsonObject texts{{"defaultText1", QJsonObject{{"en", text1}}},
				{"defaultText2", QJsonObject{{"en", text2}}}};
	const QJsonObject character{
		{"isDisplay", true},
		{"font", QJsonObject{{"isDisplay", true},
				     {"family", QJsonObject{{"en", family}}},
				     {"style", QJsonObject{{"en", "Bold"}}}}},
		{"fontSize", QJsonObject{{"isDisplay", true}, {"defaultSizePt", size}}},
		{"horizontalAlignment", QJsonObject{{"isDisplay", true}, {"alignmentStyle", "right"}}},
		{"upCase", QJsonObject{{"isDisplay", true}, {"style", "up"}}}};
	const QJsonObject colors{{"isDisplay", true},
				 {"textColor", color(textRgb, 80)},
				 {"BackgroudColor", color(bkRgb, 60, true)},
				 {"outLineColor", color("#00FF00", 100)}};
	const QJsonObject motion{{"isDisplay", true}, {"isRepeat", repeat}, {"defaultmotionSpeed", speed}};
	return QJsonObject{{"itemId", itemId},
			   {"title", title},
			   {"version", 1},
			   {"properties", QJsonObject{{"diaplayDefaultText", texts},
						      {"characterProperties", character},
						      {"colorProperties", colors},
						      {"motionProperties", motion}}}};
}

// Ids 7 (the default), 8 and 9 ("notice1").
QByteArray template_list()
{
	const QJsonArray items{
		template_item("text_7", "AflowingTitle", "Title", "Subtitle", "Sans", 40, "#FF0000", "#0000FF", true,
			      50),
		template_item("text_8", "Banner", "Big news", "", "Serif", 30, "#00FF00", "#FFFF00", false, 20),
		template_item("text_9", "notice1", "Notice", "Below", "Mono", 24, "#FFFFFF", "#000000", true, 70)};
	return QJsonDocument(QJsonObject{{"categoryId", "textTemplatePC"},
					 {"groups", QJsonArray{QJsonObject{{"groupId", "basic"}, {"items", items}}}}})
		.toJson(QJsonDocument::Compact);
}

class TextTemplatePropertiesTest : public testing::Test {
protected:
	void SetUp() override
	{
		tm_props_config() = vto::test::makeTempDir("config");
		vto_set_config_path(tm_props_config_path);
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		ASSERT_TRUE(vto::test::resetVideo(1920, 1080));
		ASSERT_NE(vto::test::loadStudioModule("velto-text-template-source"), nullptr);
	}
	void TearDown() override
	{
		vto::test::shutdownEngine();
		vto_set_config_path(nullptr);
	}

	// The library's list for this case; the case's end empties it again, so
	// that the module's catalogue (which follows the list) is empty for the
	// cases after it in the same process.
	static void loadTemplates(const QByteArray &list = template_list(), qsizetype firstGroupItems = 3)
	{
		ListFileCategory &category = templateCategory();
		category.path = vto::test::makeTempDir("templates") + "/list.json";
		ASSERT_TRUE(vto::test::writeFile(category.path, list));
		vto::test::atCaseEnd([] { emptyTemplates(); });
		vto::rsm::IResourceManager *manager = vto::rsm::getResourceManager();
		manager->registerCategory(&category);
		manager->download(QStringLiteral("textTemplatePC"));
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				return manager->getJsonState(QStringLiteral("textTemplatePC")) == vto::rsm::Ready &&
				       manager->getGroups(QStringLiteral("textTemplatePC")).value(0).items.size() ==
					       firstGroupItems;
			},
			10s));
	}

	static ListFileCategory &templateCategory()
	{
		static ListFileCategory category;
		return category;
	}

	static void emptyTemplates()
	{
		ListFileCategory &category = templateCategory();
		vto::rsm::IResourceManager *manager = vto::rsm::getResourceManager();
		if (!vto::test::writeFile(category.path, R"({"categoryId":"textTemplatePC","groups":[]})")) {
			ADD_FAILURE() << "the template list could not be emptied";
			return;
		}
		// A download still running answers a second request: wait it out first.
		const auto settled = [&] {
			const int state = manager->getJsonState(QStringLiteral("textTemplatePC"));
			return state == vto::rsm::Ready || state == vto::rsm::Failed;
		};
		EXPECT_TRUE(vto::test::waitUntil(settled, 10s));
		manager->download(QStringLiteral("textTemplatePC"));
		EXPECT_TRUE(vto::test::waitUntil(
			[&] { return settled() && manager->getGroups(QStringLiteral("textTemplatePC")).isEmpty(); },
			10s))
			<< "the template list stayed loaded";
		manager->unregisterCategory(&category);
	}

	static OBSSourceAutoRelease makeSource(const char *name)
	{
		return obs_source_create("velto_text_motion_source", name, nullptr, nullptr);
	}

	// What the properties view does on a pick: store the id, run the row's
	// callback, hand the settings to the source.
	static bool pick(obs_source_t *source, obs_properties_t *props, int64_t id)
	{
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		obs_data_set_int(settings, "textmotion.template.list", id);
		const bool refresh =
			obs_property_modified(obs_properties_get(props, "textmotion.template.list"), settings);
		obs_source_update(source, settings);
		return refresh;
	}

	static std::string templateName(obs_source_t *source)
	{
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		return obs_data_get_string(settings, "templateName");
	}
};

// No list loaded: the catalogue is empty, also after a case that had one.
// The box and texts a source then starts with are the module's own (see the
// source's cases); no template is named.
TEST_F(TextTemplatePropertiesTest, AnEmptyCatalogueNamesNoTemplateAndPicksDoNothing)
{
	OBSDataAutoRelease defaults = obs_get_source_defaults("velto_text_motion_source");
	for (const char *name : {"textmotion.template.list", "templateName"})
		EXPECT_FALSE(obs_data_has_default_value(defaults, name)) << name;
	EXPECT_EQ(obs_data_get_default_int(defaults, "height"), 210);

	// Picks do nothing without templates.
	OBSSourceAutoRelease source = makeSource("empty");
	obs_properties_t *props = obs_source_properties(source);
	EXPECT_TRUE(pick(source, props, 7));
	EXPECT_EQ(templateName(source), "");
	obs_properties_destroy(props);
}

TEST_F(TextTemplatePropertiesTest, DefaultsComeFromTheDefaultTemplateAndTheCanvasWidth)
{
	loadTemplates();
	OBSDataAutoRelease defaults = obs_get_source_defaults("velto_text_motion_source");
	EXPECT_EQ(obs_data_get_default_int(defaults, "width"), 1920);
	EXPECT_EQ(obs_data_get_default_int(defaults, "height"), 210);
	EXPECT_EQ(obs_data_get_default_int(defaults, "textmotion.template.list"), 7);
	EXPECT_EQ(obs_data_get_default_int(defaults, "textmotion.tab"), 0);
	EXPECT_STREQ(obs_data_get_default_string(defaults, "templateName"), "AflowingTitle");
	ASSERT_TRUE(obs_data_has_default_value(defaults, "reroute_audio"));
	EXPECT_FALSE(obs_data_get_default_bool(defaults, "reroute_audio"));

	OBSDataAutoRelease content = obs_data_get_default_obj(defaults, "textmotion.text.content");
	EXPECT_STREQ(obs_data_get_string(content, "text-content-1"), "Title");
	EXPECT_STREQ(obs_data_get_string(content, "text-content-2"), "Subtitle");
	EXPECT_EQ(obs_data_get_int(content, "text-count"), 2);
	OBSDataAutoRelease text = obs_data_get_default_obj(defaults, "TextMotion.Text");
	EXPECT_STREQ(obs_data_get_string(text, "font-family"), "Sans");
	EXPECT_EQ(obs_data_get_int(text, "font-size"), 40);
	EXPECT_EQ(obs_data_get_int(text, "h-aligin"), 2);
	OBSDataAutoRelease colors = obs_data_get_default_obj(defaults, "textmotion.color");
	EXPECT_EQ(obs_data_get_int(colors, "text-color"), 0xFF0000FF) << "pure red as 0xAABBGGRR";
	EXPECT_EQ(obs_data_get_int(colors, "text-color-alpha"), 80);
	EXPECT_EQ(obs_data_get_int(colors, "color-tab"), 0);
	EXPECT_TRUE(obs_data_get_bool(colors, "is-bk-color-on"));
	EXPECT_TRUE(obs_data_get_bool(colors, "is-bk-init-color-on"));
	OBSDataAutoRelease motion = obs_data_get_default_obj(defaults, "textmotion.motion");
	EXPECT_EQ(obs_data_get_int(motion, "text-motion"), 1);
	EXPECT_EQ(obs_data_get_int(motion, "text-motion-speed"), 50);

	// A new source is drawn at the default size.
	OBSSourceAutoRelease source = makeSource("sized");
	EXPECT_EQ(obs_source_get_width(source), 1920u);
	EXPECT_EQ(obs_source_get_height(source), 210u);
}

TEST_F(TextTemplatePropertiesTest, TheRowsComeInOrderWithTheirRanges)
{
	loadTemplates();
	OBSSourceAutoRelease source = makeSource("rows");
	obs_properties_t *props = obs_source_properties(source);
	const struct {
		const char *name;
		int kind, min, max, step;
	} rows[] = {
		{"textmotion.text.content", VTO_PROPERTY_TM_TEXT_CONTENT, 0, 0, 0},
		{"textmotion.tab", VTO_PROPERTY_TM_TAB, 0, 0, 0},
		{"textmotion.template.tab", VTO_PROPERTY_TM_TEMPLATE_TAB, 0, 0, 0},
		{"textmotion.template.list", VTO_PROPERTY_TM_TEMPLATE_LIST, 0, 0, 0},
		{"TextMotion.Text", VTO_PROPERTY_TM_TEXT, 6, 72, 1},
		{"textmotion.color", VTO_PROPERTY_TM_COLOR, 0, 100, 1},
		{"textmotion.motion", VTO_PROPERTY_TM_MOTION, 1, 100, 1},
		{"text.template.default.text", VTO_PROPERTY_TEXT_CONTENT, 0, 0, 0},
	};
	obs_property_t *p = obs_properties_first(props);
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		ASSERT_NE(p, nullptr);
		EXPECT_STREQ(obs_property_name(p), row.name);
		EXPECT_EQ(vto_property_get_type(p), row.kind);
		EXPECT_EQ(vto_property_tm_text_min(p), row.min);
		EXPECT_EQ(vto_property_tm_text_max(p), row.max);
		EXPECT_EQ(vto_property_tm_text_step(p), row.step);
		obs_property_next(&p);
	}
	EXPECT_EQ(p, nullptr);
	obs_properties_destroy(props);
}

TEST_F(TextTemplatePropertiesTest, EachTabShowsItsRows)
{
	loadTemplates();
	OBSSourceAutoRelease source = makeSource("tabs");
	const char *const names[] = {
		"textmotion.text.content", "textmotion.tab",   "textmotion.template.tab", "textmotion.template.list",
		"TextMotion.Text",         "textmotion.color", "textmotion.motion",       "text.template.default.text"};
	const struct {
		int64_t tab;
		const char *title;
		const char *shown; // one letter a row of names: 1 shown, 0 hidden
	} cases[] = {
		{0, "notice1", "11110000"}, {1, "notice1", "11001111"},        {1, "Notice1", "11001110"},
		{2, "notice1", "11000000"}, {-1, "AflowingTitle", "11000000"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.tab << " " << c.title);
		obs_properties_t *props = obs_source_properties(source);
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		obs_data_set_int(settings, "textmotion.tab", c.tab);
		obs_data_set_string(settings, "templateName", c.title);
		EXPECT_TRUE(obs_property_modified(obs_properties_get(props, "textmotion.tab"), settings));
		std::string shown;
		for (const char *name : names)
			shown += obs_property_visible(obs_properties_get(props, name)) ? '1' : '0';
		EXPECT_EQ(shown, c.shown);
		obs_properties_destroy(props);
	}
}

// libobs runs every row's callback once when it builds a source's page
// (obs_source_properties applies the settings): that first template-list
// callback only records the stored id.
TEST_F(TextTemplatePropertiesTest, OnlyAPickOfAKnownNewIdAfterTheBuildApplies)
{
	loadTemplates();
	OBSSourceAutoRelease source = makeSource("picks");
	{
		OBSDataAutoRelease stored = obs_source_get_settings(source);
		obs_data_set_int(stored, "textmotion.template.list", 8);
		obs_data_set_string(stored, "templateName", "-");
	}
	obs_properties_t *props = obs_source_properties(source);
	EXPECT_EQ(templateName(source), "-") << "the build's own callback applies nothing";
	// Before each pick the title is marked: a pick that applies nothing
	// leaves the mark.
	const struct {
		const char *step;
		int64_t id;
		const char *title;
	} steps[] = {
		{"the id recorded by the build again does nothing", 8, "-"},
		{"an unknown id changes nothing", 4242, "-"},
		{"a known id later applies", 9, "notice1"},
		{"the applied id again does nothing", 9, "-"},
		{"another known id applies", 8, "Banner"},
	};
	for (const auto &s : steps) {
		SCOPED_TRACE(s.step);
		OBSDataAutoRelease marked = obs_source_get_settings(source);
		obs_data_set_string(marked, "templateName", "-");
		EXPECT_TRUE(pick(source, props, s.id)) << "the page is refreshed";
		EXPECT_EQ(templateName(source), s.title);
	}
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	OBSDataAutoRelease content = obs_data_get_obj(settings, "textmotion.text.content");
	EXPECT_STREQ(obs_data_get_string(content, "text-content-1"), "Big news");
	EXPECT_EQ(obs_data_get_int(content, "text-count"), 1);
	OBSDataAutoRelease motion = obs_data_get_obj(settings, "textmotion.motion");
	EXPECT_EQ(obs_data_get_int(motion, "text-motion"), 0);
	EXPECT_EQ(obs_data_get_int(motion, "text-motion-speed"), 20);
	// Not the default template: the standard box, written without a page too.
	EXPECT_EQ(obs_data_get_int(settings, "width"), 720);
	EXPECT_EQ(obs_data_get_int(settings, "height"), 210);
	EXPECT_EQ(obs_source_get_width(source), 720u);
	obs_properties_destroy(props);

	// The callback needs its source.
	obs_properties_t *orphan = obs_get_source_properties("velto_text_motion_source");
	OBSDataAutoRelease loose = obs_data_create();
	obs_data_set_int(loose, "textmotion.template.list", 9);
	EXPECT_FALSE(obs_property_modified(obs_properties_get(orphan, "textmotion.template.list"), loose));
	obs_properties_destroy(orphan);
}

// The flag that swallows the callback after a build belongs to the source
// whose page was built: other pages built meanwhile (another source's, or
// the type's page without a source) swallow no pick of this one.
TEST_F(TextTemplatePropertiesTest, BuildingAnotherPageSwallowsNoPick)
{
	loadTemplates();
	OBSSourceAutoRelease first = makeSource("first"), second = makeSource("second");
	obs_properties_t *firstProps = obs_source_properties(first);
	obs_properties_t *typeProps = obs_get_source_properties("velto_text_motion_source");
	pick(first, firstProps, 9);
	EXPECT_EQ(templateName(first), "notice1");

	obs_properties_t *secondProps = obs_source_properties(second);
	obs_properties_t *again = obs_get_source_properties("velto_text_motion_source");
	pick(first, firstProps, 8);
	EXPECT_EQ(templateName(first), "Banner");
	pick(second, secondProps, 8);
	EXPECT_EQ(templateName(second), "Banner");
	for (obs_properties_t *props : {firstProps, typeProps, secondProps, again})
		obs_properties_destroy(props);
}

TEST_F(TextTemplatePropertiesTest, APickKeepsOnlyTheTextsAndTextColourTheUserChanged)
{
	loadTemplates();
	const struct {
		const char *name;
		bool change1, change2, colorChange;
		const char *text1, *text2;
		int64_t textColor, textAlpha;
	} cases[] = {
		{"first text changed", true, false, false, "mine", "Below", 0xFFFFFFFF, 80},
		{"second text and colour changed", false, true, true, "Notice", "my second", 0xFF123456, 33},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		OBSSourceAutoRelease source = makeSource(c.name);
		obs_properties_t *props = obs_source_properties(source);
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		OBSDataAutoRelease content = obs_data_create(), colors = obs_data_create();
		obs_data_set_bool(content, "text-content-change-1", c.change1);
		obs_data_set_bool(content, "text-content-change-2", c.change2);
		obs_data_set_string(content, "text-content-1", "mine");
		obs_data_set_string(content, "text-content-2", "my second");
		obs_data_set_obj(settings, "textmotion.text.content", content);
		obs_data_set_bool(colors, "text-color-change", c.colorChange);
		obs_data_set_int(colors, "text-color", 0xFF123456);
		obs_data_set_int(colors, "text-color-alpha", 33);
		obs_data_set_int(colors, "bk-color", 0xFF654321);
		obs_data_set_int(colors, "color-tab", 1);
		obs_data_set_obj(settings, "textmotion.color", colors);

		pick(source, props, 9);
		OBSDataAutoRelease nowContent = obs_data_get_obj(settings, "textmotion.text.content");
		EXPECT_STREQ(obs_data_get_string(nowContent, "text-content-1"), c.text1);
		EXPECT_STREQ(obs_data_get_string(nowContent, "text-content-2"), c.text2);
		EXPECT_EQ(obs_data_get_bool(nowContent, "text-content-change-1"), c.change1);
		EXPECT_EQ(obs_data_get_bool(nowContent, "text-content-change-2"), c.change2);
		OBSDataAutoRelease nowColors = obs_data_get_obj(settings, "textmotion.color");
		EXPECT_EQ(obs_data_get_int(nowColors, "text-color"), c.textColor);
		EXPECT_EQ(obs_data_get_int(nowColors, "text-color-alpha"), c.textAlpha);
		EXPECT_EQ(obs_data_get_bool(nowColors, "text-color-change"), c.colorChange);
		EXPECT_EQ(obs_data_get_int(nowColors, "bk-color"), 0) << "the template's black background";
		EXPECT_FALSE(obs_data_has_user_value(nowColors, "color-tab")) << "the colour tab is not written";
		OBSDataAutoRelease text = obs_data_get_obj(settings, "TextMotion.Text");
		EXPECT_STREQ(obs_data_get_string(text, "font-family"), "Mono");
		obs_properties_destroy(props);
	}
}

// A pick on a source whose page is shown: the page opens afresh with the new
// template, and what the source draws follows.
class TextTemplatePickOnPageTest : public TextTemplatePropertiesTest {
protected:
	void SetUp() override
	{
		tm_props_config() = vto::test::makeTempDir("config");
		vto_set_config_path(tm_props_config_path);
		ASSERT_TRUE(browser_test::startEngineWithBrowser());
		ASSERT_NE(vto::test::loadStudioModule("velto-text-template-source"), nullptr);
	}
};

TEST_F(TextTemplatePickOnPageTest, ThePickedTemplateIsWhatTheSourceDraws)
{
	loadTemplates();
	ASSERT_TRUE(vto::test::writeFile(vto::rsm::getAppDataPath("textTemplatePC/web/index.html"),
					 R"(<html><body style="margin:0;background:#0000ff"><script>
window.addEventListener('textMotion', function (e) {
  document.body.style.background = e.detail.type === 'Banner' ? '#ff0000' : '#0000ff';
  console.log('type ' + e.detail.type);
});
</script></body></html>)"));
	browser_test::PageConsole console;
	auto notices = std::make_unique<browser_test::Notices>();
	OBSSourceAutoRelease motion = makeSource("shown");
	calldata_t cd = {};
	calldata_set_int(&cd, "source_address", reinterpret_cast<long long>(motion.Get()));
	signal_handler_signal(obs_get_signal_handler(), "source_create_finished", &cd);
	calldata_free(&cd);
	ASSERT_NE(notices->waitForLoad(), nullptr);
	ASSERT_GE(console.waitFor("type AflowingTitle"), 0);

	obs_properties_t *props = obs_source_properties(motion);
	pick(motion, props, 8);
	OBSDataAutoRelease settings = obs_source_get_settings(motion);
	EXPECT_EQ(obs_data_get_int(settings, "textmotion.template.list"), 8);
	EXPECT_EQ(templateName(motion), "Banner");
	ASSERT_GE(console.waitFor("type Banner"), 0);
	browser_test::Rgba pixel{};
	EXPECT_TRUE(browser_test::waitForPixel(motion, 360, 105, {0xff, 0x00, 0x00, 0xff}, pixel))
		<< int(pixel[0]) << "," << int(pixel[1]) << "," << int(pixel[2]) << "," << int(pixel[3]);
	EXPECT_EQ(obs_source_get_width(motion), 720u);
	obs_properties_destroy(props);
}

// The page the module ships, with the templates the local back end serves
// (the list the build made): each template, picked, is drawn in its own
// colours at its own size, and it moves.
struct ServedTemplate {
	int64_t id;
	int tab;
	QString title;
	QColor text;
	// The colour its box is drawn in (a bar, a pill), and its opacity in percent;
	// for a full-screen template the picture its download brings.
	QColor box;
	int boxAlpha;
	QString picture;
};

std::vector<ServedTemplate> served_templates(const QJsonObject &list)
{
	std::vector<ServedTemplate> found;
	const QJsonArray groups = list.value("groups").toArray();
	for (int tab = 0; tab < groups.size(); ++tab) {
		for (const QJsonValue &value : groups.at(tab).toObject().value("items").toArray()) {
			const QJsonObject item = value.toObject();
			const QJsonObject colors =
				item.value("properties").toObject().value("colorProperties").toObject();
			const QJsonObject box = colors.value("BackgroudColor").toObject();
			const QString preview = item.value("properties")
							.toObject()
							.value("mediaProperties")
							.toObject()
							.value("preview")
							.toObject()
							.value("en")
							.toObject()
							.value("url")
							.toString();
			ServedTemplate t;
			t.id = item.value("itemId").toString().section('_', -1).toLongLong();
			t.tab = tab;
			t.title = item.value("title").toString();
			t.text = QColor::fromString(
				colors.value("textColor").toObject().value("defaultColorRGBCode").toString());
			t.box = box.value("isCheck").toBool()
					? QColor::fromString(box.value("defaultColorRGBCode").toString())
					: QColor();
			t.boxAlpha = box.value("colorAlpha").toInt();
			t.picture = preview.isEmpty() ? QString() : QFileInfo(QUrl(preview).path()).completeBaseName();
			found.push_back(t);
		}
	}
	return found;
}

// The share of an image's pixels that show colour at alpha percent over
// nothing (the render is premultiplied, its alpha left out).
double share_of(const QImage &drawn, const QColor &colour, int alpha = 100, int tolerance = 12)
{
	if (drawn.isNull())
		return 0;
	const QImage image = drawn.convertToFormat(QImage::Format_RGB888);
	const int a = alpha * 255 / 100;
	const int want[3] = {colour.red() * a / 255, colour.green() * a / 255, colour.blue() * a / 255};
	long long hits = 0;
	for (int y = 0; y < image.height(); ++y) {
		const uchar *line = image.constScanLine(y);
		for (int x = 0; x < image.width(); ++x) {
			bool near = true;
			for (int c = 0; c < 3 && near; ++c)
				near = std::abs(int(line[x * 3 + c]) - want[c]) <= tolerance;
			hits += near;
		}
	}
	return double(hits) / (double(image.width()) * image.height());
}

bool copy_folder(const QString &from, const QString &to)
{
	QDir source(from);
	if (!source.exists() || !QDir().mkpath(to))
		return false;
	for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
		const QString target = to + "/" + entry.fileName();
		if (entry.isDir() ? !copy_folder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
			return false;
	}
	return true;
}

TEST_F(TextTemplatePickOnPageTest, TheShippedPageDrawsEachServedTemplateInItsColoursAndMovesIt)
{
	const QByteArray bytes =
		vto::test::readFile(vto::test::runDir() + "/data/velto-backend/content/lists/textTemplatePC.json");
	const QJsonObject list = QJsonDocument::fromJson(bytes).object();
	const std::vector<ServedTemplate> served = served_templates(list);
	ASSERT_GE(served.size(), 5u);
	loadTemplates(bytes, list.value("groups").toArray().at(0).toObject().value("items").toArray().size());
	if (HasFatalFailure())
		return;
	const QString web = vto::rsm::getAppDataPath("textTemplatePC/web");
	ASSERT_TRUE(copy_folder(vto::test::runDir() + "/data/velto-plugins/velto-text-template-source/web", web));
	// The full-screen templates' pictures, as their download unpacks them:
	// one plain colour each, to be found in the page's corners.
	QMap<QString, QColor> pictures;
	for (const ServedTemplate &t : served) {
		if (t.picture.isEmpty())
			continue;
		const QColor colour = QColor::fromHsv(int(pictures.size()) * 97 % 360, 200, 160);
		QImage picture(64, 36, QImage::Format_RGB32);
		picture.fill(colour);
		ASSERT_TRUE(QDir().mkpath(web + "/static/screen_img"));
		ASSERT_TRUE(picture.save(web + "/static/screen_img/" + t.picture + ".png"));
		pictures.insert(t.picture, colour);
	}

	for (const ServedTemplate &t : served) {
		SCOPED_TRACE(t.title.toStdString());
		browser_test::Notices notices;
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "textmotion.template.tab", t.tab);
		OBSSourceAutoRelease motion =
			obs_source_create("velto_text_motion_source", "shipped", settings, nullptr);
		ASSERT_NE(motion, nullptr);
		calldata_t cd = {};
		calldata_set_int(&cd, "source_address", reinterpret_cast<long long>(motion.Get()));
		signal_handler_signal(obs_get_signal_handler(), "source_create_finished", &cd);
		calldata_free(&cd);
		ASSERT_NE(notices.waitForLoad(), nullptr);
		obs_properties_t *props = obs_source_properties(motion);
		pick(motion, props, t.id);
		obs_properties_destroy(props);
		EXPECT_EQ(templateName(motion), t.title.toStdString());

		const QSize size = t.tab == 1                   ? QSize(1920, 1080)
				   : t.title == "AflowingTitle" ? QSize(1280, 210)
								: QSize(720, 210);
		EXPECT_EQ(obs_source_get_width(motion), uint32_t(size.width()));
		EXPECT_EQ(obs_source_get_height(motion), uint32_t(size.height()));
		// The motion repeats: its text is in from the first third of the loop on.
		QImage drawn;
		double text = 0, box = 0;
		const bool shown = vto::test::waitUntil(
			[&] {
				drawn = vto::test::renderSource(motion, uint32_t(size.width()),
								uint32_t(size.height()));
				text = share_of(drawn, t.text);
				// A box seen through (less than opaque) is not told from what is
				// under it; a full-screen template's corner shows its picture.
				if (!t.picture.isEmpty())
					box = share_of(drawn.copy(0, 0, 40, 40), pictures.value(t.picture));
				else if (t.box.isValid() && t.boxAlpha == 100)
					box = share_of(drawn, t.box);
				else
					box = 1;
				return text > 0.001 && box > (t.picture.isEmpty() ? 0.01 : 0.95);
			},
			20s);
		EXPECT_TRUE(shown) << "text " << text << ", box or picture " << box;

		// Two looks of it some moments apart differ.
		const QImage before = drawn;
		EXPECT_TRUE(vto::test::waitUntil(
			[&] {
				return vto::test::differingShare(
					       before, vto::test::renderSource(motion, uint32_t(size.width()),
									       uint32_t(size.height()))) > 0.002;
			},
			10s))
			<< "it does not move";
	}
}

} // namespace
