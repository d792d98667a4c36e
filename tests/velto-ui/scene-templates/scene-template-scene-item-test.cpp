// Scene-item and group nodes: the transform relative to the canvas, the
// optional keys, filters, group crop and size, and a live item there and
// back on one canvas.

#include "scene-template-fixture.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <QJsonArray>

using namespace scenetemplate_test;

namespace {

// Runs each test with a new, empty template folder set on the manager. The engine's canvas is
// changed by one test, so teardown brings it back to a fixed size.
class SceneItemNodes : public TemplateEngineTest {
protected:
	void SetUp() override
	{
		TemplateEngineTest::SetUp();
		manager().setTemplateDir(vto::test::makeTempDir("template"));
	}
	// TransformFollowsTheCanvas ends on a 1280x720 canvas, while the group test expects x 0.5 to
	// become pixel 960, which holds only at a width of 1920.
	void TearDown() override { EXPECT_TRUE(vto::test::resetVideo(1920, 1080)); }

	// Adds a small ColorNode as the content, because the item node converts its content through
	// the node named there and fails when that node is unknown. A "content" key already in the
	// JSON is overwritten.
	static QJsonObject entryWith(const char *json)
	{
		QJsonObject entry = objectOf(json);
		entry.insert("content", objectOf(R"({"nodeType":"ColorNode","settings":{"color":1}})"));
		return entry;
	}
	// Uses EXPECT because a function that returns a value can't use ASSERT; after a failed import
	// the caller still gets the object, in whatever state it was left.
	static QJsonObject importItem(const QJsonObject &entry)
	{
		QJsonObject item;
		EXPECT_EQ(manager().importNode("SceneItemNode", entry, item), 0);
		return item;
	}
};

} // namespace

TEST_F(SceneItemNodes, TransformFollowsTheCanvas)
{
	struct Case {
		uint32_t cx, cy;
		double x, y, scaleX;
	};
	// Positions and scales are fractions of the canvas: 0.0005208333 is about 1/1920, so the scale
	// is 1.0 at width 1920 and 1280/1920 = 0.6667 at width 1280. Likewise y 0.25 gives 270 of 1080
	// and 180 of 720.
	const QJsonObject entry = entryWith(R"({"id":"i1","name":"n","x":0.5,"y":0.25,"scaleX":0.0005208333,
		"scaleY":0.000925925926,"bounds":{"x":1920,"y":1080},"rotation":45})");
	for (const Case &c : {Case{1920, 1080, 960, 270, 1.0}, Case{1280, 720, 640, 180, 0.6667}}) {
		SCOPED_TRACE(c.cx);
		// Every expected position and scale below depends on this size, so the test stops if the
		// canvas can't be set.
		ASSERT_TRUE(vto::test::resetVideo(c.cx, c.cy));
		const QJsonObject item = importItem(entry);
		EXPECT_NEAR(valueAt(item, "pos/x").toDouble(), c.x, 1e-3);
		EXPECT_NEAR(valueAt(item, "pos/y").toDouble(), c.y, 1e-3);
		EXPECT_NEAR(valueAt(item, "scale/x").toDouble(), c.scaleX, 1e-4);
		EXPECT_EQ(valueAt(item, "bounds/x"), 1920) << "bounds are pixels on any canvas";
		EXPECT_EQ(valueAt(item, "bounds/y"), 1080);
		EXPECT_EQ(item.value("rot"), 45);
		EXPECT_EQ(item.value("sceneItemId"), "i1");
		EXPECT_EQ(item.value("group"), false);
		EXPECT_EQ(valueAt(item, "sources/id"), "color_source_v3");
	}
}

TEST_F(SceneItemNodes, OptionalKeysOnlyWhenGiven)
{
	// The values differ from what an entry without these keys gives, and the four crop sides
	// differ from each other, so a dropped key or two swapped sides would show.
	const QJsonObject full = importItem(entryWith(R"({"x":0,"y":0,"align":5,"bounds_type":2,"bounds_align":1,
		"visible":false,"bounds":{"x":10,"y":20},"crop":{"left":1,"top":2,"right":3,"bottom":4},"mixerHidden":true})"));
	EXPECT_EQ(full.value("align"), 5);
	EXPECT_EQ(full.value("bounds_type"), 2);
	EXPECT_EQ(full.value("bounds_align"), 1);
	EXPECT_EQ(full.value("visible"), false);
	EXPECT_EQ(full.value("mixerHidden"), true);
	EXPECT_EQ(full.value("crop_left"), 1);
	EXPECT_EQ(full.value("crop_top"), 2);
	EXPECT_EQ(full.value("crop_right"), 3);
	EXPECT_EQ(full.value("crop_bottom"), 4);

	// The next entry of the node has none of them.
	const QJsonObject bare = importItem(entryWith(R"({"name":"bare"})"));
	// These three keys are left out when not given, while visibility, mixer state, scale, bounds
	// and crop are written with defaults. A value of the full entry kept by the node would show up
	// here.
	for (const char *key : {"align", "bounds_type", "bounds_align"})
		EXPECT_FALSE(bare.contains(key)) << key;
	EXPECT_EQ(bare.value("visible"), true);
	EXPECT_EQ(bare.value("mixerHidden"), false);
	// A missing scale becomes 0, not 1.
	EXPECT_EQ(bare.value("scale").toObject(), objectOf(R"({"x":0,"y":0})"));
	EXPECT_EQ(bare.value("bounds").toObject(), objectOf(R"({"x":0,"y":0})"));
	EXPECT_EQ(bare.value("crop_left"), 0);
}

TEST_F(SceneItemNodes, FiltersTakeTheirTypeAsId)
{
	// The template's "type" becomes the filter's "id"; name and settings pass through unchanged.
	QJsonObject entry = entryWith(R"({"filters":[{"name":"Blur","type":"blur_filter","settings":{"size":3}}]})");
	EXPECT_EQ(valueAt(importItem(entry), "sources/filters").toArray(),
		  objectOf(R"({"f":[{"name":"Blur","id":"blur_filter","settings":{"size":3}}]})").value("f").toArray());
	// An empty list gives no "filters" key at all, rather than an empty array.
	entry.insert("filters", QJsonArray());
	EXPECT_FALSE(importItem(entry).value("sources").toObject().contains("filters"));

	QJsonObject unknown = objectOf(R"({"content":{"nodeType":"NoSuchNode"}})");
	QJsonObject out;
	// An item whose content names an unknown node type makes the whole import return 3 instead of
	// 0.
	EXPECT_EQ(manager().importNode("SceneItemNode", unknown, out), 3);
}

TEST_F(SceneItemNodes, GroupsMarkTheirChildrenAndTakeTopLevelCrop)
{
	// The child is registered before the group is imported, so the group can mark it and, further
	// down, take its position. "not-yet" stays unregistered, and naming it as a child must not
	// create an entry.
	manager().registerEntry("c1", QJsonObject{{"pos", QJsonObject{{"x", 100}, {"y", 50}}}});
	QJsonObject out;
	ASSERT_EQ(manager().importNode("GroupNode",
				       objectOf(R"({"id":"g1","name":"G","x":0.5,"y":0.5,"scaleX":0.0005208333,
		"scaleY":0.000925925926,"left":7,"crop":{"left":9,"top":9},"childrenIds":["c1","not-yet"],"cx":300,
		"rotation":10,"id_counter":4,"custom_size":false})"),
				       out),
		  0);
	EXPECT_TRUE(manager().isEntryInGroup("c1"));
	EXPECT_TRUE(manager().entry("not-yet").isEmpty());
	EXPECT_EQ(out.value("group"), true);
	EXPECT_EQ(out.value("sceneItemId"), "g1");
	// The top-level "left" of 7 wins over the 9 in the crop object.
	EXPECT_EQ(out.value("crop_left"), 7);
	EXPECT_EQ(out.value("crop_top"), 0) << "the crop object is not read for groups";
	EXPECT_NEAR(valueAt(out, "pos/x").toDouble(), 960, 1e-3);
	EXPECT_NEAR(valueAt(out, "scale/x").toDouble(), 1.0, 1e-4);
	const QJsonObject group = out.value("groups").toObject();
	EXPECT_EQ(group.value("id"), "group");
	EXPECT_EQ(group.value("cx"), 300);
	// When only one of cx and cy is given, the other is still written, as null.
	EXPECT_TRUE(group.contains("cy"));
	EXPECT_TRUE(group.value("cy").isNull());
	EXPECT_EQ(group.value("childrenIds").toArray().size(), 2);

	// Without a place of its own: where its children are; no cx/cy.
	ASSERT_EQ(manager().importNode("GroupNode", objectOf(R"({"id":"g2","name":"H","childrenIds":["c1"]})"), out),
		  0);
	// The only child, c1, is at 100,50, so the group is placed there. The same output object is
	// used again, so these checks also show that nothing of the first group remains in it.
	EXPECT_EQ(out.value("pos").toObject(), objectOf(R"({"x":100,"y":50})"));
	EXPECT_FALSE(out.contains("scale"));
	EXPECT_FALSE(out.value("groups").toObject().contains("cx"));
	EXPECT_FALSE(out.value("groups").toObject().contains("cy"));
	manager().clearConversionState();
}

TEST_F(SceneItemNodes, LiveItemComesBackAsItWas)
{
	OBSSceneAutoRelease scene = obs_scene_create_private("template scene");
	OBSDataAutoRelease settings = dataOf(R"({"color":4278190335,"width":400,"height":300})");
	OBSSourceAutoRelease color = obs_source_create("color_source_v3", "box", settings, nullptr);
	// The scene owns the returned item, so it isn't released here; the pointer is valid as long as
	// the scene keeps the item.
	obs_sceneitem_t *item = obs_scene_add(scene, color);
	ASSERT_TRUE(item);
	vec2 pos{{{123.0f, 456.0f}}}, scale{{{1.5f, 0.75f}}}, bounds{{{640.0f, 360.0f}}};
	obs_sceneitem_set_pos(item, &pos);
	obs_sceneitem_set_scale(item, &scale);
	obs_sceneitem_set_bounds_type(item, OBS_BOUNDS_SCALE_INNER);
	obs_sceneitem_set_bounds(item, &bounds);
	obs_sceneitem_crop crop{1, 2, 3, 4};
	obs_sceneitem_set_crop(item, &crop);
	obs_sceneitem_set_visible(item, false);
	// Maps the live item to the id that the export writes for it. The key is a raw pointer, so the
	// map is emptied at the end, before the scene goes away.
	manager().setItemExportIds({{item, "export-1"}});

	QJsonObject entry;
	// Settings and private settings are null because this node reads what it needs from the item
	// given as the last argument. Without an item it returns false and leaves the output empty.
	ASSERT_TRUE(manager().exportNode(nullptr, nullptr, NodeType::SceneItemNode, entry, item));
	EXPECT_EQ(entry.value("id"), "export-1");
	EXPECT_EQ(entry.value("name"), "box");
	EXPECT_EQ(entry.value("fromSceneTemplate"), true);
	QJsonObject none;
	EXPECT_FALSE(manager().exportNode(nullptr, nullptr, NodeType::SceneItemNode, none, nullptr));
	EXPECT_TRUE(none.isEmpty());

	entry.insert("content", objectOf(R"({"nodeType":"ColorNode"})"));
	const QJsonObject back = importItem(entry);
	// Export and import use the same canvas, so x 123 goes out as 123/1920, about 0.0641, and
	// comes back as 123. The tolerance covers rounding on the way.
	EXPECT_NEAR(valueAt(back, "pos/x").toDouble(), 123.0, 1e-3);
	EXPECT_NEAR(valueAt(back, "pos/y").toDouble(), 456.0, 1e-3);
	EXPECT_NEAR(valueAt(back, "scale/x").toDouble(), 1.5, 1e-4);
	EXPECT_NEAR(valueAt(back, "scale/y").toDouble(), 0.75, 1e-4);
	EXPECT_EQ(valueAt(back, "bounds/x"), 640);
	EXPECT_EQ(valueAt(back, "bounds/y"), 360);
	EXPECT_EQ(back.value("bounds_type"), int(OBS_BOUNDS_SCALE_INNER));
	EXPECT_EQ(back.value("crop_left"), 1);
	EXPECT_EQ(back.value("crop_top"), 2);
	EXPECT_EQ(back.value("crop_right"), 3);
	EXPECT_EQ(back.value("crop_bottom"), 4);
	EXPECT_EQ(back.value("visible"), false);
	EXPECT_EQ(back.value("sceneItemId"), "export-1");
	manager().setItemExportIds({});
}
