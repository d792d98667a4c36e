// A custom RTMP channel follows the signed-in account through the local back
// end: added in the editor it is uploaded and keeps the sequence id the back
// end gave it; a studio started again in a fresh home, signed in anew to the
// same account, lists it from the back end alone and goes live with it to
// nginx (ffprobe reads what was recorded); the panel's delete removes it on
// the back end and then in the store.

#include "outputs-fixture.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/ChannelCapsule.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/ChannelConfigPannel.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "channels/ChannelsDataApi/ChannelsAddWin.h"
#include "channels/ChannelsDataApi/ComplexButton.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/ChannelsDataApi/VTOChannelsArea.h"
#include "channels/ChannelsDataApi/VTORtmpChannelView.h"
#include "channels/LiveEnd-Summary/VTOLiveEndDialog.h"
#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "journal-records.hpp"
#include "main/VTOBasicStatusBar.h"

#include <velto-backend/backend.h>
#include <velto-backend/destinations.h>
#include <velto-backend/email-accounts.h>

#include <harness/ffprobe.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTOLineEdit.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdio>

using namespace std::chrono_literals;
using namespace channel_data;

namespace outputs_test {
namespace {

constexpr const char *k_email = "refresh-real@example.test";
constexpr const char *k_password = "Velto#2024x";
// Typed into the editor as the stream key, and later used by goLiveAndProbe to find the recording
// on the RTMP server.
constexpr const char *k_key = "account-key-7";
constexpr const char *k_name = "Account nginx";

// Global because the config path callback is a lambda without captures. Assigning another
// directory moves the studio's home at once, without installing the callback again.
QString g_home;

// Runs the studio's main frame against a local back end and RTMP server. The test plays the user:
// a timer serves the modal dialogs and an alert handler answers the questions, as both would
// otherwise wait for somebody to click.
class ChannelRefreshRealTest : public OutputsEngineTest {
protected:
	bool withMainFrame() const override { return true; }
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		// A low iteration count keeps the password hashing of the sign-up and the login short.
		backend.setPasswordIterations(2);
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeLiveServiceSettings(settings, 5000));
		// The settings, the sign-in and the home are all in place before the base SetUp brings up
		// the engine, so that nothing the studio starts reads another configuration or runs
		// without a session.
		vto::settings::useFile(settings);
		const auto signedUp = backend.accounts().signUp(
			{{"email", k_email}, {"password", k_password}, {"nickname", "Real"}, {"agreement", true}});
		ASSERT_EQ(signedUp.status, 200);
		signIn(signedUp.body.value("token").toString());
		ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
		g_home = vto::test::makeTempDir("home-first");
		vto_set_config_path([](char *buffer, size_t size, const char *name) {
			return std::snprintf(buffer, size, "%s/%s", g_home.toUtf8().constData(), name);
		});
		OutputsEngineTest::SetUp();
		if (HasFatalFailure())
			return;
		store = VTOChannelDataAPI::instance();
		api = VTOPlatformApi::instance();
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts << request.message;
			// The delete asks first: the user agrees.
			if (request.buttons & QDialogButtonBox::Yes)
				return int(QDialogButtonBox::Yes);
			return int(QDialogButtonBox::Ok);
		});
		store->connectUIsignals();
		ASSERT_TRUE(api->initialize());
		openStudio();
		// A modal dialog runs its own event loop and holds up the code that opened it, so the test
		// could not reach it from its own steps. The timer still fires inside that loop and
		// handles whichever dialog is active; with none open both casts give null and nothing
		// happens.
		QObject::connect(&modalDriver, &QTimer::timeout, [this] {
			QWidget *modal = QApplication::activeModalWidget();
			if (auto *page = qobject_cast<VTOLiveEndDialog *>(modal))
				page->reject();
			auto *editor = qobject_cast<VTORtmpChannelView *>(modal);
			if (editor && !editorFilled) {
				// Set before filling: typing and clicking can process events, and a timer tick
				// arriving in the middle would otherwise start filling the same editor again.
				editorFilled = true;
				fill(editor);
			}
		});
		modalDriver.start(20);
	}
	void TearDown() override
	{
		modalDriver.stop();
		// api and store are still null if SetUp stopped early, hence the checks here and below. A
		// broadcast left running by a failed test is stopped first, while the window and its
		// outputs still exist.
		if (api && api->getLiveStatus() != VTOPlatformApi::Normal) {
			emit store->sigTrySetBroadcastState(LiveStopGo);
			vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 30s);
		}
		vto::alerts::clearHandler();
		if (store) {
			// The store is a singleton that outlives the fixture, so its channels and its live and
			// record states are put back for whichever test runs next.
			store->clearAll();
			emit store->sigAllClear();
			store->forceStatesForTesting(LiveReady, RecordReady);
		}
		OutputsEngineTest::TearDown();
		// deleteLater takes effect only when such events are delivered, and no event loop is
		// running here. Several rounds are made because destroying one object can schedule the
		// deletion of others.
		for (int round = 0; round < 3; ++round)
			QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		vto_set_config_path(nullptr);
		VTOLoginUserInfo::instance()->clear();
		vto::settings::useFile({});
		backend.stop();
	}

	// The studio's session is the token the back end handed out.
	static void signIn(const QString &token)
	{
		ASSERT_FALSE(token.isEmpty());
		// The back end's token is also used as the QUIB_SES cookie. That is how the test can tell
		// at its end which sign-in the delete was sent with.
		VTOLoginUserInfo::instance()->setUserInfo(
			QJsonObject{{"token", token}, {"QUIB_SES", token}, {"QUIB_CHK", "chk-real"}});
	}

	void openStudio()
	{
		showColorScene();
		window->DeferSaveEnd();
		window->ResetOutputs();
		set("Output", "Reconnect", int64_t(0));
		followOutputEventsWhile(window.get());
		// Looked up on each start, since the button belongs to the frame: after the restart the
		// earlier pointer refers to a destroyed widget.
		goLive = frame->getStatusBar()->goLivePanel()->findChild<QPushButton *>(QStringLiteral("GoLiveShift"));
		ASSERT_NE(goLive, nullptr);
		frame->show();
	}

	// The channels start as the studio starts them and end their first
	// refresh, the custom channels' sync with the back end included.
	bool startChannels()
	{
		EXPECT_TRUE(initChannelUI());
		window->Api()->dispatchHostEvent(5, {});
		// Initialized alone is not enough, as the first refresh may still hold the store; isLocked
		// is true again only when that hold is released.
		return vto::test::waitUntil([&] { return store->isInitilized() && store->isLocked(); }, 15s);
	}

	void fill(VTORtmpChannelView *editor)
	{
		auto *platform = editor->findChild<VTOComboBox *>("PlatformCombbox");
		auto *url = editor->findChild<VTOLineEdit *>("RTMPUrlEdit");
		auto *key = editor->findChild<VTOLineEdit *>("StreamKeyEdit");
		auto *name = editor->findChild<VTOLineEdit *>("NameEdit");
		auto *save = editor->findChild<QPushButton *>("SaveBtn");
		// With a control missing the editor is closed at once. Left open, its modal loop would
		// keep the test waiting.
		if (!platform || !url || !key || !name || !save) {
			editor->reject();
			return;
		}
		// Counted from the end of the list, so entries added at the front do not matter: with ten
		// entries this selects index 7. It comes before the typing, so that the typed values are
		// the last ones set.
		platform->setCurrentIndex(platform->count() - 3);
		for (const auto &[field, text] : {std::pair<QLineEdit *, QString>{url, server.url("live")},
						  {key, QString(k_key)},
						  {name, QString(k_name)}}) {
			field->setFocus();
			// Selecting everything first makes the typing replace whatever the field already
			// holds. Real key events are sent so that the editor reacts as it does to a user.
			field->selectAll();
			QTest::keyClicks(field, text);
		}
		save->click();
		// Still visible means the save was not accepted. Closing the editor ends the modal loop,
		// and the failure then shows as a missing channelAdded signal.
		if (editor->isVisible())
			editor->reject();
	}

	// Goes the user's way, from the menu to the add window to the RTMP button, while modalDriver
	// fills the editor. Returns the uuid carried by the first channelAdded signal, or an empty
	// string. editorFilled is never reset, so this works once in a test.
	QString addThroughTheEditor(VTOChannelsArea *area)
	{
		auto *menu = area->findChild<QMenu *>(QStringLiteral("MyChannelsMenu"));
		EXPECT_NE(menu, nullptr);
		if (!menu)
			return {};
		QSignalSpy added(store, &VTOChannelDataAPI::channelAdded);
		menu->actions().at(1)->trigger();
		ChannelsAddWin *addWin = nullptr;
		EXPECT_TRUE(vto::test::waitUntil(
			[&] { return (addWin = area->findChild<ChannelsAddWin *>()) != nullptr; }, 5s));
		auto *rtmp = addWin ? addWin->findChild<ComplexButton *>(QStringLiteral("AddRTMPBtn")) : nullptr;
		EXPECT_NE(rtmp, nullptr);
		if (!rtmp)
			return {};
		QTest::mousePress(rtmp, Qt::LeftButton, {}, rtmp->rect().center());
		QTest::mouseRelease(rtmp, Qt::LeftButton, {}, rtmp->rect().center());
		EXPECT_TRUE(vto::test::waitUntil([&] { return editorFilled; }, 10s));
		EXPECT_TRUE(vto::test::waitUntil([&] { return added.count() >= 1; }, 5s))
			<< alerts.join("; ").toStdString();
		return added.isEmpty() ? QString() : added.first().first().toString();
	}

	// The account's destinations on the back end that carry a stream URL
	// (the migration flag carries none).
	QList<QJsonObject> destinationsOfTheAccount()
	{
		QList<QJsonObject> found;
		for (const QJsonValue &item : backend.destinations().v2Items(k_email)) {
			// The item is returned whole because the sequence id stands beside the custom data,
			// not in it.
			const QJsonObject data = item.toObject().value(g_customData).toObject();
			if (data.contains(g_channelRtmpUrl))
				found << item.toObject();
		}
		return found;
	}

	// Searches the strip anew at each poll, because capsules are replaced when it is rebuilt.
	// Returns null if no visible capsule of that channel turns up in time; a caller that polls by
	// itself passes a wait of zero.
	ChannelCapsule *capsuleOf(VTOChannelsArea *area, const QString &uuid, std::chrono::milliseconds wait = 5s)
	{
		ChannelCapsule *found = nullptr;
		vto::test::waitUntil(
			[&] {
				for (ChannelCapsule *capsule : area->findChildren<ChannelCapsule *>())
					if (capsule->channelID() == uuid && capsule->isVisible())
						found = capsule;
				return found != nullptr;
			},
			wait);
		return found;
	}

	void goLiveAndProbe()
	{
		ASSERT_TRUE(vto::test::waitUntil([&] { return goLive->isEnabled(); }, 5s));
		goLive->click();
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				// The platform side and the store keep separate states and need not change
				// together, so both must report the broadcast before it counts as live.
				return api->getLiveStatus() == VTOPlatformApi::Living &&
				       store->currentBroadcastState() == LiveBroadcasting;
			},
			30s))
			<< alerts.join("; ").toStdString();
		const QString recording = server.recordingPath(k_key, "live");
		// Waits for some real content in the file before stopping, so that ffprobe has a stream to
		// read.
		ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo(recording).size() > 20000; }, 20s))
			<< server.errorLog().toStdString();
		// The same button ends the broadcast. The recording is probed only after the API, the
		// store and the output have all come to rest.
		goLive->click();
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				return api->getLiveStatus() == VTOPlatformApi::Normal &&
				       store->currentBroadcastState() == LiveReady && !window->StreamingActive();
			},
			30s));
		auto probe = vto::test::ffprobe(recording);
		ASSERT_TRUE(probe);
		const vto::test::ProbedStream *video = probe->firstOf("video");
		ASSERT_NE(video, nullptr);
		EXPECT_EQ(video->codec, "h264");
		EXPECT_EQ(video->width, int(kCx));
		EXPECT_EQ(video->height, int(kCy));
	}

	vto::backend::Backend backend;
	vto::test::RtmpServer server;
	QStringList alerts;
	QTimer modalDriver;
	bool editorFilled = false;
	QPushButton *goLive = nullptr;
	VTOChannelDataAPI *store = nullptr;
	VTOPlatformApi *api = nullptr;
};

TEST_F(ChannelRefreshRealTest, ACustomChannelFollowsTheAccountToAFreshHomeAndIsDeletedThere)
{
	ASSERT_TRUE(startChannels());
	auto *area = frame->getChannelsArea()->findChild<VTOChannelsArea *>();
	ASSERT_NE(area, nullptr);
	const QString uuid = addThroughTheEditor(area);
	ASSERT_FALSE(uuid.isEmpty());

	// Uploaded whole, and the id the back end gave it is kept in the store.
	QString seq;
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			seq = store->getChannelInfoValue<QString>(uuid, g_customUserDataSeq, QString());
			return !seq.isEmpty() && store->isLocked();
		},
		10s))
		<< alerts.join("; ").toStdString();
	QList<QJsonObject> remote = destinationsOfTheAccount();
	ASSERT_EQ(remote.size(), 1);
	// Goes through a variant because QJsonValue::toString gives an empty string for a number; this
	// way the comparison holds whether the id is sent as a number or as text.
	EXPECT_EQ(remote[0].value(g_customUserDataSeq).toVariant().toString(), seq);
	const QJsonObject uploaded = remote[0].value(g_customData).toObject();
	EXPECT_EQ(uploaded.value(g_channelUUID).toString(), uuid);
	EXPECT_EQ(uploaded.value(g_channelRtmpUrl).toString(), server.url("live"));
	EXPECT_EQ(uploaded.value(g_streamKey).toString(), k_key);
	EXPECT_EQ(uploaded.value(g_data_type).toInt(), int(RTMPType));
	// The id belongs to the item around the custom data, and whether the channel is switched on is
	// the studio's own state, so neither is uploaded inside it.
	EXPECT_FALSE(uploaded.contains(g_customUserDataSeq));
	EXPECT_FALSE(uploaded.contains(g_channelUserStatus));

	// The studio closes; the next one starts in a home of its own, with no
	// cached channel, signed in again to the same account.
	window.reset();
	// The frame goes after the window, which was built with a pointer to it.
	frame.reset();
	// The store survives the restart. Were it still marked as initialized, the next startChannels
	// could take the first start for the second. The change is made on the store's own thread,
	// with a limit on the wait.
	ASSERT_TRUE(vto_sync_invoke_for(
		store, [this] { store->setInitialized(false); }, 5s));
	store->clearAll();
	ASSERT_TRUE(store->isEmpty());
	g_home = vto::test::makeTempDir("home-fresh");
	const auto login = backend.accounts().login({{"email", k_email}, {"password", k_password}});
	ASSERT_EQ(login.status, 200);
	const QString secondToken = login.body.value("token").toString();
	signIn(secondToken);
	frame = std::make_unique<VTOMainView>();
	window = std::make_unique<TestWindow>(profile, folder, frame.get());
	openStudio();
	// Checked before the channels start: with a cache file in this home, the channel could come
	// from there and the test would prove nothing about the back end.
	ASSERT_FALSE(QFileInfo::exists(getChannelCacheFilePath()));
	ASSERT_TRUE(startChannels());
	area = frame->getChannelsArea()->findChild<VTOChannelsArea *>();
	ASSERT_NE(area, nullptr);

	// The uuid was part of the uploaded data, so the channel comes back under the same one and can
	// be looked up by it in the emptied store.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !store->getChannelInfo(uuid).isEmpty(); }, 10s))
		<< "the account's channel came back from the back end";
	const QVariantMap listed = store->getChannelInfo(uuid);
	EXPECT_EQ(listed.value(g_customUserDataSeq).toString(), seq);
	EXPECT_EQ(listed.value(g_channelRtmpUrl).toString(), server.url("live"));
	EXPECT_EQ(listed.value(g_streamKey).toString(), k_key);
	EXPECT_EQ(listed.value(g_channelStatus).toInt(), int(Valid));
	EXPECT_EQ(destinationsOfTheAccount().size(), 1) << "listing uploaded nothing twice";

	// The user switches it on in its panel and goes live with it.
	// The strip builds its capsules again as the sync ends: the switch is
	// looked up afresh until the channel can be switched on.
	ASSERT_NE(capsuleOf(area, uuid), nullptr) << "the strip shows the listed channel";
	QPushButton *enable = nullptr;
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			ChannelCapsule *capsule = capsuleOf(area, uuid, 0ms);
			enable = capsule ? capsule->configPannel()->findChild<QPushButton *>(
						   QStringLiteral("EnableSwitch"))
					 : nullptr;
			return store->isLocked() && enable && enable->isEnabled();
		},
		10s));
	// The switch toggles, so it is clicked only when the channel is off; a click on an enabled
	// channel would take it out of the broadcast.
	if (store->getChannelUserStatus(uuid) != int(Enabled))
		enable->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->getChannelUserStatus(uuid) == int(Enabled); }, 5s));
	ASSERT_EQ(store->currentSelectedChannelsCount(), 1);
	goLiveAndProbe();
	// Has to come before the delete, whose question is added to alerts as well.
	EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();

	// Deleted from its panel: gone on the back end, then in the store.
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->isLocked(); }, 5s));
	ChannelCapsule *capsule = capsuleOf(area, uuid);
	ASSERT_NE(capsule, nullptr);
	// Invoked directly, so the question is asked and answered with Yes by the alert handler within
	// this call. The removal itself is waited for below.
	QMetaObject::invokeMethod(capsule->configPannel(), "askDeleteChannel", Qt::DirectConnection);
	ASSERT_TRUE(
		vto::test::waitUntil([&] { return store->getChannelInfo(uuid).isEmpty() && store->isLocked(); }, 10s))
		<< alerts.join("; ").toStdString();
	EXPECT_TRUE(destinationsOfTheAccount().isEmpty());
	bool deleted = false;
	for (const auto &request : backend.requests())
		if (request.method == "DELETE" && request.path.endsWith("/" + seq)) {
			deleted = true;
			EXPECT_TRUE(request.signatureOk);
			EXPECT_TRUE(request.headers.value("cookie").contains("QUIB_SES=" + secondToken.toUtf8()))
				<< "sent in the new sign-in's session";
		}
	EXPECT_TRUE(deleted) << "the delete named the channel's sequence id";
}

} // namespace
} // namespace outputs_test
