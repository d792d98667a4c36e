// The main window's hidden status bar and the statistics view with a real
// stream to a local RTMP server: the bit rate, the reconnect countdown when
// the server goes, one tray notice a series, one handling a reconnect after
// several streams, and the statistics figures.

#include "tray-fixture.hpp"

#include "locale.hpp"
#include "main/VTOBasicStatusBar.h"
#include "main/VTOOutputHandler.h"
#include "window-basic-main-outputs.hpp"
#include "window-basic-stats.hpp"
#include "window-basic-status-bar.hpp"

#include <harness/rtmp-server.h>
#include <host-api/alert-sink.h>
#include <obs-frontend-api.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <libobs-vto/vertical-canvas.h>

#include <algorithm>
#include <memory>

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

// The window in its frame with a tray, streaming through its output
// handlers: the stream output is kept from one stream to the next.
class StatusBarStreamTest : public TrayWindowTest {
protected:
	void SetUp() override
	{
		TrayWindowTest::SetUp();
		if (HasFatalFailure())
			return;
		vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Ok); });
		window->DeferSaveEnd();
		set("Output", "Reconnect", 1);
		set("Output", "RetryDelay", 3);
		set("Output", "MaxRetries", 2);
		ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
		service = customService(server.url(), "status");
		window->SystemTrayInit(true);
		window->SystemTrayIcon()->show();
	}
	void TearDown() override
	{
		vto::alerts::clearHandler();
		service = nullptr;
		TrayWindowTest::TearDown();
	}

	OBSBasicStatusBar *hiddenBar() const { return window->findChild<OBSBasicStatusBar *>("statusbar"); }
	QLabel *barLabel(const char *name) const { return hiddenBar()->findChild<QLabel *>(name); }
	obs_output_t *streamOutput() const { return window->OutputHandler()->horizontalHandler()->streamOutput; }

	bool startStream() { return startStreams(service, nullptr); }
	bool startStreams(obs_service_t *horizontal, obs_service_t *vertical)
	{
		if (!window->OutputHandler())
			window->ResetOutputs();
		// An output still ending its last stream cannot start again.
		VTOOutputHandler *outputs = window->OutputHandler();
		if (!vto::test::waitUntil([outputs] { return !outputs->Active(); }, 10s))
			return false;
		window->events.clear();
		int answers = 0;
		bool ready[2] = {false, false};
		auto futures = outputs->SetupStreaming(
			horizontal, [&](bool ok) { ready[0] = ok, answers++; }, vertical,
			[&](bool ok) { ready[1] = ok, answers++; });
		const int expected = (horizontal ? 1 : 0) + (vertical ? 1 : 0);
		if (!vto::test::waitUntil([&] { return answers == expected; }, 5s))
			return false;
		if ((horizontal && !ready[0]) || (vertical && !ready[1]))
			return false;
		return outputs->StartStreaming(horizontal, vertical) && waitFor("StreamingStart", 15s);
	}
	bool stopStream()
	{
		window->events.clear();
		window->OutputHandler()->StopStreaming(false, 2);
		return waitFor("StreamingStop", 15s);
	}
	int reconnectNotices() const
	{
		const QString text = lookup_text("Basic.SystemTray.Message.Reconnecting");
		int count = 0;
		for (const Balloon &balloon : balloons)
			count += balloon.text == text ? 1 : 0;
		return count;
	}

	vto::test::RtmpServer server;
	OBSServiceAutoRelease service;
};

TEST_F(StatusBarStreamTest, TheBarIsHiddenKeepsTheWindowsTextsAndMeasuresTheStream)
{
	OBSBasicStatusBar *bar = hiddenBar();
	ASSERT_NE(bar, nullptr);
	showFrame();
	EXPECT_FALSE(bar->isVisible());
	EXPECT_EQ(barLabel("droppedFrames")->text(), lookup_text("DroppedFrames").arg("0", "0.0"));
	EXPECT_TRUE(barLabel("kbps")->isHidden());

	window->ShowStatusBarMessage(QStringLiteral("Recording saved to 'x.mkv'"));
	EXPECT_EQ(bar->messageText(), "Recording saved to 'x.mkv'");
	EXPECT_EQ(frame->bottomStatusBar()->currentMessage(), "Recording saved to 'x.mkv'") << "still seen";

	ASSERT_TRUE(startStream());
	EXPECT_TRUE(bar->isRefreshing());
	EXPECT_FALSE(barLabel("kbps")->isHidden()) << "shown at the start";
	double kbps = 0;
	const QRegularExpression shape(QStringLiteral("^(\\d+) kbps$"));
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			const auto match = shape.match(barLabel("kbps")->text());
			kbps = match.hasMatch() ? match.captured(1).toDouble() : 0;
			return kbps > 0;
		},
		10s))
		<< barLabel("kbps")->text().toStdString();
	EXPECT_TRUE(vto::test::waitUntil([&] { return barLabel("streamTime")->text() != "00:00:00"; }, 5s));
	EXPECT_TRUE(barLabel("streamTime")->isEnabled());

	ASSERT_TRUE(stopStream());
	EXPECT_EQ(barLabel("streamTime")->text(), "00:00:00") << "no longer followed";
	EXPECT_FALSE(barLabel("streamTime")->isEnabled());
	EXPECT_TRUE(vto::test::waitUntil([&] { return !window->OutputHandler()->Active(); }, 10s));
}

// Started for the third time, the stream's reconnects count down attempt by
// attempt, with one tray notice for the series.
TEST_F(StatusBarStreamTest, AfterThreeStreamsAReconnectSeriesCountsDownOnceWithOneTrayNotice)
{
	OBSBasicStatusBar *bar = hiddenBar();
	ASSERT_NE(bar, nullptr);
	obs_output_t *first = nullptr;
	for (int round = 0; round < 2; ++round) {
		ASSERT_TRUE(startStream()) << "round " << round;
		first = first ? first : streamOutput();
		ASSERT_TRUE(stopStream()) << "round " << round;
	}
	ASSERT_TRUE(startStream());
	ASSERT_EQ(streamOutput(), first) << "the same output each time, or nothing could pile up";
	ASSERT_TRUE(waitForOutputFrames(streamOutput(), framesPerSecond()));
	balloons.clear();

	server.stop();
	// Every text the bar shows until the stream gives up.
	QStringList shown;
	const auto record = [&] {
		const QString text = bar->messageText();
		if (!text.isEmpty() && (shown.isEmpty() || shown.last() != text))
			shown << text;
	};
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			record();
			return window->has("StreamingStop");
		},
		40s))
		<< shown.join(" | ").toStdString();

	const QString countdown = lookup_text("Basic.StatusBar.Reconnecting");
	std::vector<std::pair<int, int>> steps; // attempt, seconds left
	for (const QString &text : shown)
		for (int attempt = 1; attempt <= 4; ++attempt)
			for (int seconds = 1; seconds <= 10; ++seconds)
				if (text == countdown.arg(QString::number(attempt), QString::number(seconds)))
					steps.emplace_back(attempt, seconds);
	ASSERT_GE(steps.size(), 2u) << shown.join(" | ").toStdString();
	EXPECT_EQ(steps.front(), std::make_pair(1, 3)) << "the first attempt, from the retry delay";
	EXPECT_EQ(steps[1], std::make_pair(1, 2)) << "counts down a second a tick";
	for (size_t i = 1; i < steps.size(); ++i)
		EXPECT_TRUE(steps[i].first == steps[i - 1].first ? steps[i].second < steps[i - 1].second
								 : steps[i].first == steps[i - 1].first + 1)
			<< "each attempt counted once, its seconds down: " << shown.join(" | ").toStdString();
	EXPECT_EQ(steps.back().first, 2) << "the second attempt counted as the second";
	EXPECT_EQ(reconnectNotices(), 1) << "one tray notice for the series";
	EXPECT_TRUE(bar->messageText().isEmpty()) << "the stop ends the countdown";
	EXPECT_FALSE(bar->isDisconnected());
}

// The bar follows one output at a time. Connections kept from an output it
// followed before would count that output's reconnects as its own: here the
// vertical canvas's, which streamed alone first.
TEST_F(StatusBarStreamTest, AReconnectOfAnOutputFollowedBeforeIsNotCounted)
{
	// Counted, not timed: the shortest delay the studio allows.
	set("Output", "RetryDelay", 1);
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	window->ResetOutputs();
	ASSERT_NE(window->OutputHandler()->verticalHandler(), nullptr);
	OBSServiceAutoRelease tall = customService(server.url("vertical"), "tall");
	ASSERT_TRUE(startStreams(nullptr, tall));
	ASSERT_TRUE(stopStream());
	ASSERT_TRUE(startStreams(service, nullptr));
	ASSERT_TRUE(stopStream());

	ASSERT_TRUE(startStreams(service, tall));
	obs_output_t *vertical = window->OutputHandler()->verticalHandler()->streamOutput;
	ASSERT_TRUE(waitForOutputFrames(streamOutput(), framesPerSecond()));
	ASSERT_TRUE(waitForOutputFrames(vertical, framesPerSecond()));
	OBSBasicStatusBar *bar = hiddenBar();
	server.stop();
	int most = 0;
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			most = std::max(most, bar->reconnectRetries());
			return window->has("StreamingStop");
		},
		40s));
	EXPECT_EQ(most, 2) << "two retries of the followed output, none of the other";
}

// A second series after a stream started again gets its own notice.
TEST_F(StatusBarStreamTest, ASeriesOnANewStreamRaisesItsOwnNotice)
{
	set("Output", "RetryDelay", 1);
	for (int round = 0; round < 2; ++round) {
		SCOPED_TRACE(round);
		if (round == 1) {
			// The server comes back on another port.
			ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
			service = customService(server.url(), "again");
		}
		ASSERT_TRUE(startStream());
		ASSERT_TRUE(waitForOutputFrames(streamOutput(), framesPerSecond()));
		server.stop();
		ASSERT_TRUE(waitFor("StreamingStop", 40s));
		EXPECT_EQ(reconnectNotices(), round + 1);
		ASSERT_TRUE(vto::test::waitUntil([&] { return !window->OutputHandler()->Active(); }, 10s));
	}
}

// The statistics view while the stream and a recording run.
TEST_F(StatusBarStreamTest, StatisticsShowTheLiveStreamTheRecordingAndRebaseOnReset)
{
	auto *stats = new OBSBasicStats(window.get(), false);
	const auto cell = [&](int row, int column) { return stats->outputCell(row, column); };
	const auto figure = [&](const char *name) { return stats->figureLabel(name)->text(); };
	EXPECT_EQ(stats->findChild<QWidget *>("closeButton"), nullptr) << "embedded";
	ASSERT_NE(stats->findChild<QWidget *>("resetButton"), nullptr);
	ASSERT_EQ(window->OutputHandler(), nullptr);
	stats->RefreshStats();
	EXPECT_TRUE(figure("cpuUsage").isEmpty()) << "no output: nothing is measured";
	EXPECT_TRUE(figure("memUsage").isEmpty());
	EXPECT_TRUE(cell(0, 1)->text().isEmpty());

	ASSERT_TRUE(startStream());
	window->StartRecording();
	ASSERT_TRUE(vto::test::waitUntil([&] { return window->has("RecordingStart"); }, 15s));
	EXPECT_EQ(figure("recordTimeLeft"), lookup_text("Calculating")) << "the estimate starts with the recording";
	EXPECT_TRUE(stats->timeLeftEstimateRunning());
	BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler();
	ASSERT_TRUE(waitForOutputFrames(handler->streamOutput, 2 * framesPerSecond()));

	stats->RefreshStats();
	EXPECT_EQ(cell(0, 1)->text(), lookup_text("Basic.Stats.Status.Live"));
	EXPECT_EQ(cell(0, 1)->property("themeID").toString(), "good");
	EXPECT_EQ(cell(1, 1)->text(), lookup_text("Basic.Stats.Status.Recording"));
	EXPECT_EQ(cell(1, 1)->property("themeID").toString(), "");
	EXPECT_TRUE(cell(1, 2)->text().isEmpty()) << "a recording drops no frames";
	EXPECT_TRUE(QRegularExpression("^\\d+ / \\d+ \\(\\d+\\.\\d%\\)$").match(cell(0, 2)->text()).hasMatch())
		<< cell(0, 2)->text().toStdString();
	EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d (MiB|GiB)$").match(cell(0, 3)->text()).hasMatch());
	EXPECT_TRUE(QRegularExpression("^\\d+% *$|^[0-9.e+]+%$").match(figure("cpuUsage")).hasMatch())
		<< figure("cpuUsage").toStdString();
	EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d (MB|GB|TB)$").match(figure("hddSpace")).hasMatch());
	EXPECT_TRUE(figure("memUsage").endsWith(" MB"));

	// Frames since the first refresh, then none right after a reset.
	ASSERT_TRUE(waitForMoreEngineFrames(10));
	stats->RefreshStats();
	EXPECT_NE(figure("missedFrames").section(' ', 2, 2), "0") << figure("missedFrames").toStdString();
	window->ResetStatsHotkey();
	EXPECT_EQ(figure("missedFrames"), "0 / 0 (0.0%)");
	EXPECT_EQ(figure("skippedFrames"), "0 / 0 (0.0%)");
	EXPECT_EQ(stats->figureLabel("skippedFrames")->property("themeID").toString(), "");
	EXPECT_EQ(cell(0, 2)->text(), "0 / 0 (0.0%)") << "the stream's drops rebased too";

	window->StopRecording();
	ASSERT_TRUE(vto::test::waitUntil([&] { return window->has("RecordingStop"); }, 15s));
	EXPECT_FALSE(stats->timeLeftEstimateRunning());
	EXPECT_TRUE(figure("recordTimeLeft").isEmpty());
	ASSERT_TRUE(stopStream());
	ASSERT_TRUE(vto::test::waitUntil([&] { return !window->OutputHandler()->Active(); }, 10s));
	// libobs ends the output on its own thread after the stop signal.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			stats->RefreshStats();
			return cell(0, 1)->text() == lookup_text("Basic.Stats.Status.Inactive");
		},
		10s))
		<< cell(0, 1)->text().toStdString();
	EXPECT_EQ(cell(0, 1)->property("themeID").toString(), "");
	delete stats;
}

// Dual output: a stream of the vertical canvas alone is the stream the row
// shows, live and sending.
TEST_F(StatusBarStreamTest, StatisticsShowAVerticalStreamRunningAlone)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	window->ResetOutputs();
	ASSERT_NE(window->OutputHandler()->verticalHandler(), nullptr);
	OBSServiceAutoRelease tall = customService(server.url("vertical"), "tall");
	const auto stats = std::make_unique<OBSBasicStats>(window.get(), false);
	const auto cell = [&](int row, int column) { return stats->outputCell(row, column)->text(); };
	const QString inactive = lookup_text("Basic.Stats.Status.Inactive");

	ASSERT_TRUE(startStreams(nullptr, tall));
	obs_output_t *vertical = window->OutputHandler()->verticalHandler()->streamOutput;
	ASSERT_TRUE(waitForOutputFrames(vertical, framesPerSecond()));
	stats->RefreshStats();
	// A rate needs two readings of the bytes sent, a second of frames apart.
	ASSERT_TRUE(waitForOutputFrames(vertical, 2 * framesPerSecond()));
	stats->RefreshStats();
	EXPECT_EQ(cell(0, 1), lookup_text("Basic.Stats.Status.Live"));
	EXPECT_EQ(stats->outputCell(0, 1)->property("themeID").toString(), "good");
	const QRegularExpressionMatch rate = QRegularExpression("^(\\d+) (kb/s|Mb/s)$").match(cell(0, 4));
	ASSERT_TRUE(rate.hasMatch()) << cell(0, 4).toStdString();
	EXPECT_GT(rate.captured(1).toInt(), 0) << cell(0, 4).toStdString();
	EXPECT_TRUE(QRegularExpression("^\\d+ / \\d+ \\(\\d+\\.\\d%\\)$").match(cell(0, 2)).hasMatch())
		<< cell(0, 2).toStdString();
	EXPECT_EQ(cell(1, 1), inactive) << "nothing records";

	ASSERT_TRUE(stopStream());
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			stats->RefreshStats();
			return cell(0, 1) == inactive;
		},
		10s))
		<< cell(0, 1).toStdString();
}

// A window of its own: Close saves its place in the profile, and the next
// one opens there.
TEST_F(StatusBarStreamTest, AClosedStatisticsWindowKeepsItsPlaceForTheNext)
{
	QPointer<OBSBasicStats> stats = new OBSBasicStats(nullptr, true);
	// Larger than the 800 by 280 it opens with.
	stats->resize(900, 400);
	stats->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return stats->isVisible(); }, 5s));
	const QSize shown = stats->size();
	ASSERT_EQ(shown, QSize(900, 400));
	auto *close = stats->findChild<QPushButton *>("closeButton");
	ASSERT_NE(close, nullptr);
	close->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return stats.isNull(); }, 5s)) << "deleted on close";
	const char *saved = config_get_string(profile, "Stats", "geometry");
	ASSERT_NE(saved, nullptr);
	EXPECT_FALSE(QByteArray::fromBase64(saved).isEmpty());

	auto next = std::make_unique<OBSBasicStats>(nullptr, true);
	EXPECT_EQ(next->size(), shown);
}

} // namespace
} // namespace outputs_test
