// A custom RTMP channel from the strip's menu to the screen of nginx: the
// add window's custom RTMP button opens the editor, which is filled as the
// user would; the record it stores gets its capsule, is selected and the
// go-live click streams to the local server through the local back end;
// ffprobe reads what nginx recorded.

#include "outputs-fixture.hpp"

#include "VTOBasicStatusBar.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/ChannelCapsule.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "channels/ChannelsDataApi/ChannelsAddWin.h"
#include "channels/ChannelsDataApi/ComplexButton.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/ChannelsDataApi/VTOChannelsArea.h"
#include "channels/ChannelsDataApi/VTORtmpChannelView.h"
#include "channels/VTOLiveEndDialog.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "journal-records.hpp"

#include <velto-backend/backend.h>

#include <harness/ffprobe.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTOLineEdit.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

using namespace std::chrono_literals;
using namespace channel_data;

namespace outputs_test {
namespace {

class RtmpEditorStudioTest : public OutputsEngineTest {
protected:
	bool withMainFrame() const override { return true; }
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeLiveServiceSettings(settings, 5000));
		qputenv("VELTOCAST_SERVICE_SETTINGS", settings.toUtf8());
		vto::settings::reload();
		VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"QUIB_SES", "ses-1"}, {"QUIB_CHK", "chk-1"}});
		ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
		OutputsEngineTest::SetUp();
		if (HasFatalFailure())
			return;
		goLive = frame->getStatusBar()->goLivePanel()->findChild<QPushButton *>(QStringLiteral("GoLiveShift"));
		ASSERT_NE(goLive, nullptr);
		store = VTOChannelDataAPI::instance();
		api = VTOPlatformApi::instance();
		window->DeferSaveEnd();
		window->ResetOutputs();
		set("Output", "Reconnect", int64_t(0));
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts << request.message;
			return int(QDialogButtonBox::Ok);
		});
		// The store's own state requests, wired once as the channels area does.
		static bool wired = false;
		if (!wired) {
			wired = true;
			store->connectUIsignals();
		}
		followOutputEventsWhile(window.get());
		ASSERT_TRUE(api->initialize());
		frame->show();
		// The end page runs modally: closed as it opens.
		QObject::connect(&modalDriver, &QTimer::timeout, [this] {
			QWidget *modal = QApplication::activeModalWidget();
			if (auto *page = qobject_cast<VTOLiveEndDialog *>(modal))
				page->reject();
			auto *editor = qobject_cast<VTORtmpChannelView *>(modal);
			if (editor && !editorFilled) {
				editorFilled = true;
				fill(editor);
			}
		});
		modalDriver.start(20);
	}
	void TearDown() override
	{
		modalDriver.stop();
		if (api && api->getLiveStatus() != VTOPlatformApi::Normal) {
			emit store->sigTrySetBroadcastState(LiveStopGo);
			vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 30s);
		}
		vto::alerts::clearHandler();
		if (store) {
			store->clearAll();
			emit store->sigAllClear();
			store->forceStatesForTesting(LiveReady, RecordReady);
		}
		OutputsEngineTest::TearDown();
		VTOLoginUserInfo::instance()->clear();
		qunsetenv("VELTOCAST_SERVICE_SETTINGS");
		vto::settings::reload();
		backend.stop();
	}

	// What the user does in the editor: the RTMP entry, the local server,
	// a key and a name, then Save.
	void fill(VTORtmpChannelView *editor)
	{
		auto *platform = editor->findChild<VTOComboBox *>("PlatformCombbox");
		auto *url = editor->findChild<VTOLineEdit *>("RTMPUrlEdit");
		auto *key = editor->findChild<VTOLineEdit *>("StreamKeyEdit");
		auto *name = editor->findChild<VTOLineEdit *>("NameEdit");
		auto *save = editor->findChild<QPushButton *>("SaveBtn");
		if (!platform || !url || !key || !name || !save) {
			editor->reject();
			return;
		}
		platform->setCurrentIndex(platform->count() - 3);
		for (const auto &[field, text] : {std::pair<QLineEdit *, QString>{url, server.url("live")},
						  {key, QString(k_key)},
						  {name, QString(k_name)}}) {
			field->setFocus();
			field->selectAll();
			QTest::keyClicks(field, text);
		}
		saveWasEnabled = save->isEnabled();
		save->click();
		if (editor->isVisible())
			editor->reject();
	}

	static constexpr const char *k_key = "editor-e2e-key";
	static constexpr const char *k_name = "Local nginx";

	vto::backend::Backend backend;
	vto::test::RtmpServer server;
	QStringList alerts;
	QTimer modalDriver;
	bool editorFilled = false;
	bool saveWasEnabled = false;
	QPushButton *goLive = nullptr;
	VTOChannelDataAPI *store = nullptr;
	VTOPlatformApi *api = nullptr;
};

TEST_F(RtmpEditorStudioTest, AChannelAddedThroughTheEditorGoesLiveToTheLocalServer)
{
	ASSERT_TRUE(initChannelUI());
	auto *area = frame->getChannelsArea()->findChild<VTOChannelsArea *>();
	ASSERT_NE(area, nullptr);
	auto *menu = area->findChild<QMenu *>(QStringLiteral("MyChannelsMenu"));
	ASSERT_NE(menu, nullptr);
	ASSERT_EQ(menu->actions().size(), 3);

	QSignalSpy added(store, &VTOChannelDataAPI::channelAdded);
	QSignalSpy activated(api, &VTOPlatformApi::platformActiveDone);
	// The menu's second entry opens the add window; its custom RTMP button
	// hands the command over on the next turn.
	menu->actions().at(1)->trigger();
	ChannelsAddWin *addWin = nullptr;
	ASSERT_TRUE(
		vto::test::waitUntil([&] { return (addWin = area->findChild<ChannelsAddWin *>()) != nullptr; }, 5s));
	auto *rtmp = addWin->findChild<ComplexButton *>(QStringLiteral("AddRTMPBtn"));
	ASSERT_NE(rtmp, nullptr);
	QTest::mousePress(rtmp, Qt::LeftButton, {}, rtmp->rect().center());
	QTest::mouseRelease(rtmp, Qt::LeftButton, {}, rtmp->rect().center());
	ASSERT_TRUE(vto::test::waitUntil([&] { return editorFilled; }, 10s)) << "the button opened the editor";
	ASSERT_TRUE(saveWasEnabled);
	ASSERT_TRUE(vto::test::waitUntil([&] { return added.count() >= 1; }, 5s)) << alerts.join("; ").toStdString();
	const QString uuid = added.first().first().toString();
	const QVariantMap record = store->getChannelInfo(uuid);
	EXPECT_EQ(record.value(g_channelStatus).toInt(), int(Valid));
	EXPECT_EQ(record.value(g_data_type).toInt(), int(RTMPType));
	EXPECT_EQ(record.value(g_channelRtmpUrl).toString(), server.url("live"));
	EXPECT_EQ(record.value(g_displayLine1).toString(), k_name);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			for (const ChannelCapsule *capsule : area->findChildren<ChannelCapsule *>())
				if (capsule->channelID() == uuid && capsule->isVisible())
					return true;
			return false;
		},
		5s))
		<< "the strip shows the new channel";
	// The strip's start-up and the test both wire the store: still one announcement.
	EXPECT_EQ(added.count(), 1);

	// A new working channel is selected for the next live as it is added.
	ASSERT_TRUE(vto::test::waitUntil([&] { return activated.count() >= 1; }, 5s));
	EXPECT_EQ(store->getChannelUserStatus(uuid), int(Enabled));
	ASSERT_EQ(store->currentSelectedChannelsCount(), 1);
	ASSERT_TRUE(vto::test::waitUntil([&] { return goLive->isEnabled(); }, 5s));

	goLive->click();
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return api->getLiveStatus() == VTOPlatformApi::Living &&
			       store->currentBroadcastState() == LiveBroadcasting;
		},
		30s))
		<< alerts.join("; ").toStdString();
	const QString recording = server.recordingPath(k_key, "live");
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo(recording).size() > 20000; }, 20s))
		<< server.errorLog().toStdString();

	goLive->click();
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return api->getLiveStatus() == VTOPlatformApi::Normal &&
			       store->currentBroadcastState() == LiveReady && !window->StreamingActive();
		},
		30s));
	EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();

	auto probe = vto::test::ffprobe(recording);
	ASSERT_TRUE(probe);
	const vto::test::ProbedStream *video = probe->firstOf("video");
	ASSERT_NE(video, nullptr);
	EXPECT_EQ(video->codec, "h264");
	EXPECT_EQ(video->width, int(kCx));
	EXPECT_EQ(video->height, int(kCy));
}

} // namespace
} // namespace outputs_test
