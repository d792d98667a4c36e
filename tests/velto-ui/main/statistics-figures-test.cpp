// The statistics figures: their texts and states, the rendering drop notices
// with injected counters, and the free disk space measured on every tick.

#include "locale.hpp"
#include "main/VTOBasic.h"
#include "main/VTOBasicStatusBar.h"
#include "main/VTOBasicStatusPanel.h"
#include "main/VTOMainView.h"

#include <harness/test-env.h>
#include <host-api/toast.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <util/config-file.h>

#include <vector>

namespace {

// At 30 configured frames per second the limits are 24.0 (80 %) and 28.5 (95 %). A value exactly
// on a limit gets the better state: 23.9 gives 2, 24.0 gives 1 and 28.5 gives 0. Running above the
// configured rate is state 0 as well.
TEST(StatisticsTexts, StatesAndUnitsFollowTheirThresholds)
{
	const struct {
		double active;
		int state;
	} fps[] = {{23.9, 2}, {24.0, 1}, {28.4, 1}, {28.5, 0}, {30.0, 0}, {31.0, 0}};
	for (const auto &c : fps)
		EXPECT_EQ(fps_state(c.active, 30.0), c.state) << c.active;

	// The larger unit starts only above 1024 of the smaller one, so exactly 1 GiB still reads
	// "1024.0 MB" and one more byte turns it into "1.0 GB".
	const uint64_t gib = uint64_t(1) << 30;
	EXPECT_EQ(format_disk_space(gib), "1024.0 MB");
	EXPECT_EQ(format_disk_space(gib + 1), "1.0 GB");
	EXPECT_EQ(format_disk_space(uint64_t(5) << 20), "5.0 MB");
	EXPECT_EQ(format_disk_space((uint64_t(1) << 40) + 1), "1.0 TB");

	// Bit rates switch at the limit itself, 10000 already being "10 Mb/s", while megabytes switch
	// only above 1024.
	EXPECT_EQ(format_kbps(9999), "9999 kb/s");
	EXPECT_EQ(format_kbps(10000), "10 Mb/s");
	EXPECT_EQ(format_kbps(0), "0 kb/s");
	EXPECT_EQ(format_megabytes(1024.0), "1024.0 MiB");
	EXPECT_EQ(format_megabytes(1024.5), "1.0 GiB");
	EXPECT_EQ(format_drop_text(3, 150, 2.0), "3 / 150 (2.0%)");

	// The last argument is the least number of frames needed for a verdict: 10 % of 100 frames
	// stays 0 when 150 are asked for. With enough frames, 1.0 % is still 0 and 2.0 % is a warning.
	EXPECT_EQ(drop_state(10.0, 100, 150), 0) << "below the minimum of frames";
	EXPECT_EQ(drop_state(10.0, 200, 150), 2);
	EXPECT_EQ(drop_state(2.0, 200, 150), 1);
	EXPECT_EQ(drop_state(1.0, 200, 150), 0);
}

class RenderDropsTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		// Which notices were shown is remembered outside the fixture, so a notice raised by an
		// earlier test would silence this one.
		reset_notices();
		// The callback writes into the member list. The last value, this, is the owner that
		// TearDown() names to clearPresenter(), so that no toast reaches a destroyed fixture.
		vto::toasts::setPresenter({[this](const vto::toasts::ToastRequest &r) { toasts.push_back(r); }, [] {},
					   [] { return 0; }, this});
		data.configuredFps = 30.0;
		// Baselines back to zero.
		VTOBasicStatusPanel::updateRenderDrops(data, 0, 0);
	}
	void TearDown() override
	{
		vto::toasts::clearPresenter(this);
		reset_notices();
	}
	// Both numbers are running totals, not increments: after feed(200, 20), feed(500, 30) means 30
	// of 500 frames, or 6 %.
	void feed(uint32_t total, uint32_t lagged) { VTOBasicStatusPanel::updateRenderDrops(data, total, lagged); }

	VTOBasicStatusData data;
	std::vector<vto::toasts::ToastRequest> toasts;
};

TEST_F(RenderDropsTest, AnErrorShowsOneToastAndItsWarningStaysSilentUntilTheKindRecovers)
{
	using T = StreamingNoticeType;
	feed(100, 10);
	EXPECT_EQ(VTOBasicStatusPanel::renderDropState(), 0) << "10 of 100: fewer than 150 frames";
	EXPECT_TRUE(toasts.empty());
	EXPECT_EQ(data.renderTotalFrames, 100u);
	EXPECT_DOUBLE_EQ(data.renderLaggedPercent, 10.0);

	feed(200, 20);
	EXPECT_EQ(VTOBasicStatusPanel::renderDropState(), 2);
	ASSERT_EQ(toasts.size(), 1u);
	EXPECT_EQ(toasts[0].type, VTO_TOAST_ERROR);
	EXPECT_EQ(toasts[0].autoCloseMs, 5000);
	// The text takes the number of lagged frames, 20, and the percentage. The network notice takes
	// the total instead.
	EXPECT_EQ(toasts[0].message, lookup_text("Basic.Stats.DropRenderingFrame.Error").arg(20).arg("10.0"));
	feed(250, 25);
	EXPECT_EQ(toasts.size(), 1u) << "once";

	// 6 % stays an error; 2 % is a warning, shown as the icon only.
	feed(500, 30);
	EXPECT_EQ(VTOBasicStatusPanel::renderDropState(), 2);
	feed(1500, 30);
	EXPECT_EQ(VTOBasicStatusPanel::renderDropState(), 1);
	EXPECT_EQ(toasts.size(), 1u);
	// The warning counts as shown although no toast came: 30 of 1500 frames is 2 %, which only
	// marks the notice.
	EXPECT_TRUE(is_notice_shown(T::NoticeDropRenderingFrameWarning));

	// 30 of 6000 frames is below the warning limit. This recovery clears both marks, so a later
	// error could be announced again.
	feed(6000, 30);
	EXPECT_EQ(VTOBasicStatusPanel::renderDropState(), 0) << "0.5 %";
	EXPECT_FALSE(is_notice_shown(T::NoticeDropRenderingFrameWarning));
	EXPECT_FALSE(is_notice_shown(T::NoticeDropRenderingFrameError));
}

TEST_F(RenderDropsTest, ANoticeBeyondTheTableIsIgnored)
{
	// A value past the last notice must neither show a toast nor index outside the table.
	notify_streaming_state(StreamingNoticeType(8), false, 1, 1.0);
	notify_streaming_state(StreamingNoticeType::NoticeDropNetworkFrameWarning, false, 300, 2.0);
	EXPECT_TRUE(toasts.empty()) << "a warning only logs";
	EXPECT_TRUE(is_notice_shown(StreamingNoticeType::NoticeDropNetworkFrameWarning));
}

TEST(OutputRow, RatesMegabytesAndDropsBetweenTwoReadings)
{
	// The row keeps the previous reading, so the order of the updates below matters: each result
	// depends on the one before it.
	VTOOutputRow row;
	const uint64_t second = 1'000'000'000;
	const auto read = [](bool active, uint64_t bytes, uint32_t total, uint32_t dropped, uint64_t now) {
		return VTOOutputRow::Reading{active, bytes, total, dropped, now};
	};
	// The first reading has nothing to be compared with, so it gives no rate.
	VTOOutputRow::Figures f = row.update(read(true, 0, 0, 0, 10 * second));
	EXPECT_DOUBLE_EQ(f.kbps, 0.0);

	// 1,250,000 bytes in one second are 10,000,000 bits, or 10000 kb/s with 1000 bits to the
	// kilobit. Megabytes are counted in units of 1048576 bytes. 2 of 100 frames already give a
	// warning, as no minimum of frames applies here.
	f = row.update(read(true, 1'250'000, 100, 2, 11 * second));
	EXPECT_DOUBLE_EQ(f.kbps, 10000.0) << "10 Mb/s";
	EXPECT_EQ(format_kbps(f.kbps), "10 Mb/s");
	EXPECT_DOUBLE_EQ(f.megabytes, 1'250'000 / 1048576.0);
	EXPECT_EQ(f.totalFrames, 100u);
	EXPECT_EQ(f.droppedFrames, 2u);
	EXPECT_DOUBLE_EQ(f.dropPercent, 2.0);
	EXPECT_EQ(f.dropState, 1);

	// 10,000 bytes in 5 ms would come out as 16000 kb/s. So short a gap gives 0, while the drops
	// are still judged: 20 of 200 is 10 %.
	f = row.update(read(true, 1'260'000, 200, 20, 11 * second + 5'000'000));
	EXPECT_DOUBLE_EQ(f.kbps, 0.0) << "under 10 ms";
	EXPECT_EQ(f.dropState, 2);

	// A restarted output: bytes and frames went back.
	f = row.update(read(true, 1000, 10, 0, 13 * second));
	// The byte counter is unsigned, so subtracting the larger earlier value would wrap round to a
	// huge rate.
	EXPECT_DOUBLE_EQ(f.kbps, 0.0);
	EXPECT_EQ(f.totalFrames, 10u);
	EXPECT_EQ(f.dropState, 0);

	// With the output inactive the counters in the reading are ignored and the figures are 0.
	f = row.update(read(false, 999'999, 500, 50, 14 * second));
	EXPECT_DOUBLE_EQ(f.kbps, 0.0);
	EXPECT_DOUBLE_EQ(f.megabytes, 0.0);
	EXPECT_EQ(f.totalFrames, 0u);
	EXPECT_FALSE(row.lastActive);
}

TEST_F(RenderDropsTest, NetworkDropsCountTheFramesSentAndNeedNoMinimum)
{
	VTOBasicStatusData stream;
	// 50 frames are fewer than the 150 that rendering drops need, yet the error is raised at once.
	stream.streamTotalFrames = 50;
	stream.streamDroppedFrames = 3;
	stream.streamDropPercent = 6.0;
	VTOBasicStatusPanel::notifyNetworkDrops(stream);
	ASSERT_EQ(toasts.size(), 1u);
	EXPECT_EQ(toasts[0].message, lookup_text("Basic.Stats.DropNetworkFrame.Error").arg(50).arg("6.0"));
	// Falling to a warning is no recovery, so the toast is not repeated. Only the 0.5 % below
	// clears the notice and lets the 7 % show a second toast.
	stream.streamDropPercent = 2.0;
	VTOBasicStatusPanel::notifyNetworkDrops(stream);
	EXPECT_EQ(toasts.size(), 1u);
	stream.streamDropPercent = 0.5;
	VTOBasicStatusPanel::notifyNetworkDrops(stream);
	EXPECT_FALSE(is_notice_shown(StreamingNoticeType::NoticeDropNetworkFrameError));
	stream.streamDropPercent = 7.0;
	VTOBasicStatusPanel::notifyNetworkDrops(stream);
	EXPECT_EQ(toasts.size(), 2u) << "again after recovering";
}

// Fault: the free space was measured only while the panel was shown.
TEST(StatisticsDisk, TheFreeSpaceIsMeasuredWithThePanelNeverShown)
{
	vto::test::app();
	QTemporaryDir folder;
	ASSERT_TRUE(folder.isValid());
	// A QPointer turns null when the frame is deleted, so it cannot be left dangling.
	QPointer<VTOMainView> frame = new VTOMainView;
	auto *window = new VTOBasic(frame);
	set_recording_folder_override(folder.path().toStdString());
	ASSERT_EQ(window->getStatusPanel(), nullptr);

	// Stands for one tick of the status bar, which has to measure the disk without any panel.
	frame->bottomStatusBar()->UpdateCPUUsage();
	const double expected = double(QStorageInfo(folder.path()).bytesAvailable()) / (1024.0 * 1024.0);
	const double measured = frame->bottomStatusBar()->statusData().freeDiskMegabytes;
	EXPECT_GT(measured, 0.0);
	// Other programs may write to the disk between the two measurements, hence the margin of 1 %
	// plus 64 MiB: with 100,000 MiB free, a difference of up to 1064 MiB passes.
	EXPECT_NEAR(measured, expected, expected * 0.01 + 64.0);
	EXPECT_GT(frame->bottomStatusBar()->statusData().memoryMegabytes, 1.0);
	EXPECT_EQ(window->getStatusPanel(), nullptr) << "still never made";

	// The label follows only while shown.
	window->toggleStatusPanel(1);
	frame->bottomStatusBar()->UpdateCPUUsage();
	EXPECT_TRUE(window->getStatusPanel()->diskText().endsWith("B"))
		<< window->getStatusPanel()->diskText().toStdString();
	EXPECT_NE(window->getStatusPanel()->diskText(), "0 GB");
	delete frame.data();
	// The override outlives the window and points to a folder that is about to be removed, so it
	// is reset for later tests.
	set_recording_folder_override({});
}

} // namespace
