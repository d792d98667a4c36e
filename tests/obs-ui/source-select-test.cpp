// The source select dialog and its adding helpers on real libobs: names,
// the lists of existing sources, refusals, placement and undo.

#include "window-basic-source-select.hpp"

#include "frontend-api/frontend-callbacks.hpp"
#include "locale.hpp"
#include "scene/VTOSceneDataManager.h"
#include "source-tree.hpp"
#include "undo-stack.hpp"
#include "window-basic-main.hpp"

#include <harness/engine.h>
#include <host-api/alert-sink.h>
#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTORadioButton.h>
#include <obs-compat/obs-compat.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Drives the source select dialog, its placement and paste helpers and the undo stack against a
// running libobs, with source types registered here that draw nothing. One environment starts the
// engine for the whole program; each test then gets its own window with the scene "Main" current,
// and an alert handler that records messages instead of showing them. A test usually opens the
// dialog, fills its widgets, presses OK and reads the scene's items back by name. Undo and redo
// are checked by the same reading, with polling where libobs drops items later.
constexpr const char *k_image = "select_test_image";
// The virtual background's id: a stand-in of the studio's module.
constexpr const char *k_background = "velto_background_template_source";
// The expected placements are worked out from this size: centred on a 1920 x 1080 canvas, the top
// left corner is at (1920 - 400) / 2 = 760 and (1080 - 200) / 2 = 440.
constexpr uint32_t k_overlay_width = 400;
constexpr uint32_t k_overlay_height = 200;

const char *const k_overlay_ids[] = {
	"velto_chatv2_source",       "velto_audio_visualizer_source", "velto_mobile",        "velto_timer_source",
	"velto_viewer_count_source", "velto_text_motion_source",      "velto_zibbo_sponsor",
};

// libobs takes a null result for a failed creation, so every instance shares the address of one
// static int. Nothing is allocated, which is why the destroy callback is empty.
void *create_nothing(obs_data_t *, obs_source_t *)
{
	static int instance;
	return &instance;
}

// Registers a video input with the least libobs accepts: a synchronous video source must have
// width and height callbacks. libobs copies the structure, so a local one will do. The callbacks
// are plain function pointers, so the lambdas passed in can't capture anything.
void register_source(const char *id, const char *(*name)(void *), uint32_t (*width)(void *), uint32_t (*height)(void *))
{
	obs_source_info info = {};
	info.id = id;
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO;
	info.get_name = name;
	info.create = create_nothing;
	info.destroy = [](void *) {};
	info.get_width = width;
	info.get_height = height;
	obs_register_source(&info);
}

// Set as the last step of the environment's SetUp, so it is true only once the engine, the video
// and the transitions module have all come up.
bool g_ready = false;

// Runs once around all tests, so source types are registered a single time and the engine isn't
// restarted between tests.
class EngineEnvironment : public testing::Environment {
public:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		// The canvas size that the placement tests calculate with.
		ASSERT_TRUE(vto::test::resetVideo(1920, 1080));

		register_source(
			k_image, [](void *) { return "Image"; }, [](void *) { return 16u; },
			[](void *) { return 16u; });
		for (const char *id : k_overlay_ids)
			register_source(
				id, [](void *) { return "Overlay"; }, [](void *) { return k_overlay_width; },
				[](void *) { return k_overlay_height; });
		register_source(
			k_background, [](void *) { return "Background"; }, [](void *) { return 1920u; },
			[](void *) { return 1080u; });
		// Scene switches go out through channel 0's transition.
		obs_module_t *transitions = nullptr;
		// Opening only loads the library. Its transition types become known to libobs through
		// obs_init_module below, and must be there before a fixture creates the default
		// transitions.
		ASSERT_EQ(obs_open_module(&transitions, "/usr/lib/x86_64-linux-gnu/obs-plugins/obs-transitions.so",
					  "/usr/share/obs/obs-plugins/obs-transitions"),
			  MODULE_SUCCESS);
		ASSERT_TRUE(obs_init_module(transitions));
		g_ready = true;
	}
	void TearDown() override
	{
		// SetUp may have failed before libobs was running, and then there is nothing to shut down.
		if (obs_initialized())
			vto::test::shutdownEngine();
		ReleaseRetiredFrontendCallbacks();
	}
};

// Initialised before main, so the environment is registered by the time the tests run. gtest owns
// the object and deletes it; the pointer is kept only to have something to initialise.
[[maybe_unused]] testing::Environment *const g_environment = testing::AddGlobalTestEnvironment(new EngineEnvironment);

// A removed source leaves its scenes on the scenes' next video tick.
bool eventually(const std::function<bool()> &condition)
{
	// Polls every 5 ms for up to 3 s. The condition is tried before the clock is read, so one that
	// already holds returns at once. No Qt events are processed meanwhile, so this suits only work
	// that libobs does on its own threads.
	const auto until = std::chrono::steady_clock::now() + 3s;
	while (!condition()) {
		if (std::chrono::steady_clock::now() > until)
			return false;
		std::this_thread::sleep_for(5ms);
	}
	return true;
}

struct SeenAlert {
	QString kind;
	QString message;
};

// Gives each test a fresh window with an empty current scene. The order in SetUp and TearDown
// matters, since the window, the scene registry and output channel 0 can all refer to the scene.
class SourceSelectTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(g_ready) << "libobs did not start";
		window = std::make_unique<OBSBasic>();
		scene = obs_scene_create("Main");
		window->CreateDefaultTransitions();
		// Channel 0 must carry a transition before the scene is made current, because the switch
		// goes through it.
		obs_set_output_source(0, window->DefaultCutTransition());
		window->SetScene(scene);
		window->SetCurrentScene(OBSSource(obs_scene_get_source(scene)), true);
		// Answers each alert with OK at once, so no message box waits for a user, and keeps its
		// kind and text for the test.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back({request.kind, request.message});
			return int(QDialogButtonBox::Ok);
		});
	}
	void TearDown() override
	{
		// The handler captures this fixture, so it goes before anything else is torn down.
		vto::alerts::clearHandler();
		VTOSceneDataManager::instance()->clear();
		window.reset();
		// Making a scene current puts it on the output as well.
		obs_set_output_source(0, nullptr);
		// Gives up the fixture's own reference, after the window and the output have let go of
		// theirs.
		scene = nullptr;
		// Sources are first marked removed, which tells other holders to drop them, and only then
		// are the references in keep released. The pointers therefore stay valid throughout the
		// first loop.
		for (obs_source_t *source : keep)
			obs_source_remove(source);
		for (obs_source_t *source : keep)
			obs_source_release(source);
		keep.clear();
	}

	// Kept alive until the test ends.
	obs_source_t *makeSource(const char *id, const char *name)
	{
		// The reference from obs_source_create belongs to keep. Callers get a borrowed pointer and
		// must not release it.
		obs_source_t *source = obs_source_create(id, name, nullptr, nullptr);
		keep.push_back(source);
		return source;
	}

	// Shows the dialog without running it modally, so the call returns and the test can work the
	// widgets itself.
	std::unique_ptr<OBSBasicSourceSelect> openDialog(const char *id)
	{
		auto dialog = std::make_unique<OBSBasicSourceSelect>(window.get(), id, window->UndoStack());
		dialog->show();
		return dialog;
	}

	static QStringList listed(const OBSBasicSourceSelect &dialog)
	{
		QStringList names;
		for (int i = 0; i < dialog.sourceList->count(); ++i)
			names << dialog.sourceList->item(i)->text();
		return names;
	}

	// Clicking a disabled button does nothing, so this accepts the dialog only where the dialog
	// has enabled OK.
	static void pressOk(OBSBasicSourceSelect &dialog) { dialog.buttonBox->button(QDialogButtonBox::Ok)->click(); }

	// Switches to the existing sources first, since the list is disabled while "create new" is
	// chosen. A failed assertion leaves only this helper, not the calling test.
	static void chooseExisting(OBSBasicSourceSelect &dialog, const QString &name)
	{
		dialog.selectExisting->click();
		const QList<QListWidgetItem *> found = dialog.sourceList->findItems(name, Qt::MatchExactly);
		ASSERT_EQ(found.size(), 1) << name.toStdString();
		dialog.sourceList->setCurrentItem(found.first());
	}

	// Names of the scene's items, bottom first.
	std::vector<std::string> itemNames(obs_scene_t *target = nullptr)
	{
		// A null target stands for the fixture's scene. libobs takes a plain function pointer, so
		// the vector travels through the data argument; returning true keeps the enumeration
		// going.
		std::vector<std::string> names;
		obs_scene_enum_items(
			target ? target : scene.Get(),
			[](obs_scene_t *, obs_sceneitem_t *item, void *data) {
				static_cast<std::vector<std::string> *>(data)->push_back(
					obs_source_get_name(obs_sceneitem_get_source(item)));
				return true;
			},
			&names);
		return names;
	}

	std::unique_ptr<OBSBasic> window;
	OBSSceneAutoRelease scene;
	// Each entry owns one reference, which TearDown releases after removing the source.
	std::vector<obs_source_t *> keep;
	std::vector<SeenAlert> alerts;
};

TEST_F(SourceSelectTest, ProposesTheFirstFreeName)
{
	// The base is the type's display name, "Image", and numbering starts at 2. The first gap is
	// used: with "Image" and "Image 3" present the proposal is "Image 2", and "Image 2" alone
	// leaves plain "Image" free.
	const struct {
		std::vector<const char *> present;
		const char *proposal;
	} cases[] = {
		{{}, "Image"},
		{{"Image", "Image 2"}, "Image 3"},
		{{"Image 2"}, "Image"},
		{{"Image", "Image 3"}, "Image 2"},
	};
	for (const auto &c : cases) {
		std::vector<obs_source_t *> made;
		for (const char *name : c.present)
			made.push_back(obs_source_create(k_image, name, nullptr, nullptr));
		{
			auto dialog = openDialog(k_image);
			EXPECT_EQ(dialog->sourceName->text().toStdString(), c.proposal);
			// The whole proposal is selected, so typing replaces it.
			EXPECT_EQ(dialog->sourceName->selectedText(), dialog->sourceName->text());
			EXPECT_TRUE(dialog->createNew->isChecked());
			EXPECT_FALSE(dialog->sourceList->isEnabled());
			EXPECT_TRUE(dialog->buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
		}
		// The names must be free again before the next case, or its proposal would count them as
		// well.
		for (obs_source_t *source : made) {
			obs_source_remove(source);
			obs_source_release(source);
		}
	}
}

TEST_F(SourceSelectTest, OffersVisibleSourcesOfTheTypeOnlySorted)
{
	// Created out of alphabetical order, so that the sorting shows.
	makeSource(k_image, "Logo");
	makeSource(k_image, "Banner");
	obs_source_set_hidden(makeSource(k_image, "Secret"), true);
	makeSource("velto_timer_source", "Clock");

	auto dialog = openDialog(k_image);
	EXPECT_EQ(listed(*dialog), (QStringList{"Banner", "Logo"}));
}

TEST_F(SourceSelectTest, ListFollowsSourcesOfItsTypeOnly)
{
	auto dialog = openDialog(k_image);
	OBSSource logo = makeSource(k_image, "Logo");
	OBSSource clock = makeSource("velto_timer_source", "Clock");
	// The dialog's handlers are called directly here. The clock is of another type and must not
	// enter the list.
	dialog->SourceAdded(logo);
	dialog->SourceAdded(clock);
	EXPECT_EQ(listed(*dialog), QStringList{"Logo"});

	OBSSource lower = makeSource(k_image, "logo");
	dialog->SourceRemoved(clock);
	dialog->SourceRemoved(lower);
	EXPECT_TRUE(listed(*dialog).isEmpty()) << "names match whole and regardless of case";
}

TEST_F(SourceSelectTest, OffersGroupsTheCurrentSceneDoesNotHold)
{
	OBSSceneAutoRelease other = obs_scene_create("Other");
	// The scene owns the group item it returns, so there is nothing to release. "Here" lies in the
	// current scene and must be left out.
	obs_scene_add_group2(scene, "Here", false);
	obs_scene_add_group2(other, "Elsewhere", false);

	auto dialog = openDialog("group");
	EXPECT_EQ(listed(*dialog), (QStringList{"Elsewhere"}));
}

TEST_F(SourceSelectTest, OffersTheOtherScenesOfTheListAndOnlyAddingExisting)
{
	OBSSceneAutoRelease second = obs_scene_create("Second");
	OBSSceneAutoRelease third = obs_scene_create("Third");
	// The registry is given bare pointers to these views, so it has to be cleared before they are
	// destroyed.
	std::vector<std::unique_ptr<VTOSceneItemView>> views;
	// "Third" is registered before "Second", so the list checked below can't simply be in
	// registration order.
	for (obs_scene_t *each : {scene.Get(), third.Get(), second.Get()}) {
		const QString name = QString::fromUtf8(obs_source_get_name(obs_scene_get_source(each)));
		views.push_back(std::make_unique<VTOSceneItemView>(name, OBSScene(each), DisplayMethodText));
		VTOSceneDataManager::instance()->addScene(name, views.back().get());
	}
	if (VTOSceneDataManager::instance()->getSceneCount() == 0)
		GTEST_SKIP() << "the scene registry keeps no entries in this build";

	{
		auto dialog = openDialog("scene");
		EXPECT_EQ(listed(*dialog), (QStringList{"Second", "Third"})) << "the current scene is not offered";
		EXPECT_TRUE(dialog->selectExisting->isChecked());
		EXPECT_FALSE(dialog->createNew->isEnabled());
		EXPECT_FALSE(dialog->sourceName->isEnabled());
		// Nothing is selected yet; OK becomes available once a row is chosen.
		EXPECT_FALSE(dialog->buttonBox->button(QDialogButtonBox::Ok)->isEnabled());

		chooseExisting(*dialog, "Third");
		EXPECT_TRUE(dialog->buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
		pressOk(*dialog);
		EXPECT_EQ(dialog->result(), 1);
		EXPECT_EQ(itemNames(), std::vector<std::string>{"Third"});
	}
	VTOSceneDataManager::instance()->clear();
	views.clear();

	// Only the current scene listed: nothing to offer, nothing to accept.
	VTOSceneItemView only(QStringLiteral("Main"), OBSScene(scene.Get()), DisplayMethodText);
	VTOSceneDataManager::instance()->addScene(QStringLiteral("Main"), &only);
	auto dialog = openDialog("scene");
	EXPECT_EQ(dialog->sourceList->count(), 0);
	EXPECT_FALSE(dialog->buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
	// Clears the registry while the view on the stack still exists.
	VTOSceneDataManager::instance()->clear();
}

TEST_F(SourceSelectTest, RefusalsKeepTheDialogOpen)
{
	makeSource(k_image, "Taken");

	// A null alertKind means the dialog must refuse silently. Each case starts from an empty alert
	// list and a new dialog, so alerts[0] belongs to that case.
	const struct {
		const char *what;
		QString name;
		bool existing;
		bool withScene;
		const char *alertKind;
		const char *alertText;
	} cases[] = {
		{"blank name", QStringLiteral("  \t "), false, true, "warning", "NoNameEntered.Text"},
		{"name in use", QStringLiteral("Taken"), false, true, "information", "NameExists.Text"},
		{"no list item", QString(), true, true, nullptr, nullptr},
		{"no current scene", QStringLiteral("Fresh"), false, false, nullptr, nullptr},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		alerts.clear();
		window->SetScene(c.withScene ? scene.Get() : nullptr);
		auto dialog = openDialog(k_image);
		if (c.existing) {
			dialog->selectExisting->click();
			// Clears the current row, so that accepting finds no source to add.
			dialog->sourceList->setCurrentItem(nullptr);
		} else {
			dialog->sourceName->setText(c.name);
		}
		// Past the OK button's own state: the dialog must refuse by itself.
		emit dialog->buttonBox->accepted();

		EXPECT_TRUE(dialog->isVisible());
		// A rejected dialog also has result 0, so the visibility check above is what shows that it
		// stayed open.
		EXPECT_EQ(dialog->result(), 0);
		EXPECT_FALSE(dialog->newSource);
		EXPECT_TRUE(itemNames().empty());
		// With no current scene, a valid new name must not leave behind a source that no scene
		// holds.
		OBSSourceAutoRelease fresh = obs_get_source_by_name("Fresh");
		EXPECT_FALSE(fresh);
		if (c.alertKind) {
			ASSERT_EQ(alerts.size(), 1u);
			EXPECT_EQ(alerts[0].kind.toStdString(), c.alertKind);
			EXPECT_EQ(alerts[0].message.toStdString(), c.alertText);
		} else {
			EXPECT_TRUE(alerts.empty());
		}
	}
}

TEST_F(SourceSelectTest, CreatesAHiddenItemWhenAskedAndUndoRemovesTheSourceEverywhere)
{
	auto dialog = openDialog(k_image);
	dialog->sourceName->setText(QStringLiteral("Picture"));
	dialog->sourceVisible->setChecked(false);
	pressOk(*dialog);

	ASSERT_EQ(dialog->result(), 1);
	EXPECT_FALSE(dialog->isVisible());
	ASSERT_TRUE(dialog->newSource);
	EXPECT_STREQ(obs_source_get_name(dialog->newSource), "Picture");
	// The lookup returns an item with a reference added, which the wrapper releases. Setting it to
	// null below drops that reference before undo removes the item.
	OBSSceneItemAutoRelease item = obs_scene_sceneitem_from_source(scene, dialog->newSource);
	ASSERT_TRUE(item);
	EXPECT_FALSE(obs_sceneitem_visible(item));
	const int64_t itemId = obs_sceneitem_get_id(item);
	item = nullptr;

	// Referenced from a second scene too.
	OBSSceneAutoRelease other = obs_scene_create("Other");
	obs_scene_add(other, dialog->newSource);
	// A weak reference lets the test ask about the source later without keeping it alive. The
	// dialog is destroyed next, so its newSource doesn't hold it either.
	OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(dialog->newSource);
	dialog.reset();

	window->UndoStack().undo();
	// Scenes drop a removed source's items when they next draw; only the
	// current one draws here.
	EXPECT_TRUE(eventually([&] { return itemNames().empty(); }));
	{
		// The source may be freed already, or still be held by "Other", which isn't drawn and so
		// doesn't drop its item. Both outcomes are accepted, as long as a surviving source is
		// marked removed.
		OBSSourceAutoRelease gone = obs_weak_source_get_source(weak);
		EXPECT_TRUE(!gone || obs_source_removed(gone)) << "removed for every scene that holds it";
	}

	window->UndoStack().redo();
	// Redo creates a new source under the old name, so it is looked up by name and not through the
	// earlier pointer.
	OBSSourceAutoRelease again = obs_get_source_by_name("Picture");
	ASSERT_TRUE(again);
	item = obs_scene_sceneitem_from_source(scene, again);
	ASSERT_TRUE(item);
	EXPECT_EQ(obs_sceneitem_get_id(item), itemId) << "redo gives the recorded item id back";
	EXPECT_FALSE(obs_sceneitem_visible(item));
	item = nullptr;

	// The re-created source is the one a later undo removes.
	window->UndoStack().undo();
	// The removed mark is set at once, while the item leaves the scene on a later tick and has to
	// be polled for.
	EXPECT_TRUE(obs_source_removed(again));
	EXPECT_TRUE(eventually([&] { return itemNames().empty(); }));
}

TEST_F(SourceSelectTest, EachAddIsOneUndoEntry)
{
	makeSource(k_image, "Logo");
	{
		auto dialog = openDialog(k_image);
		chooseExisting(*dialog, "Logo");
		pressOk(*dialog);
		ASSERT_EQ(dialog->result(), 1);
		EXPECT_FALSE(dialog->newSource) << "adding an existing source creates none";
	}
	{
		auto dialog = openDialog(k_image);
		dialog->sourceName->setText(QStringLiteral("Badge"));
		pressOk(*dialog);
		ASSERT_EQ(dialog->result(), 1);
	}
	// New items go on top, so "Badge" comes after "Logo" in this bottom-first list.
	EXPECT_EQ(itemNames(), (std::vector<std::string>{"Logo", "Badge"}));

	// Undoing "Badge" removes a created source, and its item follows on a later tick. Undoing
	// "Logo" takes away just the item, so that result is checked without polling.
	window->UndoStack().undo();
	EXPECT_TRUE(eventually([&] { return itemNames() == std::vector<std::string>{"Logo"}; }));
	window->UndoStack().undo();
	EXPECT_TRUE(itemNames().empty());
	OBSSourceAutoRelease logo = obs_get_source_by_name("Logo");
	EXPECT_TRUE(logo && !obs_source_removed(logo)) << "undoing an existing add keeps the source";

	window->UndoStack().redo();
	EXPECT_EQ(itemNames(), std::vector<std::string>{"Logo"});
	window->UndoStack().redo();
	EXPECT_EQ(itemNames(), (std::vector<std::string>{"Logo", "Badge"}));
}

TEST_F(SourceSelectTest, UndoOfAnExistingAddRemovesThatItemAfterLaterChanges)
{
	makeSource(k_image, "Logo");
	obs_source_t *other = makeSource(k_image, "Other");
	obs_scene_add(scene, other);

	// The order develops as Other; then Other, Logo after the dialog; Logo, Other after the move
	// to the bottom; and Logo, Other, Other after the last add. Undo can't go by position or by
	// the newest item: it must find the item that was added.
	int64_t addedId = 0;
	{
		auto dialog = openDialog(k_image);
		chooseExisting(*dialog, "Logo");
		pressOk(*dialog);
		ASSERT_EQ(dialog->result(), 1);
	}
	{
		OBSSourceAutoRelease logo = obs_get_source_by_name("Logo");
		OBSSceneItemAutoRelease item = obs_scene_sceneitem_from_source(scene, logo);
		ASSERT_TRUE(item);
		addedId = obs_sceneitem_get_id(item);
		// A reorder, then an add the undo stack does not know of.
		obs_sceneitem_set_order(item, OBS_ORDER_MOVE_BOTTOM);
	}
	obs_scene_add(scene, other);
	ASSERT_EQ(itemNames(), (std::vector<std::string>{"Logo", "Other", "Other"}));

	window->UndoStack().undo();
	EXPECT_EQ(itemNames(), (std::vector<std::string>{"Other", "Other"}));

	window->UndoStack().redo();
	OBSSourceAutoRelease logo = obs_get_source_by_name("Logo");
	OBSSceneItemAutoRelease item = obs_scene_sceneitem_from_source(scene, logo);
	ASSERT_TRUE(item);
	// Redo gives the item its recorded id again, which is still free in this scene.
	EXPECT_EQ(obs_sceneitem_get_id(item), addedId);
}

TEST_F(SourceSelectTest, UndoOfACreatedSourceRemovesItAfterARenameAndANameTaken)
{
	{
		auto dialog = openDialog(k_image);
		dialog->sourceName->setText(QStringLiteral("Image"));
		pressOk(*dialog);
		ASSERT_EQ(dialog->result(), 1);
		// From here on the recorded name no longer leads to the source that was added; another
		// source takes the name next. Undo has to follow the source itself.
		obs_source_set_name(dialog->newSource, "Renamed");
	}
	obs_source_t *usurper = makeSource(k_image, "Image");
	obs_scene_add(scene, usurper);

	window->UndoStack().undo();
	EXPECT_FALSE(obs_source_removed(usurper)) << "the source that took the name is not the one added";
	EXPECT_TRUE(eventually([&] { return itemNames() == std::vector<std::string>{"Image"}; }));
	OBSSourceAutoRelease renamed = obs_get_source_by_name("Renamed");
	EXPECT_TRUE(!renamed || obs_source_removed(renamed));
}

TEST_F(SourceSelectTest, RedoKeepsTheNewIdWhenTheRecordedOneIsTaken)
{
	makeSource(k_image, "Logo");
	{
		auto dialog = openDialog(k_image);
		chooseExisting(*dialog, "Logo");
		pressOk(*dialog);
	}
	OBSSourceAutoRelease logo = obs_get_source_by_name("Logo");
	// The recorded id, read in a scope of its own so that no item reference outlives the undo.
	int64_t firstId = 0;
	{
		OBSSceneItemAutoRelease item = obs_scene_sceneitem_from_source(scene, logo);
		ASSERT_TRUE(item);
		firstId = obs_sceneitem_get_id(item);
	}
	window->UndoStack().undo();
	ASSERT_TRUE(itemNames().empty());

	// Something else now answers to the recorded id.
	obs_source_t *squatter = makeSource(k_image, "Squatter");
	// The scene owns this item; the pointer is borrowed and stays good while the item is in the
	// scene.
	obs_sceneitem_t *taken = obs_scene_add(scene, squatter);
	obs_sceneitem_set_id(taken, firstId);

	// Ids must stay unique within a scene, so the restored item keeps the id it got when it was
	// added and the squatter keeps firstId.
	window->UndoStack().redo();
	OBSSceneItemAutoRelease item = obs_scene_sceneitem_from_source(scene, logo);
	ASSERT_TRUE(item);
	EXPECT_NE(obs_sceneitem_get_id(item), firstId);
	EXPECT_EQ(obs_sceneitem_get_id(taken), firstId);

	// This undo has to use the item's new id. Going by the recorded one would remove "Squatter"
	// instead.
	window->UndoStack().undo();
	EXPECT_EQ(itemNames(), std::vector<std::string>{"Squatter"});
}

TEST_F(SourceSelectTest, OverlayTypesGetTheirDefaultPlacement)
{
	// Canvas 1920 x 1080, sources 400 x 200.
	const struct {
		const char *id;
		QSize preview;
		uint32_t alignment;
		// With centre alignment the position is the canvas centre, 960 x 540. With left and top
		// alignment it is the corner: at scale 420 / 400 = 1.05 the source measures 420 x 210, so
		// x = (1920 - 420) / 2 = 750 and y = (1080 - 210) / 2 = 435. An empty preview gives no
		// ratio to scale by, so the scale stays 1.
		float x, y, scaleX, scaleY;
	} cases[] = {
		{"velto_chatv2_source", {960, 540}, OBS_ALIGN_LEFT | OBS_ALIGN_TOP, 760, 440, 1, 1},
		// 210 of 960 preview pixels are 420 of 1920 canvas pixels.
		{"velto_audio_visualizer_source", {960, 540}, OBS_ALIGN_LEFT | OBS_ALIGN_TOP, 750, 435, 1.05f, 1.05f},
		{"velto_audio_visualizer_source", {0, 0}, OBS_ALIGN_LEFT | OBS_ALIGN_TOP, 760, 440, 1, 1},
		{"velto_mobile", {960, 540}, OBS_ALIGN_CENTER, 960, 540, 1, 1},
		{"velto_timer_source", {960, 540}, OBS_ALIGN_CENTER, 960, 540, 1, 1},
		{"velto_viewer_count_source", {960, 540}, OBS_ALIGN_CENTER, 960, 540, 1, 1},
		{"velto_text_motion_source", {960, 540}, OBS_ALIGN_CENTER, 960, 540, 1, 1},
		{"velto_zibbo_sponsor", {960, 540}, OBS_ALIGN_CENTER, 960, 540, 1, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.id);
		OBSSourceAutoRelease source = obs_source_create(c.id, "placed", nullptr, nullptr);
		SourceAddRecord record;
		record.source = source;
		set_default_placement(record, c.id, c.preview);
		EXPECT_TRUE(record.useOwnTransform);
		EXPECT_EQ(record.ownTransform.alignment, c.alignment);
		EXPECT_FLOAT_EQ(record.ownTransform.pos.x, c.x);
		EXPECT_FLOAT_EQ(record.ownTransform.pos.y, c.y);
		EXPECT_FLOAT_EQ(record.ownTransform.scale.x, c.scaleX);
		EXPECT_FLOAT_EQ(record.ownTransform.scale.y, c.scaleY);
		obs_source_remove(source);
	}

	// A type without a default placement leaves the record's transform switched off.
	OBSSourceAutoRelease plain = obs_source_create(k_image, "plain", nullptr, nullptr);
	SourceAddRecord record;
	record.source = plain;
	set_default_placement(record, k_image, {960, 540});
	EXPECT_FALSE(record.useOwnTransform);
	obs_source_remove(plain);
}

TEST_F(SourceSelectTest, ANewTimerLandsCentredAndAPastedTransformWins)
{
	{
		auto dialog = openDialog("velto_timer_source");
		// Accepts the proposed name unchanged.
		pressOk(*dialog);
		ASSERT_EQ(dialog->result(), 1);
		OBSSceneItemAutoRelease item = obs_scene_sceneitem_from_source(scene, dialog->newSource);
		ASSERT_TRUE(item);
		obs_transform_info info = {};
		obs_sceneitem_get_info2(item, &info);
		EXPECT_EQ(info.alignment, uint32_t(OBS_ALIGN_CENTER));
		EXPECT_FLOAT_EQ(info.pos.x, 960);
		EXPECT_FLOAT_EQ(info.pos.y, 540);
		// Takes a reference of its own, so the timer outlives the dialog for the paste below and
		// TearDown removes it.
		keep.push_back(obs_source_get_ref(dialog->newSource));
	}

	obs_source_t *timer = keep.back();
	CopiedSourceRecord copied;
	copied.weakSource = obs_source_get_weak_source(timer);
	copied.visible = false;
	// Differs from the timer's default placement in position, scale and alignment, so the checks
	// can tell which of the two was applied. The crop values are left, top, right and bottom,
	// which makes the right one 3.
	copied.transform = {{10, 20}, 0, {2, 2}, OBS_ALIGN_LEFT | OBS_ALIGN_TOP, OBS_BOUNDS_NONE, 0, {0, 0}};
	copied.crop = {1, 2, 3, 4};
	// With false the same source is added a second time; the duplicate test passes true to get a
	// copy.
	paste_copied_source(window.get(), copied, false);

	const std::vector<std::string> names = itemNames();
	ASSERT_EQ(names.size(), 2u);
	// Items enumerate bottom first: the paste is on top.
	OBSSceneItemAutoRelease pasted;
	obs_scene_enum_items(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *data) {
			// Enumerated items are borrowed, so each gets a reference before the wrapper takes it
			// over. Every assignment releases the item before it, and the last one, on top,
			// remains.
			obs_sceneitem_addref(item);
			*static_cast<OBSSceneItemAutoRelease *>(data) = item;
			return true;
		},
		&pasted);
	obs_transform_info info = {};
	obs_sceneitem_get_info2(pasted, &info);
	EXPECT_FLOAT_EQ(info.pos.x, 10);
	EXPECT_FLOAT_EQ(info.scale.x, 2);
	EXPECT_EQ(info.alignment, uint32_t(OBS_ALIGN_LEFT | OBS_ALIGN_TOP));
	obs_sceneitem_crop crop = {};
	obs_sceneitem_get_crop(pasted, &crop);
	EXPECT_EQ(crop.right, 3);
	EXPECT_FALSE(obs_sceneitem_visible(pasted));
}

// A virtual background goes under the scene's sources, not over them (where
// it hid them all), and a redo of its add puts it there again.
TEST_F(SourceSelectTest, AVirtualBackgroundGoesUnderTheScenesSources)
{
	// These two stack in the order they are added, with "Logo" on top.
	for (const char *name : {"Camera", "Logo"}) {
		auto dialog = openDialog(k_image);
		dialog->sourceName->setText(QString::fromLatin1(name));
		pressOk(*dialog);
		ASSERT_EQ(dialog->result(), 1);
	}
	{
		// Added last, yet expected first in the bottom-first list.
		auto dialog = openDialog(k_background);
		dialog->sourceName->setText(QStringLiteral("Studio wall"));
		pressOk(*dialog);
		ASSERT_EQ(dialog->result(), 1);
	}
	// Items enumerate bottom first.
	const std::vector<std::string> order{"Studio wall", "Camera", "Logo"};
	EXPECT_EQ(itemNames(), order);
	window->UndoStack().undo();
	// The background was created by the dialog, so its item goes only on a later tick.
	EXPECT_TRUE(eventually([&] { return itemNames() == std::vector<std::string>{"Camera", "Logo"}; }));
	window->UndoStack().redo();
	EXPECT_EQ(itemNames(), order);
}

TEST_F(SourceSelectTest, DuplicateNamesCountOnFromTwo)
{
	// A free name is returned unchanged. Otherwise counting starts at 2 and stops at the first
	// free number, so "Camera" and "Camera 3" give "Camera 2".
	const struct {
		std::vector<const char *> present;
		const char *name;
		const char *expected;
	} cases[] = {
		{{}, "Camera", "Camera"},
		{{"Camera"}, "Camera", "Camera 2"},
		{{"Camera", "Camera 2"}, "Camera", "Camera 3"},
		{{"Camera", "Camera 3"}, "Camera", "Camera 2"},
	};
	for (const auto &c : cases) {
		std::vector<obs_source_t *> made;
		for (const char *name : c.present)
			made.push_back(obs_source_create(k_image, name, nullptr, nullptr));
		char *unique = unique_duplicate_name(c.name, "%s %d");
		EXPECT_STREQ(unique, c.expected);
		// The name comes from libobs' allocator and belongs to the caller.
		bfree(unique);
		for (obs_source_t *source : made) {
			obs_source_remove(source);
			obs_source_release(source);
		}
	}
}

TEST_F(SourceSelectTest, PasteDuplicateMakesANewlyNamedCopy)
{
	obs_source_t *camera = makeSource(k_image, "Camera");
	// Takes the first number, so the copy has to become "Camera 3".
	makeSource(k_image, "Camera 2");
	CopiedSourceRecord copied;
	copied.weakSource = obs_source_get_weak_source(camera);
	copied.transform.scale = {1, 1};
	paste_copied_source(window.get(), copied, true);

	EXPECT_EQ(itemNames(), std::vector<std::string>{"Camera 3"});
	OBSSourceAutoRelease copy = obs_get_source_by_name("Camera 3");
	ASSERT_TRUE(copy);
	EXPECT_NE(copy.Get(), camera);
	// Hands the copy to TearDown, which removes it so that its name doesn't linger into later
	// tests.
	keep.push_back(obs_source_get_ref(copy));

	// A copied source that is gone adds nothing.
	obs_source_t *gone = obs_source_create(k_image, "Gone", nullptr, nullptr);
	CopiedSourceRecord stale;
	// Taken while the source is still alive. After the removal and the release of the last
	// reference it no longer leads to a source, and the paste must leave the scene as it was.
	stale.weakSource = obs_source_get_weak_source(gone);
	obs_source_remove(gone);
	obs_source_release(gone);
	paste_copied_source(window.get(), stale, false);
	EXPECT_EQ(itemNames(), std::vector<std::string>{"Camera 3"});
}

TEST_F(SourceSelectTest, TheSourcesListsAddOpensTheSourceTypeDialog)
{
	auto *list = window->findChild<SourceTree *>(QStringLiteral("sources"));
	ASSERT_TRUE(list);
	// The menu is returned to the caller, who owns it, and it is never shown: its action is
	// triggered directly.
	std::unique_ptr<QMenu> menu(window->BuildSourceContextMenu(-1, false, list, false));
	QAction *add = nullptr;
	for (QAction *action : menu->actions())
		if (action->text() == lookup_text("Add.Source"))
			add = action;
	ASSERT_TRUE(add) << "the list's right-click menu offers Add";

	QString shown;
	// Must be queued before the trigger, which opens a modal dialog and doesn't return until that
	// closes. The timer fires inside the dialog's own event loop, notes its class and rejects it.
	// If no modal dialog is open by then, the name stays empty and the check below fails.
	QTimer::singleShot(0, [&shown] {
		if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
			shown = QString::fromLatin1(dialog->metaObject()->className());
			dialog->reject();
		}
	});
	add->trigger();
	EXPECT_EQ(shown, QStringLiteral("VTOAddSourceView"));
	EXPECT_TRUE(itemNames().empty()) << "a cancelled choice adds nothing";
}

} // namespace
