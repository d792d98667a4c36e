// The shopping-live login end to end: the module from the run folder, its
// choice dialog clicked as a user clicks it, the front end's login browser
// (Chromium) on fixture pages of 127.0.0.1, and the store-login request of
// the real client against the same server. A few cases replace only the
// browser with a script of addresses and cookies, to go through the page
// check's rules one by one.

#include "../plugin-modules.h"
#include "browser-test-app.hpp"
#include "frontend-api/RUZOriravAPI.h"
#include "journal-records.hpp"
#include "locale.hpp"

#include <harness/engine.h>
#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/device-id.h>
#include <host-api/frontend-callbacks.h>
#include <host-api/login-info.h>
#include <host-api/settings.h>

#include <obs-module.h>
#include <obs.h>
#include <util/platform.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTimer>
#include <QUrlQuery>

#include <optional>

using namespace std::chrono_literals;

namespace {

const QString k_service = "Torvu Shopping LIVE";

QHttpServerResponse page(const QByteArray &body)
{
	return QHttpServerResponse("text/html", "<html><body>" + body + "</body></html>");
}

// A page that sends the browser on at once.
QHttpServerResponse goTo(const QString &target)
{
	return page("<script>location.replace('" + target.toUtf8() + "');</script>");
}

QWidget *visible(const char *className)
{
	for (QWidget *widget : QApplication::topLevelWidgets())
		if (widget->isVisible() && widget->inherits(className))
			return widget;
	return nullptr;
}

void close_dialogs()
{
	for (QWidget *widget : QApplication::topLevelWidgets()) {
		if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
			dialog->close();
	}
}

// The front end's own table; with a script the login browser is replaced by
// it: the check sees each address with its cookies in turn, until it ends
// the window.
class Table final : public RUZOriravAPI {
public:
	Table() : RUZOriravAPI(nullptr) {}

	struct Step {
		QString url;
		QMap<QString, QString> cookies;
	};

	void del_pannel_cookies(const QString &name) override
	{
		cleared << name;
		RUZOriravAPI::del_pannel_cookies(name);
	}

	bool vto_browser_view(QHash<QString, QVariant> &result, const QUrl &url,
			      const std::map<std::string, std::string> &headers, const QString &panelName,
			      const std::string &script, vto_result_checker checker, QWidget *parent,
			      bool readCookies) override
	{
		views << panelName + " " + url.toString();
		EXPECT_TRUE(headers.empty());
		EXPECT_TRUE(script.empty());
		EXPECT_TRUE(readCookies);
		if (steps.empty())
			return RUZOriravAPI::vto_browser_view(result, url, headers, panelName, script, checker, parent,
							      readCookies);
		answers.clear();
		for (const Step &step : steps) {
			answers << checker(result, step.url, step.cookies);
			if (answers.last() != VTOResultCheckingContinue)
				break;
		}
		return answers.last() == VTOResultCheckingAccept;
	}

	QList<Step> steps;
	QList<VTOResultCheckingResult> answers;
	QStringList cleared;
	QStringList views;
};

class ShoppingLogin : public testing::Test {
protected:
	void SetUp() override
	{
		browser_test::prepare();
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(obs_initialized() || vto::test::startEngineOnX11()) << "needs the X server";
		ASSERT_GT(server.start(), 0);
		base = server.baseUrl();
		// The same server under a second name: a site of its own to the browser.
		foreign = QString(base).replace("127.0.0.1", "localhost");
		useSettings();
		server.route("/v1/quillbay/login-url", [this](const QHttpServerRequest &) {
			return QHttpServerResponse("application/json", storeReply, storeStatus);
		});
		for (const char *path : {"/account", "/quill", "/store", "/foreign", "/done"}) {
			server.route(path, [this, path](const QHttpServerRequest &request) {
				const QString next = pages.value(path);
				QHttpServerResponse response = next.isEmpty() ? page(path) : goTo(next);
				if (!next.isEmpty() && serverRedirects.contains(path)) {
					response = QHttpServerResponse(QHttpServerResponse::StatusCode::Found);
					response.addHeader("Location", next.toUtf8());
				}
				for (const QByteArray &cookie : setCookies.value(path))
					response.addHeader("Set-Cookie", cookie);
				Q_UNUSED(request);
				return response;
			});
		}
		browser_test::setPanel();
		static bool loaded = false;
		if (!loaded) {
			ASSERT_NE(vto::test::loadStudioModule("torvu-shopping-live-login"), nullptr);
			loaded = true;
		}
		login = vto_get_login_info(k_service);
		ASSERT_NE(login, nullptr);
		table.emplace();
		vto_frontend_set_callbacks_internal(&*table);
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts << request;
			return 0x00000400; // OK
		});
	}

	void TearDown() override
	{
		vto::alerts::clearHandler();
		vto_frontend_set_callbacks_internal(nullptr);
		table.reset();
		browser_test::releasePanel();
		vto::settings::useFile({});
	}

	void useSettings(const QByteArray &more = {})
	{
		browser_test::useServiceSettings("[backend]\npc_hmac_key=login-test-key\nbase_url=" + base.toUtf8() +
						 "\n[torvushopping]\ntorvu_login_url=" + base.toUtf8() +
						 "/account\nquill_bay_login_url=" + base.toUtf8() +
						 "/quill?device=%1\n" + more);
	}

	QList<vto::test::RecordedRequest> requestsTo(const QString &path) const
	{
		QList<vto::test::RecordedRequest> found;
		for (const auto &request : server.requests())
			if (request.url.path() == path)
				found << request;
		return found;
	}

	struct Outcome {
		bool ok = false;
		QHash<QString, QVariant> result;
		int dialogs = 0;
		bool timedOut = false;
	};

	// The login as the main program asks for it. Each time the choice
	// dialog shows, the next button of the list is clicked ("" closes the
	// dialog, and so does the end of the list); the browser window is closed
	// when closeWhen says so, and everything after a bound.
	Outcome run(
		VTOLoginInfo::UseFor useFor, const QStringList &buttons,
		const std::function<bool()> &closeWhen = [] { return false; })
	{
		Outcome outcome;
		QPointer<QWidget> handled;
		QTimer poll;
		QObject::connect(&poll, &QTimer::timeout, [&] {
			if (QWidget *dialog = visible("VTOLoginDlg"); dialog && dialog != handled) {
				handled = dialog;
				const QString button = buttons.value(outcome.dialogs++);
				if (button.isEmpty()) {
					dialog->close();
					return;
				}
				auto *push = dialog->findChild<QPushButton *>(button);
				EXPECT_NE(push, nullptr) << button.toStdString();
				if (push)
					push->click();
				return;
			}
			if (visible("VTOBrowserView") && closeWhen())
				close_dialogs();
		});
		poll.start(20);
		QTimer bound;
		bound.setSingleShot(true);
		QObject::connect(&bound, &QTimer::timeout, [&] {
			outcome.timedOut = true;
			close_dialogs();
		});
		bound.start(30000);
		int answers = 0;
		vto_login_async(
			[&](bool ok, const QHash<QString, QVariant> &result) {
				++answers;
				outcome.ok = ok;
				outcome.result = result;
			},
			k_service, nullptr, useFor);
		EXPECT_EQ(answers, 1);
		EXPECT_FALSE(outcome.timedOut);
		return outcome;
	}

	static void expectToken(const Outcome &outcome, const QString &token)
	{
		EXPECT_TRUE(outcome.ok);
		const QVariant value = outcome.result.value("access_token");
		EXPECT_EQ(value.metaType(), QMetaType::fromType<QString>());
		EXPECT_EQ(value.toString(), token);
		const QVariant name = outcome.result.value("channel_name");
		EXPECT_EQ(name.metaType(), QMetaType::fromType<QJsonValue>());
		EXPECT_EQ(name.toString(), k_service);
	}

	vto::test::LocalHttpServer server;
	QString base;
	QString foreign;
	QMap<QString, QString> pages;
	QMap<QString, QList<QByteArray>> setCookies;
	// Paths that send the browser on with a 302 rather than a script.
	QStringList serverRedirects;
	QByteArray storeReply = "{}";
	QHttpServerResponse::StatusCode storeStatus = QHttpServerResponse::StatusCode::Ok;
	VTOLoginInfo *login = nullptr;
	std::optional<Table> table;
	QList<vto::alerts::AlertRequest> alerts;
};

TEST_F(ShoppingLogin, TheServicesValuesAndTheDialogsFace)
{
	EXPECT_EQ(login->loginType(), 6);
	EXPECT_EQ(login->loginId(), 12);
	EXPECT_EQ(login->name(), k_service);
	EXPECT_EQ(login->loginMode(), 0);
	EXPECT_EQ(login->description(), "");
	for (int kind : {0, 1, 2, 3})
		EXPECT_EQ(login->icon(kind), "") << kind;
	EXPECT_EQ(login->loginWithAccountImplementType(), VTOLoginInfo::ImplementSync);

	// The dialog's texts are the module's while it shows (through the
	// application's translator, as the studio installs it), and its pictures
	// are there.
	OBSTranslator translator;
	ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
	struct Remove {
		OBSTranslator *translator;
		~Remove() { QCoreApplication::removeTranslator(translator); }
	} remove{&translator};
	QStringList seen;
	QTimer poll;
	QObject::connect(&poll, &QTimer::timeout, [&] {
		QWidget *dialog = visible("VTOLoginDlg");
		if (!dialog)
			return;
		for (const char *name : {"messageLabel", "text"})
			if (auto *label = dialog->findChild<QLabel *>(name))
				seen << label->text();
		if (auto *button = dialog->findChild<QPushButton *>("storeLoginButton"))
			seen << button->text();
		EXPECT_EQ(dialog->findChild<QPushButton *>("torvuLoginButton")->text(), "");
		if (const QByteArray shot = qgetenv("VTO_SHOPPING_LOGIN_SHOT"); !shot.isEmpty())
			dialog->grab().save(QString::fromUtf8(shot));
		dialog->close();
	});
	poll.start(20);
	QHash<QString, QVariant> result{{"kept", 7}};
	EXPECT_FALSE(login->loginWithAccount(result, VTOLoginInfo::UseForLogin, nullptr));
	EXPECT_EQ(seen, (QStringList{"Sign in to start your shopping live.", "Sign in with a TORVU account",
				     "Sign in with your Quill Bay store"}));
	EXPECT_EQ(result, (QHash<QString, QVariant>{{"kept", 7}}));
	EXPECT_TRUE(table->views.isEmpty());
	for (const char *picture : {":/resource/images/torvu-shopping-live-login/login-logo.svg",
				    ":/resource/images/torvu-shopping-live-login/login-account.svg"}) {
		QSvgRenderer svg{QString(picture)};
		EXPECT_TRUE(svg.isValid()) << picture;
	}
}

TEST_F(ShoppingLogin, OnlyTheOrdinaryAndTheStoreSignInAreServed)
{
	bool shown = false;
	QTimer poll;
	QObject::connect(&poll, &QTimer::timeout, [&] {
		if (QWidget *dialog = visible("VTOLoginDlg")) {
			shown = true;
			dialog->close();
		}
	});
	poll.start(20);
	for (int useFor : {0, 1, 3, 5}) {
		QHash<QString, QVariant> result;
		EXPECT_FALSE(login->loginWithAccount(result, VTOLoginInfo::UseFor(useFor), nullptr)) << useFor;
		EXPECT_TRUE(result.isEmpty());
	}
	EXPECT_FALSE(shown);
	EXPECT_TRUE(table->views.isEmpty());
	EXPECT_TRUE(table->cleared.isEmpty());
}

TEST_F(ShoppingLogin, TheAccountPagesRedirectHandsOverTheDecodedToken)
{
	pages["/account"] = "velto://broadcastlogin?a=1&Token=%41b";
	const Outcome outcome = run(VTOLoginInfo::UseForLogin, {"torvuLoginButton"});
	expectToken(outcome, "Ab");
	EXPECT_EQ(outcome.dialogs, 1);
	EXPECT_EQ(table->cleared, QStringList{k_service});
	EXPECT_EQ(table->views, QStringList{k_service + " " + base + "/account"});
	EXPECT_EQ(requestsTo("/account").size(), 1);

	const auto records = vto::test::journalRecords();
	EXPECT_GE(vto::test::indexOfMessage(records, "login url with torvu: " + base.toStdString() + "/account"), 0);
	for (const auto &record : records) {
		const std::string message = record.value("message", "");
		EXPECT_EQ(message.find("Token="), std::string::npos) << message;
	}
}

TEST_F(ShoppingLogin, ACloseWithoutTokenShowsTheDialogAgainButEndsTheStoreSignIn)
{
	pages["/account"] = "selective://close?reason=cancel";
	pages["/quill"] = "selective://close?";
	// Ordinary: the dialog again, closed by the user the second time.
	const Outcome ordinary = run(VTOLoginInfo::UseForLogin, {"torvuLoginButton", ""});
	EXPECT_FALSE(ordinary.ok);
	EXPECT_EQ(ordinary.dialogs, 2);
	EXPECT_FALSE(ordinary.result.contains("access_token"));
	EXPECT_EQ(requestsTo("/account").size(), 1);
	// Told why the choice comes again.
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_TRUE(alerts[0].message.contains("sent back no sign-in")) << alerts[0].message.toStdString();
	alerts.clear();

	// Store: false at once.
	const Outcome store = run(VTOLoginInfo::UseForStoreLogin, {"torvuLoginButton"});
	EXPECT_FALSE(store.ok);
	EXPECT_EQ(store.dialogs, 1);
	EXPECT_FALSE(store.result.contains("access_token"));
	EXPECT_EQ(requestsTo("/quill").size(), 1);
}

TEST_F(ShoppingLogin, TheIdServicesThreeCookiesMakeTheCookieText)
{
	// The login page sets them, then goes on to a page of the same site.
	setCookies["/account"] = {"KVID_SES=ses-51; Path=/", "kvid_inf=inf-52; Path=/"};
	pages["/account"] = base + "/done";
	setCookies["/done"] = {"KVID_AUT=aut-53; Path=/"};
	const Outcome outcome = run(VTOLoginInfo::UseForLogin, {"torvuLoginButton"});
	EXPECT_TRUE(outcome.ok);
	const QVariant cookie = outcome.result.value("cookie");
	EXPECT_EQ(cookie.metaType(), QMetaType::fromType<QJsonValue>());
	EXPECT_EQ(cookie.toString(), "KVID_SES=ses-51\nkvid_inf=inf-52\nKVID_AUT=aut-53");
	EXPECT_EQ(outcome.result.value("channel_name").toString(), k_service);
	EXPECT_FALSE(outcome.result.contains("access_token"));
	EXPECT_EQ(vto::test::secretsInJournals({{"session", "ses-51"}, {"info", "inf-52"}, {"auth", "aut-53"}}),
		  std::vector<std::string>{});

	// The next sign-in starts without them.
	setCookies.clear();
	pages["/account"] = "";
	const Outcome again = run(VTOLoginInfo::UseForLogin, {"torvuLoginButton"},
				  [this] { return requestsTo("/account").size() == 2; });
	EXPECT_FALSE(again.ok);
	EXPECT_FALSE(requestsTo("/account").last().headers.value("cookie").contains("KVID"));
}

TEST_F(ShoppingLogin, LoginCookiesOfAnotherSiteOrDomainAreNotTaken)
{
	const struct {
		const char *what;
		QByteArray settings;
		const char *setter;
	} cases[] = {
		// The login page sends the browser through a foreign site that sets
		// the three names for itself, and back to the login site.
		{"set by another site", "", "/foreign"},
		// The login site's own cookies while the ID service's domain is
		// another one.
		{"not of the ID service's domain", "[pages]\nid_cookie_domain=.id.example\n", "/account"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		useSettings(c.settings);
		pages.clear();
		setCookies.clear();
		setCookies[c.setter] = {"KVID_SES=s; Path=/", "kvid_inf=i; Path=/", "KVID_AUT=a; Path=/"};
		pages["/account"] = QString(c.setter) == "/foreign" ? foreign + "/foreign" : base + "/done";
		pages["/foreign"] = base + "/done";
		const int done = requestsTo("/done").size();
		const Outcome outcome = run(VTOLoginInfo::UseForLogin, {"torvuLoginButton"},
					    [&] { return requestsTo("/done").size() > done; });
		EXPECT_FALSE(outcome.ok);
		EXPECT_FALSE(outcome.result.contains("cookie"));
		EXPECT_EQ(requestsTo("/done").size(), done + 1);
		EXPECT_EQ(requestsTo(c.setter).size() > 0, true);
	}
}

TEST_F(ShoppingLogin, TheStoreButtonOpensTheStoreLoginUrlTheServiceNames)
{
	storeReply = QJsonDocument(QJsonObject{{"quillBayLoginUrl", base + "/store?ticket=tk-9931"}}).toJson();
	pages["/store"] = "torvuzorp://livestream?liveCommerceToken=store-tok-1";
	const Outcome outcome = run(VTOLoginInfo::UseForLogin, {"storeLoginButton"});
	expectToken(outcome, "store-tok-1");
	const auto asked = requestsTo("/v1/quillbay/login-url");
	ASSERT_EQ(asked.size(), 1);
	EXPECT_EQ(asked[0].headers.value("x-live-commerce-device-id"), vto_get_torvushopping_deviceId().toUtf8());
	const auto opened = requestsTo("/store");
	ASSERT_EQ(opened.size(), 1);
	EXPECT_EQ(QUrlQuery(opened[0].url).queryItemValue("ticket"), "tk-9931");
	EXPECT_TRUE(alerts.isEmpty());
	// The store page's query stays out of the log.
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(),
					    "login url with quill bay: " + base.toStdString() + "/store"),
		  0);
	EXPECT_EQ(vto::test::secretsInJournals({{"ticket", "tk-9931"}}), std::vector<std::string>{});
}

TEST_F(ShoppingLogin, AStoreLoginFailureAlertsAndTheDialogStaysOpen)
{
	using Status = QHttpServerResponse::StatusCode;
	const struct {
		const char *what;
		Status status;
		QByteArray reply;
		QVariantMap args;
	} cases[] = {
		{"a capital scheme", Status::Ok, "{\"quillBayLoginUrl\": \"HTTP://127.0.0.1:1/store\"}", {}},
		{"no url", Status::Ok, "{\"other\": 1}", {}},
		{"the code only", Status::InternalServerError, "{\"code\": \"QB-4012\"}", {{"errorCode", "QB-4012"}}},
		{"code and message",
		 Status::BadRequest,
		 "{\"errorCode\": 1107, \"code\": \"unused\", \"message\": \"the store is closed\"}",
		 {{"errorCode", "1107"}, {"errorMessage", "the store is closed"}}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		alerts.clear();
		storeStatus = c.status;
		storeReply = c.reply;
		// The failure comes back while the dialog waits; then the user
		// closes it.
		const int before = requestsTo("/v1/quillbay/login-url").size();
		int closedAfterAlerts = -1;
		QTimer poll;
		QObject::connect(&poll, &QTimer::timeout, [&] {
			QWidget *dialog = visible("VTOLoginDlg");
			if (!dialog)
				return;
			if (requestsTo("/v1/quillbay/login-url").size() == before) {
				if (!dialog->property("clicked").toBool()) {
					dialog->setProperty("clicked", true);
					dialog->findChild<QPushButton *>("storeLoginButton")->click();
				}
				return;
			}
			if (!alerts.isEmpty()) {
				closedAfterAlerts = int(alerts.size());
				dialog->close();
			}
		});
		poll.start(20);
		QTimer bound;
		bound.setSingleShot(true);
		QObject::connect(&bound, &QTimer::timeout, [] { close_dialogs(); });
		bound.start(20000);
		QHash<QString, QVariant> result;
		EXPECT_FALSE(login->loginWithAccount(result, VTOLoginInfo::UseForLogin, nullptr));
		poll.stop();
		EXPECT_EQ(closedAfterAlerts, 1);
		ASSERT_EQ(alerts.size(), 1);
		const vto::alerts::AlertRequest &alert = alerts[0];
		EXPECT_EQ(alert.properties.value("errorCode").toInt(), 30027);
		EXPECT_EQ(alert.properties.value("customErrName").toString(), "VELTOLoginFailedAgain");
		EXPECT_EQ(alert.properties.value("args").toMap(), c.args);
		EXPECT_TRUE(table->views.isEmpty());
		EXPECT_TRUE(requestsTo("/store").isEmpty());
	}
}

TEST_F(ShoppingLogin, AStoreLoginReplyAfterTheDialogClosedChangesNothing)
{
	for (const bool failing : {false, true}) {
		SCOPED_TRACE(failing ? "a failure" : "a url");
		alerts.clear();
		storeStatus = failing ? QHttpServerResponse::StatusCode::InternalServerError
				      : QHttpServerResponse::StatusCode::Ok;
		storeReply = failing ? QByteArray("{\"code\": \"late\"}")
				     : QJsonDocument(QJsonObject{{"quillBayLoginUrl", base + "/store"}}).toJson();
		const int before = requestsTo("/v1/quillbay/login-url").size();
		QTimer poll;
		QObject::connect(&poll, &QTimer::timeout, [&] {
			if (QWidget *dialog = visible("VTOLoginDlg")) {
				dialog->findChild<QPushButton *>("storeLoginButton")->click();
				dialog->close();
			}
		});
		poll.start(20);
		QHash<QString, QVariant> result;
		EXPECT_FALSE(login->loginWithAccount(result, VTOLoginInfo::UseForLogin, nullptr));
		poll.stop();
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return requestsTo("/v1/quillbay/login-url").size() == before + 1; }, 10s));
		// Replies come back in order: once a later request is answered, the
		// one of the closed dialog has been too.
		QWidget receiver;
		bool answered = false;
		table->vto_torvushopping_get_store_login_url(
			&receiver, [&](const QString &) { answered = true; },
			[&](const QByteArray &) { answered = true; });
		ASSERT_TRUE(vto::test::waitUntil([&] { return answered; }, 10s));
		EXPECT_TRUE(alerts.isEmpty());
		EXPECT_TRUE(result.isEmpty());
		EXPECT_TRUE(table->views.isEmpty());
		EXPECT_EQ(
			vto::test::indexOfMessageStartingWith(vto::test::journalRecords(), "login url with quill bay"),
			-1);
	}
}

TEST_F(ShoppingLogin, TheStoreSignInOpensTheQuillBayPageWithTheDeviceId)
{
	pages["/quill"] = "velto://broadcastlogin?token=quill-tok-7";
	// Whichever button accepts the dialog.
	for (const char *button : {"torvuLoginButton", "storeLoginButton"}) {
		SCOPED_TRACE(button);
		storeReply = QJsonDocument(QJsonObject{{"quillBayLoginUrl", base + "/store"}}).toJson();
		table->cleared.clear();
		const int before = requestsTo("/quill").size();
		const Outcome outcome = run(VTOLoginInfo::UseForStoreLogin, {button});
		expectToken(outcome, "quill-tok-7");
		const auto opened = requestsTo("/quill");
		ASSERT_EQ(opened.size(), before + 1);
		EXPECT_EQ(QUrlQuery(opened.last().url).queryItemValue("device"), vto_get_torvushopping_deviceId());
		EXPECT_EQ(table->cleared, QStringList{k_service + "-Quillbay"});
	}
	EXPECT_TRUE(requestsTo("/store").isEmpty());
	EXPECT_FALSE(vto_get_torvushopping_deviceId().isEmpty());
}

TEST_F(ShoppingLogin, ARedirectFromAForeignPageIsRefused)
{
	const struct {
		const char *what;
		QString account;
		QStringList serverRedirects;
		bool taken;
	} cases[] = {
		{"a foreign page's script", foreign + "/foreign", {}, false},
		{"a foreign server's 302, the page never shown", foreign + "/foreign", {"/foreign"}, false},
		{"a 302 of the login page's own server", "velto://broadcastlogin?token=own-tok", {"/account"}, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		pages["/account"] = c.account;
		pages["/foreign"] = "velto://broadcastlogin?token=planted-tok";
		serverRedirects = c.serverRedirects;
		const int before = requestsTo("/foreign").size();
		alerts.clear();
		const Outcome outcome = run(VTOLoginInfo::UseForLogin, {"torvuLoginButton", ""});
		EXPECT_EQ(outcome.ok, c.taken);
		// A refusal is told, a sign-in is not.
		ASSERT_EQ(alerts.size(), c.taken ? 0 : 1);
		if (!c.taken) {
			EXPECT_TRUE(alerts[0].message.contains("not the service's")) << alerts[0].message.toStdString();
		}
		EXPECT_EQ(outcome.result.value("access_token").toString(), c.taken ? "own-tok" : "");
		EXPECT_EQ(outcome.result.contains("channel_name"), c.taken);
		// Refused, not retried: the dialog is not shown again.
		EXPECT_EQ(outcome.dialogs, 1);
		EXPECT_EQ(requestsTo("/foreign").size(), before + (c.taken ? 0 : 1));
	}
}

// The page check's rules, one address after another.
TEST_F(ShoppingLogin, ThePageCheckTable)
{
	const QString login = base + "/account";
	const QMap<QString, QString> three = {{"KVID_SES", "S"}, {"kvid_inf", "I"}, {"KVID_AUT", "A"}};
	using R = VTOResultCheckingResult;
	const struct {
		const char *what;
		QList<Table::Step> steps;
		QList<R> answers;
		std::optional<QString> token;
		std::optional<QString> cookie;
		int dialogs;
	} cases[] = {
		{"the scheme in capitals is no application redirect",
		 {{"VELTO://broadcastlogin?token=x", {}}},
		 {VTOResultCheckingContinue},
		 {},
		 {},
		 1},
		{"the later of two tokens",
		 {{login, {}}, {"velto://broadcastlogin?token=first&LIVECOMMERCETOKEN=second", {}}},
		 {VTOResultCheckingContinue, VTOResultCheckingAccept},
		 "second",
		 {},
		 1},
		{"an empty token", {{"selective://close?token=", {}}}, {VTOResultCheckingAccept}, "", {}, 1},
		{"everything after the first equals sign, decoded",
		 {{"torvuzorp://livestream?x=&token=a%3Db%20c", {}}},
		 {VTOResultCheckingAccept},
		 "a=b c",
		 {},
		 1},
		{"a redirect never ends through cookies",
		 {{"selective://close?none=1", three}},
		 {VTOResultCheckingReject},
		 {},
		 {},
		 2},
		{"two cookies are not enough, the third ends it",
		 {{login, {{"KVID_SES", "S"}, {"kvid_inf", "I"}}}, {login + "?step=2", three}},
		 {VTOResultCheckingContinue, VTOResultCheckingAccept},
		 {},
		 "KVID_SES=S\nkvid_inf=I\nKVID_AUT=A",
		 1},
		{"cookie names are exact",
		 {{login, {{"kvid_ses", "S"}, {"kvid_inf", "I"}, {"kvid_aut", "A"}}}},
		 {VTOResultCheckingContinue},
		 {},
		 {},
		 1},
		{"cookies on a foreign page", {{foreign + "/foreign", three}}, {VTOResultCheckingContinue}, {}, {}, 1},
		{"a token after a foreign page",
		 {{login, {}}, {foreign + "/foreign", {}}, {"velto://broadcastlogin?token=x", {}}},
		 {VTOResultCheckingContinue, VTOResultCheckingContinue, VTOResultCheckingReject},
		 {},
		 {},
		 1},
		{"back on the login page after a foreign one",
		 {{foreign + "/foreign", {}}, {login, {}}, {"velto://broadcastlogin?token=back", {}}},
		 {VTOResultCheckingContinue, VTOResultCheckingContinue, VTOResultCheckingAccept},
		 "back",
		 {},
		 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		table->steps = c.steps;
		// The script ends with the window "closed" when the check goes on.
		const Outcome outcome = run(VTOLoginInfo::UseForLogin, {"torvuLoginButton", ""});
		EXPECT_EQ(table->answers, c.answers);
		EXPECT_EQ(outcome.ok, c.answers.last() == VTOResultCheckingAccept);
		EXPECT_EQ(outcome.dialogs, c.dialogs);
		EXPECT_EQ(outcome.result.contains("access_token"), c.token.has_value());
		if (c.token) {
			EXPECT_EQ(outcome.result.value("access_token").toString(), *c.token);
		}
		EXPECT_EQ(outcome.result.contains("cookie"), c.cookie.has_value());
		if (c.cookie) {
			EXPECT_EQ(outcome.result.value("cookie").toString(), *c.cookie);
		}
		EXPECT_EQ(outcome.result.contains("channel_name"), c.token || c.cookie);
	}
}

} // namespace
