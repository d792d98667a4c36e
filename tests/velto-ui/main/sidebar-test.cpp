// The frame's side bar: its buttons, icons and stored states, the show-mode
// event and the plug-ins' request, the help menu, and the tips that point at
// the right column.

#include "startup-fixture.hpp"

#include "journal-records.hpp"

#include "GuideTips/ResolutionTips/ResolutionTipFrame.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/RUZOriravAPI.h"
#include "giphy/VTOGiphyStickerView.h"
#include "locale.hpp"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "main/VTONewIconActionWidget.h"
#include "main/VTOToastButton.h"
#include "velto-login/VTOLoginDataHandler.h"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <host-api/window-config.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/ChannelDefines.h>

#include <gtest/gtest.h>

#include <util/config-file.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

using namespace std::chrono_literals;

namespace sidebar_test {
namespace {

// The frame, with its mainViewUIChanged listeners countable.
class ProbeFrame : public VTOMainView {
public:
	// receivers is protected in QObject, so counting a signal's connections takes a subclass.
	int uiChangedListeners() const { return receivers(SIGNAL(mainViewUIChanged())); }
};

struct Heard {
	int event;
	QVariantList arguments;
};

// param is the fixture's events vector. Events are kept in the order they arrive, so tests can
// index them.
void heard_event(int event, const QVariantList &arguments, void *param)
{
	static_cast<std::vector<Heard> *>(param)->push_back({event, arguments});
}

// Builds the frame and its window on the start-up fixture and records every front-end event the
// window's API reports. Clicks on the side bar are not joined to the window here; tests that want
// a button to act connect the two themselves.
class SideBarTest : public startup_test::StartupTest {
protected:
	void SetUp() override
	{
		StartupTest::SetUp();
		initApp();
		config_t *global = app->GlobalConfig();
		// Written before the frame is made, because the buttons take their starting states from
		// these stored values.
		for (const char *section : {"GiphyStickersConfig", "SceneTemplateConfig", "DualOutputConfig"})
			config_set_bool(global, section, "showMode", true);
		frame = new ProbeFrame;
		window = new VTOBasic(frame);
		window->getApi()->vto_frontend_add_event_callback(heard_event, &events);
	}
	void TearDown() override
	{
		// The exiting flag, the tip delay and the forced channel states outlive a test. They are
		// reset here rather than at the end of the tests, so a failed ASSERT cannot leave them
		// behind.
		vto_set_app_exiting(false);
		VTOMainView::setTipCloseDelayMs(0);
		VTOChannelDataAPI::instance()->forceStatesForTesting(channel_data::LiveReady,
								     channel_data::RecordReady);
		// The callback is taken off while the window still exists, with the same function and
		// pointer it was added with.
		if (window)
			window->getApi()->vto_frontend_remove_event_callback(heard_event, &events);
		delete frame.data();
		StartupTest::TearDown();
	}
	// Finds a single tip of that name, or null. While an old tip is still closing beside a new one
	// this may be either of them.
	ResolutionTipFrame *tip(const char *name) const { return frame->findChild<ResolutionTipFrame *>(name); }
	// Takes the QPointer by reference, so the wait sees it turn null once the tip is deleted; a
	// tip that is merely hidden does not pass.
	bool gone(const QPointer<ResolutionTipFrame> &tip) const
	{
		return vto::test::waitUntil([&] { return tip.isNull(); }, 5s);
	}

	QPointer<ProbeFrame> frame;
	VTOBasic *window = nullptr;
	std::vector<Heard> events;
};

TEST_F(SideBarTest, TwelveButtonsInTheirOrderAndAreasEachDrawnFromItsIcons)
{
	// Rows stand in the order the side bar must list them. fixed picks which of the two layouts
	// holds the button, and height is the content's height beside a width of 22.
	const struct {
		int id;
		bool fixed;
		const char *toolTip;
		int height;
	} table[] = {
		{16, true, "DualOutput.Title", 22},
		{5, true, "main.rightbar.chat.tooltip", 22},
		{4, true, "Alert.Title", 22},
		{15, true, "Zorpb2b.Browser.Settings.Tooltip", 22},
		{9, false, "sidebar.virtualcamera.inactive.tips", 22},
		{13, false, "Siderbar.Cam.Deck.Title", 22},
		{14, false, "SceneTemplate.Title", 22},
		{10, false, "drawpen.view.main.button.toolTip", 22},
		{8, false, "main.velto.sticker.title", 22},
		{2, false, "main.giphy.title", 22},
		{3, false, "Bgm.Title", 22},
		{12, false, "sidebar.remotecontrol.tooltip", 25},
	};
	const QList<VTOMainView::SideBarEntry> entries = frame->getSideBarEntries();
	// The loop below indexes entries by table row, so a wrong count has to stop the test here.
	ASSERT_EQ(entries.size(), int(std::size(table)));
	auto *fixed = frame->findChild<QVBoxLayout *>("verticalLayout_fixed");
	auto *scrolled = frame->findChild<QVBoxLayout *>("verticalLayout_side_bar");
	ASSERT_TRUE(fixed && scrolled);
	frame->show();
	for (size_t i = 0; i < std::size(table); ++i) {
		const auto &c = table[i];
		SCOPED_TRACE(c.id);
		EXPECT_EQ(entries[int(i)].id, c.id);
		EXPECT_EQ(entries[int(i)].toolTip, lookup_text(c.toolTip));
		QAbstractButton *button = frame->sideBarButton(c.id);
		ASSERT_NE(button, nullptr);
		EXPECT_EQ(button->objectName(), vto_feature_id_key(c.id));
		// For id 4 the layout is searched for the toast button named alert, for the others for the
		// button itself. indexOf gives -1 when the widget is not in that layout.
		QWidget *placed =
			c.id == 4 ? static_cast<QWidget *>(frame->findChild<VTOToastButton *>("alert")) : button;
		EXPECT_GE((c.fixed ? fixed : scrolled)->indexOf(placed), 0);
		EXPECT_EQ(button->toolTip(), lookup_text(c.toolTip));
		// The style's sizes are the content's; the frame adds the button's border.
		button->ensurePolished();
		EXPECT_EQ(button->minimumSize(), button->maximumSize());
		// The border adds the same to both sides, so it drops out of the difference: 25 - 22 = 3
		// for entry 12, and 0 for the others.
		EXPECT_EQ(button->minimumSize().height() - button->minimumSize().width(), c.height - 22);

		// Every icon the style names is there.
		const QRegularExpression url(QStringLiteral("url\\(\"([^\"]+)\"\\)"));
		// Counted as well as checked, because a style sheet that named no icons would pass the
		// loop without a single test.
		int icons = 0;
		for (const auto &match : url.globalMatch(button->styleSheet())) {
			EXPECT_TRUE(QFile::exists(match.captured(1))) << match.captured(1).toStdString();
			++icons;
		}
		EXPECT_EQ(icons, 9);
		// The button is rendered and its distinct pixel values gathered; a blank one would give a
		// single colour.
		const QImage image = button->grab().toImage();
		QSet<QRgb> colours;
		for (int y = 0; y < image.height(); ++y)
			for (int x = 0; x < image.width(); ++x)
				colours.insert(image.pixel(x, y));
		EXPECT_GT(colours.size(), 1) << "the icon is drawn";
	}
	// isHidden asks for the button's own hidden state.
	EXPECT_TRUE(frame->sideBarButton(15)->isHidden()) << "until the controller shows it";
	EXPECT_EQ(frame->sideBarButtonEntries().first().id, 16);
}

TEST_F(SideBarTest, StoredShowModesStartTheButtonsExceptTemplatesAndDualOutput)
{
	// SetUp stored true for 2, 14 and 16, yet only 2 starts on. SetUp stores nothing for 3, which
	// starts off.
	const struct {
		int id;
		bool shown;
	} table[] = {{2, true}, {14, false}, {16, false}, {3, false}};
	for (const auto &c : table) {
		SCOPED_TRACE(c.id);
		EXPECT_EQ(frame->sideBarButtonShowMode(c.id), c.shown);
		// The state is held in two places, the frame's record and a property on the button, and
		// the two must agree.
		EXPECT_EQ(frame->sideBarButton(c.id)->property("showMode").toBool(), c.shown);
	}
}

TEST_F(SideBarTest, ButtonTwoOpensTheGiphyPickerOnTrendingWhateverTabItLastStored)
{
	config_t *global = app->GlobalConfig();
	// Tab 1 is stored first, so that the 2 found later can only have come from opening the picker.
	config_set_int(global, "GiphyStickersConfig", "tabIndex", 1);
	QObject::connect(frame, &VTOMainView::sideBarButtonClicked, window, &VTOBasic::OnSideBarButtonClicked);
	frame->show();
	frame->sideBarButton(2)->click();
	auto *picker = qobject_cast<VTOGiphyStickerView *>(window->giphyStickerWindow());
	ASSERT_NE(picker, nullptr);
	EXPECT_TRUE(picker->isVisible());
	// The tab may change after the click has returned, so it is waited for. Opening also
	// overwrites the stored tab, and a later choice by the user stores its own.
	ASSERT_TRUE(vto::test::waitUntil([&] { return picker->CurrentTab() == 2; }, 5s));
	EXPECT_EQ(config_get_int(global, "GiphyStickersConfig", "tabIndex"), 2);
	picker->OnTabClicked(1);
	EXPECT_EQ(config_get_int(global, "GiphyStickersConfig", "tabIndex"), 1);
	delete picker;
}

TEST_F(SideBarTest, ButtonEightOpensTheReactionPanelAndItsButtonShowsWhetherItIsOpen)
{
	QObject::connect(frame, &VTOMainView::sideBarButtonClicked, window, &VTOBasic::OnSideBarButtonClicked);
	frame->show();
	// The button toggles, so the test must start from a closed panel for the first click to open
	// it.
	ASSERT_FALSE(frame->sideBarButtonShowMode(8));
	frame->sideBarButton(8)->click();
	QWidget *panel = window->veltoStickerWindow();
	ASSERT_NE(panel, nullptr);
	EXPECT_TRUE(panel->isVisible());
	EXPECT_TRUE(frame->sideBarButtonShowMode(8));
	EXPECT_TRUE(frame->sideBarButton(8)->property("showMode").toBool());
	frame->sideBarButton(8)->click();
	// The same panel pointer is still used here: the second click hides the panel and does not
	// destroy it.
	EXPECT_FALSE(panel->isVisible());
	EXPECT_FALSE(frame->sideBarButtonShowMode(8));
	EXPECT_FALSE(frame->sideBarButton(8)->property("showMode").toBool());
	delete panel;
}

TEST_F(SideBarTest, WindowsOpenAtExitReopenAndTheAlertButtonTogglesItsListOnce)
{
	config_t *global = app->GlobalConfig();
	// With the Giphy value from SetUp this makes three windows stored as open; the browser
	// settings are stored as closed.
	config_set_bool(global, "VeltoStickersConfig", "showMode", true);
	config_set_bool(global, "BgmConfig", "showMode", true);
	config_set_bool(global, "Zrb2bBrowserSettingsConfig", "showMode", false);
	config_set_bool(global, "DualOutputConfig", "showMode", false);
	window->restoreSideBarWindowsVisible();
	for (QWidget *view :
	     {window->giphyStickerWindow(), window->veltoStickerWindow(), window->backgroundMusicWindow()}) {
		ASSERT_NE(view, nullptr);
		EXPECT_TRUE(view->isVisible()) << view->objectName().toStdString();
	}
	EXPECT_EQ(window->browserSettingsWindow(), nullptr) << "closed at exit: not made";

	// As start-up joins them: one press, one toggle.
	QObject::connect(frame, &VTOMainView::sideBarButtonClicked, window, &VTOBasic::OnSideBarButtonClicked);
	frame->show();
	// Compared with the state before the press, since an even number of toggles would end where it
	// began: from hidden, one toggle shows the list and a second would hide it again.
	const bool before = frame->alert_message_visible();
	frame->sideBarButton(4)->click();
	EXPECT_NE(frame->alert_message_visible(), before);
	for (QWidget *view :
	     {window->giphyStickerWindow(), window->veltoStickerWindow(), window->backgroundMusicWindow()})
		delete view;
}

TEST_F(SideBarTest, AShowModeChangeIsHeardAndAPlugInsRequestActsOnlyOnAChange)
{
	frame->updateSideBarButtonShowMode(4, true);
	EXPECT_TRUE(frame->sideBarButton(4)->property("showMode").toBool());
	EXPECT_TRUE(frame->sideBarButtonShowMode(4));
	// There is no button 77; the change is announced all the same, with the id and the new state
	// as arguments.
	frame->updateSideBarButtonShowMode(77, true);
	ASSERT_EQ(events.size(), 2u);
	EXPECT_EQ(events[0].event, 10);
	EXPECT_EQ(events[0].arguments, (QVariantList{4, true}));
	EXPECT_EQ(events[1].arguments, (QVariantList{77, true})) << "heard without a button too";
	vto_set_app_exiting(true);
	// While the exiting flag is set the update is dropped whole: no event is added and button 4
	// stays on.
	frame->updateSideBarButtonShowMode(4, false);
	vto_set_app_exiting(false);
	EXPECT_EQ(events.size(), 2u);
	EXPECT_TRUE(frame->sideBarButtonShowMode(4)) << "nothing while exiting";

	// Giphy starts on (stored), dual output off (forced).
	const struct {
		// Nothing handles the clicks in this test, so the states stay as they began, 2 on and 16
		// off. Asking 2 to show changes nothing and answers false; asking it to hide differs, so
		// it answers true and clicks. 16 is still off in its second row, and 999 is unknown.
		int id;
		bool shown;
		bool answer;
	} requests[] = {{2, true, false}, {2, false, true}, {16, true, true}, {16, false, false}, {999, true, false}};
	for (const auto &r : requests) {
		SCOPED_TRACE(testing::Message() << r.id << " " << r.shown);
		// A new spy for each row starts its count at zero.
		QSignalSpy clicked(frame.data(), &VTOMainView::sideBarButtonClicked);
		EXPECT_EQ(window->getApi()->vto_set_side_bar_window_shown(r.id, r.shown), r.answer);
		ASSERT_EQ(clicked.count(), r.answer ? 1 : 0);
		if (r.answer) {
			EXPECT_EQ(clicked.at(0).at(0).toInt(), r.id);
		}
	}
	// The name is matched without regard to case, and only the fixed area is searched.
	EXPECT_EQ(frame->findFixedAreaWidget("ALERT"), frame->findChild<VTOToastButton *>("alert"));
	EXPECT_EQ(frame->findFixedAreaWidget("dualoutputconfig"), frame->sideBarButton(16));
	EXPECT_EQ(frame->findFixedAreaWidget("GiphyStickersConfig"), nullptr) << "a scrolled button";
}

TEST_F(SideBarTest, TheHelpMenusUpdateEntryIsBadgedWhenOneIsThereAndOffWhileRecording)
{
	// The outputs' count asks the engine.
	ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
	// A local object shuts the engine down on every way out of the test, a failed ASSERT included.
	// Its destructor runs before TearDown, so the frame is still there at that point.
	struct Engine {
		~Engine() { vto::test::shutdownEngine(); }
	} engine;
	ASSERT_TRUE(vto::test::resetVideo(320, 180));
	QListWidget *list = frame->helpList();
	ASSERT_EQ(list->count(), 4);
	const char *keys[] = {"MainFrame.SideBar.Help.VeltoFAQ", "MainFrame.SideBar.Help.VeltoWebsite",
			      "MainFrame.SideBar.Help.ContactUs", "MainFrame.SideBar.Help.checkUpdate"};
	for (int i = 0; i < 4; ++i) {
		// Each item carries its row number as data, in the order of the keys above.
		EXPECT_EQ(list->item(i)->data(Qt::UserRole).toInt(), i);
		auto *entry = qobject_cast<VTONewIconActionWidget *>(list->itemWidget(list->item(i)));
		ASSERT_NE(entry, nullptr);
		EXPECT_EQ(entry->text(), lookup_text(keys[i]));
	}
	auto *help = frame->findChild<QPushButton *>("help");
	ASSERT_NE(help, nullptr);
	auto *update = qobject_cast<VTONewIconActionWidget *>(list->itemWidget(list->item(3)));
	// The badge follows update state 1 alone, with or without a recording. Recording alone decides
	// whether the entry is enabled, so state 1 while recording gives a badged entry that cannot be
	// chosen.
	const struct {
		int updateState;
		bool recording;
		bool badge;
	} table[] = {{1, false, true}, {2, false, false}, {1, true, true}, {3, false, false}};
	frame->show();
	for (const auto &c : table) {
		SCOPED_TRACE(testing::Message() << c.updateState << (c.recording ? " recording" : ""));
		window->setCheckUpdateResultForTesting(c.updateState);
		VTOChannelDataAPI::instance()->forceStatesForTesting(
			channel_data::LiveReady, c.recording ? channel_data::RecordStarted : channel_data::RecordReady);
		// The forced channel state must reach the output check first, otherwise the rows below
		// would prove nothing about recording.
		ASSERT_EQ(vto_is_output_actived(), c.recording);
		// The slot is called directly, without a click to check the button. It reads that state:
		// checked opens the menu, unchecked closes it.
		help->setChecked(true);
		frame->on_help_clicked();
		EXPECT_EQ(window->getCheckUpdateResult(), c.updateState);
		EXPECT_EQ(update->isBadgeVisible(), c.badge);
		EXPECT_EQ(update->hasDisabledLook(), c.recording);
		// The greyed look and the list's own flag are separate, so both are checked.
		EXPECT_EQ(bool(list->item(3)->flags() & Qt::ItemIsEnabled), !c.recording);
		ASSERT_TRUE(vto::test::waitUntil([&] { return frame->helpMenuView()->isVisible(); }, 5s));
		frame->helpMenuView()->hide();
		EXPECT_FALSE(help->isChecked()) << "closing the menu unchecks the button";
	}

	// An unchecked button only closes the menu.
	frame->on_help_clicked();
	EXPECT_FALSE(frame->helpMenuView()->isVisible());
}

// The site's pages (FAQ, web site) are listed only with a site set; each
// row is as tall as its entry, so a click on an entry's text is its own row.
TEST_F(SideBarTest, TheHelpMenuListsTheSitePagesOnlyWithASiteAndEachEntryIsItsOwnRow)
{
	ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
	struct Engine {
		// Runs on a failed ASSERT too, so that the site chosen by a case does not reach later
		// tests.
		~Engine()
		{
			vto::settings::useFile(QString());
			vto::test::shutdownEngine();
		}
	} engine;
	ASSERT_TRUE(vto::test::resetVideo(320, 180));
	auto *help = frame->findChild<QPushButton *>("help");
	ASSERT_NE(help, nullptr);
	frame->show();
	// shown holds row numbers: without a site only rows 2 and 3 remain, with one all four.
	const struct {
		const char *site;
		std::vector<int> shown;
	} cases[] = {{"", {2, 3}}, {"http://127.0.0.1:9/", {0, 1, 2, 3}}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.site);
		const QString settings = vto::test::makeTempDir("help-site") + "/service-settings.ini";
		ASSERT_TRUE(
			vto::test::writeFile(settings, QString("[pages]\nproduct_site_url=%1\n").arg(c.site).toUtf8()));
		// The settings change while the frame lives on, so the menu has to work out its rows anew
		// at each opening.
		vto::settings::useFile(settings);
		help->setChecked(true);
		frame->on_help_clicked();
		ASSERT_TRUE(vto::test::waitUntil([&] { return frame->helpMenuView()->isVisible(); }, 5s));
		QListWidget *list = frame->helpList();
		std::vector<int> shown;
		for (int row = 0; row < list->count(); ++row) {
			// Hidden items keep their place in the list, so the numbers collected are those of the
			// full menu.
			if (list->item(row)->isHidden())
				continue;
			shown.push_back(row);
			QWidget *entry = list->itemWidget(list->item(row));
			ASSERT_NE(entry, nullptr);
			// An entry taller than its row lies over the next one, which takes its clicks.
			EXPECT_TRUE(list->visualItemRect(list->item(row)).contains(entry->geometry()))
				<< row << ": " << entry->height() << " px in a row of "
				<< list->visualItemRect(list->item(row)).height();
			EXPECT_TRUE(list->viewport()->rect().contains(entry->geometry())) << row << ": cut off";
			// The middle of an entry must lead back to its own item, as a click there would.
			EXPECT_EQ(list->itemAt(entry->geometry().center()), list->item(row)) << row;
		}
		EXPECT_EQ(shown, c.shown);
		frame->helpMenuView()->hide();
	}
}

// The main menu's Help lists the site's pages as Tools its entries: only
// with something to open.
TEST_F(SideBarTest, TheMainMenusHelpListsTheSitePagesOnlyWithASite)
{
	ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
	struct Engine {
		~Engine()
		{
			vto::settings::useFile(QString());
			vto::test::shutdownEngine();
		}
	} engine;
	ASSERT_TRUE(vto::test::resetVideo(320, 180));
	frame->show();
	for (const char *site : {"", "http://127.0.0.1:9/"}) {
		SCOPED_TRACE(site);
		const QString settings = vto::test::makeTempDir("menu-site") + "/service-settings.ini";
		ASSERT_TRUE(
			vto::test::writeFile(settings, QString("[pages]\nproduct_site_url=%1\n").arg(site).toUtf8()));
		vto::settings::useFile(settings);
		bool opened = false;
		// showMainMenu runs an event loop while the menu is open, so code after the call cannot
		// close it. The timer fires inside that loop, notes that a popup appeared and closes it,
		// which lets the call return.
		QTimer close;
		close.setInterval(20);
		QObject::connect(&close, &QTimer::timeout, [&] {
			if (QWidget *popup = QApplication::activePopupWidget()) {
				opened = true;
				popup->close();
			}
		});
		close.start();
		window->showMainMenu();
		// Without a press on its button the menu takes the next call for the closing press.
		if (!opened)
			window->showMainMenu();
		close.stop();
		// Without a menu that really opened, the visibility read below could be left over from
		// before this site was set.
		ASSERT_TRUE(opened);
		for (const char *name : {"actionWebsite", "actionHelpPortal", "actionVeltoPolicy"}) {
			auto *action = window->findChild<QAction *>(name);
			ASSERT_NE(action, nullptr) << name;
			// The first character is zero only for the empty site. The popup is closed by now, so
			// this reads the action's own setting and not whether it is on screen.
			EXPECT_EQ(action->isVisible(), *site != 0) << name;
		}
		EXPECT_TRUE(window->findChild<QAction *>("actionShowAbout")->isVisible());
	}
}

TEST_F(SideBarTest, TipsTellTheirTextsAndCloseByTheirRules)
{
	// Shortens the time after which a tip closes itself; TearDown puts the delay back.
	VTOMainView::setTipCloseDelayMs(30);
	frame->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return frame->isVisible(); }, 5s));

	// The numbered name still gets the text for custom RTMP, not the one that names a platform.
	frame->showResolutionTips("Custom RTMP (2)");
	QPointer<ResolutionTipFrame> custom = tip("ResolutionTipsLabel");
	ASSERT_NE(custom, nullptr);
	EXPECT_EQ(custom->text(), lookup_text("Resolution.CustomRTMPTips"));
	// The journal starts only after the first tip was shown, so the ResolutionHoldingTime record
	// looked for below was written from here on.
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	frame->showResolutionTips("Twitch");
	// Taken at once: the new tip closes itself after the shortened delay.
	QPointer<ResolutionTipFrame> twitch;
	// The first tip may not be deleted yet, so two of the same name can exist; the new one is
	// found by leaving out the old.
	for (ResolutionTipFrame *shown : frame->findChildren<ResolutionTipFrame *>("ResolutionTipsLabel"))
		if (shown != custom)
			twitch = shown;
	ASSERT_NE(twitch, nullptr);
	EXPECT_EQ(twitch->text(), lookup_text("Resolution.ButtonTips").arg(translatePlatformName("Twitch")));
	EXPECT_TRUE(gone(custom)) << "one resolution tip at a time";
	EXPECT_TRUE(gone(twitch)) << "closes by itself";
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(), "ResolutionHoldingTime"), 0);

	frame->showStudioModeTips("Studio mode is on");
	QPointer<ResolutionTipFrame> studio = tip("StudioModeTipsLabel");
	ASSERT_NE(studio, nullptr);
	frame->showStudioModeTips(QString());
	EXPECT_TRUE(gone(studio));
	EXPECT_EQ(tip("StudioModeTipsLabel"), nullptr) << "an empty text only closes";

	QAbstractButton *camera = frame->sideBarButton(9);
	// An empty text means the camera is off: no tip, and the button offers to start it. Any other
	// text in this test shows a tip and makes the button offer to stop it.
	frame->showVirtualCameraTips(QString());
	EXPECT_EQ(camera->toolTip(), lookup_text("Basic.Main.StartVirtualCam"));
	EXPECT_EQ(tip("VirtualCameraTipsLabel"), nullptr);
	frame->showVirtualCameraTips("The camera is on");
	QPointer<ResolutionTipFrame> guide = tip("VirtualCameraTipsLabel");
	ASSERT_NE(guide, nullptr);
	EXPECT_EQ(camera->toolTip(), lookup_text("Basic.Main.StopVirtualCam"));
	EXPECT_EQ(guide->button(), camera);
	// Waits ten times the shortened delay of 30 ms, so a tip that closed itself would be gone by
	// then. Only the empty text below ends this one.
	EXPECT_FALSE(vto::test::waitUntil([&] { return guide.isNull(); }, 300ms)) << "this one stays";
	frame->showVirtualCameraTips(QString());
	EXPECT_TRUE(gone(guide));
}

TEST_F(SideBarTest, WithoutAPictureTheUserButtonShowsTheRoundBlankOne)
{
	auto *user = frame->findChild<QPushButton *>("user");
	ASSERT_NE(user, nullptr);
	window->setDefaultThumbnail();
	ASSERT_FALSE(user->icon().isNull());
	// Checked at two points: a transparent corner and a painted centre. The centre is taken from
	// the image's real size, which may differ from the 64 px asked for.
	const QImage image = user->icon().pixmap(QSize(64, 64)).toImage();
	ASSERT_FALSE(image.isNull());
	EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "outside the circle";
	EXPECT_GT(image.pixelColor(image.width() / 2, image.height() / 2).alpha(), 0);
}

// The sign-in keeps the user's picture as base64 PNG; the button shows it.
TEST_F(SideBarTest, TheSignedInUsersStoredPictureIsTheUserButton)
{
	auto *user = frame->findChild<QPushButton *>("user");
	ASSERT_NE(user, nullptr);
	QImage picture(80, 80, QImage::Format_ARGB32);
	// One flat colour, so scaling and rounding leave the centre exactly as it was and it can be
	// compared for equality.
	picture.fill(QColor(200, 30, 40));
	const QString path = VTOLoginDataHandler::thumbnailFilePath();
	// The picture's folder may not exist yet, and the file is written straight into it.
	ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
	ASSERT_TRUE(VTOLoginDataHandler::saveThumbnailFile(picture, path));
	window->setDefaultThumbnail();
	const QImage shown = user->icon().pixmap(QSize(64, 64)).toImage();
	ASSERT_FALSE(shown.isNull());
	EXPECT_EQ(shown.pixelColor(0, 0).alpha(), 0) << "outside the circle";
	const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
	EXPECT_EQ(centre.rgb(), QColor(200, 30, 40).rgb());

	// A damaged file is no picture: the blank one stands in.
	QFile damaged(path);
	// The file stays in place under the same name but no longer decodes, so this covers bad
	// content and not an absent file. The next call must read it again and not keep the red
	// picture.
	ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
	damaged.write("not a picture");
	damaged.close();
	window->setDefaultThumbnail();
	const QImage blank = user->icon().pixmap(QSize(64, 64)).toImage();
	// Two conditions: the old colour is gone, and something is still painted in its place.
	EXPECT_NE(blank.pixelColor(blank.width() / 2, blank.height() / 2).rgb(), QColor(200, 30, 40).rgb());
	EXPECT_GT(blank.pixelColor(blank.width() / 2, blank.height() / 2).alpha(), 0);
}

// Fault: each tip left a listener on the frame for the frame's life.
TEST_F(SideBarTest, ATipFollowsTheFrameAndItsListenersGoWithIt)
{
	frame->setGeometry(100, 100, 1200, 800);
	frame->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return frame->isVisible(); }, 5s));
	// The frame may have listeners of its own, so the tips' share is measured against this count.
	const int before = frame->uiChangedListeners();
	for (int i = 0; i < 3; ++i) {
		frame->showVirtualCameraTips("The camera is on");
		QPointer<ResolutionTipFrame> guide = tip("VirtualCameraTipsLabel");
		ASSERT_NE(guide, nullptr);
		// Two connections per tip in every round. If a closed tip left its pair behind, the second
		// round would count four above the start.
		EXPECT_EQ(frame->uiChangedListeners(), before + 2);
		if (i == 0) {
			QWidget *anchor = guide->button();
			// Right edge 2 px past the button's left edge, centred on it.
			const auto pointsAtAnchor = [&] {
				// Positions are read afresh on each call, because the window system may carry out
				// the move some time after it was asked for.
				const QPoint corner = anchor->mapToGlobal(QPoint(0, 0));
				const QRect at = guide->geometry();
				// QRect's right() is the last column inside, hence the + 1. With the button's left
				// edge at 1000 the tip ends at 1002; a tip 60 high beside a button 22 high starts
				// (60 - 22) / 2 = 19 px above it.
				return at.right() + 1 == corner.x() + 2 &&
				       at.top() == corner.y() - (at.height() - anchor->height()) / 2;
			};
			EXPECT_TRUE(pointsAtAnchor());
			frame->move(300, 150);
			EXPECT_TRUE(vto::test::waitUntil(pointsAtAnchor, 5s)) << "the tip follows the frame";
		}
		frame->showVirtualCameraTips(QString());
		// The tip must really be deleted before its connections are counted, as closing alone need
		// not remove them.
		ASSERT_TRUE(gone(guide));
		EXPECT_EQ(frame->uiChangedListeners(), before);
	}
}

} // namespace
} // namespace sidebar_test

namespace sidebar_test {
namespace {

// Needs no frame, so it uses a plain widget as parent and starts the application object itself.
TEST(ResolutionTip, ItSizesToItsTextPointsAtItsButtonAndClosesOnItsButton)
{
	vto::test::app();
	QWidget host;
	host.setGeometry(200, 200, 400, 300);
	auto *button = new QPushButton("anchor", &host);
	button->setGeometry(300, 100, 40, 20);
	host.show();
	QPointer<ResolutionTipFrame> tip = new ResolutionTipFrame(&host);
	// Closing then deletes the tip, which the last check relies on.
	tip->setAttribute(Qt::WA_DeleteOnClose);
	// As a window of its own the tip has its geometry in screen coordinates, which can be compared
	// with the button's mapToGlobal.
	tip->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
	const auto *label = tip->findChild<QLabel *>("ContentLabel");
	ASSERT_NE(label, nullptr);
	const QFontMetrics metrics(label->font());
	// The expected height is worked out from the label's own font, so the test holds whatever font
	// is installed.
	const int textWidth = 205 - metrics.leftBearing(QLatin1Char('c')) - metrics.rightBearing(QLatin1Char('c'));
	const auto expectedHeight = [&](const QString &text) {
		// The text is wrapped at textWidth; 800 is only room to grow into. The font's leading and
		// 24 px are added to the height of the wrapped lines.
		const int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop | Qt::TextIncludeTrailingSpaces;
		return metrics.leading() + metrics.boundingRect(QRect(0, 0, textWidth, 800), flags, text).height() + 24;
	};

	tip->setText("Short");
	const QPoint before = tip->pos();
	tip->updateSize();
	EXPECT_EQ(tip->height(), expectedHeight("Short"));
	EXPECT_EQ(tip->pos(), before) << "no button: sized, not moved";

	tip->setButton(button);
	tip->show();
	const QString longer = "A tip long enough to wrap over more than one line of the bubble's text, and then some";
	tip->setText(longer);
	// Taken after the text was set and before the update, to show that a longer text adds height
	// and not width.
	const int width = tip->width();
	tip->updateSize();
	EXPECT_EQ(tip->width(), width) << "the width stays";
	EXPECT_GT(tip->height(), expectedHeight("Short")) << "a longer text is taller";
	EXPECT_EQ(tip->height(), expectedHeight(longer));
	const QPoint corner = button->mapToGlobal(QPoint(0, 0));
	EXPECT_EQ(tip->geometry().right() + 1, corner.x() + 2);
	EXPECT_EQ(tip->geometry().top(), corner.y() - (tip->height() - button->height()) / 2);

	// The arrow's point: 9 px from the right edge at half height, transparent beyond it.
	const QImage bubble = tip->background();
	// The pixels read below are addressed by the tip's size, so the image must match it.
	ASSERT_EQ(bubble.size(), tip->size());
	const int middle = tip->height() / 2;
	// With the point 9 px from the right edge, 12 px in lies on the arrow and 6 px in lies past
	// it. The same column near the top, at row 3, is clear, so it is no straight edge.
	EXPECT_GT(bubble.pixelColor(tip->width() - 12, middle).alpha(), 200);
	EXPECT_EQ(bubble.pixelColor(tip->width() - 6, middle).alpha(), 0);
	EXPECT_EQ(bubble.pixelColor(tip->width() - 12, 3).alpha(), 0) << "the arrow is only at half height";
	EXPECT_EQ(bubble.pixelColor(tip->width() / 2, middle), QColor("#666666"));
	tip->resize(tip->width(), tip->height() + 40);
	EXPECT_EQ(tip->background().size(), tip->size()) << "a resize redraws the bubble";
	EXPECT_GT(tip->background().pixelColor(tip->width() - 12, tip->height() / 2).alpha(), 200);

	// The tip is still 40 px taller than its text needs from the resize above. Hiding must leave
	// that height alone, and showing again must bring it back to the fitted one.
	const QSize shown = tip->size();
	tip->delayShow(false, 10);
	EXPECT_TRUE(vto::test::waitUntil([&] { return !tip->isVisible(); }, 5s));
	EXPECT_EQ(tip->size(), shown) << "hiding does not resize";
	tip->delayShow(true, 10);
	EXPECT_TRUE(vto::test::waitUntil([&] { return tip->isVisible(); }, 5s));
	EXPECT_EQ(tip->height(), expectedHeight(longer));

	// The click closes the tip, the attribute set at the start deletes it, and the QPointer turns
	// null.
	tip->closeButton()->click();
	EXPECT_TRUE(vto::test::waitUntil([&] { return tip.isNull(); }, 5s));
}

} // namespace
} // namespace sidebar_test
