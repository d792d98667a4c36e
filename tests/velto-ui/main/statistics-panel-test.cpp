// The statistics panel: its frameless form and the dual-output rows, the
// encoder's drops on both canvases, and the vertical figures of real libobs
// outputs that go to 0 when dual output goes off.

#include "main/status-bar-raw-output.hpp"

#include "locale.hpp"
#include "main/VTOBasic.h"
#include "main/VTOBasicStatusPanel.h"
#include "main/VTOMainView.h"
#include "window-basic-main-outputs.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/toast.h>
#include <libobs-vto/vertical-canvas.h>

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QPointer>

#include <vector>

using namespace std::chrono_literals;

namespace statistics_panel_test {
namespace {

// The widgets shown only while dual output is on. Besides the vertical figures, whose names end in
// V, they include three without that ending, which must be hidden together with them.
const char *const k_dual_widgets[] = {
	"encodingFramedropImage",  "networkStateImage",       "widget_2",
	"encodingFramedropImageV", "encodingFramedropLabelV", "encodingFramedropStateV",
	"encodingFramedropV",      "networkStateImageV",      "networkFramedropStateV",
	"networkFramedropLabelV",  "networkFramedropV",       "streamBitrateStateV",
	"streamBitrateLabelV",     "streamBitrateV",          "StreamMegabytesLabelV",
	"streamMegabytesV",
};

TEST(StatisticsPanelForm, AFramelessDialogWhoseDualRowsAndSizeFollowTheSwitch)
{
	vto::test::app();
	QPointer<VTOMainView> frame = new VTOMainView;
	auto *window = new VTOBasic(frame);
	// The panel does not exist until the first toggle, and a toggle with 0 is enough to make it.
	window->toggleStatusPanel(0);
	VTOBasicStatusPanel *panel = window->getStatusPanel();
	ASSERT_NE(panel, nullptr);
	EXPECT_TRUE(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
	EXPECT_TRUE(panel->testAttribute(Qt::WA_NativeWindow));
	EXPECT_TRUE(panel->isWindow());

	auto *grid = panel->findChild<QGridLayout *>("gridLayout");
	ASSERT_NE(grid, nullptr);
	// Sample positions in the grid; span counts columns. Cells with a null text are checked for
	// their place only.
	const struct {
		const char *name;
		int row, column, span;
		const char *text;
	} cells[] = {
		{"resourcesHdr", 0, 0, 3, "Basic.Stats.Resources"},
		{"streamHdr", 0, 10, 7, "Basic.Stats.Stream.Status"},
		{"cpuUsage", 1, 2, 1, nullptr},
		{"networkFramedrop", 1, 16, 1, nullptr},
		{"diskAvailable", 1, 20, 1, nullptr},
		{"streamBitrateState", 2, 12, 1, nullptr},
		{"widget_1", 3, 6, 1, nullptr},
		{"StreamMegabytesLabel", 3, 14, 1, "Basic.Stats.MegabytesStream"},
		{"encodingFramedropV", 4, 8, 1, nullptr},
		{"streamBitrateV", 5, 16, 1, nullptr},
		{"streamMegabytesV", 6, 16, 1, nullptr},
	};
	for (const auto &c : cells) {
		SCOPED_TRACE(c.name);
		auto *widget = panel->findChild<QWidget *>(c.name);
		ASSERT_NE(widget, nullptr);
		// getItemPosition() leaves these values alone when the widget is not in the grid, so the
		// starting -1 makes the checks below fail instead of passing by chance.
		int row = -1, column = -1, rows = 0, columns = 0;
		grid->getItemPosition(grid->indexOf(widget), &row, &column, &rows, &columns);
		EXPECT_EQ(row, c.row);
		EXPECT_EQ(column, c.column);
		EXPECT_EQ(columns, c.span);
		if (c.text) {
			// The cast holds only because the rows that name a text are labels. A row with a text
			// for another kind of widget must not be added.
			EXPECT_EQ(static_cast<QLabel *>(widget)->text(), lookup_text(c.text));
		}
	}
	EXPECT_FALSE(panel->findChild<QWidget *>("streamBitrate")->property("active").toBool());
	// An invalid value means that the property was never set, which differs from the false of an
	// output that is not running.
	EXPECT_FALSE(panel->findChild<QWidget *>("cpuUsage")->property("active").isValid())
		<< "only the outputs' figures go active";

	// Goes on and off again, so that shrinking back to the small size is checked as well as
	// growing.
	const struct {
		bool dual;
		int width, height;
	} switches[] = {{false, 1110, 180}, {true, 1172, 270}, {false, 1110, 180}};
	for (const auto &s : switches) {
		SCOPED_TRACE(s.dual);
		// Emitting the signal drives the layout alone; no engine runs in this test.
		emit window->sigOpenDualOutput(s.dual);
		// isHidden() tells whether the widget itself was hidden. isVisible() would also be false
		// just because the panel is not on screen.
		for (const char *name : k_dual_widgets)
			EXPECT_EQ(!panel->findChild<QWidget *>(name)->isHidden(), s.dual) << name;
		EXPECT_EQ(panel->minimumWidth(), s.width);
		EXPECT_EQ(panel->height(), s.height);
	}
	delete frame.data();
}

class EncodeDropsTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		reset_notices();
		vto::toasts::setPresenter({[this](const vto::toasts::ToastRequest &r) { toasts.push_back(r); }, [] {},
					   [] { return 0; }, this});
		data.configuredFps = 30.0;
		// Each canvas has its own baseline, so both are set back to zero.
		for (bool vertical : {false, true})
			VTOBasicStatusPanel::updateEncodeDrops(data, 0, 0, vertical);
	}
	void TearDown() override
	{
		vto::toasts::clearPresenter(this);
		reset_notices();
	}
	VTOBasicStatusData data;
	std::vector<vto::toasts::ToastRequest> toasts;
};

TEST_F(EncodeDropsTest, BothCanvasesShareTheEncodingNotices)
{
	// The totals run on separately for each canvas, and toasts is the number shown so far, not per
	// step. The main canvas raises the one toast at 20 of 200. The vertical canvas reaches the
	// same 10 % without another, and so does its 40 of 400, although the main canvas has just
	// recovered at 30 of 6000, or 0.5 %.
	const struct {
		bool vertical;
		uint32_t total, skipped;
		int state;
		size_t toasts;
	} steps[] = {
		{false, 100, 10, 0, 0},                         // fewer than 150 frames
		{false, 200, 20, 2, 1},  {true, 200, 20, 2, 1}, // the kind was raised already
		{false, 1500, 30, 1, 1}, {false, 6000, 30, 0, 1}, {true, 400, 40, 2, 1},
	};
	for (const auto &s : steps) {
		SCOPED_TRACE(testing::Message() << (s.vertical ? "vertical " : "main ") << s.skipped << "/" << s.total);
		VTOBasicStatusPanel::updateEncodeDrops(data, s.total, s.skipped, s.vertical);
		EXPECT_EQ(VTOBasicStatusPanel::encodeDropState(s.vertical), s.state);
		EXPECT_EQ(toasts.size(), s.toasts);
	}
	ASSERT_FALSE(toasts.empty());
	EXPECT_EQ(toasts[0].message, lookup_text("Basic.Stats.DropEncodingFrame.Error").arg(20).arg("10.0"));
	// The data keeps the last figures of each canvas side by side: 6000 from the last main step,
	// and 40 of 400, or 10 %, from the last vertical one.
	EXPECT_EQ(data.encodeTotalFrames, 6000u);
	EXPECT_EQ(data.encodeSkippedFramesV, 40u);
	EXPECT_DOUBLE_EQ(data.encodeSkippedPercentV, 10.0);
}

class StatisticsPanelEngineTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		// Tells TearDown() that there is an engine to shut down, since it also runs when the
		// assertion above fails.
		engine = true;
		ASSERT_TRUE(vto::test::resetVideo(320, 180));
		vto::test::registerRawTestOutput();
		frame = new VTOMainView;
		window = new VTOBasic(frame);
	}
	void TearDown() override
	{
		// The window and its panel read the outputs, so they go first. After a failed SetUp() the
		// pointer is null and the delete does nothing.
		delete frame.data();
		// Each output is taken out of both sets, whichever one it was published in, and stopped
		// only then, so that no set still offers a stopped output. The engine goes down last, as
		// the outputs belong to it.
		for (OBSOutputAutoRelease *output : {&horizontal, &vertical}) {
			horizontal_output_set().Remove(*output);
			vertical_output_set().Remove(*output);
			vto::test::stopRawTestOutput(*output);
		}
		if (engine) {
			vto_set_dual_output_on(false);
			vto::test::shutdownEngine();
		}
	}
	// Two ticks far enough apart for a rate.
	void tick(VTOBasicStatusData &data)
	{
		// The first call only supplies the reading that the second is compared with. Waiting for
		// three rendered frames puts real time between them: at 30 frames per second that is 100
		// ms, while VTOOutputRow::update() gives no rate under 10 ms.
		VTOBasicStatusPanel::completeStatusData(data, window->getStatusPanel());
		const uint32_t before = uint32_t(obs_get_total_frames());
		vto::test::waitUntil([&] { return obs_get_total_frames() >= before + 3; }, 5s);
		VTOBasicStatusPanel::completeStatusData(data, window->getStatusPanel());
	}

	bool engine = false;
	QPointer<VTOMainView> frame;
	// Not deleted on its own; TearDown() deletes only the frame it was made with.
	VTOBasic *window = nullptr;
	OBSOutputAutoRelease horizontal;
	OBSOutputAutoRelease vertical;
};

TEST_F(StatisticsPanelEngineTest, TheVerticalFiguresFollowTheirOutputAndGoToZeroWithoutDualOutput)
{
	// The vertical canvas is the 320 by 180 main one turned on its side.
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	ASSERT_NE(vto::test::startRawTestOutput(horizontal, "panel horizontal"), nullptr);
	ASSERT_NE(vto::test::startRawTestOutput(vertical, "panel vertical"), nullptr);
	// The panel is never handed the outputs directly. It finds them through these two sets, so
	// they have to be published before the first tick.
	horizontal_output_set().Publish(OutputSlot::Stream, horizontal);
	vertical_output_set().Publish(OutputSlot::Stream, vertical);
	window->toggleStatusPanel(1);

	VTOBasicStatusData data;
	tick(data);
	EXPECT_GT(data.streamOutputFps, 0.0);
	EXPECT_GT(data.streamOutputFpsV, 0.0);
	EXPECT_GT(data.encodeTotalFrames, 0u);
	EXPECT_EQ(data.streamLatency.totalAvgNs, 0u) << "libobs 29 measures none";
	EXPECT_TRUE(window->getStatusPanel()->valueText("networkFramedropV").endsWith("(0.0%)"));
	EXPECT_TRUE(window->getStatusPanel()->findChild<QWidget *>("streamBitrateV")->property("active").toBool());

	// What a tick left while dual output was on.
	data.streamOutputFpsV = data.streamSendTimeMsV = data.encodeSkippedPercentV = 1.0;
	// Planted by hand because several figures, such as the dropped frames, may be 0 anyway. A
	// field that is merely left alone would then pass unnoticed.
	data.encodeTotalFramesV = data.encodeSkippedFramesV = 1;
	data.streamDropPercentV = data.streamKbpsV = 1.0;
	data.streamTotalFramesV = data.streamDroppedFramesV = 1;
	data.streamMegabytesV = 1;
	data.streamLatencyV = {1, 1, 1, 1, 1};
	// One pass after the switch must be enough to clear the figures, although the vertical output
	// is still published and was not stopped.
	vto_set_dual_output_on(false);
	VTOBasicStatusPanel::completeStatusData(data, window->getStatusPanel());
	// Every figure is turned into a double, so that one loop can compare them all and name the one
	// that failed. A new vertical figure needs a row here and a planted value above.
	const struct {
		const char *name;
		double value;
	} members[] = {
		{"streamOutputFpsV", data.streamOutputFpsV},
		{"streamSendTimeMsV", data.streamSendTimeMsV},
		{"encodeSkippedPercentV", data.encodeSkippedPercentV},
		{"encodeTotalFramesV", double(data.encodeTotalFramesV)},
		{"encodeSkippedFramesV", double(data.encodeSkippedFramesV)},
		{"streamDropPercentV", data.streamDropPercentV},
		{"streamTotalFramesV", double(data.streamTotalFramesV)},
		{"streamDroppedFramesV", double(data.streamDroppedFramesV)},
		{"streamMegabytesV", double(data.streamMegabytesV)},
		{"streamKbpsV", data.streamKbpsV},
		{"streamLatencyV.encoderAvgNs", double(data.streamLatencyV.encoderAvgNs)},
		{"streamLatencyV.interleaveAvgNs", double(data.streamLatencyV.interleaveAvgNs)},
		{"streamLatencyV.queueAvgNs", double(data.streamLatencyV.queueAvgNs)},
		{"streamLatencyV.sendAvgNs", double(data.streamLatencyV.sendAvgNs)},
		{"streamLatencyV.totalAvgNs", double(data.streamLatencyV.totalAvgNs)},
	};
	for (const auto &m : members)
		EXPECT_EQ(m.value, 0.0) << m.name;
	// The stored baseline must be cleared too, or the next vertical run would be counted from the
	// old one.
	EXPECT_EQ(frame_counter_baseline().encodedV, 0u);
	EXPECT_GT(data.streamOutputFps + double(data.encodeTotalFrames), 0.0) << "the main figures stay";
}

} // namespace
} // namespace statistics_panel_test
