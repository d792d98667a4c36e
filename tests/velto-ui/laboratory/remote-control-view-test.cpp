// The remote-control dialog under Xvfb through host-api's seam: the QR code
// read back by zbarimg, the connected-device overlay driven by event 21, the
// disconnect button, closing, and the server's start signal. Then the
// server the panel's switch runs, on loopback aliases, with a phone's
// WebSocket client paired through the code: what it refuses and when it
// closes.
#include "laboratory/VTORemoteControlConfigView.h"
#include "laboratory/VTORemoteControlHistoryView.h"
#include "remote-control-client.hpp"
#include "shipped-texts.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <harness/window-check.h>
#include <host-api/frontend-callbacks.h>
#include <host-api/remote-control.h>
#include <host-api/settings.h>
#include <host-api/toast.h>
#include <libbasekit/network-hosts.h>
#include <libwidgetkit/VTOSwitchButton.h>

#include <obs.h>

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTcpSocket>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

using namespace std::chrono_literals;

namespace remote_control_test {
namespace {

// The front end's event registry, as the main window's table keeps it.
class EventTable : public vto_frontend_callbacks {
public:
	void vto_frontend_add_event_callback(vto_frontend_event_cb callback, void *data) override
	{
		callbacks.push_back({callback, data});
	}
	void vto_frontend_remove_event_callback(vto_frontend_event_cb callback, void *data) override
	{
		std::erase_if(callbacks, [&](const Entry &e) { return e.callback == callback && e.data == data; });
	}
	void vto_on_frontend_event(vto_frontend_event event, const QList<QVariant> &parameters) override
	{
		raised.push_back({int(event), parameters});
		const auto now = callbacks;
		for (const Entry &e : now)
			e.callback(int(event), parameters, e.data);
	}
	void vto_network_state_monitor(std::function<void(bool)> callback) override
	{
		monitors.push_back(std::move(callback));
	}

	struct Entry {
		vto_frontend_event_cb callback;
		void *data;
	};
	struct Raised {
		int event;
		QVariantList parameters;
	};
	std::vector<Entry> callbacks;
	std::vector<Raised> raised;
	std::vector<std::function<void(bool)>> monitors;
};

// A page address as a server of ours gives it.
const QString k_page = QStringLiteral("http://192.168.0.10:9000/?token=0123456789abcdef0123456789abcdef");

class RemoteControlView : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		QCoreApplication::installTranslator(&texts);
		vto_frontend_set_callbacks_internal(&table);
		vto_set_remote_control_server_for_testing(0, QString());
		vto_set_remote_control_client_for_testing(QString(), false);
		table.raised.clear();
		vto_set_valid_hosts_for_testing({QStringLiteral("192.168.0.10"), QStringLiteral("10.0.0.7")});
	}
	void TearDown() override
	{
		delete dialog;
		EXPECT_FALSE(vto_remote_control_server_running()) << "the server outlived its panel";
		vto_set_remote_control_token_lifetime_for_testing(0);
		vto_set_remote_control_timeouts_for_testing(0, 0);
		EXPECT_TRUE(table.callbacks.empty()) << "the dialog left its event callback behind";
		vto_clear_valid_hosts_for_testing();
		vto_set_remote_control_server_for_testing(0, QString());
		vto_frontend_set_callbacks_internal(nullptr);
		QCoreApplication::removeTranslator(&texts);
		vto::test::shutdownEngine();
	}

	VTORemoteControlConfigView *open()
	{
		if (!dialog)
			dialog = new VTORemoteControlConfigView;
		dialog->show();
		EXPECT_TRUE(vto::test::waitUntil([&] { return dialog->isVisible(); }, 5s));
		// The refresh the constructor queued has run.
		settle();
		return dialog;
	}
	QLabel *qrLabel() const { return dialog->findChild<QLabel *>(QStringLiteral("qrImageLabel")); }
	QFrame *contentFrame() const { return dialog->findChild<QFrame *>(QStringLiteral("contentFrame")); }
	VTORemoteControlHistoryView *overlay() const { return dialog->getHistoryView(); }
	bool hasQr() const { return !qrLabel()->pixmap().isNull(); }
	// Lets queued tasks run.
	static void settle()
	{
		vto::test::waitUntil([] { return false; }, 50ms);
	}

	vto::test::ShippedTexts texts;
	EventTable table;
	VTORemoteControlConfigView *dialog = nullptr;
};

// A server without a page address (the seam's port alone) has nothing to
// open: no code is shown. With one, the code is that address.
TEST_F(RemoteControlView, TheCodeIsThePagesAddress)
{
	open();
	settle();
	EXPECT_FALSE(hasQr()) << "no server, no code";
	EXPECT_FALSE(qrLabel()->isVisible()) << "no empty square for the code";
	vto_set_remote_control_server_for_testing(9000, QString());
	dialog->hide();
	open();
	settle();
	EXPECT_FALSE(hasQr());
	EXPECT_FALSE(qrLabel()->isVisible());

	// With the page's address the code is that address, as a camera reads it.
	vto_set_remote_control_server_for_testing(9000, QString(), k_page);
	dialog->hide();
	open();
	ASSERT_TRUE(hasQr());
	EXPECT_TRUE(qrLabel()->isVisible());
	EXPECT_EQ(decode_qr(qrLabel()), k_page);
}

TEST_F(RemoteControlView, OverlayFollowsTheConnectedDevice)
{
	vto_set_remote_control_client_for_testing(QStringLiteral("Pixel 8"), true);
	open();
	settle();
	ASSERT_TRUE(overlay()->isVisible());
	EXPECT_EQ(overlay()->findChild<QLabel *>(QStringLiteral("nameLabel"))->text(),
		  QStringLiteral("Connected to Pixel 8"));
	EXPECT_EQ(overlay()->geometry(), contentFrame()->geometry());
	EXPECT_GT(dialog->height(), contentFrame()->geometry().bottom() + 1) << "the bottom strip stays free";

	// The device's button asks the server only; the state comes back later.
	table.raised.clear();
	overlay()->findChild<QPushButton *>(QStringLiteral("releaseBtn"))->click();
	settle();
	ASSERT_EQ(table.raised.size(), 1u);
	EXPECT_EQ(table.raised[0].event, 20);
	EXPECT_TRUE(table.raised[0].parameters.isEmpty());
	EXPECT_TRUE(overlay()->isVisible());

	vto_set_remote_control_client_for_testing(QStringLiteral("Pixel 8"), false);
	EXPECT_TRUE(vto::test::waitUntil([&] { return !overlay()->isVisible(); }, 5s));

	// Events other than 21, or short ones, change nothing.
	for (const QVariantList &params : {QVariantList{QStringLiteral("Tab S9")}, QVariantList{}})
		table.vto_on_frontend_event(static_cast<vto_frontend_event>(21), params);
	table.vto_on_frontend_event(VTO_FRONTEND_EVENT_MUTE_ALL_CHANGED, {QStringLiteral("Tab S9"), true});
	settle();
	EXPECT_FALSE(overlay()->isVisible());

	dialog->resize(dialog->width() + 120, dialog->height() + 80);
	settle();
	EXPECT_EQ(overlay()->geometry(), contentFrame()->geometry());
}

// The letters an SVG picture writes.
QStringList svg_texts(const QString &path)
{
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly))
		return {QStringLiteral("(cannot open %1)").arg(path)};
	QStringList texts;
	QXmlStreamReader xml(&file);
	while (!xml.atEnd())
		if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
			texts << xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
	return texts;
}

// With the app's store ids set, the store buttons are badges with their
// store's name in light letters across the dark badge, each its own,
// default and under the pointer, standing apart.
TEST_F(RemoteControlView, EachStoreButtonIsABadgeNamingItsStore)
{
	const QString settings = vto::test::makeTempDir("stores") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(settings, "[remote_control]\ngoogle_play_id=com.example.remote\n"
						   "app_store_id=123456789\n"));
	vto::settings::useFile(settings);
	struct Reset {
		~Reset() { vto::settings::useFile(QString()); }
	} reset;
	open();
	const QImage whole = dialog->grab().toImage();
	auto *google = dialog->findChild<QPushButton *>(QStringLiteral("googleBtn"));
	auto *apple = dialog->findChild<QPushButton *>(QStringLiteral("appleBtn"));
	EXPECT_GE(apple->mapTo(dialog, QPoint(0, 0)).x() - google->mapTo(dialog, QPoint(google->width(), 0)).x(), 8)
		<< "the badges touch";
	const struct {
		const char *button;
		const char *name;
	} rows[] = {{"googleBtn", "Google Play"}, {"appleBtn", "App Store"}};
	QImage otherLetters;
	for (const auto &row : rows) {
		SCOPED_TRACE(row.button);
		auto *button = dialog->findChild<QPushButton *>(QString::fromLatin1(row.button));
		ASSERT_NE(button, nullptr);
		ASSERT_TRUE(button->isVisible());
		const QImage shown = whole.copy(QRect(button->mapTo(dialog, QPoint(0, 0)), button->size()));
		// The badge: inside its grey outline.
		QRect badge;
		for (int y = 0; y < shown.height(); ++y)
			for (int x = 0; x < shown.width(); ++x) {
				const QRgb p = shown.pixel(x, y);
				if (std::abs(qGray(p) - 166) < 12 && std::abs(qRed(p) - qBlue(p)) < 6)
					badge |= QRect(x, y, 1, 1);
			}
		ASSERT_GE(badge.width(), 100) << "no badge";
		ASSERT_GE(badge.height(), 40) << "no badge";
		// Right of the badge's glyph, where its name stands.
		const QRect band(badge.left() + badge.width() / 4, badge.top() + badge.height() / 4,
				 badge.width() * 2 / 3, badge.height() / 2);
		int light = 0;
		for (int y = band.top(); y <= band.bottom(); ++y)
			for (int x = band.left(); x <= band.right(); ++x)
				light += qGray(shown.pixel(x, y)) > 200 ? 1 : 0;
		EXPECT_GT(light, band.width() * band.height() / 20) << "no letters on the badge";
		const QImage letters = shown.copy(band);
		EXPECT_NE(letters, otherLetters) << "the two badges are alike";
		otherLetters = letters;

		const QString image = QStringLiteral(":/resource/images/remote-control/bt-%1-%2.svg");
		const QString store = QString::fromLatin1(row.button).chopped(3);
		for (const char *state : {"default", "over"})
			EXPECT_EQ(svg_texts(image.arg(store, QLatin1String(state))),
				  QStringList{QString::fromLatin1(row.name)})
				<< state;
	}
}

// Without the app's ids the badges would open nothing: none is shown, and
// no empty row stands for them.
TEST_F(RemoteControlView, WithoutStoreIdsNoStoreButtonShows)
{
	vto::settings::useFile(vto::test::makeTempDir("no-stores") + "/none.ini");
	struct Reset {
		~Reset() { vto::settings::useFile(QString()); }
	} reset;
	open();
	for (const char *name : {"googleBtn", "appleBtn", "buttonsContainer"})
		EXPECT_FALSE(dialog->findChild<QWidget *>(QLatin1String(name))->isVisible()) << name;
}

// A paired phone shows with the panel closed: the side-bar button names it
// and a toast tells once when it comes.
TEST_F(RemoteControlView, APairedPhoneIsToldByAToastAndTheSideBarButton)
{
	QStringList toasts;
	vto::toasts::setPresenter({[&](const vto::toasts::ToastRequest &request) { toasts << request.message; }, [] {},
				   [] { return 0; }, &toasts});
	struct Reset {
		~Reset() { vto::toasts::clearPresenter(); }
	} reset;
	open();
	dialog->hide();
	vto_set_remote_control_client_for_testing(QStringLiteral("Pixel 8"), true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !toasts.isEmpty(); }, 5s));
	EXPECT_EQ(toasts,
		  QStringList{QStringLiteral("Pixel 8 is connected to the remote control and can run the studio.")});
	vto_set_remote_control_client_for_testing(QStringLiteral("Pixel 8"), true);
	settle();
	EXPECT_EQ(toasts.size(), 1) << "told once";
	vto_set_remote_control_client_for_testing(QStringLiteral("Pixel 8"), false);
	settle();
	EXPECT_EQ(toasts.size(), 1);
}

TEST_F(RemoteControlView, ClosingOnlyHidesAndShowingAgainRegistersOnce)
{
	open();
	ASSERT_EQ(table.callbacks.size(), 1u);
	ASSERT_EQ(table.monitors.size(), 1u);
	QPointer<VTORemoteControlConfigView> alive(dialog);
	EXPECT_FALSE(dialog->close());
	settle();
	EXPECT_TRUE(alive);
	EXPECT_FALSE(dialog->isVisible());
	open();
	EXPECT_EQ(table.callbacks.size(), 1u);
	EXPECT_EQ(table.monitors.size(), 1u);
}

TEST_F(RemoteControlView, ServerSignalRefreshesEvenWhileHidden)
{
	open();
	dialog->hide();
	vto_set_remote_control_server_for_testing(9000, QString(), k_page);

	vto_announce_remote_control_for_testing(0);
	settle();
	EXPECT_FALSE(hasQr()) << "a signal with port 0 refreshes nothing";

	vto_announce_remote_control_for_testing(9000);
	EXPECT_TRUE(vto::test::waitUntil([&] { return hasQr(); }, 5s));
	EXPECT_FALSE(dialog->isVisible());
}

TEST_F(RemoteControlView, NetworkChangeRefreshesOnlyAVisibleDialog)
{
	open();
	ASSERT_EQ(table.monitors.size(), 1u);
	vto_set_remote_control_server_for_testing(9000, QString(), k_page);
	dialog->hide();
	table.monitors[0](true);
	settle();
	EXPECT_FALSE(hasQr());

	dialog->show();
	// Showing refreshes by itself; a later change must too.
	qrLabel()->clear();
	table.monitors[0](false);
	EXPECT_TRUE(vto::test::waitUntil([&] { return hasQr(); }, 5s));
}

// The server the switch starts, listening on loopback aliases only.
class RemoteControlServer : public RemoteControlView {
protected:
	VTOSwitchButton *serverSwitch() const { return dialog->findChild<VTOSwitchButton *>("serverSwitch"); }
	QComboBox *hostCombo() const { return dialog->findChild<QComboBox *>("hostCombo"); }
	// Turns the switch on and reads the code the panel then shows.
	QString turnOn(const QList<QString> &hosts)
	{
		vto_set_valid_hosts_for_testing(hosts);
		open();
		EXPECT_FALSE(serverSwitch()->isChecked()) << "off until the user turns it on";
		serverSwitch()->click();
		EXPECT_TRUE(vto_remote_control_server_running());
		return waitForCode({});
	}
	// The code once it holds a pairing address other than `previous`.
	QString waitForCode(const QString &previous)
	{
		QString code;
		vto::test::waitUntil(
			[&] {
				code = decode_qr(qrLabel());
				return !code.isEmpty() && code != previous;
			},
			10s);
		return code;
	}
	// What the code holds is the page's address itself.
	static QString url(const QString &code) { return code; }
	static QString pair(const QString &url, const QString &name = "Pixel 8")
	{
		return QStringLiteral("token=%1&name=%2").arg(token_of(url), QString(QUrl::toPercentEncoding(name)));
	}
	QString logText() const
	{
		QString path;
		vto_get_remote_control_log_file(path);
		QFile file(path);
		return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
	}
};

TEST_F(RemoteControlServer, APhonePairsOnceThroughTheCodeAndTheUsedCodeIsRefusedAfter)
{
	const QString code = turnOn({"127.0.0.2", "127.0.0.3"});
	quint16 port = 0;
	vto_get_remote_control_server_info(port);
	ASSERT_NE(port, 0);
	// A plain address a phone's camera opens, on the one address it listens on.
	EXPECT_TRUE(QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.2:%1/\\?token=[0-9a-f]{32}$").arg(port))
			    .match(code)
			    .hasMatch())
		<< code.toStdString();
	const QUrl page(url(code));
	EXPECT_EQ(page.scheme(), "http");
	EXPECT_EQ(page.host(), "127.0.0.2");
	EXPECT_EQ(page.port(), port);
	const QString first = token_of(url(code));
	EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(first).hasMatch()) << "128 bits";

	// The page: only with the code, and it is the studio's own.
	EXPECT_EQ(http_get("127.0.0.2", port, "/").code, 401);
	EXPECT_EQ(http_get("127.0.0.2", port, "/?token=0123456789abcdef0123456789abcdef").code, 403);
	const HttpAnswer served = http_get("127.0.0.2", port, "/?token=" + first);
	EXPECT_EQ(served.code, 200);
	EXPECT_TRUE(served.body.contains("<title>VeltoCast Remote</title>"));
	EXPECT_TRUE(served.body.contains("new WebSocket(")) << "the script is in the page";
	EXPECT_FALSE(served.body.contains("/*SCRIPT*/"));
	EXPECT_EQ(http_get("127.0.0.2", port, "/?token=" + first, "attacker.example:80").code, 421)
		<< "a page reached by another name is not served";

	RemoteClient anonymous;
	EXPECT_FALSE(anonymous.open(page, QString())) << "no token, no socket";
	RemoteClient phone;
	ASSERT_TRUE(phone.open(page, pair(url(code))));
	const auto paired = phone.waitFor("paired", 5s);
	ASSERT_TRUE(paired);
	EXPECT_EQ(paired->value("name").toString(), "Pixel 8");
	const QString session = paired->value("session").toString();
	EXPECT_EQ(session.size(), 32);
	EXPECT_NE(session, first);
	ASSERT_TRUE(phone.waitFor("status", 5s));

	// The device shows on the panel; the code moved on to a new token.
	EXPECT_TRUE(vto::test::waitUntil([&] { return overlay()->isVisible(); }, 5s));
	EXPECT_EQ(overlay()->findChild<QLabel *>("nameLabel")->text(), "Connected to Pixel 8");
	const QString next = waitForCode(url(code));
	ASSERT_FALSE(url(next).isEmpty()) << "a new code after the first was used";
	EXPECT_NE(token_of(url(next)), first);

	RemoteClient replay;
	EXPECT_FALSE(replay.open(page, pair(url(code), "Replay"))) << "a used code pairs no one";
	EXPECT_EQ(http_get("127.0.0.2", port, "/?token=" + first).code, 403);
	// The session resumes a reloaded page, and only its own.
	RemoteClient reloaded;
	EXPECT_TRUE(reloaded.open(page, "session=" + session));
	EXPECT_TRUE(phone.waitClosed(5s)) << "the reloaded page takes the session over";
	RemoteClient guessed;
	EXPECT_FALSE(guessed.open(page, "session=" + first));

	const QString log = logText();
	EXPECT_TRUE(log.contains(R"("action":"paired","device":"Pixel 8")")) << log.toStdString();
	EXPECT_TRUE(log.contains("refused: no pairing code"));
	EXPECT_TRUE(log.contains("refused: a used, expired or wrong pairing code"));
	for (const QString &secret : {first, token_of(url(next)), session})
		EXPECT_FALSE(log.contains(secret)) << "the log never holds a token";
	QString path;
	vto_get_remote_control_log_file(path);
	EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

// The panel a user opens, with its code on show and with a phone paired:
// nothing clipped or overlapping, no key shown as text, no flat picture.
TEST_F(RemoteControlServer, ThePanelWithItsCodeAndItsPairedPhonePassTheWindowCheck)
{
	ASSERT_FALSE(turnOn({"127.0.0.2"}).isEmpty());
	ASSERT_TRUE(hasQr());
	ASSERT_TRUE(qrLabel()->isVisible());
	vto::test::WindowCheckOptions options;
	options.allowedDottedTexts = {"127.0.0.2"};
	EXPECT_EQ(vto::test::checkWindow(dialog, options), QStringList());
	const QRect content(contentFrame()->mapTo(dialog, QPoint(0, 0)), contentFrame()->size());
	EXPECT_TRUE(content.contains(QRect(qrLabel()->mapTo(dialog, QPoint(0, 0)), qrLabel()->size())));

	vto_set_remote_control_client_for_testing(QStringLiteral("Pixel 8"), true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return overlay()->isVisible(); }, 5s));
	// The overlay covers the content on purpose.
	options.overlayNames = {"VTORemoteControlHistoryView"};
	EXPECT_EQ(vto::test::checkWindow(dialog, options), QStringList());
	vto_set_remote_control_client_for_testing(QString(), false);
}

TEST_F(RemoteControlServer, AnUnusedCodeExpiresAndTheNewOneIsShown)
{
	vto_set_remote_control_token_lifetime_for_testing(400);
	const QString code = turnOn({"127.0.0.2"});
	const QString next = waitForCode(url(code));
	ASSERT_FALSE(url(next).isEmpty()) << "the panel shows the code that replaced the expired one";
	RemoteClient late;
	EXPECT_FALSE(late.open(QUrl(url(code)), pair(url(code)))) << "an expired code pairs no one";
	vto_set_remote_control_token_lifetime_for_testing(0);
	// The newest code may itself have expired by now: take the current one.
	QString host, current;
	vto_get_remote_control_pairing(host, current);
	RemoteClient phone;
	EXPECT_TRUE(phone.open(QUrl(current), pair(current)));
	EXPECT_TRUE(logText().contains("pairing code expired"));
}

TEST_F(RemoteControlServer, FloodsAndOversizedInputAreCutOff)
{
	const QString code = turnOn({"127.0.0.2"});
	const QUrl page(url(code));
	quint16 port = page.port();

	// Connections beyond a peer's bound are closed at once; the first stay.
	std::vector<std::unique_ptr<QTcpSocket>> idle;
	for (int i = 0; i < 6; ++i) {
		idle.push_back(std::make_unique<QTcpSocket>());
		idle.back()->connectToHost("127.0.0.2", port);
		ASSERT_TRUE(idle.back()->waitForConnected(5000));
	}
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			return idle[4]->state() == QAbstractSocket::UnconnectedState &&
			       idle[5]->state() == QAbstractSocket::UnconnectedState;
		},
		5s));
	for (int i = 0; i < 4; ++i)
		EXPECT_EQ(idle[i]->state(), QAbstractSocket::ConnectedState) << i;
	idle.clear();
	// Their slots come back once the server has seen them go.
	EXPECT_TRUE(vto::test::waitUntil([&] { return http_get("127.0.0.2", port, "/").code == 401; }, 5s));

	// A head larger than its bound.
	{
		QTcpSocket big;
		big.connectToHost("127.0.0.2", port);
		ASSERT_TRUE(big.waitForConnected(5000));
		big.write("GET /?token=" + QByteArray(9000, 'a'));
		QByteArray answer;
		vto::test::waitUntil(
			[&] {
				answer += big.readAll();
				return big.state() == QAbstractSocket::UnconnectedState;
			},
			5s);
		answer += big.readAll();
		EXPECT_TRUE(answer.startsWith("HTTP/1.1 431")) << "answered: " << answer.left(40).toStdString();
	}

	RemoteClient phone;
	ASSERT_TRUE(phone.open(page, pair(url(code))));
	ASSERT_TRUE(phone.waitFor("paired", 5s));
	// A message larger than the bound closes the socket.
	phone.sendText(QString(8000, 'x'));
	EXPECT_TRUE(phone.waitClosed(5s));
	EXPECT_EQ(phone.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);

	// The session resumes, then a burst of requests is cut off and the
	// peer is shut out for a while, its next try refused too.
	QString session;
	for (const QJsonObject &message : phone.received)
		if (message.value("op") == "paired")
			session = message.value("session").toString();
	RemoteClient again;
	ASSERT_TRUE(again.open(page, "session=" + session));
	for (int i = 0; i < 100; ++i)
		again.send(QJsonObject{{"op", "status"}});
	EXPECT_TRUE(again.waitClosed(5s));
	EXPECT_EQ(again.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
	RemoteClient after;
	EXPECT_FALSE(after.open(page, "session=" + session));
	EXPECT_TRUE(logText().contains("refused: too many messages"));
}

// Phones that came and went leave no session holding a slot: every new one
// pairs, and a page that stayed away past the grace cannot come back.
TEST_F(RemoteControlServer, PhonesThatWentGiveTheirSlotsBack)
{
	vto_set_remote_control_timeouts_for_testing(400, 0);
	QString code = turnOn({"127.0.0.2"});
	const QUrl page(url(code));
	QString firstSession;
	for (int i = 1; i <= 6; ++i) {
		SCOPED_TRACE(i);
		RemoteClient phone;
		ASSERT_TRUE(phone.open(page, pair(code, QStringLiteral("Phone %1").arg(i)))) << "pairing " << i;
		const auto paired = phone.waitFor("paired", 5s);
		ASSERT_TRUE(paired);
		if (i == 1)
			firstSession = paired->value("session").toString();
		phone.socket.close();
		ASSERT_TRUE(phone.waitClosed(5s));
		code = waitForCode(code);
	}
	// Long gone: its session has ended.
	vto::test::waitUntil([] { return false; }, 600ms);
	RemoteClient back;
	EXPECT_FALSE(back.open(page, "session=" + firstSession));
	EXPECT_TRUE(logText().contains("session ended")) << logText().toStdString();
}

// A connection that never finishes its request counts against its address:
// an address that keeps slots that way is shut out.
TEST_F(RemoteControlServer, SlowRequestHeadsShutTheirAddressOut)
{
	vto_set_remote_control_timeouts_for_testing(0, 150);
	const QString code = turnOn({"127.0.0.2"});
	const quint16 port = QUrl(url(code)).port();
	ASSERT_EQ(http_get("127.0.0.2", port, "/").code, 401) << "answered before";
	for (int round = 0; round < 3; ++round) {
		std::vector<std::unique_ptr<QTcpSocket>> slow;
		for (int i = 0; i < 4; ++i) {
			slow.push_back(std::make_unique<QTcpSocket>());
			slow.back()->connectToHost("127.0.0.2", port);
			ASSERT_TRUE(slow.back()->waitForConnected(5000));
			slow.back()->write("GET / HTTP/1.1\r\n");
		}
		EXPECT_TRUE(vto::test::waitUntil(
			[&] {
				return std::all_of(slow.begin(), slow.end(), [](const auto &socket) {
					return socket->state() == QAbstractSocket::UnconnectedState;
				});
			},
			5s))
			<< "round " << round;
	}
	EXPECT_EQ(http_get("127.0.0.2", port, "/").code, 0) << "the address is still served";
	EXPECT_TRUE(logText().contains("refused: no complete request in time"));
}

TEST_F(RemoteControlServer, ListensOnlyOnThePickedAddress)
{
	const QString code = turnOn({"127.0.0.2", "127.0.0.3"});
	const quint16 port = QUrl(url(code)).port();
	ASSERT_EQ(hostCombo()->currentData().toString(), "127.0.0.2") << "the first address by default";
	auto reachable = [](const QString &host, quint16 at) {
		QTcpSocket probe;
		probe.connectToHost(host, at);
		return probe.waitForConnected(3000);
	};
	EXPECT_TRUE(reachable("127.0.0.2", port));
	EXPECT_FALSE(reachable("127.0.0.1", port)) << "not on an address the user did not pick";
	EXPECT_FALSE(reachable("127.0.0.3", port));

	// Another pick moves the server, with a new code.
	const int other = hostCombo()->findData("127.0.0.3");
	ASSERT_GE(other, 0);
	hostCombo()->setCurrentIndex(other);
	emit hostCombo()->activated(other);
	const QString moved = waitForCode(url(code));
	const QUrl page(url(moved));
	EXPECT_EQ(page.host(), "127.0.0.3");
	EXPECT_FALSE(reachable("127.0.0.2", page.port()));
	RemoteClient phone;
	EXPECT_TRUE(phone.open(page, pair(url(moved))));
}

TEST_F(RemoteControlServer, TurningOffClosesEveryConnectionAndEndsTheSession)
{
	const QString code = turnOn({"127.0.0.2"});
	const QUrl page(url(code));
	RemoteClient phone;
	ASSERT_TRUE(phone.open(page, pair(url(code))));
	const auto paired = phone.waitFor("paired", 5s);
	ASSERT_TRUE(paired);
	QTcpSocket idle;
	idle.connectToHost("127.0.0.2", page.port());
	ASSERT_TRUE(idle.waitForConnected(5000));
	ASSERT_TRUE(vto::test::waitUntil([&] { return overlay()->isVisible(); }, 5s));

	// The disconnect button ends the device's session, not the server.
	overlay()->findChild<QPushButton *>("releaseBtn")->click();
	EXPECT_TRUE(phone.waitClosed(5s));
	EXPECT_TRUE(vto::test::waitUntil([&] { return !overlay()->isVisible(); }, 5s));
	RemoteClient resumed;
	EXPECT_FALSE(resumed.open(page, "session=" + paired->value("session").toString()));
	ASSERT_TRUE(vto_remote_control_server_running());

	const QString next = waitForCode(url(code));
	RemoteClient second;
	ASSERT_TRUE(second.open(page, pair(url(next), "Tab S9")));
	serverSwitch()->click();
	EXPECT_FALSE(vto_remote_control_server_running());
	EXPECT_TRUE(second.waitClosed(5s));
	EXPECT_TRUE(vto::test::waitUntil([&] { return idle.state() == QAbstractSocket::UnconnectedState; }, 5s));
	quint16 port = 0;
	vto_get_remote_control_server_info(port);
	EXPECT_EQ(port, 0);
	EXPECT_FALSE(hasQr() && qrLabel()->isVisible()) << "no code of an ended server stays on show";
	QTcpSocket probe;
	probe.connectToHost("127.0.0.2", page.port());
	EXPECT_FALSE(probe.waitForConnected(3000)) << "the listener is closed";
	EXPECT_TRUE(table.raised.size() > 0 && table.raised.back().event == 21 &&
		    table.raised.back().parameters.value(1).toBool() == false);
}

} // namespace
} // namespace remote_control_test
