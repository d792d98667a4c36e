// The Facebook login end to end: the module from the run folder, the host's
// login run, the front end's login browser (Chromium) and a fake OAuth
// dialog on 127.0.0.1 that sends the browser to the redirect.

#include "../plugin-modules.h"
#include "browser-test-app.hpp"
#include "frontend-api/RUZOriravAPI.h"
#include "journal-records.hpp"

#include <harness/engine.h>
#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/frontend-callbacks.h>
#include <host-api/login-info.h>
#include <host-api/settings.h>

#include <obs-module.h>
#include <obs.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QJsonValue>
#include <QTimer>
#include <QUrlQuery>

#include <optional>

using namespace std::chrono_literals;

namespace {

// A fixed text, so that the journals can be searched for it after the login.
const QString k_token = "EAAG-browser-token-5c1d";

QHttpServerResponse page(const QByteArray &body)
{
	return QHttpServerResponse("text/html", "<html><body>" + body + "</body></html>");
}

// Plays the user who closes the login window: each visible top-level dialog is closed, whichever
// it is.
void close_dialogs()
{
	for (QWidget *widget : QApplication::topLevelWidgets()) {
		if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
			dialog->close();
	}
}

// The fixture leads the whole login to a server on this machine. A test sets next to the address
// the dialog page should send the browser to, calls login, and then looks at the outcome and at
// the requests the server recorded.
class FacebookBrowser : public testing::Test {
protected:
	void SetUp() override
	{
		browser_test::prepare();
		// A fatal failure inside a helper ends only the helper, so SetUp has to stop by itself.
		if (HasFatalFailure())
			return;
		// The engine may still be running from an earlier test, and then it is not started again.
		ASSERT_TRUE(obs_initialized() || vto::test::startEngineOnX11()) << "needs the X server";
		ASSERT_GT(server.start(), 0);
		redirect = server.baseUrl() + "/cb";
		// The module takes the dialog's host from these settings, so the login opens a page of the
		// local server and not one of Facebook's.
		browser_test::useServiceSettings("[facebook]\nclient_id=app-77\nredirect_url=" + redirect.toUtf8() +
						 "\ndialog_host=" + server.baseUrl().toUtf8() + "\n");
		// The dialog sets a session cookie and sends the browser on to the
		// address the case names, {state} standing for the state it got.
		server.route("/v18.0/dialog/oauth", [this](const QHttpServerRequest &request) {
			// The address has to go back with the very state this request brought, so the state is
			// decoded here and put in again below.
			const QString state = QUrlQuery(request.url()).queryItemValue("state", QUrl::FullyDecoded);
			// With no address to go to, the browser stays on this page until somebody closes the
			// window.
			if (next.isEmpty())
				return page("dialog");
			// replace changes the string it is called on. The copy keeps {state} in next for the
			// following login.
			const QString target = QString(next).replace("{state}", state);
			QHttpServerResponse response =
				page("<script>location.replace('" + target.toUtf8() + "');</script>");
			response.addHeader("Set-Cookie", "fb_session=old-5566; Path=/");
			return response;
		});
		// A browser does not send the part after # to a server, so these pages never see the
		// token: it can only be taken from the address the browser shows. The look-alike path gets
		// a real page too, so that the browser can arrive there.
		for (const char *path : {"/cb", "/cb-evil"})
			server.route(path, [](const QHttpServerRequest &) { return page("redirected"); });
		browser_test::setPanel();
		ASSERT_NE(vto::test::loadStudioModule("facebook-signin"), nullptr);
		// Held in an optional so that the table can be made here and destroyed in TearDown, at a
		// chosen moment.
		table.emplace(nullptr);
		vto_frontend_set_callbacks_internal(&*table);
	}

	void TearDown() override
	{
		// The host must let go of the pointer before the table behind it is destroyed.
		vto_frontend_set_callbacks_internal(nullptr);
		table.reset();
		browser_test::releasePanel();
		vto::settings::useFile({});
	}

	// What one login gave: the callback's two arguments, and whether the time limit had to end it.
	struct Outcome {
		bool ok = false;
		QHash<QString, QVariant> result;
		bool timedOut = false;
	};

	// The login as the main program asks for it; the window is closed when
	// closeWhen says so, or after a bound.
	Outcome login(const std::function<bool()> &closeWhen = [] { return false; })
	{
		Outcome outcome;
		// The login has answered by the time vto_login_async returns, so the timers fire from the
		// event loop that runs inside that call.
		QTimer poll;
		QObject::connect(&poll, &QTimer::timeout, [&] {
			if (closeWhen())
				close_dialogs();
		});
		poll.start(20);
		QTimer bound;
		bound.setSingleShot(true);
		QObject::connect(&bound, &QTimer::timeout, [&] {
			outcome.timedOut = true;
			close_dialogs();
		});
		// A login that hangs would block the test for good. After 30 seconds the window is closed
		// and timedOut makes the test fail.
		bound.start(30000);
		int answers = 0;
		vto_login_async(
			[&](bool ok, const QHash<QString, QVariant> &result) {
				++answers;
				outcome.ok = ok;
				outcome.result = result;
			},
			"Facebook", nullptr, VTOLoginInfo::UseForLogin);
		// The callback has to run exactly once, whether the login worked or not.
		EXPECT_EQ(answers, 1);
		EXPECT_FALSE(outcome.timedOut);
		return outcome;
	}

	// The recorded requests for one path, without regard to the query, in the order the server
	// lists them.
	QList<vto::test::RecordedRequest> requestsTo(const QString &path) const
	{
		QList<vto::test::RecordedRequest> found;
		for (const auto &request : server.requests())
			if (request.url.path() == path)
				found << request;
		return found;
	}

	// The state of the latest dialog request, or an empty string when there was none.
	QString lastState() const
	{
		const auto dialogs = requestsTo("/v18.0/dialog/oauth");
		return dialogs.isEmpty() ? QString()
					 : QUrlQuery(dialogs.last().url).queryItemValue("state", QUrl::FullyDecoded);
	}

	vto::test::LocalHttpServer server;
	QString redirect;
	QString next;
	std::optional<RUZOriravAPI> table;
};

TEST_F(FacebookBrowser, TheRedirectWithTokenAndStateSignsInAndNothingSecretIsLogged)
{
	// The token comes after the #, as in a real redirect. Both logins below use this address, each
	// with the state of its own request.
	next = redirect + "#access_token=" + k_token + "&data_access_expiration_time=1790000000&state={state}";
	const Outcome first = login();
	EXPECT_TRUE(first.ok);
	EXPECT_EQ(first.result.value("channel_name").toString(), "Facebook");
	// toString gives the same text for a QString and a QJsonValue, so the stored type is checked
	// apart from the text.
	EXPECT_EQ(first.result.value("channel_name").metaType(), QMetaType::fromType<QJsonValue>());
	EXPECT_EQ(first.result.value("access_token").toString(), k_token);

	const auto dialogs = requestsTo("/v18.0/dialog/oauth");
	ASSERT_EQ(dialogs.size(), 1);
	const auto items = QUrlQuery(dialogs[0].url).queryItems(QUrl::FullyDecoded);
	// The names are compared as a list, so their order counts too, with the state at the end.
	QStringList keys;
	for (const auto &[key, value] : items)
		keys << key;
	EXPECT_EQ(keys, (QStringList{"client_id", "redirect_uri", "response_type", "auth_type", "state"}));
	// The redirect holds characters that may be escaped in a query, and it has to come out
	// unchanged after decoding.
	EXPECT_EQ(QUrlQuery(dialogs[0].url).queryItemValue("redirect_uri", QUrl::FullyDecoded), redirect);
	const QString firstState = lastState();
	EXPECT_FALSE(firstState.isEmpty());
	// The page's cookie lived through the login...
	const auto redirects = requestsTo("/cb");
	ASSERT_EQ(redirects.size(), 1);
	// The dialog's answer set this cookie for the whole host, so the browser sends it along to the
	// redirect within the same login.
	EXPECT_TRUE(redirects[0].headers.value("cookie").contains("fb_session=old-5566"));

	// ...and the next login starts without it.
	const Outcome second = login();
	EXPECT_TRUE(second.ok);
	const auto again = requestsTo("/v18.0/dialog/oauth");
	ASSERT_EQ(again.size(), 2);
	EXPECT_FALSE(again[1].headers.value("cookie").contains("fb_session"))
		<< again[1].headers.value("cookie").toStdString();
	// A state that was used again would let the answer of an earlier login pass for this one.
	EXPECT_NE(lastState(), firstState);

	// Looks for the token and both states in the journals. An empty list means that none of them
	// was found.
	EXPECT_EQ(vto::test::secretsInJournals({{"token", k_token.toStdString()},
						{"first state", firstState.toStdString()},
						{"second state", lastState().toStdString()}}),
		  std::vector<std::string>{});
	// The index is negative when the message is not there. Finding it shows that the login was
	// written to the journal, so the empty list above means something.
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(),
					    "facebook login took the access token from the redirect url"),
		  0);
}

// Facebook names a refusal in the query, with the state there too; the
// reason reads as its text's key without a translator.
TEST_F(FacebookBrowser, ARefusalOrARedirectWithoutTokenEndsFalseAndSaysWhy)
{
	const struct {
		const char *what;
		QString page;
		const char *reason;
	} cases[] = {
		{"the user said no",
		 redirect + "?error=access_denied&error_code=200&error_description=Permissions+error"
			    "&error_reason=user_denied&state={state}#_=_",
		 "Channels.SignIn.Denied"},
		{"another error", redirect + "?error=server_error&error_description=Try+later&state={state}",
		 "Channels.SignIn.Refused"},
		{"no token", redirect + "#state={state}", "Channels.SignIn.NoToken"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// The fixture's server fills in the right state, so these cases fail for the reason they
		// name and not for a wrong state.
		next = c.page;
		const Outcome outcome = login();
		EXPECT_FALSE(outcome.ok);
		EXPECT_FALSE(outcome.result.contains("access_token"));
		EXPECT_EQ(outcome.result.value("errorString").toString(), c.reason);
	}
	// One request for each case: the browser did reach the redirect each time.
	EXPECT_EQ(requestsTo("/cb").size(), 3);
}

TEST_F(FacebookBrowser, AForeignStateOrALookAlikeRedirectEndsFalseWithoutAToken)
{
	const struct {
		const char *what;
		QString page;
	} cases[] = {
		{"another login's state", redirect + "#access_token=" + k_token + "&state=c3RhdGUtb2YtYW5vdGhlcg"},
		{"no state", redirect + "#access_token=" + k_token},
		{"a refusal with another login's state",
		 redirect + "?error=access_denied&state=c3RhdGUtb2YtYW5vdGhlcg"},
		{"a longer path on the redirect's host", redirect + "-evil#access_token=" + k_token + "&state={state}"},
	};
	// Three cases go to the right address without this login's state. The last one has the right
	// state and a token, but its path goes on after the redirect's. All four give the same reason.
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		next = c.page;
		const Outcome outcome = login();
		EXPECT_FALSE(outcome.ok);
		EXPECT_FALSE(outcome.result.contains("access_token"));
		EXPECT_EQ(outcome.result.value("errorString").toString(), "Channels.SignIn.WrongState");
	}
	// Only the last case goes to this path. The request shows that the page was really visited, so
	// the refusal comes from its address.
	EXPECT_EQ(requestsTo("/cb-evil").size(), 1);
}

TEST_F(FacebookBrowser, ClosingTheWindowEndsFalseAndSaysSo)
{
	// Without a next address the dialog page stays where it is, and closing the window is the only
	// way out.
	next.clear();
	// The window is closed only after the server got the dialog's request, so the login is under
	// way by then.
	const Outcome outcome = login([this] { return !requestsTo("/v18.0/dialog/oauth").isEmpty(); });
	EXPECT_FALSE(outcome.ok);
	EXPECT_FALSE(outcome.result.contains("access_token"));
	EXPECT_EQ(outcome.result.value("errorString").toString(), "Channels.SignIn.Closed");
	EXPECT_TRUE(requestsTo("/cb").isEmpty());
}

} // namespace
