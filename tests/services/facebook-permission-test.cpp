// The Facebook permission check against the fake Graph API, and the
// re-authorisation in the front end's browser window (Chromium) on the
// fake's OAuth dialog: no window when everything is granted, every scope
// asked for again otherwise, and only our own redirect with every name and
// this request's state taken as a grant.

#include "browser-test-app.hpp"
#include "fake-facebook.h"
#include "frontend-api/RUZOriravAPI.h"
#include "journal-records.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/facebook/VTOAPIFacebook.h"
#include "VTOPlatformApi/facebook/VTOPlatformFacebook.h"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/frontend-callbacks.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>

#include <obs.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace facebook_permission_test {
namespace {

using namespace std::chrono_literals;
using vto::services::FacebookFault;
using vto::services::FacebookOAuthScript;
using vto::services::FacebookPermission;
using vto::services::FacebookSeenRequest;
using vto::services::FacebookUser;
using vto::services::FakeFacebook;
namespace route = vto::services::facebook_route;
using RetData = VTOErrorHandler::RetData;
using Api = VTOAPIFacebook::VTOAPI;

// The cast gives null for any top-level widget that is not a dialog, and hidden dialogs are passed
// over, so a call with nothing open does nothing. That lets the poll timer repeat it and TearDown
// call it unconditionally.
void close_dialogs()
{
	for (QWidget *widget : QApplication::topLevelWidgets()) {
		if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
			dialog->close();
	}
}

// Keeps the order of the user's permission list, because the expected journal messages are built
// by joining this result. With grantedOnly false, declined names are listed too.
QStringList names(const QList<FacebookPermission> &permissions, bool grantedOnly)
{
	QStringList list;
	for (const FacebookPermission &permission : permissions)
		if (!grantedOnly || permission.status == QLatin1String("granted"))
			list << permission.name;
	return list;
}

// What one asynchronous call delivered. The callback count is kept so a test can tell one answer
// from two; a second answer would overwrite data and list. A check without a list uses int here.
template<typename List> struct Outcome {
	int calls = 0;
	RetData data;
	List list;
	bool timedOut = false;
};

class FacebookPermissionTest : public testing::Test {
protected:
	void SetUp() override
	{
		browser_test::prepare();
		// A fatal assertion inside prepare() returns only from prepare(), so SetUp has to look for
		// the failure itself to stop here.
		if (HasFatalFailure())
			return;
		// The engine is started only if it is not already running, and TearDown leaves it up, so
		// later tests in the process can reuse it.
		ASSERT_TRUE(obs_initialized() || vto::test::startEngineOnX11()) << "needs the X server";
		ASSERT_TRUE(fake.start());
		FacebookUser user;
		user.groups = {{"55501", "Harbor Runners", true}};
		user.pages = {{"77701", "Mina Plays", "EAApage-one-4m8w"}};
		// Also writes the service settings from the fake, and does so before the platform is
		// built.
		setUser(user);
		browser_test::setPanel();
		// The table is registered by address, so it must stay alive until TearDown has put null in
		// its place.
		table.emplace(nullptr);
		vto_frontend_set_callbacks_internal(&*table);
		platform = qobject_cast<VTOPlatformFacebook *>(VTOPlatformApi::instance()->buildPlatform(3));
		ASSERT_NE(platform, nullptr);
		platform->initChannelInfo({{"access_token", fake.user().longToken}});
	}

	// GoogleTest runs this even when SetUp failed half way, so platform may be null and table
	// empty. The order matters: windows close while the fake is still up, the callbacks are
	// unregistered before the table they point to is destroyed, and the fake stops last.
	void TearDown() override
	{
		close_dialogs();
		fake.release();
		VTOPlatformApi::instance()->onClearChannel();
		platform = nullptr;
		vto_frontend_set_callbacks_internal(nullptr);
		table.reset();
		browser_test::releasePanel();
		vto::settings::useFile({});
		fake.stop();
	}

	void setUser(const FacebookUser &user)
	{
		fake.setUser(user);
		browser_test::useServiceSettings(fake.settingsText());
	}

	// One permission of the user's set to another status.
	void setStatus(const QString &name, const QString &status)
	{
		// Edits a copy and hands it back whole, so the other permissions keep their status. A name
		// the user does not have changes nothing and raises no error.
		FacebookUser user = fake.user();
		for (FacebookPermission &permission : user.permissions)
			if (permission.name == name)
				permission.status = status;
		fake.setUser(user);
	}

	// Runs start, which asks with a callback taking (data, list); any window
	// still open when closeWhen holds, or after a bound, is closed.
	template<typename List>
	std::shared_ptr<Outcome<List>> run(
		const std::function<void(const std::function<void(const RetData &, const List &)> &)> &start,
		const std::function<bool()> &closeWhen = [] { return false; })
	{
		// Shared with the callback, which captures it by value: an answer arriving after run has
		// given up still writes to a live object. The timers' lambdas may capture by reference
		// because the timers end with this function.
		auto outcome = std::make_shared<Outcome<List>>();
		QTimer poll;
		QObject::connect(&poll, &QTimer::timeout, [&] {
			if (closeWhen())
				close_dialogs();
		});
		// Both timers run before start is called, so they can still close a window if start itself
		// waits in an event loop.
		poll.start(20);
		QTimer bound;
		bound.setSingleShot(true);
		QObject::connect(&bound, &QTimer::timeout, [&] {
			outcome->timedOut = true;
			close_dialogs();
		});
		// Shorter than the 40 s wait below: at 30 s the window is closed, which leaves 10 s for
		// the failure answer to arrive. The test fails either way through timedOut.
		bound.start(30000);
		start([outcome](const RetData &data, const List &list) {
			++outcome->calls;
			outcome->data = data;
			outcome->list = list;
		});
		// ASSERT macros cannot be used in a function that returns a value, so the callers assert
		// on calls themselves.
		EXPECT_TRUE(vto::test::waitUntil([outcome] { return outcome->calls > 0; }, 40s));
		EXPECT_FALSE(outcome->timedOut);
		return outcome;
	}

	std::shared_ptr<Outcome<int>> check(
		Api api, const QStringList &permissions, const std::function<bool()> &closeWhen = [] { return false; })
	{
		// checkPermission answers with data alone, so a constant 0 fills the list argument that
		// run expects.
		return run<int>(
			[this, api, permissions](const std::function<void(const RetData &, const int &)> &done) {
				VTOAPIFacebook::instance()->checkPermission(
					platform, api, permissions, [done](const RetData &data) { done(data, 0); },
					nullptr);
			},
			closeWhen);
	}

	QList<QUrlQuery> dialogQueries() const
	{
		QList<QUrlQuery> queries;
		for (const FacebookSeenRequest &request : fake.requests(route::dialog))
			queries << request.query;
		return queries;
	}

	static bool logged(const std::string &message)
	{
		return vto::test::indexOfMessage(vto::test::journalRecords(), message) >= 0;
	}

	FakeFacebook fake;
	// Optional so that SetUp and TearDown decide its lifetime, not the fixture's own construction
	// and destruction.
	std::optional<RUZOriravAPI> table;
	// Borrowed from VTOPlatformApi and never deleted here.
	VTOPlatformFacebook *platform = nullptr;
};

TEST_F(FacebookPermissionTest, EverythingGrantedOpensNoWindow)
{
	const FacebookUser user = fake.user();
	// The empty list asks for nothing, so it counts as fully granted, yet its check still reads
	// the permissions once.
	const std::vector<QStringList> lists = {{"publish_video"}, {"pages_show_list", "business_management"}, {}};
	for (const QStringList &asked : lists) {
		SCOPED_TRACE(asked.join(',').toStdString());
		const auto outcome = check(VTOAPIFacebook::VTOAPICheckPageLivingPermission, asked);
		ASSERT_EQ(outcome->calls, 1);
		EXPECT_EQ(outcome->data.veltoCode, 0);
		const FacebookSeenRequest request = fake.requests(route::permissions).last();
		EXPECT_EQ(request.method, "GET");
		EXPECT_EQ(request.query.queryItemValue("access_token"), user.longToken);
		// The user starts with everything granted, so the same text is expected for both the
		// authorized and the full list.
		const QString all = names(user.permissions, false).join(',');
		EXPECT_TRUE(logged(("VTOAPIFacebook VTOAPICheckPageLivingPermission Include requested permissions, "
				    "authorized permissions: [" +
				    all + "], requested permissions: [" + asked.join(',') + "], all permissions: [" +
				    all + "]")
					   .toStdString()));
	}
	// One read for each of the three lists: an earlier answer is not reused.
	EXPECT_EQ(fake.requests(route::permissions).size(), 3);
	EXPECT_TRUE(fake.requests(route::dialog).isEmpty());
}

TEST_F(FacebookPermissionTest, AMissingPermissionAsksForEveryScopeAgainAndItsGrantSucceeds)
{
	setStatus("publish_video", "declined");
	// Only publish_video is declined; pages_read_engagement is still granted but must appear in
	// the dialog's scope all the same.
	const QStringList asked{"publish_video", "pages_read_engagement"};
	const auto outcome = check(VTOAPIFacebook::VTOAPICheckTimelineLivingPermission, asked);
	ASSERT_EQ(outcome->calls, 1);
	EXPECT_EQ(outcome->data.veltoCode, 0);

	const QList<QUrlQuery> dialogs = dialogQueries();
	ASSERT_EQ(dialogs.size(), 1);
	QStringList keys;
	for (const auto &[key, value] : dialogs[0].queryItems())
		keys << key;
	// Compared as an ordered list, so an added, missing or moved parameter fails.
	EXPECT_EQ(keys, (QStringList{"client_id", "redirect_uri", "auth_type", "response_type", "scope", "state"}));
	// Qt's default decoding can leave reserved characters such as the comma percent-encoded, hence
	// FullyDecoded for values that may hold them.
	EXPECT_EQ(dialogs[0].queryItemValue("client_id", QUrl::FullyDecoded), vto::services::FacebookApp().clientId);
	EXPECT_EQ(dialogs[0].queryItemValue("redirect_uri", QUrl::FullyDecoded), fake.redirectUrl());
	EXPECT_EQ(dialogs[0].queryItemValue("auth_type"), "rerequest");
	EXPECT_EQ(dialogs[0].queryItemValue("response_type"), "granted_scopes");
	EXPECT_EQ(dialogs[0].queryItemValue("scope", QUrl::FullyDecoded), "publish_video,pages_read_engagement");
	const QString state = dialogs[0].queryItemValue("state", QUrl::FullyDecoded);
	EXPECT_GE(state.size(), 16);
	EXPECT_EQ(fake.requests(route::redirect).size(), 1);
	// The grant is taken as it comes: no second read of the permissions.
	EXPECT_EQ(fake.requests(route::permissions).size(), 1);

	// The grant does not change the status stored in the fake, which is why the second check below
	// opens a window again. The authorized list in the message therefore still lacks publish_video
	// although the check succeeded.
	const FacebookUser user = fake.user();
	EXPECT_TRUE(logged(("VTOAPIFacebook VTOAPICheckTimelineLivingPermission Go to the Facebook window to "
			    "re-authorize successfully, authorized permissions: [" +
			    names(user.permissions, true).join(',') +
			    "], requested permissions: [publish_video,pages_read_engagement], all permissions: [" +
			    names(user.permissions, false).join(',') + "]")
				   .toStdString()));
	// The state is taken from the dialog request just seen, so the search is for the value really
	// sent. An empty result means neither secret was found.
	EXPECT_EQ(vto::test::secretsInJournals(
			  {{"the user token", user.longToken.toStdString()}, {"the state", state.toStdString()}}),
		  std::vector<std::string>{});

	// Each re-authorisation brings its own state.
	const auto again = check(VTOAPIFacebook::VTOAPICheckTimelineLivingPermission, asked);
	EXPECT_EQ(again->data.veltoCode, 0);
	ASSERT_EQ(dialogQueries().size(), 2);
	EXPECT_NE(dialogQueries()[1].queryItemValue("state", QUrl::FullyDecoded), state);
}

TEST_F(FacebookPermissionTest, AnAnswerThatDoesNotGrantEveryNameToUsGives29000)
{
	setStatus("publish_video", "declined");
	struct Case {
		const char *name;
		FacebookOAuthScript script;
		bool closeOnDialog = false;
	};
	FacebookOAuthScript lacking;
	lacking.grantedScopes = "publish_video";
	FacebookOAuthScript lookAlike;
	// The text "publish_video_x" contains "publish_video", so a plain substring search would
	// accept this answer. Names have to be compared whole, between the commas.
	lookAlike.grantedScopes = "publish_video_x,pages_read_engagement";
	FacebookOAuthScript inCapitals;
	inCapitals.grantedScopes = "PUBLISH_VIDEO,pages_read_engagement";
	FacebookOAuthScript none;
	none.grantedScopes = "";
	FacebookOAuthScript wrongState;
	wrongState.state = "c3RhdGUtb2YtYW5vdGhlcg";
	FacebookOAuthScript noState;
	noState.state = "";
	FacebookOAuthScript longerPath;
	// Begins with the full redirect address, so a prefix comparison would take it for ours.
	longerPath.redirect = fake.redirectUrl() + "-evil";
	FacebookOAuthScript stays;
	// The browser stays on the dialog, so only closing the window ends this case.
	stays.redirects = false;
	const std::vector<Case> cases = {
		{"a name lacking", lacking},
		{"a longer name holding the asked one", lookAlike},
		{"a name in other letters", inCapitals},
		{"no names", none},
		{"another request's state", wrongState},
		{"no state", noState},
		{"a longer path on the redirect's host", longerPath},
		{"the window closed on the dialog", stays, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		fake.setOAuthScript(c.script);
		// The fake's requests add up over the cases, so the count before each one is the baseline.
		// Waiting for it to grow means the window is closed only after the dialog was requested,
		// which the count at the end of the loop relies on.
		const qsizetype dialogsBefore = fake.requests(route::dialog).size();
		const auto outcome = check(
			VTOAPIFacebook::VTOAPICheckTimelineLivingPermission, {"publish_video", "pages_read_engagement"},
			[&] { return c.closeOnDialog && fake.requests(route::dialog).size() > dialogsBefore; });
		ASSERT_EQ(outcome->calls, 1);
		EXPECT_EQ(outcome->data.veltoCode, 29000);
		EXPECT_EQ(outcome->data.urlPath, "checkPermission");
		EXPECT_EQ(fake.requests(route::dialog).size(), dialogsBefore + 1);
	}
	// Looked for once after the loop, so it shows that at least one case wrote the message, not
	// that each did.
	EXPECT_TRUE(logged("VTOAPIFacebook VTOAPICheckTimelineLivingPermission Go to Facebook window to re-authorize "
			   "failed"));
}

TEST_F(FacebookPermissionTest, ARedirectInOtherLettersIsNotTheEndAndTheWindowBrowsesOn)
{
	// The fake's "/CB" sends the browser on to "/cb" with the same answer:
	// a check that took "/CB" for the redirect would refuse its path.
	setStatus("publish_video", "declined");
	FacebookOAuthScript script;
	script.redirect = fake.baseUrl() + "/CB";
	fake.setOAuthScript(script);
	const auto outcome = check(VTOAPIFacebook::VTOAPICheckTimelineLivingPermission, {"publish_video"});
	ASSERT_EQ(outcome->calls, 1);
	EXPECT_EQ(outcome->data.veltoCode, 0);
	QStringList paths;
	for (const FacebookSeenRequest &request : fake.requests(route::redirect))
		paths << request.path;
	// Both requests are recorded in order: the first shows the window went on past "/CB", and the
	// zero code above shows that the answer on "/cb" was accepted.
	EXPECT_EQ(paths, (QStringList{"/CB", "/cb"}));
}

TEST_F(FacebookPermissionTest, TheListsComeOnlyAfterTheirPermissions)
{
	using Pages = QList<FacebookPageInfo>;
	using Groups = QList<FacebookGroupInfo>;
	const auto pages = [this] {
		return run<Pages>([this](const std::function<void(const RetData &, const Pages &)> &done) {
			VTOAPIFacebook::instance()->getMyPageListRequestAndCheckPermission(platform, done, nullptr);
		});
	};
	const auto groups = [this] {
		return run<Groups>([this](const std::function<void(const RetData &, const Groups &)> &done) {
			VTOAPIFacebook::instance()->getMyGroupListRequestAndCheckPermission(platform, done, nullptr);
		});
	};

	// Granted: the page list follows without a window.
	auto outcome = pages();
	EXPECT_EQ(outcome->data.veltoCode, 0);
	ASSERT_EQ(outcome->list.size(), 1);
	EXPECT_EQ(outcome->list[0].pageAccessToken, "EAApage-one-4m8w");
	// This single request is the baseline: the count must still be 1 after the two failing runs
	// below.
	EXPECT_EQ(fake.requests(route::accounts).size(), 1);
	EXPECT_TRUE(logged("VTOAPIFacebook VTOAPICheckMyPageListPermission Include requested permissions, "
			   "authorized permissions: [public_profile,publish_video,publish_to_groups,pages_show_list,"
			   "business_management,pages_read_engagement,pages_manage_posts], requested permissions: "
			   "[pages_show_list,business_management], all permissions: [public_profile,publish_video,"
			   "publish_to_groups,pages_show_list,business_management,pages_read_engagement,pages_manage_"
			   "posts]"));

	// Refused in the window: the record, no list and no list request.
	setStatus("business_management", "declined");
	FacebookOAuthScript lacking;
	// One of the two requested names is missing, so the window's answer is a refusal.
	lacking.grantedScopes = "pages_show_list";
	fake.setOAuthScript(lacking);
	outcome = pages();
	EXPECT_EQ(outcome->data.veltoCode, 29000);
	EXPECT_TRUE(outcome->list.isEmpty());
	EXPECT_EQ(fake.requests(route::accounts).size(), 1);
	EXPECT_EQ(dialogQueries().last().queryItemValue("scope", QUrl::FullyDecoded),
		  "pages_show_list,business_management");

	// The permissions unreadable: that request's record and no window.
	fake.fail(route::permissions, {500, "{}"});
	outcome = pages();
	EXPECT_EQ(outcome->data.statusCode, 500);
	// The record names the permission read, unlike a refusal in the window, which carries
	// "checkPermission".
	EXPECT_EQ(outcome->data.urlPath, "VTOAPICheckMyPageListPermission");
	EXPECT_NE(outcome->data.veltoCode, 0);
	EXPECT_TRUE(outcome->list.isEmpty());
	EXPECT_EQ(fake.requests(route::accounts).size(), 1);
	// The one dialog is from the refused run before; the failed read added none.
	EXPECT_EQ(dialogQueries().size(), 1);

	// Granted in the window: the group list follows.
	setStatus("publish_to_groups", "declined");
	// Replaces the script that granted only pages_show_list. business_management is still
	// declined, but the group list asks for publish_to_groups alone, so that does not matter here.
	fake.setOAuthScript({});
	const auto groupOutcome = groups();
	EXPECT_EQ(groupOutcome->data.veltoCode, 0);
	ASSERT_EQ(groupOutcome->list.size(), 1);
	EXPECT_EQ(groupOutcome->list[0].groupId, "55501");
	EXPECT_EQ(dialogQueries().last().queryItemValue("scope", QUrl::FullyDecoded), "publish_to_groups");
	EXPECT_EQ(fake.requests(route::groups).size(), 1);
}

} // namespace
} // namespace facebook_permission_test
