// The four converters over samples written here in the other programs'
// formats, against goldens of their own documents and of the documents after
// the kind map; then loaded into libobs, every source created.

#include "importers/importers.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <obs.hpp>
#include <util/platform.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Set as the last step of the environment's SetUp(), so it stays false if the engine, the video or
// a module failed. The fixture checks it before each test.
bool g_importEngineReady = false;

// True only if the module was both opened and initialised. The second call is skipped when the
// first fails, as there is no module to pass it then.
bool import_load_module(const char *name)
{
	obs_module_t *module = nullptr;
	const std::string bin = std::string("/usr/lib/x86_64-linux-gnu/obs-plugins/") + name + ".so";
	const std::string data = std::string("/usr/share/obs/obs-plugins/") + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

// One libobs for the whole program, started before the first test and shut down after the last. A
// failed ASSERT leaves SetUp() early with the ready flag still false, and the tests then report
// that.
class ImportEngineEnvironment : public testing::Environment {
public:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		// The XSplit geometry is read from the canvas.
		ASSERT_TRUE(vto::test::resetVideo(1920, 1080));
		for (const char *name : {"image-source", "text-freetype2", "obs-ffmpeg", "linux-capture",
					 "linux-pulseaudio", "linux-v4l2"})
			ASSERT_TRUE(import_load_module(name)) << name;
		g_importEngineReady = true;
	}
	void TearDown() override
	{
		// SetUp() may have stopped before libobs was running.
		if (obs_initialized())
			vto::test::shutdownEngine();
	}
};

// Registering from an initialiser makes the environment known before the tests run. GoogleTest
// takes ownership of the object, so it is not deleted here.
[[maybe_unused]] testing::Environment *const g_importEnvironment =
	testing::AddGlobalTestEnvironment(new ImportEngineEnvironment);

// Returns the path, so a call can stand where a path is wanted. It uses EXPECT because an ASSERT
// cannot be used in a function that returns a value.
std::string import_write(const QString &path, const QByteArray &content)
{
	EXPECT_TRUE(vto::test::writeFile(path, content)) << path.toStdString();
	return path.toStdString();
}

// Expects text with bare LF: a CR LF already there would become CR CR LF.
QByteArray crlf(const char *text)
{
	return QByteArray(text).replace("\n", "\r\n");
}

// The kind itself when no module here registers it.
std::string latest(const char *id)
{
	// libobs gives no display name for a kind that is not registered. For a registered one this is
	// the id of its newest version, so the goldens follow whichever libobs is installed.
	return obs_source_get_display_name(id) ? obs_get_latest_input_type_id(id) : id;
}

// The kinds load_every_source() should report as missing here: the window capture may or may not
// be registered, depending on the X session.
std::set<std::string> xcomposite_unless_registered()
{
	if (obs_source_get_display_name("xcomposite_input"))
		return {};
	return {"xcomposite_input"};
}

// Loads every source of a converted document whose kind has a module here;
// returns the kinds that have none. Scenes are loaded last, so their items
// find their sources.
std::set<std::string> load_every_source(const json &doc)
{
	std::set<std::string> missing;
	// Holds a reference to each source until the end. Without it a source would be freed after its
	// turn, and the scenes could not find it by name.
	std::vector<OBSSourceAutoRelease> loaded;
	std::vector<json> scenes;
	for (const auto &source : doc["sources"]) {
		const std::string id = source.value("id", "");
		if (id == "scene") {
			scenes.push_back(source);
			continue;
		}
		// Asked before loading, since libobs would otherwise make a placeholder for an unknown
		// kind.
		if (!obs_source_get_display_name(id.c_str())) {
			missing.insert(id);
			continue;
		}
		OBSDataAutoRelease data = obs_data_create_from_json(source.dump().c_str());
		OBSSourceAutoRelease made = obs_load_source(data);
		EXPECT_TRUE(made) << source.dump();
		if (made) {
			// The unversioned id is compared because the document's "id" carries no version, while
			// the source may be made from a versioned kind.
			EXPECT_STREQ(obs_source_get_unversioned_id(made), id.c_str());
			EXPECT_STREQ(obs_source_get_name(made), source.value("name", "").c_str());
		}
		// A source that failed is stored as well, as null, which is why the removal loop tests
		// each entry.
		loaded.push_back(std::move(made));
	}
	for (const auto &scene : scenes) {
		OBSDataAutoRelease data = obs_data_create_from_json(scene.dump().c_str());
		OBSSourceAutoRelease made = obs_load_source(data);
		EXPECT_TRUE(made) << scene.dump();
		if (!made)
			continue;
		// Loading the source makes an empty scene; this second step runs the scene's own load,
		// which creates the items from the settings.
		obs_source_load2(made);
		// Items show what is made by now: sources, and scenes loaded before.
		size_t expected = 0;
		// Counts the names libobs can find at this point. An item naming a missing kind, an empty
		// name or a scene not made yet is left out, as the scene cannot show it either.
		for (const auto &item : scene["settings"]["items"]) {
			OBSSourceAutoRelease shown = obs_get_source_by_name(item.value("name", "").c_str());
			if (shown)
				++expected;
		}
		size_t items = 0;
		obs_scene_enum_items(
			obs_scene_from_source(made),
			[](obs_scene_t *, obs_sceneitem_t *, void *count) {
				++*static_cast<size_t *>(count);
				return true;
			},
			&items);
		EXPECT_EQ(items, expected) << scene.value("name", "");
		loaded.push_back(std::move(made));
	}
	// Marks the sources as removed so that the scenes let go of them too; the last references go
	// with the vector. The names are then free for the next test, which uses the same engine.
	for (auto &source : loaded)
		if (source)
			obs_source_remove(source);
	return missing;
}

// Gives each test a temporary folder of its own, so file names may repeat between tests, and
// refuses to run when the engine did not start.
class ImportConversionTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(g_importEngineReady) << "libobs did not start";
		RegisterImporters();
		folder = vto::test::makeTempDir("imports");
	}
	QString folder;
};

// The classic text format: CR LF lines, " : " between key and value, blocks
// closed by "}".
constexpr const char *k_classic_sample = R"x(scenes : {
  Main : {
    hidden : 0
    sources : {
      A : {
        class : BitmapImageSource
        x : 10
        y : 20
        cx : 100
        cy : 50
        crop.top : 1
        data : {
          path : "C:\\Pics\\a.png"
        }
      }
      B : {
        class : WindowCaptureSource
        data : {
          window : a:b
          windowClass : c
        }
      }
      C : {
        class : TextSource
        data : {
          text : Hello
          color : -16776961
          textOpacity : 100
          align : 7
          font : Arial
          fontSize : 40
          bold : 1
        }
      }
    }
  }
  Second : {
    hidden : 0
    sources : {
      Text : {
        class : TextSource
        data : {
          text : Hi
        }
      }
      Logo : {
        class : GlobalSource
      }
    }
  }
  Third : {
    hidden : 0
    sources : {
      Text : {
        class : TextSource
        data : {
          text : Bye
        }
      }
    }
  }
}
global sources : {
  Logo : {
    class : BitmapImageSource
    data : {
      path : C:\\Pics\\logo.png
    }
  }
}
)x";

// The settings the converter writes for a classic text source, with the given ones changed.
json classic_text(json overrides)
{
	// A colour left out reads as 0, which the classic byte swap turns into
	// 0xFF000100.
	json settings = {{"color", -16776960},
			 {"bk_color", -16776960},
			 {"outline_color", -16776960},
			 {"text", nullptr},
			 {"bk_opacity", 0},
			 {"vertical", false},
			 {"opacity", 0},
			 {"outline", false},
			 {"outline_opacity", 0},
			 {"outline_size", 0},
			 {"extents", false},
			 {"extents_cx", 0},
			 {"extents_cy", 0},
			 {"read_from_file", false},
			 {"extents_wrap", false},
			 {"file", ""},
			 {"align", "left"},
			 {"font", {{"face", nullptr}, {"size", 0}, {"flags", 0}, {"style", "Regular"}}}};
	// A JSON merge patch goes into nested objects, so a font override may name just some of its
	// members. A null in the overrides would remove a key instead of setting it to null; the nulls
	// above survive because they stand in the base.
	settings.merge_patch(overrides);
	return settings;
}

// A classic scene item with the values it gets when the file gives no geometry. Overrides are
// merged in, so naming "pos" changes the position and leaves the crop as it is.
json classic_item(const char *name, int id, json overrides = json::object())
{
	json item = {{"name", name},
		     {"id", id},
		     {"crop_top", 0},
		     {"crop_bottom", 0},
		     {"crop_left", 0},
		     {"crop_right", 0},
		     {"pos", {{"x", 0}, {"y", 0}}},
		     {"bounds", {{"x", 0}, {"y", 0}}},
		     {"bounds_type", 2},
		     {"visible", true}};
	item.merge_patch(overrides);
	return item;
}

TEST_F(ImportConversionTest, ClassicTextBecomesScenesWithItemsLastFirst)
{
	// The collection takes its name from the file, so the name here reappears in the golden.
	const std::string path = import_write(folder + "/My Scenes.xconfig", crlf(k_classic_sample));
	ClassicImporter classic;
	EXPECT_TRUE(classic.Accepts(path));
	// The same text with bare LF is refused, which shows that recognition rests on the line ends.
	EXPECT_FALSE(classic.Accepts(import_write(folder + "/lf.xconfig", k_classic_sample))) << "bare LF";
	// A path from the other system: the backslash separates folders, and only the last extension
	// is taken off, so the inner dot stays.
	EXPECT_EQ(classic.CollectionName("D:\\x\\My.Scenes.xconfig"), "My.Scenes");

	std::string name;
	json doc;
	ASSERT_EQ(classic.Translate(path, name, doc), ImportResult::Success);
	EXPECT_EQ(name, "My Scenes");
	const json scene = {{"id", "scene"}};
	// Global sources come first, then for each scene its own sources in reverse and the scene
	// after them. An item's id is its place in the file, so Main lists C 2, B 1 and A 0, and
	// id_counter is the number of items. "Logo" in Second refers to the global source and adds no
	// second one. The "Text" of Third clashes with that of Second and becomes "Text1". In the
	// window value the colon of "a:b" turns into #3A, because colons separate the parts.
	const json golden = {
		{"name", "My Scenes"},
		{"current_scene", "Main"},
		{"current_program_scene", "Main"},
		{"sources",
		 {{{"name", "Logo"}, {"id", "image_source"}, {"settings", {{"file", "C:/Pics/logo.png"}}}},
		  {{"name", "C"},
		   {"id", "text_gdiplus"},
		   {"settings",
		    classic_text({{"text", "Hello"},
				  {"color", -65536}, // FF 00 00 FF became FF FF 00 00
				  {"opacity", 100},
				  {"align", "right"},
				  {"font", {{"face", "Arial"}, {"size", 40}, {"flags", 1}, {"style", "Bold"}}}})}},
		  {{"name", "B"}, {"id", "window_capture"}, {"settings", {{"window", "a#3Ab:c:"}, {"priority", 0}}}},
		  {{"name", "A"}, {"id", "image_source"}, {"settings", {{"file", "C:/Pics/a.png"}}}},
		  {{"id", "scene"},
		   {"name", "Main"},
		   {"settings",
		    {{"items",
		      {classic_item("C", 2), classic_item("B", 1),
		       classic_item("A", 0,
				    {{"pos", {{"x", 10}, {"y", 20}}},
				     {"bounds", {{"x", 100}, {"y", 50}}},
				     {"crop_top", 1}})}},
		     {"id_counter", 3}}}},
		  {{"name", "Text"}, {"id", "text_gdiplus"}, {"settings", classic_text({{"text", "Hi"}})}},
		  {{"id", "scene"},
		   {"name", "Second"},
		   {"settings", {{"items", {classic_item("Logo", 1), classic_item("Text", 0)}}, {"id_counter", 2}}}},
		  {{"name", "Text1"}, {"id", "text_gdiplus"}, {"settings", classic_text({{"text", "Bye"}})}},
		  {{"id", "scene"},
		   {"name", "Third"},
		   {"settings", {{"items", {classic_item("Text1", 0)}}, {"id_counter", 1}}}}}}};
	EXPECT_EQ(doc, golden) << doc.dump(1);

	// The kind map: GDI+ text to FreeType (colour and opacity to ABGR), the
	// window capture to XComposite without the other system's window.
	json mapped;
	// The same file through the entry point the studio uses, which picks the importer and then
	// applies the kind map.
	ASSERT_EQ(ImportCollection(path, name, mapped), ImportResult::Success);
	// What is left of a classic text that gave nothing but its words, after the map. Both colour
	// values are the same.
	const auto text = [](const char *value, long long abgr) {
		return json{{"text", value},
			    {"outline", false},
			    {"color1", abgr},
			    {"color2", abgr},
			    {"font", {{"face", nullptr}, {"size", 0}, {"flags", 0}, {"style", "Regular"}}}};
	};
	// The colour -65536 is 0xFFFF0000. Its lower 24 bits are 0xFF0000, and an opacity of 100 gives
	// a top byte of FF, so the result is 0xFFFF0000 again, now written as a positive number.
	const json c = {{"id", "text_ft2_source"},
			{"versioned_id", latest("text_ft2_source")},
			{"settings",
			 {{"text", "Hello"},
			  {"outline", false},
			  {"color1", 0xFFFF0000LL},
			  {"color2", 0xFFFF0000LL},
			  {"font", {{"face", "Arial"}, {"size", 40}, {"flags", 1}, {"style", "Bold"}}}}}};
	json mappedGolden = golden;
	mappedGolden["sources"][1].merge_patch(c);
	// Replaced whole after the merge: merging alone would leave the keys of the GDI+ text, such as
	// "bk_color", in the golden.
	mappedGolden["sources"][1]["settings"] = c["settings"];
	mappedGolden["sources"][2]["id"] = "xcomposite_input";
	mappedGolden["sources"][2]["versioned_id"] = latest("xcomposite_input");
	// The window is gone and the priority stays.
	mappedGolden["sources"][2]["settings"] = {{"priority", 0}};
	// Places 5 and 7 hold "Text" and "Text1"; the scenes Main and Second stand at 4 and 6. Their
	// missing colour 0xFF000100 with opacity 0 becomes 0x00000100.
	for (int at : {5, 7}) {
		mappedGolden["sources"][at]["id"] = "text_ft2_source";
		mappedGolden["sources"][at]["versioned_id"] = latest("text_ft2_source");
		// No opacity was written: a transparent text, as before.
		mappedGolden["sources"][at]["settings"] = text(at == 5 ? "Hi" : "Bye", 0x000100);
	}
	EXPECT_EQ(mapped, mappedGolden) << mapped.dump(1);
	// Without a window manager libobs registers no XComposite capture.
	EXPECT_EQ(load_every_source(mapped), xcomposite_unless_registered());
}

TEST_F(ImportConversionTest, ClassicTextThatIsNotReadableOrHasNoLineEndsGivesWhatThereIs)
{
	ClassicImporter classic;
	std::string name;
	// A string no importer would produce, so finding it afterwards shows that a failed conversion
	// left the document alone.
	json doc = "untouched";
	EXPECT_EQ(classic.Convert((folder + "/none.xconfig").toStdString(), name, doc), ImportResult::CannotRead);
	EXPECT_EQ(doc, "untouched");
	EXPECT_TRUE(name.empty());

	// CR alone ends no line; a blank line ends the reading.
	const struct {
		// The count includes scenes: "Main" alone is 1, and with the global source "Late" it is 2.
		// With a blank line in between, "Late" is not reached and the count stays at 1. With CR
		// alone no line is ever found, and the result is an empty collection, not an error.
		const char *file;
		QByteArray text;
		size_t sources;
	} cases[] = {
		{"cr.xconfig", QByteArray(k_classic_sample).replace("\n", "\r"), 0},
		{"blank.xconfig",
		 crlf("scenes : {\n  Main : {\n    a : 1\n  }\n}\n\nglobal sources : {\n  Late : {\n    a : 1\n  "
		      "}\n}\n"),
		 1},
		{"no-blank.xconfig",
		 crlf("scenes : {\n  Main : {\n    a : 1\n  }\n}\nglobal sources : {\n  Late : {\n    a : 1\n  }\n}\n"),
		 2},
		{"short.xconfig", crlf("scenes : {\n  Main : {\n    a : 1\n  }\n}\n"), 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.file);
		// Cleared so that the name of the previous round is not handed in as a given name.
		name.clear();
		ASSERT_EQ(classic.Translate(import_write(folder + "/" + c.file, c.text), name, doc),
			  ImportResult::Success);
		EXPECT_EQ(doc["sources"].size(), c.sources) << doc.dump();
	}
}

// A crafted collection may nest without end: beyond 64 levels the import
// fails as any unreadable collection does, instead of running out of stack.
TEST_F(ImportConversionTest, ACollectionNestedTooDeeplyFailsToImport)
{
	// Puts the given number of blocks inside the data block of one text source and closes each of
	// them, so depth is the sole thing that differs between the cases.
	const auto classic = [](int levels) {
		std::string text = "scenes : {\n  Main : {\n    hidden : 0\n    sources : {\n      A : {\n        "
				   "class : TextSource\n"
				   "        data : {\n";
		for (int i = 0; i < levels; ++i)
			text += "a : {\n";
		for (int i = 0; i < levels; ++i)
			text += "}\n";
		text += "        }\n      }\n    }\n  }\n}\n";
		return crlf(text.c_str());
	};
	// The same idea for a studio collection: the levels are nested arrays in the settings of a
	// source, with the three members that make the file recognised.
	const auto studio = [](int levels) {
		return "{\"sources\": [{\"name\": \"a\", \"id\": \"color_source\", \"settings\": {\"deep\": " +
		       std::string(size_t(levels), '[') + std::string(size_t(levels), ']') +
		       "}}], \"name\": \"Live\", \"current_scene\": \"a\"}";
	};
	struct Case {
		int levels;
		ImportResult result;
	};
	// 40 levels stay under the limit with what surrounds them: the classic text adds 5 blocks for
	// 45, and the studio document adds 4 for 44. 200000 is far beyond it and would exhaust the
	// stack of a plain recursive reader.
	for (const Case c : {Case{40, ImportResult::Success}, Case{200000, ImportResult::ConversionFailed}}) {
		SCOPED_TRACE(c.levels);
		ClassicImporter classicImporter;
		StudioImporter studioImporter;
		std::string name;
		json doc = "untouched";
		EXPECT_EQ(classicImporter.Convert(import_write(folder + "/deep.xconfig", classic(c.levels)), name, doc),
			  c.result);
		if (c.result == ImportResult::Success)
			EXPECT_EQ(doc["sources"].size(), 2u) << "the text source and its scene";
		else
			EXPECT_EQ(doc, "untouched");
		// Set again, because a successful classic conversion has just replaced it.
		doc = "untouched";
		EXPECT_EQ(studioImporter.Convert(import_write(folder + "/deep.json", studio(c.levels).c_str()), name,
						 doc),
			  c.result);
		if (c.result != ImportResult::Success) {
			EXPECT_EQ(doc, "untouched");
		}
	}
}

// A browser source whose settings do not decode keeps its name and kind,
// and its item its place (the log says why it came without its page).
TEST_F(ImportConversionTest, AClassicBrowserSourceWhoseSettingsDoNotDecodeIsKeptByName)
{
	const std::string path = import_write(
		folder + "/browser.xconfig",
		crlf("scenes : {\n  Main : {\n    hidden : 0\n    sources : {\n      Page : {\n        class : "
		     "CLRBrowserSource\n"
		     "        x : 5\n        data : {\n          sourceSettings : \"!!not base64 json\"\n        }\n"
		     "      }\n    }\n  }\n}\n"));
	ClassicImporter classic;
	std::string name;
	json doc;
	ASSERT_EQ(classic.Translate(path, name, doc), ImportResult::Success);
	// The page and the scene it stands in.
	ASSERT_EQ(doc["sources"].size(), 2u) << doc.dump();
	EXPECT_EQ(doc["sources"][0]["name"], "Page");
	EXPECT_EQ(doc["sources"][0]["id"], "browser_source");
	// An empty object and not null, so that code reading settings finds the type it expects.
	EXPECT_EQ(doc["sources"][0]["settings"], json::object());
	// The scene follows its sources, so it is the second entry.
	const json &items = doc["sources"][1]["settings"]["items"];
	ASSERT_EQ(items.size(), 1u);
	EXPECT_EQ(items[0]["name"], "Page");
	EXPECT_EQ(items[0]["pos"]["x"], 5);
}

TEST_F(ImportConversionTest, StreamlabsHotkeyKeysAndNames)
{
	// A key with no counterpart gives an empty string, while an empty key gives "IGNORE";
	// TranslateSLHotkeys() treats the two differently. Names are matched with their case:
	// "ArrowLeft" is known and "arrowleft" is not. "Fn12" shows that a leading F alone does not
	// make a function key.
	const struct {
		const char *key;
		const char *expected;
	} keys[] = {
		{"Numpad5", "OBS_KEY_NUM5"},
		{"NumpadEnter", ""},
		{"KeyA", "OBS_KEY_A"},
		{"Digit0", "OBS_KEY_0"},
		{"F13", "OBS_KEY_F13"},
		{"Fn12", ""},
		{"", "IGNORE"},
		{"NumpadAdd", "OBS_KEY_NUMPLUS"},
		{"Backquote", "OBS_KEY_ASCIITILDE"},
		{"ArrowLeft", "OBS_KEY_LEFT"},
		{"arrowleft", ""},
	};
	for (const auto &k : keys)
		EXPECT_EQ(TranslateSLKeyName(k.key), k.expected) << k.key;

	const json list = json::parse(R"x([
		{"actionName": "TOGGLE_SOURCE_VISIBILITY_SHOW", "bindings": [
			{"key": "KeyA", "modifiers": {"ctrl": true, "shift": false, "meta": true, "alt": false}},
			{"key": "", "modifiers": {"ctrl": true}},
			{"key": "NumpadEnter", "modifiers": {}}]},
		{"actionName": "PUSH_TO_TALK", "bindings": [{"key": "", "modifiers": {}}]},
		{"actionName": "SOMETHING", "bindings": [{"key": "Tab", "modifiers": {}}]},
		{"actionName": "ELSE", "bindings": [{"key": "Space", "modifiers": {}}]}
	])x");
	json hotkeys = json::object();
	// The last argument is the name of the item's source, which becomes part of the names of the
	// visibility hotkeys.
	TranslateSLHotkeys(hotkeys, list, "Camera");
	// The binding with an empty key is dropped, together with its ctrl. The one for "NumpadEnter"
	// stays with an empty key and null modifiers, as it gave none. "PUSH_TO_TALK" had nothing but
	// an empty key and keeps an empty list. Two unknown actions share the empty name, so the later
	// one, Space, replaces Tab.
	const json golden = json::parse(R"x({
		"libobs.show_scene_item.Camera": [
			{"key": "OBS_KEY_A", "control": true, "shift": false, "command": true, "alt": false},
			{"key": "", "control": null, "shift": null, "command": null, "alt": null}],
		"libobs.push-to-talk": [],
		"": [{"key": "OBS_KEY_SPACE", "control": null, "shift": null, "command": null, "alt": null}]
	})x");
	EXPECT_EQ(hotkeys, golden) << hotkeys.dump(1);
}

// Two sources and a scene share the name "Camera" to force renaming. One screen capture picks a
// monitor and the other a window, since the importer makes different kinds of them. "Main" shows
// scene "sc2" before that scene is defined, and its last item refers to a source that does not
// exist.
constexpr const char *k_sl_sample = R"x({
	"nodeType": "RootNode",
	"sources": {"items": [
		{"id": "cam1", "type": "dshow_input", "name": "Camera", "volume": 0.5, "muted": true,
		 "monitoringType": 1, "syncOffset": {"sec": 1, "nsec": 500000000},
		 "settings": {"video_device_id": "USB:\\\\?\\usb#1"},
		 "hotkeys": {"items": [{"actionName": "TOGGLE_MUTE", "bindings": [
			{"key": "Numpad5", "modifiers": {"ctrl": false, "shift": true, "meta": false, "alt": false}}]}]},
		 "filters": {"items": [{"type": "color_filter", "name": "Colour", "settings": {"gamma": 1}}]}},
		{"id": "cam2", "type": "dshow_input", "name": "Camera", "settings": {}},
		{"id": "screen1", "type": "screen_capture", "name": "Screen",
		 "settings": {"capture_source_list": "monitor:1", "capture_window_line": "", "capture_cursor": true}},
		{"id": "win1", "type": "screen_capture", "name": "Window",
		 "settings": {"capture_source_list": "window:7", "capture_window_line": "Notes:notes.exe",
			      "capture_cursor": false}}
	]},
	"scenes": {"items": [
		{"id": "sc1", "name": "Main", "sceneItems": {"items": [
			{"sourceId": "cam1", "x": 10, "y": 20, "scaleX": 0.5, "scaleY": 0.5, "rotation": 90, "visible": true,
			 "crop": {"top": 1, "bottom": 2, "left": 3, "right": 4},
			 "hotkeys": {"items": [{"actionName": "TOGGLE_SOURCE_VISIBILITY_SHOW", "bindings": [
				{"key": "KeyA", "modifiers": {"ctrl": true, "shift": false, "meta": false, "alt": false}}]}]}},
			{"sourceId": "sc2", "x": 0, "y": 0, "scaleX": 1, "scaleY": 1, "rotation": 0, "visible": false,
			 "crop": {"top": 0, "bottom": 0, "left": 0, "right": 0}},
			{"sourceId": "nothing"}
		]}},
		{"id": "sc2", "name": "Camera", "sceneItems": {"items": []}}
	]},
	"transitions": {"defaultTransitionId": "t2", "transitions": [
		{"id": "t1", "type": "cut_transition", "name": "Cut", "settings": {}, "duration": 0},
		{"id": "t2", "type": "fade_transition", "name": "Fade", "settings": {"x": 1}, "duration": 300}
	]}
})x";

TEST_F(ImportConversionTest, StreamlabsCollectionBecomesSourcesScenesAndTransitions)
{
	// The manifest lies next to the collection and is searched by the file's base name: "show"
	// matches the second entry. The unlisted copy has the same content, so any difference in its
	// name comes from the manifest.
	import_write(folder + "/manifest.json",
		     R"x({"collections": [{"id": "other", "name": "No"}, {"id": "show", "name": "Evening Show"}]})x");
	const std::string path = import_write(folder + "/show.json", k_sl_sample);
	const std::string unlisted = import_write(folder + "/unlisted.json", k_sl_sample);
	SLImporter sl;
	EXPECT_EQ(sl.CollectionName(path), "Evening Show");
	EXPECT_EQ(sl.CollectionName(unlisted), "Unknown Streamlabs Import");

	std::string name;
	json doc;
	ASSERT_EQ(sl.Translate(path, name, doc), ImportResult::Success);
	EXPECT_TRUE(name.empty()) << "the manifest's name is the document's, not the caller's";
	// The sync offset is in nanoseconds: 1 s and 500000000 ns make 1500000000. Renaming counts on
	// through sources and scenes, so the second camera is "Camera(1)" and the scene "Camera(2)",
	// and the item in Main uses that final name although the scene comes later. The item without a
	// source keeps its place, with an empty name and null geometry, and is counted in id_counter.
	// A missing volume reads as 0.0 for sources, while scenes get 1.0. The transition is chosen by
	// id: "t2" is "Fade".
	const json golden = json::parse(R"x({
		"name": "Evening Show",
		"current_scene": "Main", "current_program_scene": "Main", "current_transition": "Fade",
		"transitions": [
			{"id": "cut_transition", "settings": {}, "name": "Cut", "duration": 0},
			{"id": "fade_transition", "settings": {"x": 1}, "name": "Fade", "duration": 300}],
		"sources": [
			{"name": "Camera", "id": "dshow_input", "sl_id": "cam1", "sync": 1500000000, "volume": 0.5,
			 "muted": true, "monitoring_type": 1, "settings": {"video_device_id": "USB:\\\\?\\usb#1"},
			 "filters": [{"type": "color_filter", "id": "color_filter", "name": "Colour", "settings": {"gamma": 1}}],
			 "hotkeys": {"libobs.mute": [
				{"key": "OBS_KEY_NUM5", "control": false, "shift": true, "command": false, "alt": false}]}},
			{"name": "Camera(1)", "id": "dshow_input", "sl_id": "cam2", "sync": 0, "volume": 0.0, "muted": false,
			 "monitoring_type": 0, "settings": {}, "filters": [], "hotkeys": {}},
			{"name": "Screen", "id": "monitor_capture", "sl_id": "screen1", "sync": 0, "volume": 0.0,
			 "muted": false, "monitoring_type": 0, "filters": [], "hotkeys": {},
			 "settings": {"monitor": "1", "capture_cursor": true, "capture_source_list": null,
				      "capture_window_line": null, "auto_capture_rules_path": null,
				      "auto_placeholder_image": null, "auto_placeholder_message": null}},
			{"name": "Window", "id": "window_capture", "sl_id": "win1", "sync": 0, "volume": 0.0,
			 "muted": false, "monitoring_type": 0, "filters": [], "hotkeys": {},
			 "settings": {"window": "Notes:notes.exe", "cursor": false, "capture_cursor": null,
				      "capture_source_list": null, "capture_window_line": null,
				      "auto_capture_rules_path": null, "auto_placeholder_image": null,
				      "auto_placeholder_message": null}},
			{"name": "Main", "id": "scene", "sl_id": "sc1", "volume": 1.0, "private_settings": {}, "filters": [],
			 "hotkeys": {"libobs.show_scene_item.Camera": [
				{"key": "OBS_KEY_A", "control": true, "shift": false, "command": false, "alt": false}]},
			 "settings": {"id_counter": 3, "items": [
				{"name": "Camera", "id": 0, "pos": {"x": 10, "y": 20}, "scale": {"x": 0.5, "y": 0.5},
				 "rot": 90, "visible": true, "crop_top": 1, "crop_bottom": 2, "crop_left": 3, "crop_right": 4},
				{"name": "Camera(2)", "id": 1, "pos": {"x": 0, "y": 0}, "scale": {"x": 1, "y": 1},
				 "rot": 0, "visible": false, "crop_top": 0, "crop_bottom": 0, "crop_left": 0, "crop_right": 0},
				{"name": "", "id": 2, "pos": {"x": null, "y": null}, "scale": {"x": null, "y": null},
				 "rot": null, "visible": null, "crop_top": null, "crop_bottom": null, "crop_left": null,
				 "crop_right": null}]}},
			{"name": "Camera(2)", "id": "scene", "sl_id": "sc2", "volume": 1.0, "private_settings": {},
			 "filters": [], "hotkeys": {}, "settings": {"id_counter": 0, "items": []}}]
	})x");
	EXPECT_EQ(doc, golden) << doc.dump(1);

	// The kind map: cameras and captures to this system's, with the other
	// system's device, display and window choices dropped.
	json mapped;
	// Uses the unlisted copy, so the name differs from the golden above and is set again below.
	ASSERT_EQ(ImportCollection(unlisted, name, mapped), ImportResult::Success);
	EXPECT_EQ(mapped["name"], "Unknown Streamlabs Import");
	json mappedGolden = golden;
	mappedGolden["name"] = "Unknown Streamlabs Import";
	// Both cameras end with empty settings: the device path of the first means nothing on this
	// system.
	for (const auto &[at, id] : std::map<int, const char *>{{0, "v4l2_input"}, {1, "v4l2_input"}}) {
		mappedGolden["sources"][at]["id"] = id;
		mappedGolden["sources"][at]["versioned_id"] = latest(id);
		mappedGolden["sources"][at]["settings"] = json::object();
	}
	mappedGolden["sources"][2]["id"] = "xshm_input";
	mappedGolden["sources"][2]["versioned_id"] = latest("xshm_input");
	// The monitor choice goes, and the cursor setting lives on under the name this system's
	// capture uses. The keys that are null in the golden stay, because the map removes just the
	// ones it knows.
	mappedGolden["sources"][2]["settings"].erase("monitor");
	mappedGolden["sources"][2]["settings"].erase("capture_cursor");
	mappedGolden["sources"][2]["settings"]["show_cursor"] = true;
	mappedGolden["sources"][3]["id"] = "xcomposite_input";
	mappedGolden["sources"][3]["versioned_id"] = latest("xcomposite_input");
	// The same for the window capture, whose cursor choice was stored under "cursor" and was off.
	mappedGolden["sources"][3]["settings"].erase("window");
	mappedGolden["sources"][3]["settings"].erase("cursor");
	mappedGolden["sources"][3]["settings"]["show_cursor"] = false;
	EXPECT_EQ(mapped, mappedGolden) << mapped.dump(1);
	EXPECT_EQ(load_every_source(mapped), xcomposite_unless_registered());

	// Wrong root type, broken JSON and no file at all: the caller sees the same failure for the
	// three, and its document is not touched.
	import_write(folder + "/foreign.json", R"x({"nodeType": "SceneNode", "sources": {"items": []}})x");
	import_write(folder + "/broken.json", R"x({"nodeType": "RootNode", )x");
	for (const char *file : {"foreign.json", "broken.json", "missing.json"}) {
		json untouched = "untouched";
		EXPECT_EQ(sl.Convert((folder + "/" + file).toStdString(), name, untouched),
			  ImportResult::ConversionFailed)
			<< file;
		EXPECT_EQ(untouched, "untouched");
	}
}

// "{S1}" appears three times: as the logo itself, through the type 11 item that refers to it in
// its "item" attribute, and under another name in the second placement. Source "{S6}" has the name
// of a scene. The element that is not a placement holds an item that must not be imported, and the
// type 3 item is one the converter has no kind for.
constexpr const char *k_xsplit_sample = R"x(<?xml version="1.0" encoding="UTF-8"?>
<configuration version="2">
 <placement name="Main" id="{P1}">
  <item type="4" srcid="{S1}" cname="Logo" item="C:\Pics\logo.png" volume="0.5"
        pos_left="0.25" pos_right="0.75" pos_top="0.25" pos_bottom="0.75" visible="1"/>
  <item type="8" srcid="{S2}" name="Title" visible="1"
        item='html:plugin:titleplg*{"text":"Hello","fontStyle":"Arial","outline":"thicker","outlineColor":"#000000","color":"#FF8000","textAlign":"left","vertAlign":"middle","opacity":90}'/>
  <item type="8" srcid="{S3}" cname="Slides" visible="1"
        item='html:plugin:imageslideshowplg*{"images":["C:\\a.png","C:\\b.png"],"random":true,"delay":5}'/>
  <item type="3" srcid="{S4}" cname="Other" visible="true"/>
  <item type="11" srcid="{S5}" item="{S1}" visible="1"/>
 </placement>
 <notaplacement name="Ignored" id="{P9}"><item type="4" srcid="{S9}" cname="Nope"/></notaplacement>
 <placement name="Second" id="{P2}">
  <item type="4" srcid="{S1}" cname="Logo again" visible="1"/>
  <item type="1" srcid="{S6}" cname="Main" item="C:\Videos\a.mp4" visible="1"/>
  <item type="1" srcid="{S7}" cname="Stream" item="rtmp://127.0.0.1:1/live\extra" visible="1"/>
  <item type="1" srcid="{S8}" cname="List" FilePlaylist="a.mp4*0|b.mp4*0" OpWhenFinished="2" visible="1"/>
  <item type="2" srcid="{S10}" cname="Mic" itemaudio="\\?\SWD#MMDEVAPI#{0.0.1}\wave:{AB-CD}" visible="1"/>
  <item type="5" srcid="{S11}" cname="Desk" ScrCapShowMouse="1" visible="1"
        item="&lt;screen desktop=&quot;\\.\DISPLAY1&quot;/&gt;"/>
 </placement>
</configuration>
)x";

TEST_F(ImportConversionTest, XSplitPresentationBecomesScenesPlacedOnTheCanvas)
{
	const std::string path = import_write(folder + "/Placements.bpres", k_xsplit_sample);
	XSplitImporter xsplit;
	EXPECT_TRUE(xsplit.Accepts(path));
	std::string name;
	json doc;
	ASSERT_EQ(xsplit.Translate(path, name, doc), ImportResult::Success);
	EXPECT_EQ(name, "XSplit Import");
	// An item without geometry sits at 0, 0 with no bounds; the placed logo merges its own values
	// over that.
	const auto item = [](const char *itemName, bool visible, json geometry = json::object()) {
		json it = {{"name", itemName},
			   {"visible", visible},
			   {"pos", {{"x", 0}, {"y", 0}}},
			   {"bounds", {{"x", 0}, {"y", 0}}},
			   {"bounds_type", 2}};
		it.merge_patch(geometry);
		return it;
	};
	// Fractions of the 1920 by 1080 canvas set by the environment: left 0.25 gives 480 and top
	// 0.25 gives 270. The width is 0.75 - 0.25 of 1920, which is 960, and the height is 540.
	const json logoItem =
		item("Logo", true, {{"pos", {{"x", 480}, {"y", 270}}}, {"bounds", {{"x", 960}, {"y", 540}}}});
	// Scenes come first here, then the sources in the order they are first met. An id seen before
	// adds an item and no source, so "Logo again" appears as "Logo". The source "Main" clashes
	// with the scene and becomes "Main 0". "Other" is hidden, as its visible="true" is not the "1"
	// that counts, and it has no "id" member.
	const json golden = {
		{"name", "XSplit Import"},
		{"current_scene", "Main"},
		{"current_program_scene", "Main"},
		{"sources",
		 {{{"id", "scene"},
		   {"name", "Main"},
		   {"src_id", "{P1}"},
		   {"settings",
		    {{"items",
		      {logoItem, item("Title", true), item("Slides", true), item("Other", false), item("Logo", true)}},
		     {"id_counter", 5}}}},
		  {{"id", "scene"},
		   {"name", "Second"},
		   {"src_id", "{P2}"},
		   {"settings",
		    {{"items",
		      {item("Logo", true), item("Main 0", true), item("Stream", true), item("List", true),
		       item("Mic", true), item("Desk", true)}},
		     {"id_counter", 6}}}},
		  {{"name", "Logo"},
		   {"src_id", "{S1}"},
		   {"volume", 0.5},
		   {"id", "image_source"},
		   {"settings", {{"file", "C:/Pics/logo.png"}}}},
		  {{"name", "Title"},
		   {"src_id", "{S2}"},
		   {"volume", 0.0},
		   {"id", "text_gdiplus"},
		   {"settings",
		    {{"text", "Hello"},
		     {"font", {{"face", "Arial"}, {"size", 200}}},
		     {"outline", true},
		     {"outline_size", 40},
		     {"outline_color", 0},
		     {"color", 16744448},
		     {"align", "left"},
		     {"valign", "center"},
		     {"alpha", 90}}}},
		  {{"name", "Slides"},
		   {"src_id", "{S3}"},
		   {"volume", 0.0},
		   {"id", "slideshow"},
		   {"settings",
		    {{"files", {{{"value", "C:/a.png"}}, {{"value", "C:/b.png"}}}},
		     {"randomize", true},
		     {"slide_time", 5700.0}}}},
		  {{"name", "Other"}, {"src_id", "{S4}"}, {"volume", 0.0}, {"settings", json::object()}},
		  {{"name", "Main 0"},
		   {"src_id", "{S6}"},
		   {"volume", 0.0},
		   {"id", "ffmpeg_source"},
		   {"settings", {{"local_file", "C:/Videos/a.mp4"}, {"is_local_file", true}}}},
		  {{"name", "Stream"},
		   {"src_id", "{S7}"},
		   {"volume", 0.0},
		   {"id", "ffmpeg_source"},
		   {"settings", {{"input", "rtmp://127.0.0.1:1/live"}, {"is_local_file", false}}}},
		  {{"name", "List"},
		   {"src_id", "{S8}"},
		   {"volume", 0.0},
		   {"id", "vlc_source"},
		   {"settings", {{"playlist", {{{"value", "a.mp4"}}, {{"value", "b.mp4"}}}}, {"loop", true}}}},
		  {{"name", "Mic"},
		   {"src_id", "{S10}"},
		   {"volume", 0.0},
		   {"id", "wasapi_input_capture"},
		   {"settings", {{"device_id", "{0.0.1.00000000}.{ab-cd}"}}}},
		  {{"name", "Desk"},
		   {"src_id", "{S11}"},
		   {"volume", 0.0},
		   {"id", "monitor_capture"},
		   {"settings", {{"capture_cursor", true}}}}}}};
	// Some values worth tracing: "#FF8000" is 16744448. The stream address is cut at the backslash
	// and marked as not local. The playlist is split at the bar, and "*0" is taken off each entry.
	// The microphone's device path is reduced to its two braced parts, padded and in lower case.
	EXPECT_EQ(doc, golden) << doc.dump(1);

	json mapped;
	ASSERT_EQ(ImportCollection(path, name, mapped), ImportResult::Success);
	// The expected result of the map, made by changing the three kinds it knows how to replace in
	// this document.
	json mappedGolden = golden;
	for (auto &source : mappedGolden["sources"]) {
		const std::string id = source.value("id", "");
		if (id == "text_gdiplus") {
			source["id"] = "text_ft2_source";
			// Replaced whole: 0xFF8000 gets a full top byte and fills both colours, while the GDI+
			// keys for alignment, alpha and outline size are dropped.
			source["settings"] = {{"text", "Hello"},
					      {"font", {{"face", "Arial"}, {"size", 200}}},
					      {"outline", true},
					      {"color1", 0xFFFF8000LL},
					      {"color2", 0xFFFF8000LL}};
		} else if (id == "wasapi_input_capture") {
			source["id"] = "pulse_input_capture";
			// The device id belongs to the other system, so the capture is left with empty
			// settings.
			source["settings"] = json::object();
		} else if (id == "monitor_capture") {
			source["id"] = "xshm_input";
			source["settings"] = {{"show_cursor", true}};
		} else {
			// Kinds the map leaves alone get no "versioned_id", so the line after the branches
			// must not run for them.
			continue;
		}
		// Looked up by the new id, so it has to come after the branches above.
		source["versioned_id"] = latest(source["id"].get<std::string>().c_str());
	}
	EXPECT_EQ(mapped, mappedGolden) << mapped.dump(1);
	// Debian ships no VLC or NDI module; the type 3 item has no kind at all.
	EXPECT_EQ(load_every_source(mapped), (std::set<std::string>{"", "vlc_source"}));
}

TEST_F(ImportConversionTest, WideSyncOffsetsLowerCaseColoursAndABareMonitorAreKept)
{
	// 3 seconds are 3000000000 ns, more than the 2147483647 a signed 32-bit number holds. The
	// negative offset adds both of its parts: -1 s and -500000000 ns.
	const std::string sl = import_write(folder + "/wide.json", R"x({"nodeType": "RootNode", "sources": {"items": [
		{"id": "a", "type": "ffmpeg_source", "name": "Late", "syncOffset": {"sec": 3, "nsec": 0}},
		{"id": "b", "type": "ffmpeg_source", "name": "Early", "syncOffset": {"sec": -1, "nsec": -500000000}},
		{"id": "c", "type": "screen_capture", "name": "Screen", "settings": {"capture_source_list": "monitor"}}]}})x");
	std::string name;
	json doc;
	ASSERT_EQ(SLImporter().Translate(sl, name, doc), ImportResult::Success);
	EXPECT_EQ(doc["sources"][0]["sync"], 3000000000LL) << "beyond 32 bits, written whole";
	EXPECT_EQ(doc["sources"][1]["sync"], -1500000000LL);
	EXPECT_EQ(doc["sources"][2]["id"], "monitor_capture");
	EXPECT_EQ(doc["sources"][2]["settings"]["monitor"], "0") << "no number: the first display";

	const std::string xsplit = import_write(folder + "/lower.bpres", R"x(<?xml version="1.0"?>
<configuration>
 <placement name="Main" id="{P}">
  <item type="8" srcid="{T}" cname="Title" item='html:plugin:titleplg*{"text":"x","color":"#ff8000","outlineColor":"#FFFFFFFF"}'/>
 </placement>
</configuration>
)x");
	ASSERT_EQ(XSplitImporter().Translate(xsplit, name, doc), ImportResult::Success);
	// The scene is at 0, so its title is at 1.
	const json &settings = doc["sources"][1]["settings"];
	// "#ff8000" gives the same number as the upper-case form in the presentation test.
	EXPECT_EQ(settings["color"], 16744448);
	EXPECT_EQ(settings["outline_color"], -1) << "above the largest signed 32-bit number";
}

TEST_F(ImportConversionTest, XSplitRecognitionWantsTheRootOnItsOwnLine)
{
	// The root element has to start the second line. A CR before the LF does no harm, but a blank
	// line in between, or a root on the first line, means the file is not recognised.
	const struct {
		const char *file;
		const char *text;
		bool accepted;
	} cases[] = {
		{"crlf.bpres", "<?xml version=\"1.0\"?>\r\n<configuration>\r\n</configuration>\r\n", true},
		{"one-line.bpres", "<?xml version=\"1.0\"?><configuration>\n</configuration>\n", false},
		{"blank.bpres", "<?xml version=\"1.0\"?>\n\n<configuration>\n", false},
		{"no-break.bpres", "<configuration></configuration>", false},
	};
	XSplitImporter xsplit;
	for (const auto &c : cases)
		EXPECT_EQ(xsplit.Accepts(import_write(folder + "/" + c.file, c.text)), c.accepted) << c.file;

	// Not well-formed: a collection without scenes, still a success.
	std::string name = "Given";
	json doc;
	// The markup breaks off inside a tag. The result still has its usual members, and the given
	// name is used because it was not empty.
	ASSERT_EQ(xsplit.Convert(import_write(folder + "/bad.bpres", "<?xml?>\n<configuration><placement"), name, doc),
		  ImportResult::Success);
	EXPECT_EQ(doc, json::parse(R"x({"sources": [], "current_scene": "", "current_program_scene": "",
				       "name": "Given"})x"));
}

TEST_F(ImportConversionTest, StudioCollectionNeedsItsThreeMembersAndTakesTheGivenName)
{
	// Lacks "current_scene"; the other two members alone are not enough.
	const std::string noScene = import_write(folder + "/no-scene.json", R"x({"sources": [], "name": "Live"})x");
	const std::string ours = import_write(folder + "/ours.json",
					      R"x({"sources": [{"name": "a", "id": "color_source"}], "name": "Live",
						  "current_scene": "a", "extra": {"kept": 1}})x");
	StudioImporter studio;
	std::string name;
	json doc = "untouched";
	EXPECT_EQ(studio.Convert(noScene, name, doc), ImportResult::NotRecognised);
	EXPECT_EQ(doc, "untouched");
	// With an empty name the importer's default takes the place of "Live" in the document, and the
	// caller's name stays empty. Members it does not know are kept, and a source without settings
	// gains an empty object.
	ASSERT_EQ(studio.Convert(ours, name, doc), ImportResult::Success);
	EXPECT_TRUE(name.empty());
	EXPECT_EQ(doc, json::parse(R"x({"sources": [{"name": "a", "id": "color_source", "settings": {}}],
				       "name": "RUZ Orirav Import", "current_scene": "a", "extra": {"kept": 1}})x"));
}

// Sources of other systems' kinds, as a studio collection made elsewhere
// carries them, loaded into libobs after the kind map.
TEST_F(ImportConversionTest, OtherSystemsKindsBecomeSourcesOfThisSystemsModules)
{
	// Holds four kinds of other systems that have a counterpart here, one without any, and two
	// that are already this system's.
	const std::string path = import_write(folder + "/elsewhere.json", R"x({
		"name": "Elsewhere", "current_scene": "Main",
		"sources": [
			{"name": "Desktop Audio", "id": "wasapi_output_capture",
			 "settings": {"device_id": "{0.0.0.00000000}.{1234}"}},
			{"name": "Mac Mic", "id": "coreaudio_input_capture", "settings": {"device_id": "BuiltIn"}},
			{"name": "Screen", "id": "monitor_capture", "settings": {"monitor": 1, "capture_cursor": true}},
			{"name": "Words", "id": "text_gdiplus",
			 "settings": {"text": "Hello", "color": 16777215, "opacity": 100,
				      "font": {"face": "DejaVu Sans", "size": 48, "flags": 0, "style": "Regular"}}},
			{"name": "Game", "id": "game_capture", "settings": {"capture_mode": "any"}},
			{"name": "Linux Mic", "id": "pulse_input_capture", "settings": {"device_id": "default"}},
			{"name": "Bare", "id": "image_source"}
		]})x");
	// A given name replaces the one in the file, "Elsewhere".
	std::string name = "Here";
	json doc;
	ASSERT_EQ(ImportCollection(path, name, doc), ImportResult::Success);
	// The white 16777215 is 0xFFFFFF; an opacity of 100 adds a top byte of FF, which makes
	// 4294967295. "Linux Mic" keeps its device, as its kind was not changed, and "Game" passes
	// through as it was.
	const json golden = json::parse(R"x([
		{"name": "Desktop Audio", "id": "pulse_output_capture", "settings": {}},
		{"name": "Mac Mic", "id": "pulse_input_capture", "settings": {}},
		{"name": "Screen", "id": "xshm_input", "settings": {"show_cursor": true}},
		{"name": "Words", "id": "text_ft2_source",
		 "settings": {"text": "Hello", "color1": 4294967295, "color2": 4294967295,
			      "font": {"face": "DejaVu Sans", "size": 48, "flags": 0, "style": "Regular"}}},
		{"name": "Game", "id": "game_capture", "settings": {"capture_mode": "any"}},
		{"name": "Linux Mic", "id": "pulse_input_capture", "settings": {"device_id": "default"}},
		{"name": "Bare", "id": "image_source", "settings": {}}
	])x");
	json expected = golden;
	// The four that were mapped. The others were not touched by the map, so they have no
	// "versioned_id".
	for (int at : {0, 1, 2, 3})
		expected[at]["versioned_id"] = latest(expected[at]["id"].get<std::string>().c_str());
	EXPECT_EQ(doc["sources"], expected) << doc["sources"].dump(1);
	EXPECT_FALSE(doc["sources"][0]["versioned_id"].get<std::string>().empty()) << "pulse is loaded";
	EXPECT_EQ(doc["name"], "Here");

	// Made in libobs: the versioned kinds, the cursor setting read back and
	// a FreeType text that has a size, so it draws its text.
	std::map<std::string, OBSSourceAutoRelease> made;
	for (const auto &source : doc["sources"]) {
		if (source["id"] == "game_capture")
			continue;
		OBSDataAutoRelease data = obs_data_create_from_json(source.dump().c_str());
		// The map owns the references, so the sources stay alive for the checks below.
		made[source["name"]] = obs_load_source(data);
		ASSERT_TRUE(made[source["name"]]) << source.dump();
	}
	// This call returns the id with its version, unlike the one used for "Words" below.
	EXPECT_STREQ(obs_source_get_id(made["Desktop Audio"]), latest("pulse_output_capture").c_str());
	// Returns a new reference, which the wrapper gives back.
	OBSDataAutoRelease screen = obs_source_get_settings(made["Screen"]);
	EXPECT_TRUE(obs_data_get_bool(screen, "show_cursor"));
	EXPECT_STREQ(obs_source_get_unversioned_id(made["Words"]), "text_ft2_source");
	// The size is polled, since the text is laid out by the engine and need not have a width as
	// soon as the source is made.
	EXPECT_TRUE(
		vto::test::waitUntil([&] { return obs_source_get_width(made["Words"]) > 0; }, std::chrono::seconds(5)));
	EXPECT_GT(obs_source_get_height(made["Words"]), 0u);
	EXPECT_EQ(obs_get_source_output_flags("game_capture"), 0u) << "no game capture module here";
	for (auto &[sourceName, source] : made)
		obs_source_remove(source);
}

TEST_F(ImportConversionTest, DotSlashValuesBecomePathsInsideTheCollectionsFolder)
{
	// A folder beside the collection's, the target of the link made below.
	const QString outside = vto::test::makeTempDir("outside");
	const QString root = folder + "/collection";
	ASSERT_TRUE(QDir().mkpath(root + "/media"));
	import_write(root + "/media/intro.mp4", "x");
	// Names and texts below read "./go": a file of that name must not turn
	// them into paths.
	import_write(root + "/go", "x");
	// Exists one level above the collection, so "./../intro.mp4" is refused for where it points
	// and not because the file is missing.
	import_write(folder + "/intro.mp4", "x");
	import_write(outside + "/far.mp4", "x");
	// A link inside the folder to a file outside it. Its path looks harmless, so this shows that
	// the real target decides.
	ASSERT_TRUE(QFile::link(outside + "/far.mp4", root + "/out.mp4"));
	// Results are compared with the resolved folder, because the temporary path may itself contain
	// links.
	const std::string dir = QFileInfo(root).canonicalFilePath().toStdString();

	// A value is replaced when its file exists and really lies inside the folder, and it comes
	// back in resolved form, without the detour through "..". In the other cases the text is
	// returned as it was, which includes "./" for the folder itself.
	const struct {
		const char *value;
		std::string expected;
	} cases[] = {
		{"./media/intro.mp4", dir + "/media/intro.mp4"},
		{"./media/../media/intro.mp4", dir + "/media/intro.mp4"},
		{"./../intro.mp4", "./../intro.mp4"},
		{"./out.mp4", "./out.mp4"},
		{"./missing.mp4", "./missing.mp4"},
		{"./go", dir + "/go"},
		{"./", "./"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(ResolveInFolder(c.value, dir), c.expected) << c.value;

	// Names and the texts of sources are what the user typed.
	json doc = json::parse(R"x({"sources": [
		{"name": "./go", "settings": {"text": "./go", "file": "./media/intro.mp4", "plain": "media/intro.mp4",
		 "dot": ".", "files": [{"value": "./media/intro.mp4"}], "inner": {"text": "./media/intro.mp4"}}}],
		"current_scene": "./go", "current_program_scene": "./go", "name": "./go"})x");
	// Written into the collection's folder, since the values are resolved against the place of the
	// imported file.
	const std::string path = import_write(root + "/scenes.json", QByteArray::fromStdString(doc.dump()));
	std::string name = "Paths";
	json imported;
	ASSERT_EQ(ImportCollection(path, name, imported), ImportResult::Success);
	const std::string intro = dir + "/media/intro.mp4";
	// "text" is spared directly under a source's settings, while the one inside "inner" is treated
	// as a path, and so is the value in the list of files. "media/intro.mp4" does not start with
	// "./" and stays, though the file exists. The scene names stay as well; the collection's name
	// changes to the one given by the caller.
	const json expected = {{"sources",
				{{{"name", "./go"},
				  {"settings",
				   {{"text", "./go"},
				    {"file", intro},
				    {"plain", "media/intro.mp4"},
				    {"dot", "."},
				    {"files", {{{"value", intro}}}},
				    {"inner", {{"text", intro}}}}}}}},
			       {"current_scene", "./go"},
			       {"current_program_scene", "./go"},
			       {"name", "Paths"}};
	EXPECT_EQ(imported, expected) << imported.dump(1);
}

} // namespace
