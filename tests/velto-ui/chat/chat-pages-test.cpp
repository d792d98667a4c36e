// The chat panel's pages for real, in Qt WebEngine with services on
// 127.0.0.1: our pages get their query, announce themselves and hear their
// tab and the scale; the services' pages get no bridge and no events; the
// pages' menus and outside links; the YouTube tab's page and login script;
// pages released when their service goes and at quit.

#include "chat-fixture.hpp"

#include "browser-test-app.hpp"
#include "channels/Chat/VTOChatDialog.h"
#include "channels/Chat/VTOChatHelper.h"
#include "common/VTOWebPageOpener.h"
#include "journal-records.hpp"
#include "velto-login/VTOLoginDataHandler.h"

#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/frontend-events.h>
#include <host-api/host-api.h>
#include <libwebview/browser-panel.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace channel_data;

namespace chat_test {
namespace {

// Stands in for our pages: tells what it was opened with and everything the
// studio raises in it, then reports it has loaded as ours do.
const char k_recording_page[] = R"(<html><head><title>chat</title><script>
function echo(kind, detail) { sendToCpp('echo', {kind: kind, detail: String(detail)}); }
window.addEventListener('velto_events', function(e) { echo('velto_events', e.detail); });
window.addEventListener('menu_handle', function(e) { echo('menu_handle', e.detail); });
window.addEventListener('load', function() {
	echo('query', location.search);
	sendToVelto('invoke', {type: 'chatPageLoaded'});
});
</script></head><body>chat</body></html>)";

// A service's own page: tells the service whether it can reach the studio.
const char k_service_page[] = R"(<html><head><title>%TITLE%</title><script>
fetch('/report?bridge=' + typeof window.sendToVelto + '-' + typeof window.sendToCpp);
window.addEventListener('velto_events', function() { fetch('/report?event=1'); });
</script></head><body>service</body></html>)";

// One message that a page sent with sendToCpp('echo', ...): kind tells which event or marker it
// is, detail carries the text that came with it.
struct Echo {
	QString kind;
	QString detail;
};

class ChatPagesTest : public ChatTest {
protected:
	void SetUp() override
	{
		ChatTest::SetUp();
		// An ASSERT that fails in the base SetUp returns from that function only, so without this
		// check the set-up would go on with a half-made fixture.
		if (HasFatalFailure())
			return;
		ASSERT_GT(server.start(), 0);
		// The paths share one handler. /report and /login-ran are only fetched by scripts, which
		// ignore the body: what counts is that the request was recorded with its query.
		for (const char *path : {"/twitch", "/live_chat", "/report", "/login-ran"})
			server.route(path, [path](const QHttpServerRequest &) {
				QByteArray body = k_service_page;
				body.replace("%TITLE%", strcmp(path, "/live_chat") == 0 ? "Oops" : "Twitch");
				return QHttpServerResponse("text/html", body);
			});
		// The strings are joined, not formatted, so the %1 stays in the settings as the place for
		// the channel name or broadcast id. A name "ann b&c" is to arrive as
		// /twitch?u=ann%20b%26c.
		browser_test::useServiceSettings("[chat]\ntwitch_chat_url=" + server.baseUrl().toUtf8() +
						 "/twitch?u=%1\nyoutube_chat_url=" + server.baseUrl().toUtf8() +
						 "/live_chat?v=%1\n");
		browser_test::setPanel();
		api->connectWebPages();
		QObject::connect(api, &VTOPlatformApi::onWebRequest, &scope, [this](const QString &text, bool own) {
			requests.push_back(
				{QJsonDocument::fromJson(text.toUtf8()).object().value("type").toString(), own});
		});
		// Our pages as a verified download of the policy library.
		ASSERT_TRUE(QDir().mkpath(chatFolder()));
		for (const char *file : {"all.html", "mqtt.html", "torvu.html", "shopping.html", "zorp.html"})
			ASSERT_TRUE(vto::test::writeFile(chatFolder() + "/" + file, k_recording_page));
		ASSERT_TRUE(vto::test::writeFile(marker(), "sha256"));
		// Links end up in the opened list, so no desktop browser starts and a test can compare
		// exactly what was let through.
		vto::setWebPageOpener([this](const QUrl &url) {
			opened << url;
			return true;
		});
	}

	// Undoes what outlives the fixture: the opener, the sign-in of a singleton and the files under
	// the user path would otherwise reach the next test. The dialog goes first, so that its pages
	// are gone before the panel is released and can't call into a fixture being taken down.
	void TearDown() override
	{
		dialog.reset();
		// The opener set in SetUp captures this, so it has to be replaced before the fixture is
		// destroyed.
		vto::setWebPageOpener({});
		VTOLoginDataHandler::instance()->setZRB2BSignIn({}, {}, {}, {});
		QFile::remove(marker());
		QDir(chatFolder()).removeRecursively();
		QFile::remove(loginScript());
		browser_test::releasePanel();
		ChatTest::TearDown();
	}

	static QString chatFolder() { return vto_get_user_path("VeltoCast/resources/library/Library_Policy_PC/chat"); }
	static QString marker() { return vto_get_user_path("VeltoCast/resources/library/.library_Policy_PC.verified"); }
	static QString loginScript()
	{
		return vto_get_user_path("VeltoCast/resources/library/Library_Policy_PC/youtube_add_login_btn.js");
	}

	// Makes a new dialog in place of the last one and hooks the recorder to the pages it already
	// has. Tabs whose page comes later are hooked by the next call of echoes() for their index.
	VTOChatDialog *open()
	{
		dialog = std::make_unique<VTOChatDialog>();
		dialog->resize(400, 600);
		dialog->show();
		QCoreApplication::processEvents();
		for (int i = 0; i < ChatTabCount; ++i)
			echoes(i);
		return dialog.get();
	}

	// What the page of a tab echoed, kept from its first message on.
	std::vector<Echo> &echoes(int index)
	{
		auto *page = qobject_cast<QCefWidget *>(dialog->tabPage(index));
		// Polling calls echoes() again and again. Without the list of known pages each call would
		// add another connection, and one message would be stored several times.
		if (page && !listened.contains(page)) {
			listened << page;
			// The tab index is captured by value and the messages are kept in the fixture, so they
			// can still be read after the page itself is released.
			QObject::connect(page, &QCefWidget::msgRecevied, &scope,
					 [this, index](const QString &type, const QJsonObject &message) {
						 if (type == QLatin1String("echo"))
							 echoed[index].push_back({message.value("kind").toString(),
										  message.value("detail").toString()});
					 });
		}
		return echoed[index];
	}
	// Looks through everything kept for the tab, so an echo that came before the call also
	// matches. Going through echoes() on each poll also hooks a page that is made during the wait.
	bool waitEcho(int index, const std::function<bool(const Echo &)> &match)
	{
		return vto::test::waitUntil(
			[&] {
				for (const Echo &echo : echoes(index))
					if (match(echo))
						return true;
				return false;
			},
			20s);
	}
	// Builds a matcher for waitEcho(). Without a key the type alone decides; event("scale",
	// "scaleSize", 1) also wants data.scaleSize to be 1. The returned function keeps the bare
	// pointers, so type and key must outlive it, as string literals do.
	static std::function<bool(const Echo &)> event(const char *type, const char *key = nullptr,
						       const QJsonValue &value = {})
	{
		return [=](const Echo &echo) {
			if (echo.kind != QLatin1String("velto_events"))
				return false;
			const QJsonObject object = QJsonDocument::fromJson(echo.detail.toUtf8()).object();
			return object.value("type").toString() == QLatin1String(type) &&
			       (!key || object.value("data").toObject().value(key) == value);
		};
	}
	// Runs script in the tab's page every 200 ms until the page echoes kind
	// (a script that finds the page not yet ours or loaded answers nothing).
	std::optional<QString> askPage(int index, const char *kind, const std::string &script)
	{
		auto *page = qobject_cast<QCefWidget *>(dialog->tabPage(index));
		// A tab without a page gives no answer at once, without waiting, so callers first wait
		// until tabPage() returns one.
		if (!page)
			return std::nullopt;
		echoes(index);
		QElapsedTimer asked;
		std::optional<QString> answer;
		vto::test::waitUntil(
			[&] {
				// An echo of this kind from an earlier question counts as the answer, and then the
				// script isn't run at all. Use a new kind for each question, or clear echoed
				// first.
				for (const Echo &echo : echoed[index])
					if (echo.kind == QLatin1String(kind))
						answer = echo.detail;
				// The timer is invalid on the first pass, so the script runs at once, and after
				// that only when more than 200 ms have gone by.
				if (!answer && (!asked.isValid() || asked.elapsed() > 200)) {
					asked.start();
					page->executeJavaScript(script);
				}
				return answer.has_value();
			},
			20s);
		return answer;
	}
	// Reads the first query echo only, so wait for one before calling; without it the result is an
	// empty query. location.search starts with a question mark, which mid(1) drops:
	// "?platform=ZORP" becomes "platform=ZORP".
	QUrlQuery queryOf(int index)
	{
		for (const Echo &echo : echoes(index))
			if (echo.kind == QLatin1String("query"))
				return QUrlQuery(echo.detail.mid(1));
		return {};
	}
	// Without a query this counts each request for the path. Tests set the two counts against each
	// other: when served(path, query) equals served(path), no request went out with another query.
	// The query is compared in its encoded form, so write %26 and not &.
	int served(const QString &path, const QString &query = {}) const
	{
		int count = 0;
		for (const auto &request : server.requests())
			count += request.url.path() == path &&
				 (query.isEmpty() || request.url.query(QUrl::FullyEncoded) == query);
		return count;
	}
	// Runs act on the page's menu once the panel has opened it (it runs modally).
	void onMenu(std::function<void(QMenu *)> act)
	{
		// Call this before the script that opens the menu. The menu's own event loop holds up the
		// code that opened it, but timers still fire there. The timer belongs to scope, so it is
		// also cleaned up if no menu ever appears.
		auto *timer = new QTimer(&scope);
		QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
			if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
				// Stopped before act runs, because closing the menu or sending it a key may
				// process events, and a second tick would act twice. The timer is inside its own
				// signal here, hence deleteLater().
				timer->stop();
				timer->deleteLater();
				act(menu);
			}
		});
		timer->start(20);
	}

	vto::test::LocalHttpServer server;
	std::unique_ptr<VTOChatDialog> dialog;
	// Context of the connections and parent of the menu timers: they end with the fixture, as
	// their lambdas use its members.
	QObject scope;
	QList<QCefWidget *> listened;
	// Keyed by tab index and not by page, so a tab's messages from an earlier page stay until a
	// test clears them.
	std::map<int, std::vector<Echo>> echoed;
	struct Request {
		QString type;
		bool own;
	};
	std::vector<Request> requests;
	QList<QUrl> opened;
};

TEST_F(ChatPagesTest, OurPagesGetTheirQueryAnnounceThemselvesAndHearTheirTabAndTheScale)
{
	// The ampersand and the space would cut or change the value if the name went into the query
	// without encoding.
	VTOLoginDataHandler::instance()->setZRB2BSignIn("b2b-1", "A&B C", {}, {});
	const QString facebook = addChannel("Facebook");
	addChannel("TORVU Cloud B2B");
	// The platform whose channel names the Facebook tab's page key.
	ASSERT_TRUE(api->getPlatformById(facebook, store->getChannelInfo(facebook)));
	open();
	ASSERT_EQ(dialog->currentIndex(), ChatAll);
	ASSERT_TRUE(waitEcho(ChatAll, [](const Echo &e) { return e.kind == "query"; }));
	EXPECT_EQ(queryOf(ChatAll).queryItemValue("lang"), vto_get_current_language_short_str());
	// This arrives through the platform API's signal and not as an echo, so it is looked up in
	// requests. The own flag has to be true as well as the type matching.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return std::any_of(requests.begin(), requests.end(),
					   [](const Request &r) { return r.type == "onReady" && r.own; });
		},
		20s))
		<< "the start-up script's announcement";

	dialog->tabButton(ChatCloudB2B)->click();
	ASSERT_TRUE(waitEcho(ChatCloudB2B, [](const Echo &e) { return e.kind == "query"; }));
	// Full decoding is needed to compare with the plain name: the default form would leave the
	// ampersand as %26.
	EXPECT_EQ(queryOf(ChatCloudB2B).queryItemValue("sub_name", QUrl::FullyDecoded), "A&B C");
	EXPECT_EQ(queryOf(ChatCloudB2B).queryItemValue("platform"), "ZORP");
	// Each page's load sent the scale to every page of ours.
	EXPECT_TRUE(waitEcho(ChatAll, event("scale", "scaleSize", 1)));
	EXPECT_TRUE(waitEcho(ChatCloudB2B, event("scale", "scaleSize", 1)));

	dialog->tabButton(ChatFacebook)->click();
	ASSERT_TRUE(waitEcho(ChatFacebook, [](const Echo &e) { return e.kind == "query"; }));
	EXPECT_EQ(queryOf(ChatFacebook).queryItemValue("platform"), "FACEBOOK");
	dialog->tabButton(ChatAll)->click();
	EXPECT_TRUE(waitEcho(ChatAll, event("showTab", "platform", "ALL")));
	dialog->tabButton(ChatFacebook)->click();
	EXPECT_TRUE(waitEcho(ChatFacebook, event("showTab", "platform", "FACEBOOK")));
}

// The local back end sends no chat for its cloud B2B service: the shipped
// page says so rather than staying blank, and says nothing of the kind on
// another back end.
TEST_F(ChatPagesTest, TheCloudPageSaysTheLocalBackEndServesNoChatForItsService)
{
	VTOLoginDataHandler::instance()->setZRB2BSignIn("b2b-1", "A&B C", {}, {});
	addChannel("TORVU Cloud B2B");
	// The shipped page, not the stand-in.
	ASSERT_TRUE(QFile::remove(chatFolder() + "/zorp.html"));
	// The first two bases name this machine, once by address and once by name. Nothing has to
	// listen on port 1, as the test only looks at the notice on the page.
	const struct {
		const char *what;
		QByteArray base;
		bool says;
	} backEnds[] = {{"local", server.baseUrl().toUtf8(), true},
			{"localhost", "http://localhost:1", true},
			{"remote", "https://api.velto.example", false}};
	for (const auto &b : backEnds) {
		SCOPED_TRACE(b.what);
		browser_test::useServiceSettings("[backend]\napi_base=" + b.base + "\n");
		// The last round's notice would answer askPage() at once, so the echoes are cleared. The
		// page list is cleared too, because a new page may get the address of a deleted one and
		// would then be taken as already hooked.
		dialog.reset();
		echoed.clear();
		listened.clear();
		open();
		dialog->tabButton(ChatCloudB2B)->click();
		ASSERT_TRUE(vto::test::waitUntil([&] { return dialog->tabPage(ChatCloudB2B) != nullptr; }, 20s));
		// A hidden notice is answered with an empty text and a shown one with the whole body text.
		// An empty answer therefore means that the page spoke and shows no notice, while no answer
		// at all fails the next check.
		const std::optional<QString> text = askPage(
			ChatCloudB2B, "notice",
			"var n = document.getElementById('notice'); if (n && document.readyState === 'complete') "
			"sendToCpp('echo', {kind: 'notice', detail: n.hidden ? '' : document.body.innerText});");
		ASSERT_TRUE(text.has_value()) << "the shipped page never answered";
		const QString shown = *text;
		if (b.says) {
			EXPECT_TRUE(shown.contains("A&B C")) << shown.toStdString();
			EXPECT_TRUE(shown.contains("not served by the local VeltoCast back end"))
				<< shown.toStdString();
		} else {
			EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
		}
	}
}

// The live session's chat reaches our pages as the studio sends it, the
// lines' JSON array as text under "message", and shows as text, never as
// markup.
TEST_F(ChatPagesTest, TheLiveSessionsChatLinesShowOnTheShippedPagesAsText)
{
	addChannel("Facebook");
	// The shipped page, not the stand-in.
	ASSERT_TRUE(QFile::remove(chatFolder() + "/mqtt.html"));
	open();
	dialog->tabButton(ChatFacebook)->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return dialog->tabPage(ChatFacebook) != nullptr; }, 20s));
	const std::string ready = "if (document.getElementById('messages') && document.readyState === 'complete') "
				  "sendToCpp('echo', {kind: 'ready', detail: ''});";
	// The event is sent once only, so the page must have finished loading and be listening before
	// it goes out.
	ASSERT_TRUE(askPage(ChatFacebook, "ready", ready).has_value());

	// The two lines spell the name key differently, nickname and nickName, and both names are
	// expected on the page. The tags in the first message are there to show whether text is turned
	// into elements.
	const QJsonArray lines{QJsonObject{{"nickname", "Ann"}, {"message", "hi <i>there</i>"}},
			       QJsonObject{{"nickName", "Bo"}, {"message", "second"}}};
	// The array is turned into text first and then placed in the event, so the page has to parse
	// twice: the event, then its message.
	const QJsonObject event{
		{"type", "chat"},
		{"data",
		 QJsonObject{{"message", QString::fromUtf8(QJsonDocument(lines).toJson(QJsonDocument::Indented))}}}};
	vto_frontend_call_dispatch_js_event_cb("velto_events",
					       QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Indented)));
	// Returns three facts in one JSON text: the number of list items, the number of i elements
	// among them, and the items' text joined by a bar. Had the tags become markup, the second
	// would not be 0 and the tags would be gone from the third.
	const std::optional<QString> shown = askPage(
		ChatFacebook, "lines",
		"var items = document.querySelectorAll('#messages li'); if (items.length > 0) sendToCpp('echo', "
		"{kind: 'lines', detail: JSON.stringify({count: items.length, markup: "
		"document.querySelectorAll('#messages i').length, text: Array.prototype.map.call(items, "
		"function(li) { return li.textContent; }).join('|')})});");
	ASSERT_TRUE(shown.has_value()) << "no chat line shown";
	const QJsonObject seen = QJsonDocument::fromJson(shown->toUtf8()).object();
	EXPECT_EQ(seen.value("count").toInt(), 2) << shown->toStdString();
	EXPECT_EQ(seen.value("text").toString(), "Ann: hi <i>there</i>|Bo: second");
	EXPECT_EQ(seen.value("markup").toInt(), 0) << "a line's text became markup";
}

TEST_F(ChatPagesTest, AServicesPageGetsNoBridgeAndNoStudioEvents)
{
	addChannel("Twitch", 1, {{g_userName, "ann b&c"}});
	addChannel("Facebook");
	open();
	// Our All page listens once it has loaded.
	ASSERT_TRUE(waitEcho(ChatAll, [](const Echo &e) { return e.kind == "query"; }));
	dialog->tabButton(ChatTwitch)->click();
	// The service page sends its report as it loads, so one report shows that its script has run
	// and looked for the bridge.
	ASSERT_TRUE(vto::test::waitUntil([&] { return served("/report") > 0; }, 20s));
	EXPECT_GE(served("/twitch", "u=ann%20b%26c"), 1) << "the name stays one value";
	EXPECT_EQ(served("/twitch", "u=ann%20b%26c"), served("/twitch"));
	EXPECT_EQ(served("/report", "bridge=undefined-undefined"), served("/report"));

	// The event our page hears goes past the service's page.
	vto_frontend_call_dispatch_js_event_cb("velto_events", R"({"type":"probe","data":{}})");
	// Once our page has heard the probe, the event has surely been raised. Only then does silence
	// from the service's page mean something.
	ASSERT_TRUE(waitEcho(ChatAll, event("probe")));
	dialog->tabButton(ChatTwitch)->click();
	// Something that must not happen can't be waited for, so this gives a wrong report time to
	// reach the server.
	QTest::qWait(300);
	EXPECT_EQ(served("/report", "event=1"), 0);
}

TEST_F(ChatPagesTest, APageMenuAnswersOnceEitherTheChoiceOrNothing)
{
	addChannel("Facebook");
	addChannel("afreecaTV");
	open();
	ASSERT_EQ(dialog->currentIndex(), ChatAll);
	ASSERT_TRUE(waitEcho(ChatAll, [](const Echo &e) { return e.kind == "query"; }));
	auto *page = qobject_cast<QCefWidget *>(dialog->tabPage(ChatAll));
	// The second item leaves out enable, and the menu is expected to show it greyed out.
	const char *show = "sendToVelto('menu_show', {menu: [{id: 'copy', label: 'Copy', enable: true}, "
			   "{id: 'off', label: 'Off'}]});";
	const auto answers = [&] {
		std::vector<QJsonObject> out;
		for (const Echo &echo : echoes(ChatAll))
			if (echo.kind == "menu_handle")
				out.push_back(QJsonDocument::fromJson(echo.detail.toUtf8()).object());
		return out;
	};
	// Sends a mark through the page and waits for it to come back the way the menu answers do, so
	// that a stray answer sent before it is in the list by then. Each call needs its own mark,
	// since waitEcho() also accepts old echoes.
	const auto flush = [&](const char *mark) {
		page->executeJavaScript(std::string("echo('flush', '") + mark + "');");
		return waitEcho(ChatAll, [mark](const Echo &e) { return e.kind == "flush" && e.detail == mark; });
	};

	QStringList labels;
	// Reads the labels while the menu is open, then closes it without a choice, which the page
	// must hear as an empty id.
	onMenu([&labels](QMenu *menu) {
		for (QAction *action : menu->actions())
			labels << action->text() + (action->isEnabled() ? "" : " (off)");
		menu->close();
	});
	page->executeJavaScript(show);
	ASSERT_TRUE(vto::test::waitUntil([&] { return answers().size() == 1; }, 20s));
	EXPECT_EQ(labels, (QStringList{"Copy", "Off (off)"}));
	EXPECT_EQ(QJsonDocument(answers()[0]).toJson(QJsonDocument::Compact), R"({"data":{"id":""}})");

	onMenu([](QMenu *menu) {
		// Makes the first entry the active one, so that Return picks Copy just as a user at the
		// keyboard would.
		menu->setActiveAction(menu->actions().first());
		QTest::keyClick(menu, Qt::Key_Return);
	});
	page->executeJavaScript(show);
	ASSERT_TRUE(vto::test::waitUntil([&] { return answers().size() == 2; }, 20s));
	ASSERT_TRUE(flush("after-choice"));
	ASSERT_EQ(answers().size(), 2u) << "the choice, and no empty answer beside it";
	// The whole item comes back, with its keys in alphabetical order because QJsonObject sorts
	// them, though the page wrote id first.
	EXPECT_EQ(QJsonDocument(answers()[1]).toJson(QJsonDocument::Compact),
		  R"({"data":{"enable":true,"id":"copy","label":"Copy"}})");

	// Only web addresses leave for the desktop.
	page->executeJavaScript("sendToVelto('open_browser', {url: 'file:///etc/passwd'});"
				"sendToVelto('open_browser', {url: 'javascript:alert(1)'});"
				"sendToVelto('open_browser', {url: 'https://help.example/chat?a=1'});");
	// The web address is sent last, so when it arrives the two before it have already been asked
	// for. The flush then leaves time for a late one.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !opened.isEmpty(); }, 20s));
	ASSERT_TRUE(flush("after-links"));
	EXPECT_EQ(opened, QList<QUrl>{QUrl("https://help.example/chat?a=1")});
}

TEST_F(ChatPagesTest, TheYouTubeTabShowsTheBroadcastsChatWithTheLoginScriptAndReloadsOnceOnOops)
{
	// The script reports its own text to the server, which shows both that it ran in the page and
	// that the placeholder was replaced by the translated login caption.
	ASSERT_TRUE(vto::test::writeFile(loginScript(),
					 "fetch('/login-ran?text=' + encodeURIComponent(\"%%LOGIN_BTN%%\"));"));
	const QString uuid = addChannel("YouTube");
	auto *youtube = qobject_cast<VTOPlatformYoutube *>(api->getPlatformById(uuid, store->getChannelInfo(uuid)));
	ASSERT_TRUE(youtube);
	VTOYoutubeLiveinfoData data;
	// The id is set before the dialog opens, so the first request already carries it. Its
	// ampersand must arrive as v=b%261 and not start a second parameter.
	data.id = "b&1";
	youtube->setSelectData(data);
	open();
	ASSERT_EQ(dialog->currentIndex(), ChatYouTube);
	ASSERT_TRUE(vto::test::waitUntil([&] { return served("/login-ran") > 0; }, 20s));
	EXPECT_GE(served("/live_chat", "v=b%261"), 1);
	EXPECT_EQ(served("/live_chat", "v=b%261"), served("/live_chat"));
	const QString text = QString::fromLatin1(QUrl::toPercentEncoding(texts.texts.value("login.login_cap")));
	EXPECT_EQ(served("/login-ran", "text=" + text), served("/login-ran"));
	EXPECT_EQ(served("/report", "bridge=undefined-undefined"), served("/report"));

	// Counts reloads by the line that the dialog writes to the journal for each.
	const auto reloads = [] {
		int count = 0;
		for (const auto &record : vto::test::journalRecords())
			count += record.value("message", "") == "chat youtube will refreshed now";
		return count;
	};
	// Three Oops titles around one privacy change: the one before the change and the second one
	// after it must not reload, so the total stays at 1.
	dialog->titleChanged("Oops");
	dialog->youtubePrivateChange();
	dialog->titleChanged("Oops");
	dialog->titleChanged("Oops");
	ASSERT_TRUE(vto::test::waitUntil([&] { return reloads() == 1; }, 5s));
	QTest::qWait(200);
	EXPECT_EQ(reloads(), 1) << "one reload a privacy change";
}

TEST_F(ChatPagesTest, APageGoesWithItsServiceAndEveryPageAtQuit)
{
	const QString facebook = addChannel("Facebook");
	addChannel("TORVU TV");
	open();
	ASSERT_TRUE(waitEcho(ChatAll, [](const Echo &e) { return e.kind == "query"; }));
	dialog->tabButton(ChatFacebook)->click();
	ASSERT_TRUE(dialog->tabPage(ChatFacebook));
	setSelected(facebook, false);
	// The changed selection is applied to the tabs by this call, and the checks below rely on it
	// having finished when it returns.
	dialog->refreshUI();
	EXPECT_FALSE(dialog->tabPage(ChatFacebook));
	EXPECT_FALSE(dialog->tabPage(ChatAll)) << "one service left: no All page";
	EXPECT_EQ(dialog->currentIndex(), ChatTorvuTV);
	ASSERT_TRUE(dialog->tabPage(ChatTorvuTV));

	setSelected(facebook, true);
	dialog->refreshUI();
	EXPECT_EQ(dialog->currentIndex(), ChatAll);
	ASSERT_TRUE(dialog->tabPage(ChatAll)) << "made anew";
	dialog->releaseBrowsersOnQuit();
	// Tabs that never hold a page are skipped, so the loop checks just those that could have kept
	// one.
	for (int i = 0; i < ChatTabCount; ++i)
		if (VTOChatHelper::hasChatPage(i)) {
			EXPECT_FALSE(dialog->tabPage(i)) << i;
		}
	EXPECT_EQ(dialog->currentIndex(), ChatRtmp);
	EXPECT_TRUE(dialog->titleArea()->isHidden());
}

} // namespace
} // namespace chat_test
