// The scenes panel as the user works it: display methods and the thumbnail
// timer, clicks that switch, the delete button and renaming in place, on the
// real engine with the main window's own list.

#include "collection-fixture.hpp"
#include "scene/VTOFloatScrollBarScrollArea.h"
#include "scene/VTOSceneDataManager.h"
#include "scene/VTOSceneDisplay.h"
#include "scene/VTOSceneListView.h"
#include "scene/VTOScrollAreaContent.h"

#include "main/VTOBasic.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <obs-frontend-api.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// One request as the alert handler saw it, kept by value so that a test can check it after the
// alert is over.
struct Alert {
	QString kind;
	QString message;
};

// Main window with two additions for the tests: startup can be ended from outside, and the target
// of each transition start is recorded before the base class handles it.
class ListWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
	// Addresses only: a reference would keep deleted scenes alive.
	std::vector<const obs_source_t *> targets;

protected:
	bool StartTransition(obs_source_t *transition, obs_transition_mode mode, uint32_t duration,
			     obs_source_t *target) override
	{
		// Recorded before the base class is called, so the count includes starts that it turns
		// down.
		targets.emplace_back(target);
		return OBSBasic::StartTransition(transition, mode, duration, target);
	}
};

// Runs one round of queued work: events already posted first, then whatever the event loop has
// ready. It does not wait, so results that depend on the graphics thread need waitUntil instead.
void drain()
{
	QCoreApplication::sendPostedEvents();
	QCoreApplication::processEvents();
}

bool transitionRunning()
{
	// The getter returns a new reference, which the auto-release gives back; without it each poll
	// would leak one.
	OBSSourceAutoRelease transition = obs_get_output_source(0);
	const float t = obs_transition_get_time(transition);
	// Both ends are excluded: a time of 0.25 counts as running, exactly 0 or 1 does not.
	return t > 0.0f && t < 1.0f;
}

// Puts a real window with its scene list on screen and works it through clicks, tile signals and
// direct calls. Results are read back from the registry, the tiles, libobs and the recorded
// alerts. Tests share the strong references in scenes, the alerts list and the answer that the
// alert handler returns.
class SceneListViewTest : public CollectionTest {
protected:
	void SetUp() override
	{
		CollectionTest::SetUp();
		// A fatal assertion in the base SetUp leaves that function alone, so the failure has to be
		// checked here before the window is built.
		if (HasFatalFailure())
			return;
		auto *made = new ListWindow;
		// The fixture owns the window from here on. It is installed before startWindow, which
		// reaches it through window().
		main.reset(made);
		made->InitOBSCallbacks();
		made->endStartup();
		startWindow();
	}

	void TearDown() override
	{
		// The handler captures this fixture, so it is removed before anything is torn down. The
		// scene references go next, ahead of the base class's own clean-up.
		vto::alerts::clearHandler();
		scenes.clear();
		CollectionTest::TearDown();
	}

	// Second half of the set-up, shared with the derived fixture, which installs another window
	// class first. It needs the window in place and its startup ended.
	void startWindow()
	{
		window().CreateDefaultTransitions();
		ASSERT_NE(window().DefaultCutTransition(), nullptr);
		// With a cut there is no fade to wait for, so tests can check the current scene right
		// after a switch. The fade test sets its own transition.
		list()->SetTransition(window().DefaultCutTransition());
		window().resize(800, 600);
		for (QWidget *widget = list(); widget; widget = widget->parentWidget())
			widget->show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return list()->isVisible(); }, 5s));
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back({request.kind, request.message});
			// Reads answer when the alert comes up, so a test can change the reply halfway
			// through.
			return int(answer);
		});
	}

	VTOSceneListView *list() { return qobject_cast<VTOSceneListView *>(window().SceneList()); }
	static VTOSceneDataManager *manager() { return VTOSceneDataManager::instance(); }

	// Makes S0, S1 and so on, each with one colour source, and waits until every entry has its
	// tile. The wait compares the whole registry with count, so it has to be empty beforehand.
	void makeScenes(int count)
	{
		for (int i = 0; i < count; ++i) {
			const std::string name = "S" + std::to_string(i);
			OBSSceneAutoRelease scene = obs_scene_create(name.c_str());
			OBSSourceAutoRelease fill = colorSource(("fill " + name).c_str());
			obs_scene_add(scene, fill);
			// Keeps a strong reference, since the creation reference ends with this turn of the
			// loop.
			scenes.emplace_back(obs_scene_get_source(scene));
		}
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				// An empty registry passes this loop, so the count below is what keeps the wait
				// from ending too early.
				for (const SceneEntry &entry : manager()->getSceneItems())
					if (!entry.view)
						return false;
				return manager()->getSceneCount() == count;
			},
			5s));
	}

	// By place in the list, which must be in range. The result is null while the entry has no tile
	// yet.
	VTOSceneItemView *tile(int index) { return manager()->getSceneItems().at(index).view; }
	VTOSceneItemView *tile(const char *name) { return manager()->findScene(QString::fromUtf8(name)); }
	static bool renders(VTOSceneItemView *item) { return item->Display()->GetRenderFlag(); }
	std::string currentName() { return sceneNameOf(obs_scene_get_source(window().GetCurrentScene())); }
	// Gives an empty string when no tile is current, so a comparison fails with readable text
	// instead of a null access.
	QString currentTile()
	{
		VTOSceneItemView *current = list()->GetCurrentItem();
		return current ? current->getName() : QString();
	}

	// Strong references: a scene listed here stays alive, so tests that need one to go away clear
	// this first.
	std::vector<OBSSource> scenes;
	std::vector<Alert> alerts;
	// The removal question offers OK and Cancel.
	QDialogButtonBox::StandardButton answer = QDialogButtonBox::Ok;
};

TEST_F(SceneListViewTest, GridAndTextShowEveryTileAndRealTimeDrawsOnlyTheFirstTenLive)
{
	makeScenes(12);
	list()->setSceneDisplayMethod(DisplayMethodRealTime);
	EXPECT_EQ(list()->sceneDisplayMethod(), DisplayMethodRealTime);
	for (int i = 0; i < 12; ++i) {
		EXPECT_EQ(tile(i)->GetDisplayMethod(), DisplayMethodRealTime) << i;
		EXPECT_EQ(tile(i)->size(), QSize(112, 155)) << i;
		// With 12 scenes, tiles 0 to 9 draw live and tiles 10 and 11 do not.
		EXPECT_EQ(renders(tile(i)), i < 10) << i;
	}

	list()->setSceneDisplayMethod(DisplayMethodText);
	for (int i = 0; i < 12; ++i) {
		EXPECT_EQ(tile(i)->GetDisplayMethod(), DisplayMethodText) << i;
		// One column of rows 40 pixels high: tile 3 sits at (0, 120).
		EXPECT_EQ(tile(i)->geometry().topLeft(), QPoint(0, i * 40)) << i;
		EXPECT_EQ(tile(i)->height(), 40) << i;
		EXPECT_FALSE(renders(tile(i))) << i;
	}

	list()->setSceneDisplayMethod(DisplayMethodThumbnail);
	for (int i = 0; i < 12; ++i)
		EXPECT_TRUE(renders(tile(i))) << i << ": thumbnails have no limit";
}

TEST_F(SceneListViewTest, TheFiveSecondThumbnailTimerRunsOnlyInThumbnailMode)
{
	// With no scenes the method is only stored.
	list()->setSceneDisplayMethod(DisplayMethodThumbnail);
	EXPECT_FALSE(list()->thumbnailTimerActive());
	// Back to text, so that the first step below is a real change of method.
	list()->setSceneDisplayMethod(DisplayMethodText);

	makeScenes(2);
	// The steps alternate, so the timer is started from rest and stopped while running. The last
	// one passes 7, none of the methods named here, straight after thumbnail mode and expects the
	// timer to keep running at its interval.
	struct Step {
		int method;
		bool running;
	} steps[] = {{DisplayMethodThumbnail, true}, {DisplayMethodText, false},     {DisplayMethodThumbnail, true},
		     {DisplayMethodRealTime, false}, {DisplayMethodThumbnail, true}, {7, true}};
	for (const Step &step : steps) {
		list()->setSceneDisplayMethod(step.method);
		EXPECT_EQ(list()->thumbnailTimerActive(), step.running) << step.method;
		if (step.running) {
			EXPECT_EQ(list()->thumbnailTimerInterval(), 5000);
		}
	}

	list()->setSceneDisplayMethod(DisplayMethodText);
	// Asks for the timer directly, which must not get round the check of the current method.
	list()->StartRefreshThumbnailTimer();
	EXPECT_FALSE(list()->thumbnailTimerActive()) << "not outside thumbnail mode";
	list()->setSceneDisplayMethod(DisplayMethodRealTime);
	list()->StartRefreshThumbnailTimer();
	EXPECT_FALSE(list()->thumbnailTimerActive());
}

TEST_F(SceneListViewTest, ALoadedCollectionGetsItsDisplaysAndTheThumbnailTimerAgain)
{
	makeScenes(2);
	list()->setSceneDisplayMethod(DisplayMethodThumbnail);
	ASSERT_TRUE(list()->thumbnailTimerActive());
	const std::string file = path("two.json");
	ASSERT_TRUE(window().Save(file.c_str()));
	// The test's references go first, so that they do not keep the old scenes alive when the same
	// names are loaded again.
	scenes.clear();
	window().ClearSceneData();
	EXPECT_FALSE(list()->thumbnailTimerActive()) << "stopped with the collection";

	window().Load(file.c_str(), false);
	EXPECT_TRUE(list()->thumbnailTimerActive());
	ASSERT_EQ(manager()->getSceneCount(), 2);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			// The entries are there when Load returns, but their tiles and displays may not be.
			// The null checks must come first, as this runs on every poll.
			return tile(0) && tile(1) && tile(0)->Display()->GetDisplay() &&
			       tile(1)->Display()->GetDisplay();
		},
		5s));
}

TEST_F(SceneListViewTest, ALoadOfManyScenesLaysOutEveryTileAndGivesDisplaysToThoseInView)
{
	// Most tiles of a long list are never on screen: their windows and
	// displays wait until the list is scrolled to them.
	list()->setSceneDisplayMethod(DisplayMethodThumbnail);
	const int count = 24;
	makeScenes(count);
	const std::string file = path("many.json");
	ASSERT_TRUE(window().Save(file.c_str()));
	scenes.clear();
	window().ClearSceneData();
	drain();

	window().Load(file.c_str(), false);
	ASSERT_EQ(manager()->getSceneCount(), count);
	// Grid cells of 112 x 155 from x = 19, 127 apart.
	const int columns = std::max(1, (list()->scrollContent()->width() - 19) / 127);
	// Cells fill row by row. With content 700 wide there are (700 - 19) / 127 = 5 columns, so tile
	// 7 is in column 2 of row 1, at (273, 155). The lower bound of 1 keeps a very narrow panel
	// from dividing by zero.
	for (int i = 0; i < count; ++i) {
		EXPECT_EQ(tile(i)->geometry(), QRect(19 + i % columns * 127, i / columns * 155, 112, 155)) << i;
		EXPECT_TRUE(renders(tile(i))) << i;
	}
	QWidget *port = list()->scrollArea()->viewport();
	// Maps the tile into viewport coordinates, so the answer follows the scroll position. A tile
	// that is partly visible counts as in view.
	auto inView = [&](int i) {
		return QRect(tile(i)->mapTo(port, QPoint(0, 0)), tile(i)->size()).intersects(port->rect());
	};
	auto pictured = [&](int i) {
		return tile(i)->Display()->GetDisplay() && tile(i)->Display()->IsDrawCallbackInstalled();
	};
	// Works out afresh at each poll which tiles are in view, so the same check serves before and
	// after scrolling.
	auto inViewPictured = [&] {
		for (int i = 0; i < count; ++i)
			if (inView(i) && !pictured(i))
				return false;
		return true;
	};
	const int last = count - 1;
	ASSERT_TRUE(inView(0));
	ASSERT_FALSE(inView(last)) << "the list is longer than the panel";
	EXPECT_TRUE(vto::test::waitUntil(inViewPictured, 10s));
	drain();
	EXPECT_TRUE(tile(0)->isVisible());
	EXPECT_FALSE(tile(last)->isVisible()) << "shown when first in view";
	// Qt sets this attribute when a widget has been polished, that is styled for its first show.
	// Unset, it shows that the cost has not been paid yet.
	for (QWidget *part : tile(last)->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
		EXPECT_FALSE(part->testAttribute(Qt::WA_WState_Polished)) << qPrintable(part->objectName());
	EXPECT_FALSE(tile(last)->testAttribute(Qt::WA_WState_Polished)) << "nor styled before";
	// internalWinId() only reports the native handle. winId() would create the window whose
	// absence is being checked.
	EXPECT_EQ(tile(last)->internalWinId(), 0u);
	EXPECT_EQ(tile(last)->Display()->internalWinId(), 0u);
	EXPECT_EQ(tile(last)->Display()->GetDisplay(), nullptr);

	QScrollBar *bar = list()->scrollArea()->verticalScrollBar();
	// The scroll moves the tiles within this call, as the next assertion relies on; windows and
	// displays may follow on later turns, hence the wait.
	bar->setValue(bar->maximum());
	ASSERT_TRUE(inView(last));
	EXPECT_TRUE(vto::test::waitUntil(inViewPictured, 10s));
	EXPECT_TRUE(tile(last)->isVisible());
	EXPECT_TRUE(tile(last)->testAttribute(Qt::WA_WState_Polished));
	EXPECT_NE(tile(last)->internalWinId(), 0u);
	EXPECT_NE(tile(last)->Display()->internalWinId(), 0u);
}

TEST_F(SceneListViewTest, ATileOutOfViewGetsItsRowWhenFirstShownWithWhatWasSetMeanwhile)
{
	// A tile never in view has no name or text row; what changes meanwhile
	// (its name, its badge) is in the row it gets when first shown.
	struct Case {
		DisplayMethod method;
		const char *row;
		const char *label;
		const char *editor;
	};
	// Each method has its own row and child names: the grid tile's name row, then the text list's
	// row.
	for (const Case &c : {Case{DisplayMethodThumbnail, "editWidget", "nameLabel", "nameLineEdit"},
			      Case{DisplayMethodText, "listFrame", "label", "lineEdit"}}) {
		SCOPED_TRACE(c.row);
		list()->setSceneDisplayMethod(c.method);
		// Enough tiles to overflow a window of 800 by 600: 40 text rows need 1600 pixels. In the
		// grid at most six columns fit, so 24 tiles make at least four rows of 155, or 620 pixels.
		const int count = c.method == DisplayMethodText ? 40 : 24;
		makeScenes(count);
		drain();
		const int last = count - 1;
		VTOSceneItemView *item = tile(last);
		ASSERT_FALSE(item->isVisible()) << "the list is longer than the panel";
		EXPECT_EQ(item->findChild<QFrame *>(QLatin1String(c.row)), nullptr);
		EXPECT_EQ(item->findChild<QLabel *>(QLatin1String(c.label)), nullptr);

		// The tile has no label yet, so the new name has to be kept until the row is made.
		ASSERT_TRUE(list()->RenameScene(item->getName(), QStringLiteral("Renamed")));
		// In preview, not on program, in studio mode.
		window().SetStudioModeState(true);
		window().SetCurrentScene(scenes[size_t(last)], true);
		list()->studioModeChanged();
		// The badge type is known to the tile even without a label to show it. Waiting for it here
		// means that the row made later must pick up a value set earlier.
		ASSERT_TRUE(vto::test::waitUntil([&] { return item->GetBadgeType() == SceneBadgeEdit; }, 2s));
		drain();
		ASSERT_FALSE(item->isVisible()) << "still out of view";

		QScrollBar *bar = list()->scrollArea()->verticalScrollBar();
		bar->setValue(bar->maximum());
		ASSERT_TRUE(vto::test::waitUntil([&] { return item->isVisible(); }, 5s));
		auto *row = item->findChild<QFrame *>(QLatin1String(c.row));
		auto *label = item->findChild<QLabel *>(QLatin1String(c.label));
		ASSERT_NE(row, nullptr);
		ASSERT_NE(label, nullptr);
		EXPECT_TRUE(row->isVisible());
		EXPECT_TRUE(label->isVisible());
		EXPECT_EQ(label->text(), QStringLiteral("Renamed"));
		EXPECT_EQ(label->toolTip(), QStringLiteral("Renamed"));
		// The badge label is looked up in the text row only; the grid case checks just the name.
		if (c.method == DisplayMethodText) {
			auto *badge = item->findChild<QLabel *>(QStringLiteral("label_badge"));
			ASSERT_NE(badge, nullptr);
			EXPECT_TRUE(badge->isVisible());
			EXPECT_EQ(badge->property("badge_type").toString(), QStringLiteral("edit"));
		}

		// Puts the window back for the next case, which makes scenes of the same names. Studio
		// mode ends first, and the test's references go before the scenes are cleared.
		window().SetStudioModeState(false);
		scenes.clear();
		window().ClearSceneData();
		drain();
	}
}

// A rename asked for a tile never shown (from the menu or a hotkey) opens
// its editor all the same.
TEST_F(SceneListViewTest, ARenameOfATileNeverShownMakesItsRowAndEditor)
{
	list()->setSceneDisplayMethod(DisplayMethodThumbnail);
	const int count = 24;
	makeScenes(count);
	drain();
	VTOSceneItemView *item = tile(count - 1);
	ASSERT_FALSE(item->isVisible());
	// Must build the row and its editor within the call: the checks follow without a wait, and the
	// tile was out of view just before.
	item->OnRenameOperation();
	auto *editor = item->findChild<QLineEdit *>(QStringLiteral("nameLineEdit"));
	ASSERT_NE(editor, nullptr);
	EXPECT_EQ(editor->text(), item->getName());
	ASSERT_NE(item->findChild<QLabel *>(QStringLiteral("nameLabel")), nullptr);
}

TEST_F(SceneListViewTest, ClosingTheWindowTakesDownTilesThatWereNeverInView)
{
	// Tiles out of view have no native window: the window's close must
	// take them down with those that have one.
	list()->setSceneDisplayMethod(DisplayMethodThumbnail);
	const int count = 24;
	makeScenes(count);
	// QPointer turns null when its widget is deleted, which is how the end of the tiles is seen
	// once the window is gone.
	QPointer<VTOSceneItemView> first = tile(0);
	QPointer<VTOSceneItemView> last = tile(count - 1);
	// Wait for a real display on the first tile, so that the close has to deal with both kinds:
	// tiles with a native window and tiles without.
	ASSERT_TRUE(vto::test::waitUntil([&] { return first->Display()->GetDisplay() != nullptr; }, 10s));
	ASSERT_EQ(last->internalWinId(), 0u) << "the last tile is out of view";

	window().close();
	main.reset();
	// No event loop runs beneath the test body, so deferred deletes stay queued until they are
	// asked for by type.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	EXPECT_TRUE(first.isNull());
	EXPECT_TRUE(last.isNull());
	EXPECT_EQ(manager()->getSceneCount(), 0);
}

TEST_F(SceneListViewTest, ClearingTheListTakesEveryTileDisplayDownAtOnce)
{
	// One by one, each display's end would wait for a frame that presents
	// all the others still there.
	makeScenes(3);
	list()->setSceneDisplayMethod(DisplayMethodThumbnail);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return tile(0)->Display()->GetDisplay() && tile(1)->Display()->GetDisplay() &&
			       tile(2)->Display()->GetDisplay();
		},
		10s));
	// Taken before clearing, because afterwards the registry no longer leads to the tiles.
	std::vector<QPointer<VTOSceneItemView>> tiles;
	for (int i = 0; i < 3; ++i)
		tiles.emplace_back(tile(i));
	for (const auto &item : tiles)
		ASSERT_TRUE(item->Display()->IsDrawCallbackInstalled());

	// Splits the teardown in two: displays and draw callbacks end within this call, the widgets
	// themselves are deleted later.
	manager()->clear();
	EXPECT_EQ(manager()->getSceneCount(), 0);
	for (const auto &item : tiles) {
		ASSERT_FALSE(item.isNull()) << "deleted on a later turn";
		EXPECT_EQ(item->Display()->GetDisplay(), nullptr);
		EXPECT_FALSE(item->Display()->IsDrawCallbackInstalled()) << "the scene is no longer shown by it";
	}
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	for (const auto &item : tiles)
		EXPECT_TRUE(item.isNull());
}

TEST_F(SceneListViewTest, ClearingTheListLetsGoOfTheTilesPicturesAndHidesThemBeforeTheyAreDeleted)
{
	// A picture left to the tile's deletion takes the graphics lock once a
	// tile, each waiting for a frame; a tile deleted while shown asks the X
	// server for the pointer, once for it and each of its children.
	makeScenes(3);
	list()->setSceneDisplayMethod(DisplayMethodThumbnail);
	std::vector<QPointer<VTOSceneItemView>> tiles;
	for (int i = 0; i < 3; ++i)
		tiles.emplace_back(tile(i));
	// The pictures must exist first; without them, finding none after the clear would prove
	// nothing.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return std::all_of(tiles.begin(), tiles.end(),
					   [](const auto &item) { return item->Display()->HasThumbnail(); });
		},
		10s));
	for (const auto &item : tiles)
		ASSERT_TRUE(item->isVisible());

	manager()->clear();
	for (const auto &item : tiles) {
		ASSERT_FALSE(item.isNull()) << "deleted on a later turn";
		EXPECT_FALSE(item->Display()->HasThumbnail());
		// isHidden() looks at the tile's own state, so it shows that the tile itself was hidden
		// and not merely a parent.
		EXPECT_TRUE(item->isHidden());
	}
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	for (const auto &item : tiles)
		EXPECT_TRUE(item.isNull());
}

TEST_F(SceneListViewTest, OnlyTheTileAndItsPictureHaveWindowsOfTheirOwn)
{
	// The name and text rows lie beside the picture, never over it: a window
	// of their own would only cost X round trips per tile.
	makeScenes(2);
	// Goes through all three methods on the same tiles, so rows left over from an earlier method
	// are checked as well.
	for (int method : {DisplayMethodThumbnail, DisplayMethodText, DisplayMethodRealTime}) {
		list()->setSceneDisplayMethod(method);
		drain();
		for (int i = 0; i < 2; ++i) {
			VTOSceneItemView *item = tile(i);
			EXPECT_NE(item->internalWinId(), 0u) << method;
			EXPECT_NE(item->Display()->internalWinId(), 0u) << method;
			// Text mode uses listFrame, and both picture methods share editWidget. The current
			// method's row has to exist; the other may still be missing.
			const char *own = method == DisplayMethodText ? "listFrame" : "editWidget";
			for (const char *row : {"editWidget", "listFrame"}) {
				auto *frame = item->findChild<QFrame *>(QString::fromLatin1(row));
				// The other method's row comes with the first switch to it.
				if (!frame && std::strcmp(row, own) != 0)
					continue;
				ASSERT_NE(frame, nullptr) << row;
				// A handle of 0 means that the row has no native window and is painted into the
				// tile's.
				EXPECT_EQ(frame->internalWinId(), 0u) << row << " in method " << method;
			}
		}
	}
	EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings))
		<< "the rest of the program keeps Qt's rule";
}

TEST_F(SceneListViewTest, AClickSwitchesToTheTilesSceneAndAClickOnTheCurrentOneDoesNothing)
{
	makeScenes(3);
	window().SetCurrentScene(scenes[0], true);
	drain();
	// Valid because this fixture's SetUp installed a ListWindow; the derived fixture installs
	// another class.
	auto &win = static_cast<ListWindow &>(window());
	// Forgets any transition started by the SetCurrentScene above, so the counts below start at
	// the click.
	win.targets.clear();

	QTest::mouseClick(tile("S2"), Qt::LeftButton);
	EXPECT_EQ(currentName(), "S2");
	EXPECT_EQ(currentTile(), "S2");
	ASSERT_EQ(win.targets.size(), 1u);
	// Compares addresses only. The scenes list keeps S2 alive, so its address cannot have been
	// reused.
	EXPECT_EQ(win.targets[0], scenes[2].Get());

	drain();
	QTest::mouseClick(tile("S2"), Qt::LeftButton);
	drain();
	EXPECT_EQ(win.targets.size(), 1u) << "no second transition";
	EXPECT_EQ(currentName(), "S2");
}

TEST_F(SceneListViewTest, AClickDuringAFadeCutsItShortAndSwitchesOnTheNextTurn)
{
	makeScenes(3);
	// Eight seconds outlast the seven-second wait below, so the second click lands while the fade
	// is still running.
	list()->setTransitionDuration(8000);
	list()->SetTransition(window().DefaultFadeTransition());
	window().SetCurrentScene(scenes[0], true);
	QTest::mouseClick(tile("S1"), Qt::LeftButton);
	// The fade starts on the engine's next frames, late on a busy machine;
	// it lasts longer than this bound.
	ASSERT_TRUE(vto::test::waitUntil(transitionRunning, 7s));

	QTest::mouseClick(tile("S2"), Qt::LeftButton);
	EXPECT_EQ(currentName(), "S1") << "not during the click";
	// The switch to S2 is queued by the click and takes place on this turn.
	drain();
	EXPECT_EQ(currentName(), "S2");
	EXPECT_EQ(currentTile(), "S2");
}

TEST_F(SceneListViewTest, DeletingTheCurrentSceneMakesItsNeighbourCurrentAndSavesTheCollection)
{
	const struct Case {
		int current;
		int deleted;
		const char *after;
	} cases[] = {
		{1, 1, "S2"}, // the next one
		{2, 2, "S1"}, // the last: the one before it
		{1, 0, "S1"}, // another scene: the current one stays
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.deleted);
		makeScenes(3);
		const std::string file = path("deleted.json");
		// The save is detected by the file's existence, so a file left by the case before would
		// end that wait too soon.
		QFile::remove(QString::fromStdString(file));
		window().SetCollectionFilePath(file);
		window().SetCurrentScene(scenes[size_t(c.current)], true);
		drain();
		// Nothing of the test's may keep the deleted scene alive.
		scenes.clear();
		const std::string name = "S" + std::to_string(c.deleted);

		VTOSceneItemView *doomed = tile(c.deleted);
		// Emits the tile's signal directly, in place of a click on its button. The handler
		// installed in startWindow answers the question with OK.
		emit doomed->DeleteButtonClicked(doomed);
		ASSERT_TRUE(vto::test::waitUntil([&] { return manager()->getSceneCount() == 2; }, 5s));
		EXPECT_EQ(currentName(), c.after);
		EXPECT_EQ(currentTile(), c.after);
		ASSERT_TRUE(vto::test::waitUntil([&] { return QFile::exists(QString::fromStdString(file)); }, 2s))
			<< "saved";
		const nlohmann::json saved = readJson(file);
		EXPECT_EQ(saved.value("current_scene", ""), c.after);
		std::vector<std::string> order;
		for (const auto &entry : saved["scene_order"])
			order.push_back(entry.value("name", ""));
		std::vector<std::string> expected = {"S0", "S1", "S2"};
		// Removing index 1 leaves S0 and S2: the saved order has to close the gap and keep the
		// rest as it was.
		expected.erase(expected.begin() + c.deleted);
		EXPECT_EQ(order, expected);

		// Undo puts it back where it was, as the current scene, once libobs
		// has let the old one go.
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return !OBSSourceAutoRelease(obs_get_source_by_name(name.c_str())); }, 5s));
		// Undo makes a scene of the same name, which is why the wait above has to see that name
		// free first. The lookup there releases its own reference on each poll, or it would keep
		// the scene alive itself.
		window().UndoStack().undo();
		ASSERT_TRUE(vto::test::waitUntil([&] { return manager()->getSceneCount() == 3; }, 5s));
		EXPECT_EQ(manager()->getSceneItems().at(c.deleted).name, QString::fromStdString(name));
		// Holds for the third case too: S0 was not current when it was deleted, yet undo makes it
		// current.
		EXPECT_EQ(currentName(), name);

		// The next case makes scenes of the same names: these must be gone,
		// also from the program.
		for (const OBSSource &scene : manager()->sceneSources())
			obs_source_remove(scene);
		OBSSourceAutoRelease transition = obs_get_output_source(0);
		// The program's transition holds a reference to its scene; setting it to null lets that
		// scene go.
		obs_transition_set(transition, nullptr);
		// Emptied so that no step of this case can be undone in the next one.
		window().UndoStack().clear();
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				for (const char *gone : {"S0", "S1", "S2"})
					if (OBSSourceAutoRelease(obs_get_source_by_name(gone)))
						return false;
				return manager()->getSceneCount() == 0;
			},
			5s));
	}
	// The alerts are not cleared between cases, so three cases give three questions.
	EXPECT_EQ(alerts.size(), std::size(cases)) << "each deletion asked once";
}

TEST_F(SceneListViewTest, TheOnlySceneIsNotDeletedAndARefusalKeepsTheScene)
{
	makeScenes(1);
	emit tile(0)->DeleteButtonClicked(tile(0));
	drain();
	// Not asked: an empty last scene is only reported.
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].kind, "information");
	EXPECT_EQ(manager()->getSceneCount(), 1);

	OBSSceneAutoRelease second = obs_scene_create("Second");
	ASSERT_TRUE(vto::test::waitUntil([&] { return tile("Second") != nullptr; }, 5s));
	// The handler reads this at the next alert, so only the second deletion is refused.
	answer = QDialogButtonBox::Cancel;
	emit tile(0)->DeleteButtonClicked(tile(0));
	drain();
	// A running total: the notice from before plus the question just refused.
	EXPECT_EQ(alerts.size(), 2u);
	EXPECT_EQ(manager()->getSceneCount(), 2);
	// A scene can be marked as removed while something still refers to it, so the flag is checked
	// besides the count.
	EXPECT_FALSE(obs_source_removed(scenes[0]));
}

TEST_F(SceneListViewTest, RenamingInPlaceChecksTheNameAndCleansItsBlanks)
{
	makeScenes(1);
	OBSSceneAutoRelease taken = obs_scene_create("Taken");
	ASSERT_TRUE(vto::test::waitUntil([&] { return tile("Taken") != nullptr; }, 5s));
	obs_source_set_name(scenes[0], "Stage");
	ASSERT_TRUE(vto::test::waitUntil([&] { return tile("Stage") != nullptr; }, 2s));
	QSignalSpy finished(list(), &VTOSceneListView::SceneRenameFinished);

	// Covers an unchanged name, one already taken, blanks only, nothing at all, and a name to
	// clean up. In the last, the outer blanks go and the run of space, tab and spaces between the
	// words becomes one space.
	const struct Case {
		const char *typed;
		const char *name;
		const char *alert; // null: none
	} cases[] = {
		{"Stage", "Stage", nullptr},
		{"Taken", "Stage", "NameExists.Text"},
		{"   ", "Stage", "NoNameEntered.Text"},
		{"", "Stage", "NoNameEntered.Text"},
		{"  Main \t  Stage  ", "Main Stage", nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.typed);
		alerts.clear();
		// Finds the tile by the scene's present name, so a refused edit that left the list out of
		// step would already fail here.
		VTOSceneItemView *item =
			list()->findItemsByName(QString::fromUtf8(obs_source_get_name(scenes[0]))).at(0);
		// Puts the typed text on the tile, as finishing the editor would. The checks below then
		// show that a refused name is replaced by the scene's own.
		item->SetName(QString::fromUtf8(c.typed));
		emit item->FinishingEditName(QString::fromUtf8(c.typed), item);
		drain();
		EXPECT_STREQ(obs_source_get_name(scenes[0]), c.name);
		EXPECT_EQ(item->getName(), c.name) << "the tile shows the scene's name";
		EXPECT_EQ(manager()->getSceneItems().at(0).name, c.name);
		if (c.alert) {
			ASSERT_EQ(alerts.size(), 1u);
			EXPECT_EQ(alerts[0].kind, "warning");
			EXPECT_EQ(alerts[0].message, c.alert);
		} else {
			EXPECT_TRUE(alerts.empty());
		}
	}
	// Of the five edits only the last gives the scene a different name, and one signal is expected
	// in all.
	EXPECT_EQ(finished.count(), 1);
	EXPECT_STREQ(obs_source_get_name(obs_scene_get_source(taken)), "Taken");

	// One step must go straight back to Stage, as the refused and unchanged edits are not to leave
	// steps of their own.
	window().UndoStack().undo();
	EXPECT_STREQ(obs_source_get_name(scenes[0]), "Stage");
	ASSERT_TRUE(vto::test::waitUntil([&] { return tile("Stage") != nullptr; }, 2s)) << "the list follows";
	window().UndoStack().redo();
	EXPECT_STREQ(obs_source_get_name(scenes[0]), "Main Stage");
	ASSERT_TRUE(vto::test::waitUntil([&] { return tile("Main Stage") != nullptr; }, 2s));
}

TEST_F(SceneListViewTest, UndoAndRedoOfARenameFindTheSceneItselfAfterARenameElsewhere)
{
	makeScenes(1);
	obs_source_set_name(scenes[0], "Stage");
	ASSERT_TRUE(vto::test::waitUntil([&] { return tile("Stage") != nullptr; }, 2s));
	VTOSceneItemView *item = tile("Stage");
	// Goes through the list, so the rename from Stage to Main is put on the undo stack; the libobs
	// calls below bypass it.
	list()->RenameSceneItem(item, scenes[0], "Main");
	ASSERT_STREQ(obs_source_get_name(scenes[0]), "Main");

	// Outside the undo stack: the scene moves on, another source takes the name.
	obs_source_set_name(scenes[0], "Elsewhere");
	// Takes the name that the undo step recorded. A lookup by name would now find this source and
	// rename it by mistake.
	OBSSourceAutoRelease impostor = colorSource("Main");

	window().UndoStack().undo();
	EXPECT_STREQ(obs_source_get_name(scenes[0]), "Stage");
	EXPECT_STREQ(obs_source_get_name(impostor), "Main") << "another source is left alone";

	// Frees the name Main, so that redo can give it to the scene again.
	obs_source_set_name(impostor, "Impostor");
	obs_source_set_name(scenes[0], "Moved");
	// The scene is called Moved by now, a name the step never recorded, so redo has to reach it by
	// something other than its name.
	window().UndoStack().redo();
	EXPECT_STREQ(obs_source_get_name(scenes[0]), "Main");
	EXPECT_STREQ(obs_source_get_name(impostor), "Impostor");
}

TEST_F(SceneListViewTest, BadgesRefreshOnAQueuedTurnAfterAStateChange)
{
	makeScenes(2);
	window().SetCurrentScene(scenes[0], true);
	drain();
	window().SetStudioModeState(true);
	// Queues the refresh instead of doing it. The check right after sees the old badge because no
	// events have run in between.
	list()->studioModeChanged();
	EXPECT_NE(tile(0)->GetBadgeType(), SceneBadgeEdit) << "not during the call";
	ASSERT_TRUE(vto::test::waitUntil([&] { return tile(0)->GetBadgeType() == SceneBadgeEdit; }, 2s));
	window().SetStudioModeState(false);
	// Asks for a refresh after studio mode has ended, which clears the badge on a later turn.
	list()->setLiveState(false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return tile(0)->GetBadgeType() == SceneBadgeNone; }, 2s));
}

// The studio layer's real-time limit, on its own window.
class StudioWindow : public VTOBasic {
public:
	// Opens the protected call to the fixture, as ListWindow does for the plain window.
	void endStartup() { EndStartupDeferral(); }
};

class SceneDisplayLimitTest : public SceneListViewTest {
protected:
	void SetUp() override
	{
		// Calls the base fixture directly, passing over SceneListViewTest::SetUp, which would
		// install a ListWindow. The steps are otherwise the same, down to startWindow.
		CollectionTest::SetUp();
		if (HasFatalFailure())
			return;
		auto *made = new StudioWindow;
		main.reset(made);
		made->InitOBSCallbacks();
		made->endStartup();
		startWindow();
	}
	// The cast holds because SetUp put a StudioWindow in place.
	VTOBasic &studio() { return static_cast<VTOBasic &>(window()); }
	// Counts the notices since the start of the test, so the expected value grows from 0 to 1 and
	// then to 2.
	int tips() const
	{
		return int(std::count_if(alerts.begin(), alerts.end(), [](const Alert &alert) {
			return alert.message == "Scene.Realtime.Limit.Tips";
		}));
	}
};

TEST_F(SceneDisplayLimitTest, TheEleventhSceneInRealTimeSwitchesToThumbnailsOnceWithANotice)
{
	// Set while there are no scenes, so the method is in force as they arrive. Ten scenes are
	// still within the limit and raise no notice.
	studio().setSceneDisplayMethod(DisplayMethodRealTime);
	makeScenes(10);
	drain();
	EXPECT_EQ(list()->sceneDisplayMethod(), DisplayMethodRealTime);
	EXPECT_EQ(tips(), 0);

	// Made directly and not with makeScenes, whose wait would expect the registry to hold its own
	// count alone.
	OBSSceneAutoRelease eleventh = obs_scene_create("Eleventh");
	ASSERT_TRUE(vto::test::waitUntil([&] { return tips() == 1; }, 5s));
	EXPECT_EQ(list()->sceneDisplayMethod(), DisplayMethodThumbnail);
	EXPECT_TRUE(list()->thumbnailTimerActive());

	// Back to real time by hand above the limit: no second switch.
	studio().setSceneDisplayMethod(DisplayMethodRealTime);
	OBSSceneAutoRelease twelfth = obs_scene_create("Twelfth");
	// Wait for the entry and then drain, so that a second notice would have had its chance to
	// appear before the count is checked.
	ASSERT_TRUE(vto::test::waitUntil([&] { return manager()->getSceneCount() == 12; }, 5s));
	drain();
	EXPECT_EQ(tips(), 1);
	EXPECT_EQ(list()->sceneDisplayMethod(), DisplayMethodRealTime);

	// Down to ten re-arms it.
	obs_source_remove(obs_scene_get_source(twelfth));
	// From twelve down to ten. Both removals are needed, as eleven would still be above the limit.
	obs_source_remove(obs_scene_get_source(eleventh));
	ASSERT_TRUE(vto::test::waitUntil([&] { return manager()->getSceneCount() == 10; }, 5s));
	drain();
	// The eleventh scene once more: the limit is crossed from ten again, so a second switch and a
	// second notice are due.
	OBSSceneAutoRelease again = obs_scene_create("Again");
	ASSERT_TRUE(vto::test::waitUntil([&] { return tips() == 2; }, 5s));
	EXPECT_EQ(list()->sceneDisplayMethod(), DisplayMethodThumbnail);
}

} // namespace
} // namespace obsui_test
