// The channel handlers' shared behaviour on the real store: which parts a
// reset runs, the live-end rows of a bare record, a web login through a
// login plug-in (added channel, expired back-end token, main view gone),
// and the end of an add and of a refresh.

#include "channel-store-fixture.hpp"

#include "../journal-records.hpp"

#include "channels/ChannelsDataApi/ChannelCommands.h"
#include "channels/ChannelsDataApi/ChannelDataBaseHandler.h"
#include "velto-login/VTOLoginMainView.h"

#include <harness/events.h>
#include <host-api/alert-sink.h>
#include <host-api/login-info.h>
#include <libwidgetkit/VTOSvg.h>
#include <libwidgetkit/VTOViews.h>

#include <QSignalSpy>
#include <QWidget>

namespace channel_test {
namespace {

// Stands in for a platform's handler: the two overrides only note their names, so steps shows
// which resets the base class ran and in what order. The platform name equals the one WebLogin
// gives and the one the tests pass to preloginFinished and runCMD.
class NotingHandler : public ChannelDataBaseHandler {
public:
	QString getPlatformName() const override { return QStringLiteral("Web TV"); }
	void resetChannelData() override { steps << "channel"; }
	void resetLiveInfo() override { steps << "live"; }
	QStringList steps;
};

// A login plug-in answering as a test sets it.
class WebLogin final : public VTOLoginInfo {
public:
	int loginType() const override { return 93; }
	int loginId() const override { return 94; }
	QString name() const override { return QStringLiteral("Web TV"); }
	QString icon(int) const override { return {}; }
	int loginMode() const override { return 0; }
	bool loginWithAccount(QHash<QString, QVariant> &result, UseFor useFor, QWidget *parent) const override
	{
		// The method is const in the interface, so the notes it takes about a call are mutable
		// members.
		++calls;
		seenUseFor = useFor;
		seenParent = parent;
		// The answer is copied whatever ok says, because a failed login also reports through
		// result: the expired-token test passes its error data this way.
		for (auto it = answer.cbegin(); it != answer.cend(); ++it)
			result.insert(it.key(), it.value());
		return ok;
	}
	QString description() const override { return {}; }

	bool ok = true;
	QHash<QString, QVariant> answer;
	mutable int calls = 0;
	mutable int seenUseFor = 0;
	mutable QWidget *seenParent = nullptr;
};

class ChannelDataHandlerTest : public ChannelStoreTest {
protected:
	void SetUp() override
	{
		ChannelStoreTest::SetUp();
		// A fatal assertion in the base SetUp only leaves that function, so without this check the
		// set-up would go on over a half-built fixture.
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		// The plug-in is registered by address and is a member of the fixture, so TearDown has to
		// unregister it before the fixture is destroyed.
		ASSERT_TRUE(vto_register_login_info(&login));
		mainView = std::make_unique<QWidget>();
		vto_set_main_view(mainView.get());
		// The handler captures this to collect the alert texts, so it must be cleared while the
		// fixture still exists. Answering Ok lets the calling code go on without a user.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts << request.message;
			return int(QDialogButtonBox::Ok);
		});
	}
	void TearDown() override
	{
		vto::alerts::clearHandler();
		// The main view pointer is cleared before the widget is deleted, so that it never points
		// at a destroyed widget.
		vto_set_main_view(nullptr);
		mainView.reset();
		vto_unregister_login_info(&login);
		ChannelStoreTest::TearDown();
	}
	// Runs the web login as the add-channel command starts it.
	bool webLogin(ChannelDataBaseHandler &handler)
	{
		// The spy must exist before the signal that starts the login, or an early loginFinished
		// would be missed.
		QSignalSpy finished(&handler, &ChannelDataBaseHandler::loginFinished);
		emit handler.preloginFinished(QStringLiteral("Web TV"));
		// The count runs over the whole test, so this check allows one webLogin call per test.
		EXPECT_EQ(login.calls, 0) << "the login starts from the event loop";
		// Waiting runs the event loop, which is what lets the posted login start. The result is
		// false if loginFinished does not come within three seconds; the draining below happens
		// either way.
		const bool done = finished.wait(3000);
		vto::test::drainEvents();
		drain();
		return done;
	}
	static std::vector<std::string> flows(const std::string &prefix)
	{
		std::vector<std::string> found;
		for (const auto &record : vto::test::journalRecords()) {
			const std::string message = record.value("message", "");
			// rfind with position 0 tests for a prefix only. A record without a message reads as
			// empty and one without fields is skipped, while fields lacking a flow add an empty
			// string.
			if (message.rfind(prefix, 0) == 0 && record.contains("fields"))
				found.push_back(record["fields"].value("flow", ""));
		}
		return found;
	}

	WebLogin login;
	std::unique_ptr<QWidget> mainView;
	QStringList alerts;
};

TEST_F(ChannelDataHandlerTest, AResetRunsThePartsItsKindNames)
{
	// Kind 0 runs both parts, channel first, and 1 the channel part alone. Kind 7 shows that a
	// value beyond 2 is treated like 2 and resets the live part.
	const struct {
		int kind;
		QStringList steps;
	} cases[] = {
		{0, {"channel", "live"}},
		{1, {"channel"}},
		{2, {"live"}},
		{7, {"live"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.kind);
		// A new handler for each case keeps the steps of one kind out of the next.
		NotingHandler handler;
		handler.resetData(c.kind);
		EXPECT_EQ(handler.steps, c.steps);
	}
}

TEST_F(ChannelDataHandlerTest, TheLiveEndRowsOfABareRecordAreEmptyWithTheDefaultIcons)
{
	ChannelDataBaseHandler handler;
	const auto rows = handler.getLiveEndData({});
	const QStringList icons{":/channels/resource/images/ChannelsSource/statistics/ic-liveend-view.svg",
				":/channels/resource/images/ChannelsSource/statistics/ic-liveend-like.svg",
				":/channels/resource/images/ChannelsSource/statistics/reply-icon.svg",
				":/channels/resource/images/ChannelsSource/statistics/ic-liveend-chat-fb.svg"};
	// This is fatal on failure because the loop below indexes four rows.
	ASSERT_EQ(rows.size(), 4);
	for (int i = 0; i < 4; ++i) {
		SCOPED_TRACE(i);
		EXPECT_TRUE(rows.at(i).first.isEmpty());
		EXPECT_FALSE(rows.at(i).second.isNull()) << "a default icon is compiled in";
		EXPECT_EQ(rows.at(i).second.toImage(), vto_shared_paint_svg(icons.at(i), QSize(15, 15)).toImage());
	}
	// The total viewers have no icon key of their own: the comments' serves both.
	const auto shared = handler.getLiveEndData(
		{{g_commentsPix, ":/channels/resource/images/ChannelsSource/statistics/ic-liveend-like.svg"}});
	// By default rows 2 and 3 have different icon files, so equal pictures here can only come from
	// the one key given.
	EXPECT_EQ(shared.at(2).second.toImage(), shared.at(3).second.toImage());
	EXPECT_FALSE(handler.tryToUpdate({}, [](const QList<QVariantMap> &) { ADD_FAILURE() << "no callback"; }));
}

TEST_F(ChannelDataHandlerTest, AWebLoginAddsTheChannelWithTheLoginsValues)
{
	NotingHandler handler;
	login.answer = {{g_channelUUID, "{web-added}"}, {g_nickName, "From the login"}, {"channel_name", "Web TV"}};
	ASSERT_TRUE(webLogin(handler));
	EXPECT_EQ(login.calls, 1);
	EXPECT_EQ(login.seenUseFor, int(VTOLoginInfo::UseForLogin));
	EXPECT_EQ(login.seenParent, mainView.get());
	// loginFinished does not promise that the channel is already in the store, so its arrival is
	// polled for.
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->isChannelInfoExists("{web-added}"); }, 5s));
	const QVariantMap added = store->getChannelInfo("{web-added}");
	EXPECT_EQ(added.value(g_nickName).toString(), "From the login") << "the login's values win";
	EXPECT_EQ(added.value(g_data_type).toInt(), int(ChannelType));
	EXPECT_EQ(handler.steps, (QStringList{"channel", "live"})) << "a login starts from a reset";
	EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(ChannelDataHandlerTest, TheAddCommandStartsTheServicesWebLogin)
{
	auto *handler = new NotingHandler;
	store->registerHandler(handler);
	login.answer = {{g_channelUUID, "{web-command}"}, {g_nickName, "By command"}};
	QSignalSpy finished(handler, &ChannelDataBaseHandler::loginFinished);
	// Unlike webLogin, nothing is emitted by hand here: the platform name alone must lead from the
	// command to the registered handler and on to the plug-in.
	runCMD(QStringLiteral("Web TV"));
	ASSERT_TRUE(finished.wait(3000));
	EXPECT_EQ(login.calls, 1);
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->isChannelInfoExists("{web-command}"); }, 5s));
	store->resetHandlers();
}

TEST_F(ChannelDataHandlerTest, AnExpiredBackEndTokenShowsItsAlertAndAddsNothing)
{
	NotingHandler handler;
	// The answer is a static setting that outlives the test, so the last line takes it back. It is
	// set before the login, as the view may open while webLogin drains events.
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	bool loginView = false;
	QObject::connect(VTOLoginMainView::instance(), &QDialog::finished, &handler, [&](int) { loginView = true; });
	VTOErrorHandler::RetData expired;
	expired.alertMsg = QStringLiteral("Your sign-in expired.");
	login.ok = false;
	login.answer = {
		{g_channelUUID, "{web-expired}"}, {g_expires_in, true}, {g_errorRetdata, QVariant::fromValue(expired)}};
	// loginFinished is expected for a failed login too, so true here means the attempt ended, not
	// that it succeeded.
	ASSERT_TRUE(webLogin(handler));
	EXPECT_FALSE(store->isChannelInfoExists("{web-expired}"));
	EXPECT_EQ(alerts, QStringList{"Your sign-in expired."});
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(), "Web TV login failed ,velto token expired"),
		  0);
	EXPECT_TRUE(vto::test::waitUntil([&] { return loginView; }, 5s)) << "then the login view";
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
}

TEST_F(ChannelDataHandlerTest, WithTheMainViewGoneNoLoginIsPosted)
{
	NotingHandler handler;
	vto_set_main_view(nullptr);
	QSignalSpy finished(&handler, &ChannelDataBaseHandler::loginFinished);
	emit handler.preloginFinished(QStringLiteral("Web TV"));
	// Running the pending events first gives a wrongly posted login the chance to show up in the
	// counts below.
	vto::test::drainEvents();
	EXPECT_EQ(login.calls, 0);
	EXPECT_EQ(finished.count(), 0);
}

TEST_F(ChannelDataHandlerTest, TheEndOfAnAddThenOfARefreshIsLoggedAsSuch)
{
	// The record starts with g_isUpdated false, which makes the first finish count as an add. That
	// finish sets it to true, so the second, with the same id, is logged as an update.
	store->addChannelInfo(record("{web-end}", ChannelType, "Web TV", {{g_isUpdated, false}}), false);
	ASSERT_TRUE(drain());
	// Emptying the log here drops what adding the record itself announced.
	log->take();
	channelUpdateFinished("{web-end}");
	ASSERT_TRUE(drainTwice());
	EXPECT_TRUE(store->getChannelInfo("{web-end}").value(g_isUpdated).toBool());
	channelUpdateFinished("{web-end}");
	ASSERT_TRUE(drainTwice());
	EXPECT_EQ(flows("finished update: platform :Web TVID :{web-end}"),
		  (std::vector<std::string>{"Add Channel", "Update Channel"}));
	// This takes the notifications of both finishes together, so the checks look for single
	// entries and leave their order open.
	const std::vector<Heard> heard = log->take();
	EXPECT_NE(std::find(heard.begin(), heard.end(), Heard{"addingHold", "false"}), heard.end());
	EXPECT_NE(std::find(heard.begin(), heard.end(), Heard{"channelModified", "{web-end}"}), heard.end());
	EXPECT_NE(std::find(heard.begin(), heard.end(), Heard{"holdOnChannelArea", "false"}), heard.end());

	// A channel removed meanwhile only releases the hold.
	channelUpdateFinished("{web-gone}");
	ASSERT_TRUE(drain());
	// The log was emptied by the take above, so the exact comparison proves that an unknown id
	// causes no other notification.
	EXPECT_EQ(log->take(), (std::vector<Heard>{{"holdOnChannelArea", "false"}}));
}

} // namespace
} // namespace channel_test
