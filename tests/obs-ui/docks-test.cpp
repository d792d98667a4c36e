// The main window's docks: lock, side corners, reset, the Docks menu, the
// plug-in and browser dock registers and the saved layout.

#include "frame-app.hpp"
#include "frame-log-capture.hpp"

#include "basic-controls.hpp"
#include "locale.hpp"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "main/beside-frame-placement.hpp"
#include "window-dock.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTODock.h>
#include <libwidgetkit/VTODockTitle.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using frame_test::frameApp;

namespace {

using Features = QDockWidget::DockWidgetFeatures;
constexpr Features k_none = QDockWidget::NoDockWidgetFeatures;
// The features of the main panels when unlocked; without DockWidgetClosable they get no close
// button from Qt.
constexpr Features k_move_float = QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable;
constexpr Features k_all =
	QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable;

// Adds no behaviour: the using-declarations only make inherited members public so that the tests
// can look into the dock registers.
class ProbeWindow : public VTOBasic {
public:
	using OBSBasic::apiExtraDockNames;
	using OBSBasic::apiExtraDocks;
	using OBSBasic::browserDocksSeparator;
	using OBSBasic::browserExtraDockNames;
	using OBSBasic::browserExtraDocks;
	using OBSBasic::browserExtraDockUrls;
	using OBSBasic::controlsDock;
	using OBSBasic::customExtraDockNames;
	using OBSBasic::customExtraDocks;
	using OBSBasic::HoldExtraDock;
	using OBSBasic::legacyExtraDockNames;
	using OBSBasic::legacyExtraDocks;
	using OBSBasic::statsDock;
	using OBSBasic::youTubeAppDock;
	using OBSBasic::zrb2bBrowserDockNames;
	using OBSBasic::zrb2bBrowserDocks;
	using OBSBasic::zrb2bBrowserDockUrls;
	using OBSBasic::zrb2bDocksSeparator;
	using VTOBasic::VTOBasic;
};

// Says by which route addDock() adds a dock, and so which lists of the window hold it. The numeric
// order also matters to the menu test, which sorts these values.
enum class Register { Legacy, Api, Custom, Zrb2b, BrowserExtra };

// The names serve in messages and as parts of object names, as in "extra-legacy", so two registers
// must not share one.
const char *register_name(Register r)
{
	switch (r) {
	case Register::Legacy:
		return "legacy";
	case Register::Api:
		return "api";
	case Register::Custom:
		return "custom";
	case Register::Zrb2b:
		return "zrb2b";
	case Register::BrowserExtra:
		return "browserExtra";
	}
	return "?";
}

class DocksTest : public testing::Test {
protected:
	void SetUp() override
	{
		frameApp();
		ASSERT_TRUE(frame_test::freshGlobalConfig());
		// Each question is recorded and answered from the queue, and with Yes when the queue is
		// empty. A test that wants a refusal has to push No before it starts the action.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			questions.push_back(request);
			const int answer = answers.empty() ? int(QDialogButtonBox::Yes) : answers.front();
			if (!answers.empty())
				answers.pop_front();
			return answer;
		});
		// Comes after the handler, so a question asked while the window is built would be recorded
		// too.
		open();
	}
	void TearDown() override
	{
		vto::alerts::clearHandler();
		vto_set_app_exiting(false);
		close();
	}

	// Makes the frame and the window without showing them; a test that needs visible docks also
	// calls showWindow().
	void open()
	{
		frame = new VTOMainView;
		window = new ProbeWindow(frame);
		frameApp().setMainWindow(window);
		// As start-up leaves them: the form's lock is only a default.
		window->RestoreDockModes();
	}
	// Clears the application's pointer first, then deletes the frame and forgets the window that
	// goes with it. A second call does no harm: the QPointer is null by then, and deleting null
	// does nothing.
	void close()
	{
		frameApp().setMainWindow(nullptr);
		delete frame.data();
		window = nullptr;
	}
	void showWindow()
	{
		frame->resize(1800, 1000);
		frame->show();
		// A failed ASSERT leaves just this helper, not the test that called it.
		ASSERT_TRUE(vto::test::waitUntil([&] { return window->isVisible(); }, 5s));
	}

	// A plain dock of the given register, as its adder leaves it.
	QDockWidget *addDock(Register r, const QString &name)
	{
		auto *dock = new OBSDock(window);
		dock->setObjectName(name);
		dock->setWindowTitle(name);
		dock->setWidget(new QLabel(name));
		// The registers differ in who places the dock and who records it. A legacy dock is placed
		// by a separate addDockWidget() call, and the custom one is not placed here at all. For
		// the two browser registers this helper fills the lists itself.
		switch (r) {
		case Register::Legacy:
			window->AddLegacyDockWidget(dock);
			window->addDockWidget(Qt::RightDockWidgetArea, dock);
			break;
		case Register::Api:
			window->AddDockWidget(dock, Qt::RightDockWidgetArea);
			break;
		case Register::Custom:
			window->AddCustomDockWidget(dock);
			break;
		case Register::Zrb2b:
			window->AddDockWidget(dock, Qt::RightDockWidgetArea, false, true);
			// Holder, name and address are appended together, so the same index means the same
			// dock in all three lists. A change that adds to one list has to add to the others.
			window->zrb2bBrowserDocks.append(ProbeWindow::HoldExtraDock(dock));
			window->zrb2bBrowserDockNames.append(name);
			window->zrb2bBrowserDockUrls.append(QStringLiteral("http://127.0.0.1/") + name);
			break;
		case Register::BrowserExtra:
			window->AddDockWidget(dock, Qt::RightDockWidgetArea, true, false);
			// These lists run in step like those of the cloud docks. The flags passed to
			// AddDockWidget() are the other way round here: true, false instead of false, true.
			window->browserExtraDocks.append(ProbeWindow::HoldExtraDock(dock));
			window->browserExtraDockNames.append(name);
			window->browserExtraDockUrls.append(QStringLiteral("http://127.0.0.1/") + name);
			break;
		}
		return dock;
	}

	// Finds children by object name and gives null for an unknown one. Most callers use the result
	// unchecked, so renaming a dock in the form would stop them with a crash, not with a message.
	QDockWidget *dock(const char *name) const { return window->findChild<QDockWidget *>(QLatin1String(name)); }
	QAction *action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }
	QMenu *docksMenu() const { return window->findChild<QMenu *>(QStringLiteral("menuDocks")); }

	// A QPointer, so that close() leaves it null by itself; the plain window pointer below has to
	// be reset by hand.
	QPointer<VTOMainView> frame;
	ProbeWindow *window = nullptr;
	std::vector<vto::alerts::AlertRequest> questions;
	// Answers for the coming questions, used from the front; empty means Yes.
	std::deque<int> answers;
};

// ---- Lock ----

TEST_F(DocksTest, LockingTakesEveryFeatureAndUnlockingNeverMakesTheMainPanelsClosable)
{
	// One dock from each register, so that a register forgotten by the lock shows up under its own
	// name.
	std::vector<std::pair<Register, QDockWidget *>> extras;
	for (Register r : {Register::Legacy, Register::Api, Register::Custom, Register::Zrb2b, Register::BrowserExtra})
		extras.emplace_back(r, addDock(r, QStringLiteral("extra-") + register_name(r)));

	struct Row {
		const char *dock;
		Features unlocked;
	};
	const Row rows[] = {
		{"scenesDock", k_move_float},   {"sourcesDock", k_move_float}, {"mixerDock", k_move_float},
		{"controlsDock", k_move_float}, {"statsDock", k_all},          {"chatDock", k_all},
	};
	// Two full rounds show that unlocking gives back the same features each time, and not just
	// once from the state at start-up.
	for (const bool lock : {true, false, true, false}) {
		window->on_lockDocks_toggled(lock);
		for (const Row &row : rows) {
			QDockWidget *d = dock(row.dock);
			// The lookup by name may miss the statistics dock, so the window's own pointer stands
			// in for it.
			if (!d && std::string(row.dock) == "statsDock")
				d = window->statsDock.data();
			ASSERT_NE(d, nullptr) << row.dock;
			// Unlocked, scenesDock is expected to have movable and floatable, while statsDock also
			// has closable; locked, both have none.
			EXPECT_EQ(d->features(), lock ? k_none : row.unlocked) << row.dock << " lock " << lock;
		}
		for (const auto &[r, d] : extras)
			EXPECT_EQ(d->features(), lock ? k_none : k_all) << register_name(r) << " lock " << lock;
	}
}

TEST_F(DocksTest, LockingDropsDeadLegacyDocksWithTheirNames)
{
	QDockWidget *first = addDock(Register::Legacy, "first");
	QDockWidget *gone = addDock(Register::Legacy, "gone");
	QDockWidget *last = addDock(Register::Legacy, "last");
	// The middle one of three dies, so a mismatch between the two lists would show: first, gone,
	// last has to become first, last in the holders as well as in the names.
	delete gone;
	window->on_lockDocks_toggled(true);
	EXPECT_EQ(window->legacyExtraDockNames, QStringList({"first", "last"}));
	ASSERT_EQ(window->legacyExtraDocks.size(), 2);
	EXPECT_EQ(window->legacyExtraDocks[0].data(), first);
	EXPECT_EQ(window->legacyExtraDocks[1].data(), last);
}

TEST_F(DocksTest, LockDisablesEveryDetachButtonAndUnlockEnablesThemAgain)
{
	// Has to run before the lookups below, as it gives the main panels' titles their detach
	// actions.
	window->setupDockTitleButtons();
	// A front-end dock with a detach action on its title, as browser docks get.
	auto *extra = static_cast<VTODock *>(addDock(Register::Api, "withDetach"));
	auto *detach = new QAction(extra);
	// The object name is what marks an action as a detach button here; detachOf() looks for it
	// too.
	detach->setObjectName(QStringLiteral("detachBtn"));
	extra->titleWidget()->setAdvButtonActions({detach});

	// Gives null both for a dock with another kind of title bar and for a title without such an
	// action, so the ASSERT below catches either.
	auto detachOf = [](QDockWidget *d) -> QAction * {
		auto *title = qobject_cast<VTODockTitle *>(d->titleBarWidget());
		if (!title)
			return nullptr;
		for (QAction *a : title->GetAdvButtonActions())
			if (a->objectName() == QLatin1String("detachBtn"))
				return a;
		return nullptr;
	};
	const std::vector<QDockWidget *> docks = {dock("scenesDock"), dock("sourcesDock"), dock("chatDock"), extra};
	for (QDockWidget *d : docks)
		ASSERT_NE(detachOf(d), nullptr) << d->objectName().toStdString();

	// The first round checks the state at start-up, since setChecked(false) on an unticked action
	// emits nothing. The other two make real changes.
	for (const bool lock : {false, true, false}) {
		action("lockDocks")->setChecked(lock);
		for (QDockWidget *d : docks)
			EXPECT_EQ(detachOf(d)->isEnabled(), !lock) << d->objectName().toStdString() << " lock " << lock;
	}
	// The older call takes "enabled".
	window->setDetachButtonsEnabled(false);
	// The loop ended unlocked with the buttons enabled, so this result can come only from the
	// direct call.
	EXPECT_FALSE(detachOf(dock("scenesDock"))->isEnabled());
}

TEST_F(DocksTest, TheScenesAndSourcesDockTitlesCarryTheirButtonsActionsAndMenu)
{
	window->setupDockTitleButtons();
	auto *scenes = qobject_cast<VTODockTitle *>(dock("scenesDock")->titleBarWidget());
	ASSERT_NE(scenes, nullptr);
	QStringList buttons;
	for (QToolButton *button : scenes->getButtons())
		buttons << (button->defaultAction() ? button->defaultAction()->objectName() : QString());
	EXPECT_EQ(buttons, (QStringList{"addBtn", "switchEffectBtn"}));
	QStringList advanced;
	for (QAction *a : scenes->GetAdvButtonActions())
		advanced << a->objectName();
	EXPECT_EQ(advanced, (QStringList{"detachBtn", "exportBtn"}));
	auto *menu = window->findChild<QMenu *>(QStringLiteral("displayMethodMenu"));
	ASSERT_NE(menu, nullptr);
	EXPECT_EQ(menu->actions().size(), 3);
	for (QAction *a : menu->actions())
		EXPECT_TRUE(a->isCheckable());

	auto *sources = qobject_cast<VTODockTitle *>(dock("sourcesDock")->titleBarWidget());
	ASSERT_NE(sources, nullptr);
	ASSERT_EQ(sources->getButtons().size(), 1);
	ASSERT_NE(sources->getButtons()[0]->defaultAction(), nullptr);
	EXPECT_EQ(sources->getButtons()[0]->defaultAction()->objectName(), QStringLiteral("addSourceBtn"));
	ASSERT_EQ(sources->GetAdvButtonActions().size(), 1);
	EXPECT_EQ(sources->GetAdvButtonActions()[0]->objectName(), QStringLiteral("detachBtn"));
}

TEST_F(DocksTest, ADetachActionMadeWhileLockedStartsDisabledAndUnlockEnablesIt)
{
	window->setupDockTitleButtons();
	// The lock is set before the dock exists, so the new action cannot be caught by the toggle and
	// has to look at the lock when it is made.
	action("lockDocks")->setChecked(true);
	auto *later = static_cast<VTODock *>(addDock(Register::BrowserExtra, "later"));
	later->setProperty("uuid", QStringLiteral("u-later"));
	window->addDockDetachButton(later, QStringLiteral("u-later"), false);
	// The list holds pointers to the actions, so the check after unlocking looks at the same
	// action that started disabled.
	const QList<QAction *> actions = later->titleWidget()->GetAdvButtonActions();
	ASSERT_EQ(actions.size(), 1);
	EXPECT_EQ(actions[0]->objectName(), QStringLiteral("detachBtn"));
	EXPECT_EQ(actions[0]->property("uuid").toString(), QStringLiteral("u-later"));
	EXPECT_FALSE(actions[0]->isEnabled());
	action("lockDocks")->setChecked(false);
	EXPECT_TRUE(actions[0]->isEnabled());
}

// ---- Side docks ----

TEST_F(DocksTest, SideDocksGiveTheCornersToTheSideAreas)
{
	// Two areas meet in each corner: side is the left or right one that should win with side docks
	// on, plain is the top or bottom one that should win with them off.
	struct Row {
		Qt::Corner corner;
		Qt::DockWidgetArea side;
		Qt::DockWidgetArea plain;
	};
	const Row rows[] = {
		{Qt::TopLeftCorner, Qt::LeftDockWidgetArea, Qt::TopDockWidgetArea},
		{Qt::TopRightCorner, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea},
		{Qt::BottomLeftCorner, Qt::LeftDockWidgetArea, Qt::BottomDockWidgetArea},
		{Qt::BottomRightCorner, Qt::RightDockWidgetArea, Qt::BottomDockWidgetArea},
	};
	// On, off and on again, so that both directions of the change are seen.
	for (const bool side : {true, false, true}) {
		action("sideDocks")->setChecked(side);
		for (const Row &row : rows)
			EXPECT_EQ(window->corner(row.corner), side ? row.side : row.plain)
				<< "corner " << row.corner << " side " << side;
	}
}

// ---- Reset ----

struct ResetCase {
	const char *name;
	std::vector<Register> registers;
	// Skips the question and calls the slot directly. The answer is still queued: the forced row
	// holds No and has to reset all the same.
	bool force;
	int answer;
	// Whether the question should appear and whether the docks should end up reset are kept apart,
	// because a reset may happen without any question.
	bool asked;
	bool reset;
};

void PrintTo(const ResetCase &c, std::ostream *os)
{
	*os << c.name;
}

// WithParamInterface adds the parameter to the existing fixture, so open(), addDock() and the
// alert handler serve here unchanged.
class DocksResetTest : public DocksTest, public testing::WithParamInterface<ResetCase> {};

constexpr int k_yes = int(QDialogButtonBox::Yes);
constexpr int k_no = int(QDialogButtonBox::No);

// Rows that expect no question but hold No would fail if one were asked and obeyed. The row with
// api and cloud-B2B mixes a register that asks with one that does not: a single refusal has to
// keep both docks.
const ResetCase k_reset_cases[] = {
	{"nothing extra", {}, false, k_yes, false, true},
	{"cloud-B2B only", {Register::Zrb2b}, false, k_no, false, true},
	{"legacy, yes", {Register::Legacy}, false, k_yes, true, true},
	{"api, yes", {Register::Api}, false, k_yes, true, true},
	{"custom, yes", {Register::Custom}, false, k_yes, true, true},
	{"extra browser, yes", {Register::BrowserExtra}, false, k_yes, true, true},
	{"api and cloud-B2B, no", {Register::Api, Register::Zrb2b}, false, k_no, true, false},
	{"legacy, no", {Register::Legacy}, false, k_no, true, false},
	{"extra browser, no", {Register::BrowserExtra}, false, k_no, true, false},
	{"all, forced",
	 {Register::Legacy, Register::Api, Register::Custom, Register::Zrb2b, Register::BrowserExtra},
	 true,
	 k_no,
	 false,
	 true},
};

TEST_P(DocksResetTest, AsksOnlyForPluginAndExtraBrowserDocksAndNoLeavesEveryDock)
{
	const ResetCase &c = GetParam();
	showWindow();
	std::vector<QDockWidget *> extras;
	for (Register r : c.registers) {
		QDockWidget *d = addDock(r, QStringLiteral("reset-") + register_name(r));
		d->show();
		extras.push_back(d);
	}
	// Gives the reset something to undo. Afterwards the action is unticked if the reset ran and
	// still ticked if it was refused.
	action("sideDocks")->setChecked(true);
	// The docks have to be visible first; otherwise being hidden afterwards would say nothing
	// about the reset.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return std::all_of(extras.begin(), extras.end(), [](QDockWidget *d) { return d->isVisible(); });
		},
		5s));
	// Queued in any case, also where no question is expected.
	answers.push_back(c.answer);

	// The unforced path goes through the action and so also tests how the slot is connected; a
	// double connection would ask twice.
	if (c.force)
		window->on_resetDocks_triggered(true);
	else
		action("resetDocks")->trigger();

	// One question at most, even though the form connects the action by name.
	ASSERT_EQ(questions.size(), c.asked ? 1u : 0u);
	if (c.asked) {
		EXPECT_EQ(questions[0].kind, QStringLiteral("question"));
		EXPECT_EQ(questions[0].buttons, int(QDialogButtonBox::Yes | QDialogButtonBox::No));
		EXPECT_EQ(questions[0].defaultButton, int(QDialogButtonBox::NoButton));
	}
	for (QDockWidget *d : extras) {
		const std::string name = d->objectName().toStdString();
		// A reset leaves the extra docks floating and hidden; a refusal leaves them docked and
		// visible.
		if (c.reset) {
			EXPECT_TRUE(d->isFloating()) << name;
			EXPECT_TRUE(d->isHidden()) << name;
		} else {
			EXPECT_FALSE(d->isFloating()) << name;
			EXPECT_TRUE(d->isVisible()) << name;
		}
	}
	EXPECT_EQ(action("sideDocks")->isChecked(), !c.reset);
	config_t *global = frameApp().GlobalConfig();
	// The flag is compared with the outcome, so it has to stay false after a refusal.
	EXPECT_EQ(config_get_bool(global, "ChatConfig", "isResetDockClicked"), c.reset);
}

INSTANTIATE_TEST_SUITE_P(Cases, DocksResetTest, testing::ValuesIn(k_reset_cases),
			 [](const testing::TestParamInfo<ResetCase> &info) {
				 // GoogleTest accepts no spaces, commas or hyphens in a name, so "api and
				 // cloud-B2B, no" becomes "apiandcloudB2Bno". Two rows must not end up equal once
				 // those characters are gone.
				 std::string name;
				 for (const char *p = info.param.name; *p; ++p)
					 if (std::isalnum(static_cast<unsigned char>(*p)))
						 name += *p;
				 return name;
			 });

// Docks > Stats opens centred over the main window (it was made at 0,0,
// over the menu button); Docks > Controls has the studio's title and
// buttons that stand apart, each as tall as the studio's others.
TEST_F(DocksTest, StatisticsOpenOverTheWindowAndControlsLookLikeTheStudio)
{
	showWindow();
	QDockWidget *stats = window->statsDock;
	ASSERT_NE(stats, nullptr);
	stats->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return stats->isVisible(); }, 5s));
	// Made from the client area in screen coordinates, without the desktop's own window border, to
	// be comparable with the geometry of the floating dock.
	const QRect main(frame->mapToGlobal(QPoint(0, 0)), frame->size());
	EXPECT_TRUE(stats->isFloating());
	EXPECT_TRUE(main.contains(stats->geometry()))
		<< stats->geometry().x() << "," << stats->geometry().y() << " outside the window";
	// QRect::center() rounds to whole pixels, so an odd difference in size can shift the centre by
	// one.
	EXPECT_LE(std::abs(stats->geometry().center().x() - main.center().x()), 1);
	EXPECT_LE(std::abs(stats->geometry().center().y() - main.center().y()), 1);
	EXPECT_NE(qobject_cast<VTODockTitle *>(stats->titleBarWidget()), nullptr);
	stats->hide();

	QDockWidget *controls = dock("controlsDock");
	controls->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return controls->isVisible(); }, 5s));
	auto *title = qobject_cast<VTODockTitle *>(controls->titleBarWidget());
	ASSERT_NE(title, nullptr);
	EXPECT_TRUE(title->isCloseButtonVisible());
	QList<QPushButton *> buttons;
	// Hidden buttons are left out, since a layout does not place them and their geometry means
	// nothing.
	for (QPushButton *button : controls->widget()->findChildren<QPushButton *>())
		if (button->isVisible())
			buttons.append(button);
	ASSERT_GE(buttons.size(), 4);
	for (QPushButton *button : buttons) {
		EXPECT_GE(button->height(), 30) << button->objectName().toStdString();
		// Growing a button by one pixel to the right and below makes touching count as overlap. A
		// button over columns 0 to 99 reaches 100 when grown, so a neighbour at 100 fails and one
		// at 101 passes. The rectangles are relative to the parent, so the comparison holds for
		// buttons that share one.
		for (QPushButton *other : buttons)
			if (other != button)
				EXPECT_FALSE(button->geometry().adjusted(0, 0, 1, 1).intersects(other->geometry()))
					<< button->objectName().toStdString() << " touches "
					<< other->objectName().toStdString();
	}
	controls->hide();
}

TEST_F(DocksTest, ResetEndsWithTheDefaultPanelsSizesAndAFlagOnDisk)
{
	showWindow();
	QDockWidget *legacy = addDock(Register::Legacy, "legacyDock");
	legacy->show();
	// Set by hand so that the false expected after the reset is sure to be a change.
	legacy->setProperty("vis", true);
	for (const char *name : {"chatDock", "controlsDock"})
		dock(name)->show();
	window->statsDock->show();
	// The slot moves the corners and the action holds the tick; both are brought into the side
	// state so that the reset has to undo both.
	window->on_sideDocks_toggled(true);
	action("sideDocks")->setChecked(true);

	window->on_resetDocks_triggered(true);

	// The mark has to follow what is shown: true for the three default panels, false for the chat
	// and the plug-in dock.
	for (const char *name : {"scenesDock", "sourcesDock", "mixerDock"}) {
		EXPECT_TRUE(dock(name)->isVisible()) << name;
		EXPECT_TRUE(dock(name)->property("vis").toBool()) << name;
	}
	for (const char *name : {"chatDock", "controlsDock"})
		EXPECT_TRUE(dock(name)->isHidden()) << name;
	EXPECT_FALSE(dock("chatDock")->property("vis").toBool());
	EXPECT_FALSE(legacy->property("vis").toBool());
	EXPECT_TRUE(window->statsDock->isHidden());
	EXPECT_TRUE(window->statsDock->isFloating());
	EXPECT_FALSE(action("sideDocks")->isChecked());
	EXPECT_EQ(window->corner(Qt::BottomLeftCorner), Qt::BottomDockWidgetArea);
	EXPECT_EQ(window->corner(Qt::TopRightCorner), Qt::TopDockWidgetArea);

	// Written through at once, before the window goes.
	ConfigFile onDisk = frame_test::readGlobalConfigFile();
	ASSERT_NE(static_cast<config_t *>(onDisk), nullptr);
	EXPECT_TRUE(config_get_bool(onDisk, "ChatConfig", "isResetDockClicked"));

	// The three panels share the bottom row, which is made just wide enough.
	const int separator = window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, window);
	// Three panels in a row have two separators between them: 509 + 509 + 510 = 1528, plus those
	// two.
	window->resize(509 + 509 + 510 + 2 * separator, window->height());
	ASSERT_TRUE(vto::test::waitUntil([&] { return window->width() == 1528 + 2 * separator; }, 5s))
		<< window->width();
	window->on_resetDocks_triggered(true);
	// The layout settles over several events, so the heights are waited for; the widths are read
	// once they are right.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return dock("scenesDock")->height() == 210 && dock("sourcesDock")->height() == 210 &&
			       dock("mixerDock")->height() == 210;
		},
		5s))
		<< dock("scenesDock")->height() << " " << dock("sourcesDock")->height() << " "
		<< dock("mixerDock")->height();
	EXPECT_EQ(dock("scenesDock")->width(), 509);
	EXPECT_EQ(dock("sourcesDock")->width(), 509);
	EXPECT_EQ(dock("mixerDock")->width(), 510);
}

TEST_F(DocksTest, ResetUiResetsTheTogglesEvenWhenTheDockQuestionIsRefused)
{
	addDock(Register::Api, "keepMe");
	config_t *global = frameApp().GlobalConfig();
	// Starts opposite to the expected end state, as do the four toggles below, so that each check
	// sees a real change.
	config_set_bool(global, "BasicWindow", "gridMode", true);
	for (QAction *toggle : {action("toggleListboxToolbars"), action("toggleContextBar"),
				action("toggleSourceIcons"), action("toggleStatusBar")})
		toggle->setChecked(false);
	// Refuses the question about the docks; the toggles and the grid mode have to be reset
	// regardless.
	answers.push_back(k_no);

	action("resetUI")->trigger();

	EXPECT_EQ(questions.size(), 1u);
	EXPECT_FALSE(config_get_bool(global, "ChatConfig", "isResetDockClicked"));
	for (QAction *toggle : {action("toggleListboxToolbars"), action("toggleContextBar"),
				action("toggleSourceIcons"), action("toggleStatusBar")})
		EXPECT_TRUE(toggle->isChecked()) << toggle->objectName().toStdString();
	EXPECT_FALSE(config_get_bool(global, "BasicWindow", "gridMode"));
	EXPECT_TRUE(config_get_bool(global, "BasicWindow", "ShowContextToolbars"));
	EXPECT_TRUE(config_get_bool(global, "BasicWindow", "ShowStatusBar"));
	EXPECT_TRUE(config_get_bool(global, "BasicWindow", "ShowSourceIcons"));
}

// ---- Docks menu ----

TEST_F(DocksTest, MenuKeepsPluginThenBrowserThenCloudGroupsWhateverTheAddOrder)
{
	std::vector<Register> order = {Register::Api, Register::BrowserExtra, Register::Zrb2b};
	// next_permutation() stops at the highest order, so the list has to start at the lowest to
	// pass through all 3! = 6. Unsorted it would begin at the second one and give 5 rounds.
	std::sort(order.begin(), order.end());
	int round = 0;
	do {
		// A new window in each round, so that neither docks nor separators of the last order are
		// left in the menu.
		close();
		open();
		std::map<Register, QAction *> entries;
		for (Register r : order)
			entries[r] = addDock(r, QStringLiteral("menu-%1-%2").arg(register_name(r)).arg(round))
					     ->toggleViewAction();
		// Added when the browser and cloud groups already exist, so this entry and the legacy one
		// have to be inserted before their separators; appending them would break the order.
		QAction *later = addDock(Register::Api, QStringLiteral("later-%1").arg(round))->toggleViewAction();
		QAction *legacy = window->AddLegacyDockWidget(new QDockWidget(window));

		const QList<QAction *> actions = docksMenu()->actions();
		// indexOf() gives -1 for an action that is not in the menu, so the two separators are
		// checked for presence before anything is compared with them.
		auto at = [&actions](QAction *a) { return actions.indexOf(a); };
		const std::string label = std::to_string(round);
		ASSERT_GE(at(window->browserDocksSeparator), 0) << label;
		ASSERT_GE(at(window->zrb2bDocksSeparator), 0) << label;
		EXPECT_LT(at(dock("chatDock")->toggleViewAction()), at(entries[Register::Api])) << label;
		for (QAction *plugin : {entries[Register::Api], later, legacy})
			EXPECT_LT(at(plugin), at(window->browserDocksSeparator)) << label;
		EXPECT_LT(at(window->browserDocksSeparator), at(entries[Register::BrowserExtra])) << label;
		EXPECT_LT(at(entries[Register::BrowserExtra]), at(window->zrb2bDocksSeparator)) << label;
		EXPECT_LT(at(window->zrb2bDocksSeparator), at(entries[Register::Zrb2b])) << label;
		// One separator per group.
		EXPECT_EQ(std::count_if(actions.begin(), actions.end(), [](QAction *a) { return a->isSeparator(); }), 3)
			<< label;
		++round;
	} while (std::next_permutation(order.begin(), order.end()));
	EXPECT_EQ(round, 6);
}

TEST_F(DocksTest, UnnamedDocksAreIgnored)
{
	auto *unnamed = new QDockWidget(window);
	// Counted after the dock was made and before it is offered, so the comparison covers just the
	// call under test.
	const qsizetype entries = docksMenu()->actions().size();
	window->AddDockWidget(unnamed, Qt::RightDockWidgetArea);
	EXPECT_EQ(docksMenu()->actions().size(), entries);
	EXPECT_TRUE(window->apiExtraDocks.isEmpty());
	EXPECT_EQ(window->dockWidgetArea(unnamed), Qt::NoDockWidgetArea);
}

// ---- Removing docks ----

TEST_F(DocksTest, RemoveDockWidgetActsOnTheFirstRegisterThatHasTheName)
{
	// QPointers show after each removal whether the dock itself was deleted or merely taken out of
	// its register. Two docks share a name on purpose, so two removals are needed.
	QPointer<QDockWidget> api = addDock(Register::Api, "shared");
	QPointer<QDockWidget> custom = addDock(Register::Custom, "shared");
	QPointer<QDockWidget> cloud = addDock(Register::Zrb2b, "cloud");
	QPointer<QDockWidget> cloud2 = addDock(Register::Zrb2b, "cloud2");

	// An unknown name has to leave all registers as they were.
	window->RemoveDockWidget("nobody");
	EXPECT_EQ(window->apiExtraDocks.size(), 1);
	EXPECT_EQ(window->customExtraDocks.size(), 1);
	EXPECT_EQ(window->zrb2bBrowserDocks.size(), 2);

	// Front-end API: the holder goes and deletes the dock.
	window->RemoveDockWidget("shared");
	EXPECT_TRUE(api.isNull());
	EXPECT_TRUE(window->apiExtraDocks.isEmpty());
	EXPECT_TRUE(window->apiExtraDockNames.isEmpty());
	ASSERT_FALSE(custom.isNull());
	EXPECT_EQ(window->customExtraDockNames, QStringList({"shared"}));

	// Custom: out of the window, yet the plug-in keeps it.
	window->RemoveDockWidget("shared");
	ASSERT_FALSE(custom.isNull());
	EXPECT_EQ(window->dockWidgetArea(custom), Qt::NoDockWidgetArea);
	EXPECT_TRUE(window->customExtraDocks.isEmpty());
	EXPECT_TRUE(window->customExtraDockNames.isEmpty());

	// Cloud-B2B: deleted with its address; the separator goes with the last.
	window->RemoveDockWidget("cloud");
	EXPECT_TRUE(cloud.isNull());
	EXPECT_EQ(window->zrb2bBrowserDockNames, QStringList({"cloud2"}));
	EXPECT_EQ(window->zrb2bBrowserDockUrls, QStringList({"http://127.0.0.1/cloud2"}));
	EXPECT_FALSE(window->zrb2bDocksSeparator.isNull());
	EXPECT_EQ(window->getZrb2bBrowserDockNames(), QStringList({"cloud2"}));
	window->RemoveDockWidget("cloud2");
	EXPECT_TRUE(cloud2.isNull());
	EXPECT_TRUE(window->zrb2bBrowserDocks.isEmpty());
	EXPECT_TRUE(window->zrb2bBrowserDockUrls.isEmpty());
	EXPECT_TRUE(window->zrb2bDocksSeparator.isNull());

	// The removal did not delete the custom dock, so the test does.
	delete custom.data();
}

TEST_F(DocksTest, ADockDeletedElsewhereIsNotDeletedAgainByItsHolder)
{
	QPointer<QDockWidget> api = addDock(Register::Api, "deletedByPlugin");
	delete api.data();
	// The dock is dead but its name is still registered, so the entry has to be found by name and
	// dropped without touching the object.
	window->RemoveDockWidget("deletedByPlugin");
	EXPECT_TRUE(window->apiExtraDocks.isEmpty());
}

// ---- Names ----

TEST_F(DocksTest, RenamedPluginDocksGetTheirNamesBack)
{
	struct Row {
		Register r;
		const char *restored;
		const char *unknown;
	};
	const Row rows[] = {
		{Register::Legacy, "The dock 'legacyName' got its object name restored",
		 "A dock got its object name changed"},
		{Register::Custom, "The custom dock 'customName' got its object name restored",
		 "A custom dock got its object name changed"},
	};
	for (const Row &row : rows) {
		// A new capture for each row, so that a message from the row before cannot satisfy this
		// one.
		vto::test::FrameLogCapture log;
		const QString name = row.r == Register::Legacy ? "legacyName" : "customName";
		QDockWidget *d = addDock(row.r, name);
		// Counts one signal for two changes of name: the rename from outside emits it, while the
		// repair back happens with signals blocked.
		QSignalSpy renamed(d, &QObject::objectNameChanged);
		d->setObjectName(QStringLiteral("somethingElse"));
		EXPECT_EQ(d->objectName(), name) << register_name(row.r);
		EXPECT_TRUE(log.has(row.restored)) << register_name(row.r);
		// Signals were blocked for the repair, not for the dock's future.
		EXPECT_FALSE(d->signalsBlocked());
		EXPECT_EQ(renamed.count(), 1);
	}

	// Once out of its register, a renamed custom dock keeps the new name.
	vto::test::FrameLogCapture log;
	window->RemoveDockWidget("customName");
	// Found by its old name, which shows that the dock is still a child of the window after
	// leaving the register.
	QDockWidget *custom = dock("customName");
	ASSERT_NE(custom, nullptr);
	custom->setObjectName(QStringLiteral("renamedAfterRemoval"));
	EXPECT_EQ(custom->objectName(), QStringLiteral("renamedAfterRemoval"));
	EXPECT_TRUE(log.has("A custom dock got its object name changed"));
}

TEST_F(DocksTest, DockNamesInUse)
{
	addDock(Register::Legacy, "legacyPlugin");
	addDock(Register::Api, "apiPlugin");
	addDock(Register::Custom, "customPlugin");
	addDock(Register::BrowserExtra, "browserDock");
	struct Row {
		const char *name;
		bool used;
	};
	// Names compare by exact case, so "ScenesDock" counts as free beside the used "scenesDock".
	// The chat dock and the extra browser docks do not count as used, and neither does an empty
	// name.
	const Row rows[] = {
		{"scenesDock", true},   {"sourcesDock", true}, {"mixerDock", true},        {"transitionsDock", true},
		{"controlsDock", true}, {"statsDock", true},   {"legacyPlugin", true},     {"apiPlugin", true},
		{"customPlugin", true}, {"ScenesDock", false}, {"transitionsdock", false}, {"chatDock", false},
		{"browserDock", false}, {"", false},
	};
	for (const Row &row : rows)
		EXPECT_EQ(window->IsDockNameUsed(QString::fromLatin1(row.name)), row.used) << row.name;
}

// ---- Legacy toggles while exiting ----

TEST_F(DocksTest, LegacyEntriesAreIgnoredWhileTheApplicationExitsOtherEntriesAreNot)
{
	showWindow();
	QDockWidget *legacy = addDock(Register::Legacy, "legacyToggle");
	// The legacy entry is the last one only until the next dock is added, so it is fetched before
	// the API dock is made.
	QAction *entry = docksMenu()->actions().last();
	QDockWidget *api = addDock(Register::Api, "apiToggle");
	api->hide();

	// The link works both ways: ticking the entry shows the dock, and the dock's own toggle action
	// ticks or unticks the entry.
	entry->setChecked(true);
	EXPECT_TRUE(legacy->isVisible());
	entry->setChecked(false);
	EXPECT_TRUE(legacy->isHidden());
	EXPECT_FALSE(legacy->property("vis").toBool());
	legacy->toggleViewAction()->trigger();
	EXPECT_TRUE(legacy->isVisible());
	EXPECT_TRUE(entry->isChecked());
	legacy->toggleViewAction()->trigger();
	EXPECT_FALSE(entry->isChecked());

	// From here both ways are cut: ticking the entry does not show the dock, and showing the dock
	// does not tick the entry.
	vto_set_app_exiting(true);
	entry->setChecked(true);
	EXPECT_TRUE(legacy->isHidden());
	// Unticked again, so that a tick caused by the show() below would be noticed.
	entry->setChecked(false);
	legacy->show();
	EXPECT_FALSE(entry->isChecked());

	// An API dock is listed with its own toggle action, which Qt drives, so the exit flag does not
	// stop it.
	api->toggleViewAction()->trigger();
	EXPECT_TRUE(api->isVisible());
	EXPECT_TRUE(api->property("vis").toBool());
}

// ---- Saved layout ----

TEST_F(DocksTest, ARestartKeepsALockedLayoutWithAMovedDock)
{
	showWindow();
	// The configuration is fresh, so no layout is stored yet; this brings the docks into the
	// default layout that the test then changes.
	window->RestoreDockState();
	window->RestoreDockModes();
	ASSERT_FALSE(action("lockDocks")->isChecked());
	window->addDockWidget(Qt::RightDockWidgetArea, dock("mixerDock"));
	action("lockDocks")->setChecked(true);
	ASSERT_EQ(window->dockWidgetArea(dock("mixerDock")), Qt::RightDockWidgetArea);

	// What the close stores.
	config_t *global = frameApp().GlobalConfig();
	// The saved state is binary and may hold zero bytes, which would cut a C string short, so it
	// is stored as Base64.
	config_set_string(global, "BasicWindow", "DockState", window->saveState().toBase64().constData());
	config_set_bool(global, "BasicWindow", "DocksLocked", action("lockDocks")->isChecked());
	config_set_bool(global, "BasicWindow", "SideDocks", action("sideDocks")->isChecked());
	// Cleared so that a true value after the restart could come only from a reset, which would
	// mean that the layout was not restored.
	config_set_bool(global, "ChatConfig", "isResetDockClicked", false);
	// Has to reach the disk before the window goes, because the configuration is then loaded again
	// from its file.
	ASSERT_EQ(config_save(global), CONFIG_SUCCESS);
	close();

	ASSERT_TRUE(frameApp().InitGlobalConfig());
	open();
	showWindow();
	// The same order as in the first run: first the layout, then the lock and side modes.
	window->RestoreDockState();
	window->RestoreDockModes();

	EXPECT_EQ(window->dockWidgetArea(dock("mixerDock")), Qt::RightDockWidgetArea);
	EXPECT_EQ(window->dockWidgetArea(dock("scenesDock")), Qt::BottomDockWidgetArea);
	EXPECT_TRUE(action("lockDocks")->isChecked());
	for (const char *name : {"scenesDock", "sourcesDock", "mixerDock", "chatDock"})
		EXPECT_EQ(dock(name)->features(), k_none) << name;
	// Restored, not reset.
	EXPECT_FALSE(config_get_bool(frameApp().GlobalConfig(), "ChatConfig", "isResetDockClicked"));
	EXPECT_EQ(dock("mixerDock")->property("vis").toBool(), dock("mixerDock")->isVisible());
}

TEST_F(DocksTest, AMissingOrDamagedDockStateGivesTheForcedReset)
{
	// The null entry leaves the key unset, which is a different case from the empty text after it.
	const char *states[] = {nullptr, "", "not a dock state", "AAAA/wAAAAD9AAAAAQ==", "@@@@"};
	for (const char *state : states) {
		const std::string label = state ? state : "(missing)";
		// Each round starts with a new configuration; otherwise the state and the reset flag of
		// the round before would still be there.
		ASSERT_TRUE(frame_test::freshGlobalConfig());
		config_t *global = frameApp().GlobalConfig();
		if (state)
			config_set_string(global, "BasicWindow", "DockState", state);
		close();
		open();
		showWindow();
		// A plug-in dock would make an unforced reset ask.
		QDockWidget *extra = addDock(Register::Api, "extraAtStart");
		extra->show();
		// Drops whatever was asked while the window was opened, so that the list covers
		// RestoreDockState() alone.
		questions.clear();

		window->RestoreDockState();

		EXPECT_TRUE(questions.empty()) << label;
		EXPECT_TRUE(config_get_bool(global, "ChatConfig", "isResetDockClicked")) << label;
		EXPECT_TRUE(extra->isHidden()) << label;
		EXPECT_TRUE(dock("scenesDock")->isVisible()) << label;
	}
}

// ---- Chat dock and context menu ----

TEST_F(DocksTest, TheChatDockIsPlacedOnFirstUseAndAgainAfterAReset)
{
	showWindow();
	QDockWidget *chat = dock("chatDock");
	config_t *global = frameApp().GlobalConfig();

	// Floating, 300 by 817 (shorter only to end on the screen), inside the
	// screen, over neither the frame's side bar nor its title; beside the
	// frame's right edge where the screen has room. Where the desktop puts
	// its frame on the first show is the desktop's: the dock may lie off by
	// the width of that frame.
	const auto expectBesideTheFrame = [&] {
		EXPECT_TRUE(chat->isFloating());
		EXPECT_TRUE(chat->isVisible());
		EXPECT_EQ(chat->geometry().width(), 300);
		const QRect outer = chat->frameGeometry();
		const QRect area = chat->screen()->availableGeometry();
		// Any height other than 817 is accepted just when the dock ends exactly at the bottom of
		// the usable screen.
		EXPECT_TRUE(chat->geometry().height() == 817 || outer.bottom() == area.bottom())
			<< chat->geometry().height();
		// Twice the wider of the desktop's left and right borders: with a border of 4 pixels the
		// dock may lie 8 off, and without one it has to be exact.
		const int slack =
			2 * std::max(chat->geometry().left() - outer.left(), outer.right() - chat->geometry().right());
		EXPECT_GE(outer.left(), area.left() - slack);
		EXPECT_LE(outer.right(), area.right() + slack);
		// The dock's own rectangle: the desktop's frame around it is the desktop's.
		const QRect inner = chat->geometry();
		for (const char *name : {"rightArea", "titleBar"}) {
			auto *part = frame->findChild<QWidget *>(QLatin1String(name));
			ASSERT_TRUE(part) << name;
			const QRect partOnScreen(part->mapToGlobal(QPoint(0, 0)), part->size());
			EXPECT_FALSE(inner.intersects(partOnScreen))
				<< name << ": " << inner.y() << ".." << inner.bottom() << " over " << partOnScreen.y()
				<< ".." << partOnScreen.bottom();
		}
		// The wanted left edge: five pixels past the frame's outer width.
		const int beside = frame->mapToGlobal(QPoint(frame->frameGeometry().width(), 0)).x() + 5;
		// QRect::right() is the last column inside, hence the minus one. Where the dock does not
		// fit beside the frame, no exact place is demanded.
		if (beside + outer.width() - 1 <= area.right()) {
			EXPECT_LE(std::abs(outer.left() - beside), slack) << outer.left() << " for " << beside;
			EXPECT_LE(std::abs(chat->geometry().top() - frame->mapToGlobal(QPoint(0, 0)).y()), slack);
		}
	};
	// The same call shows the dock or, when it is already visible, hides it, as the second call
	// below does.
	frame->showChatView(true, false);
	expectBesideTheFrame();
	EXPECT_TRUE(config_get_bool(global, "ChatConfig", "initializedGeometry"));
	EXPECT_NE(config_get_string(global, "BasicWindow", "DockState"), nullptr);

	frame->showChatView(true, false);
	EXPECT_TRUE(chat->isHidden());
	EXPECT_FALSE(chat->property("vis").toBool());
	// Init-only calls leave a placed dock alone.
	frame->showChatView(false, true);
	EXPECT_TRUE(chat->isHidden());

	// The reset docks the chat again and sets the flag that has the next showing place it anew;
	// that showing then clears the flag.
	window->on_resetDocks_triggered(true);
	EXPECT_FALSE(chat->isFloating());
	frame->showChatView(true, false);
	expectBesideTheFrame();
	EXPECT_FALSE(config_get_bool(global, "ChatConfig", "isResetDockClicked"));
}

// A window centred with too little room on either side moves aside where
// the screen is wide enough for both: the chat then stands beside it, over
// neither the program view nor the mixer. Elsewhere it stays.
TEST(ChatDockPlacement, ACentredWindowMakesRoomWhereTheScreenHasIt)
{
	const QSize dock(300, 817);
	// The width of the dock plus a gap of five pixels.
	const int room = 300 + 5;
	const struct {
		QRect screen;
		// On a screen 1920 wide, the window of 1600 leaves about 160 on each side, too little for
		// 305, yet 1600 + 305 = 1905 fits, so it moves. At 2560 there are 480 on each side, enough
		// as it is. At 1440 and 1280 the window fills the width, and moving cannot help.
		bool moves;
	} cases[] = {
		{QRect(0, 0, 1920, 1080), true},        {QRect(1920, 0, 1920, 1080), true},
		{QRect(0, 0, 1440, 900), false},        {QRect(0, 0, 2560, 1440), false},
		{QRect(-1280, 200, 1280, 1024), false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(QStringLiteral("%1 at %2").arg(c.screen.width()).arg(c.screen.x()).toStdString());
		// Limited to the screen first and raised to the minimum last, so the minimum wins on a
		// screen smaller than 975 by 633.
		const QSize size = QSize(1600, 1000).boundedTo(c.screen.size()).expandedTo(QSize(975, 633));
		QRect frame(QPoint(0, 0), size);
		frame.moveCenter(c.screen.center());
		const QRect placed = vto_make_room_beside_frame(frame, c.screen, room);
		// Making room may shift the window sideways, but not resize it or move it up or down.
		EXPECT_EQ(placed.size(), frame.size());
		EXPECT_EQ(placed.top(), frame.top());
		EXPECT_EQ(placed != frame, c.moves);
		EXPECT_GE(placed.left(), c.screen.left());
		const QRect title(placed.left(), placed.top(), placed.width(), 40);
		// QRect::right() is inclusive, so starting 67 before it with a width of 68 ends the bar
		// exactly on the window's last column. One row stays free between the title and the bar.
		const QRect sideBar(placed.right() - 67, title.bottom() + 2, 68, placed.bottom() - title.bottom() - 1);
		const QRect chat = vto_place_beside_frame(dock, placed, sideBar, title, c.screen);
		// Wherever the window and the chat fit side by side, the chat must not touch the window at
		// all; narrower screens are left out.
		if (placed.width() + room <= c.screen.width())
			EXPECT_FALSE(chat.intersects(placed))
				<< chat.x() << " over " << placed.x() << ".." << placed.right();
	}
}

// On each screen the studio fits on, with the main window as a first start
// places it (its initial size, at most the screen, centred), the chat dock
// stands beside the window's right edge where there is room, and otherwise
// covers neither its side bar nor its title and stays on the screen.
TEST(ChatDockPlacement, ItCoversNoSideBarOrTitleOnAnyScreen)
{
	const QSize dock(300, 817);
	// One screen starts at x = 1920 and one at -1280, so a calculation that takes the screen's
	// corner for 0,0 would fail.
	for (const QRect &screen : {QRect(0, 0, 1280, 720), QRect(0, 0, 1366, 768), QRect(0, 0, 1440, 900),
				    QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080), QRect(0, 0, 2560, 1440),
				    QRect(0, 0, 3840, 2160), QRect(-1280, 200, 1280, 1024)}) {
		const QSize size = QSize(1600, 1000).boundedTo(screen.size()).expandedTo(QSize(975, 633));
		QRect frame(QPoint(0, 0), size);
		frame.moveCenter(screen.center());
		const QRect title(frame.left(), frame.top(), frame.width(), 40);
		const QRect sideBar(frame.right() - 67, title.bottom() + 2, 68, frame.bottom() - title.bottom() - 1);
		const QRect place = vto_place_beside_frame(dock, frame, sideBar, title, screen);
		SCOPED_TRACE(QStringLiteral("%1x%2 at %3,%4: %5,%6 %7x%8")
				     .arg(screen.width())
				     .arg(screen.height())
				     .arg(screen.x())
				     .arg(screen.y())
				     .arg(place.x())
				     .arg(place.y())
				     .arg(place.width())
				     .arg(place.height())
				     .toStdString());
		EXPECT_EQ(place.width(), 300);
		EXPECT_FALSE(place.intersects(sideBar));
		EXPECT_FALSE(place.intersects(title));
		EXPECT_GE(place.left(), screen.left());
		EXPECT_LE(place.right(), screen.right());
		EXPECT_TRUE(place.height() == 817 || place.bottom() == screen.bottom());
		// The dock starts at right() + 6, which leaves five free columns, and ends at right() +
		// 305. For the screen 2560 wide the window covers 480 to 2079, so the dock covers 2085 to
		// 2384.
		if (frame.right() + 5 + 300 <= screen.right()) {
			EXPECT_EQ(place.topLeft(), QPoint(frame.right() + 6, frame.top()));
		} else if (frame.left() - 305 >= screen.left()) {
			// Mirrored on the left: from left() - 305 the dock ends at left() - 6, again with five
			// free columns.
			EXPECT_EQ(place.topLeft(), QPoint(frame.left() - 305, frame.top()));
		}
	}
}

TEST_F(DocksTest, ARightClickOnTheScenesOrSourcesDockAsksItsListForTheMenu)
{
	vto::test::FrameLogCapture log;
	showWindow();
	// Brings the panels back to their default places, so that their title strips can be hit at the
	// points below.
	window->on_resetDocks_triggered(true);
	struct Row {
		const char *dock;
		const char *list;
	};
	for (const Row &row : {Row{"scenesDock", "scenesFrame"}, Row{"sourcesDock", "sources"}}) {
		QWidget *list = window->findChild<QWidget *>(QLatin1String(row.list));
		ASSERT_NE(list, nullptr) << row.list;
		QSignalSpy requests(list, &QWidget::customContextMenuRequested);
		// The title strip belongs to the dock itself.
		const QPoint pos = dock(row.dock)->mapTo(window, QPoint(dock(row.dock)->width() / 2, 3));
		ASSERT_EQ(window->childAt(pos), dock(row.dock)) << row.dock;
		emit window->customContextMenuRequested(pos);
		ASSERT_EQ(requests.count(), 1) << row.dock;
		// The list receives the point in screen coordinates, not in its own.
		EXPECT_EQ(requests[0][0].toPoint(), window->mapToGlobal(pos)) << row.dock;
	}
	// The mixer dock's menu is the mixer area's own: read it, then close it.
	QStringList entries;
	int tries = 0;
	// Context object of the timers: once it is destroyed, a pending timer can no longer call the
	// lambda, whose captured locals end with the test.
	QObject scope;
	std::function<void()> look = [&] {
		auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
		if (!menu || !menu->isVisible()) {
			// 500 tries 10 ms apart give the menu about five seconds to appear before the search
			// ends.
			if (++tries < 500)
				QTimer::singleShot(10, &scope, look);
			return;
		}
		for (QAction *action : menu->actions())
			if (!action->isSeparator())
				entries << action->text();
		menu->close();
	};
	// Scheduled before the request, because the menu runs its own event loop inside the emit: the
	// timer reads and closes it there, and only then does the emit return.
	QTimer::singleShot(0, &scope, look);
	const QPoint mixer = dock("mixerDock")->mapTo(window, QPoint(dock("mixerDock")->width() / 2, 3));
	emit window->customContextMenuRequested(mixer);
	EXPECT_EQ(entries, (QStringList{lookup_text("UnhideAll"), lookup_text("VerticalLayout"),
					lookup_text("Basic.MainMenu.Edit.AdvAudio")}));
}

TEST_F(DocksTest, TheDetachButtonFloatsTheDockAndDocksItBack)
{
	showWindow();
	window->on_resetDocks_triggered(true);
	window->setupDockTitleButtons();
	QDockWidget *sources = dock("sourcesDock");
	QAction *detach = nullptr;
	for (QAction *a : qobject_cast<VTODockTitle *>(sources->titleBarWidget())->GetAdvButtonActions())
		if (a->objectName() == QLatin1String("detachBtn"))
			detach = a;
	ASSERT_NE(detach, nullptr);
	EXPECT_EQ(detach->text(), lookup_text("main.mainframe.tooltip.detach"));
	// Taken while the dock is still in the window, in screen coordinates, to be comparable with
	// its position once it floats.
	const QPoint docked = sources->mapToGlobal(QPoint(0, 0));

	detach->trigger();
	EXPECT_TRUE(sources->isFloating());
	EXPECT_EQ(detach->text(), lookup_text("main.mainframe.tooltip.reattach"));
	// Never left exactly where it sat.
	const QPoint moved = sources->pos() - docked;
	// A shift of 20 pixels in one direction is enough, so that the user can see that the dock came
	// loose.
	EXPECT_TRUE(std::abs(moved.x()) >= 20 || std::abs(moved.y()) >= 20) << moved.x() << "," << moved.y();

	detach->trigger();
	EXPECT_FALSE(sources->isFloating());
	EXPECT_EQ(detach->text(), lookup_text("main.mainframe.tooltip.detach"));
	EXPECT_EQ(window->dockWidgetArea(sources), Qt::BottomDockWidgetArea);
}

TEST_F(DocksTest, TheLiveControlDockIsKeptAsAPluginDockAndLeftAloneWithoutABrowser)
{
	QPointer<QDockWidget> live = new OBSDock(window);
	live->setObjectName(QStringLiteral("youtubeLiveControlPanel"));
	// The flags are those of an extra browser dock, yet this object name still puts the dock among
	// the API docks. The next dock has the same flags and another name, and the count stays at
	// one.
	window->AddDockWidget(live, Qt::RightDockWidgetArea, true, false);
	EXPECT_EQ(window->apiExtraDockNames, QStringList({"youtubeLiveControlPanel"}));
	// Other browser docks stay their creator's.
	addDock(Register::BrowserExtra, "otherBrowserDock");
	EXPECT_EQ(window->apiExtraDocks.size(), 1);

	// Makes the window treat the dock as its live control panel; refreshing and removing it then
	// have to leave the dock and its entry in place.
	window->youTubeAppDock = live.data();
	window->RefreshYouTubeAppDock();
	window->RemoveYouTubeAppDock();
	EXPECT_FALSE(live.isNull());
	EXPECT_EQ(window->GetYouTubeAppDock(), live.data());
	EXPECT_EQ(window->apiExtraDockNames, QStringList({"youtubeLiveControlPanel"}));
}

} // namespace
