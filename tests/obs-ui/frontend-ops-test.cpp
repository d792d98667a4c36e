// The main window's operations as plug-ins call them through the C front-end
// API, against the real engine: scenes, docks, projectors, translations,
// the go-live request, and calls from a plug-in's own thread.

#include "collection-fixture.hpp"
#include "frame-app.hpp"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "config-paths.hpp"
#include "obs-app.hpp"
#include "saved-projector-info.hpp"
#include "scene-collection/VTOSceneCollectionView.h"

#include <harness/test-env.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <obs-host-api/frontend-api-additions.h>

#include <obs-frontend-api.h>

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// A window with the projector slot the front end asks for by name, and
// the threads its scene switches ran on.
class OpsWindow : public OBSBasic {
	Q_OBJECT
public:
	void endStartup() { EndStartupDeferral(); }

	// Keeps its own copies of the strings, so a test can compare them after the call that
	// delivered them has returned.
	struct Projector {
		int type;
		int monitor;
		std::string geometry;
		std::string name;
	};
	std::vector<Projector> projectors;

	// Returns a copy made under the lock, so the caller can walk it while further transitions are
	// being recorded.
	std::vector<QThread *> transitionThreads()
	{
		std::lock_guard lock(mutex);
		return threads;
	}

public slots:
	// Being looked up by name at run time, a changed name or parameter type here would still
	// compile, but the projector requests would no longer arrive.
	void OpenSavedProjector(SavedProjectorInfo *info)
	{
		projectors.push_back({info->type, info->monitor, info->geometry, info->name});
	}

protected:
	bool StartTransition(obs_source_t *transition, obs_transition_mode mode, uint32_t duration,
			     obs_source_t *target) override
	{
		{
			// The inner braces release the lock before the base class runs. The mutex is not
			// recursive, so holding it longer would block any nested transition or a call to
			// transitionThreads().
			std::lock_guard lock(mutex);
			threads.push_back(QThread::currentThread());
		}
		return OBSBasic::StartTransition(transition, mode, duration, target);
	}
	// As the studio's layer makes it.
	void createSceneCollectionView() override
	{
		if (sceneCollectionView)
			return;
		sceneCollectionView.reset(new VTOSceneCollectionView());
		sceneCollectionView->hide();
	}

private:
	std::mutex mutex;
	std::vector<QThread *> threads;
};

// Warnings of the front-end API, as the log receives them.
class FrontendLog {
public:
	FrontendLog() { vto_set_log_handler(&FrontendLog::handle, this); }
	~FrontendLog() { vto_reset_log_handler(); }
	// Compares whole lines, not prefixes, and counts repeats, which is what lets a test tell one
	// warning from two.
	int count(const std::string &line) const
	{
		std::lock_guard lock(mutex);
		return int(std::count(lines.begin(), lines.end(), line));
	}

private:
	// Static, so it can be handed over as a plain function pointer; the object comes back through
	// param. A message without a module is skipped, and a null message is stored as an empty line.
	static bool handle(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *,
			   int, const char *message, void *param)
	{
		auto *self = static_cast<FrontendLog *>(param);
		if (module && std::string(module) == "main/frontend-api") {
			// Messages may be logged from a plug-in's thread while the test thread is counting, so
			// both sides take the mutex.
			std::lock_guard lock(self->mutex);
			self->lines.emplace_back(message ? message : "");
		}
		return true;
	}
	mutable std::mutex mutex;
	std::vector<std::string> lines;
};

// Replaces the window the base fixture made with an OpsWindow and makes it the application's main
// window, so that the C API calls in the tests reach it.
class FrontendOpsTest : public CollectionTest {
protected:
	void SetUp() override
	{
		// The application object of the program, made before the engine's.
		ASSERT_TRUE(frame_test::freshGlobalConfig());
		CollectionTest::SetUp();
		// A failed ASSERT inside the base SetUp only returns from that function, so the failure
		// has to be checked here before going on.
		if (HasFatalFailure())
			return;
		// Destroys the base fixture's window before the new one is constructed. Passing the new
		// window straight to reset would build it while the old one still existed.
		main.reset();
		auto *made = new OpsWindow;
		main.reset(made);
		// A typed view of the same object; main keeps the ownership.
		window = made;
		made->InitOBSCallbacks();
		made->endStartup();
		made->CreateDefaultTransitions();
		obs_set_output_source(0, made->DefaultCutTransition());
		frame_test::frameApp().setMainWindow(made);
		// A case may turn this flag on, so it is cleared both here and in TearDown and one case
		// cannot pass it on to the next.
		vto_set_app_exiting(false);
	}
	void TearDown() override
	{
		// Taken back before the base class tears down, so the application does not keep a pointer
		// to a window that is gone.
		frame_test::frameApp().setMainWindow(nullptr);
		vto_set_app_exiting(false);
		CollectionTest::TearDown();
	}

	// obs_scene_get_source adds no reference, and the scene's own one is released when this
	// function returns. The extra obs_source_get_ref is what keeps the scene alive for the caller.
	OBSSourceAutoRelease newScene(const char *name)
	{
		OBSSceneAutoRelease scene = obs_scene_create(name);
		return OBSSourceAutoRelease(obs_source_get_ref(obs_scene_get_source(scene)));
	}

	OpsWindow *window = nullptr;
};

TEST_F(FrontendOpsTest, CurrentSceneIsEmptyWhileExitingAndTheProgramSceneInStudioMode)
{
	OBSSourceAutoRelease edited = newScene("Edited");
	OBSSourceAutoRelease program = newScene("Program");
	window->SetScene(obs_scene_from_source(edited));

	{
		// The getter hands over a reference; the braces make sure it is released before the next
		// step.
		OBSSourceAutoRelease current = obs_frontend_get_current_scene();
		EXPECT_EQ(current.Get(), edited.Get());
	}
	vto_set_app_exiting(true);
	EXPECT_EQ(OBSSourceAutoRelease(obs_frontend_get_current_scene()).Get(), nullptr);
	vto_set_app_exiting(false);

	window->SetStudioModeState(true);
	window->TransitionToScene(OBSSource(program.Get()), true);
	// With studio mode on, this changes only the preview. Program is on the output and Edited in
	// the preview, so the two getters below must give different answers.
	window->SetScene(obs_scene_from_source(edited));
	{
		OBSSourceAutoRelease current = obs_frontend_get_current_scene();
		EXPECT_EQ(current.Get(), program.Get()) << "studio mode answers the program";
		OBSSourceAutoRelease preview = obs_frontend_get_current_preview_scene();
		EXPECT_EQ(preview.Get(), edited.Get());
	}
	window->SetStudioModeState(false);
	// Without studio mode there is no preview scene, so the answer is null rather than the current
	// scene.
	EXPECT_EQ(OBSSourceAutoRelease(obs_frontend_get_current_preview_scene()).Get(), nullptr);
}

TEST_F(FrontendOpsTest, SetCurrentSceneFromAPluginThreadSwitchesOnTheMainThread)
{
	OBSSourceAutoRelease first = newScene("First");
	OBSSourceAutoRelease second = newScene("Second");
	window->SetCurrentScene(OBSSource(first.Get()), true);
	QThread *mainThread = QThread::currentThread();

	// The plug-in's thread returns without the main thread's help: this
	// thread only runs queued calls once it is back.
	std::thread([&] { obs_frontend_set_current_scene(second); }).join();
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return OBSSceneAutoRelease(window->GetCurrentScene()).Get() == obs_scene_from_source(second); },
		5s));
	const std::vector<QThread *> threads = window->transitionThreads();
	// Without this, an empty list would let the loop below pass without checking a single thread.
	ASSERT_FALSE(threads.empty());
	for (QThread *thread : threads)
		EXPECT_EQ(thread, mainThread);
}

TEST_F(FrontendOpsTest, SetSceneCollectionFromAPluginThreadSwitchesOnTheMainThread)
{
	const QString scenes = QString::fromStdString(config_path_string("VeltoCast/basic/scenes"));
	ASSERT_TRUE(QDir().mkpath(scenes));
	// Writes two minimal collections. For Beta the file is Beta.json, its name is "Beta", and both
	// its current scene and its only source are "Beta scene", the name the test later looks for
	// among the created sources.
	for (const char *name : {"Alpha", "Beta"}) {
		QFile file(scenes + "/" + name + ".json");
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		const std::string scene = std::string(name) + " scene";
		const std::string json = "{\"name\": \"" + std::string(name) + "\", \"current_scene\": \"" + scene +
					 "\", \"scene_order\": [{\"name\": \"" + scene +
					 "\"}], \"sources\": [{\"id\": \"scene\", \"versioned_id\": \"scene\", "
					 "\"name\": \"" +
					 scene + "\", \"settings\": {\"items\": []}}]}";
		file.write(json.c_str());
	}
	config_t *global = frame_test::frameApp().GlobalConfig();
	// Alpha is set as the current collection, by name and by file name without extension, so that
	// asking for Beta is a real change. It has to be in place before InitSceneCollections().
	config_set_string(global, "Basic", "SceneCollection", "Alpha");
	config_set_string(global, "Basic", "SceneCollectionFile", "Alpha");
	window->InitSceneCollections();
	ASSERT_TRUE(window->GetSceneCollections().contains("Beta"));

	// Where the sources of the collection being loaded are made.
	struct Seen {
		std::mutex mutex;
		std::vector<std::pair<std::string, QThread *>> created;
	} seen;
	// The signal runs on whichever thread creates the source, so the current thread is the one to
	// record. The lambda captures nothing, because libobs takes a plain function pointer; the
	// record travels as data.
	auto created = [](void *data, calldata_t *params) {
		auto *seen = static_cast<Seen *>(data);
		const char *name = obs_source_get_name(static_cast<obs_source_t *>(calldata_ptr(params, "source")));
		std::lock_guard lock(seen->mutex);
		seen->created.emplace_back(name ? name : "", QThread::currentThread());
	};
	signal_handler_connect(obs_get_signal_handler(), "source_create", created, &seen);

	std::thread([] { obs_frontend_set_current_scene_collection("Beta"); }).join();
	const bool switched = vto::test::waitUntil(
		[&] {
			// The returned string belongs to the caller, so each poll frees it, after the
			// comparison that still reads it.
			char *current = obs_frontend_get_current_scene_collection();
			const bool beta = current && std::strcmp(current, "Beta") == 0;
			bfree(current);
			return beta;
		},
		10s);
	// Comes before the ASSERT, which returns on failure: a handler left connected would go on
	// writing to seen after it has left the stack.
	signal_handler_disconnect(obs_get_signal_handler(), "source_create", created, &seen);
	ASSERT_TRUE(switched);

	std::lock_guard lock(seen.mutex);
	// Loading may create other sources too, so the scene is searched for by name rather than
	// expected at a fixed place.
	auto beta = std::find_if(seen.created.begin(), seen.created.end(),
				 [](const auto &entry) { return entry.first == "Beta scene"; });
	ASSERT_NE(beta, seen.created.end()) << "the collection's scene was not loaded";
	EXPECT_EQ(beta->second, QThread::currentThread());
}

TEST_F(FrontendOpsTest, DockByIdTwiceIsAddedOnceAndWarnsOnce)
{
	FrontendLog log;
	auto *first = new QLabel("first");
	auto *second = new QLabel("second");

	EXPECT_TRUE(obs_frontend_add_dock_by_id("pluginStats", "Stats", first));
	EXPECT_FALSE(obs_frontend_add_dock_by_id("pluginStats", "Stats again", second));
	// A refused widget is not taken over, so it still belongs to the test.
	delete second;

	EXPECT_EQ(log.count("Dock id 'pluginStats' already used!  Duplicate library?"), 1);
	auto *dock = window->findChild<QDockWidget *>("pluginStats");
	ASSERT_NE(dock, nullptr);
	EXPECT_EQ(dock->widget(), first);
	EXPECT_EQ(dock->windowTitle(), "Stats");
	// A new dock starts floating and hidden, so adding one does not disturb the window's layout.
	EXPECT_TRUE(dock->isFloating());
	EXPECT_FALSE(dock->isVisible());

	obs_frontend_remove_dock("pluginStats");
	EXPECT_FALSE(window->IsDockNameUsed("pluginStats"));
}

TEST_F(FrontendOpsTest, OldFormDockGetsATemporaryNameWhenItsNameIsEmptyOrTaken)
{
	FrontendLog log;
	const std::string warning = "The object name of the added dock is empty or already used, a temporary "
				    "one will be set to avoid conflicts";
	struct Case {
		const char *name;
		bool renamed;
	};
	// The order matters. The empty name is replaced; "pluginOld" is free at first and kept; the
	// second "pluginOld" meets the dock added just before it and is replaced. The warning count
	// therefore goes 1, 1, 2.
	const Case cases[] = {{"", true}, {"pluginOld", false}, {"pluginOld", true}};
	int warnings = 0;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		auto *dock = new QDockWidget;
		dock->setObjectName(c.name);
		auto *action = static_cast<QAction *>(obs_frontend_add_dock(dock));
		EXPECT_NE(action, nullptr);
		if (c.renamed) {
			++warnings;
			EXPECT_TRUE(dock->objectName().endsWith("_oldExtraDock")) << dock->objectName().toStdString();
			// Longer than the bare suffix, so something must stand in front of it to tell one
			// temporary name from another.
			EXPECT_GT(dock->objectName().size(), QString("_oldExtraDock").size());
		} else {
			EXPECT_EQ(dock->objectName(), c.name);
		}
		EXPECT_EQ(log.count(warning), warnings);
	}
}

TEST_F(FrontendOpsTest, ProjectorTypeNamesIgnoreLetterCase)
{
	struct Case {
		const char *type;
		int expected;
	};
	// Source 0, Scene 1, preview 2, StudioProgram 3, Multiview 4.
	const Case cases[] = {{"scene", 1},     {"SCENE", 1},   {"Scene", 1},  {"source", 0}, {"studioprogram", 3},
			      {"MultiView", 4}, {"Preview", 2}, {"Scenes", 2}, {nullptr, 2}};
	// An unknown name such as "Scenes" and a null type both fall back to 2, the preview.
	for (const Case &c : cases)
		obs_frontend_open_projector(c.type, 1, "geometry", "Main");
	obs_frontend_open_projector("Scene", -1, nullptr, nullptr);

	// Nine cases and the extra call make ten entries. They are read without draining the queue, so
	// the slot must have run before each call returned. The ASSERT also protects the indexing
	// below.
	ASSERT_EQ(window->projectors.size(), std::size(cases) + 1);
	for (size_t i = 0; i < std::size(cases); ++i) {
		SCOPED_TRACE(cases[i].type ? cases[i].type : "(none)");
		EXPECT_EQ(window->projectors[i].type, cases[i].expected);
		EXPECT_EQ(window->projectors[i].monitor, 1);
		EXPECT_EQ(window->projectors[i].geometry, "geometry");
		EXPECT_EQ(window->projectors[i].name, "Main");
	}
	EXPECT_EQ(window->projectors.back().monitor, -1);
	// The last call passed null for both strings, and they must arrive as empty ones.
	EXPECT_EQ(window->projectors.back().geometry, "");
	EXPECT_EQ(window->projectors.back().name, "");
}

// Returning false leaves out untouched and passes the question on: to the translation pushed
// earlier, or in the end back to the key itself. The answer is a literal, so nobody has to free
// it.
bool answer_a(const char *key, const char **out)
{
	if (std::strcmp(key, "Plugin.Key") != 0)
		return false;
	*out = "from A";
	return true;
}

bool answer_b(const char *key, const char **out)
{
	if (std::strcmp(key, "Plugin.Key") != 0)
		return false;
	*out = "from B";
	return true;
}

TEST_F(FrontendOpsTest, TheTranslationPushedLastIsAskedFirstAndPopsFirst)
{
	// A key nobody translates comes back as the very pointer given.
	const char *key = "Plugin.Key";
	// EXPECT_EQ on two char pointers compares addresses, which is the point here; where the text
	// counts, EXPECT_STREQ is used.
	EXPECT_EQ(obs_frontend_get_locale_string(key), key);
	obs_frontend_pop_ui_translation();
	EXPECT_EQ(obs_frontend_get_locale_string(key), key) << "a pop with nothing pushed changes nothing";

	obs_frontend_push_ui_translation(answer_a);
	EXPECT_STREQ(obs_frontend_get_locale_string(key), "from A");
	// Both functions answer the same key, so the text shows which of them was asked first.
	obs_frontend_push_ui_translation(answer_b);
	EXPECT_STREQ(obs_frontend_get_locale_string(key), "from B");
	const char *other = "Plugin.Other";
	EXPECT_EQ(obs_frontend_get_locale_string(other), other);

	obs_frontend_pop_ui_translation();
	EXPECT_STREQ(obs_frontend_get_locale_string(key), "from A");
	// The second pop matches the second push, so no translation of this case is left for later
	// ones.
	obs_frontend_pop_ui_translation();
	EXPECT_EQ(obs_frontend_get_locale_string(key), key);
}

TEST_F(FrontendOpsTest, StreamingRequestsWaitForHotkeysToBeOn)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	// The spies are connected before the first request, so a signal sent too early would be
	// counted as well.
	QSignalSpy starts(store, &VTOChannelDataAPI::toStartBroadcast);
	QSignalSpy stops(store, &VTOChannelDataAPI::toStopBroadcast);

	// As while the settings dialog is open.
	frame_test::frameApp().DisableHotkeys();
	obs_frontend_streaming_start();
	obs_frontend_streaming_stop();
	// A request that was merely queued would have arrived by the end of this, so the zero counts
	// below mean that it was dropped, not delayed.
	frame_test::drainQueuedCalls();
	EXPECT_EQ(starts.count(), 0);
	EXPECT_EQ(stops.count(), 0);

	// Turns the hotkeys on again. The two earlier requests must not be caught up on, so exactly
	// one start and one stop are expected.
	frame_test::frameApp().UpdateHotkeyFocusSetting();
	obs_frontend_streaming_start();
	obs_frontend_streaming_stop();
	ASSERT_TRUE(vto::test::waitUntil([&] { return starts.count() == 1 && stops.count() == 1; }, 5s));
	EXPECT_EQ(stops.first().first().toInt(), 2) << "both outputs";
}

TEST_F(FrontendOpsTest, ToolsMenuItemFromAPluginThreadIsMadeOnTheMainThread)
{
	auto *tools = window->findChild<QMenu *>("menuTools");
	ASSERT_NE(tools, nullptr);
	// Disabled on purpose, so that the later check shows that adding an item enables the menu.
	tools->setEnabled(false);
	const int before = int(tools->actions().size());
	// Both are static because the callback must convert to a plain function pointer and so cannot
	// capture. The menu item also keeps the address of step for as long as it exists.
	static std::atomic<int> triggered = 0;
	static int step = 3;
	// The static keeps its value when the test is repeated in the same process.
	triggered = 0;

	std::thread([] {
		obs_frontend_add_tools_menu_item(
			"Plugin tool", [](void *data) { triggered += *static_cast<int *>(data); }, &step);
	}).join();
	ASSERT_TRUE(vto::test::waitUntil([&] { return int(tools->actions().size()) == before + 1; }, 5s));
	QAction *action = tools->actions().last();
	EXPECT_EQ(action->text(), "Plugin tool");
	EXPECT_EQ(action->thread(), QThread::currentThread());
	EXPECT_TRUE(tools->isEnabled());
	// Each trigger adds the 3 that step holds, so two of them give 6. This shows that the data
	// pointer reaches the callback unchanged.
	action->trigger();
	action->trigger();
	EXPECT_EQ(triggered.load(), 6);

	auto *direct = static_cast<QAction *>(obs_frontend_add_tools_menu_qaction("Direct tool"));
	ASSERT_NE(direct, nullptr);
	EXPECT_EQ(direct->parent(), tools);
	EXPECT_EQ(tools->actions().last(), direct);
}

TEST_F(FrontendOpsTest, AWidgetReadFromAPluginThreadWaitsBoundedAndWarnsOnce)
{
	FrontendLog log;
	const int shown = window->GetTransitionDuration();
	// Must be above zero, because zero is also the answer of a call that gave up.
	ASSERT_GT(shown, 0);

	// The main thread answers while it runs its event loop.
	std::atomic<int> answered = -1;
	std::thread reader([&] { answered = obs_frontend_get_transition_duration(); });
	ASSERT_TRUE(vto::test::waitUntil([&] { return answered.load() != -1; }, 5s));
	reader.join();
	EXPECT_EQ(answered.load(), shown);

	// A main thread that does not come back: each call gives up and answers
	// empty, and the log hears of it once.
	int late[2] = {-1, -1};
	// Joining at once keeps the main thread from running its event loop, so each call waits its
	// full 2000 ms and the block takes about four seconds. Plain ints are enough, since they are
	// read only after the join.
	std::thread([&] {
		late[0] = obs_frontend_get_transition_duration();
		late[1] = obs_frontend_get_transition_duration();
	}).join();
	EXPECT_EQ(late[0], 0);
	EXPECT_EQ(late[1], 0);
	EXPECT_EQ(log.count("transition duration: the main thread did not answer within 2000 ms; answering empty"), 1);
	// The calls given up on are dropped when their turn comes.
	frame_test::drainQueuedCalls();
}

TEST_F(FrontendOpsTest, ADockAddedFromAPluginThreadIsAddedExactlyWhenTheAnswerIsTrue)
{
	// The main thread is busy (joining) past the wait: the answer is false,
	// and once the main thread is free the dock still is not added.
	auto *late = new QLabel("late");
	// Starts as true, so the false checked below can only come from the call.
	bool lateAnswer = true;
	std::thread([&] { lateAnswer = obs_frontend_add_dock_by_id("pluginLate", "Late", late); }).join();
	EXPECT_FALSE(lateAnswer);
	// Gives the abandoned call its turn while the label still exists; only then do the checks show
	// that it adds nothing, and only then can the label be deleted.
	frame_test::drainQueuedCalls();
	EXPECT_FALSE(window->IsDockNameUsed("pluginLate"));
	EXPECT_EQ(window->findChild<QDockWidget *>("pluginLate"), nullptr);
	// No parent means no dock took the label over, so the test has to delete it itself.
	EXPECT_EQ(late->parent(), nullptr);
	delete late;

	// The main thread runs its event loop: the dock is added, and said so.
	auto *onTime = new QLabel("on time");
	std::atomic<int> answer = -1;
	std::thread caller([&] { answer = obs_frontend_add_dock_by_id("pluginOnTime", "On time", onTime) ? 1 : 0; });
	ASSERT_TRUE(vto::test::waitUntil([&] { return answer.load() != -1; }, 5s));
	caller.join();
	EXPECT_EQ(answer.load(), 1);
	auto *dock = window->findChild<QDockWidget *>("pluginOnTime");
	ASSERT_NE(dock, nullptr);
	EXPECT_EQ(dock->widget(), onTime);
	obs_frontend_remove_dock("pluginOnTime");
}

// At namespace scope because the undo and redo callbacks are plain function pointers and cannot
// capture a local list.
std::vector<std::string> g_undoCalls;

TEST_F(FrontendOpsTest, APluginsUndoEntryGetsItsOwnDataBackEachWay)
{
	g_undoCalls.clear();
	obs_frontend_add_undo_redo_action(
		"Plugin edit", [](const char *data) { g_undoCalls.push_back(std::string("undo ") + data); },
		[](const char *data) { g_undoCalls.push_back(std::string("redo ") + data); }, "before", "after", false);
	// Lets a queued addition reach the undo stack before it is used.
	frame_test::drainQueuedCalls();

	window->UndoStack().undo();
	window->UndoStack().redo();
	// The first string belongs to undo and the second to redo; swapped data would show as "undo
	// after".
	EXPECT_EQ(g_undoCalls, (std::vector<std::string>{"undo before", "redo after"}));
}

TEST_F(FrontendOpsTest, SetProfileTriggersTheFirstEntryOfTheMatchingProfileOnly)
{
	auto *profiles = window->findChild<QMenu *>("profileMenu");
	ASSERT_NE(profiles, nullptr);
	// Removes the entries the window made itself, so only the ones below can match.
	profiles->clear();
	QStringList applied;
	// A plain entry with the same text but no file name is no profile.
	profiles->addAction("Night");
	for (const char *name : {"Day", "Night"}) {
		// A profile is a submenu whose menu action carries a file_name, for example "Night" with
		// "night". Its first entry is the one that applies it; were "Rename" triggered instead,
		// applied would stay empty.
		QMenu *submenu = profiles->addMenu(name);
		submenu->menuAction()->setProperty("file_name", QString(name).toLower());
		QAction *apply = submenu->addAction("Apply");
		QObject::connect(apply, &QAction::triggered, [&applied, name] { applied << name; });
		submenu->addAction("Rename");
	}
	// A matching profile with no entries at all: there is no first one to trigger, and the request
	// must simply do nothing.
	profiles->addMenu("Empty")->menuAction()->setProperty("file_name", "empty");

	obs_frontend_set_current_profile("Nobody");
	// This equals the file name of "Night" but not its title, so it shows that file names are not
	// matched either.
	obs_frontend_set_current_profile("night");
	obs_frontend_set_current_profile("Empty");
	EXPECT_TRUE(applied.isEmpty()) << "names compare exactly";

	obs_frontend_set_current_profile("Night");
	EXPECT_EQ(applied, QStringList{"Night"});
}

TEST_F(FrontendOpsTest, SceneNamesFollowTheSceneList)
{
	// Holds a reference to each scene until the end of the test, so none of them disappears before
	// the lists are read.
	std::vector<OBSSourceAutoRelease> made;
	for (const char *name : {"One", "Two", "Three"})
		made.push_back(newScene(name));
	// The window may learn of new scenes through queued calls, so these have to run before the
	// lists are read.
	frame_test::drainQueuedCalls();

	char **names = obs_frontend_get_scene_names();
	std::vector<std::string> listed;
	// The array ends with a null pointer instead of carrying a count.
	for (char **it = names; *it; ++it)
		listed.emplace_back(*it);
	// The array and its strings are one allocation, so a single bfree releases them; the names
	// were copied before that.
	bfree(names);

	obs_frontend_source_list scenes = {};
	obs_frontend_get_scenes(&scenes);
	std::vector<std::string> sources;
	for (size_t i = 0; i < scenes.sources.num; ++i)
		sources.emplace_back(obs_source_get_name(scenes.sources.array[i]));
	// The list holds a reference to each source, and this gives them back along with the array.
	obs_frontend_source_list_free(&scenes);

	// Compares the order as well as the names. Two empty lists would also be equal, which is why
	// the three scenes are looked up one by one afterwards.
	EXPECT_EQ(listed, sources);
	for (const char *name : {"One", "Two", "Three"})
		EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
}

} // namespace
} // namespace obsui_test

#include "frontend-ops-test.moc"
