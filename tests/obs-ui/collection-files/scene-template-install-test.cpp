// Installing a scene template in a started main window: the alerts of each
// failure, and on success a new current collection built from the
// template, recorded in the log.

#include "collection-files/collection-files-fixture.hpp"

#include "scene-templates/SceneTemplateItem.h"
#include "scene-templates/VTONodeManager.h"
#include "scene-templates/VTOSceneTemplateWidgets.h"

#include <host-api/frontend-callbacks.h>
#include <host-api/version-check.h>

#include <harness/events.h>
#include <harness/test-env.h>
#include <libassetkit/assetkit.h>
#include <libbasekit/basekit-files.h>
#include <libbasekit/basekit.h>

#include <QSignalSpy>

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVersionNumber>

namespace startup_test {
namespace {

QByteArray installTemplateConfig(const char *contentType)
{
	QJsonObject item{{"sceneNodeType", "item"}, {"id", "a"},    {"name", "Backdrop"}, {"x", 0}, {"y", 0},
			 {"scaleX", 0.0},           {"scaleY", 0.0}};
	item.insert("content", QJsonObject{{"nodeType", contentType}, {"settings", QJsonObject{{"color", 255}}}});
	const QJsonObject scene{{"name", "Stage"},
				{"sceneId", "s"},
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
		{"an unknown type",
		 {0, 0, ">= 2.5", unknown, "Show", "t1"},
		 "This scene template uses sources this version does not have. Update to version 2.5 or later to use "
		 "it."},
	};
	const QStringList listed = listedNames();
	// The update question is declined: accepting it runs the update check.
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		alerts.push_back(request);
		return int(request.kind == "question" ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok);
	});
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

// A shared template that names files of the installing machine: a page of a
// local file and a file: address, a background outside the package. None of
// them reaches a source; the user is told which were left out, and what the
// package carries is kept.
TEST_F(SceneTemplateInstallTest, FilesOutsideThePackageAreLeftOutAndTold)
{
	startWithAB();
	OBSBasic *main = window();
	const QString secret = vto::test::makeTempDir("home") + "/secret.html";
	ASSERT_TRUE(vto::test::writeFile(secret, "<p>mine</p>"));
	const QString folder = vto::test::makeTempDir("template");
	ASSERT_TRUE(vto::test::writeFile(folder + "/page.html", "<p>the template's</p>"));
	const auto item = [](const char *id, const char *name, const char *type, const QJsonObject &settings) {
		return QJsonObject{{"sceneNodeType", "item"},
				   {"id", id},
				   {"name", name},
				   {"x", 0},
				   {"y", 0},
				   {"scaleX", 1.0},
				   {"scaleY", 1.0},
				   {"content", QJsonObject{{"nodeType", type}, {"settings", settings}}}};
	};
	const QJsonArray items{
		item("a", "Own page", "WidgetNode", {{"is_local_file", true}, {"local_file", secret}}),
		item("b", "File address", "WidgetNode", {{"url", "file:///etc/passwd"}}),
		item("c", "Packaged page", "WidgetNode", {{"is_local_file", true}, {"local_file", "page.html"}}),
		item("d", "Web page", "WidgetNode", {{"url", "https://overlay.example/show"}}),
		item("e", "Backdrop", "VirtualTemplateNode",
		     {{"velto_resource", false}, {"file_path", "/etc/hostname"}}),
	};
	const QJsonObject scene{{"name", "Stage"},
				{"sceneId", "s"},
				{"slots", QJsonObject{{"nodeType", "SlotsNode"}, {"items", items}}}};
	const QJsonObject config{
		{"nodeType", "RootNode"},
		{"scenes", QJsonObject{{"nodeType", "ScenesNode"}, {"items", QJsonArray{scene}}}},
		{"transition", QJsonObject{{"nodeType", "TransitionNode"}, {"type", "fade_transition"}}}};
	ASSERT_TRUE(vto::test::writeFile(folder + "/config.json", QJsonDocument(config).toJson()));
	alerts.clear();
	const bool installed = main->installSceneTemplate({0, 0, "", folder, "Shared", "t-shared"}, true);
	QStringList said;
	for (const auto &alert : alerts)
		said << alert.message;
	ASSERT_TRUE(installed) << said.join("; ").toStdString();
	ASSERT_EQ(alerts.size(), 1u) << said.join("; ").toStdString();
	EXPECT_EQ(alerts[0].message, "This template names files or addresses it does not carry. They were left out, "
				     "so that no other file of this computer reaches the stream:\n" +
					     secret + "\nfile:///etc/passwd\n/etc/hostname");

	const auto settingsOf = [](const char *name) {
		OBSSourceAutoRelease source = obs_get_source_by_name(name);
		OBSDataAutoRelease settings = source ? obs_source_get_settings(source) : nullptr;
		return settings ? QJsonDocument::fromJson(obs_data_get_json(settings)).object() : QJsonObject();
	};
	const QByteArray everything =
		QJsonDocument(QJsonArray{settingsOf("Own page"), settingsOf("File address"), settingsOf("Backdrop")})
			.toJson();
	EXPECT_FALSE(everything.contains("secret.html")) << everything.constData();
	EXPECT_FALSE(everything.contains("/etc/")) << everything.constData();
	EXPECT_TRUE(settingsOf("Packaged page").value("local_file").toString().endsWith("/page.html"));
	EXPECT_TRUE(settingsOf("Packaged page").value("is_local_file").toBool());
	EXPECT_EQ(settingsOf("Web page").value("url").toString(), "https://overlay.example/show");

	// Their pages go now, while the application that made them is there.
	for (const char *page : {"Own page", "File address", "Packaged page", "Web page"}) {
		OBSSourceAutoRelease source = obs_get_source_by_name(page);
		if (source)
			obs_source_remove(source);
	}
	main->ClearSceneData();
	for (int round = 0; round < 3; ++round) {
		ASSERT_TRUE(vto::test::drainEvents());
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	}
}

TEST_F(SceneTemplateInstallTest, TheCurrentCollectionExportsAndInstallsBackAsANewOne)
{
	startWithAB();
	OBSBasic *main = window();
	VTONodeManager &manager = VTONodeManager::instance();
	// Every scene and item gets an id of its own, as the export command
	// hands them out.
	QMap<QString, QString> sceneIds;
	QMap<obs_sceneitem_t *, QString> itemIds;
	std::pair tables(&sceneIds, &itemIds);
	obs_enum_scenes(
		[](void *param, obs_source_t *source) {
			auto *ids =
				static_cast<std::pair<QMap<QString, QString> *, QMap<obs_sceneitem_t *, QString> *> *>(
					param);
			ids->first->insert(obs_source_get_name(source), QString("scene-%1").arg(ids->first->size()));
			obs_scene_enum_items(
				obs_scene_from_source(source),
				[](obs_scene_t *, obs_sceneitem_t *item, void *items) {
					auto *map = static_cast<QMap<obs_sceneitem_t *, QString> *>(items);
					map->insert(item, QString("item-%1").arg(map->size()));
					return true;
				},
				ids->second);
			return true;
		},
		&tables);
	manager.setSceneExportIds(sceneIds);
	manager.setItemExportIds(itemIds);
	const QString dir = vto::test::makeTempDir("package") + "/";
	manager.setExportDir(dir);
	manager.setExportName("Pack");
	QSignalSpy zipped(&manager, &VTONodeManager::zipFinished);
	QJsonObject unused;
	ASSERT_TRUE(manager.exportNode(nullptr, nullptr, VTONodeManager::NodeType::RootNode, unused, nullptr));
	if (manager.noPendingCopies())
		manager.startZip("Pack");
	ASSERT_TRUE(zipped.count() > 0 || zipped.wait(10000));
	ASSERT_TRUE(zipped.at(0).at(0).toBool());
	manager.clearConversionState();

	const QString unpacked = manager.freshTemplateFolder("Pack");
	QString error;
	ASSERT_TRUE(vto::rsm::unzip(dir + "Pack.overlay", unpacked, true, &error)) << error.toStdString();
	const QString folder = vto_find_subdir_contains_spec_file(unpacked, "config.json");
	ASSERT_FALSE(folder.isEmpty());
	QJsonObject config;
	ASSERT_TRUE(vto_read_json(config, folder + "/config.json"));
	const QJsonArray scenes = config.value("scenes").toObject().value("items").toArray();
	ASSERT_EQ(scenes.size(), 1);
	EXPECT_EQ(scenes.at(0).toObject().value("name"), "Scene A");
	EXPECT_EQ(config.value("transition").toObject().value("nodeType"), "TransitionNode");
	EXPECT_FALSE(config.value("transition").toObject().value("type").toString().isEmpty());
	EXPECT_TRUE(config.value("chatTemplate").toObject().value("chatTemplate").isArray());

	alerts.clear();
	ASSERT_TRUE(main->installSceneTemplate({0, 0, "", folder, "Copy", ""}, false));
	EXPECT_TRUE(alerts.empty());
	EXPECT_EQ(configured("SceneCollection"), "Copy");
	EXPECT_TRUE(cfTestSourceExists("Scene A"));
	EXPECT_TRUE(cfTestSourceExists("Red"));
	EXPECT_FALSE(logContains("scene template success")) << "only catalogue installs are reported";
}

TEST_F(SceneTemplateInstallTest, ACatalogueItemInstallsThroughTheFrontEndCallback)
{
	startWithAB();
	const QString home = vto::test::makeTempDir("catalogue-item");
	ASSERT_TRUE(vto::test::writeFile(home + "/pkg/Neon/config.json", installTemplateConfig("ColorNode")));
	vto::rsm::Item resource = vto::rsm::getResourceManager()->addCustomItem("scene_templates_install_test",
										"latest", "SCENE_TEMPLATE_7", {});
	resource.homeDir = home;
	resource.attrs = QJsonDocument::fromJson(R"({"properties":{"title":"Neon","width":0,"height":0}})").object();
	SceneTemplateItem item(resource);
	CategorySceneTemplate::findResource(item);
	ASSERT_FALSE(item.configJsonPath().isEmpty());

	vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks();
	ASSERT_NE(callbacks, nullptr);
	alerts.clear();
	ASSERT_TRUE(callbacks->vto_install_scene_template(item));
	EXPECT_TRUE(alerts.empty());
	EXPECT_EQ(configured("SceneCollection"), "Neon");
	EXPECT_TRUE(cfTestSourceExists("Backdrop"));
	const Record record = findRecord(loggedRecords(), "install Neon scene template success.");
	ASSERT_FALSE(record.is_null());
	EXPECT_NE(record.dump().find("SCENE_TEMPLATE_7"), std::string::npos);

	alerts.clear();
	EXPECT_FALSE(callbacks->vto_install_scene_template(SceneTemplateItem())) << "an empty item";
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].message, "The scene template could not be installed.");
}

// A catalogue download of the template again replaces its package folder
// whole: the installed collection keeps the files it was made with.
TEST_F(SceneTemplateInstallTest, AnInstalledCatalogueTemplateKeepsItsFilesWhenThePackageIsDownloadedAgain)
{
	startWithAB();
	ASSERT_FALSE(HasFatalFailure());
	const QString home = vto::test::makeTempDir("catalogue-item");
	const QString package = home + "/pkg/Neon";
	QImage picture(16, 8, QImage::Format_RGB32);
	picture.fill(QColor(10, 200, 30));
	ASSERT_TRUE(QDir().mkpath(package));
	ASSERT_TRUE(picture.save(package + "/neon.png"));
	const QByteArray bytes = vto::test::readFile(package + "/neon.png");
	QJsonObject item{{"sceneNodeType", "item"}, {"id", "a"}, {"name", "Sign"}, {"x", 0}, {"y", 0}};
	item.insert("content", QJsonObject{{"nodeType", "ImageNode"}, {"filename", "neon.png"}});
	const QJsonObject scene{{"name", "Stage"},
				{"sceneId", "s"},
				{"slots", QJsonObject{{"nodeType", "SlotsNode"}, {"items", QJsonArray{item}}}}};
	ASSERT_TRUE(vto::test::writeFile(
		package + "/config.json",
		QJsonDocument(
			QJsonObject{{"nodeType", "RootNode"},
				    {"scenes", QJsonObject{{"nodeType", "ScenesNode"}, {"items", QJsonArray{scene}}}},
				    {"transition",
				     QJsonObject{{"nodeType", "TransitionNode"}, {"type", "fade_transition"}}}})
			.toJson()));
	vto::rsm::Item resource = vto::rsm::getResourceManager()->addCustomItem("scene_templates_install_test",
										"latest", "SCENE_TEMPLATE_9", {});
	resource.homeDir = home;
	resource.attrs = QJsonDocument::fromJson(R"({"properties":{"title":"Neon","width":0,"height":0}})").object();
	const SceneTemplateItem catalogued(resource);
	vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks();
	ASSERT_NE(callbacks, nullptr);
	ASSERT_TRUE(callbacks->vto_install_scene_template(catalogued));
	OBSSourceAutoRelease sign = obs_get_source_by_name("Sign");
	ASSERT_TRUE(sign);
	OBSDataAutoRelease settings = obs_source_get_settings(sign);
	const QString file = QString::fromUtf8(obs_data_get_string(settings, "file"));
	ASSERT_EQ(vto::test::readFile(file), bytes);

	// The next download unpacks beside and swaps the folder in.
	ASSERT_TRUE(QDir(home + "/pkg").removeRecursively());
	ASSERT_TRUE(vto::test::writeFile(package + "/config.json", "{}"));
	EXPECT_EQ(vto::test::readFile(file), bytes) << file.toStdString();
	EXPECT_FALSE(file.startsWith(home)) << "the collection's files are its own";
	EXPECT_EQ(configured("SceneCollection"), "Neon");
}

TEST_F(SceneTemplateInstallTest, TheCatalogueCallbackHandsSizeAndVersionLimitToTheChecks)
{
	// A portrait canvas: only a template of that shape installs unasked.
	startWithAB("[Video]\nBaseCX=1080\nBaseCY=1920\nOutputCX=1080\nOutputCY=1920\nFPSType=1\nFPSInt=10\n");
	ASSERT_FALSE(HasFatalFailure());
	vto_set_velto_version(QVersionNumber(4, 4, 2));
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		alerts.push_back(request);
		return int(QDialogButtonBox::Cancel);
	});
	const QString landscape =
		"This scene template is made for a landscape canvas. Change the canvas resolution to match it?";
	const QString update = "This scene template uses sources this version does not have. Update to version 9.0.0 "
			       "or later to use it.";
	const struct {
		const char *id;
		const char *properties;
		bool installs;
		std::vector<QString> asked;
	} cases[] = {
		{"SCENE_TEMPLATE_21", R"({"properties":{"title":"Tall","width":1080,"height":1920}})", true, {}},
		{"SCENE_TEMPLATE_22",
		 R"({"properties":{"title":"Wide","width":1920,"height":1080}})",
		 true,
		 {landscape}},
		{"SCENE_TEMPLATE_23",
		 R"({"properties":{"title":"Newer","width":1080,"height":1920,"versionLimit":">= 9.0.0"}})",
		 false,
		 {update}},
	};
	vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks();
	ASSERT_NE(callbacks, nullptr);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.id);
		const QString home = vto::test::makeTempDir("catalogue-checks");
		ASSERT_TRUE(vto::test::writeFile(home + "/package/T/config.json", installTemplateConfig("ColorNode")));
		vto::rsm::Item resource = vto::rsm::getResourceManager()->addCustomItem("scene_templates_install_test",
											"latest", c.id, {});
		resource.homeDir = home;
		resource.attrs = QJsonDocument::fromJson(c.properties).object();
		// Not looked up by the catalogue first: the callback finds the
		// template's config.json below the item's folder itself.
		const SceneTemplateItem item(resource);
		const std::string before = configured("SceneCollection");
		alerts.clear();
		EXPECT_EQ(callbacks->vto_install_scene_template(item), c.installs);
		std::vector<QString> asked;
		for (const auto &alert : alerts)
			asked.push_back(alert.message);
		EXPECT_EQ(asked, c.asked);
		EXPECT_EQ(configured("SceneCollection"), c.installs ? item.title().toStdString() : before);
	}
}

TEST_F(SceneTemplateInstallTest, ATilesInstallStripInstallsOnceAndReturnsToIdle)
{
	startWithAB();
	const QString home = vto::test::makeTempDir("strip-item");
	ASSERT_TRUE(vto::test::writeFile(home + "/pkg/Neon/config.json", installTemplateConfig("ColorNode")));
	vto::rsm::Item resource = vto::rsm::getResourceManager()->addCustomItem("scene_templates_install_test",
										"latest", "SCENE_TEMPLATE_8", {});
	resource.homeDir = home;
	resource.attrs = QJsonDocument::fromJson(R"({"properties":{"title":"Strip","width":0,"height":0}})").object();
	SceneTemplateItem item(resource);
	CategorySceneTemplate::findResource(item);

	VTOSceneTemplateMainSceneInstallView strip;
	strip.updateUI(item);
	alerts.clear();
	strip.installButton()->click();
	EXPECT_TRUE(alerts.empty());
	EXPECT_EQ(configured("SceneCollection"), "Strip");
	EXPECT_TRUE(cfTestSourceExists("Backdrop"));
	EXPECT_FALSE(strip.installButton()->isLoading());
	EXPECT_FALSE(findRecord(loggedRecords(), "install Strip scene template success.").is_null());

	// A click right after the install ended installs nothing more.
	const QStringList listed = listedNames();
	strip.installButton()->click();
	EXPECT_EQ(listedNames(), listed);
	EXPECT_EQ(configured("SceneCollection"), "Strip");
}

} // namespace
} // namespace startup_test
