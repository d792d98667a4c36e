// The node registry: one node per node type with its source id, lookups by
// name and by source id, the dispatch codes, and the replaced chat source.

#include "scene-template-fixture.hpp"

#include "journal-records.hpp"
#include "scene-templates/VTOBaseNode.h"

#include <harness/test-env.h>

#include <QDir>
#include <QJsonArray>

using namespace scenetemplate_test;

namespace {

// What one registered node must look like: its type, the class name its Qt meta object reports,
// and its source id. Types handled without a class of their own report VTOBaseNode, and nodes that
// stand for no libobs source have an empty id.
struct Row {
	NodeType type;
	const char *className;
	const char *sourceId;
};

// The registration table, in its order.
const Row k_rows[] = {
	{NodeType::RootNode, "VTORootNode", ""},
	{NodeType::SlotsNode, "VTOSlotsNode", ""},
	{NodeType::SceneItemNode, "VTOSceneItemNode", ""},
	{NodeType::WebcamNode, "VTOCameraNode", "dshow_input"},
	{NodeType::MacosAvcaptureNode, "VTOBaseNode", "macos-avcapture"},
	{NodeType::MacosAvcaptureFastNode, "VTOBaseNode", "macos-avcapture-fast"},
	{NodeType::AudioInputCaptureNode, "VTOBaseNode", "wasapi_input_capture"},
	{NodeType::AudioOutputCaptureNode, "VTOBaseNode", "wasapi_output_capture"},
	{NodeType::AudioOutputCaptureNodeV2, "VTOBaseNode", "wasapi_output_capture"},
	{NodeType::AppAudioCaptureNode, "VTOBaseNode", "wasapi_process_output_capture"},
	{NodeType::GameCaptureNode, "VTOGameCaptureNode", "game_capture"},
	{NodeType::DisplayCaptureNode, "VTOBaseNode", "monitor_capture"},
	{NodeType::DisplayCapturePartNode, "VTOBaseNode", "velto_region_source"},
	{NodeType::MacScreenCaptureNode, "VTOBaseNode", "screen_capture"},
	{NodeType::WindowCaptureNode, "VTOBaseNode", "window_capture"},
	{NodeType::Spout2CaptureNode, "VTOBaseNode", "spout_capture"},
	{NodeType::WidgetNode, "VTOBrowserNode", "browser_source"},
	{NodeType::VideoNode, "VTOMediaNode", "ffmpeg_source"},
	{NodeType::ImageNode, "VTOImageNode", "image_source"},
	{NodeType::ImageSlideShowNode, "VTOImageSlideShowNode", "slideshow"},
	{NodeType::ColorNode, "VTOBaseNode", "color_source_v3"},
	{NodeType::TextNode, "VTOTextNode", "text_gdiplus_v2"},
	{NodeType::ScenesNode, "VTOScenesNode", "scene"},
	{NodeType::SceneSourceNode, "VTOSceneSourceNode", "scene"},
	{NodeType::VlcVideoNode, "VTOVlcVideoNode", "vlc_source"},
	{NodeType::GroupNode, "VTOGroupNode", "group"},
	{NodeType::VeltoLensNode, "VTOBaseNode", "velto_lens"},
	{NodeType::VeltoMobileNode, "VTOBaseNode", "velto_lens_mobile"},
	{NodeType::TextTemplateNode, "VTOBaseNode", "velto_text_motion_source"},
	{NodeType::VeltoChatNode, "VTOBaseNode", "velto_chat_source"},
	{NodeType::VeltoChatTemplateNode, "VTOBaseNode", "velto_chatv2_source"},
	{NodeType::ViewerCountNode, "VTOBaseNode", "velto_viewer_count_source"},
	{NodeType::VeltoStickerNode, "VTOVeltoStickerNode", "velto_sticker_reaction"},
	{NodeType::VeltoGiphyNode, "VTOVeltoGiphyNode", "velto_sticker_source"},
	{NodeType::MusicPlaylistNode, "VTOMusicPlaylistNode", "velto_bgm_source"},
	{NodeType::AudioVisualizerNode, "VTOBaseNode", "velto_audio_visualizer_source"},
	{NodeType::VirtualTemplateNode, "VTOBackgroundTemplateNode", "velto_background_template_source"},
	{NodeType::ClockWidgetNode, "VTOBaseNode", "velto_timer_source"},
	{NodeType::TransitionNode, "VTOTransitionNode", ""},
};

// The names in value order, as templates write them.
const char *const k_names[] = {
	"RootNode",
	"ScenesNode",
	"SlotsNode",
	"GroupNode",
	"GameCaptureNode",
	"MacScreenCaptureNode",
	"WindowCaptureNode",
	"DisplayCaptureNode",
	"DisplayCapturePartNode",
	"AudioInputCaptureNode",
	"AudioOutputCaptureNode",
	"AudioOutputCaptureNodeV2",
	"AppAudioCaptureNode",
	"Spout2CaptureNode",
	"ImageNode",
	"ImageSlideShowNode",
	"TextNode",
	"WebcamNode",
	"MacosAvcaptureNode",
	"MacosAvcaptureFastNode",
	"VideoNode",
	"VlcVideoNode",
	"SceneItemNode",
	"SceneSourceNode",
	"WidgetNode",
	"TransitionNode",
	"VeltoChatNode",
	"VeltoChatTemplateNode",
	"VirtualTemplateNode",
	"MusicPlaylistNode",
	"ColorNode",
	"ClockWidgetNode",
	"TextTemplateNode",
	"ViewerCountNode",
	"AudioVisualizerNode",
	"VeltoLensNode",
	"VeltoMobileNode",
	"VeltoStickerNode",
	"VeltoGiphyNode",
	"UndefinedNode",
};

const char *test_chat_name(void *)
{
	return "Chat (test)";
}
// libobs takes a null result as a failed creation, so every instance gets the address of one
// static int. Nothing is allocated, which is why the destroy callback is empty.
void *test_chat_create(obs_data_t *, obs_source_t *)
{
	static int token;
	return &token;
}
void test_chat_destroy(void *) {}
uint32_t test_chat_size(void *)
{
	return 0;
}

void registerChatType(const char *id)
{
	obs_source_info info{};
	info.id = id;
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO;
	info.get_name = test_chat_name;
	info.create = test_chat_create;
	info.destroy = test_chat_destroy;
	info.get_width = test_chat_size;
	info.get_height = test_chat_size;
	obs_register_source(&info);
}

// Gives these tests a suite name of their own while they inherit the engine start and the check in
// SetUp.
class NodeRegistry : public TemplateEngineTest {};

} // namespace

TEST_F(NodeRegistry, HoldsOneNodeOfEachTypeWithItsSourceId)
{
	// One node for each of the 40 names in k_names except UndefinedNode, which has none; k_rows
	// lists the same 39. A new node type needs a row, a name and a new count here.
	ASSERT_EQ(manager().nodeCount(), 39);
	for (const Row &row : k_rows) {
		SCOPED_TRACE(row.className);
		VTOBaseNode *node = manager().node(row.type);
		ASSERT_NE(node, nullptr);
		EXPECT_STREQ(node->metaObject()->className(), row.className);
		EXPECT_EQ(node->sourceId(), QString::fromLatin1(row.sourceId));
	}
	EXPECT_EQ(manager().node(NodeType::UndefinedNode), nullptr);

	// Later registrations of an id win.
	struct Lookup {
		const char *id;
		int type;
	};
	// The numbers are positions in k_names. "scene" belongs to ScenesNode (1) and later to
	// SceneSourceNode (23), so 23 is found; "wasapi_output_capture" gives 11 over 10 in the same
	// way. The empty id is shared by four nodes, of which TransitionNode (25) is registered last.
	// An unknown id gives UndefinedNode (39), so the registration order is part of the behaviour.
	for (const Lookup &c : {Lookup{"scene", 23}, Lookup{"wasapi_output_capture", 11}, Lookup{"", 25},
				Lookup{"image_source", 14}, Lookup{"no_such_source", 39}})
		EXPECT_EQ(int(manager().nodeTypeOfSource(QString::fromLatin1(c.id))), c.type) << c.id;
}

TEST_F(NodeRegistry, NamesConvertBothWaysAndAreCaseSensitive)
{
	// Runs through 0 to 39, UndefinedNode included, so k_names must stay in step with the enum's
	// values: a type inserted in the middle shifts all names after it.
	for (int value = 0; value < 40; ++value) {
		EXPECT_EQ(VTONodeManager::nodeTypeName(NodeType(value)), QString::fromLatin1(k_names[value]));
		EXPECT_EQ(int(VTONodeManager::nodeTypeFromName(QString::fromLatin1(k_names[value]))), value);
	}
	// An unknown name gives -1, not UndefinedNode (39) as an unknown source id does. Callers have
	// to tell the two kinds of "not found" apart.
	EXPECT_EQ(int(VTONodeManager::nodeTypeFromName("rootnode")), -1);
	EXPECT_EQ(int(VTONodeManager::nodeTypeFromName("")), -1);
	EXPECT_TRUE(VTONodeManager::nodeTypeName(NodeType(40)).isEmpty());
	EXPECT_EQ(VTONodeManager::sceneNodeTypeName(VTONodeManager::SceneNodeType::Item), "Item");
	EXPECT_EQ(VTONodeManager::sceneNodeTypeName(VTONodeManager::SceneNodeType::Folder), "Folder");
}

// Code 3 means that no node is registered for the name, and code 5 that the node exists but libobs
// does not know its source type. "UndefinedNode" converts to a valid enum value yet still gives 3,
// because no node stands behind it.
TEST_F(NodeRegistry, DispatchCodesForUnknownTypesAndMissingModules)
{
	// The journal has to run before the imports, since their messages are looked up in it further
	// down.
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("journal")));
	// Holds a key from the start, so the comparison after the failed imports notices both added
	// and lost content.
	QJsonObject out{{"kept", true}};
	EXPECT_EQ(manager().importNode("UndefinedNode", {}, out), 3);
	EXPECT_EQ(manager().importNode("NoSuchNode", {}, out), 3);
	EXPECT_EQ(manager().importNode("imagenode", {}, out), 3);
	// Modules missing here. Other cases of this program register stand-ins
	// of the region and chat sources, never of the audio visualizer.
	EXPECT_EQ(manager().importNode("AudioVisualizerNode", objectOf(R"({"settings":{}})"), out), 5);
	// libobs returns null as the display name of an unregistered type. The answer is kept because
	// it decides both the import here and the journal check below.
	const bool regionMissing = !obs_source_get_display_name("velto_region_source");
	if (regionMissing) {
		EXPECT_EQ(manager().importNode("DisplayCapturePartNode", objectOf(R"({"settings":{}})"), out), 5);
	}
	if (!obs_source_get_display_name("velto_chat_source")) {
		EXPECT_EQ(manager().importNode("VeltoChatNode", objectOf(R"({"settings":{}})"), out), 5);
	}
	EXPECT_EQ(out, (QJsonObject{{"kept", true}})) << "a failed import writes nothing";
	const auto records = vto::test::journalRecords();
	// The journal is searched for this wording, so a change to the logged text has to be made here
	// too.
	EXPECT_GE(vto::test::indexOfMessage(records, "node type : NoSuchNode has not reigstered."), 0);
	EXPECT_GE(vto::test::indexOfMessage(records, "id : velto_audio_visualizer_source has not found."), 0);
	if (regionMissing) {
		EXPECT_GE(vto::test::indexOfMessage(records, "id : velto_region_source has not found."), 0);
	}

	QJsonObject color;
	// With no node for the type, the export reports false and leaves the object empty.
	EXPECT_FALSE(manager().exportNode(nullptr, nullptr, NodeType::UndefinedNode, color, nullptr));
	EXPECT_TRUE(color.isEmpty());
}

// There is one node object per type, shared by all items, so values left from one import could
// leak into the next. The second import gives neither width, height nor private settings, and none
// of the first item's may show up.
TEST_F(NodeRegistry, NodesStartEmptyForEveryItem)
{
	QJsonObject first, second;
	ASSERT_EQ(manager().importNode("ColorNode", objectOf(R"({"width":5,"height":6,"settings":{"a":1},
		"private_settings":{"p":2},"other":3})"),
				       first),
		  0);
	// The source id is added, the known keys are carried over, and "other" is dropped.
	EXPECT_EQ(first, objectOf(R"({"id":"color_source_v3","width":5,"height":6,"settings":{"a":1},
		"private_settings":{"p":2}})"));
	ASSERT_EQ(manager().importNode("ColorNode", objectOf(R"({"settings":{"b":2}})"), second), 0);
	EXPECT_EQ(second, objectOf(R"({"id":"color_source_v3","settings":{"b":2}})"));
}

TEST_F(NodeRegistry, DefaultExportKeepsSettingsAndDropsSecrets)
{
	// The url carries two query parameters: token=abc must go and page=2 must stay, with the rest
	// of the address unchanged.
	OBSDataAutoRelease settings = dataOf(R"({"color":4278190335,"url":"https://h/?token=abc&page=2"})");
	OBSDataAutoRelease empty = obs_data_create();
	QJsonObject out{{"nodeType", "ColorNode"}};
	ASSERT_TRUE(manager().exportNode(settings, empty, NodeType::ColorNode, out, nullptr));
	// Keys already in the object, here nodeType, survive the export.
	EXPECT_EQ(out, objectOf(R"({"nodeType":"ColorNode","settings":{"color":4278190335,
		"url":"https://h/?page=2"},"private_settings":{}})"));
	QJsonObject none;
	// Null private settings leave the key out, whereas the empty but existing object above was
	// written as {}.
	ASSERT_TRUE(manager().exportNode(settings, nullptr, NodeType::ColorNode, none, nullptr));
	EXPECT_FALSE(none.contains("private_settings"));
}

TEST_F(NodeRegistry, TablesOfOneConversion)
{
	// The reference sizes are the widths and heights that chat items are laid out for. The two
	// widths, 488 for the old source and 360 for the new one, give the scale factor tested further
	// down.
	const SourceReferenceSize v2 = manager().sourceReferenceSize("velto_chatv2_source");
	EXPECT_EQ(v2.width, 360);
	EXPECT_EQ(v2.height, 650);
	EXPECT_EQ(v2.sourceId, "velto_chatv2_source");
	EXPECT_EQ(manager().sourceReferenceSize("velto_chat_source").width, 488);
	// A source without a reference size gives zeros and an empty id, so code that divides by the
	// width has to check for 0 first.
	const SourceReferenceSize none = manager().sourceReferenceSize("image_source");
	EXPECT_EQ(none.width, 0);
	EXPECT_EQ(none.height, 0);
	EXPECT_TRUE(none.sourceId.isEmpty());
	EXPECT_EQ(manager().replacementSourceId("velto_chat_source"), "velto_chatv2_source");
	EXPECT_TRUE(manager().replacementSourceId("image_source").isEmpty());

	// Setting the group flag of an unknown id must not create an entry for it.
	manager().setEntryInGroup("never-registered", true);
	EXPECT_TRUE(manager().entry("never-registered").isEmpty());
	EXPECT_FALSE(manager().isEntryInGroup("never-registered"));
	manager().registerEntry("child", QJsonObject{{"name", "c"}});
	EXPECT_FALSE(manager().isEntryInGroup("child"));
	manager().setEntryInGroup("child", true);
	EXPECT_TRUE(manager().isEntryInGroup("child"));
	EXPECT_EQ(manager().entry("child").value("name"), "c");
	// The manager is a single shared object, so entries last from one conversion to the next until
	// this call drops them.
	manager().clearConversionState();
	EXPECT_TRUE(manager().entry("child").isEmpty());

	const QString dir = vto::test::makeTempDir("tpl");
	// A separator is appended without looking at the end of the given path, so a folder passed
	// with "/" comes back with two.
	for (const QString &given : {dir, dir + "/"}) {
		manager().setTemplateDir(given);
		EXPECT_EQ(manager().templateDir(), given + QDir::separator());
	}
}

// Isolated: the two chat types stay registered until the engine shuts down.
TEST_F(NodeRegistry, ChatSourceWithItsReplacementLoadedIsUpdated)
{
	// Both ids are needed: the old source is replaced only when its replacement is registered as
	// well. With the old one alone the import leaves the id as it is, as the last test shows.
	registerChatType("velto_chat_source");
	registerChatType("velto_chatv2_source");
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("journal")));
	QJsonObject out;
	ASSERT_EQ(manager().importNode("VeltoChatNode", objectOf(R"({"width":488,"height":784,"settings":{}})"), out),
		  0);
	// The result names the new source and keeps the old id beside it. Width and height stay those
	// of the old layout, 488 by 784, and are not converted at this level.
	EXPECT_EQ(out, objectOf(R"({"id":"velto_chatv2_source","updated":true,"oldId":"velto_chat_source",
		"width":488,"height":784,"settings":{}})"));
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(), "id : velto_chat_source has updated."), 0);
	// The node outlives the import, so its updated mark has to be cleared again, or the next item
	// of this type would look replaced too.
	EXPECT_FALSE(manager().node(NodeType::VeltoChatNode)->isUpdated()) << "only for that one call";

	// An item laid out for the old chat at 488 wide, on the new one's 360.
	manager().setTemplateDir(vto::test::makeTempDir("tpl"));
	// The stored scales are 1/1920 and 1/1080, which is 1 on each axis of the 1920 by 1080 canvas.
	// The replacement multiplies both by 488 / 360 = 1.3556. The height ratio, 784 / 650 = 1.206,
	// is not used, so the item keeps its proportions. A content width of 0 must give the same
	// result; 488 is also the reference width of the old source.
	for (const char *content : {R"({"nodeType":"VeltoChatNode","width":488,"height":784})",
				    R"({"nodeType":"VeltoChatNode","width":0,"height":784})"}) {
		QJsonObject entry = objectOf(R"({"id":"i","name":"chat","x":0,"y":0,"scaleX":0.000520833333,
			"scaleY":0.000925925926})");
		entry.insert("content", objectOf(content));
		QJsonObject item;
		ASSERT_EQ(manager().importNode("SceneItemNode", entry, item), 0) << content;
		EXPECT_NEAR(valueAt(item, "scale/x").toDouble(), 1.3556, 1e-4) << content;
		EXPECT_NEAR(valueAt(item, "scale/y").toDouble(), 1.3556, 1e-4) << content;
		// The scene item has to point at the new source as well, or the corrected scale would be
		// applied to the old one.
		EXPECT_EQ(valueAt(item, "sources/id"), "velto_chatv2_source");
	}
}

// Isolated: only the old chat type is registered in this process.
TEST_F(NodeRegistry, ChatSourceWithoutItsReplacementStaysAsItIs)
{
	registerChatType("velto_chat_source");
	QJsonObject out;
	ASSERT_EQ(manager().importNode("VeltoChatNode", objectOf(R"({"width":488,"settings":{}})"), out), 0);
	// Neither "updated" nor "oldId" may appear when nothing was replaced.
	EXPECT_EQ(out, objectOf(R"({"id":"velto_chat_source","width":488,"settings":{}})"));
}
