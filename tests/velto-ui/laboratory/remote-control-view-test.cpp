// The remote-control dialog under Xvfb through host-api's seam: the QR code
// read back by zbarimg, the connected-device overlay driven by event 21, the
// disconnect button, closing, and the server's start signal.
#include "laboratory/VTORemoteControlConfigView.h"
#include "laboratory/VTORemoteControlHistoryView.h"
#include "shipped-texts.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/frontend-callbacks.h>
#include <host-api/remote-control.h>
#include <libbasekit/network-hosts.h>

#include <obs.h>

#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QResizeEvent>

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

	// What zbarimg reads from the label's image.
	QJsonObject decodeQr() const
	{
		const QString file = vto::test::makeTempDir(QStringLiteral("qr")) + QStringLiteral("/qr.png");
		EXPECT_TRUE(qrLabel()->pixmap().save(file));
		QProcess zbar;
		zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
		EXPECT_TRUE(zbar.waitForFinished(10000));
		EXPECT_EQ(zbar.exitCode(), 0) << zbar.readAllStandardError().toStdString();
		return QJsonDocument::fromJson(zbar.readAllStandardOutput().trimmed()).object();
	}

	vto::test::ShippedTexts texts;
	EventTable table;
	VTORemoteControlConfigView *dialog = nullptr;
};

TEST_F(RemoteControlView, QrCodeHoldsEveryAddressWithThePortAndSurvivesAStoppedServer)
{
	open();
	settle();
	EXPECT_FALSE(hasQr()) << "no server, no code";
	EXPECT_EQ(qrLabel()->text(), QStringLiteral("QR"));

	vto_set_remote_control_server_for_testing(9000, QString());
	dialog->hide();
	open();
	ASSERT_TRUE(hasQr());
	const QJsonObject expected = QJsonDocument::fromJson(R"({"endInfos":[
		{"host":"192.168.0.10","port":9000},{"host":"10.0.0.7","port":9000}],
		"version":1,"type":"RemoteControl"})")
					     .object();
	EXPECT_EQ(decodeQr(), expected);

	// The server stops: reopening keeps the last image.
	const qint64 shown = qrLabel()->pixmap().cacheKey();
	vto_set_remote_control_server_for_testing(0, QString());
	dialog->hide();
	open();
	settle();
	EXPECT_EQ(qrLabel()->pixmap().cacheKey(), shown);
}

TEST_F(RemoteControlView, NoAddressStillGivesACodeWithAnEmptyList)
{
	vto_set_valid_hosts_for_testing({});
	vto_set_remote_control_server_for_testing(9000, QString());
	open();
	ASSERT_TRUE(hasQr());
	EXPECT_EQ(decodeQr(),
		  QJsonDocument::fromJson(R"({"endInfos":[],"version":1,"type":"RemoteControl"})").object());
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
	vto_set_remote_control_server_for_testing(9000, QString());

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
	vto_set_remote_control_server_for_testing(9000, QString());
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

} // namespace
} // namespace remote_control_test
