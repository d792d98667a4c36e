// Expired channels and error alerts on the real store, answered at the
// alert sink: parked before the start-up refresh ends, marked while live,
// removed and logged in again after, the cloud-B2B service's way back to the
// login view, and alerts that never stack.

#include "channel-store-fixture.hpp"

#include "channels/ChannelsDataApi/ChannelCommands.h"
#include "channels/ChannelsDataApi/ChannelDataBaseHandler.h"
#include "channels/ChannelsDataApi/ChannelExpiry.h"
#include "channels/ChannelsDataApi/ChannelUpdate.h"
#include "velto-login/VTOLoginMainView.h"

#include <harness/events.h>
#include <host-api/alert-sink.h>

#include <QDialogButtonBox>
#include <QSignalSpy>
#include <QWidget>

namespace channel_test {
namespace {

// Stands in for the "Web TV" service. Logins are counted through the inherited preloginFinished
// signal; the empty loginWithWebPage override ends the login at the point where it has been asked
// for.
class LoginCounter : public ChannelDataBaseHandler {
public:
	QString getPlatformName() const override { return QStringLiteral("Web TV"); }
	// The login itself is not this test's: only that it was asked for.
	void loginWithWebPage(const QString &) override {}
};

VTOErrorHandler::RetData alertOf(int code, const QString &message)
{
	VTOErrorHandler::RetData data;
	data.errorCode = code;
	data.alertMsg = message;
	return data;
}

class ChannelExpiryTest : public ChannelStoreTest {
protected:
	// Sets up in the order the commands need: the main window is registered first, then the
	// handler and the spy on it, and last the alert sink that answers in place of a dialog.
	void SetUp() override
	{
		ChannelStoreTest::SetUp();
		// A fatal assertion in the base SetUp returns only from that function, so this one has to
		// stop by itself before it uses the store.
		if (HasFatalFailure())
			return;
		mainWindow = std::make_unique<QWidget>();
		setChannelCommandsMainWindow(mainWindow.get());
		// The raw pointer is handed to the store and is not deleted in this class; TearDown drops
		// the spy on it before it resets the handlers.
		handler = new LoginCounter;
		store->registerHandler(handler);
		logins = std::make_unique<QSignalSpy>(handler, &ChannelDataBaseHandler::preloginFinished);
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts << request.message;
			// The callback runs before the answer is returned, so whatever it does happens while
			// this alert still counts as open.
			if (onAlert)
				onAlert();
			return answer;
		});
	}
	void TearDown() override
	{
		// The sink's lambda holds this fixture, so it goes first: an alert raised by a later step
		// of the teardown cannot reach members already taken down.
		vto::alerts::clearHandler();
		logins.reset();
		store->resetHandlers();
		// The window is withdrawn from the commands before it is destroyed, so they are not left
		// with a pointer to a deleted widget.
		setChannelCommandsMainWindow(nullptr);
		mainWindow.reset();
		ChannelStoreTest::TearDown();
	}
	void initialise()
	{
		// Runs on the store object with a limit of five seconds. A failed assertion here ends this
		// helper, not the test that called it.
		ASSERT_TRUE(vto_sync_invoke_for(
			store, [this] { store->setInitialized(true); }, 5s));
	}
	// A nicknamed service record that carries its own alert. Each test picks the message, so the
	// list of alerts tells which record caused which one.
	QVariantMap expiring(const QString &uuid, const QString &name, const QString &message)
	{
		return record(uuid, ChannelType, name,
			      {{"fix_platform_name", name},
			       {g_nickName, "nick"},
			       {g_errorRetdata, QVariant::fromValue(alertOf(10002, message))}});
	}

	std::unique_ptr<QWidget> mainWindow;
	LoginCounter *handler = nullptr;
	std::unique_ptr<QSignalSpy> logins;
	QStringList alerts;
	// Read at the moment an alert is raised, so a test has to set it before that alert appears.
	int answer = QDialogButtonBox::Ok;
	std::function<void()> onAlert;
};

TEST_F(ChannelExpiryTest, AnExpiryBeforeTheStartUpRefreshEndsWaitsForIt)
{
	store->addChannelInfo(expiring("{early}", "Web TV", "Web TV signed out."), false);
	drain();
	handleChannelExpired("{early}", true);
	drainTwice();
	// The removal does not wait for the start-up refresh; the alert and the login do.
	EXPECT_FALSE(store->isChannelInfoExists("{early}")) << "removed at once";
	// The events are run first, so an alert that was merely queued would be seen by the next
	// check.
	vto::test::drainEvents();
	EXPECT_TRUE(alerts.isEmpty()) << "no alert before the store is ready";
	initialise();
	ASSERT_TRUE(vto::test::waitUntil([&] { return logins->count() == 1; }, 5s)) << "logged in again after";
	EXPECT_EQ(alerts, QStringList{"Web TV signed out."});
	EXPECT_EQ(logins->at(0).at(0).toString(), "Web TV");
}

TEST_F(ChannelExpiryTest, WhileLiveAnExpiredChannelIsOnlyMarked)
{
	initialise();
	// The loop relies on the live states being consecutive values, both ends included.
	for (int state = LiveGo; state <= LiveStopping; ++state) {
		SCOPED_TRACE(state);
		store->addChannelInfo(expiring("{live}", "Web TV", "expired"), false);
		drain();
		store->forceStatesForTesting(state, RecordReady);
		handleChannelExpired("{live}", true);
		drainTwice();
		EXPECT_EQ(store->getChannelStatus("{live}"), int(Expired));
		// Drops the marked record, so the next state starts from a newly added one under the same
		// uuid.
		store->clearAll();
	}
	// Alerts are checked after the state is back to LiveReady and the events have run, so one put
	// off until the end of the live would be noticed too.
	store->forceStatesForTesting(LiveReady, RecordReady);
	vto::test::drainEvents();
	EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(ChannelExpiryTest, CancelStartsNoLoginAndOkStartsOne)
{
	initialise();
	answer = QDialogButtonBox::Cancel;
	store->addChannelInfo(expiring("{declined}", "Web TV", "first"), false);
	drain();
	handleChannelExpired("{declined}", true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return alerts.size() == 1; }, 5s));
	// Changed only once the first alert is recorded; any earlier, and the first channel would be
	// accepted as well.
	answer = QDialogButtonBox::Ok;
	store->addChannelInfo(expiring("{accepted}", "Web TV", "second"), false);
	drain();
	handleChannelExpired("{accepted}", true);
	// Waits for at least one login, so that a second, unwanted one shows up as a wrong count below
	// and not as a timeout here.
	ASSERT_TRUE(vto::test::waitUntil([&] { return logins->count() >= 1; }, 5s));
	vto::test::drainEvents();
	// The declined one's login would have started first: it never did.
	EXPECT_EQ(logins->count(), 1);
	EXPECT_EQ(alerts, (QStringList{"first", "second"}));
	EXPECT_FALSE(store->isChannelInfoExists("{declined}"));
	EXPECT_FALSE(store->isChannelInfoExists("{accepted}"));
}

// The login an accepted alert starts a moment later goes with a main window
// that closes meanwhile: it would open over nothing.
TEST_F(ChannelExpiryTest, ALoginAcceptedAsTheMainWindowClosesNeverStarts)
{
	initialise();
	store->addChannelInfo(expiring("{closing}", "Web TV", "gone"), false);
	drain();
	handleChannelExpired("{closing}", true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return alerts.size() == 1; }, 5s));
	setChannelCommandsMainWindow(nullptr);
	mainWindow.reset();
	// Passing means the wait runs out, so this test takes the full 1.5 seconds when all is well.
	EXPECT_FALSE(vto::test::waitUntil([&] { return logins->count() > 0; }, 1500ms));
}

TEST_F(ChannelExpiryTest, TheCloudB2BServiceGoesBackToTheLoginView)
{
	const QString b2b = QStringLiteral("TORVU Cloud B2B");
	initialise();
	// The login view answers itself with Accepted, so its finished signal can be counted with
	// nobody at the dialog.
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	int loginViews = 0;
	VTOLoginMainView *firstView = VTOLoginMainView::instance();
	QObject::connect(firstView, &QDialog::finished, mainWindow.get(), [&](int) { ++loginViews; });

	store->addChannelInfo(expiring("{b2b-live}", b2b, "cloud expired"), false);
	drain();
	store->forceStatesForTesting(LiveBroadcasting, RecordReady);
	handleChannelExpired("{b2b-live}", true);
	drainTwice();
	EXPECT_EQ(store->getChannelStatus("{b2b-live}"), int(Expired)) << "live: marked only";
	store->clearAll();

	store->addChannelInfo(expiring("{b2b}", b2b, "cloud expired"), false);
	drain();
	// In this state the expiry is carried out in full, unlike in LiveBroadcasting above: alert,
	// removal and login view.
	store->forceStatesForTesting(LiveToBeBroadcasting, RecordReady);
	handleChannelExpired("{b2b}", true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return loginViews == 1; }, 5s));
	EXPECT_EQ(alerts, QStringList{"cloud expired"}) << "the alert first";
	EXPECT_FALSE(store->isChannelInfoExists("{b2b}"));
	EXPECT_EQ(logins->count(), 0) << "no service login: the whole application signs in again";

	vto::test::drainEvents();
	// A finished login view may have been replaced by a new one.
	if (VTOLoginMainView::instance() != firstView)
		QObject::connect(VTOLoginMainView::instance(), &QDialog::finished, mainWindow.get(),
				 [&](int) { ++loginViews; });
	reloginChannel(b2b, false, {});
	ASSERT_TRUE(vto::test::waitUntil([&] { return loginViews == 2; }, 5s));
	EXPECT_EQ(alerts.size(), 1) << "without asking";
	// Both the forced state and the prepared answer are put back here, as the answer is set on the
	// class and not on one view.
	store->forceStatesForTesting(LiveReady, RecordReady);
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
}

TEST_F(ChannelExpiryTest, OfQueuedErrorsOnlyTheLastIsShown)
{
	// Three errors with one code and different texts, so the text shown tells which of them was
	// picked.
	initialise();
	for (const char *text : {"one", "two", "three"})
		store->addPendingError(
			{{g_errorRetdata, QVariant::fromValue(alertOf(30000, text))}, {g_errorString, text}});
	showPendingChannelError();
	EXPECT_EQ(alerts, QStringList{"three"});
	EXPECT_FALSE(store->hasPendingErrors()) << "the others are dropped";
	// Mind the sense of the name: true is what is expected once the hold is given back. With no
	// hold left, tryTakeBackHold then has to return false.
	EXPECT_TRUE(store->isLocked()) << "the hold taken for the alert is given back";
	EXPECT_FALSE(store->tryTakeBackHold()) << "and the count never went below zero";
}

TEST_F(ChannelExpiryTest, OneCodeShowsOneAlertAtATime)
{
	int nested = 0;
	onAlert = [&] {
		// The first alert triggers one nested call with the same code. The counter keeps the
		// callback from nesting further should that call get through, and leaves the alert after
		// closing undisturbed.
		if (nested++ == 0)
			showAlertOnlyOnce(alertOf(30001, "again while open"));
	};
	showAlertOnlyOnce(alertOf(30001, "open"));
	EXPECT_EQ(alerts, QStringList{"open"}) << "the same code while its alert is open is dropped";
	showAlertOnlyOnce(alertOf(30001, "after closing"));
	EXPECT_EQ(alerts, (QStringList{"open", "after closing"}));
}

TEST_F(ChannelExpiryTest, TheSetUpAlertComesOnceUntilTheChannelIsValidAgain)
{
	initialise();
	QVariantMap r = record("{init}", ChannelType, "Web TV", {{g_nickName, "nick"}, {g_isUpdated, true}});
	store->addChannelInfo(r, false);
	drain();
	showChannelInitAlert("{init}");
	// The second call for the same channel has to stay silent, which the count of one below shows.
	showChannelInitAlert("{init}");
	EXPECT_EQ(alerts.size(), 1);
	// Passing the Valid status through handleChannelStatus arms the alert again: one alert before
	// it, two after the third call.
	r.insert(g_channelStatus, int(Valid));
	EXPECT_TRUE(handleChannelStatus(r));
	showChannelInitAlert("{init}");
	EXPECT_EQ(alerts.size(), 2);
	EXPECT_FALSE(alerts.first().isEmpty());
}

} // namespace
} // namespace channel_test
