// The structural nodes and the installation: a live scene's slot list out
// and back, the scene-collection body with each source once and groups
// rebuilt from their children, the root's codes and transition, and
// installTemplate with the template's fonts.

#include "scene-template-fixture.hpp"

#include "journal-records.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libbasekit/basekit.h>

#include <fontconfig/fontconfig.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

using namespace scenetemplate_test;

namespace {

// Held in a function-local static because the config path callback is a plain function pointer
// with no user argument. SetUp assigns through the returned reference, and structureConfigPath
// reads the same string.
QString &structureConfigFolder()
{
	static QString folder;
	return folder;
}

// Answers libobs' style of path lookup: the return value is the length in bytes without the
// terminator, or -1 when the buffer is too small, in which case the buffer is left untouched. The
// length is measured after the conversion to UTF-8, so a name with non-ASCII letters counts its
// bytes, not its characters.
int structureConfigPath(char *buffer, size_t size, const char *name)
{
	const QByteArray path = (structureConfigFolder() + "/" + QString::fromUtf8(name)).toUtf8();
	// The extra byte is the terminator: a path of 10 bytes needs a size of at least 11, and a size
	// of 10 returns -1.
	if (path.size() + 1 > qsizetype(size))
		return -1;
	// Copies one byte more than size(), which is valid because a QByteArray keeps a null after its
	// data.
	memcpy(buffer, path.constData(), size_t(path.size()) + 1);
	return int(path.size());
}

// Keeps one entry per element: an element that is no object, or lacks the key, gives an empty
// string instead of being skipped. Comparisons therefore also catch wrong lengths and misplaced
// entries.
QStringList namesOf(const QJsonArray &array, const char *key = "name")
{
	QStringList names;
	for (const QJsonValue &value : array)
		names << value.toObject().value(key).toString();
	return names;
}

// An item with its geometry as fractions of the canvas, so x 0.5 means 960 on a canvas 1920 wide.
// The colour 4278190335 is 0xFF0000FF, opaque red with red in the lowest byte, and tests compare
// against that number.
QJsonObject colorItem(const char *id, const char *name)
{
	QJsonObject entry{
		{"sceneNodeType", "item"}, {"id", id}, {"name", name}, {"x", 0.5}, {"y", 0.25}, {"scaleX", 1.0 / 1920},
		{"scaleY", 1.0 / 1080}};
	entry.insert("content", objectOf(R"({"nodeType":"ColorNode","settings":{"color":4278190335}})"));
	return entry;
}

// Derives the scene id from the name, so "Main" gets "Main-id" and a nameless scene gets "-id".
// The items go in as they are, which lets a test pass entries of a wrong kind.
QJsonObject sceneOf(const char *name, const QJsonArray &items)
{
	return QJsonObject{{"name", name},
			   {"sceneId", QString(name) + "-id"},
			   {"slots", QJsonObject{{"nodeType", "SlotsNode"}, {"items", items}}}};
}

// Builds the smallest root the import accepts: scenes under a ScenesNode plus a transition. The
// default transition has a type but no name. Tests for failures take this object and then replace
// or remove one key, so the rest stays valid and the code they expect comes from that one change.
QJsonObject
configOf(const QJsonArray &scenes,
	 const QJsonObject &transition = objectOf(R"({"nodeType":"TransitionNode","type":"fade_transition"})"))
{
	return QJsonObject{{"nodeType", "RootNode"},
			   {"scenes", QJsonObject{{"nodeType", "ScenesNode"}, {"items", scenes}}},
			   {"transition", transition}};
}

// Gives each test its own template folder and config folder. Tests either hand a root object
// straight to importNode through importRoot, or write config.json and go through installTemplate.
class TemplateStructure : public TemplateEngineTest {
protected:
	// The folder is filled before the callback is registered. With the order turned round, a
	// lookup in between would join an empty folder with "/" and the name, and so point at the file
	// system's root.
	void SetUp() override
	{
		TemplateEngineTest::SetUp();
		templ = vto::test::makeTempDir("template");
		structureConfigFolder() = vto::test::makeTempDir("config");
		vto_set_config_path(structureConfigPath);
		manager().setTemplateDir(templ);
	}
	// Undoes what would reach the next test: the manager's conversion state, the path callback and
	// the canvas. One test shrinks the canvas to 1280 x 720, and positions are computed from the
	// canvas size, so it goes back to 1920 x 1080 whether or not the test changed it.
	void TearDown() override
	{
		manager().clearConversionState();
		vto_set_config_path(nullptr);
		EXPECT_TRUE(vto::test::resetVideo(1920, 1080));
	}

	// Clears the state after the import so that several cases can run in one test without seeing
	// each other's. The output is returned after a failure too, which lets callers check that
	// nothing was written to it. EXPECT is used because gtest's ASSERT cannot leave a function
	// that returns a value.
	QJsonObject importRoot(const QJsonObject &config, int expected = 0)
	{
		QJsonObject out;
		EXPECT_EQ(manager().importNode("RootNode", config, out), expected);
		manager().clearConversionState();
		return out;
	}

	void writeConfig(const QJsonObject &config)
	{
		makeFile(templ + "/config.json", QJsonDocument(config).toJson());
	}

	// Doubles as the base for relative paths: SetUp hands it to the manager, and a transition path
	// such as "sting.webm" is looked up in it.
	QString templ;
};

// A, group G of C1 (bottom) and C2, B on top; N a nested scene shown in it.
struct LiveScene {
	OBSSceneAutoRelease scene;
	OBSSceneAutoRelease nested;
	// Keyed by raw item pointers that hold no reference, so the map means something only while the
	// scene and its items live.
	QMap<obs_sceneitem_t *, QString> ids;

	// Each obs_scene_add puts its item on top, so the order of the calls is the stacking order: A,
	// then the group, then B, then the nested scene. The expected lists in the tests follow from
	// it.
	LiveScene()
	{
		scene = obs_scene_create_private("Main");
		nested = obs_scene_create_private("Nested");
		// Returns an item owned by the scene. The source's own reference ends with the lambda,
		// after which the scene item keeps the source alive.
		auto add = [this](const char *name, const char *id) {
			OBSDataAutoRelease settings = obs_data_create();
			obs_data_set_int(settings, "width", 64);
			obs_data_set_int(settings, "height", 32);
			OBSSourceAutoRelease source = obs_source_create_private("color_source_v3", name, settings);
			obs_sceneitem_t *item = obs_scene_add(scene, source);
			ids.insert(item, id);
			return item;
		};
		add("A", "a");
		obs_sceneitem_t *c1 = add("C1", "c1");
		obs_sceneitem_t *c2 = add("C2", "c2");
		// Bottom child first. The group takes over these same item pointers, so the ids stored for
		// c1 and c2 stay right, and both can still be changed below.
		obs_sceneitem_t *children[] = {c1, c2};
		obs_sceneitem_t *group = obs_scene_insert_group(scene, "G", children, 2);
		ids.insert(group, "g");
		add("B", "b");
		ids.insert(obs_scene_add(scene, obs_scene_get_source(nested)), "n");
		// Half and a quarter of a 1920 x 1080 canvas: 960 / 1920 = 0.5 and 270 / 1080 = 0.25. The
		// install test multiplies these fractions by a smaller canvas.
		vec2 pos{960, 270};
		obs_sceneitem_set_pos(c1, &pos);
		// A constructor cannot use ASSERT, so a filter that could not be made is skipped here and
		// shows up later as a wrong filter count on C2.
		OBSSourceAutoRelease filter = obs_source_create_private("color_filter", "Tint", nullptr);
		if (filter)
			obs_source_filter_add(obs_sceneitem_get_source(c2), filter);
		// Handed over last, when the group and the nested scene have their ids as well. Items are
		// matched by pointer, scenes by name.
		manager().setItemExportIds(ids);
		manager().setSceneExportIds({{"Main", "main-id"}, {"Nested", "nested-id"}});
	}
	// Removed after the walk: an item's last release inside it, with the
	// scene locked, could wait on a lock the render thread holds while that
	// waits on the scene.
	~LiveScene()
	{
		// Each element holds a reference, so removal in the second loop does not free the item.
		// The last release comes when the vector goes at the end of this body, before the scene
		// members are released.
		std::vector<OBSSceneItem> items;
		obs_scene_enum_items(
			scene,
			[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
				// emplace_back builds an OBSSceneItem from the raw pointer and so takes the
				// reference; returning true carries the walk on to the next item.
				static_cast<std::vector<OBSSceneItem> *>(param)->emplace_back(item);
				return true;
			},
			&items);
		for (const OBSSceneItem &item : items)
			obs_sceneitem_remove(item);
	}
};

} // namespace

// The export is a flat list from bottom to top, in which a group follows its children and names
// them by id. The import relies on those ids to rebuild the group.
TEST_F(TemplateStructure, LiveSceneExportsChildrenBeforeTheirGroup)
{
	LiveScene live;
	QJsonObject out;
	// The slot list is read from the scene passed last, so both settings arguments may be null.
	ASSERT_TRUE(manager().exportNode(nullptr, nullptr, NodeType::SlotsNode, out, live.scene.Get()));
	const QJsonArray entries = out.value("array").toArray();
	EXPECT_EQ(namesOf(entries), (QStringList{"A", "C1", "C2", "G", "B", "Nested"}));
	EXPECT_EQ(namesOf(entries, "sceneNodeType"), (QStringList{"item", "item", "item", "folder", "item", "item"}));
	const QJsonObject group = entries.at(3).toObject();
	// The reverse of the list order: C1 lies below C2, so the list has C1 first and childrenIds
	// has c2 first.
	EXPECT_EQ(group.value("childrenIds").toArray(), (QJsonArray{"c2", "c1"})) << "from the top child down";
	EXPECT_EQ(group.value("custom_size"), false);
	EXPECT_TRUE(group.contains("id_counter"));
	// Goes with custom_size being false: a group without a size of its own exports no cx.
	EXPECT_FALSE(group.contains("cx"));
	EXPECT_FALSE(group.contains("content"));
	const QJsonObject a = entries.at(0).toObject().value("content").toObject();
	EXPECT_EQ(a.value("nodeType"), "ColorNode");
	// Width and height sit beside nodeType in the content, not inside its settings.
	EXPECT_EQ(a.value("width"), 64);
	EXPECT_EQ(a.value("height"), 32);
	const QJsonObject nested = entries.at(5).toObject().value("content").toObject();
	// A nested scene is exported as a reference. Its id comes from the name "Nested" through
	// setSceneExportIds, and its own items are not part of this list.
	EXPECT_EQ(nested.value("nodeType"), "SceneSourceNode");
	EXPECT_EQ(nested.value("sceneId"), "nested-id");
	const QJsonArray filters = entries.at(2).toObject().value("filters").toArray();
	ASSERT_EQ(filters.size(), 1);
	EXPECT_EQ(filters.at(0).toObject().value("type"), "color_filter");
	EXPECT_TRUE(filters.at(0).toObject().value("settings").isObject());
	// Without a scene there is nothing to walk, and the export reports failure rather than an
	// empty list.
	QJsonObject none;
	EXPECT_FALSE(manager().exportNode(nullptr, nullptr, NodeType::SlotsNode, none, nullptr));
}

// Runs the whole round: export from a live scene, config.json, install, and then loading by
// libobs. The canvas changes between export and install, so positions must be carried as fractions
// and not as pixels.
TEST_F(TemplateStructure, ExportedSceneInstallsAsALoadableCollectionOnASmallerCanvas)
{
	QJsonArray entries;
	{
		// The block ends the live scene before the install, so what follows works from the
		// exported JSON alone.
		LiveScene live;
		QJsonObject out;
		ASSERT_TRUE(manager().exportNode(nullptr, nullptr, NodeType::SlotsNode, out, live.scene.Get()));
		entries = out.value("array").toArray();
		manager().clearConversionState();
	}
	// The nested scene comes as a scene of its own.
	QJsonObject config = configOf({sceneOf("Main", entries), sceneOf("Nested", {})},
				      objectOf(R"({"nodeType":"TransitionNode","name":"Fade","type":"fade_transition",
						   "settings":{"path":""}})"));
	const QJsonObject themes = objectOf(R"({"chatTemplate":[{"name":"Dark","bg":"#000"},{"name":"Pop"}]})");
	config.insert("chatTemplate", themes);
	writeConfig(config);
	// Must come after the export, which divided by 1920 x 1080. From here on the fractions are
	// multiplied by 1280 x 720.
	ASSERT_TRUE(vto::test::resetVideo(1280, 720));
	QString output;
	ASSERT_EQ(manager().installTemplate("Show", templ, output), 0);
	EXPECT_EQ(output, QDir(templ).filePath("output.json"));
	QJsonObject collection;
	ASSERT_TRUE(vto_read_json(collection, output));
	EXPECT_EQ(collection.value("name"), "Show");
	EXPECT_EQ(collection.value("fromSceneTemplate"), true);
	// The transition in the config has no duration, so the key holds null instead of a made-up
	// number.
	EXPECT_TRUE(collection.value("transition_duration").isNull());
	// The transition's name wins over its type when it has one.
	EXPECT_EQ(collection.value("current_transition"), "Fade");
	EXPECT_EQ(collection.value("chatTemplate"), themes) << "the chat themes come along unchanged";
	EXPECT_EQ(collection.value("current_scene"), "Main");
	EXPECT_EQ(namesOf(collection.value("scene_order").toArray()), (QStringList{"Main", "Nested"}));
	// A scene comes first, followed by the sources of its items, then the next scene. "Nested" is
	// met both as an item of Main and as a scene, yet appears once.
	const QJsonArray sources = collection.value("sources").toArray();
	EXPECT_EQ(namesOf(sources), (QStringList{"Main", "A", "C1", "C2", "B", "Nested"}))
		<< "the nested scene is only a scene source, the group only a group";

	const QJsonArray mainItems = sources.at(0).toObject().value("settings").toObject().value("items").toArray();
	EXPECT_EQ(namesOf(mainItems), (QStringList{"A", "C1", "C2", "G", "B", "Nested"}));
	// Marks an item that belongs to a group but is also listed in the scene. C1 is a child of G
	// and has it set; A is in no group.
	EXPECT_EQ(mainItems.at(1).toObject().value("group_item_backup"), true);
	EXPECT_EQ(mainItems.at(0).toObject().value("group_item_backup"), false);
	// x is 0.5 * 1280 = 640 and y is 0.25 * 720 = 180.
	const QJsonObject c1Pos = mainItems.at(1).toObject().value("pos").toObject();
	EXPECT_DOUBLE_EQ(c1Pos.value("x").toDouble(), 640.0) << "960 of 1920 is 640 of 1280";
	EXPECT_DOUBLE_EQ(c1Pos.value("y").toDouble(), 180.0);
	const QJsonArray groups = collection.value("groups").toArray();
	ASSERT_EQ(groups.size(), 1);
	const QJsonObject g = groups.at(0).toObject();
	EXPECT_EQ(g.value("name"), "G");
	// childrenIds is the template's way to describe the group. In the collection the children have
	// become the group's own items.
	EXPECT_FALSE(g.contains("childrenIds"));
	EXPECT_EQ(namesOf(g.value("settings").toObject().value("items").toArray()), (QStringList{"C1", "C2"}))
		<< "bottom child first, as libobs lists them";

	// libobs itself reads the body back: the group holds its two children.
	OBSDataAutoRelease data = obs_data_create_from_json_file(output.toUtf8().constData());
	ASSERT_TRUE(data);
	// obs_load_sources drops its own references when it returns, so the callback keeps one for
	// each source; without them the lookup of "G" below could find nothing.
	std::vector<OBSSource> loaded;
	auto keep = [](void *param, obs_source_t *source) {
		static_cast<std::vector<OBSSource> *>(param)->emplace_back(source);
	};
	OBSDataArrayAutoRelease groupArray = obs_data_get_array(data, "groups");
	OBSDataArrayAutoRelease sourceArray = obs_data_get_array(data, "sources");
	// As a collection loads: the groups after the sources, in one pass.
	obs_data_array_push_back_array(sourceArray, groupArray);
	obs_load_sources(sourceArray, keep, &loaded);
	OBSSourceAutoRelease groupSource = obs_get_source_by_name("G");
	ASSERT_TRUE(groupSource);
	// Gives null for a source that is not a group, so the check proves that "G" came back as a
	// group and not as a plain scene.
	obs_scene_t *groupScene = obs_group_from_source(groupSource);
	ASSERT_TRUE(groupScene);
	QStringList children;
	obs_scene_enum_items(
		groupScene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			*static_cast<QStringList *>(param) << obs_source_get_name(obs_sceneitem_get_source(item));
			return true;
		},
		&children);
	EXPECT_EQ(children, (QStringList{"C1", "C2"}));
	// Marks the sources as removed so that they leave the scenes using them; the vector's
	// references are released afterwards.
	for (const OBSSource &source : loaded)
		obs_source_remove(source);
}

// Feeds the import duplicates: two sources of one name, one child id given twice, and an id that
// belongs to no item.
TEST_F(TemplateStructure, EachSourceOnceTheFirstNamedSceneIsCurrentAndGroupsTakeEachChildOnce)
{
	// Same name as x1 but another id and another colour, so the colour in the result tells which
	// of the two was kept.
	QJsonObject second = colorItem("x2", "Shared");
	second.insert("content", objectOf(R"({"nodeType":"ColorNode","settings":{"color":2}})"));
	QJsonObject group{{"sceneNodeType", "folder"},
			  {"id", "g"},
			  {"name", "G"},
			  {"childrenIds", QJsonArray{"x2", "x2", "missing"}}};
	// The first scene is nameless, so it must be passed over when the current scene is chosen,
	// while still being written. "Item" with a capital letter tests that the kind is compared
	// exactly.
	const QJsonObject out = importRoot(configOf(
		{sceneOf("", {colorItem("x1", "Shared")}), sceneOf("Second", {second, group}),
		 sceneOf("Label", {QJsonObject{{"sceneNodeType", "label"}}, QJsonObject{{"sceneNodeType", "Item"}}})}));
	EXPECT_EQ(out.value("current_scene"), "Second");
	EXPECT_EQ(out.value("current_program_scene"), "Second");
	const QJsonArray sources = out.value("sources").toArray();
	// G is missing because groups have a list of their own, and "Shared" stands once although two
	// scenes use the name.
	EXPECT_EQ(namesOf(sources), (QStringList{"", "Shared", "Second", "Label"}));
	EXPECT_EQ(valueAt(sources.at(1).toObject(), "settings/color"), 4278190335.0) << "the first one wins";
	const QJsonObject g = out.value("groups").toArray().at(0).toObject();
	// Of the three ids x2, x2 and "missing", the repeat and the unknown one are dropped, which
	// leaves one item.
	EXPECT_EQ(g.value("settings").toObject().value("items").toArray().size(), 1);
	// Both halves are needed: the key has to be there, and its value has to be null because the
	// template gives the group no size.
	EXPECT_TRUE(g.contains("cx") && g.value("cx").isNull());
	EXPECT_TRUE(valueAt(g, "settings/cy").isNull());
	const QJsonArray labelItems = valueAt(sources.at(3).toObject(), "settings/items").toArray();
	EXPECT_EQ(labelItems.size(), 2) << "other kinds go to no node and stay as empty items";
	EXPECT_TRUE(labelItems.at(0).toObject().value("sceneItemId").isNull());
}

// Each config is valid but for one change. Code 6 stands for a root without usable scenes or
// transition, code 3 for a node type nobody handles, wherever in the tree it sits.
TEST_F(TemplateStructure, RootCodesStopTheImport)
{
	const QJsonArray scenes{sceneOf("Main", {colorItem("a", "A")})};
	QJsonObject slotsAsScenes = configOf(scenes);
	slotsAsScenes.insert("scenes", QJsonObject{{"nodeType", "SlotsNode"}, {"items", scenes}});
	QJsonObject noTransition = configOf(scenes);
	noTransition.remove("transition");
	QJsonObject unknownSlots = configOf(scenes);
	unknownSlots.insert(
		"scenes",
		QJsonObject{{"nodeType", "ScenesNode"},
			    {"items",
			     QJsonArray{QJsonObject{{"name", "M"}, {"slots", objectOf(R"({"nodeType":"Bogus"})")}}}}});
	QJsonObject unknownContent = configOf({sceneOf("Main", {colorItem("a", "A")})});
	// Placed after a good item, so the failure comes when part of the scene has already been
	// converted.
	QJsonObject bad = colorItem("b", "B");
	bad.insert("content", objectOf(R"({"nodeType":"NoSuchNode"})"));
	unknownContent = configOf({sceneOf("Main", {colorItem("a", "A"), bad})});
	const struct {
		const char *what;
		QJsonObject config;
		int code;
	} cases[] = {
		{"scenes of SlotsNode", slotsAsScenes, 6},
		{"no transition", noTransition, 6},
		{"slots of an unknown type", unknownSlots, 3},
		{"content of an unknown type", unknownContent, 3},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const QJsonObject out = importRoot(c.config, c.code);
		// A failed import must leave the output empty, even if earlier items went through.
		EXPECT_TRUE(out.isEmpty());
	}
}

// A path from the template is used only if it leads to an existing file that really lies in the
// template folder. Otherwise it becomes empty, while the transition itself is still imported.
TEST_F(TemplateStructure, TransitionNameAndStingerPathStayInsideTheTemplate)
{
	makeFile(templ + "/sting.webm", "video");
	const QString outside = makeFile(vto::test::makeTempDir("outside") + "/secret.webm", "mine");
	// The link has a harmless name inside the template but its target lies outside, so comparing
	// the path text alone would let it pass.
	ASSERT_TRUE(QFile::link(outside, templ + "/link.webm"));
	const struct {
		const char *path;
		QString expected;
	} cases[] = {
		{"sting.webm", templ + QDir::separator() + "sting.webm"},
		{"../outside/secret.webm", QString()},
		{"link.webm", QString()},
		{"missing.webm", QString()},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path);
		QJsonObject transition = objectOf(R"({"nodeType":"TransitionNode","type":"obs_stinger_transition",
						      "duration":300})");
		// transition_point is there to show that emptying the path leaves the other settings as
		// they were.
		transition.insert("settings", QJsonObject{{"path", c.path}, {"transition_point", 500}});
		const QJsonObject out = importRoot(configOf({}, transition));
		const QJsonObject t = out.value("transitions").toArray().at(0).toObject();
		EXPECT_EQ(t.value("name"), "obs_stinger_transition") << "the type names a nameless transition";
		EXPECT_EQ(t.value("id"), "obs_stinger_transition");
		// The duration moves from the transition to the root, where it is checked as 300 below.
		EXPECT_FALSE(t.contains("transition_duration"));
		EXPECT_EQ(valueAt(t, "settings/path").toString(), c.expected);
		EXPECT_EQ(valueAt(t, "settings/transition_point"), 500);
		EXPECT_EQ(out.value("transition_duration"), 300);
		EXPECT_EQ(out.value("current_transition"), "obs_stinger_transition");
		EXPECT_EQ(out.value("chatTemplate"), QJsonObject()) << "none in the template";
	}
}

// The codes tell how far the install came: 1 without config.json, 2 for content that is not a JSON
// object, 6 for a wrong root, 7 when the result cannot be written, and 0 when it is.
TEST_F(TemplateStructure, InstallCodes)
{
	const QJsonObject good = configOf({sceneOf("Main", {colorItem("a", "A")})});
	QJsonObject notRoot = good;
	notRoot.insert("nodeType", "ScenesNode");
	const struct {
		const char *what;
		QByteArray config; // empty: no config.json
		bool outputIsFolder;
		int code;
	} cases[] = {
		{"no config.json", {}, false, 1},
		{"unreadable", "{ not json", false, 2},
		{"an array", "[1, 2]", false, 2},
		{"no root", QJsonDocument(notRoot).toJson(), false, 6},
		{"output.json not writable", QJsonDocument(good).toJson(), true, 7},
		{"written", QJsonDocument(good).toJson(), false, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const QString folder = vto::test::makeTempDir("install");
		makeFile(folder + "/fonts/Title.ttf", "font bytes");
		if (!c.config.isEmpty())
			makeFile(folder + "/config.json", c.config);
		if (c.outputIsFolder) {
			// A folder that is not empty takes the name output.json, so no file can be written
			// there.
			ASSERT_TRUE(QDir().mkpath(folder + "/output.json/x"));
		}
		QString output;
		EXPECT_EQ(manager().installTemplate("Show", folder, output), c.code);
		// Asks for a file and not for mere existence, because in the case with code 7 a folder of
		// that name exists.
		EXPECT_EQ(QFileInfo(folder + "/output.json").isFile(), c.code == 0);
		// Codes 0 and 7 both come after the root was accepted, so the fonts are there even when
		// writing the result then fails.
		EXPECT_EQ(QFileInfo::exists(manager().customFontDir() + "Title.ttf"), c.code == 0 || c.code == 7)
			<< "fonts are copied once the template is known to be one";
		// The font folder is shared by the cases. A copy left by one of them would make the check
		// of the next one meaningless.
		if (c.code >= 0)
			QFile::remove(manager().customFontDir() + "Title.ttf");
	}
}

// Two different fonts share one file name in separate subfolders. Both have to arrive, the second
// under a numbered name, and a link that leads out of the template must not be followed.
TEST_F(TemplateStructure, FontsLandInTheFontFolderWithoutOverwritingAndFontconfigFindsThem)
{
	// Real fonts are needed here, because fontconfig lists a file only if it can read it as a
	// font.
	const QString dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
	const QString dejavuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
	ASSERT_TRUE(QFileInfo::exists(dejavu) && QFileInfo::exists(dejavuBold));
	ASSERT_TRUE(QDir().mkpath(templ + "/a/deeper"));
	ASSERT_TRUE(QDir().mkpath(templ + "/b"));
	ASSERT_TRUE(QFile::copy(dejavu, templ + "/a/deeper/Title.ttf"));
	ASSERT_TRUE(QFile::copy(dejavuBold, templ + "/b/Title.ttf"));
	makeFile(templ + "/notes.txt", "no font");
	const QString outside = makeFile(vto::test::makeTempDir("outside") + "/Mine.ttf", "the user's");
	ASSERT_TRUE(QFile::link(outside, templ + "/b/Linked.ttf"));

	manager().addFont(templ);
	manager().addFont(templ); // the same bytes again add nothing
	const QString target = manager().customFontDir();
	QStringList fonts = QDir(target).entryList(QDir::Files, QDir::Name);
	// Sorted by name, "Title-2.ttf" comes first since "-" sorts before ".".
	EXPECT_EQ(fonts, (QStringList{"Title-2.ttf", "Title.ttf"}));
	QFile first(target + "Title.ttf"), second(target + "Title-2.ttf");
	ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
	QFile regular(dejavu), bold(dejavuBold);
	ASSERT_TRUE(regular.open(QIODevice::ReadOnly) && bold.open(QIODevice::ReadOnly));
	// Compared as a set, because the test does not fix which of the two fonts gets the plain name.
	const QSet<QByteArray> landed{first.readAll(), second.readAll()};
	EXPECT_EQ(landed, (QSet<QByteArray>{regular.readAll(), bold.readAll()})) << "both survive";

	// fontconfig lists the copied file among the application's fonts.
	FcFontSet *set = FcConfigGetFonts(nullptr, FcSetApplication);
	bool found = false;
	for (int i = 0; set && i < set->nfont; ++i) {
		FcChar8 *file = nullptr;
		// The string stays owned by the pattern. Canonical paths are compared so that links or
		// doubled separators in either spelling make no difference.
		if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
		    QFileInfo(QString::fromUtf8(reinterpret_cast<const char *>(file))).canonicalFilePath() ==
			    QFileInfo(target + "Title.ttf").canonicalFilePath())
			found = true;
	}
	EXPECT_TRUE(found);
}

// Goes through install, load, export and install again, so that the mapping of source types and
// settings is checked in both directions.
TEST_F(TemplateStructure, WindowsSourcesInstallAsTheirLinuxModulesAndExportBackAlike)
{
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("journal")));
	auto item = [](const char *id, const char *name, const char *content) {
		QJsonObject entry{{"sceneNodeType", "item"}, {"id", id}, {"name", name}};
		entry.insert("content", objectOf(content));
		return entry;
	};
	const QJsonArray items{
		item("cam", "Camera",
		     R"({"nodeType":"WebcamNode","settings":{"video_device_id":"USB Cam:\\\\?\\usb"}})"),
		item("mic", "Mic", R"({"nodeType":"AudioInputCaptureNode","settings":{"device_id":"default"}})"),
		item("screen", "Screen",
		     R"({"nodeType":"DisplayCaptureNode","settings":{"monitor":0,"capture_cursor":false}})"),
		item("title", "Title", R"({"nodeType":"TextNode","settings":{"text":"Hi","color":255,"opacity":100,
			"outline":true,"font":{"face":"DejaVu Sans","size":48}}})"),
		item("game", "Game", R"({"nodeType":"GameCaptureNode","settings":{}})"),
	};
	const struct {
		const char *name;
		const char *id;
	} expected[] = {{"Camera", "v4l2_input"},
			{"Mic", "pulse_input_capture"},
			{"Screen", "xshm_input"},
			{"Title", "text_ft2_source"}};
	// Writes the slots as the only scene, installs and reads the result back. It is used once with
	// the hand-written items and once with the exported ones.
	auto install = [this](const QJsonArray &slotItems) {
		writeConfig(configOf({sceneOf("Main", slotItems)}));
		QString output;
		EXPECT_EQ(manager().installTemplate("Show", templ, output), 0);
		QJsonObject collection;
		EXPECT_TRUE(vto_read_json(collection, output));
		return collection;
	};

	const QJsonObject first = install(items);
	const QJsonArray sources = first.value("sources").toArray();
	EXPECT_EQ(namesOf(valueAt(sources.at(0).toObject(), "settings/items").toArray()),
		  (QStringList{"Camera", "Mic", "Screen", "Title"}))
		<< "the game capture is left out";
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(),
					    "id : game_capture has no module on this system, its item is left out."),
		  0);
	// Index 4 because the scene itself comes first: Main, Camera, Mic, Screen, Title.
	const QJsonObject text = sources.at(4).toObject();
	// Colour 255 is 0x0000FF, red in the low byte, and opacity 100 becomes the alpha 0xFF,
	// together 0xFF0000FF. It is compared as a double since the value does not fit a signed int.
	EXPECT_EQ(valueAt(text, "settings/color1"), double(0xFF0000FFu)) << "red, opaque, in ABGR";
	EXPECT_EQ(valueAt(text, "settings/outline"), true);
	EXPECT_EQ(valueAt(text, "settings/font/face"), "DejaVu Sans");
	EXPECT_FALSE(valueAt(sources.at(1).toObject(), "settings").toObject().contains("video_device_id"));
	EXPECT_EQ(valueAt(sources.at(3).toObject(), "settings/show_cursor"), false);

	// libobs makes them with this system's modules; exported, they install
	// back alike.
	OBSDataAutoRelease data = obs_data_create_from_json(QJsonDocument(first).toJson().constData());
	OBSDataArrayAutoRelease array = obs_data_get_array(data, "sources");
	std::vector<OBSSource> loaded;
	obs_load_sources(
		array,
		[](void *param, obs_source_t *source) {
			static_cast<std::vector<OBSSource> *>(param)->emplace_back(source);
		},
		&loaded);
	for (const auto &e : expected) {
		OBSSourceAutoRelease source = obs_get_source_by_name(e.name);
		ASSERT_TRUE(source) << e.name;
		// The unversioned id is compared because libobs may pick a versioned type: the collection
		// below names the text source "text_ft2_source_v2".
		EXPECT_STREQ(obs_source_get_unversioned_id(source), e.id) << e.name;
	}
	OBSSourceAutoRelease mainSource = obs_get_source_by_name("Main");
	ASSERT_TRUE(mainSource);
	QMap<obs_sceneitem_t *, QString> ids;
	obs_scene_enum_items(
		obs_scene_from_source(mainSource),
		[](obs_scene_t *, obs_sceneitem_t *sceneItem, void *param) {
			// Uses the source names as item ids, which is enough here because each name occurs
			// once in the scene.
			static_cast<QMap<obs_sceneitem_t *, QString> *>(param)->insert(
				sceneItem, obs_source_get_name(obs_sceneitem_get_source(sceneItem)));
			return true;
		},
		&ids);
	manager().setItemExportIds(ids);
	QJsonObject exported;
	ASSERT_TRUE(manager().exportNode(nullptr, nullptr, NodeType::SlotsNode, exported,
					 obs_scene_from_source(mainSource)));
	const QJsonArray entries = exported.value("array").toArray();
	QStringList types;
	for (const QJsonValue &entry : entries)
		types << valueAt(entry.toObject(), "content/nodeType").toString();
	EXPECT_EQ(types, (QStringList{"WebcamNode", "AudioInputCaptureNode", "DisplayCaptureNode", "TextNode"}));
	const QJsonObject textContent = entries.at(3).toObject().value("content").toObject();
	// The reverse of the step above: 0xFF0000FF splits into colour 255 and opacity 100 again.
	EXPECT_EQ(valueAt(textContent, "settings/color"), 255);
	EXPECT_EQ(valueAt(textContent, "settings/opacity"), 100);
	EXPECT_EQ(valueAt(entries.at(2).toObject(), "content/settings/monitor"), 0);
	for (const OBSSource &source : loaded)
		obs_source_remove(source);
	loaded.clear();
	manager().clearConversionState();

	// The exported entries go in unchanged. Getting the same modules again shows that the export
	// wrote the template's node types and not the ids of this system.
	const QJsonObject second = install(entries);
	QStringList again;
	for (const QJsonValue &source : second.value("sources").toArray())
		again << source.toObject().value("id").toString();
	EXPECT_EQ(again,
		  (QStringList{"scene", "v4l2_input", "pulse_input_capture", "xshm_input", "text_ft2_source_v2"}));
}

// Covers names that are taken, empty, or would lead to the root or above it. The latter fall back
// to "template".
TEST_F(TemplateStructure, PackagesUnpackIntoAFreshFolderOfTheirOwn)
{
	const QString root = manager().templatesRootDir();
	ASSERT_FALSE(root.isEmpty());
	EXPECT_TRUE(QFileInfo(root).isDir()) << "made when missing";
	// An installed template and the font folder are there already.
	makeFile(root + "Show/output.json", "{}");
	makeFile(root + "custom_font/Title.ttf", "font");
	// The order matters, since each call creates its folder and so takes the name from the next
	// one: "Show-2" then "Show-3", and "template" up to "template-4" for the names that fall back.
	const struct {
		const char *base;
		const char *expected;
	} cases[] = {
		{"Show", "Show-2"},
		{"Show", "Show-3"},
		{"Fresh", "Fresh"},
		{"", "template"},
		{".", "template-2"},
		{"..", "template-3"},
		{"custom_font", "custom_font-2"},
		{"a/../..", "template-4"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.base);
		const QString folder = manager().freshTemplateFolder(c.base);
		EXPECT_EQ(folder, root + c.expected + QDir::separator());
		EXPECT_TRUE(QDir(folder).isEmpty());
	}
	// Files already in the taken folders must survive the search for a free name.
	EXPECT_EQ(QDir(root + "Show").entryList(QDir::Files), QStringList{"output.json"}) << "left alone";
	EXPECT_EQ(QDir(root + "custom_font").entryList(QDir::Files), QStringList{"Title.ttf"});
}

// A transition's file is written as a bare name and packed next to the config, so no folder of the
// exporting machine ends up in the template.
TEST_F(TemplateStructure, TransitionExportCarriesItsFileByNameOnly)
{
	const QString work = vto::test::makeTempDir("work");
	const QString sting = makeFile(vto::test::makeTempDir("media") + "/clips/sting.webm", "video");
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "path", sting.toUtf8().constData());
	obs_data_set_int(settings, "transition_point", 400);
	QJsonObject out;
	// Wrapped in exportAndWait because the file is copied and packed after exportNode has
	// returned; the zip can be read only once that is finished.
	ASSERT_TRUE(exportAndWait(work, "Show", [&] {
		EXPECT_TRUE(manager().exportNode(settings, settings, NodeType::TransitionNode, out, nullptr));
	}));
	// The folder with "/clips/" in front is cut off, which leaves "sting.webm", the same name the
	// zip entry has.
	EXPECT_EQ(valueAt(out, "settings/path"), "sting.webm");
	EXPECT_EQ(valueAt(out, "settings/transition_point"), 400);
	EXPECT_TRUE(zipEntries(work + "/Show.overlay").contains("sting.webm"));

	// No path: an empty one, and nothing to copy.
	OBSDataAutoRelease plain = obs_data_create();
	obs_data_set_int(plain, "duration", 300);
	QJsonObject none;
	// Set by hand, as this call does not go through exportAndWait. With no file to copy, nothing
	// has to be waited for.
	manager().setExportDir(work);
	manager().setExportName("Plain");
	ASSERT_TRUE(manager().exportNode(plain, plain, NodeType::TransitionNode, none, nullptr));
	EXPECT_EQ(valueAt(none, "settings/path"), "");
	EXPECT_TRUE(manager().noPendingCopies());
}
