// The configuration panel of a channel capsule on the real store: the
// selection rules, the output sides of dual output, the more menu and its
// service pages, and the buttons by channel kind.

#include "channel-store-fixture.hpp"

#include "channels/ChannelsDataApi/ChannelConfigPannel.h"
#include "channels/ShareView/VTOShareSourceItem.h"
#include "common/VTOWebPageOpener.h"

#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <deque>
#include <optional>

namespace channel_test {
namespace config_panel {
namespace {

using Button = QDialogButtonBox::StandardButton;

// Texts that take a name show where it goes.
class PanelTexts : public QTranslator {
public:
	// A null string tells Qt to fall back to the source text, so menu entries and most messages
	// appear as their keys. The listed keys gain a placeholder: "Channels.DisconnectWarning"
	// becomes "Channels.DisconnectWarning(%1)" and, once filled in, ends with "(Twitch)".
	QString translate(const char *context, const char *source, const char *, int) const override
	{
		static const QStringList withName = {"Channels.DisableWarnig", "Channels.NowDisableWarning",
						     "Channels.ChildDisableWaring", "Channels.Dont.Use.DualOutput",
						     "Channels.DisconnectWarning"};
		if (QLatin1String(context) == QLatin1String("ChannelConfigPannel") &&
		    withName.contains(QLatin1String(source)))
			return QLatin1String(source) + QStringLiteral("(%1)");
		return {};
	}
	// With no translation file loaded the base class would report itself empty, and Qt does not
	// treat an empty translator as successfully installed.
	bool isEmpty() const override { return false; }
};

// Supplies just the platform names that the expected messages contain; for other keys it has no
// text and says so with null.
const char *platform_text(const char *key)
{
	if (qstrcmp(key, "Channels.torvu_shopping_live") == 0)
		return "Torvu Shop";
	if (qstrcmp(key, "Channels.youtube") == 0)
		return "YouTube";
	if (qstrcmp(key, "Channels.twitch") == 0)
		return "Twitch";
	return nullptr;
}

// The log handler is a plain function, so its records go to globals. The mutex is there because
// log records can come from other threads than the test's.
std::mutex g_logMutex;
std::vector<std::string> g_logMessages;

// Keeps the text alone and drops level, module, time and place. A null message is stored as an
// empty one, since a string cannot be built from null.
bool keep_record(bool, vto_log_level_t, const char *, const vto_datetime_t &, unsigned, const char *, int,
		 const char *message, void *)
{
	std::lock_guard lock(g_logMutex);
	g_logMessages.emplace_back(message ? message : "");
	return true;
}

// The two parts of an alert request that the tests compare, copied so that they outlive the
// request.
struct Seen {
	std::string kind;
	std::string message;
};

// Puts the panel on the real store but takes over everything that would leave the process or wait
// for a user: alerts are answered from a queue, web pages are recorded instead of opened, and log
// records are kept. All these hooks are global, so TearDown has to undo each of them.
class ChannelConfigPanelTest : public ChannelStoreTest {
protected:
	void SetUp() override
	{
		ChannelStoreTest::SetUp();
		if (HasFatalFailure())
			return;
		QCoreApplication::installTranslator(&texts);
		vto_set_translate_cb(platform_text);
		clearLog();
		vto_set_log_handler(keep_record, nullptr);
		// The alert is recorded first, then duringAlert acts as if the dialog were still open, and
		// the answer comes last. A nested alert thus stands behind the outer one in the list.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back({request.kind.toStdString(), request.message.toStdString()});
			if (duringAlert)
				duringAlert();
			// Only questions use up an answer. A warning, or a question with nothing queued, gets
			// the default button, so a forgotten answer shows up as a wrong result and does not
			// hang the test.
			if (request.kind == QLatin1String("question") && !answers.empty()) {
				const Button answer = answers.front();
				answers.pop_front();
				return static_cast<int>(answer);
			}
			return request.defaultButton;
		});
		vto::setWebPageOpener([this](const QUrl &url) {
			opened.push_back(url);
			return true;
		});
		// A path in a new folder where no file exists yet, so the panel finds no settings until a
		// test calls writeSettings.
		settingsFile = vto::test::makeTempDir("settings") + "/service-settings.ini";
		vto::settings::useFile(settingsFile);
	}
	void TearDown() override
	{
		// Goes first: a timer still polling would call a function that may hold references to the
		// variables of a finished test.
		stopWatching();
		duringAlert = nullptr;
		// One test sets this flag, which would keep the side menu closed in the tests after it.
		vto_set_app_exiting(false);
		// The panels go while the store and the replaced hooks are still in place, so nothing they
		// do on destruction reaches a real dialog or browser.
		panels.clear();
		vto::setWebPageOpener({});
		vto::alerts::clearHandler();
		vto_reset_log_handler();
		vto_set_translate_cb(nullptr);
		QCoreApplication::removeTranslator(&texts);
		vto::settings::useFile({});
		if (store) {
			// Living and rehearsal are states of the store that change what a panel allows, so
			// they are set back while it still exists.
			store->setLiving(false);
			store->isRehaersaling = false;
		}
		ChannelStoreTest::TearDown();
	}

	// Status and user status are inserted last and win over the same keys in extra.
	void add(const QString &uuid, int type, const QString &name, int status, int userStatus, QVariantMap extra = {})
	{
		extra.insert(g_channelStatus, status);
		extra.insert(g_channelUserStatus, userStatus);
		store->addChannelInfo(record(uuid, type, name, extra), false);
	}
	// The fixture owns the panel; the pointer is good until panels is cleared. A panel takes in
	// the store's state when it gets its channel, so records and modes are set up before this
	// call.
	ChannelConfigPannel *panelFor(const QString &uuid)
	{
		panels.push_back(std::make_unique<ChannelConfigPannel>());
		panels.back()->setChannelID(uuid);
		return panels.back().get();
	}
	static QPushButton *button(ChannelConfigPannel *panel, const char *name)
	{
		return panel->findChild<QPushButton *>(name);
	}
	// Delivers pending events before reading, because a click may reach the store by way of queued
	// work. The tests therefore call this first and then check the switch, the side and the other
	// channels.
	int userStatus(const QString &uuid)
	{
		EXPECT_TRUE(drainTwice());
		return store->getChannelUserStatus(uuid);
	}
	// Delivers nothing itself; after a click it is read once userStatus has let the store catch
	// up.
	int output(const QString &uuid) { return store->getChannelInfoValue<int>(uuid, g_channelDualOutput, NoSet); }
	void clearLog()
	{
		std::lock_guard lock(g_logMutex);
		g_logMessages.clear();
	}
	bool logged(const std::string &message)
	{
		std::lock_guard lock(g_logMutex);
		return std::find(g_logMessages.begin(), g_logMessages.end(), message) != g_logMessages.end();
	}
	// For records that end in a varying part, such as the refused address.
	bool loggedPrefix(const std::string &prefix)
	{
		std::lock_guard lock(g_logMutex);
		// rfind with position 0 tries the start alone, so the prefix is not found further inside a
		// message.
		return std::any_of(g_logMessages.begin(), g_logMessages.end(),
				   [&](const std::string &m) { return m.rfind(prefix, 0) == 0; });
	}
	// The settings file is already in use at this point, hence the reload after writing it.
	void writeSettings(const QByteArray &text)
	{
		ASSERT_TRUE(vto::test::writeFile(settingsFile, text));
		vto::settings::reload();
	}

	// Once a popup menu opens, act on it; the menu closes when act leaves it
	// open. False when none opened within the bound.
	struct PopupWatch {
		// Stays false when no menu came up. The two lists share their index: enabled[0] belongs to
		// texts[0].
		bool seen = false;
		QStringList texts;
		QList<bool> enabled;
	};
	// Has to be called before the click. A menu runs its own event loop inside the click, and the
	// timer acts from within that loop, so after the click the result is ready to read. The watch
	// is shared because timer and test may end in either order.
	std::shared_ptr<PopupWatch> onPopup(std::function<void(QMenu *)> act)
	{
		auto watch = std::make_shared<PopupWatch>();
		auto *timer = new QTimer;
		watchers.push_back(timer);
		// Bounds the polling when no menu ever opens; the timer then deletes itself.
		const auto deadline = std::chrono::steady_clock::now() + 5s;
		QObject::connect(timer, &QTimer::timeout, timer, [=] {
			// The cast gives null both for no popup and for a popup of another kind, and the timer
			// goes on waiting in either case.
			auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
			if (!menu) {
				if (std::chrono::steady_clock::now() > deadline)
					timer->deleteLater();
				return;
			}
			// Stopped before act runs, since act may process events and the next tick would handle
			// the same menu again.
			timer->stop();
			timer->deleteLater();
			watch->seen = true;
			// The entries are copied before act, which may close the menu or destroy it together
			// with its panel.
			for (QAction *action : menu->actions()) {
				watch->texts << action->text();
				watch->enabled << action->isEnabled();
			}
			// Tells afterwards whether act left the menu alive. If it is still open it must be
			// closed, or the click that opened it would never return.
			const QPointer<QMenu> open(menu);
			act(menu);
			if (open && open->isVisible())
				QTest::keyClick(menu, Qt::Key_Escape);
		});
		timer->start(10);
		return watch;
	}
	// Timers that have deleted themselves read as null here, and deleting null does nothing.
	void stopWatching()
	{
		for (const QPointer<QTimer> &timer : watchers)
			delete timer.data();
		watchers.clear();
	}
	static void choose(QMenu *menu, const QString &text)
	{
		for (QAction *action : menu->actions()) {
			if (action->text() == text) {
				// The entry is made current and confirmed with Return, so the menu ends as it does
				// for a user at the keyboard. Triggering the action directly would leave the menu
				// running.
				menu->setActiveAction(action);
				QTest::keyClick(menu, Qt::Key_Return);
				return;
			}
		}
		// An entry that is not there fails the test without ending it; onPopup then closes the
		// menu with Escape.
		ADD_FAILURE() << "no entry " << text.toStdString();
	}

	PanelTexts texts;
	std::vector<Seen> alerts;
	// Taken from the front, one for each question, so a test queues them in the order the
	// questions will come.
	std::deque<Button> answers;
	std::function<void()> duringAlert;
	std::vector<QUrl> opened;
	QString settingsFile;
	std::vector<std::unique_ptr<ChannelConfigPannel>> panels;
	// Not owning: each timer may delete itself before the test ends.
	std::vector<QPointer<QTimer>> watchers;
};

// ---- Selection rules outside a broadcast ----

TEST_F(ChannelConfigPanelTest, SwitchingOnFollowsTheSelectionRules)
{
	// expected: the user status afterwards; kept: not checked (the sibling
	// of a service channel is the store's to switch off).
	constexpr int kept = -2;
	struct Other {
		const char *uuid;
		int type;
		const char *name;
		int userStatus;
		int expected;
	};
	struct Case {
		const char *what;
		std::vector<Other> others;
		int type;
		const char *name;
		// Left empty where no question is expected.
		std::optional<Button> answer;
		const char *question; // the confirmation asked; null: none
		const char *logLine;  // a record the panel writes; null: none looked for
		int expected;
		bool switchOn;
	};
	// Makes up to six selected custom channels; a higher count would read past the end of ids.
	auto customs = [](int count) {
		std::vector<Other> list;
		static const char *ids[] = {"{c1}", "{c2}", "{c3}", "{c4}", "{c5}", "{c6}"};
		for (int i = 0; i < count; ++i)
			list.push_back({ids[i], 3, "Custom RTMP", 1, 1});
		return list;
	};
	const char *full = "selection refused: Channels.info.selectedLimited";
	// Five others plus {me} make six, which is allowed. With six already on, {me} would be the
	// seventh: it stays at 0 and the switch falls back. Being exclusive goes by the platform name,
	// whether the channel is custom (type 3, asked about as "Torvu Shop RTMP") or a service (type
	// 1, "Torvu Shop"). Switching an exclusive channel on turns off the others without a question.
	const Case cases[] = {
		{"the sixth", customs(5), 3, "Custom RTMP", {}, nullptr, nullptr, 1, true},
		{"the seventh", customs(6), 3, "Custom RTMP", {}, nullptr, full, 0, false},
		{"beside an exclusive custom RTMP, confirmed",
		 {{"{x}", 3, "Torvu Shopping LIVE", 1, 0}},
		 3,
		 "Custom RTMP",
		 QDialogButtonBox::Yes,
		 "Channels.NowDisableWarning(Torvu Shop RTMP)",
		 nullptr,
		 1,
		 true},
		{"beside an exclusive custom RTMP, declined",
		 {{"{x}", 3, "Torvu Shopping LIVE", 1, 1}},
		 3,
		 "Custom RTMP",
		 QDialogButtonBox::Cancel,
		 "Channels.NowDisableWarning(Torvu Shop RTMP)",
		 nullptr,
		 0,
		 false},
		{"beside an exclusive service channel",
		 {{"{x}", 1, "Torvu Shopping LIVE", 1, 0}},
		 3,
		 "Custom RTMP",
		 QDialogButtonBox::Yes,
		 "Channels.NowDisableWarning(Torvu Shop)",
		 nullptr,
		 1,
		 true},
		{"an exclusive one",
		 {{"{c1}", 3, "Custom RTMP", 1, 0}, {"{t}", 1, "Twitch", 1, 0}, {"{o}", 3, "Custom RTMP", 0, 0}},
		 1,
		 "Torvu Shopping LIVE",
		 {},
		 nullptr,
		 nullptr,
		 1,
		 true},
		{"a second of a service, confirmed",
		 {{"{y}", 1, "YouTube", 1, kept}},
		 1,
		 "YouTube",
		 QDialogButtonBox::Yes,
		 "Channels.ChildDisableWaring(YouTube)",
		 "one channel of YouTube at a time: {me} takes over",
		 1,
		 true},
		{"a second of a service, declined",
		 {{"{y}", 1, "YouTube", 1, 1}},
		 1,
		 "YouTube",
		 QDialogButtonBox::Cancel,
		 "Channels.ChildDisableWaring(YouTube)",
		 nullptr,
		 0,
		 false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		store->clearAll();
		panels.clear();
		alerts.clear();
		answers.clear();
		clearLog();
		// Lets the effects of emptying the store run out, so none of them reaches this case's
		// channels.
		ASSERT_TRUE(drain());
		for (const Other &o : c.others)
			add(o.uuid, o.type, o.name, Valid, o.userStatus);
		add("{me}", c.type, c.name, Valid, Disabled);
		// Queued before the click, because the question is asked and answered inside it.
		if (c.answer)
			answers.push_back(*c.answer);
		ChannelConfigPannel *panel = panelFor("{me}");
		QPushButton *enable = button(panel, "EnableSwitch");
		// The starting point has to be certain: a switch that is disabled ignores the click, and
		// one already on would be turned off by it.
		ASSERT_TRUE(enable->isEnabled());
		ASSERT_FALSE(enable->isChecked());

		enable->click();

		EXPECT_EQ(userStatus("{me}"), c.expected);
		// Looked at apart from the store: after a refusal or a declined question the button must
		// spring back and not show a selection the store does not have.
		EXPECT_EQ(enable->isChecked(), c.switchOn);
		for (const Other &o : c.others) {
			if (o.expected != kept) {
				EXPECT_EQ(store->getChannelUserStatus(o.uuid), o.expected) << o.uuid;
			}
		}
		// Other kinds of alert are left out, so a notice that needs no decision does not count as
		// a question.
		std::vector<std::string> questions;
		for (const Seen &seen : alerts) {
			if (seen.kind == "question")
				questions.push_back(seen.message);
		}
		if (c.question) {
			EXPECT_EQ(questions, std::vector<std::string>{c.question});
		} else
			EXPECT_TRUE(questions.empty());
		if (c.logLine) {
			EXPECT_TRUE(logged(c.logLine));
		}
		// Compares addresses, not texts. That works because the row for the seventh channel stores
		// this very pointer.
		if (c.logLine != full) {
			EXPECT_FALSE(logged(full));
		}
	}
}

TEST_F(ChannelConfigPanelTest, SwitchingOffOutsideABroadcastAsksNothing)
{
	add("{a}", 3, "Custom RTMP", Valid, Enabled);
	QPushButton *enable = button(panelFor("{a}"), "EnableSwitch");
	// The panel is made after the record, so its switch starts on and the click turns it off.
	ASSERT_TRUE(enable->isChecked());
	enable->click();
	EXPECT_EQ(userStatus("{a}"), Disabled);
	EXPECT_TRUE(alerts.empty());
}

// ---- While living ----

TEST_F(ChannelConfigPanelTest, WhileLivingOnlyOneOfSeveralLiveChannelsGoesOff)
{
	struct Case {
		Button answer;
		int expected;
		bool switchOn;
	};
	const Case cases[] = {{QDialogButtonBox::Yes, Disabled, false}, {QDialogButtonBox::Cancel, Enabled, true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.answer == QDialogButtonBox::Yes ? "confirmed" : "declined");
		store->clearAll();
		panels.clear();
		alerts.clear();
		// The first case leaves the store living; the second has to add its records outside a
		// broadcast again.
		store->setLiving(false);
		ASSERT_TRUE(drain());
		add("{a}", 3, "Custom RTMP", Valid, Enabled);
		add("{b}", 1, "Twitch", Valid, Enabled);
		add("{off}", 3, "Custom RTMP", Valid, Disabled);
		// Set once the three records are in place and before any panel exists, so each panel finds
		// the broadcast already running.
		store->setLiving(true);
		ChannelConfigPannel *a = panelFor("{a}");
		EXPECT_TRUE(button(panelFor("{b}"), "EnableSwitch")->isEnabled());
		EXPECT_FALSE(button(panelFor("{off}"), "EnableSwitch")->isEnabled()) << "nothing goes on while living";
		QPushButton *enable = button(a, "EnableSwitch");
		ASSERT_TRUE(enable->isEnabled());

		answers.push_back(c.answer);
		enable->click();

		// Yes takes {a} off and leaves {b} as the last live channel; Cancel keeps both on and the
		// switch returns to on.
		EXPECT_EQ(userStatus("{a}"), c.expected);
		EXPECT_EQ(enable->isChecked(), c.switchOn);
		ASSERT_EQ(alerts.size(), 1u);
		EXPECT_EQ(alerts[0].kind, "question");
		EXPECT_EQ(alerts[0].message, "Channels.DisableWarnig(Custom RTMP)");
		// With one live channel left its switch is disabled.
		EXPECT_EQ(button(panelFor("{b}"), "EnableSwitch")->isEnabled(), c.expected == Enabled);
	}
}

TEST_F(ChannelConfigPanelTest, TheSwitchFollowsTheChannelStatus)
{
	struct Case {
		int status;
		int userStatus;
		bool enabled;
	};
	// 7 either way, 5 and 8 only off, others never.
	const Case cases[] = {
		{Valid, Disabled, true},        {Valid, Enabled, true},          {Expired, Enabled, true},
		{Expired, Disabled, false},     {LoginExpired, Enabled, true},   {LoginExpired, Disabled, false},
		{EmptyChannel, Enabled, false}, {WaitingActive, Enabled, false}, {UnAuthorized, Disabled, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "status " << c.status << " user " << c.userStatus);
		store->clearAll();
		add("{a}", 3, "Custom RTMP", c.status, c.userStatus);
		ChannelConfigPannel *panel = panelFor("{a}");
		EXPECT_EQ(button(panel, "EnableSwitch")->isEnabled(), c.enabled);
		// The position shows the user status even where the switch is disabled: an EmptyChannel
		// record with Enabled is checked and still cannot be clicked.
		EXPECT_EQ(button(panel, "EnableSwitch")->isChecked(), c.userStatus == Enabled);
	}
}

TEST_F(ChannelConfigPanelTest, DuringARehearsalOnlyListedChannelsCanBeConfigured)
{
	add("{shop}", 1, "Torvu Shopping LIVE", Valid, Enabled);
	add("{tw}", 1, "Twitch", Valid, Disabled);
	// Set before the panels are made, as they read it when they get their channel.
	store->isRehaersaling = true;
	ChannelConfigPannel *shop = panelFor("{shop}");
	ChannelConfigPannel *twitch = panelFor("{tw}");
	EXPECT_TRUE(shop->isEnabled());
	EXPECT_FALSE(twitch->isEnabled());
	EXPECT_FALSE(button(twitch, "dualOutputBtn")->isEnabled()) << "follows the switch";
	store->isRehaersaling = false;
	// Assigning the flag tells no one, so the existing panel has to be asked to look again.
	twitch->updateUi();
	EXPECT_TRUE(twitch->isEnabled());
	EXPECT_TRUE(button(twitch, "dualOutputBtn")->isEnabled());
}

// ---- Dual output ----

class DualOutputPanelTest : public ChannelConfigPanelTest {
protected:
	void SetUp() override
	{
		ChannelConfigPanelTest::SetUp();
		if (HasFatalFailure())
			return;
		// Fatal on failure, since without dual output no side menu would open and the tests below
		// would fail for a misleading reason.
		ASSERT_TRUE(vto_set_dual_output_on(true, 720, 1280));
	}
};

TEST_F(DualOutputPanelTest, SwitchingOnAsksForASideThatIsFree)
{
	struct Case {
		const char *what;
		bool horizontalTaken;
		const char *pick; // null: the menu is left without a choice
		int expectedOutput;
		int expectedUser;
		const char *warning;
	};
	// A side is free unless another selected channel has it. With {h} on horizontal, vertical
	// still works, while horizontal brings the limit warning and leaves {me} off without a side.
	// Choosing "none" and closing the menu both cancel the switching on, with no warning.
	const Case cases[] = {
		{"horizontal", false, "Channels.dualoutput.horizontal", HorizontalOutput, Enabled, nullptr},
		{"vertical beside a horizontal", true, "Channels.dualoutput.vertical", VerticalOutput, Enabled,
		 nullptr},
		{"horizontal taken", true, "Channels.dualoutput.horizontal", NoSet, Disabled,
		 "Channels.Output.Horizontal.Number.limit"},
		{"none", false, "Channels.dualoutput.none", NoSet, Disabled, nullptr},
		{"left", false, nullptr, NoSet, Disabled, nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		store->clearAll();
		panels.clear();
		alerts.clear();
		ASSERT_TRUE(drain());
		// Drops the signals of the previous case, which would otherwise be found by the search for
		// the side's signal below.
		log->take();
		if (c.horizontalTaken)
			add("{h}", 3, "Custom RTMP", Valid, Enabled, {{g_channelDualOutput, HorizontalOutput}});
		add("{me}", 3, "Custom RTMP", Valid, Disabled);
		ChannelConfigPannel *panel = panelFor("{me}");
		// Asks for isHidden and not isVisible: the panel is never shown here, so its children are
		// not visible in any case, whereas isHidden tells whether the button itself was hidden.
		EXPECT_FALSE(button(panel, "dualOutputBtn")->isHidden());
		QPushButton *enable = button(panel, "EnableSwitch");

		// A null pick becomes an empty string, so nothing is chosen and onPopup closes the menu
		// with Escape.
		const QString pick = c.pick;
		auto watch = onPopup([&](QMenu *menu) {
			if (!pick.isEmpty())
				choose(menu, pick);
		});
		enable->click();

		ASSERT_TRUE(watch->seen) << "the side menu opened";
		// Joined into one string, the comparison covers order and number of the entries and a
		// failure prints readably.
		EXPECT_EQ(watch->texts.join("|").toStdString(),
			  "Channels.dualoutput.horizontal|Channels.dualoutput.vertical|Channels.dualoutput.none");
		EXPECT_EQ(userStatus("{me}"), c.expectedUser);
		EXPECT_EQ(output("{me}"), c.expectedOutput);
		EXPECT_EQ(enable->isChecked(), c.expectedUser == Enabled);
		EXPECT_TRUE(panel->isHidden());
		if (c.horizontalTaken) {
			EXPECT_EQ(output("{h}"), HorizontalOutput);
		}
		std::vector<std::string> warnings;
		for (const Seen &seen : alerts)
			warnings.push_back(seen.kind + ":" + seen.message);
		if (c.warning) {
			EXPECT_EQ(warnings, std::vector<std::string>{std::string("warning:") + c.warning});
		} else
			EXPECT_TRUE(warnings.empty());
		// Taken after userStatus has delivered the queued signals.
		const auto heard = log->take();
		const bool sideSet = std::any_of(heard.begin(), heard.end(), [&](const Heard &h) {
			return h.name == "sigSetChannelDualOutput" &&
			       h.args == "{me}," + std::to_string(c.expectedOutput);
		});
		// Works both ways: a chosen side must be announced for {me}, and where the outcome is
		// NoSet no such announcement may appear.
		EXPECT_EQ(sideSet, c.expectedOutput != NoSet);
	}
}

TEST_F(DualOutputPanelTest, AnExclusiveChannelCannotBeSwitchedOnAndHasNoSides)
{
	add("{shop}", 1, "Torvu Shopping LIVE", Valid, Disabled);
	ChannelConfigPannel *panel = panelFor("{shop}");
	QPushButton *enable = button(panel, "EnableSwitch");
	// Does nothing but note whether a menu opened; the warning has to come instead of one.
	auto noMenu = onPopup([](QMenu *) {});
	enable->click();
	EXPECT_FALSE(enable->isChecked());
	EXPECT_EQ(userStatus("{shop}"), Disabled);
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].kind, "warning");
	EXPECT_EQ(alerts[0].message, "Channels.Dont.Use.DualOutput(Torvu Shop)");
	EXPECT_FALSE(noMenu->seen);
	// The first watch would go on polling for up to five seconds and could take the next menu for
	// its own, so it is ended here.
	stopWatching();

	auto watch = onPopup([](QMenu *) {});
	// The side menu itself does open for this channel, but its three entries are all disabled.
	button(panel, "dualOutputBtn")->click();
	ASSERT_TRUE(watch->seen);
	EXPECT_EQ(watch->enabled, (QList<bool>{false, false, false}));
}

TEST_F(DualOutputPanelTest, TheSideIconShowsTheRecordAndHidesWhileLiving)
{
	struct Case {
		// The side stored in the record decides the letter: HorizontalOutput gives "H",
		// VerticalOutput "V" and NoSet "None".
		int output;
		bool living;
		bool shown;
		// Null where the button is hidden, and the icon's property is then not looked at.
		const char *orientation;
	};
	const Case cases[] = {
		{HorizontalOutput, false, true, "H"},
		{VerticalOutput, false, true, "V"},
		{NoSet, false, true, "None"},
		{VerticalOutput, true, false, nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "output " << c.output << " living " << c.living);
		store->clearAll();
		store->setLiving(c.living);
		add("{a}", 3, "Custom RTMP", Valid, Enabled, {{g_channelDualOutput, c.output}});
		ChannelConfigPannel *panel = panelFor("{a}");
		EXPECT_EQ(!button(panel, "dualOutputBtn")->isHidden(), c.shown);
		if (c.orientation) {
			EXPECT_EQ(panel->findChild<QLabel *>("dualOutputIconLabel")
					  ->property("orientation")
					  .toString()
					  .toStdString(),
				  c.orientation);
		}
	}
}

// ---- Layout ----

TEST_F(ChannelConfigPanelTest, SpacingFollowsTheOutputMode)
{
	add("{a}", 3, "Custom RTMP", Valid, Enabled);
	ChannelConfigPannel *panel = panelFor("{a}");
	auto *layout = panel->findChild<QHBoxLayout *>("horizontalLayout");
	ASSERT_NE(layout, nullptr);
	// Collects the spacers in layout order and passes over the widgets between them, so a spacer
	// added or moved changes the list.
	auto widths = [&] {
		std::vector<int> list;
		for (int i = 0; i < layout->count(); ++i) {
			if (QSpacerItem *spacer = layout->itemAt(i)->spacerItem())
				list.push_back(spacer->sizeHint().width());
		}
		return list;
	};
	// Before the switch, after it, after the side button, after the
	// separator, the info and share buttons, the fixed one, after config.
	panel->updateSpacing(false);
	EXPECT_EQ(widths(), (std::vector<int>{13, 0, 13, 22, 20, 20, 0, 17}));
	// The first and the seventh width stay at 13 and 0 in both modes; the others change. Together
	// the spacers take 105 outside dual output and 64 in it.
	panel->updateSpacing(true);
	EXPECT_EQ(widths(), (std::vector<int>{13, 5, 9, 10, 9, 9, 0, 9}));
}

// ---- Info and share buttons ----

TEST_F(ChannelConfigPanelTest, ButtonsByChannelKind)
{
	struct Case {
		const char *what;
		int type;
		int status;
		bool living;
		bool withShareUrl;
		bool pen;
		bool infoEnabled;
		bool shareEnabled;
	};
	// The pen goes to types 3 and 4 and never to a service. Custom channels can be edited until a
	// broadcast starts. Sharing needs a service channel with a share address: an expired one can
	// still be shared though its info is closed, while one in error offers neither.
	const Case cases[] = {
		{"custom RTMP", 3, Valid, false, true, true, true, false},
		{"custom RTMP while living", 3, Valid, true, true, true, false, false},
		{"custom SRT", 4, Valid, false, false, true, true, false},
		{"service, shareable", 1, Valid, false, true, false, true, true},
		{"service, no share address", 1, Valid, false, false, false, true, false},
		{"service, expired", 1, Expired, false, true, false, false, true},
		{"service, in error", 1, EmptyChannel, false, true, false, false, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		store->clearAll();
		store->setLiving(c.living);
		QVariantMap extra;
		// Otherwise the key is missing altogether, not present with an empty text.
		if (c.withShareUrl)
			extra.insert(g_shareUrl, "https://127.0.0.1/share");
		add("{a}", c.type, c.type == 1 ? "Twitch" : "Custom RTMP", c.status, Enabled, extra);
		ChannelConfigPannel *panel = panelFor("{a}");
		QPushButton *info = button(panel, "showInfoBtn");
		EXPECT_EQ(info->property("shape").toString() == "pen", c.pen);
		// Icon and tooltip have to change together, as the same button edits a custom channel and
		// shows the information of a service.
		EXPECT_EQ(info->toolTip(), c.pen ? "Channels.EditRTMPTips" : "LiveInfo.liveinformation");
		EXPECT_EQ(info->isEnabled(), c.infoEnabled);
		EXPECT_EQ(button(panel, "ShareBtn")->isEnabled(), c.shareEnabled);
	}
}

// ---- More menu ----

TEST_F(ChannelConfigPanelTest, TheMoreMenuOffersThePagesOfTheService)
{
	writeSettings("[pages]\n"
		      "youtube_dashboard_url=http://127.0.0.1:8000/\n"
		      "youtube_studio_url=http://127.0.0.1:8001\n"
		      "twitch_dashboard_url=https://127.0.0.1:8002\n");
	struct Case {
		const char *what;
		int type;
		const char *name;
		int status;
		QVariantMap extra;
		QStringList entries;
		const char *pick;
		const char *url;
	};
	const QString disconnect = "Channels.Disconnect";
	// The ids hold characters that would change the address if passed on as they are: a slash
	// would add a path level, a question mark start a query and a hash a fragment. "UC/a?b#c" has
	// to arrive as "UC%2Fa%3Fb%23c". The last row shows that the channel type counts and not the
	// name: a custom channel called YouTube has no service pages.
	const Case cases[] = {
		{"YouTube without a live",
		 1,
		 "YouTube",
		 EmptyChannel,
		 {{g_subChannelId, "UC/a?b#c"}},
		 {disconnect, "Channels.GoTo", "Channels.GotoYoutubeOk"},
		 "Channels.GoTo",
		 "http://127.0.0.1:8000/live_dashboard"},
		{"YouTube studio with a sub-channel id to encode",
		 1,
		 "YouTube",
		 EmptyChannel,
		 {{g_subChannelId, "UC/a?b#c"}},
		 {disconnect, "Channels.GoTo", "Channels.GotoYoutubeOk"},
		 "Channels.GotoYoutubeOk",
		 "http://127.0.0.1:8001/channel/UC%2Fa%3Fb%23c/livestreaming/manage"},
		{"Twitch with a user name to encode",
		 1,
		 "Twitch",
		 Valid,
		 {{g_userName, "a b/c?d#e%"}},
		 {disconnect, "Channels.GotoTwitchOk"},
		 "Channels.GotoTwitchOk",
		 "https://127.0.0.1:8002/u/a%20b%2Fc%3Fd%23e%25/home"},
		{"custom RTMP named YouTube", 3, "YouTube", Valid, {}, {disconnect}, nullptr, nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		store->clearAll();
		panels.clear();
		opened.clear();
		add("{a}", c.type, c.name, c.status, Enabled, c.extra);
		ChannelConfigPannel *panel = panelFor("{a}");
		// A widget that was never shown counts as hidden already; only after this does isHidden
		// below prove that the panel closed.
		panel->show();
		bool shownWhileOpen = false;
		const QString pick = c.pick;
		auto watch = onPopup([&](QMenu *menu) {
			// Read from inside the running menu, because the flag is down again by the time the
			// click returns.
			shownWhileOpen = panel->m_isMoreMenuShown;
			if (!pick.isEmpty())
				choose(menu, pick);
		});
		button(panel, "ConfigBtn")->click();
		ASSERT_TRUE(watch->seen);
		EXPECT_EQ(watch->texts.join("|").toStdString(), c.entries.join("|").toStdString());
		// value(0) gives false for an empty list, where indexing would go out of range.
		EXPECT_TRUE(watch->enabled.value(0)) << "disconnect outside a broadcast";
		EXPECT_TRUE(shownWhileOpen);
		EXPECT_FALSE(panel->m_isMoreMenuShown);
		EXPECT_TRUE(panel->isHidden());
		if (c.url) {
			ASSERT_EQ(opened.size(), 1u);
			// Fully encoded, since the default form of toString decodes some escapes and could
			// hide a wrong encoding.
			EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded).toStdString(), c.url);
			EXPECT_FALSE(opened[0].hasQuery());
			EXPECT_FALSE(opened[0].hasFragment());
		} else {
			EXPECT_TRUE(opened.empty());
		}
	}
}

TEST_F(ChannelConfigPanelTest, APageSettingThatIsNoWebAddressOpensNothing)
{
	// Three addresses with a scheme that is not for web pages, and one with no scheme in front of
	// its host. All of them come from the settings, which a user can edit.
	const char *hosts[] = {"file:///etc", "javascript:alert(1)", "ftp://127.0.0.1", "127.0.0.1:8001"};
	add("{a}", 1, "YouTube", Valid, Enabled, {{g_subChannelId, "UC1"}});
	for (const char *host : hosts) {
		SCOPED_TRACE(host);
		writeSettings(QByteArray("[pages]\nyoutube_studio_url=\"") + host + "\"\n");
		ChannelConfigPannel *panel = panelFor("{a}");
		auto watch = onPopup([](QMenu *menu) { choose(menu, "Channels.GotoYoutubeOk"); });
		button(panel, "ConfigBtn")->click();
		ASSERT_TRUE(watch->seen);
		EXPECT_TRUE(opened.empty());
		EXPECT_TRUE(loggedPrefix("not a web page, not opened"));
	}
	// The same page with a web address does open.
	writeSettings("[pages]\nyoutube_studio_url=http://127.0.0.1:8001\n");
	auto watch = onPopup([](QMenu *menu) { choose(menu, "Channels.GotoYoutubeOk"); });
	// The settings were reloaded before this panel was made, and the sub-channel id is the one
	// used above, so the address alone accounts for the different outcome.
	button(panelFor("{a}"), "ConfigBtn")->click();
	ASSERT_EQ(opened.size(), 1u);
	EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded).toStdString(),
		  "http://127.0.0.1:8001/channel/UC1/livestreaming/manage");
}

TEST_F(ChannelConfigPanelTest, DisconnectAsksOnceTheMenuHasClosed)
{
	struct Case {
		Button answer;
		int removals;
	};
	const Case cases[] = {{QDialogButtonBox::Yes, 1}, {QDialogButtonBox::Cancel, 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.removals ? "confirmed" : "declined");
		store->clearAll();
		alerts.clear();
		add("{a}", 1, "Twitch", Valid, Enabled);
		// Listens to the request for removal. What the store then does with the channel is not
		// part of this test.
		QSignalSpy removals(store, &VTOChannelDataAPI::sigTryRemoveChannel);
		answers.push_back(c.answer);
		ChannelConfigPannel *panel = panelFor("{a}");
		auto watch = onPopup([](QMenu *menu) { choose(menu, "Channels.Disconnect"); });
		button(panel, "ConfigBtn")->click();
		ASSERT_TRUE(watch->seen);
		// The click returns when the menu has closed, and by then the question is merely queued.
		// It needs the event loop to run, which the waiting below provides.
		EXPECT_TRUE(alerts.empty()) << "not while the menu runs";
		ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.empty(); }, 5s));
		EXPECT_EQ(alerts[0].message, "Channels.DisconnectWarning(Twitch)");
		ASSERT_TRUE(vto::test::waitUntil([&] { return removals.count() == c.removals; }, 5s));
		if (c.removals) {
			// All three arguments are compared, the channel first.
			EXPECT_EQ(removals.at(0), (QVariantList{"{a}", true, true}));
		}
	}
}

TEST_F(ChannelConfigPanelTest, DisconnectIsDisabledWhileLiving)
{
	add("{a}", 3, "Custom RTMP", Valid, Enabled);
	// Set before the panel is made. The menu can still be opened during a broadcast, but its one
	// entry cannot be chosen.
	store->setLiving(true);
	auto watch = onPopup([](QMenu *) {});
	button(panelFor("{a}"), "ConfigBtn")->click();
	ASSERT_TRUE(watch->seen);
	EXPECT_EQ(watch->texts.join("|").toStdString(), "Channels.Disconnect");
	EXPECT_EQ(watch->enabled, QList<bool>{false});
}

TEST_F(ChannelConfigPanelTest, ASecondRemovalWhileTheFirstAsksIsOnlyLogged)
{
	add("{a}", 3, "Custom RTMP", Valid, Enabled);
	ChannelConfigPannel *panel = panelFor("{a}");
	QSignalSpy removals(store, &VTOChannelDataAPI::sigTryRemoveChannel);
	duringAlert = [&] {
		duringAlert = nullptr;
		QMetaObject::invokeMethod(panel, "askDeleteChannel", Qt::DirectConnection);
	};
	answers.push_back(QDialogButtonBox::Yes);
	// Called by name as a slot and directly, so the call returns after the question has been
	// answered and no event loop is needed.
	QMetaObject::invokeMethod(panel, "askDeleteChannel", Qt::DirectConnection);
	// One alert in all: the call made while the first question was open returned without asking.
	ASSERT_EQ(alerts.size(), 1u);
	// The removal question calls a custom channel plain "RTMP", unlike the question on switching
	// off, which says "Custom RTMP".
	EXPECT_EQ(alerts[0].message, "Channels.DisconnectWarning(RTMP)");
	EXPECT_TRUE(logged(" Remove Channel again : Clicked"));
	EXPECT_EQ(removals.count(), 1);

	// Once answered, the next removal asks again.
	answers.push_back(QDialogButtonBox::Cancel);
	// Shows that the guard against a second removal is lifted after an answer. Cancel asks for
	// nothing, so the count of removals stays at 1.
	QMetaObject::invokeMethod(panel, "askDeleteChannel", Qt::DirectConnection);
	EXPECT_EQ(alerts.size(), 2u);
	EXPECT_EQ(removals.count(), 1);
}

TEST_F(DualOutputPanelTest, TheSideMenuStaysClosedWhileTheApplicationExits)
{
	add("{a}", 3, "Custom RTMP", Valid, Enabled);
	ChannelConfigPannel *panel = panelFor("{a}");
	// Set after the panel is complete, so the one thing under test is the click on the side
	// button.
	vto_set_app_exiting(true);
	auto watch = onPopup([](QMenu *) {});
	button(panel, "dualOutputBtn")->click();
	EXPECT_FALSE(watch->seen) << "a menu would have run inside the click";
}

TEST_F(ChannelConfigPanelTest, WithoutSettingsThePagesAreTheServicesOwn)
{
	struct Case {
		const char *name;
		int status;
		const char *pick;
		const char *url;
	};
	// These are the addresses used when the settings name none. They reach the recording opener
	// and not a browser, so the test needs no network.
	const Case cases[] = {
		{"YouTube", EmptyChannel, "Channels.GoTo", "https://www.youtube.com/live_dashboard"},
		{"YouTube", Valid, "Channels.GotoYoutubeOk",
		 "https://studio.youtube.com/channel/UC1/livestreaming/manage"},
		{"Twitch", Valid, "Channels.GotoTwitchOk", "https://dashboard.twitch.tv/u/someone/home"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.pick);
		store->clearAll();
		opened.clear();
		// Each record carries both ids, and the chosen page takes the one it needs: the
		// sub-channel id for YouTube's studio, the user name for Twitch.
		add("{a}", 1, c.name, c.status, Enabled, {{g_subChannelId, "UC1"}, {g_userName, "someone"}});
		const QString pick = c.pick;
		auto watch = onPopup([&](QMenu *menu) { choose(menu, pick); });
		button(panelFor("{a}"), "ConfigBtn")->click();
		ASSERT_EQ(opened.size(), 1u);
		EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded).toStdString(), c.url);
	}
}

TEST_F(ChannelConfigPanelTest, EveryImageOfThePanelIsInTheResources)
{
	add("{a}", 3, "Custom RTMP", Valid, Enabled);
	ChannelConfigPannel *panel = panelFor("{a}");
	const QString sheet = panel->styleSheet();
	// An empty or foreign style sheet would name no images, and the loop at the end would pass
	// without having checked the panel's own.
	ASSERT_TRUE(sheet.contains("QPushButton#EnableSwitch"));
	QStringList images;
	// Captures what stands between the brackets: "url(:/a.svg)" yields ":/a.svg".
	const QRegularExpression url(R"(url\(([^)]+)\))");
	for (auto it = url.globalMatch(sheet); it.hasNext();)
		images << it.next().captured(1);
	// Three sides in two states add six names to those found in the style sheet.
	for (const char *side : {"horizontal", "vertical", "none"})
		for (const char *state : {"on", "off"})
			images << QString(":/channels/resource/images/ChannelsSource/btn_dualoutput_%1_%2.svg")
					  .arg(side, state);
	// Proves that the search found images in the sheet, since this name is not among the six added
	// by hand.
	EXPECT_TRUE(images.contains(":/channels/resource/images/ChannelsSource/ic-edit-l-disable.svg"));
	for (const QString &image : images)
		EXPECT_TRUE(QFile::exists(image)) << image.toStdString();
}

TEST_F(DualOutputPanelTest, ThePanelMayGoWhileOneOfItsMenusRuns)
{
	// The capsule, and the panel with it, goes when its channel is removed.
	for (const char *menuButton : {"ConfigBtn", "dualOutputBtn"}) {
		SCOPED_TRACE(menuButton);
		store->clearAll();
		add("{a}", 3, "Custom RTMP", Valid, Enabled);
		// Turns null when the panel is destroyed, which a plain pointer could not tell.
		QPointer<ChannelConfigPannel> panel = panelFor("{a}");
		// Destroys the panel from inside its own running menu, while its click handler is still on
		// the stack. Whatever that handler does after the menu returns must not touch the panel.
		auto watch = onPopup([&](QMenu *) { panels.clear(); });
		button(panel, menuButton)->click();
		ASSERT_TRUE(watch->seen);
		EXPECT_TRUE(panel.isNull());
		// What the menus left to the event loop runs without the panel.
		QTest::qWait(0);
		ASSERT_TRUE(drain());
	}
}

TEST_F(ChannelConfigPanelTest, InfoAndShareCloseThePanelAndHandTheChannelOn)
{
	struct Case {
		const char *buttonName;
		const char *step;
	};
	// The texts are compared whole, including the blank in front of the second one.
	const Case cases[] = {{"showInfoBtn", "Show Live Info: Clicked"}, {"ShareBtn", " Share Button : Clicked"}};
	add("{a}", 1, "Twitch", Valid, Enabled, {{g_shareUrl, "https://127.0.0.1/share"}});
	for (const Case &c : cases) {
		SCOPED_TRACE(c.buttonName);
		// Cleared for each button, so the record found below comes from this click.
		clearLog();
		ChannelConfigPannel *panel = panelFor("{a}");
		panel->show();
		QPushButton *pressed = button(panel, c.buttonName);
		// A disabled button ignores click(), and the checks below would then fail without showing
		// why.
		ASSERT_TRUE(pressed->isEnabled());
		pressed->click();
		EXPECT_TRUE(panel->isHidden());
		EXPECT_TRUE(logged(c.step));
	}
	// The share window the Share button opened.
	int shareWindows = 0;
	for (QWidget *window : QApplication::topLevelWidgets())
		if (auto *share = qobject_cast<VTOShareSourceItem *>(window)) {
			++shareWindows;
			share->close();
		}
	// Exactly one: the info button opened none, and no window is left over from another test.
	EXPECT_EQ(shareWindows, 1);
	// Lets the closed window be deleted now, so it cannot be found among the top-level widgets by
	// a test that follows.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace config_panel
} // namespace channel_test
