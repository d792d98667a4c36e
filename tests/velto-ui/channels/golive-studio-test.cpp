// The go-live panel in the studio's status bar on the engine: a click goes
// live for real to nginx through the local back end and the end click stops
// it; ending a shopping live asks first with the mixer muted; the recording's
// encoder sharing read from the profile.

#include "outputs-fixture.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "audio-mixer/VTOAudioControl.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOAddingFrame.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/LiveEnd-Summary/VTOLiveEndDialog.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "journal-records.hpp"
#include "main/VTOBasicStatusBar.h"

#include <velto-backend/backend.h>

#include <harness/ffprobe.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/live-controls.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOViews.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTranslator>

#include <optional>

using namespace std::chrono_literals;
using namespace channel_data;

namespace outputs_test {
namespace {

using Ints = std::vector<int>;

class MarkingTranslator : public QTranslator {
public:
	bool isEmpty() const override { return false; }
	QString translate(const char *context, const char *sourceText, const char *, int) const override
	{
		// The whole studio runs under this translator, so other contexts must fall through: only
		// texts looked up by the panel are compared with the mark.
		if (qstrcmp(context, "GoLivePannel") != 0)
			return {};
		return QStringLiteral("T:") + QString::fromUtf8(sourceText);
	}
};

QString t(const char *key)
{
	return QStringLiteral("T:") + QString::fromUtf8(key);
}

// The studio's frame around the window, its status bar holding the panel.
class StudioPanelTest : public OutputsEngineTest {
protected:
	// Asks the base fixture for the main frame, which SetUp needs: it takes the panel from that
	// frame's status bar.
	bool withMainFrame() const override { return true; }
	void SetUp() override
	{
		vto::test::app();
		// Comes before the base SetUp, so the panel's texts are looked up through it from the
		// start.
		QCoreApplication::installTranslator(&translator);
		OutputsEngineTest::SetUp();
		// A fatal failure in the base only returns from the base function. Without this check the
		// next line would use a frame that may not exist.
		if (HasFatalFailure())
			return;
		panel = frame->getStatusBar()->goLivePanel();
		ASSERT_NE(panel, nullptr);
		goLive = panel->findChild<QPushButton *>(QStringLiteral("GoLiveShift"));
		loading = panel->findChild<VTOAddingFrame *>(QStringLiteral("LoadingFrame"));
		ASSERT_NE(goLive, nullptr);
		ASSERT_NE(loading, nullptr);
		// Set only after the widgets were found, so after an early return it is still null, which
		// TearDown checks for.
		store = VTOChannelDataAPI::instance();
		api = VTOPlatformApi::instance();
	}
	void TearDown() override
	{
		vto::alerts::clearHandler();
		if (store) {
			// Channels and states belong to the shared store, so they are dropped here to keep
			// them out of the next test.
			store->clearAll();
			emit store->sigAllClear();
			store->forceStatesForTesting(LiveReady, RecordReady);
		}
		OutputsEngineTest::TearDown();
		QCoreApplication::removeTranslator(&translator);
	}

	MarkingTranslator translator;
	GoLivePannel *panel = nullptr;
	QPushButton *goLive = nullptr;
	VTOAddingFrame *loading = nullptr;
	VTOChannelDataAPI *store = nullptr;
	VTOPlatformApi *api = nullptr;
};

TEST_F(StudioPanelTest, TheRecordingSharesTheStreamEncoderByTheProfilesOutputSettings)
{
	struct Case {
		const char *mode;
		const char *recType;
		const char *recEncoder;
		bool ffmpegToFile;
		const char *simpleQuality;
		bool shared;
	};
	// Advanced mode with a standard recording shares when the recording encoder is "none", and
	// with FFmpeg when it writes to a file. Simple mode shares with the quality "Stream". Rows
	// also fill in settings of the mode not in use: the sixth has FFmpeg to a file, which would
	// share in advanced mode, yet expects false.
	const Case cases[] = {
		{"Advanced", "Standard", "none", false, "Small", true},
		{"Advanced", "Standard", "obs_x264", false, "Stream", false},
		{"Advanced", "FFmpeg", "none", true, "Small", true},
		{"Advanced", "FFmpeg", "none", false, "Stream", false},
		{"Simple", "Standard", "none", false, "Stream", true},
		{"Simple", "FFmpeg", "none", true, "Small", false},
		{"Simple", "Standard", "none", false, "Lossless", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.mode << " " << c.recType << " " << c.recEncoder << " "
						<< c.ffmpegToFile << " " << c.simpleQuality);
		set("Output", "Mode", c.mode);
		set("AdvOut", "RecType", c.recType);
		set("AdvOut", "RecEncoder", c.recEncoder);
		config_set_bool(profile, "AdvOut", "FFOutputToFile", c.ffmpegToFile);
		set("SimpleOutput", "RecQuality", c.simpleQuality);
		EXPECT_EQ(window->checkRecEncoder(), c.shared);
	}
}

enum class EndBy { Click, BackEnd, Closing, Remote };

struct EndCase {
	const char *name;
	bool shopping;
	EndBy by;
	// With true, the mixer must still be all muted afterwards, which catches a restore that simply
	// unmutes everything.
	bool allMutedBefore;
	// What the alert handler returns if it is called. The rows that expect no question use Cancel,
	// so a question asked by mistake would also lose their LiveStopGo and fail twice.
	int answer;
	bool asked;
	Ints requests;
};

// Case names, not bytes, in the listed test names.
void PrintTo(const EndCase &c, std::ostream *os)
{
	*os << c.name;
}

class ShoppingEndTest : public StudioPanelTest, public testing::WithParamInterface<EndCase> {};

TEST_P(ShoppingEndTest, EndingAShoppingLiveAsksWithTheMixerMutedAndPutsItBack)
{
	const EndCase &c = GetParam();
	VTOAudioControl *mixer = VTOAudioControl::instance();
	// The scene takes a reference of its own, so the automatic release at the end of the test
	// leaves its items valid. A media source is used because it has audio to mute, and it needs no
	// file for that.
	OBSSourceAutoRelease a = obs_source_create("ffmpeg_source", "A", nullptr, nullptr);
	OBSSourceAutoRelease b = obs_source_create("ffmpeg_source", "B", nullptr, nullptr);
	obs_scene_add(scene, a);
	obs_scene_add(scene, b);
	mixer->setAllMuted(c.allMutedBefore);
	// Confirms the starting point, since the checks after the click compare against it.
	ASSERT_EQ(obs_source_muted(a), c.allMutedBefore);
	ASSERT_EQ(vto_mixer_is_all_mute(), c.allMutedBefore);

	// Apart from its name the channel is the same in each row, so the name alone makes a live a
	// shopping live.
	store->addChannelInfo(QVariantMap{{g_channelUUID, "{shop}"},
					  {g_data_type, ChannelType},
					  {"channel_name", c.shopping ? "Torvu Shopping LIVE" : "Other LIVE"},
					  {g_channelStatus, Valid},
					  {g_channelUserStatus, Enabled}},
			      false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->isChannelInfoExists("{shop}"); }, 5s));
	// No stream is running: the state is forced and announced, which checks the button, so that
	// the next click means ending the live.
	store->forceStatesForTesting(LiveBroadcasting, RecordReady);
	emit store->liveStateChanged(LiveBroadcasting);
	ASSERT_TRUE(goLive->isChecked());

	Ints requests;
	// Captures a local by reference, so it is disconnected as soon as the action is over. The
	// direct connection has the request recorded by the time the click returns.
	auto heard = QObject::connect(
		store, &VTOChannelDataAPI::sigTrySetBroadcastState, store,
		[&](int state) { requests.push_back(state); }, Qt::DirectConnection);
	std::optional<vto::alerts::AlertRequest> asked;
	bool mutedWhileOpen = false;
	bool mixerAllMutedWhileOpen = false;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		asked = request;
		// The mute state is sampled while the question is open, because it is put back before the
		// click returns and could not be seen afterwards.
		mutedWhileOpen = obs_source_muted(a) && obs_source_muted(b);
		mixerAllMutedWhileOpen = vto_mixer_is_all_mute();
		return c.answer;
	});

	switch (c.by) {
	case EndBy::BackEnd:
		// A stop from the back end does not pass through the button. It has to ask for LiveStopGo
		// without a question, even with a shopping channel.
		api->requestStopLive(QStringLiteral("LIVE_FINISHED_BY_PLATFORM"), 1, DualOutputBoth);
		break;
	case EndBy::Closing:
		// The flag is global, so it is set only around the click and taken back before the checks.
		vto_set_main_window_closing(true);
		goLive->click();
		vto_set_main_window_closing(false);
		break;
	case EndBy::Remote:
		// The remote control names itself before its request.
		vto_set_broadcast_control(ControlSrcRemote);
		goLive->click();
		break;
	case EndBy::Click:
		goLive->click();
		break;
	}
	QObject::disconnect(heard);

	EXPECT_EQ(asked.has_value(), c.asked);
	if (asked) {
		EXPECT_EQ(asked->kind, "question");
		EXPECT_EQ(asked->title, t("Confirm"));
		EXPECT_EQ(asked->message, t("golive.endlive.confirm"));
		EXPECT_EQ(asked->timeoutMs, std::optional<int>(10000));
		EXPECT_EQ(asked->defaultButton, int(QDialogButtonBox::Apply));
		EXPECT_EQ(asked->buttonLabels.value(QDialogButtonBox::Apply), t("yes.endlive"));
		EXPECT_EQ(asked->buttonLabels.value(QDialogButtonBox::Cancel), t("no.continue.live"));
		EXPECT_TRUE(mutedWhileOpen) << "the viewers hear nothing while the user decides";
		EXPECT_TRUE(mixerAllMutedWhileOpen);
	}
	EXPECT_EQ(requests, c.requests);
	EXPECT_EQ(vto_mixer_is_all_mute(), c.allMutedBefore);
	EXPECT_EQ(obs_source_muted(a), c.allMutedBefore);
	EXPECT_EQ(obs_source_muted(b), c.allMutedBefore);
	if (c.requests.empty()) {
		// The click had already unchecked the button, so a declined end has to check it again.
		EXPECT_TRUE(goLive->isChecked()) << "the live goes on";
		EXPECT_TRUE(goLive->isEnabled());
		EXPECT_TRUE(loading->isHidden());
	}
	// The mixer is a shared instance, and the row that starts all muted would otherwise pass its
	// mute on to the next one.
	mixer->setAllMuted(false);
}

// The names become part of the test names, for which googletest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
	Cases, ShoppingEndTest,
	testing::Values(
		EndCase{"Agreed", true, EndBy::Click, false, QDialogButtonBox::Apply, true, {LiveStopGo}},
		EndCase{"Declined", true, EndBy::Click, false, QDialogButtonBox::Cancel, true, {}},
		EndCase{"AgreedAllMutedBefore", true, EndBy::Click, true, QDialogButtonBox::Apply, true, {LiveStopGo}},
		EndCase{"NoShoppingChannel", false, EndBy::Click, false, QDialogButtonBox::Cancel, false, {LiveStopGo}},
		EndCase{"StoppedByTheBackEnd",
			true,
			EndBy::BackEnd,
			false,
			QDialogButtonBox::Cancel,
			false,
			{LiveStopGo}},
		EndCase{"StudioClosing", true, EndBy::Closing, false, QDialogButtonBox::Cancel, false, {LiveStopGo}},
		EndCase{"RemoteControl", true, EndBy::Remote, false, QDialogButtonBox::Cancel, false, {LiveStopGo}}),
	[](const testing::TestParamInfo<EndCase> &info) { return info.param.name; });

// The whole road: the panel, the store, the platform core, the local back
// end and nginx.
class GoLiveStudioTest : public StudioPanelTest {
protected:
	// The back end has to run before its settings file is written, and the settings, the user and
	// the RTMP server have to be in place before the base fixture builds the studio on top of
	// them.
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_GT(backend.start(), 0);
		settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeLiveServiceSettings(settingsPath, 5000));
		vto::settings::useFile(settingsPath);
		// The session value is the same one the back end is told about in signInAs below. If the
		// two differ, the studio's user is not the one signed in there.
		VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"QUIB_SES", "ses-1"}, {"QUIB_CHK", "chk-1"}});
		ASSERT_TRUE(backend.signInAs("studio-user@example.com", "ses-1"));
		ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
		StudioPanelTest::SetUp();
		if (HasFatalFailure())
			return;
		window->DeferSaveEnd();
		window->ResetOutputs();
		set("Output", "Reconnect", int64_t(0));
		// Answers each alert so that none can block the test, and keeps the texts for the failure
		// messages and for the check that there were none.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts << request.message;
			return int(QDialogButtonBox::Ok);
		});
		// The store's own state requests, as the channels area wires them at start-up.
		// Wired for each case: the store is unwired as each case starts.
		store->connectUIsignals();
		followOutputEventsWhile(window.get());
		ASSERT_TRUE(api->initialize());
		frame->show();
		// Each end page is noted and closed as it opens: it runs modally.
		QObject::connect(&pageCloser, &QTimer::timeout, [this] {
			// The page's modal loop still delivers timer events, which is how this runs while the
			// page is open. The cast gives null for other modal widgets, and those are left alone.
			if (auto *page = qobject_cast<VTOLiveEndDialog *>(QApplication::activeModalWidget())) {
				// Read before reject, after which the dialog may be gone.
				pages.push_back(page->pageType());
				page->reject();
			}
		});
		pageCloser.start(20);
	}
	void TearDown() override
	{
		pageCloser.stop();
		// A test that fails halfway can leave the live running, so it is ended first and waited
		// for. api is null when SetUp stopped early.
		if (api && api->getLiveStatus() != VTOPlatformApi::Normal) {
			emit store->sigTrySetBroadcastState(LiveStopGo);
			vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 30s);
		}
		StudioPanelTest::TearDown();
		VTOLoginUserInfo::instance()->clear();
		vto::settings::useFile({});
		// Comes last, because ending a live that is still running goes through the back end.
		backend.stop();
	}
	// Matches the whole message, including the trailing blank of "Golive: clicked ". A record
	// without a message counts as an empty one and does not throw.
	static std::vector<vto::test::Record> steps(const std::string &message)
	{
		std::vector<vto::test::Record> found;
		for (const vto::test::Record &record : vto::test::journalRecords())
			if (record.value("message", "") == message)
				found.push_back(record);
		return found;
	}

	QString settingsPath;
	vto::backend::Backend backend;
	vto::test::RtmpServer server;
	QStringList alerts;
	std::vector<int> pages;
	QTimer pageCloser;
};

TEST_F(GoLiveStudioTest, AGoLiveClickStreamsThroughTheBackEndAndTheEndClickStopsIt)
{
	// The application "live" and the stream key decide where the server stores the recording, so
	// recordingPath below has to be given the same two values.
	store->addChannelInfo(QVariantMap{{g_channelUUID, "{only}"},
					  {g_data_type, RTMPType},
					  {"channel_name", "Only"},
					  {g_channelStatus, Valid},
					  {g_channelUserStatus, Enabled},
					  {g_channelRtmpUrl, server.url("live")},
					  {g_streamKey, "golive-key"}},
			      false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->isChannelInfoExists("{only}"); }, 5s));
	store->setChannelInfoValue<int>("{only}", g_channelDualOutput, NoSet);
	api->onActive("{only}");
	ASSERT_EQ(goLive->text(), t("Channels.GoLive"));
	ASSERT_TRUE(goLive->isEnabled());

	goLive->click();
	// Checked before the event loop turns again, so this is the panel's own reaction to the click
	// and not yet the store's answer.
	EXPECT_FALSE(goLive->isEnabled()) << "until the store answers";
	EXPECT_FALSE(loading->isHidden());
	// The platform and the store reach the live state separately, so both are waited for. The
	// button may follow a little later and gets waits of its own.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return api->getLiveStatus() == VTOPlatformApi::Living &&
			       store->currentBroadcastState() == LiveBroadcasting;
		},
		30s))
		<< alerts.join("; ").toStdString();
	EXPECT_TRUE(vto::test::waitUntil([&] { return loading->isHidden(); }, 5s)) << "hidden at live state 4";
	EXPECT_TRUE(vto::test::waitUntil([&] { return goLive->text() == t("Channels.FinishLive"); }, 5s));
	EXPECT_TRUE(goLive->isChecked());
	EXPECT_TRUE(goLive->isEnabled());
	// A growing file shows that media really arrives at the server. Waiting for it also makes sure
	// there is something to probe after the end.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return QFileInfo(server.recordingPath("golive-key", "live")).size() > 20000; }, 20s))
		<< server.errorLog().toStdString();
	EXPECT_EQ(backend.requestsTo("/live/direct/v2/start").size(), 1);
	// Read while the live is running, because the end request and the journal entry are compared
	// with it after the live is over.
	const int seq = VTOPlatformVelto::instance()->liveSeq(false);
	EXPECT_GT(seq, 0);

	goLive->click();
	// All three have to be at rest: the platform, the store and the streaming output itself.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return api->getLiveStatus() == VTOPlatformApi::Normal &&
			       store->currentBroadcastState() == LiveReady && !window->StreamingActive();
		},
		30s));
	EXPECT_TRUE(vto::test::waitUntil(
		[&] { return goLive->text() == t("Channels.GoLive") && !goLive->isChecked() && goLive->isEnabled(); },
		5s));
	EXPECT_TRUE(vto::test::waitUntil([&] { return loading->isHidden(); }, 5s));
	EXPECT_EQ(backend.requestsTo(QStringLiteral("/live/direct/v2/%1/end").arg(seq)).size(), 1);
	EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
	EXPECT_TRUE(vto::test::waitUntil([&] { return !pages.empty(); }, 5s));
	// Exactly one page is expected, so a summary that opened twice or a second page of another
	// kind would fail here.
	EXPECT_EQ(pages, std::vector<int>{VTOLiveEndDialog::Live});

	// Both clicks are in the journal, the end with the session it ended.
	const std::vector<vto::test::Record> start = steps("Golive: clicked ");
	ASSERT_EQ(start.size(), 1u);
	EXPECT_EQ(start[0]["fields"]["flow"], "LiveStatus");
	const std::vector<vto::test::Record> end = steps("Finish live : clicked ");
	ASSERT_EQ(end.size(), 1u);
	// The journal holds the number as a string, hence the conversion before comparing.
	EXPECT_EQ(end[0]["fields"]["videoSeq"], std::to_string(seq));

	// Probed only after the stream has ended, when the server no longer adds to the file.
	auto probe = vto::test::ffprobe(server.recordingPath("golive-key", "live"));
	ASSERT_TRUE(probe);
	const vto::test::ProbedStream *video = probe->firstOf("video");
	ASSERT_NE(video, nullptr);
	EXPECT_EQ(video->codec, "h264");
	EXPECT_EQ(video->width, int(kCx));
	EXPECT_EQ(video->height, int(kCy));
}

} // namespace
} // namespace outputs_test
