// Installing a scene template in a started main window: the alerts of each
// failure, and on success a new current collection built from the
// template, recorded in the log.

#include "collection-files/collection-files-fixture.hpp"

#include <harness/test-env.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace startup_test {
namespace {

QByteArray installTemplateConfig(const char *contentType)
{
	QJsonObject item{{"sceneNodeType", "item"}, {"id", "a"}, {"name", "Backdrop"}, {"x", 0}, {"y", 0},
			 {"scaleX", 0.0}, {"scaleY", 0.0}};
	item.insert("content", QJsonObject{{"nodeType", contentType}, {"settings", QJsonObject{{"color", 255}}}});
	const QJsonObject scene{{"name", "Stage"}, {"sceneId", "s"},
				{"slots", QJsonObject{{"nodeType", "SlotsNode"}, {"items", QJsonArray{item}}}}};
	const QJsonObject config{
		{"nodeType", "RootNode"},
		{"scenes", QJsonObject{{"nodeType", "ScenesNode"}, {"items", QJsonArray{scene}}}},
		{"transition", QJsonObject{{"nodeType", "TransitionNode"}, {"type", "fade_transition"}}}};
	return QJsonDocument(config).toJson();
}

class SceneTemplateInstallTest : public CollectionFilesTest {};

TEST_F(SceneTemplateInstallTest, FailuresAlertAndChangeNothing)
{
	startWithAB();
	OBSBasic *main = window();
	const QString noConfig = vto::test::makeTempDir("empty-template");
	const QString unknown = vto::test::makeTempDir("unknown-template");
	ASSERT_TRUE(vto::test::writeFile(unknown + "/config.json", installTemplateConfig("NoSuchNode")));
	const QString common = "The scene template could not be installed.";
	const struct {
		const char *what;
		SceneTemplateInstallInfo info;
		QString message;
	} cases[] = {
		{"no name", {0, 0, "", noConfig, "", "t1"}, common},
		{"no folder", {0, 0, "", "", "Show", "t1"}, common},
		{"no config.json", {0, 0, "", noConfig, "Show", "t1"}, common},
		{"an unknown type", {0, 0, ">= 2.5", unknown, "Show", "t1"},
		 "This scene template uses sources this version does not have. Update to version 2.5 or later to use it."},
	};
	const QStringList listed = listedNames();
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		alerts.clear();
		EXPECT_FALSE(main->installSceneTemplate(c.info, true));
		ASSERT_EQ(alerts.size(), 1u);
		EXPECT_EQ(alerts[0].message, c.message);
		EXPECT_EQ(listedNames(), listed);
		EXPECT_EQ(configured("SceneCollection"), "A");
	}
}

TEST_F(SceneTemplateInstallTest, ATemplateBecomesTheNewCurrentCollection)
{
	startWithAB();
	OBSBasic *main = window();
	const QString folder = vto::test::makeTempDir("template");
	ASSERT_TRUE(vto::test::writeFile(folder + "/config.json", installTemplateConfig("ColorNode")));
	alerts.clear();
	ASSERT_TRUE(main->installSceneTemplate({0, 0, "", folder, "Show", "tmpl-42"}, true));
	EXPECT_TRUE(alerts.empty());
	EXPECT_EQ(configured("SceneCollection"), "Show");
	EXPECT_TRUE(listedNames().contains("Show"));
	EXPECT_TRUE(cfTestSourceExists("Stage"));
	EXPECT_TRUE(cfTestSourceExists("Backdrop"));
	const Record record = findRecord(loggedRecords(), "install Show scene template success.");
	ASSERT_FALSE(record.is_null());
	EXPECT_NE(record.dump().find("tmpl-42"), std::string::npos) << "the template id is a field of the record";
}

} // namespace
} // namespace startup_test
