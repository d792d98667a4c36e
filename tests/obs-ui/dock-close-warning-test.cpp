// The docks' close warning and their "vis" mark, with the application object
// and the global configuration the program uses.

#include "frame-app.hpp"

#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "window-dock.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libbasekit/basekit.h>

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMainWindow>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

using namespace std::chrono_literals;
using frame_test::drainQueuedCalls;
using frame_test::frameApp;

namespace {

using DockFactory = std::function<QDockWidget *(QWidget *parent)>;

// Name and factory of one dock class, so that each test below runs once for OBSDock and once for
// OBSDockOri.
struct DockKind {
	const char *name;
	DockFactory make;
};

// GoogleTest calls this to show the parameter in its messages; without it the struct would appear
// as raw bytes.
void PrintTo(const DockKind &kind, std::ostream *os)
{
	*os << kind.name;
}

const DockKind k_dock_kinds[] = {
	{"OBSDock", [](QWidget *parent) -> QDockWidget * { return new OBSDock(parent); }},
	{"OBSDockOri", [](QWidget *parent) -> QDockWidget * { return new OBSDockOri(parent); }},
};

class DockCloseWarningTest : public testing::TestWithParam<DockKind> {
protected:
	void SetUp() override
	{
		frameApp();
		ASSERT_TRUE(frame_test::freshGlobalConfig());
		// Records each request and answers Ok at once. With ticks {false, true} the first box
		// stays unticked and the second is ticked; once the queue is empty, boxes stay unticked.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			const bool tick = !ticks.empty() && ticks.front();
			if (!ticks.empty())
				ticks.pop_front();
			return vto::alerts::AlertAnswer{int(QDialogButtonBox::Ok), tick};
		});
		host = std::make_unique<QMainWindow>();
		first = addDock("first");
		second = addDock("second");
		host->show();
		// The docks have to be on screen before a test starts, so that close() really closes
		// something.
		ASSERT_TRUE(vto::test::waitUntil([&] { return first->isVisible() && second->isVisible(); }, 5s));
	}
	void TearDown() override
	{
		// The handler captures this fixture, so it goes first. The exit flag is shared by the
		// process and has to be cleared for the next test. The docks are children of the host and
		// die with it.
		vto::alerts::clearHandler();
		vto_set_app_exiting(false);
		frameApp().setMainWindow(nullptr);
		host.reset();
	}

	QDockWidget *addDock(const char *name)
	{
		QDockWidget *dock = GetParam().make(host.get());
		// QMainWindow matches docks by object name when it saves and restores a layout, so the
		// layout test depends on these names.
		dock->setObjectName(QString::fromLatin1(name));
		dock->setWidget(new QLabel(QString::fromLatin1(name)));
		host->addDockWidget(Qt::LeftDockWidgetArea, dock);
		return dock;
	}

	// Looks at the configuration in memory, while warnedOnDisk() reads the file again; the two
	// together show that the key was saved and not just set.
	bool warnedStored() const
	{
		return config_get_bool(frameApp().GlobalConfig(), "General", "WarnedAboutClosingDocks");
	}
	bool warnedOnDisk() const
	{
		ConfigFile file = frame_test::readGlobalConfigFile();
		// The user-value test keeps a mere default from passing as a stored key.
		return file && config_has_user_value(file, "General", "WarnedAboutClosingDocks") &&
		       config_get_bool(file, "General", "WarnedAboutClosingDocks");
	}

	std::vector<vto::alerts::AlertRequest> alerts;
	// Whether each coming box gets its check box ticked; unticked when empty.
	std::deque<bool> ticks;
	std::unique_ptr<QMainWindow> host;
	QDockWidget *first = nullptr;
	QDockWidget *second = nullptr;
};

TEST_P(DockCloseWarningTest, WarnsAfterEachCloseUntilTheBoxIsTicked)
{
	// Ok without ticking: the key stays absent and the next close warns again.
	ASSERT_TRUE(first->close());
	EXPECT_TRUE(first->isHidden()) << "the dock closes whether or not a warning follows";
	EXPECT_TRUE(alerts.empty()) << "the warning waits until the close is over";
	drainQueuedCalls();
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].kind, "information");
	EXPECT_EQ(alerts[0].title, "DockCloseWarning.Title");
	EXPECT_EQ(alerts[0].message, "DockCloseWarning.Text");
	EXPECT_EQ(alerts[0].checkBoxText, "DoNotShowAgain");
	EXPECT_FALSE(alerts[0].checkBoxChecked);
	EXPECT_EQ(alerts[0].buttons, int(QDialogButtonBox::Ok));
	EXPECT_EQ(alerts[0].defaultButton, int(QDialogButtonBox::Ok));
	EXPECT_FALSE(alerts[0].timeoutMs.has_value());
	EXPECT_FALSE(config_has_user_value(frameApp().GlobalConfig(), "General", "WarnedAboutClosingDocks"));

	first->show();
	// Queued before the close, because the box is answered while the queued calls are drained.
	ticks = {true};
	ASSERT_TRUE(first->close());
	drainQueuedCalls();
	ASSERT_EQ(alerts.size(), 2u);
	EXPECT_TRUE(warnedStored());
	EXPECT_TRUE(warnedOnDisk()) << "saved at once";

	// Ticked once: no dock warns any more.
	ASSERT_TRUE(second->close());
	drainQueuedCalls();
	EXPECT_EQ(alerts.size(), 2u);
}

// Both warnings are already waiting when the first is answered. That answer leaves the box
// unticked, so the key is still unset when the second warning comes up.
TEST_P(DockCloseWarningTest, TwoClosesBeforeTheFirstAnswerWarnTwice)
{
	ticks = {false, true};
	ASSERT_TRUE(first->close());
	ASSERT_TRUE(second->close());
	drainQueuedCalls();
	EXPECT_EQ(alerts.size(), 2u);
	EXPECT_TRUE(warnedStored()) << "the ticked second box writes the key";
}

TEST_P(DockCloseWarningTest, NoWarningWhileTheMainWindowCloses)
{
	auto frame = std::make_unique<VTOMainView>();
	auto *window = new VTOBasic(frame.get());
	frameApp().setMainWindow(window);
	QCloseEvent event;
	window->OnMainViewClose(&event);
	// Guards the meaning of the test: without the closing state an empty alert list would prove
	// nothing.
	ASSERT_TRUE(window->IsClosing());

	ASSERT_TRUE(first->close());
	drainQueuedCalls();
	EXPECT_TRUE(alerts.empty());
	frameApp().setMainWindow(nullptr);
}

// The close comes before the flag, so the warning is already queued when the exit starts; the flag
// has to be looked at on delivery, not just on closing.
TEST_P(DockCloseWarningTest, AWarningDueAfterTheProgramStartedExitingIsDropped)
{
	ASSERT_TRUE(first->close());
	vto_set_app_exiting(true);
	drainQueuedCalls();
	EXPECT_TRUE(alerts.empty());
}

TEST_P(DockCloseWarningTest, ShowingMarksTheDockVisibleAlsoWhenALayoutIsRestored)
{
	EXPECT_TRUE(first->property("vis").toBool());
	const QByteArray layout = host->saveState();
	// Cleared by hand so that the mark can become true again only through the restore, which
	// brings the dock back without a call to show() in the test.
	first->setProperty("vis", false);
	first->hide();
	ASSERT_TRUE(first->isHidden());
	ASSERT_TRUE(host->restoreState(layout));
	ASSERT_TRUE(vto::test::waitUntil([&] { return first->isVisible(); }, 5s));
	EXPECT_TRUE(first->property("vis").toBool());
}

// GoogleTest allows letters, digits and underscores in these names and needs them to be unique,
// which both class names meet.
INSTANTIATE_TEST_SUITE_P(Docks, DockCloseWarningTest, testing::ValuesIn(k_dock_kinds),
			 [](const testing::TestParamInfo<DockKind> &info) { return std::string(info.param.name); });

} // namespace
