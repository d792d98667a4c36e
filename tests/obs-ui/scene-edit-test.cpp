// The main window's structural edits on the real engine: scenes added,
// duplicated and deleted with their undo, items removed (twins too) and
// reordered, and the scenes list's menu.

#include "frame-app.hpp"
#include "frame-log-capture.hpp"

#include "common/VTONameDialog.h"
#include "frontend-api/frontend-callbacks.hpp"
#include "locale.hpp"
#include "scene-collection/VTOSceneitemMapManager.h"
#include "scene/VTOSceneDataManager.h"
#include "scene/VTOSceneListView.h"
#include "source-tree.hpp"
#include "window-basic-main.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTODialogButtonBox.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <deque>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Names = std::vector<std::string>;

// True only when the module both opens and initialises: a failed open short-circuits, so
// obs_init_module never sees a null module. The paths are the system-wide x86-64 Linux install of
// the OBS plugins.
bool load_module(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = "/usr/lib/x86_64-linux-gnu/obs-plugins/" + name + ".so";
	const std::string data = "/usr/share/obs/obs-plugins/" + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

// Lets a test end the startup deferral itself and makes filterCopySource public, so the menu test
// can set a copied-filters source without going through the menu.
class EditWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
	using OBSBasic::filterCopySource;
};

// Answers each name dialog in turn; nullopt cancels it.
class NameAnswers : public QObject {
public:
	explicit NameAnswers(std::deque<std::optional<QString>> queued) : answers(std::move(queued))
	{
		qApp->installEventFilter(this);
	}
	~NameAnswers() override { qApp->removeEventFilter(this); }
	QStringList proposals;

protected:
	// Installed on qApp, so it sees events for every object in the application and picks out name
	// dialogs by type at the moment they are shown.
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		auto *dialog = qobject_cast<VTONameDialog *>(watched);
		if (!dialog || event->type() != QEvent::Show)
			return false;
		// Read before any answer is written, so this is the name the window itself proposed. A
		// dialog that reopens after a warning is shown again and adds another proposal.
		proposals << dialog->userText->text();
		// With the queue used up the answer is nullopt, so a dialog the test did not expect is
		// cancelled instead of blocking the run, and its proposal is still recorded.
		std::optional<QString> answer = answers.empty() ? std::nullopt : answers.front();
		if (!answers.empty())
			answers.pop_front();
		// The answer runs later from the event loop; the guarded pointer turns null if the dialog
		// is deleted before then.
		QPointer<VTONameDialog> guarded = dialog;
		// Queued so that the dialog finishes handling its Show event first. Rejecting or clicking
		// right here would close it in the middle of being shown.
		QMetaObject::invokeMethod(
			qApp,
			[guarded, answer] {
				if (!guarded)
					return;
				if (!answer) {
					guarded->reject();
					return;
				}
				guarded->userText->setText(*answer);
				// Clicks the real OK button rather than calling accept(), so whatever the dialog
				// connects to that button takes part in the test.
				guarded->buttonBox->button(QDialogButtonBox::Ok)->click();
			},
			Qt::QueuedConnection);
		// Never swallows the event: the dialog has to appear as usual for its own event loop to
		// deliver the queued answer.
		return false;
	}

private:
	std::deque<std::optional<QString>> answers;
};

// Answers every alert with one fixed button and keeps the requests for checking. There is a single
// handler slot, and the destructor empties it, so two logs must not overlap: tests that need a
// second answer end the first log's scope before making the next.
class AlertLog {
public:
	explicit AlertLog(int button)
	{
		// The handler captures this, so the log must stay where it was built and the handler must
		// be cleared before the log goes.
		vto::alerts::setHandler([this, button](const vto::alerts::AlertRequest &request) {
			requests.push_back(request);
			return button;
		});
	}
	~AlertLog() { vto::alerts::clearHandler(); }
	QStringList messages() const
	{
		QStringList out;
		for (const auto &r : requests)
			out << r.message;
		return out;
	}
	std::vector<vto::alerts::AlertRequest> requests;
};

// Lists source names in the scene's own order, bottom item first, for one canvas at a time: the
// horizontal items, or their vertical twins. A twin of a plain source carries the same name as its
// item, so without the filter "A" would appear twice.
Names itemNames(obs_scene_t *scene, bool vertical = false)
{
	// The callback is a plain C function pointer and cannot capture, so the filter and the result
	// travel through the void pointer.
	struct Walk {
		bool vertical;
		Names names;
	} walk{vertical, {}};
	vto_scene_enum_items_all(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			auto *w = static_cast<Walk *>(param);
			if (vto_is_vertical_sceneitem(item) == w->vertical)
				w->names.emplace_back(obs_source_get_name(obs_sceneitem_get_source(item)));
			return true;
		},
		&walk);
	return walk.names;
}

// Looks up a scene or a group, so "G" works as well as "Main". A name that is neither gives the
// marker "<no scene>", which keeps a vanished scene from comparing equal to an empty one.
Names itemNames(const char *sceneName, bool vertical = false)
{
	OBSSourceAutoRelease source = obs_get_source_by_name(sceneName);
	obs_scene_t *scene = obs_group_or_scene_from_source(source);
	return scene ? itemNames(scene, vertical) : Names{"<no scene>"};
}

// Destruction finishes some time after the last reference is released, so the name is polled for
// up to ten seconds. Each probe drops its own reference at once; keeping it would hold the source
// alive. A reference still held by the test makes this return false.
bool sourceGone(const char *name)
{
	return vto::test::waitUntil(
		[name] {
			OBSSourceAutoRelease source = obs_get_source_by_name(name);
			return !source;
		},
		10s);
}

class SceneEditTest : public testing::Test {
protected:
	// The order matters: application and texts first, then the engine with video and audio, then
	// the modules that supply the source types, and last the window, which works on all of them.
	void SetUp() override
	{
		frame_test::frameApp();
		ASSERT_TRUE(frame_test::freshAppWithTexts());
		frame_test::frameApp().setLocaleTag("en-US");
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		// Set as soon as the engine runs. googletest calls TearDown even after a fatal failure in
		// SetUp, and this flag tells it whether there is an engine to shut down.
		started = true;
		ASSERT_TRUE(vto::test::resetVideo(320, 180));
		obs_audio_info oai = {48000, SPEAKERS_STEREO};
		ASSERT_TRUE(obs_reset_audio(&oai));
		// image-source supplies color_source and obs-filters supplies crop_filter, the two types
		// these tests create.
		for (const char *name : {"image-source", "obs-filters"})
			ASSERT_TRUE(load_module(name)) << name;
		obs_post_load_modules();
		window = new EditWindow;
		window->InitOBSCallbacks();
		window->endStartup();
		frame_test::frameApp().setMainWindow(window);
	}
	void TearDown() override
	{
		vto::alerts::clearHandler();
		// The confirmation test finishes with the tag on "ko", so it is put back here for
		// whichever test follows.
		frame_test::frameApp().setLocaleTag("en-US");
		if (window) {
			if (started)
				vto_set_dual_output_on(false);
			// An output channel holds a reference to its source. Emptying all 64 lets the scenes
			// go when the window clears its data.
			for (int channel = 0; channel < 64; ++channel)
				obs_set_output_source(channel, nullptr);
			// Scene data is cleared while both the window and the engine still exist. The
			// application then forgets the window before it is deleted, so it is not left with a
			// dangling pointer.
			window->ClearSceneData();
			frame_test::frameApp().setMainWindow(nullptr);
			delete window;
			window = nullptr;
		}
		// The engine goes after the window, whose destructor may still release engine objects.
		if (started) {
			vto::test::shutdownEngine();
			ReleaseRetiredFrontendCallbacks();
		}
	}

	// Kept alive by the scene list.
	obs_scene_t *makeScene(const char *name)
	{
		// The creating reference ends with this function, so the returned pointer is borrowed. It
		// must not be used once the scene has been deleted.
		OBSSceneAutoRelease scene = obs_scene_create(name);
		return scene.Get();
	}
	static OBSSourceAutoRelease colorSource(const char *name)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "width", 32);
		obs_data_set_int(settings, "height", 32);
		return obs_source_create("color_source", name, settings, nullptr);
	}
	// Reuses any source that already has this name, which is how a scene is nested:
	// addColor(outer1, "Nested") adds the existing scene, not a new colour. The returned item
	// belongs to the scene and goes stale when it is removed.
	static obs_sceneitem_t *addColor(obs_scene_t *scene, const char *name)
	{
		OBSSourceAutoRelease source = obs_get_source_by_name(name);
		if (!source)
			source = colorSource(name);
		return obs_scene_add(scene, source);
	}
	void makeCurrent(obs_scene_t *scene) { window->SetCurrentScene(obs_scene_get_source(scene), true); }
	std::string currentName()
	{
		OBSSceneAutoRelease current = window->GetCurrentScene();
		return current ? obs_source_get_name(obs_scene_get_source(current)) : "";
	}
	// Looks the action up by object name, and the result is null if the window has no such child.
	QAction *action(const char *name) { return window->findChild<QAction *>(name); }
	// As the user reaches them: a disabled action does nothing.
	void undo() { action("actionMainUndo")->trigger(); }
	void redo() { action("actionMainRedo")->trigger(); }
	bool canUndo() { return action("actionMainUndo")->isEnabled(); }
	QString undoText() { return action("actionMainUndo")->text(); }
	// Reads the order from the scene data manager, not from the list widget, so it checks the
	// stored order rather than what is painted.
	static QStringList sceneOrder()
	{
		QStringList names;
		for (const SceneEntry &entry : VTOSceneDataManager::instance()->getSceneItems())
			names << entry.name;
		return names;
	}
	// The sources list catches up with scene changes later, so its row count is polled. Rows
	// include a group and the children of an expanded group.
	bool treeCount(int n)
	{
		return vto::test::waitUntil([&] { return window->SourceList()->Count() == n; }, 5s);
	}

	EditWindow *window = nullptr;
	bool started = false;
};

// Counting starts at 2. "Scene 2" is taken by a scene and "Scene 3" by a colour source, so "Scene
// 4" is proposed. The typed name loses its outer blanks, and each inner run of blanks or tabs
// becomes one space.
TEST_F(SceneEditTest, AddingProposesTheFirstFreeNumberCollapsesInnerBlanksAndUndoes)
{
	makeScene("Scene 2");
	// Any source takes a name, not only a scene.
	OBSSourceAutoRelease three = colorSource("Scene 3");
	{
		NameAnswers answers({QStringLiteral("  My   New \t Scene  ")});
		window->on_actionAddScene_triggered();
		EXPECT_EQ(answers.proposals, QStringList{"Scene 4"});
	}
	OBSSourceAutoRelease made = obs_get_source_by_name("My New Scene");
	ASSERT_TRUE(obs_scene_from_source(made));
	EXPECT_EQ(currentName(), "My New Scene");
	EXPECT_EQ(undoText(), "Undo Add 'My New Scene'");
	// Gives up the test's reference before the undo. While it was held the scene could not be
	// destroyed and sourceGone would time out.
	made = nullptr;

	undo();
	EXPECT_TRUE(sourceGone("My New Scene"));
	redo();
	made = obs_get_source_by_name("My New Scene");
	EXPECT_TRUE(obs_scene_from_source(made));
	EXPECT_EQ(currentName(), "My New Scene");
}

// Unlike adding, duplicating trims only the ends: "  Main   Copy  " becomes "Main   Copy" with its
// three inner spaces.
TEST_F(SceneEditTest, DuplicatingKeepsInnerBlanksSharesTheSourcesAndUndoes)
{
	obs_scene_t *main = makeScene("Main");
	addColor(main, "Dot");
	makeCurrent(main);
	{
		NameAnswers answers({QStringLiteral("  Main   Copy  ")});
		window->DuplicateSelectedScene();
		EXPECT_EQ(answers.proposals, QStringList{"Main 2"});
	}
	EXPECT_EQ(currentName(), "Main   Copy");
	EXPECT_EQ(itemNames("Main   Copy"), Names{"Dot"});
	{
		// These references live in their own block so that they are gone before the undo has to
		// destroy the copy.
		OBSSourceAutoRelease copy = obs_get_source_by_name("Main   Copy");
		OBSSourceAutoRelease dot = obs_get_source_by_name("Dot");
		obs_sceneitem_t *item = obs_scene_find_source(obs_scene_from_source(copy), "Dot");
		ASSERT_TRUE(item);
		EXPECT_EQ(obs_sceneitem_get_source(item), dot.Get()) << "a reference, not a copy";
	}
	EXPECT_EQ(undoText(), "Undo Duplicate Scene 'Main   Copy'");

	undo();
	EXPECT_TRUE(sourceGone("Main   Copy"));
	redo();
	EXPECT_EQ(currentName(), "Main   Copy");
	EXPECT_EQ(itemNames("Main   Copy"), Names{"Dot"});
}

TEST_F(SceneEditTest, CancellingAfterAWarningRecordsNothing)
{
	obs_scene_t *main = makeScene("Main");
	makeCurrent(main);
	const int scenes = window->SceneList()->getSceneCount();
	struct Case {
		const char *what;
		std::function<void()> run;
		QString proposal;
	};
	const Case cases[] = {
		{"add", [this] { window->on_actionAddScene_triggered(); }, "Scene 2"},
		{"duplicate", [this] { window->DuplicateSelectedScene(); }, "Main 2"},
	};
	for (const Case &c : cases) {
		AlertLog alerts(QDialogButtonBox::Ok);
		// Three answers walk through one command: blanks bring the no-name warning, "Main" brings
		// the name-exists warning, and nullopt cancels. The dialog reopens after each warning with
		// the first proposal, not with the rejected text, so the same proposal is seen three
		// times.
		NameAnswers answers({QStringLiteral("   "), QStringLiteral("Main"), std::nullopt});
		c.run();
		EXPECT_EQ(alerts.messages(),
			  (QStringList{lookup_text("NoNameEntered.Text"), lookup_text("NameExists.Text")}))
			<< c.what;
		EXPECT_EQ(answers.proposals, (QStringList{c.proposal, c.proposal, c.proposal})) << c.what;
		EXPECT_FALSE(canUndo()) << c.what;
		EXPECT_EQ(window->SceneList()->getSceneCount(), scenes) << c.what;
	}
}

// Adds a scene that sits inside two others, once beside another item and once alone. "Last"
// follows it in the list, so an undo that merely appended the scene would give a different order
// from the expected second place.
class NestedSceneTest : public SceneEditTest {
protected:
	void SetUp() override
	{
		SceneEditTest::SetUp();
		// A failed ASSERT in the base SetUp only returns from that function, so the failure has to
		// be checked before going on to use the window.
		ASSERT_FALSE(HasFatalFailure());
		first = makeScene("First");
		obs_scene_t *nested = makeScene("Nested");
		addColor(nested, "Dot");
		makeScene("Last");
		obs_scene_t *outer1 = makeScene("Outer1");
		obs_scene_t *outer2 = makeScene("Outer2");
		addColor(outer1, "Nested");
		addColor(outer1, "Red");
		addColor(outer2, "Nested");
		makeCurrent(first);
		ASSERT_EQ(sceneOrder(), (QStringList{"First", "Nested", "Last", "Outer1", "Outer2"}));
	}
	// Deletes a scene that is not the current one by passing it explicitly. The local reference
	// ends on return, so the caller can then wait for the scene to be destroyed.
	void deleteNested()
	{
		OBSSourceAutoRelease nested = obs_get_source_by_name("Nested");
		AlertLog alerts(QDialogButtonBox::Ok);
		window->DeleteSelectedScene(OBSScene(obs_scene_from_source(nested)));
		EXPECT_EQ(alerts.requests.size(), 1u);
	}
	// The full state after an undone delete: its own item, its place in both outer scenes and its
	// place in the list. The restored scene also becomes current, although "First" was current
	// when it was deleted.
	void expectNestedBack()
	{
		OBSSourceAutoRelease nested = obs_get_source_by_name("Nested");
		ASSERT_TRUE(obs_scene_from_source(nested));
		EXPECT_FALSE(obs_source_removed(nested));
		EXPECT_EQ(itemNames("Nested"), Names{"Dot"});
		EXPECT_EQ(itemNames("Outer1"), (Names{"Nested", "Red"}));
		EXPECT_EQ(itemNames("Outer2"), Names{"Nested"});
		EXPECT_EQ(sceneOrder(), (QStringList{"First", "Nested", "Last", "Outer1", "Outer2"}));
		EXPECT_EQ(currentName(), "Nested");
	}
	obs_scene_t *first = nullptr;
};

TEST_F(NestedSceneTest, DeletedAndUndoneItComesBackNestedInBothAtItsPlace)
{
	deleteNested();
	ASSERT_TRUE(sourceGone("Nested"));
	EXPECT_EQ(itemNames("Outer1"), Names{"Red"});
	EXPECT_EQ(itemNames("Outer2"), Names{});
	EXPECT_EQ(undoText(), "Undo Delete 'Nested'");

	undo();
	expectNestedBack();

	redo();
	EXPECT_TRUE(sourceGone("Nested"));
	EXPECT_EQ(itemNames("Outer1"), Names{"Red"});
}

TEST_F(NestedSceneTest, UndoWhileItIsStillBeingDestroyedWarnsAndCanBeRetried)
{
	// This extra reference keeps the deleted scene from being destroyed, which holds the engine in
	// the state that the first undo has to meet.
	OBSSourceAutoRelease held = obs_get_source_by_name("Nested");
	deleteNested();
	ASSERT_TRUE(obs_source_removed(held));
	{
		vto::test::FrameLogCapture log;
		undo();
		EXPECT_TRUE(log.has("The destroy of this source : "));
	}
	// The refused undo stays on the stack and creates no redo, so the user loses nothing and can
	// try again.
	EXPECT_TRUE(canUndo());
	EXPECT_FALSE(action("actionMainRedo")->isEnabled());
	EXPECT_EQ(itemNames("Outer1"), Names{"Red"});

	// Dropping the reference lets the destruction finish, and the same undo step then succeeds.
	held = nullptr;
	ASSERT_TRUE(sourceGone("Nested"));
	undo();
	expectNestedBack();
	EXPECT_TRUE(action("actionMainRedo")->isEnabled());
}

// Removing the only scene never deletes it. With items it empties the scene and records that as a
// sources delete; without items it only shows an information alert.
TEST_F(SceneEditTest, TheLastSceneIsClearedWithAnUndoOrReportedWhenEmpty)
{
	obs_scene_t *only = makeScene("Only");
	for (const char *name : {"A", "B", "C"})
		addColor(only, name);
	makeCurrent(only);
	ASSERT_TRUE(treeCount(3));
	AlertLog alerts(QDialogButtonBox::Ok);

	window->RemoveSelectedScene();
	EXPECT_TRUE(alerts.requests.empty()) << "no question for the last scene";
	EXPECT_EQ(itemNames(only), Names{});
	EXPECT_EQ(undoText(), "Undo Delete 3 Sources");
	undo();
	EXPECT_EQ(itemNames(only), (Names{"A", "B", "C"}));

	ASSERT_TRUE(treeCount(3));
	// Removed straight through libobs, not through a window command, to leave one item. The undo
	// text then names that item, "Delete 'A'", where three items were only counted.
	for (const char *name : {"B", "C"})
		obs_sceneitem_remove(obs_scene_find_source(only, name));
	ASSERT_TRUE(treeCount(1));
	window->RemoveSelectedScene();
	EXPECT_EQ(undoText(), "Undo Delete 'A'");
	ASSERT_TRUE(treeCount(0));

	window->RemoveSelectedScene();
	ASSERT_EQ(alerts.requests.size(), 1u);
	EXPECT_EQ(alerts.requests[0].kind, "information");
	EXPECT_EQ(alerts.requests[0].title, lookup_text("FinalScene.Title"));
	// If the text were not found, key would equal key and the comparison above would prove
	// nothing; this makes sure a real title was looked up.
	EXPECT_NE(lookup_text("FinalScene.Title"), "FinalScene.Title");
	OBSSourceAutoRelease still = obs_get_source_by_name("Only");
	EXPECT_TRUE(still && !obs_source_removed(still));
}

// Only the exact tag "ko-KR" puts the name first; plain "ko" keeps the question first. Changing
// the tag does not reload the texts, so one looked-up question serves for all three cases.
TEST_F(SceneEditTest, TheConfirmationPutsTheNameFirstInKoreanOnly)
{
	makeScene("Main");
	makeScene("Other");
	OBSSourceAutoRelease dot = colorSource("Dot");
	const QString question = lookup_text("ConfirmRemove.Text.title");
	ASSERT_NE(question, "ConfirmRemove.Text.title");
	struct Case {
		const char *locale;
		QString message;
	};
	const Case cases[] = {
		{"en-US", question + "\nDot"},
		{"ko-KR", "Dot\n" + question},
		{"ko", question + "\nDot"},
	};
	for (const Case &c : cases) {
		frame_test::frameApp().setLocaleTag(c.locale);
		AlertLog alerts(QDialogButtonBox::Cancel);
		// Any alert answered with Cancel must count as a refusal; the OK answer further down must
		// give true.
		EXPECT_FALSE(window->QueryRemoveSource(dot, window)) << c.locale;
		EXPECT_EQ(alerts.messages(), QStringList{c.message}) << c.locale;
	}
	AlertLog agree(QDialogButtonBox::Ok);
	EXPECT_TRUE(window->QueryRemoveSource(dot, window));
}

TEST_F(SceneEditTest, ThreeSelectedItemsAreAskedForOnceWithTheirCount)
{
	obs_scene_t *main = makeScene("Main");
	std::vector<obs_sceneitem_t *> items;
	for (const char *name : {"A", "B", "C", "D"})
		items.push_back(addColor(main, name));
	makeCurrent(main);
	// Selects A, B and D, leaving a gap at C, so the result shows that the selection is removed
	// and not a run of rows.
	for (int i : {0, 1, 3})
		obs_sceneitem_select(items[i], true);
	{
		AlertLog refuse(QDialogButtonBox::No);
		window->on_actionRemoveSource_triggered();
		EXPECT_EQ(refuse.messages(), QStringList{"Remove 3 sources?"});
	}
	EXPECT_EQ(itemNames(main).size(), 4u);
	EXPECT_FALSE(canUndo());

	// The refusal left the selection alone, so the same three items are still selected for this
	// second call.
	AlertLog agree(QDialogButtonBox::Yes);
	window->on_actionRemoveSource_triggered();
	EXPECT_EQ(itemNames(main), Names{"C"});
	EXPECT_EQ(undoText(), "Undo Delete 3 Sources");
	undo();
	EXPECT_EQ(itemNames(main), (Names{"A", "B", "C", "D"}));
	redo();
	EXPECT_EQ(itemNames(main), Names{"C"});
}

// With dual output on, each item of the horizontal canvas has a vertical twin in the same scene.
// Deleting either one must take both, ask once, and leave the pair map consistent; one undo must
// bring both back.
TEST_F(SceneEditTest, TwinsGoWithTheirItemsAndASelectedTwinTakesItsItem)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	VTOSceneitemMapManager *pairs = VTOSceneitemMapManager::instance();
	obs_scene_t *main = makeScene("Main");
	obs_sceneitem_t *a = addColor(main, "A");
	obs_sceneitem_t *b = addColor(main, "B");
	addColor(main, "C");
	makeCurrent(main);
	pairs->refreshAllScenesMapping();
	ASSERT_EQ(itemNames(main, true), (Names{"A", "B", "C"}));
	// A counted reference, so the twin can be held across the calls that follow. Only this twin
	// gets selected, not B itself.
	OBSSceneItem twinB = pairs->getMappedSceneItem(b);
	ASSERT_TRUE(twinB);

	AlertLog alerts(QDialogButtonBox::Ok);
	obs_sceneitem_select(twinB, true);
	window->on_actionRemoveSource_triggered();
	EXPECT_EQ(alerts.requests.size(), 1u) << "one item asked for, not its twin as well";
	EXPECT_EQ(itemNames(main), (Names{"A", "C"}));
	EXPECT_EQ(itemNames(main, true), (Names{"A", "C"}));
	EXPECT_EQ(pairs->checkConsistency().toStdString(), "");

	obs_sceneitem_select(a, true);
	window->on_actionRemoveSource_triggered();
	EXPECT_EQ(itemNames(main), Names{"C"});
	EXPECT_EQ(itemNames(main, true), Names{"C"});

	// Takes back only the last delete, so A returns with its twin while B stays deleted.
	undo();
	EXPECT_EQ(itemNames(main), (Names{"A", "C"}));
	EXPECT_EQ(itemNames(main, true), (Names{"A", "C"}));
	// The next pass pairs the restored twin again instead of making another.
	pairs->refreshCurrentSceneMapping();
	EXPECT_EQ(itemNames(main, true), (Names{"A", "C"}));
	EXPECT_EQ(pairs->checkConsistency().toStdString(), "");
	OBSSourceAutoRelease aSource = obs_get_source_by_name("A");
	// Looked up afresh because the item that a pointed to was removed; the undo put another one in
	// its place.
	obs_sceneitem_t *restored = obs_scene_find_source(main, "A");
	ASSERT_TRUE(restored);
	EXPECT_TRUE(pairs->getMappedSceneItem(restored));
}

TEST_F(SceneEditTest, MovingAnItemInsideAGroupIsUndoneInTheGroupToo)
{
	obs_scene_t *main = makeScene("Main");
	addColor(main, "Z");
	obs_sceneitem_t *group = obs_scene_add_group(main, "G");
	obs_sceneitem_t *x = addColor(main, "X");
	obs_sceneitem_t *y = addColor(main, "Y");
	obs_sceneitem_group_add_item(group, x);
	obs_sceneitem_group_add_item(group, y);
	makeCurrent(main);
	// The order inside the group is read rather than assumed, and the expected result is simply
	// the two names swapped.
	const Names before = itemNames("G");
	ASSERT_EQ(before.size(), 2u);
	const Names moved{before[1], before[0]};
	// Four rows: Z, the group G and its children X and Y.
	ASSERT_TRUE(treeCount(4));
	// The bottom child goes one step up.
	obs_sceneitem_t *inGroup =
		obs_scene_find_source(obs_group_from_source(obs_sceneitem_get_source(group)), before[0].c_str());
	SourceTree *tree = window->SourceList();
	const int row = int(tree->ItemList().indexOf(OBSSceneItem(inGroup)));
	ASSERT_GE(row, 0) << "an expanded group lists its children";
	tree->SetRowSelected(row, true);
	// The move acts on the window's current item, so the selected row must really lead to the
	// child inside the group.
	ASSERT_EQ(window->GetCurrentSceneItem().Get(), inGroup);

	window->on_actionMoveUp_triggered();
	EXPECT_EQ(itemNames("G"), moved);
	// The undo text names the scene "Main", not the group in which the move happened.
	EXPECT_EQ(undoText(), QString("Undo Move '%1' Up in 'Main'").arg(before[0].c_str()));
	undo();
	EXPECT_EQ(itemNames("G"), before);
	EXPECT_EQ(itemNames(main), (Names{"Z", "G"}));
	redo();
	EXPECT_EQ(itemNames("G"), moved);
}

QStringList entryTexts(QMenu *menu)
{
	QStringList out;
	for (QAction *a : menu->actions())
		if (!a->isSeparator())
			out << a->text();
	return out;
}

// Returns the first action with exactly this text, or null. Submenus are reached through the
// action that opens them.
QAction *entry(QMenu *menu, const QString &text)
{
	for (QAction *a : menu->actions())
		if (a->text() == text)
			return a;
	return nullptr;
}

TEST_F(SceneEditTest, TheScenesListMenu)
{
	obs_scene_t *main = makeScene("Main");
	makeCurrent(main);
	VTOSceneListView *list = qobject_cast<VTOSceneListView *>(window->SceneList());
	{
		std::unique_ptr<QMenu> empty(window->BuildSceneContextMenu(nullptr));
		EXPECT_TRUE(entryTexts(empty.get()).isEmpty()) << "empty space has no entries";
	}
	// The entries act on the current scene whichever tile was clicked.
	auto *tile = new VTOSceneItemView("Main", OBSScene(main), DisplayMethodText, list);

	std::unique_ptr<QMenu> menu(window->BuildSceneContextMenu(tile));
	EXPECT_EQ(entryTexts(menu.get()),
		  (QStringList{"Duplicate", "Rename", "Delete", "Filters", "Copy Filters", "Paste Filters", "Projector",
			       "Screenshot (Scene)", "Show in Multiview", "Transition Override"}));
	// Both are off at first: the scene has no filter to copy, and no source has been chosen to
	// paste from.
	EXPECT_FALSE(entry(menu.get(), "Copy Filters")->isEnabled());
	EXPECT_FALSE(entry(menu.get(), "Paste Filters")->isEnabled());
	QMenu *projector = entry(menu.get(), "Projector")->menu();
	ASSERT_TRUE(projector);
	EXPECT_EQ(entryTexts(projector), (QStringList{"Fullscreen Projector (Scene)", "Windowed Projector (Scene)"}));
	QMenu *multiview = entry(menu.get(), "Show in Multiview")->menu();
	ASSERT_TRUE(multiview);
	EXPECT_TRUE(entry(multiview, "Show")->isChecked()) << "shown while never set";
	EXPECT_FALSE(entry(multiview, "Hide")->isChecked());
	entry(multiview, "Hide")->trigger();
	{
		// A key that was never set also reads as false here. The rebuilt menu below settles it,
		// because a scene without the setting has "Show" checked.
		OBSDataAutoRelease settings = obs_source_get_private_settings(obs_scene_get_source(main));
		EXPECT_FALSE(obs_data_get_bool(settings, "show_in_multiview"));
	}

	// A filter on the scene, and a donor whose filters were copied.
	OBSSourceAutoRelease filter = obs_source_create("crop_filter", "Crop", nullptr, nullptr);
	ASSERT_TRUE(filter);
	obs_source_filter_add(obs_scene_get_source(main), filter);
	OBSSourceAutoRelease donor = colorSource("Donor");
	OBSWeakSourceAutoRelease weakDonor = obs_source_get_weak_source(donor);
	window->filterCopySource = weakDonor.Get();
	// The new menu is built before reset deletes the old one, so for a moment both exist.
	menu.reset(window->BuildSceneContextMenu(tile));
	EXPECT_TRUE(entry(menu.get(), "Copy Filters")->isEnabled());
	EXPECT_TRUE(entry(menu.get(), "Paste Filters")->isEnabled());
	multiview = entry(menu.get(), "Show in Multiview")->menu();
	EXPECT_FALSE(entry(multiview, "Show")->isChecked());
	EXPECT_TRUE(entry(multiview, "Hide")->isChecked());

	// Two builds leave one projector menu and one override menu alive.
	auto alive = [list](const QString &title) {
		// Searches the list's children at any depth by menu title, so a submenu left behind by an
		// earlier build would raise the count above one.
		int n = 0;
		for (QMenu *m : list->findChildren<QMenu *>())
			n += m->title() == title;
		return n;
	};
	EXPECT_EQ(alive("Fullscreen Projector (Scene)"), 1);
	EXPECT_EQ(alive("Transition Override"), 1);
	EXPECT_EQ(window->SceneProjectorMenu()->parent(), list);

	donor = nullptr;
	// The window keeps only a weak reference to the copied source. Once the last strong one is
	// gone it expires, and the paste entry must notice that on the next build.
	ASSERT_TRUE(vto::test::waitUntil([&] { return obs_weak_source_expired(weakDonor); }, 10s));
	menu.reset(window->BuildSceneContextMenu(tile));
	EXPECT_FALSE(entry(menu.get(), "Paste Filters")->isEnabled()) << "the copied source is gone";
}

} // namespace

// An item added under its scene's lock while another thread holds the
// engine's source list and waits for that scene, as the graphics thread
// does: the window's item signal must not wait for the source list.
TEST_F(SceneEditTest, AnItemAddedUnderTheSceneLockDoesNotWaitForTheSourceList)
{
	obs_scene_t *scene = makeScene("Locked");
	OBSSourceAutoRelease fill = colorSource("Fill");
	// The promises force the order that could deadlock: the adder takes the scene lock, the lister
	// takes the source list, and only then is the item added.
	std::promise<void> sceneHeld, listHeld, added;
	struct Adder {
		obs_source_t *fill;
		std::promise<void> *sceneHeld;
		std::shared_future<void> listHeld;
	} adder{fill, &sceneHeld, listHeld.get_future().share()};
	struct Lister {
		obs_scene_t *scene;
		std::promise<void> *listHeld;
		bool first = true;
	} lister{scene, &listHeld};
	std::shared_future<void> sceneHeldFuture = sceneHeld.get_future().share();

	std::thread adding([&] {
		// The callback runs with the scene locked, so the item's add signal is raised while this
		// thread still holds that lock.
		obs_scene_atomic_update(
			scene,
			[](void *data, obs_scene_t *locked) {
				auto *a = static_cast<Adder *>(data);
				a->sceneHeld->set_value();
				// Bounded, so the adder goes on even if the lister never reaches its callback.
				a->listHeld.wait_for(5s);
				obs_scene_add(locked, a->fill);
			},
			&adder);
		added.set_value();
	});
	std::thread listing([&] {
		sceneHeldFuture.wait();
		obs_enum_sources(
			[](void *data, obs_source_t *) {
				auto *l = static_cast<Lister *>(data);
				// Only the first source is used. Setting the promise a second time would throw,
				// and false ends the enumeration.
				if (!l->first)
					return false;
				l->first = false;
				l->listHeld->set_value();
				// Blocks until the adding thread lets the scene go.
				obs_scene_enum_items(
					l->scene, [](obs_scene_t *, obs_sceneitem_t *, void *) { return true; },
					nullptr);
				return false;
			},
			&lister);
	});
	// Longer than the five seconds the adder may spend waiting inside its callback, so a slow
	// handshake alone is not reported as a deadlock.
	if (added.get_future().wait_for(10s) != std::future_status::ready) {
		ADD_FAILURE() << "the item's signal waited for the source list under the scene's lock";
		// Both threads are stuck for good: nothing after this could end.
		std::fflush(stdout);
		// Leaves without running destructors: destroying a thread that can still be joined calls
		// std::terminate. Open streams may not be flushed either, hence the explicit flush before
		// this.
		std::_Exit(1);
	}
	adding.join();
	listing.join();
	EXPECT_NE(obs_scene_find_source(scene, "Fill"), nullptr);
}

// ---- the pairs following the window's scene edits, with dual output on ----

namespace {

// Reads one text from an item's private settings, empty if the key is not set. The text is copied
// into the string before the settings are released.
std::string twinSetting(obs_sceneitem_t *item, const char *key)
{
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	return obs_data_get_string(settings, key);
}

// For checks where only the set of names matters and not how the twins are stacked.
Names sortedNames(obs_scene_t *scene, bool vertical)
{
	Names names = itemNames(scene, vertical);
	std::sort(names.begin(), names.end());
	return names;
}

// Counts a source as removed when it is either destroyed or merely marked so, because destruction
// may still be pending.
bool weakSourceRemoved(obs_weak_source_t *weak)
{
	OBSSourceAutoRelease source = obs_weak_source_get_source(weak);
	return !source || obs_source_removed(source);
}

// Runs with dual output on and follows the pair of a group, which has two parts: outer, the twin
// in the scene itself, whose source is a separate reference scene, and inner, the group's copy
// inside that reference scene.
class SceneTwinUpkeepTest : public SceneEditTest {
protected:
	void SetUp() override
	{
		SceneEditTest::SetUp();
		ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	}
	void TearDown() override
	{
		// Held references go before the engine does.
		outer = inner = nullptr;
		referenceWeak = nullptr;
		SceneEditTest::TearDown();
	}
	// Main: A and group G holding C, paired and current.
	void buildMain()
	{
		main = makeScene("Main");
		a = addColor(main, "A");
		group = obs_scene_add_group(main, "G");
		obs_sceneitem_group_add_item(group, addColor(main, "C"));
		makeCurrent(main);
		pairs->refreshAllScenesMapping();
		outer = pairs->getTwinSceneItem(group);
		inner = pairs->getMappedSceneItem(group);
		ASSERT_TRUE(outer && inner);
		reference = pairs->getReferenceSceneName(outer).toStdString();
		auto found = pairs->referenceScenes().find(QString::fromStdString(reference));
		ASSERT_NE(found, pairs->referenceScenes().end());
		// Kept weak so that watching the reference scene does not itself keep it alive.
		referenceWeak = obs_source_get_weak_source(obs_scene_get_source(found->second));
	}

	VTOSceneitemMapManager *pairs = VTOSceneitemMapManager::instance();
	obs_scene_t *main = nullptr;
	obs_sceneitem_t *a = nullptr, *group = nullptr;
	OBSSceneItem outer, inner;
	std::string reference;
	OBSWeakSourceAutoRelease referenceWeak;
};

TEST_F(SceneTwinUpkeepTest, DeletingAGroupTakesItsTwinItsCopyAndItsReferenceScene)
{
	ASSERT_NO_FATAL_FAILURE(buildMain());
	ASSERT_EQ(sortedNames(main, true), (Names{"A", reference}));

	AlertLog alerts(QDialogButtonBox::Ok);
	obs_sceneitem_select(group, true);
	window->on_actionRemoveSource_triggered();

	EXPECT_EQ(itemNames(main), Names{"A"});
	EXPECT_EQ(itemNames(main, true), Names{"A"});
	// The held reference keeps the item's memory valid, so it can still be asked whether it is
	// alive after its removal.
	EXPECT_FALSE(vto_is_alive(inner.Get())) << "the group's copy inside the reference scene";
	EXPECT_TRUE(weakSourceRemoved(referenceWeak));
	EXPECT_EQ(pairs->referenceScenes().count(QString::fromStdString(reference)), 0u);
	EXPECT_FALSE(pairs->itemMaps().contains("G"));
	EXPECT_EQ(pairs->checkConsistency().toStdString(), "");
}

// Twins remember their group and scene by name in private settings, and the pair maps are keyed by
// name too. A rename must therefore reach both, or the next pass would find no pairs and make new
// twins.
TEST_F(SceneTwinUpkeepTest, RenamedGroupAndSceneReachTheTwinsSettings)
{
	ASSERT_NO_FATAL_FAILURE(buildMain());
	obs_source_set_name(obs_sceneitem_get_source(group), "Renamed G");
	EXPECT_TRUE(vto::test::waitUntil([&] { return twinSetting(outer, "referenceGroupName") == "Renamed G"; }, 5s));
	EXPECT_TRUE(pairs->itemMaps().contains("Renamed G"));
	EXPECT_FALSE(pairs->itemMaps().contains("G"));

	obs_source_set_name(obs_scene_get_source(main), "Renamed Main");
	EXPECT_TRUE(vto::test::waitUntil([&] { return twinSetting(inner, "sceneName") == "Renamed Main"; }, 5s));
	EXPECT_TRUE(pairs->itemMaps().contains("Renamed Main"));
	EXPECT_FALSE(pairs->itemMaps().contains("Main"));
	// The next pass finds every pair under the new names and makes nothing.
	const Names before = itemNames(main, true);
	pairs->refreshCurrentSceneMapping();
	EXPECT_EQ(itemNames(main, true), before);
	EXPECT_EQ(pairs->checkConsistency().toStdString(), "");
}

TEST_F(SceneTwinUpkeepTest, RemovedSceneLosesItsPairsAndClearingLosesEveryReferenceScene)
{
	ASSERT_NO_FATAL_FAILURE(buildMain());
	obs_scene_t *other = makeScene("Other");
	addColor(other, "D");
	pairs->refreshAllScenesMapping();
	ASSERT_TRUE(pairs->itemMaps().contains("Other"));

	// Removed through libobs directly, so the pairs must follow the engine's own removal and not a
	// window command.
	obs_source_remove(obs_scene_get_source(other));
	EXPECT_TRUE(vto::test::waitUntil([&] { return !pairs->itemMaps().contains("Other"); }, 5s));
	EXPECT_TRUE(pairs->itemMaps().contains("Main"));

	// TearDown clears the scene data once more, so a second call on an already emptied window has
	// to work.
	window->ClearSceneData();
	EXPECT_TRUE(weakSourceRemoved(referenceWeak));
	EXPECT_TRUE(pairs->referenceScenes().empty());
	EXPECT_TRUE(pairs->itemMaps().isEmpty());
}

TEST_F(SceneTwinUpkeepTest, UndoingAGroupingForgetsTheGroupsReferenceScene)
{
	obs_scene_t *scene = makeScene("Main");
	obs_sceneitem_t *item = addColor(scene, "A");
	addColor(scene, "B");
	makeCurrent(scene);
	pairs->refreshAllScenesMapping();
	OBSSceneItem twin = pairs->getMappedSceneItem(item);
	ASSERT_TRUE(twin);
	// Taken before the grouping, as the state that the undo goes back to.
	OBSDataAutoRelease before = window->BackupScene(scene);

	// A grouping as the sources list makes it.
	std::vector<obs_sceneitem_t *> grouped{twin, item};
	obs_sceneitem_t *made = obs_scene_insert_group(scene, "G", grouped.data(), grouped.size());
	ASSERT_TRUE(made);
	// The item now lives in the group, so its pair moves from the "Main" map to the "G" map before
	// the next pass looks for it there.
	pairs->moveItemMappings("Main", "G", {OBSSceneItem(item)});
	pairs->refreshCurrentSceneMapping();
	OBSSceneItem groupTwin = pairs->getTwinSceneItem(made);
	ASSERT_TRUE(groupTwin);
	const QString name = pairs->getReferenceSceneName(groupTwin);
	ASSERT_FALSE(name.isEmpty());
	// These two keys travel inside the undo data and tell the undo which group is dissolved and
	// which reference scene to drop with it.
	obs_data_set_string(before, "Undo.GroupItems", "G");
	obs_data_set_string(before, "referenceSceneName", name.toUtf8().constData());
	OBSDataAutoRelease after = window->BackupScene(scene);
	window->CreateSceneUndoRedoAction("Group", before, after);

	undo();
	EXPECT_EQ(pairs->referenceScenes().count(name), 0u);
	EXPECT_FALSE(pairs->itemMaps().contains("G"));
	EXPECT_EQ(itemNames(scene), (Names{"A", "B"}));
}

// A twin copied without its vertical mark would count as a horizontal item, so the copy must have
// as many horizontal items as the source scene. A further pass must then pair the copied twins
// rather than add more.
TEST_F(SceneTwinUpkeepTest, DuplicatedSceneKeepsItsTwinsVertical)
{
	ASSERT_NO_FATAL_FAILURE(buildMain());
	const Names horizontal = sortedNames(main, false);
	{
		NameAnswers answers({QStringLiteral("Copy")});
		window->DuplicateSelectedScene();
	}
	ASSERT_EQ(currentName(), "Copy");
	OBSSourceAutoRelease copySource = obs_get_source_by_name("Copy");
	obs_scene_t *copy = obs_scene_from_source(copySource);
	ASSERT_TRUE(copy);
	// No twin turns into a hidden row of its own.
	EXPECT_EQ(sortedNames(copy, false).size(), horizontal.size());
	obs_sceneitem_t *copiedA = obs_scene_find_source(copy, "A");
	ASSERT_TRUE(copiedA);
	// The next pass pairs the copy's items with the twins copied along.
	const size_t vertical = sortedNames(copy, true).size();
	pairs->refreshCurrentSceneMapping();
	EXPECT_EQ(sortedNames(copy, true).size(), vertical);
	EXPECT_TRUE(pairs->getMappedSceneItem(copiedA));
	EXPECT_EQ(pairs->checkConsistency().toStdString(), "");
}

} // namespace
