// The shopping-live platform's checks against the fake service and a real
// profile: the terms and the precaution notice shown when never seen or when
// their addresses changed, then the resolution advice once; the portrait
// output and the policy's resolution and frame-rate sets before going live;
// the push notification and the copyright warning; and the notice of a
// schedule about to start, with the clock injected.

#include "torvushopping-platform-fixture.hpp"

#include "journal-records.hpp"
#include "studio-web-app.hpp"
#include "webview-test-support.h"

#include "VTOPlatformApi/VTOScheLiveNotice.h"
#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingNotice.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingUseTerm.h"
#include "common/VTOClock.h"
#include "main/VTOBasic.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libwebview/webview-process.h>

#include <util/config-file.h>
#include <util/util.hpp>

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>

#include <QTimeZone>
#include <QTimer>
#include <algorithm>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace std::chrono_literals;
using Platform = VTOPlatformTorvuShoppingLIVE;
using vto::services::ShoppingFault;

namespace shopping_test {
namespace {

// The lambda runs while globals are initialised, before main() and so before a test creates any
// window. Nothing reads the bool; it exists to give the call an initialiser to run in.
[[maybe_unused]] const bool g_process_prepared = [] {
	vto_webview_prepare_process();
	return true;
}();

// Supplies the profile whose Video section the platform's output checks read. The settings are
// opened from text instead of a file, so a test can change them without touching a real profile on
// disk.
class ProfileWindow : public VTOBasic {
public:
	ProfileWindow() { profile.OpenString(""); }
	// Returns the handle through ConfigFile's conversion. The window keeps ownership, so the
	// pointer is valid just as long as the window lives.
	config_t *ProfileConfig() const override { return profile; }
	// Reports a length of zero and leaves the caller's buffer unwritten.
	int ProfileFilePath(char *, size_t, const char *) const override { return 0; }

private:
	ConfigFile profile;
};

// How the modal dialogs are answered, and what was shown, in order.
struct Answers {
	// Read each time a terms dialog is answered, so a test can change it between two calls.
	bool agreeTerms = true;
	// Entries are "terms", "notice", "schedule:" plus the title, or "alert:" plus the message.
	// Dialogs and alerts share the list, which lets a test check their relative order.
	QStringList shown;
};

// Dialogs are answered by two routes: the watcher timer finds and closes the modal widgets, while
// the alert handler replies to alerts without a widget. Both write to answers.shown. The platform
// under test reads its remembered state from the shopping config and its addresses and resolution
// sets from the policy files written here.
class ShoppingChecksTest : public ShoppingTest {
protected:
	void SetUp() override
	{
		services_test::studioWebApp();
		ShoppingTest::SetUp();
		// A fatal assertion in the base SetUp returns from that function alone, so without this
		// test the set-up would carry on with a half-built fixture.
		if (HasFatalFailure())
			return;
		ASSERT_GT(pages.start(), 0);
		// Each kind of page has a second address, so a test can change an address and still have a
		// page served behind it.
		for (const char *path : {"/terms", "/terms-2", "/policy", "/policy-2", "/notice", "/notice-2"})
			pages.route(QLatin1String(path), [](const QHttpServerRequest &) {
				return QHttpServerResponse("text/html", "<html><body><p>text</p></body></html>");
			});
		s_shoppingPath = (vto::test::makeTempDir("shopping-checks") + "/torvu_shopping.ini").toUtf8();
		// CONFIG_OPEN_ALWAYS accepts a file that does not exist yet, which is the state of a user
		// who has never seen any dialog.
		ASSERT_EQ(shopping.Open(s_shoppingPath.constData(), CONFIG_OPEN_ALWAYS), CONFIG_SUCCESS);
		Platform::setShoppingConfigForTesting(shopping);
		// The window must exist before setOutput(), which writes through its profile.
		window = std::make_unique<ProfileWindow>();
		setOutput(720, 1280, "30");
		policy = VTOSyncServerManager::instance();
		// The manager is a shared instance, so policies loaded by an earlier test are dropped
		// before this one writes its own.
		policy->resetForTesting();
		// The usual set holds three kinds of value on purpose: a text, a list of texts and a
		// number. The second set applies to high-quality schedules and lists 1080x1920 at 30
		// alone, so the two sets disagree about both 720x1280 and 60 fps.
		const QJsonObject sets{
			{"torvushoppinglive",
			 QJsonObject{{"hasResolutionLimit", true},
				     {"resolutionFps", QJsonObject{{"720x1280", "30"},
								   {"1080x1920", QJsonArray{"30", "60"}},
								   {"540x960", 25}}}}},
			{"torvushoppingliveSlvHigh", QJsonObject{{"hasResolutionLimit", true},
								 {"resolutionFps", QJsonObject{{"1080x1920", "30"}}}}}};
		ASSERT_TRUE(writePolicy("Policy_Publish.json", {{"version", 99999}, {"supportedResolutionFPS", sets}}));
		setPolicyUrls("/terms", "/policy", "/notice");
		// Alerts join the dialogs' order.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			shownAlerts.push_back(request);
			answers.shown << QStringLiteral("alert:") + request.message;
			// Read when the alert arrives, so a test may set the answer after SetUp has installed
			// the handler.
			return alertAnswer;
		});
		// A modal dialog blocks its caller in a nested event loop. The timer still fires inside
		// that loop and closes the dialog, which lets the platform's call return; without it the
		// test would hang at the first dialog.
		QObject::connect(&watcher, &QTimer::timeout, [this] { answerModal(); });
		watcher.start(10);
	}
	void TearDown() override
	{
		// Stopped first, so that no tick answers a dialog while the fixture is being taken apart.
		watcher.stop();
		vto::clock::resetForTesting();
		// Still null when SetUp returned early, because the pointer is assigned late there.
		if (policy)
			policy->resetForTesting();
		window.reset();
		// The platform is detached from the config while the file is still open; the member closes
		// it later, when the fixture is destroyed.
		Platform::setShoppingConfigForTesting(nullptr);
		ShoppingTest::TearDown();
	}

	// Handles at most one dialog per tick; the next one in a sequence is met by a later tick. With
	// no modal widget the pointer is null, every cast yields null and nothing is recorded.
	void answerModal()
	{
		QWidget *modal = QApplication::activeModalWidget();
		if (auto *terms = qobject_cast<VTOTorvuShoppingUseTerm *>(modal)) {
			answers.shown << QStringLiteral("terms");
			if (answers.agreeTerms) {
				terms->allSelectedCheckBox()->setChecked(true);
				terms->confirmButton()->click();
			} else {
				// Closing without confirming is how a user declines the terms.
				terms->close();
			}
		} else if (auto *notice = qobject_cast<VTOTorvuShoppingNotice *>(modal)) {
			answers.shown << QStringLiteral("notice");
			// The button is looked up by object name, so this string has to match the one set in
			// the dialog.
			notice->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
		} else if (auto *schedule = qobject_cast<VTOScheLiveNotice *>(modal)) {
			answers.shown << QStringLiteral("schedule:") + schedule->fullTitle();
			schedule->reject();
		}
	}

	// The rate is stored as a text such as "30", the same form the policy sets use, and FPSType is
	// set along with it so that FPSCommon is the value that counts.
	void setOutput(int cx, int cy, const char *fps)
	{
		config_t *profile = window->ProfileConfig();
		config_set_uint(profile, "Video", "OutputCX", cx);
		config_set_uint(profile, "Video", "OutputCY", cy);
		config_set_string(profile, "Video", "FPSType", "0");
		config_set_string(profile, "Video", "FPSCommon", fps);
	}
	// A downloaded policy copy newer than the built-in one, read at once.
	bool writePolicy(const char *name, const QJsonObject &object)
	{
		const bool written = vto::test::writeFile(VTOSyncServerManager::libraryPolicyFolder() + "/" + name,
							  QJsonDocument(object).toJson());
		// Makes the manager read the files again, so the new content is in force when this
		// returns. The result tells whether the file was written, not whether it was parsed.
		policy->updateJsonObjectData();
		return written;
	}
	// Rewrites the whole platform policy, so all three addresses are given each time. To change
	// one, pass the other two as they were: "/terms", "/policy-2", "/notice" changes the operation
	// policy alone.
	void setPolicyUrls(const QString &terms, const QString &operation, const QString &notice)
	{
		const QJsonObject shopping{{"serviceTermsOfUse", pages.baseUrl() + terms},
					   {"operationPolicy", pages.baseUrl() + operation},
					   {"serviceNotes", pages.baseUrl() + notice}};
		ASSERT_TRUE(writePolicy("Policy_Platform.json", {{"version", 99999}, {"torvushopping", shopping}}));
	}
	// Ignores its argument and returns the path saved by SetUp, which opens a single shopping
	// config per test.
	static QByteArray config_get_path_of(config_t *) { return s_shoppingPath; }
	// True needs both a value actually written to the config and that value being true; a
	// registered default does not count.
	bool stored(const char *section, const char *key) const
	{
		return config_has_user_value(shopping, section, key) && config_get_bool(shopping, section, key);
	}

	// Static because config_get_path_of() is; every SetUp overwrites it with a new temporary path.
	static inline QByteArray s_shoppingPath;
	vto::test::LocalHttpServer pages;
	ConfigFile shopping;
	std::unique_ptr<ProfileWindow> window;
	// Borrowed from the manager's own instance and never deleted here.
	VTOSyncServerManager *policy = nullptr;
	Answers answers;
	QTimer watcher;
};

// ---- Terms and notice ----------------------------------------------------------------------

TEST_F(ShoppingChecksTest, AFirstLoginShowsTermsNoticeThenTheResolutionAdviceOnce)
{
	// A landscape output, so that the resolution advice has a reason to appear after the two
	// dialogs.
	setOutput(1280, 720, "30");
	alertAnswer = int(QDialogButtonBox::No);
	// The user's refresh after a login runs the checks once it has answered.
	bool refreshed = false;
	platform->getUserInfo(
		QStringLiteral("Torvu Shopping LIVE"), store->getChannelInfo(QLatin1String(k_uuid)),
		[&refreshed](const QList<QVariantMap> &) { refreshed = true; }, false);
	// The callback alone is not enough to wait for, since the dialogs follow the refresh. Waiting
	// for at least three entries, then draining the main thread and comparing with exactly three,
	// also catches a fourth.
	ASSERT_TRUE(vto::test::waitUntil([&] { return refreshed && answers.shown.size() >= 3; }, 20s))
		<< answers.shown.join(" | ").toStdString();
	EXPECT_TRUE(drainMainThread());
	ASSERT_EQ(answers.shown.size(), 3) << answers.shown.join(" | ").toStdString();
	EXPECT_EQ(answers.shown[0], "terms");
	EXPECT_EQ(answers.shown[1], "notice");
	EXPECT_EQ(answers.shown[2], "alert:torvushopping.no.support.horizontal.mode.tip");
	ASSERT_EQ(shownAlerts.size(), 1u);
	EXPECT_EQ(shownAlerts[0].buttonLabels.value(QDialogButtonBox::Ok), "torvushopping.recommend.resolution.text");
	EXPECT_TRUE(stored("UseTermMessageInfo", "UseTermClickConfirmInfo"));
	EXPECT_TRUE(stored("SupportReslolutionMessageInfo", "SupportReslolutionShowInfo"));
	// Kept on disk.
	ConfigFile saved;
	// Opens the file a second time instead of asking the live config, so values that were set but
	// never saved would fail the checks below.
	ASSERT_EQ(saved.Open(config_get_path_of(shopping).constData(), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
	EXPECT_TRUE(config_get_bool(saved, "UseTermMessageInfo", "UseTermClickConfirmInfo"));
	EXPECT_TRUE(config_get_bool(saved, "PrecautionMessageInfo", "PrecautionShowInfo"));
	EXPECT_EQ(QString::fromUtf8(config_get_string(saved, "PrecautionMessageInfo", "PrecautionUrlInfo")),
		  pages.baseUrl() + "/notice");
	// The answer was No: the profile keeps its output.
	EXPECT_EQ(config_get_uint(window->ProfileConfig(), "Video", "OutputCX"), 1280u);

	// A second login, even with new addresses, asks nothing again.
	setPolicyUrls("/terms-2", "/policy-2", "/notice-2");
	// Runs the after-login checks directly. The modal dialogs would be answered before it returns,
	// so the list can be compared at once.
	platform->loginFinishedPopupAlert();
	EXPECT_EQ(answers.shown.size(), 3) << answers.shown.join(" | ").toStdString();
}

TEST_F(ShoppingChecksTest, DeclinedTermsAtLoginShowNoNoticeAndAreNotAskedAgainAtLogin)
{
	answers.agreeTerms = false;
	platform->loginFinishedPopupAlert();
	EXPECT_EQ(answers.shown, QStringList{"terms"});
	// Declining leaves the confirmation key unwritten, rather than written as false.
	EXPECT_FALSE(config_has_user_value(shopping, "UseTermMessageInfo", "UseTermClickConfirmInfo"));
	platform->loginFinishedPopupAlert();
	EXPECT_EQ(answers.shown, QStringList{"terms"}) << "shown once, even never confirmed";
	// Going live asks until the user confirms.
	EXPECT_FALSE(platform->checkTorvuShoppingTermOfAgree(true));
	EXPECT_EQ(answers.shown, (QStringList{"terms", "terms"}));
}

TEST_F(ShoppingChecksTest, GoingLiveAsksForTheTermsOnlyWhenAnAddressChanged)
{
	// Confirms "/terms" and "/policy" first, which gives the table below stored addresses to
	// compare with.
	ASSERT_TRUE(platform->checkTorvuShoppingTermOfAgree(true)) << "never confirmed: asked";
	ASSERT_EQ(answers.shown, QStringList{"terms"});

	// The rows are a sequence, not independent cases: each starts from what the previous one left
	// in the config. Row four declines the new terms, so row five asks again although its
	// addresses are the same as row four's.
	const struct {
		const char *what;
		const char *terms;
		const char *operation;
		bool agree;
		bool asked;
		bool result;
	} cases[] = {
		{"confirmed, unchanged", "/terms", "/policy", true, false, true},
		{"the operation policy alone changed", "/terms", "/policy-2", true, true, true},
		{"unchanged again", "/terms", "/policy-2", true, false, true},
		{"the terms changed, declined", "/terms-2", "/policy-2", false, true, false},
		{"declined before: asked again", "/terms-2", "/policy-2", true, true, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		answers.shown.clear();
		answers.agreeTerms = c.agree;
		setPolicyUrls(QLatin1String(c.terms), QLatin1String(c.operation), "/notice");
		EXPECT_EQ(platform->checkTorvuShoppingTermOfAgree(true), c.result);
		EXPECT_EQ(answers.shown, c.asked ? QStringList{"terms"} : QStringList{});
		// Holds for the declined row too, since its operation policy was already stored by an
		// earlier row.
		EXPECT_EQ(
			QString::fromUtf8(config_get_string(shopping, "UseTermMessageInfo", "OperationPolicyURLInfo")),
			pages.baseUrl() + c.operation);
	}
}

TEST_F(ShoppingChecksTest, TheNoticeIsShownOncePerAddress)
{
	platform->checkPrecautionNotice(true);
	platform->checkPrecautionNotice(true);
	EXPECT_EQ(answers.shown, QStringList{"notice"});
	platform->checkPrecautionNotice(false);
	EXPECT_EQ(answers.shown, QStringList{"notice"}) << "after login: shown before";
	// Only the notice address differs, so the one further notice shown comes from that change.
	setPolicyUrls("/terms", "/policy", "/notice-2");
	platform->checkPrecautionNotice(true);
	platform->checkPrecautionNotice(true);
	EXPECT_EQ(answers.shown, (QStringList{"notice", "notice"}));
	EXPECT_EQ(QString::fromUtf8(config_get_string(shopping, "PrecautionMessageInfo", "PrecautionUrlInfo")),
		  pages.baseUrl() + "/notice-2");
}

// ---- Resolutions ---------------------------------------------------------------------------

TEST_F(ShoppingChecksTest, GoingLiveHoldsTheOutputToThePolicySet)
{
	platform->setLiveInfoScheduleList({});
	Platform::ScheduleInfo high;
	high.id = QStringLiteral("7001");
	high.broadcastType = QStringLiteral("PLANNING");
	high.highQualityAvailable = true;
	// A copy that differs in id and quality flag alone, so a different outcome for 7002 is due to
	// the flag and not to the PLANNING type.
	Platform::ScheduleInfo plain = high;
	plain.id = QStringLiteral("7002");
	plain.highQualityAvailable = false;
	platform->setLiveInfoScheduleList({high, plain});

	// The output is looked up as "width x height" in the set chosen by the schedule. 1080x1920 at
	// 60 passes in the usual list of 30 and 60, but fails with schedule 7001, whose set gives
	// "30". 540x960 at 24 passes although the policy says 25, because that value is a number and
	// neither a text nor a list.
	const struct {
		const char *what;
		int cx, cy;
		const char *fps;
		const char *schedule;
		bool passes;
		const char *alert; // "" none
	} cases[] = {
		{"720x1280@30 in the set", 720, 1280, "30", "", true, ""},
		{"a text must match exactly", 720, 1280, "60", "", false, "Platform.resolution.fps.failed"},
		{"a list accepts 30", 1080, 1920, "30", "", true, ""},
		{"a list accepts 60", 1080, 1920, "60", "", true, ""},
		{"a list refuses 24", 1080, 1920, "24", "", false, "Platform.resolution.fps.failed"},
		{"another kind of value passes", 540, 960, "24", "", true, ""},
		{"a resolution not listed", 900, 1600, "30", "", false, "Platform.resolution.fps.failed"},
		{"landscape is refused first", 1280, 720, "30", "", false,
		 "torvushopping.no.support.horizontal.mode.tip"},
		{"high quality: its own set refuses 720x1280", 720, 1280, "30", "7001", false,
		 "Platform.resolution.fps.failed"},
		{"high quality: its own set", 1080, 1920, "30", "7001", true, ""},
		{"high quality: 60 not in its set", 1080, 1920, "60", "7001", false, "Platform.resolution.fps.failed"},
		{"a plain planning schedule keeps the usual set", 720, 1280, "30", "7002", true, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		shownAlerts.clear();
		setOutput(c.cx, c.cy, c.fps);
		Platform::PrepareLiveInfo info;
		info.scheduleId = QLatin1String(c.schedule);
		EXPECT_EQ(platform->checkGoLiveShoppingResolution(info), c.passes);
		// Tests the first character, so a row with no alert text expects that nothing was shown.
		if (*c.alert) {
			ASSERT_EQ(shownAlerts.size(), 1u);
			// Compared by prefix, so the message may carry more text after the key.
			EXPECT_TRUE(shownAlerts[0].message.startsWith(QLatin1String(c.alert)))
				<< shownAlerts[0].message.toStdString();
		} else {
			EXPECT_TRUE(shownAlerts.empty());
		}
	}
}

// ---- Push notification and copyright ---------------------------------------------------------

TEST_F(ShoppingChecksTest, APushPrecedesTheCopyrightWarningAndARehearsalHasNeither)
{
	Platform::PrepareLiveInfo prepared;
	prepared.liveType = 1;
	platform->setPrepareLiveInfo(prepared);
	// The counter is shared with the callback, so an answer arriving after a timed-out wait still
	// writes to live memory. It starts at -1 to tell "not answered" from kind 0, the success
	// expected below.
	auto created = std::make_shared<int>(-1);
	platform->createLiving(
		[created](int kind, const Platform::LivingInfo &, const QByteArray &) { *created = kind; }, platform,
		Platform::aliveCheck(platform));
	ASSERT_TRUE(vto::test::waitUntil([&] { return *created >= 0; }, 10s));
	ASSERT_EQ(*created, 0);
	// The path contains the id of the live just created, so it can be built only after
	// createLiving() has answered.
	const QString push = QStringLiteral("/v1/broadcasts/%1/push").arg(platform->livingInfo().id);

	const struct {
		const char *what;
		int liveType;
		bool notify;
		int pushes;
		bool warned;
	} cases[] = {
		{"going live with notification", 1, true, 1, true},
		{"going live without notification", 1, false, 0, true},
		{"a rehearsal", 2, true, 0, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		fake.clearSeen();
		shownAlerts.clear();
		// Starts from the platform's current values and changes two fields, keeping the rest as
		// createLiving() left them.
		Platform::PrepareLiveInfo info = platform->prepareLiveInfo();
		info.liveType = c.liveType;
		info.sendNotification = c.notify;
		platform->setPrepareLiveInfo(info);
		// A counter instead of a flag: after the drain it must be exactly 1, so a callback run
		// twice is noticed.
		auto done = std::make_shared<int>(0);
		platform->checkPushNotification([done] { ++*done; });
		ASSERT_TRUE(vto::test::waitUntil([&] { return *done > 0; }, 10s));
		EXPECT_TRUE(drainMainThread());
		EXPECT_EQ(*done, 1);
		EXPECT_EQ(fake.seenOf("GET", push).size(), c.pushes);
		// Fatal on purpose, because the lines below index the first alert.
		ASSERT_EQ(shownAlerts.size(), c.warned ? 1u : 0u);
		if (c.warned) {
			EXPECT_EQ(shownAlerts[0].kind, "warning");
			EXPECT_EQ(shownAlerts[0].message, "torvushopping.copyright.alert.title");
		}
	}
}

// A failed push offers Retry: a retry asks the service again, Cancel goes
// on to the copyright warning; the frame adds no alert of its own.
TEST_F(ShoppingChecksTest, AFailedPushOffersRetryAndCancelGoesOnToTheCopyrightWarning)
{
	Platform::PrepareLiveInfo prepared;
	prepared.liveType = 1;
	platform->setPrepareLiveInfo(prepared);
	auto created = std::make_shared<int>(-1);
	platform->createLiving(
		[created](int kind, const Platform::LivingInfo &, const QByteArray &) { *created = kind; }, platform,
		Platform::aliveCheck(platform));
	ASSERT_TRUE(vto::test::waitUntil([&] { return *created >= 0; }, 10s));
	const QString push = QStringLiteral("/v1/broadcasts/%1/push").arg(platform->livingInfo().id);
	fake.fail("push", ShoppingFault{500, R"({"errorCode": "PUSH_FAILED"})", 2});
	fake.clearSeen();
	// Retry on the first failure, Cancel on the second.
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		shownAlerts.push_back(request);
		const bool pushFailed = request.buttons & QDialogButtonBox::Retry;
		const int failures = int(std::count_if(shownAlerts.begin(), shownAlerts.end(), [](const auto &a) {
			return bool(a.buttons & QDialogButtonBox::Retry);
		}));
		if (!pushFailed)
			return int(QDialogButtonBox::Ok);
		return int(failures == 1 ? QDialogButtonBox::Retry : QDialogButtonBox::Cancel);
	});
	auto done = std::make_shared<int>(0);
	platform->checkPushNotification([done] { ++*done; });
	ASSERT_TRUE(vto::test::waitUntil([&] { return *done > 0; }, 10s));
	EXPECT_TRUE(drainMainThread());
	// The callback having run does not prove that the third alert was shown, so that is waited for
	// separately.
	EXPECT_TRUE(vto::test::waitUntil([&] { return shownAlerts.size() >= 3; }, 5s));
	EXPECT_EQ(*done, 1);
	const auto pushes = fake.seenOf("GET", push);
	ASSERT_EQ(pushes.size(), 2u) << "the retry asked again";
	EXPECT_EQ(pushes[0].query.queryItemValue("categoryType"), "LIVE_ONAIR");
	ASSERT_EQ(shownAlerts.size(), 3u);
	for (int i = 0; i < 2; ++i) {
		SCOPED_TRACE(i);
		EXPECT_EQ(shownAlerts[i].properties.value("errorCode").toInt(), 30022);
		EXPECT_EQ(shownAlerts[i].buttons, int(QDialogButtonBox::Retry | QDialogButtonBox::Cancel));
	}
	EXPECT_EQ(shownAlerts[2].message, "torvushopping.copyright.alert.title");
}

// ---- The schedule about to start ---------------------------------------------------------------

TEST_F(ShoppingChecksTest, AScheduleStartingIn899SecondsIsNoticedOnceAnd901IsNot)
{
	// Integer division drops the seconds within the minute: 125 becomes 120. The injected clock
	// then stays at this value, so 899 and 901 seconds ahead remain exact however long the test
	// takes.
	const qint64 now = QDateTime::currentSecsSinceEpoch() / 60 * 60;
	vto::clock::setNowForTesting([now] { return now; });
	const auto startingIn = [now](const QString &id, const QString &title, qint64 secs) {
		QJsonObject entry = schedule(id, title);
		// The date is written as wall-clock time nine hours ahead of UTC, with no offset in the
		// text, so the reader has to assume the same zone.
		entry.insert("expectedStartDate", QDateTime::fromSecsSinceEpoch(now + secs, QTimeZone(9 * 3600))
							  .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
		return entry;
	};
	// The first two rows sit one second either side of 900 s, or 15 minutes; the third shows that
	// a schedule already started is not noticed.
	const struct {
		const char *what;
		qint64 secs;
		bool noticed;
	} cases[] = {{"899 s ahead", 899, true}, {"901 s ahead", 901, false}, {"started a second ago", -1, false}};
	// Counts the journal lines by which the platform says it found nothing to show. A silent round
	// opens no dialog, so this line is the sign that it has finished.
	const auto nothingToShow = [] {
		int n = 0;
		for (const vto::test::Record &record : vto::test::journalRecords())
			n += record.value("message", "") ==
			     "There is no Torvu Shopping LIVE schedule live notice need to show";
		return n;
	};
	int index = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// A new platform for each row, because a shown notice is remembered by the platform and
		// would silence the following rows.
		Platform *fresh = seed(QStringLiteral("{shopping-notice-%1}").arg(++index));
		ASSERT_NE(fresh, nullptr);
		// The second schedule is an hour away and must never be the one shown.
		fake.setSchedules({startingIn("8101", "Soon", c.secs), startingIn("8102", "Later", 3600)});
		fake.clearSeen();
		answers.shown.clear();
		for (int round = 0; round < 2; ++round) {
			// Lines from earlier rounds are still in the journal, so the wait looks for a count
			// above this one.
			const int silent = nothingToShow();
			ASSERT_TRUE(QMetaObject::invokeMethod(fresh, "onShowScheLiveNotice"));
			// Once a notice was shown, the second round is expected to do nothing at all, neither
			// a dialog nor a journal line, so there is nothing to wait for but the drain.
			if (!c.noticed || round == 0) {
				ASSERT_TRUE(vto::test::waitUntil(
					[&] { return !answers.shown.isEmpty() || nothingToShow() > silent; }, 10s));
			}
			EXPECT_TRUE(drainMainThread());
		}
		EXPECT_EQ(answers.shown, c.noticed ? QStringList{"schedule:Soon"} : QStringList{});
		EXPECT_EQ(fresh->isScheLiveNoticeShown(), c.noticed);
		// A noticed row asks the service in its first round alone; a row without a notice asks in
		// both, giving 2.
		EXPECT_EQ(fake.seenOf("GET", "/v1/broadcasts/schedules").size(), c.noticed ? 1 : 2)
			<< "a shown notice is not looked for again";
	}
}

} // namespace
} // namespace shopping_test
