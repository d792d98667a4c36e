// The laboratory window's detail page for real in Qt WebEngine: the page
// hears the switch's state ("disableButton", then "enableButton") and says
// back what it heard, and its "openRemoteChat" opens the remote chat through
// the front end's callback table.
#include "browser-test-app.hpp"
#include "lab-fixture.hpp"

#include "frontend-api/RUZOriravAPI.h"
#include "laboratory/RemoteChat/VTORemoteChatPageServer.h"
#include "laboratory/RemoteChat/VTORemoteChatView.h"
#include "laboratory/RemoteChat/VTORemoteChatWebSocketServer.h"
#include "laboratory/VTOLaboratory.h"
#include "laboratory/VTOLaboratoryInstallView.h"
#include "laboratory/VTORemoteChatManage.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/frontend-callbacks.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libwebview/browser-panel.h>
#include <velto-backend/backend.h>

#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWebSocket>

#include <chrono>

using namespace std::chrono_literals;

namespace lab_test {
namespace {

// Tells the studio every state it is sent; once switched on, asks for the
// remote chat as the remote chat's own page does.
const char k_lab_echo_page[] = R"(<html><body>lab<script>
window.addEventListener('veltoLab', function(e) {
	var action = JSON.parse(e.detail).data.action;
	sendToCpp('labPage', {page: 'echo', action: 'heard', info: action});
	if (action === 'enableButton')
		sendToCpp('labPage', {page: 'remoteChat', action: 'clickButton', info: 'openRemoteChat'});
});
</script></body></html>)";

// The studio's own table, which also keeps the page's triples.
class LabPageHost : public RUZOriravAPI {
public:
	LabPageHost() : RUZOriravAPI(nullptr) {}
	void vto_laboratory_detail_page_js_event(const QString &page, const QString &action,
						 const QString &value) override
	{
		// Kept before the event is passed on, so the triple is on record whatever the studio's own
		// handling then does with it.
		triples.append({page, action, value});
		RUZOriravAPI::vto_laboratory_detail_page_js_event(page, action, value);
	}
	QList<QStringList> triples;
};

// Adds the web panel, the front end's callback table, the alert handler and the remote chat's
// hooks to the lab fixture. All of these are process-wide and some point into this object, so
// TearDown takes each of them back before the object goes.
class LabPageTest : public LabTest {
protected:
	void SetUp() override
	{
		// Runs ahead of the base SetUp, whose first step is to get the application object.
		browser_test::prepare();
		LabTest::SetUp();
		browser_test::setPanel();
		vto_frontend_set_callbacks_internal(&host);
		// Answers every alert with Ok, so that no message box stops a test, and keeps the request,
		// so that a test can check that none was raised.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.append(request);
			return int(QDialogButtonBox::Ok);
		});
		// An empty widget takes the place of the chat's web page; the address it would have loaded
		// is kept for the test to look at.
		VTORemoteChatView::setPageFactory([this](const QString &url, QWidget *parent) {
			chatUrl = url;
			return new QWidget(parent);
		});
		VTORemoteChatManage::instance()->setAddressesForTesting({QHostAddress("127.0.0.2")});
	}
	void TearDown() override
	{
		// The window goes first, while the callbacks it may use are still in place. The pointer is
		// null when a test made no window or the window is already gone, and deleting null does
		// nothing.
		delete dialog;
		VTORemoteChatManage::instance()->closeRemoteChat();
		// Lets whatever closing the chat has queued run before the hooks and the panel are
		// released.
		QCoreApplication::processEvents();
		VTORemoteChatManage::instance()->setAddressesForTesting({});
		VTORemoteChatView::setPageFactory({});
		vto::alerts::clearHandler();
		vto_frontend_set_callbacks_internal(nullptr);
		browser_test::releasePanel();
		LabTest::TearDown();
	}

	bool waitForTriple(const QStringList &triple)
	{
		// Searches everything heard so far, so a triple that came before the call counts too. To
		// wait for a second occurrence of the same triple this would not do.
		return vto::test::waitUntil([&] { return host.triples.contains(triple); }, 20s);
	}

	LabPageHost host;
	QList<vto::alerts::AlertRequest> alerts;
	QString chatUrl;
	QPointer<VTOLaboratory> dialog;
};

TEST_F(LabPageTest, TheDetailPageHearsTheSwitchAndOpensTheRemoteChat)
{
	// The folder in the zip holds both pages of the remote chat: the guide that the studio shows
	// and the index that another device opens.
	serve("/pkg/remoteChat.zip", makeZip({{"remoteChat/guidePage.html", "<html>guide</html>"},
					      {"remoteChat/index.html", "<html>chat</html>"}}));
	useCatalogue({entry(1096, "ZIPType", "1.0.0", QJsonObject{{"downloadUrl", url("/pkg/remoteChat.zip")}})});
	ASSERT_TRUE(install("1096").ok);
	// The echo page replaces the lab's detail page on disk before the window is made, so the
	// window loads the script that reports back.
	const QString pagePath = lab()->getDetailPagePath("1096");
	ASSERT_TRUE(pagePath.startsWith(root() + "/DetailPage/"));
	ASSERT_TRUE(vto::test::writeFile(pagePath, k_lab_echo_page));

	dialog = new VTOLaboratory;
	// The test keeps ownership: closing the window must not delete it, as TearDown does so.
	dialog->setAttribute(Qt::WA_DeleteOnClose, false);
	dialog->show();
	ASSERT_NE(dialog->detailPage(), nullptr) << "the window has the studio's web page";
	// Selects the lab as a user would, by a click on its row; the detail page follows the
	// selection.
	for (VTOLaboratoryItem *item : dialog->items())
		if (item->labId() == "1096")
			QTest::mouseClick(item, Qt::LeftButton);

	// Also shows that the page has loaded and its listener is running, so the state sent next is
	// not lost.
	ASSERT_TRUE(waitForTriple({"echo", "heard", "disableButton"})) << "the page heard the switch is off";
	EXPECT_EQ(VTORemoteChatManage::instance()->view(), nullptr);

	// The host reports the lab on, as it does once it has switched it.
	dialog->changeOpenButtonState("1096", true);
	ASSERT_TRUE(waitForTriple({"echo", "heard", "enableButton"}));
	// The page sends this one by itself on hearing enableButton. It passes through LabPageHost to
	// the studio's own handler, which opens the view awaited below.
	ASSERT_TRUE(waitForTriple({"remoteChat", "clickButton", "openRemoteChat"}));
	ASSERT_TRUE(vto::test::waitUntil([] { return VTORemoteChatManage::instance()->view() != nullptr; }, 5s));
	EXPECT_TRUE(chatUrl.startsWith("http://127.0.0.2:")) << chatUrl.toStdString();
	EXPECT_TRUE(alerts.isEmpty());
}

// What a script of the page answers, waited for.
QVariant evaluate(QWebEngineView *view, const QString &script)
{
	// runJavaScript answers later through its callback, so the call is turned into a wait. If no
	// answer comes within 10 s this stays an invalid QVariant, whose toBool() is false.
	QVariant result;
	bool done = false;
	view->page()->runJavaScript(script, [&](const QVariant &value) {
		result = value;
		done = true;
	});
	vto::test::waitUntil([&] { return done; }, 10s);
	return result;
}

// Asks again until the script gives a true value. A script that throws, for instance because an
// element isn't there yet, yields no value and counts as not yet.
bool waitForScript(QWebEngineView *view, const QString &script)
{
	return vto::test::waitUntil([&] { return evaluate(view, script).toBool(); }, 20s);
}

// The user's path on a first run against the local back end: the
// Laboratory window installs the remote chat from the back end, its own
// introduction page opens it, and its chat page, opened as on a phone,
// talks with the studio's relay: a line written there reaches another
// device, and one from that device shows there.
TEST_F(LabPageTest, TheLocalBackEndsRemoteChatInstallsFromTheWindowAndItsPageChats)
{
	vto::backend::Backend backend;
	backend.setContentRoot(vto::test::runDir() + "/data/velto-backend/content");
	ASSERT_GT(backend.start(), 0);
	// The same token that SetUp gave the signed-in user, so the catalogue request is made as a
	// user this back end knows.
	ASSERT_TRUE(backend.signInAs("lab-user@example.org", k_lab_user_token));
	// Overwrites the fixture's settings, which named the fixture's own server, so that the
	// laboratory now talks to the back end.
	ASSERT_TRUE(backend.writeServiceSettings(settingsPath));
	vto::settings::useFile(settingsPath);
	vto_set_app_dir_override(vto::test::runDir() + "/bin/64bit");
	// Registered at once, so the override is taken back even when an ASSERT ends the test early.
	vto::test::atCaseEnd([] { vto_set_app_dir_override(QString()); });
	// The catalogue comes over the network this time. The window is made after the request has
	// ended, so that its rows include the back end's labs.
	lab()->initLaboratory();
	ASSERT_TRUE(vto::test::waitUntil([this] { return !lab()->isRequestingLabJson(); }, 10s));

	// Becomes null by itself when the chat view deletes its page, which the wait further down
	// relies on.
	QPointer<QWebEngineView> guide;
	// Takes the place of the stub from SetUp: here the guide has to run for real, because the test
	// reads the phone's address from it.
	VTORemoteChatView::setPageFactory([&](const QString &url, QWidget *parent) {
		chatUrl = url;
		auto *web = new QWebEngineView(parent);
		web->load(QUrl(url));
		guide = web;
		return web;
	});
	dialog = new VTOLaboratory;
	dialog->setAttribute(Qt::WA_DeleteOnClose, false);
	// exec() blocks in its own event loop, so the click is queued beforehand with a zero timer and
	// arrives once that loop runs. The view is the timer's context, so no click is delivered after
	// it is gone.
	dialog->setInstallRunner([](const QString &labId, QWidget *parent) {
		VTOLaboratoryInstallView view(labId, parent);
		QTimer::singleShot(0, &view, [&view] {
			QTest::mouseClick(view.findChild<QWidget *>("confirmBackView"), Qt::LeftButton);
		});
		return view.exec();
	});
	dialog->show();
	for (VTOLaboratoryItem *item : dialog->items())
		if (item->labId() == "1096")
			QTest::mouseClick(item, Qt::LeftButton);
	// A null result covers both a window without a detail page and a page without a web view.
	QWebEngineView *detail = dialog->detailPage() ? dialog->detailPage()->findChild<QWebEngineView *>() : nullptr;
	ASSERT_NE(detail, nullptr);
	ASSERT_TRUE(
		waitForScript(detail, "!!document.getElementById('open') && document.getElementById('open').disabled"))
		<< "the introduction page, its button off while the feature is";

	// Runs the install dialog to its end before it returns, which is why the next line can check
	// the lab without waiting.
	dialog->openButton()->click();
	ASSERT_TRUE(lab()->isLabValid("1096")) << "installed from the Laboratory window";
	EXPECT_TRUE(alerts.isEmpty());
	ASSERT_TRUE(waitForScript(detail, "!document.getElementById('open').disabled"));
	// The closing "true" gives the script a plain value to return.
	evaluate(detail, "document.getElementById('open').click(); true");
	ASSERT_TRUE(vto::test::waitUntil([&] { return guide && VTORemoteChatManage::instance()->relay(); }, 10s));

	// The guide names the address another device opens.
	ASSERT_TRUE(waitForScript(guide, "document.getElementById('address').textContent.length > 0"));
	// The guide prints the full address as text. For a token abc its path is /abc/index.html, and
	// the query carries the relay's address and port as wsip and wsport.
	const QUrl phoneUrl(evaluate(guide, "document.getElementById('address').textContent").toString());
	const QString token = VTORemoteChatManage::instance()->pageServer()->token();
	EXPECT_EQ(phoneUrl.path(), "/" + token + "/index.html");
	const QUrlQuery phoneQuery(phoneUrl);
	EXPECT_EQ(phoneQuery.queryItemValue("wsport").toUInt(), VTORemoteChatManage::instance()->relay()->port());

	// Another device already in the room.
	QWebSocket device;
	QList<QJsonObject> heard;
	QObject::connect(&device, &QWebSocket::textMessageReceived,
			 [&](const QString &text) { heard.append(QJsonDocument::fromJson(text.toUtf8()).object()); });
	QNetworkRequest handshake(
		QUrl(QStringLiteral("ws://%1:%2/?token=%3")
			     .arg(phoneQuery.queryItemValue("wsip"), phoneQuery.queryItemValue("wsport"), token)));
	// A browser sends the origin of the page it shows, but QWebSocket has no page, so the header
	// is built from the page server's host and port as the phone's browser would send it.
	handshake.setRawHeader("Origin",
			       QStringLiteral("http://%1:%2").arg(phoneUrl.host()).arg(phoneUrl.port()).toUtf8());
	device.open(handshake);
	// The device joins before the phone does, so it is there to hear the phone's name and message.
	ASSERT_TRUE(vto::test::waitUntil([&] { return device.state() == QAbstractSocket::ConnectedState; }, 5s));

	QWebEngineView phone;
	phone.resize(360, 640);
	phone.load(phoneUrl);
	phone.show();
	ASSERT_TRUE(waitForScript(&phone, "document.getElementById('connection').className.indexOf('ok') >= 0"))
		<< "the chat page joined the relay";
	// requestSubmit() fires the form's submit event, which submit() would skip, so the page's own
	// handler does the joining.
	evaluate(&phone, "document.getElementById('name').value = 'Phone';"
			 "document.getElementById('join').requestSubmit(); true");
	evaluate(&phone, "document.getElementById('text').value = 'hello from the phone';"
			 "document.getElementById('compose').requestSubmit(); true");
	// Looks through all messages so far for one of the given type whose data has the value under
	// the key. Data may be one object or a list of them: for localUserData, [{"name": "Desk"},
	// {"name": "Phone"}] matches name = Phone.
	const auto heardLine = [&](const QString &type, const QString &key, const QString &value) {
		for (const QJsonObject &message : heard) {
			const QJsonValue data = message.value("data");
			if (message.value("type").toString() != type)
				continue;
			if (data.isArray()) {
				for (const QJsonValue &user : data.toArray())
					if (user.toObject().value(key).toString() == value)
						return true;
			} else if (data.toObject().value(key).toString() == value) {
				return true;
			}
		}
		return false;
	};
	EXPECT_TRUE(vto::test::waitUntil([&] { return heardLine("localUserData", "name", "Phone"); }, 10s));
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return heardLine("localChatMessage", "message", "hello from the phone"); }, 10s));

	// Devices send localChatMessageSend, while the relay's messages to them are of type
	// localChatMessage, so the line awaited on the phone has gone through the relay.
	device.sendTextMessage(QString::fromUtf8(
		QJsonDocument(
			QJsonObject{{"type", "localChatMessageSend"},
				    {"data", QJsonObject{{"id", "desk"}, {"name", "Desk"}, {"message", "hello back"}}}})
			.toJson()));
	EXPECT_TRUE(
		waitForScript(&phone, "document.getElementById('messages').textContent.indexOf('hello back') >= 0"));
	phone.close();
	device.close();
}

} // namespace
} // namespace lab_test
