// The frame's menu button and the popup it opens: where it opens, which
// clicks close and reopen it, what an active output disables, and the
// virtual-camera and laboratory entries it holds.

#include "menu-fixture.hpp"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "laboratory/VTOLaboratory.h"
#include "locale.hpp"
#include "shipped-texts.hpp"

#include <harness/test-env.h>
#include <harness/window-check.h>

#include <obs.hpp>

#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace std::chrono_literals;

namespace menu_test {
namespace {

using MainMenuTest = MenuTest;

// Null covers both a popup that does not exist and one that exists but is hidden, so a step can
// return false on it and be polled again. The "closed" steps ask getMainMenuPopup() itself, where
// a hidden popup would still count.
QMenu *open_popup(VTOBasic *studio)
{
	QMenu *popup = studio->getMainMenuPopup();
	return popup && popup->isVisible() ? popup : nullptr;
}

TEST_F(MainMenuTest, OpensFiveBelowTheButtonAndASecondClickClosesItWithoutReopening)
{
	start();
	QPushButton *button = frame->getMenuButton();
	ASSERT_NE(button, nullptr);
	// The last pixel row of the button is height - 1, and the popup starts five rows further down:
	// a button 30 high gives 29 + 5 = 34. Mapped to the screen, because a popup's pos() is in
	// screen coordinates.
	const QPoint expected = button->mapToGlobal(QPoint(0, button->height() - 1 + 5));
	QPoint at;
	QString name;
	QList<QAction *> entries;
	// Starts at the failing value, so a run that gets stuck before the step that clears it fails
	// this check as well.
	bool reopened = true;
	bool openedByThirdClick = false;

	EXPECT_TRUE(run({{"the first click",
			  [&] {
				  clickMenuButtonLater();
				  return true;
			  }},
			 {"the popup",
			  [&] {
				  QMenu *popup = open_popup(studio);
				  if (!popup)
					  return false;
				  // Copied out while the popup is up: by the time of the checks below it is closed
				  // and the studio returns null for it.
				  at = popup->pos();
				  name = popup->objectName();
				  entries = popup->actions();
				  // The second press lands on the button while the popup is open.
				  pressMenuButton();
				  return true;
			  }},
			 {"the popup closed by the press",
			  [&] {
				  if (studio->getMainMenuPopup())
					  return false;
				  // The release belonging to the press that closed the popup, and the event that
				  // could open it again. It is queued because a menu opened from inside a step
				  // would keep that step from returning, and the script stands still until it
				  // does.
				  QTimer::singleShot(0, frame, [this] { releaseMenuButton(); });
				  return true;
			  }},
			 {"nothing reopened",
			  [&] {
				  if (QMenu *popup = open_popup(studio)) {
					  popup->close();
					  return false;
				  }
				  // The popup being gone is not enough for the next click to open one. While the
				  // shown flag is still up a click just takes it down, as the Escape test shows,
				  // so the third click waits for the flag.
				  if (studio->isMainMenuShown())
					  return false;
				  reopened = false;
				  clickMenuButtonLater();
				  return true;
			  }},
			 {"one more click opens it",
			  [&] {
				  QMenu *popup = open_popup(studio);
				  if (!popup)
					  return false;
				  openedByThirdClick = true;
				  popup->close();
				  return true;
			  }},
			 {"closed", [&] { return studio->getMainMenuPopup() == nullptr; }}},
			30s));

	EXPECT_EQ(at, expected);
	EXPECT_EQ(name, "mainMenu");
	EXPECT_FALSE(reopened);
	EXPECT_TRUE(openedByThirdClick);
	// The form's menus first; then the virtual camera, the laboratory, log-out and exit.
	ASSERT_GE(entries.size(), 4);
	// The number of menus from the form is left open, so the entries are taken from the end: of
	// nine, those at 5 to 8. Comparing the lists also checks their order.
	const QList<QAction *> last = entries.mid(entries.size() - 4);
	EXPECT_EQ(last, (QList<QAction *>{studio->getVirtualCamMenu()->menuAction(), studio->getLabAction(),
					  studio->getLogoutAction(), studio->getExitAction()}));
}

// Escape closes the popup with no press on the button. The click after it takes down the shown
// flag and opens nothing, and the one after that opens the popup again.
TEST_F(MainMenuTest, AfterEscapeTheFirstClickOnlyClearsAndTheSecondOpens)
{
	start();
	bool openAfterFirst = true;
	bool openedBySecond = false;
	EXPECT_TRUE(run({{"the click",
			  [&] {
				  clickMenuButtonLater();
				  return true;
			  }},
			 {"the popup, left with Escape",
			  [&] {
				  QMenu *popup = open_popup(studio);
				  if (!popup)
					  return false;
				  // Sent straight to the popup, so it does not depend on which window has the
				  // keyboard focus.
				  QTest::keyClick(popup, Qt::Key_Escape);
				  return true;
			  }},
			 {"closed from the keyboard",
			  [&] {
				  if (studio->getMainMenuPopup())
					  return false;
				  clickMenuButtonLater();
				  return true;
			  }},
			 {"the first click handled",
			  [&] {
				  if (QMenu *popup = open_popup(studio)) {
					  popup->close();
					  return false;
				  }
				  if (studio->isMainMenuShown())
					  return false;
				  // Reached with no popup on screen and the flag down, which is the state the
				  // second click needs in order to open one.
				  openAfterFirst = false;
				  clickMenuButtonLater();
				  return true;
			  }},
			 {"the second click's popup",
			  [&] {
				  QMenu *popup = open_popup(studio);
				  if (!popup)
					  return false;
				  openedBySecond = true;
				  popup->close();
				  return true;
			  }},
			 {"closed", [&] { return studio->getMainMenuPopup() == nullptr; }}},
			30s));
	EXPECT_FALSE(openAfterFirst);
	EXPECT_TRUE(openedBySecond);
}

TEST_F(MainMenuTest, WhileLiveTheLogOutEntryAndTheProfileMenuAreDisabled)
{
	start();
	auto *profileMenu = studio->findChild<QMenu *>("profileMenu");
	ASSERT_NE(profileMenu, nullptr);
	// Live comes first, so the second pass also shows that both entries are enabled again, and the
	// output state is back to not living at the end.
	for (const bool live : {true, false}) {
		SCOPED_TRACE(live);
		VTOChannelDataAPI::instance()->setLiving(live);
		// Both start at the opposite of what is expected. With live true they start true and must
		// become false, so a pass that never reaches the popup fails.
		bool logoutEnabled = live;
		bool profileEnabled = live;
		EXPECT_TRUE(run({{"the click",
				  [&] {
					  clickMenuButtonLater();
					  return true;
				  }},
				 {"the popup",
				  [&] {
					  QMenu *popup = open_popup(studio);
					  if (!popup)
						  return false;
					  logoutEnabled = studio->getLogoutAction()->isEnabled();
					  profileEnabled = profileMenu->isEnabled();
					  // As a press elsewhere in the frame would close it.
					  studio->setMainMenuShown(false);
					  popup->close();
					  return true;
				  }},
				 {"closed", [&] { return studio->getMainMenuPopup() == nullptr; }}},
				30s));
		EXPECT_EQ(logoutEnabled, !live);
		EXPECT_EQ(profileEnabled, !live);
	}
}

// Every entry the popup shows, sub-menus included, as the user reads them.
void visible_entries(const QList<QAction *> &actions, QList<QAction *> &out)
{
	for (QAction *action : actions) {
		// Skipping comes before the descent, so a hidden sub-menu takes its whole content with it.
		// Separators are left out because they carry no text and would fail the caller's check for
		// empty entries.
		if (action->isSeparator() || !action->isVisible())
			continue;
		// A sub-menu's own entry goes in ahead of what it holds: a File menu with Exit in it gives
		// File, then Exit.
		out.append(action);
		if (QMenu *sub = action->menu())
			visible_entries(sub->actions(), out);
	}
}

TEST_F(MainMenuTest, ItShowsNoMacEntryAndNoEmptyToolsMenu)
{
	start();
	auto *tools = studio->findChild<QMenu *>("menuTools");
	ASSERT_NE(tools, nullptr);
	QAction *plugin = nullptr;
	// The pass without a tool has to come first, while the menu is still empty. The second pass
	// adds an action and expects the same menu to appear.
	for (const bool withTool : {false, true}) {
		SCOPED_TRACE(withTool);
		if (withTool)
			plugin = tools->addAction(QStringLiteral("A plug-in's tool"));
		QList<QAction *> entries;
		EXPECT_TRUE(run({{"the click",
				  [&] {
					  clickMenuButtonLater();
					  return true;
				  }},
				 {"the popup",
				  [&] {
					  QMenu *popup = open_popup(studio);
					  if (!popup)
						  return false;
					  visible_entries(popup->actions(), entries);
					  studio->setMainMenuShown(false);
					  popup->close();
					  return true;
				  }},
				 {"closed", [&] { return studio->getMainMenuPopup() == nullptr; }}},
				30s));
		ASSERT_FALSE(entries.isEmpty());
		// One comparison serves both passes: the menu's entry must be absent while withTool is
		// false and present once it is true.
		EXPECT_EQ(entries.contains(tools->menuAction()), withTool) << "a Tools menu with nothing in it";
		for (const QAction *entry : entries) {
			SCOPED_TRACE(entry->objectName().toStdString());
			EXPECT_NE(entry->objectName(), "actionShowMacPermissions");
			EXPECT_FALSE(entry->text().isEmpty());
		}
	}
	// Deleting an action also takes it off its menu, which leaves the Tools menu empty again.
	delete plugin;
}

// The help portal is another project's site: with no address of its own
// configured its entry would open nothing.
TEST_F(MainMenuTest, TheHelpPortalIsListedOnlyWithAnAddressToOpen)
{
	// The window starts with the fixture's settings, which do hold a help address. The cases swap
	// the file afterwards, so each one relies on the popup following the settings in use when it
	// opens.
	start();
	const QString folder = vto::test::makeTempDir("portal");
	// The product site stays in every case, so the help address is the one thing that differs
	// between them.
	const QByteArray site = QByteArray("[pages]\nproduct_site_url=") + k_site + "\n";
	struct Case {
		const char *name;
		QByteArray pages;
		bool listed;
	};
	// The middle case has an address, but one with the file scheme: it must be left out just like
	// a missing one.
	const Case cases[] = {
		{"not configured", site, false},
		{"not a web page", site + "obs_help_url=file:///etc/passwd\n", false},
		{"configured", site + "obs_help_url=" + k_obs_help + "\n", true},
	};
	int index = 0;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Each case writes and selects a path of its own, settings-0.ini to settings-2.ini, so no
		// lines are carried over from the case before.
		const QString settings = folder + QStringLiteral("/settings-%1.ini").arg(index++);
		ASSERT_TRUE(vto::test::writeFile(settings, c.pages));
		vto::settings::useFile(settings);
		QList<QAction *> entries;
		EXPECT_TRUE(run({{"the click",
				  [&] {
					  clickMenuButtonLater();
					  return true;
				  }},
				 {"the popup",
				  [&] {
					  QMenu *popup = open_popup(studio);
					  if (!popup)
						  return false;
					  visible_entries(popup->actions(), entries);
					  studio->setMainMenuShown(false);
					  popup->close();
					  return true;
				  }},
				 {"closed", [&] { return studio->getMainMenuPopup() == nullptr; }}},
				30s));
		ASSERT_FALSE(entries.isEmpty());
		// Found by object name, since the text depends on the language. Entries inside sub-menus
		// are searched too, as visible_entries() has already flattened them.
		const bool listed = std::any_of(entries.begin(), entries.end(), [](const QAction *entry) {
			return entry->objectName() == QLatin1String("actionRepair");
		});
		EXPECT_EQ(listed, c.listed);
	}
}

TEST_F(MainMenuTest, LaboratoryEntryShowsOneDialogAndANewOneOnceItIsDestroyed)
{
	start();
	QAction *entry = studio->getLabAction();
	ASSERT_NE(entry, nullptr);
	EXPECT_EQ(entry->text(), lookup_text("Basic.MainMenu.File.laboratory"));
	EXPECT_TRUE(studio->actions().contains(entry)) << "its shortcut works with the menu closed";

	// Counts the laboratory dialogs on screen, not those that merely exist, so a hidden one kept
	// for later adds nothing.
	const auto shown = [] {
		int count = 0;
		for (QWidget *widget : QApplication::topLevelWidgets())
			count += qobject_cast<VTOLaboratory *>(widget) && widget->isVisible();
		return count;
	};
	// The dialog is not modal, so trigger() returns while it is open and the test can go on in a
	// straight line, without a script of steps.
	entry->trigger();
	// A guarded pointer, because the dialog is deleted further down and a plain one would be left
	// dangling.
	const QPointer<QWidget> first = studio->laboratoryDialog();
	ASSERT_NE(first.data(), nullptr);
	EXPECT_EQ(first->objectName(), "VTOLaboratory");
	EXPECT_FALSE(first->isModal());
	// Hiding leaves the object alive. The next trigger must show this same dialog and not build a
	// second one beside it.
	first->hide();
	entry->trigger();
	EXPECT_EQ(studio->laboratoryDialog(), first.data());
	EXPECT_TRUE(first->isVisible()) << "brought back";
	EXPECT_EQ(shown(), 1);

	// Once the dialog is destroyed the studio must hold no stale pointer to it: it reports null,
	// and the next trigger makes a new one.
	delete first.data();
	EXPECT_EQ(studio->laboratoryDialog(), nullptr);
	entry->trigger();
	const QPointer<QWidget> second = studio->laboratoryDialog();
	ASSERT_NE(second.data(), nullptr);
	EXPECT_TRUE(second->isVisible());
	EXPECT_EQ(shown(), 1);
	delete second.data();
}

TEST_F(MainMenuTest, VirtualCameraMenuIsEnabledOnlyWhileTheCameraIsAvailable)
{
	start();
	QMenu *menu = studio->getVirtualCamMenu();
	ASSERT_NE(menu, nullptr);
	EXPECT_EQ(menu->objectName(), "camMenu");
	EXPECT_EQ(menu->title(), lookup_text("Basic.MainMenu.virtualCamera"));
	ASSERT_EQ(menu->actions().size(), 2);
	QAction *startStop = menu->actions()[0];
	EXPECT_TRUE(startStop->isCheckable());
	EXPECT_FALSE(startStop->isChecked());
	EXPECT_EQ(startStop->text(), lookup_text("Basic.Main.StartVirtualCam"));
	EXPECT_EQ(menu->actions()[1]->text(), lookup_text("Basic.Main.VirtualCamConfig"));
	// Whether a camera is available depends on the machine, so the menu is compared with the
	// studio's flag and not with a fixed value.
	EXPECT_EQ(menu->isEnabled(), studio->vcamEnabled);

	// A change of the outputs puts the entry back to what the camera does.
	startStop->setChecked(true);
	startStop->setText(QStringLiteral("stale"));
	// The check mark and text set by hand do not match a camera that is not running. The signal
	// must undo both.
	emit studio->outputStateChanged();
	// Polled for up to five seconds, so the refresh may also come from an event handled after the
	// emit has returned.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			return !startStop->isChecked() &&
			       startStop->text() == lookup_text("Basic.Main.StartVirtualCam");
		},
		5s));

	// The flag is forced both ways below and put back at the end, so that the studio closes with
	// the value it found itself.
	const bool available = studio->vcamEnabled;
	studio->vcamEnabled = false;
	studio->initVirtualCamMenu();
	EXPECT_FALSE(menu->isEnabled());
	EXPECT_EQ(menu->actions().size(), 2) << "run again, it only refreshes";
	// Outputs set up again find the device.
	studio->vcamEnabled = true;
	// Checked directly after the emit, without a wait: the menu must be enabled by the time the
	// signal returns.
	emit studio->VirtualCamEnabled();
	EXPECT_TRUE(menu->isEnabled());
	studio->vcamEnabled = available;
}

// The windows a user meets first: the main window, Docks > Stats, and the
// main window again with a chat overlay in the preview. Nothing clipped or
// overlapping, no key shown as text, no picture of one flat colour.
TEST_F(MainMenuTest, TheMainWindowItsStatisticsAndAnOverlayInThePreviewPassTheWindowCheck)
{
	// The texts the studio ships, as the window is built.
	vto::test::ShippedTexts texts;
	QCoreApplication::installTranslator(&texts);
	// Takes the translator out on every way out of the test, a failed ASSERT included. It is
	// declared after the texts and so is destroyed before them, while the reference is still
	// valid.
	struct Remove {
		vto::test::ShippedTexts &texts;
		~Remove() { QCoreApplication::removeTranslator(&texts); }
	} remove{texts};
	start();
	// A failed ASSERT inside start() leaves just that function. Without this check the test would
	// go on with a frame that may be null.
	if (HasFatalFailure())
		return;
	vto::test::WindowCheckOptions options;
	// Badges on buttons and the tips over the side bar are overlays by design.
	options.overlayNames = {"badgeNew", "logo_update"};
	// The check returns its findings as a list, so comparing with an empty one prints each finding
	// when it fails.
	EXPECT_EQ(vto::test::checkWindow(frame, options), QStringList()) << "the main window";

	auto *stats = studio->findChild<QDockWidget *>(QStringLiteral("statsDock"));
	ASSERT_NE(stats, nullptr);
	stats->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return stats->isVisible() && stats->widget(); }, 5s));
	// Gives the pending layout and paint events of the newly shown dock a turn before it is
	// examined.
	QCoreApplication::processEvents();
	EXPECT_EQ(vto::test::checkWindow(stats, options), QStringList()) << "the statistics";
	stats->hide();

	OBSSceneAutoRelease scene = studio->GetCurrentScene();
	ASSERT_TRUE(scene);
	OBSSourceAutoRelease overlay = obs_source_create("velto_chatv2_source", "Chat", nullptr, nullptr);
	ASSERT_TRUE(overlay) << "the studio's chat overlay module";
	// The scene takes its own reference to the source, while the auto-release holder drops the one
	// from creation. The returned item is borrowed from the scene and must not be released here.
	obs_sceneitem_t *item = obs_scene_add(scene, overlay);
	ASSERT_NE(item, nullptr);
	QCoreApplication::processEvents();
	EXPECT_EQ(vto::test::checkWindow(frame, options), QStringList()) << "with the overlay in the preview";
	// Takes the overlay off the scene again, which also drops the scene's reference to it.
	obs_sceneitem_remove(item);
}

} // namespace
} // namespace menu_test
