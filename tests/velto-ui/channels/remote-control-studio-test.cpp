// The studio driven from a phone: a WebSocket client pairs with the Remote
// control panel's server through the address its QR code is,
// goes live to nginx through the local back end and ends the live, records,
// mutes a mixer source and switches the scene, as the studio's own buttons
// would.

#include "outputs-fixture.hpp"

#include "../laboratory/remote-control-client.hpp"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/LiveEnd-Summary/VTOLiveEndDialog.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "laboratory/VTORemoteControlConfigView.h"

#include <velto-backend/backend.h>

#include <harness/rtmp-server.h>
#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/remote-control.h>
#include <host-api/settings.h>
#include <libbasekit/network-hosts.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOSwitchButton.h>

#include <obs-compat/obs-compat.h>
#include <obs-frontend-api.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTimer>

using namespace std::chrono_literals;
using namespace channel_data;

namespace outputs_test {
namespace {

using remote_control_test::RemoteClient;

// The window's relay of a new scene, as libobs' "source_create" reaches it.
struct SceneRelay : OBSBasic {
	// C++ lets a derived class take a protected member's address only through its own name. The
	// pointer still has the type of an OBSBasic member, so it can be called on the window, which
	// is no SceneRelay.
	static void (OBSBasic::*addScene())(OBSSource) { return &SceneRelay::AddScene; }
};

// Brings up the local back end, the nginx server and the window with its main frame, in that
// order, so that the settings and the session are in place when the window starts.
class RemoteStudioTest : public OutputsEngineTest {
protected:
	// The remote control panel is reached through the main frame, so the base has to make one.
	bool withMainFrame() const override { return true; }
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_GT(backend.start(), 0);
		// The file is written before it is put to use, and both happen before the base's SetUp
		// makes the window.
		settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeLiveServiceSettings(settingsPath, 5000));
		vto::settings::useFile(settingsPath);
		// The session value has to equal the one the back end is given in the next step, or the
		// two would not speak of the same user.
		VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"QUIB_SES", "ses-1"}, {"QUIB_CHK", "chk-1"}});
		ASSERT_TRUE(backend.signInAs("studio-user@example.com", "ses-1"));
		ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
		// Before the frame makes the panel: loopback aliases only.
		vto_set_valid_hosts_for_testing({QStringLiteral("127.0.0.2")});
		OutputsEngineTest::SetUp();
		// When the base failed, store and api stay null; TearDown checks both before using them.
		if (HasFatalFailure())
			return;
		store = VTOChannelDataAPI::instance();
		api = VTOPlatformApi::instance();
		window->DeferSaveEnd();
		window->ResetOutputs();
		set("Output", "Reconnect", int64_t(0));
		// Answers a message with OK at once, so no box waits for a click, and keeps its text. The
		// test prints these texts when a wait fails and expects none at the end.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts << request.message;
			return int(QDialogButtonBox::Ok);
		});
		store->connectUIsignals();
		followOutputEventsWhile(window.get());
		ASSERT_TRUE(api->initialize());
		frame->show();
		// The summary after a live is modal and nobody is there to close it, so it is rejected
		// within about 20 ms. Modal widgets of other types are left alone.
		QObject::connect(&pageCloser, &QTimer::timeout, [] {
			if (auto *page = qobject_cast<VTOLiveEndDialog *>(QApplication::activeModalWidget()))
				page->reject();
		});
		pageCloser.start(20);
	}
	void TearDown() override
	{
		pageCloser.stop();
		// A failed ASSERT can leave the test in the middle of a live, so it is ended here, with up
		// to 30 seconds for it, before the window goes.
		if (api && api->getLiveStatus() != VTOPlatformApi::Normal) {
			emit store->sigTrySetBroadcastState(LiveStopGo);
			vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 30s);
		}
		// The same for a recording that is still running.
		if (window && window->RecordingActive()) {
			window->StopRecording();
			vto::test::waitUntil([&] { return !window->RecordingActive(); }, 20s);
		}
		vto_stop_remote_control_server();
		vto_clear_valid_hosts_for_testing();
		vto::alerts::clearHandler();
		// The store outlives the test, so its channels go and both states are put back to ready
		// for whatever runs next.
		if (store) {
			store->clearAll();
			emit store->sigAllClear();
			store->forceStatesForTesting(LiveReady, RecordReady);
		}
		// The window goes first, while the user, the settings file and the back end it was started
		// with are still there.
		OutputsEngineTest::TearDown();
		VTOLoginUserInfo::instance()->clear();
		vto::settings::useFile({});
		backend.stop();
	}

	// The panel from the side bar, switched on; its code read by zbarimg.
	QString pairingAddress()
	{
		frame->setRemoteControlViewVisible(true);
		VTORemoteControlConfigView *panel = frame->remoteControlConfigView();
		EXPECT_TRUE(vto::test::waitUntil([&] { return panel->isVisible(); }, 5s));
		panel->findChild<VTOSwitchButton *>("serverSwitch")->click();
		auto *label = panel->findChild<QLabel *>("qrImageLabel");
		QString code;
		// The result of the wait is not checked here: after ten seconds the last decoded text is
		// returned, and the caller fails on an empty one. The image is decoded anew on each round,
		// as the code may not be painted yet.
		vto::test::waitUntil(
			[&] {
				code = remote_control_test::decode_qr(label);
				return code.startsWith("http://");
			},
			10s);
		return code;
	}

	QString settingsPath;
	vto::backend::Backend backend;
	vto::test::RtmpServer server;
	QStringList alerts;
	QTimer pageCloser;
	VTOChannelDataAPI *store = nullptr;
	VTOPlatformApi *api = nullptr;
};

TEST_F(RemoteStudioTest, APairedPhoneGoesLiveEndsRecordsMutesAndSwitchesTheScene)
{
	// The application name live and the key given here are the ones under which nginx's recording
	// is looked up further down.
	store->addChannelInfo(QVariantMap{{g_channelUUID, "{only}"},
					  {g_data_type, RTMPType},
					  {"channel_name", "Only"},
					  {g_channelStatus, Valid},
					  {g_channelUserStatus, Enabled},
					  {g_channelRtmpUrl, server.url("live")},
					  {g_streamKey, "remote-key"}},
			      false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->isChannelInfoExists("{only}"); }, 5s));
	store->setChannelInfoValue<int>("{only}", g_channelDualOutput, NoSet);
	api->onActive("{only}");

	// A microphone on the scene on program, and a second scene.
	OBSSourceAutoRelease mic = obs_source_create("ffmpeg_source", "Remote mic", nullptr, nullptr);
	// Puts the source on the fixture's scene; it has to come out again at the end of the test.
	obs_scene_add(scene, mic);
	OBSSceneAutoRelease second = obs_scene_create("Remote second");
	// The getter adds no reference, so the OBSSource made around its result takes one for the
	// length of the call.
	for (obs_scene_t *each : {scene.Get(), second.Get()})
		(window.get()->*SceneRelay::addScene())(OBSSource(obs_scene_get_source(each)));

	const QString address = pairingAddress();
	ASSERT_FALSE(address.isEmpty()) << "no code with a pairing address";
	RemoteClient phone;
	// The phone uses the token out of the scanned address, as the page would, and the name is
	// percent-encoded because it travels in a query.
	ASSERT_TRUE(
		phone.open(QUrl(address), "token=" + remote_control_test::token_of(address) + "&name=Remote%20phone"));
	ASSERT_TRUE(phone.waitFor("paired", 5s));

	// Sources and scenes both come as lists of objects with a uuid, so one lookup serves the two.
	auto has = [](const QJsonArray &list, const QString &uuid) {
		for (const QJsonValue &entry : list)
			if (entry.toObject().value("uuid").toString() == uuid)
				return true;
		return false;
	};
	const QString micId = QString::fromUtf8(obs_source_get_uuid(mic));
	const QString secondId = QString::fromUtf8(obs_source_get_uuid(obs_scene_get_source(second)));
	// A single status has to hold both; statuses sent before the window knew the new scene are
	// passed over.
	const auto listed = phone.waitForStatus(
		[&](const QJsonObject &s) {
			return has(s.value("sources").toArray(), micId) && has(s.value("scenes").toArray(), secondId);
		},
		10s);
	ASSERT_TRUE(listed) << "the mixer's source and both scenes reach the page; last: "
			    << QJsonDocument(phone.received.value(phone.received.size() - 1)).toJson().toStdString();

	// Mute and unmute.
	phone.send(QJsonObject{{"op", "mute"}, {"uuid", micId}, {"muted", true}});
	// Asks libobs itself, not the phone's next status, so it proves that the command took effect
	// in the studio.
	EXPECT_TRUE(vto::test::waitUntil([&] { return obs_source_muted(mic); }, 5s));
	phone.send(QJsonObject{{"op", "mute"}, {"uuid", micId}, {"muted", false}});
	EXPECT_TRUE(vto::test::waitUntil([&] { return !obs_source_muted(mic); }, 5s));

	// Live to nginx and its end.
	phone.send(QJsonObject{{"op", "stream"}, {"start", true}});
	// The platform API and the store keep separate states, so the live counts as started only once
	// both say so.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return api->getLiveStatus() == VTOPlatformApi::Living &&
			       store->currentBroadcastState() == LiveBroadcasting;
		},
		30s))
		<< alerts.join("; ").toStdString();
	// A recording of more than 20000 bytes on the server shows that media arrived, not merely that
	// a connection was opened.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return QFileInfo(server.recordingPath("remote-key", "live")).size() > 20000; }, 20s))
		<< server.errorLog().toStdString();
	// Early statuses may still carry zeros, so the wait goes on until a full second and at least
	// one frame are reported.
	const auto live = phone.waitForStatus(
		[](const QJsonObject &s) {
			return s.value("live").toBool() && s.value("liveSeconds").toInt() >= 1 &&
			       s.value("health").toObject().value("frames").toInt() > 0;
		},
		10s);
	EXPECT_TRUE(live) << "the page sees the live time and the stream's health";
	phone.send(QJsonObject{{"op", "stream"}, {"start", false}});
	// Besides the two states, the stream output itself must have stopped, so that the recording
	// below starts from an idle studio.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return api->getLiveStatus() == VTOPlatformApi::Normal &&
			       store->currentBroadcastState() == LiveReady && !window->StreamingActive();
		},
		30s));
	EXPECT_TRUE(phone.waitForStatus([](const QJsonObject &s) { return !s.value("live").toBool(); }, 5s));

	// A recording.
	const int before = int(QDir(recordFolder).entryList(QDir::Files).size());
	phone.send(QJsonObject{{"op", "record"}, {"start", true}});
	ASSERT_TRUE(vto::test::waitUntil([&] { return window->RecordingActive(); }, 20s))
		<< alerts.join("; ").toStdString();
	EXPECT_TRUE(phone.waitForStatus([](const QJsonObject &s) { return s.value("recording").toBool(); }, 10s));
	// Lets about one second of frames pass, for instance 30 at 30 frames per second, so that the
	// recording has something in it before it is stopped.
	ASSERT_TRUE(waitForMoreEngineFrames(framesPerSecond()));
	phone.send(QJsonObject{{"op", "record"}, {"start", false}});
	ASSERT_TRUE(vto::test::waitUntil([&] { return !window->RecordingActive(); }, 20s));
	EXPECT_EQ(int(QDir(recordFolder).entryList(QDir::Files).size()), before + 1) << "one file more";

	// The scene.
	phone.send(QJsonObject{{"op", "scene"}, {"uuid", secondId}});
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			// The frontend call returns a new reference, which the auto-release type drops again
			// on every round of the wait.
			OBSSourceAutoRelease current = obs_frontend_get_current_scene();
			return current.Get() == obs_scene_get_source(second);
		},
		10s));
	EXPECT_TRUE(
		phone.waitForStatus([&](const QJsonObject &s) { return s.value("scene").toString() == secondId; }, 5s));

	// What the phone did is in the operation log, in its words.
	QString path;
	vto_get_remote_control_log_file(path);
	QFile log(path);
	ASSERT_TRUE(log.open(QIODevice::ReadOnly));
	const QString text = QString::fromUtf8(log.readAll());
	// The log holds quotation marks with a backslash before them, so the expected names are
	// written with the backslash as well.
	for (const char *action : {"go live", "end live", "start recording", "stop recording",
				   "mute \\\"Remote mic\\\"", "switch to scene \\\"Remote second\\\""})
		EXPECT_TRUE(text.contains(QString::fromUtf8(action))) << action;
	EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
	// The scene belongs to the fixture, so the microphone is taken off it before the base's
	// TearDown runs.
	obs_sceneitem_remove(obs_scene_find_source(scene, "Remote mic"));
}

} // namespace
} // namespace outputs_test
