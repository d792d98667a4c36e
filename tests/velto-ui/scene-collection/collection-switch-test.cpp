// Switching scene collections in a started main window: the events, save
// and load of a switch and their order, as a plug-in and a host-event
// listener see them; the same collection; the reload without the
// dual-output copy; a request during a switch; the start-up listing and
// the title button's popup.

#include "startup-fixture.hpp"

#include "mainwin-test-plugin.hpp"

#include "config-paths.hpp"
#include "main/VTOBasic.h"
#include "obs-app.hpp"
#include "scene-collection/VTOSceneCollectionListView.h"
#include "scene-collection/VTOSceneCollectionManagement.h"
#include "scene-collection/VTOSceneCollectionView.h"
#include "scene-collection/VTOSceneitemMapManager.h"
#include "scene-collection/scene-collection-files.hpp"
#include "velto-login/VTOLoginMainView.h"
#include "window-basic-main.hpp"

#include <harness/test-env.h>
#include <host-api/frontend-events.h>
#include <host-api/host-api.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTOMenuPushButton.h>

#include <obs-frontend-api.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace startup_test {
namespace {

// A collection of one scene holding one colour source.
QByteArray collection(const char *name, const char *colour, uint32_t value)
{
	// The scene's item finds its source by name, so both carry the text in colour, and the single
	// item's id 1 agrees with the id_counter of 1.
	const QJsonObject scene{
		{"id", "scene"},
		{"versioned_id", "scene"},
		{"name", QString("Scene ") + name},
		{"settings",
		 QJsonObject{{"id_counter", 1},
			     {"items", QJsonArray{QJsonObject{{"name", colour}, {"id", 1}, {"visible", true}}}}}}};
	// The colour goes in as a 64-bit number because a value such as 0xFF0000FF, 4278190335, does
	// not fit a signed 32-bit int.
	const QJsonObject source{{"id", "color_source"},
				 {"versioned_id", "color_source_v3"},
				 {"name", colour},
				 {"settings", QJsonObject{{"color", qint64(value)}}}};
	// current_scene, current_program_scene and scene_order must repeat the scene's name exactly.
	// For "A" that is "Scene A", which keeps it apart from the collection's own name.
	const QJsonObject root{{"name", name},
			       {"current_scene", QString("Scene ") + name},
			       {"current_program_scene", QString("Scene ") + name},
			       {"scene_order", QJsonArray{QJsonObject{{"name", QString("Scene ") + name}}}},
			       {"sources", QJsonArray{scene, source}}};
	return QJsonDocument(root).toJson();
}

bool source_exists(const char *name)
{
	// The lookup returns a reference of its own. The wrapper releases it on return, so asking
	// about a source does not keep it alive through a later switch.
	OBSSourceAutoRelease source = obs_get_source_by_name(name);
	return source != nullptr;
}

class CollectionSwitchTest : public StartupTest {
protected:
	void SetUp() override
	{
		StartupTest::SetUp();
		vto_set_config_path(get_config_path);
	}
	void TearDown() override
	{
		// The callbacks carry a pointer to this fixture and must not outlive it. Each is removed
		// with the same function and data pair it was added with; a case that never called
		// listen() has nothing to remove.
		if (listening) {
			obs_frontend_remove_event_callback(&CollectionSwitchTest::onEvent, this);
			obs_frontend_remove_save_callback(&CollectionSwitchTest::onSave, this);
			vto_frontend_remove_event_callback(&CollectionSwitchTest::onHostEvent, this);
		}
		StartupTest::TearDown();
	}

	QString folder() const { return scene_collections_folder(); }
	// The key is the file name without its extension. It is joined straight on, so the folder must
	// end with a slash. In these cases key and collection name are the same text.
	QString pathOf(const char *key) const { return folder() + key + ".json"; }

	// The app's configuration read, the files written, then the window's start.
	void startWith(const std::vector<std::pair<const char *, QByteArray>> &files, const char *current)
	{
		initApp();
		// Files left from an earlier start would show up in the listing, so the folder is emptied
		// and made anew.
		QDir(folder()).removeRecursively();
		ASSERT_TRUE(QDir().mkpath(folder()));
		for (const auto &[key, content] : files) {
			QFile file(pathOf(key));
			ASSERT_TRUE(file.open(QIODevice::WriteOnly));
			file.write(content);
		}
		// With null the configuration is left as initApp made it, for the start with an empty
		// folder.
		if (current) {
			config_set_string(app->GlobalConfig(), "Basic", "SceneCollection", current);
			config_set_string(app->GlobalConfig(), "Basic", "SceneCollectionFile", current);
		}
		// Nobody signs in here: the login window lets the start go on.
		VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
		// The result is kept and asserted only after the login answer is put back; asserting here
		// would return on failure and leave the answer set for later cases.
		const bool initialized = app->OBSInit();
		VTOLoginMainView::setAnswerForTesting(std::nullopt);
		ASSERT_TRUE(initialized);
		ASSERT_NE(window(), nullptr);
	}

	// Called after startWith, so the events and the load of the start-up do not enter the
	// timeline. The plug-in, the frontend callbacks and the host callback all listen to the same
	// switch.
	void listen()
	{
		ASSERT_TRUE(plugin.loaded());
		plugin.listen(true);
		obs_frontend_add_event_callback(&CollectionSwitchTest::onEvent, this);
		obs_frontend_add_save_callback(&CollectionSwitchTest::onSave, this);
		ASSERT_TRUE(vto_frontend_add_event_callback(&CollectionSwitchTest::onHostEvent, this));
		listening = true;
	}

	static void onEvent(enum obs_frontend_event event, void *data)
	{
		// Entries are plain text, so events, saves and loads from separate callbacks share one
		// list, and its order is the order in which they happened.
		static_cast<CollectionSwitchTest *>(data)->timeline.push_back("obs " + std::to_string(int(event)));
	}
	static void onSave(obs_data_t *, bool saving, void *data)
	{
		// One callback serves both directions: the flag is true when data is being saved and false
		// when it has been loaded.
		static_cast<CollectionSwitchTest *>(data)->timeline.push_back(saving ? "save" : "load");
	}
	static void onHostEvent(int event, const QVariantList &arguments, void *data)
	{
		auto *self = static_cast<CollectionSwitchTest *>(data);
		// The suffix makes the text differ, so a search for "host 19" finds only an event sent
		// without arguments.
		self->timeline.push_back("host " + std::to_string(event) +
					 (arguments.isEmpty() ? "" : " with arguments"));
		// Runs for every host event, in the middle of whatever sent it, so a hook that must act
		// once has to keep track of that itself.
		if (self->duringSwitch)
			self->duringSwitch();
	}

	// Position of the first entry, from `from` on; -1 when absent.
	long find(const std::string &entry, long from = 0) const
	{
		// The result counts from the start of the timeline, not from `from`, so positions from
		// different searches can be compared. `from` must not exceed the size; one past the last
		// hit is still valid.
		const auto at = std::find(timeline.begin() + from, timeline.end(), entry);
		return at == timeline.end() ? -1 : long(at - timeline.begin());
	}
	long count(const std::string &entry) const { return std::count(timeline.begin(), timeline.end(), entry); }
	std::string configured(const char *key) const
	{
		// The lookup can give null for a missing value, and a std::string must not be made from
		// null.
		const char *value = config_get_string(app->GlobalConfig(), "Basic", key);
		return value ? value : "";
	}
	static std::vector<int> pluginOrder(const std::vector<int> &events)
	{
		// The plug-in hears other frontend events as well; only the two that frame a switch are
		// kept, in the order heard.
		std::vector<int> out;
		for (int event : events)
			if (event == OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGING ||
			    event == OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED)
				out.push_back(event);
		return out;
	}

	obsui_test::MainwinPlugin plugin;
	std::vector<std::string> timeline;
	std::function<void()> duringSwitch;
	bool listening = false;
};

TEST_F(CollectionSwitchTest, ASwitchSendsItsEventsAroundTheSaveAndTheLoad)
{
	startWith({{"A", collection("A", "Red", 0xFF0000FF)}, {"B", collection("B", "Blue", 0xFFFF0000)}}, "A");
	OBSBasic *main = window();
	// Sources are looked up across the whole of libobs, so the colour source that exists tells
	// which collection is loaded: Red for A, Blue for B.
	ASSERT_TRUE(source_exists("Red"));
	ASSERT_FALSE(source_exists("Blue"));
	{
		// A change of A that only a save before the load can keep.
		OBSSourceAutoRelease red = obs_get_source_by_name("Red");
		// The reference ends with this block. Held any longer, it could keep the source alive past
		// the switch and spoil the check that it is gone.
		obs_source_set_name(red, "Red kept");
	}
	listen();

	main->on_actionChangeSceneCollection_triggered("B", pathOf("B"), false);

	const long host = find("host 19");
	// 34 is the frontend's number for a collection about to change and 13, below, for one that has
	// changed; 19 is the host's own event.
	const long changing = find("obs 34");
	const long saved = find("save");
	// Searched from behind the save, so a load before it would not be taken for the switch's own.
	const long loaded = find("load", saved + 1);
	const long changed = find("obs 13");
	// One check for presence is enough: each later position must be greater than the one before,
	// so a missing entry, at -1, breaks the chain.
	ASSERT_GE(host, 0);
	EXPECT_EQ(find("host 19 with arguments"), -1) << "no arguments";
	EXPECT_LT(host, changing);
	EXPECT_LT(changing, saved);
	EXPECT_LT(saved, loaded);
	EXPECT_LT(loaded, changed);
	EXPECT_EQ(count("obs 13"), 1);
	EXPECT_EQ(pluginOrder(plugin.events()), (std::vector<int>{OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGING,
								  OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED}));

	// Read from disk, since by now the sources in memory belong to B.
	QFile a(pathOf("A"));
	ASSERT_TRUE(a.open(QIODevice::ReadOnly));
	EXPECT_TRUE(a.readAll().contains("Red kept")) << "the old collection was saved before the load";
	EXPECT_TRUE(source_exists("Blue"));
	EXPECT_FALSE(source_exists("Red kept"));
	EXPECT_EQ(configured("SceneCollection"), "B");
	EXPECT_EQ(configured("SceneCollectionFile"), "B");

	auto *view = qobject_cast<VTOSceneCollectionView *>(main->SceneCollectionView());
	ASSERT_NE(view, nullptr);
	// CurrentRow is negative when no row is current, so it is checked before it serves as an
	// index.
	const int current = view->listView()->CurrentRow();
	ASSERT_GE(current, 0);
	EXPECT_EQ(view->GetSceneCollectionList()[current].name, "B");
	EXPECT_EQ(main->SceneCollectionManagement()
			  ->listView()
			  ->GetDatas()[main->SceneCollectionManagement()->listView()->CurrentRow()]
			  .name,
		  "B");
	EXPECT_EQ(main->SceneCollectionTitleButton()->text(), "B");
	// The mark for a running switch is cleared by the time the call returns; a mark left standing
	// would have later requests dropped.
	EXPECT_FALSE(main->IsSwitchingSceneCollection());
}

TEST_F(CollectionSwitchTest, TheSameCollectionIsNeitherSavedNorLoadedButListenersHearItEnd)
{
	startWith({{"A", collection("A", "Red", 0xFF0000FF)}, {"B", collection("B", "Blue", 0xFFFF0000)}}, "A");
	OBSBasic *main = window();
	// Count and file time are taken after the start, so writes made by the start-up do not matter.
	// Together they show that the file was neither written through the window nor touched
	// otherwise.
	const int saves = main->CollectionWriteCount();
	const QDateTime modified = QFileInfo(pathOf("A")).lastModified();
	listen();

	main->on_actionChangeSceneCollection_triggered("A", pathOf("A"), false);

	EXPECT_EQ(find("save"), -1);
	EXPECT_EQ(find("load"), -1);
	EXPECT_EQ(main->CollectionWriteCount(), saves);
	EXPECT_EQ(QFileInfo(pathOf("A")).lastModified(), modified);
	EXPECT_LT(find("host 19"), find("obs 34"));
	EXPECT_LT(find("obs 34"), find("obs 13")) << "changing is followed by changed";
	EXPECT_EQ(pluginOrder(plugin.events()), (std::vector<int>{OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGING,
								  OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED}));
	EXPECT_TRUE(logContains("The scene set to be switched is the same and does not need to be switched."));
	EXPECT_TRUE(source_exists("Red"));

	// Without the dual-output copy the same collection is reloaded.
	timeline.clear();
	// The last argument is what forces the reload: with true, the same name and path go through
	// save, load and changed, in that order.
	main->switchSceneCollection("A", pathOf("A"), true);
	EXPECT_GE(find("save"), 0);
	EXPECT_GT(find("load"), find("save"));
	EXPECT_GT(find("obs 13"), find("load"));
	EXPECT_TRUE(source_exists("Red"));
}

// A frame callback makes libobs' video active, as a running output would.
void ignoreFrame(void *, video_data *) {}

TEST_F(CollectionSwitchTest, DualOutputPairsTheCollectionAndItsEndReloadsItWithoutPairs)
{
	startWith({{"A", collection("A", "Red", 0xFF0000FF)}}, "A");
	VTOBasic *main = VTOBasic::instance();
	ASSERT_TRUE(main && main->isLoaded());
	config_set_uint(main->ProfileConfig(), "Video", "BaseCXV", 1080);
	config_set_uint(main->ProfileConfig(), "Video", "BaseCYV", 1920);
	VTOSceneitemMapManager *pairs = VTOSceneitemMapManager::instance();
	// The spy must exist before dual output is switched on, because the pairs are made within that
	// call.
	QSignalSpy made(pairs, &VTOSceneitemMapManager::duplicateItemSuccess);

	ASSERT_TRUE(main->setDualOutputEnabled(true));
	EXPECT_TRUE(vto_is_dual_output_on());
	EXPECT_EQ(made.count(), 1) << "the one item of the collection got its twin";
	EXPECT_FALSE(pairs->itemMaps().isEmpty());
	// An empty text means that no inconsistency was found; otherwise the failure prints the text
	// itself.
	EXPECT_EQ(pairs->checkConsistency().toStdString(), "");

	// Refused while the video is in use, with a message, and nothing changes.
	obs_add_raw_video_callback(nullptr, ignoreFrame, nullptr);
	const size_t alertsBefore = alerts.size();
	EXPECT_FALSE(main->setDualOutputEnabled(false));
	// Taken away before the checks, with the same function and data as when it was added. While it
	// stays, the video counts as active and the later switch-off would be refused too.
	obs_remove_raw_video_callback(ignoreFrame, nullptr);
	EXPECT_EQ(alerts.size(), alertsBefore + 1);
	EXPECT_TRUE(vto_is_dual_output_on());
	EXPECT_FALSE(pairs->itemMaps().isEmpty());

	// Listening starts only now, so the load found below belongs to the switch-off and not to the
	// start or the pairing.
	listen();
	ASSERT_TRUE(main->setDualOutputEnabled(false));
	EXPECT_FALSE(vto_is_dual_output_on());
	EXPECT_GE(find("load"), 0) << "the collection was loaded again";
	EXPECT_TRUE(pairs->itemMaps().isEmpty());
	EXPECT_TRUE(source_exists("Red"));
}

TEST_F(CollectionSwitchTest, ASecondRequestDuringASwitchIsDropped)
{
	startWith({{"A", collection("A", "Red", 0xFF0000FF)},
		   {"B", collection("B", "Blue", 0xFFFF0000)},
		   {"C", collection("C", "Green", 0xFF00FF00)}},
		  "A");
	OBSBasic *main = window();
	listen();
	bool asked = false;
	duringSwitch = [&] {
		if (asked)
			return;
		// Set before the request, not after: if the inner request sent a host event, the hook
		// would run again and ask without end.
		asked = true;
		main->on_actionChangeSceneCollection_triggered("C", pathOf("C"), false);
	};

	main->on_actionChangeSceneCollection_triggered("B", pathOf("B"), false);

	// Without this, the counts of one below would also pass if the hook had never run.
	EXPECT_TRUE(asked);
	EXPECT_EQ(count("host 19"), 1);
	EXPECT_EQ(count("obs 34"), 1);
	EXPECT_EQ(count("obs 13"), 1);
	// B, the first request, wins. C is neither loaded nor kept for later, as Green is missing once
	// the switch is over.
	EXPECT_TRUE(source_exists("Blue"));
	EXPECT_FALSE(source_exists("Green"));
	EXPECT_EQ(configured("SceneCollection"), "B");

	// Once it is over the next request goes through.
	duringSwitch = nullptr;
	main->on_actionChangeSceneCollection_triggered("C", pathOf("C"), false);
	EXPECT_TRUE(source_exists("Green"));
}

TEST_F(CollectionSwitchTest, AnEmptyFolderGetsTheCurrentCollectionWrittenAndListed)
{
	startWith({}, nullptr);
	OBSBasic *main = window();
	// Exactly one file must have appeared, and its name without the extension must be the key in
	// the configuration.
	const QStringList files = QDir(folder()).entryList({"*.json"}, QDir::Files);
	ASSERT_EQ(files.size(), 1) << files.join(", ").toStdString();
	const std::string key = configured("SceneCollectionFile");
	EXPECT_EQ(files[0].toStdString(), key + ".json");

	const VTOSceneCollectionList listed = main->SceneCollectionView()->GetSceneCollectionList();
	ASSERT_EQ(listed.size(), 1);
	// The listed name is compared with the configured name, not with the file key, as the two are
	// separate settings.
	EXPECT_EQ(listed[0].name.toStdString(), configured("SceneCollection"));
	EXPECT_TRUE(listed[0].current);
	ASSERT_EQ(main->SceneCollectionManagement()->listView()->GetDatas().size(), 1);
	EXPECT_EQ(main->GetSceneCollections(), QStringList(listed[0].name));
	EXPECT_EQ(main->GetSceneCollectionPathByName(listed[0].name), folder() + files[0]);
	EXPECT_TRUE(main->sceneCollectionNameExists(listed[0].name.toUtf8().constData()));
	EXPECT_FALSE(main->sceneCollectionNameExists("Nothing"));
	// An empty name gives an empty path, not the folder or some first entry.
	EXPECT_TRUE(main->GetSceneCollectionPathByName("").isEmpty());
}

TEST_F(CollectionSwitchTest, ThePopupGrowsWithTheCollectionsUpToFiveRows)
{
	startWith({{"A", collection("A", "Red", 0xFF0000FF)}, {"B", collection("B", "Blue", 0xFFFF0000)}}, "A");
	OBSBasic *main = window();
	VTOMenuPushButton *title = main->SceneCollectionTitleButton();
	ASSERT_NE(title, nullptr);
	EXPECT_EQ(title->objectName(), "sceneCollectionManageTitle");
	EXPECT_EQ(title->text(), "A");

	// Emitting the signal by hand sets the menu's size without opening it. Two collections give a
	// height of 123.
	emit title->ResizeMenu();
	EXPECT_EQ(title->popupMenu()->size(), QSize(200, 123));

	for (int i = 0; i < 8; ++i) {
		const QString name = QString("More %1").arg(i);
		// Entries are added to the view's list only, with no files behind them; the height depends
		// on the number of rows, not on what is on disk.
		main->SceneCollectionView()->AddSceneCollectionItem(name, folder() + name + ".json");
	}
	// The two from the start and the eight added make ten, twice the five rows at which the popup
	// stops growing, so the height ends at 203.
	ASSERT_EQ(main->GetSceneCollections().size(), 10);
	emit title->ResizeMenu();
	EXPECT_EQ(title->popupMenu()->size(), QSize(200, 203));
	// The list widget has the menu's full height but is 2 pixels narrower, 198 against 200.
	EXPECT_EQ(main->SceneCollectionManagement()->size(), QSize(198, 203));
}

} // namespace
} // namespace startup_test
