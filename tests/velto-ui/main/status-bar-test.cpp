// The status bar: its CPU tick and the machine's share, the GPU figures, the
// button frames, the drop-state dot, the timers it relays to and the go-live
// buttons' place in the frame.

#include "VTOPerformance/VTOPerformance.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "frontend-api/RUZOriravAPI.h"
#include "main/VTOBasic.h"
#include "main/VTOBasicStatusBar.h"
#include "main/VTOBasicStatusBarButtonFrame.h"
#include "main/VTOBasicStatusData.h"
#include "main/VTOMainView.h"
#include "main/VTOPreviewTitle.h"

#include <harness/test-env.h>
#include <host-api/frontend-events.h>

#include <gtest/gtest.h>

#include <array>

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWindow>

#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct StatusBarHeard {
	int event;
	QVariantList arguments;
};

void status_bar_event(int event, const QVariantList &arguments, void *param)
{
	static_cast<std::vector<StatusBarHeard> *>(param)->push_back({event, arguments});
}

class StatusBarTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		frame = new VTOMainView;
		window = new VTOBasic(frame);
		window->getApi()->vto_frontend_add_event_callback(status_bar_event, &events);
	}
	void TearDown() override
	{
		VTOBasicStatusBar::perfCounter().injectSnapshot(std::nullopt);
		window->getApi()->vto_frontend_remove_event_callback(status_bar_event, &events);
		delete frame.data();
	}
	VTOBasicStatusBar *bar() const { return frame->bottomStatusBar(); }

	QPointer<VTOMainView> frame;
	VTOBasic *window = nullptr;
	std::vector<StatusBarHeard> events;
};

TEST_F(StatusBarTest, TheFirstTickShowsTheProgramsUseAndRaisesOneStatus)
{
	EXPECT_EQ(bar()->cpuUsageText(), "CPU 0% (Total 0%)");
	bar()->UpdateCPUUsage();
	EXPECT_TRUE(QRegularExpression("^CPU \\d+\\.\\d%$").match(bar()->cpuUsageText()).hasMatch())
		<< bar()->cpuUsageText().toStdString();
	ASSERT_EQ(events.size(), 1u);
	EXPECT_EQ(events[0].event, VTO_FRONTEND_EVENT_STATUS_CPU);
	ASSERT_EQ(events[0].arguments.size(), 1);
	ASSERT_TRUE(events[0].arguments[0].canConvert<VeltoStatus>());
	const auto status = events[0].arguments[0].value<VeltoStatus>();
	EXPECT_EQ(QString::number(status.cpuUsageVelto, 'f', 1), bar()->cpuUsageText().mid(4).chopped(1));
	EXPECT_EQ(status.cpuUsageTotal, bar()->statusData().cpuUsageTotal);
	EXPECT_EQ(status.kbps, 0.0);
	EXPECT_EQ(status.droppedFrames, 0);
}

// Fault: the total was the program's own share.
TEST_F(StatusBarTest, TheTotalIsTheWholeMachineBesideABusyProcess)
{
	QProcess busy;
	busy.start("/bin/sh", {"-c", "while :; do :; done"});
	ASSERT_TRUE(busy.waitForStarted(5000));
	const double one_cpu = 100.0 / std::max(1u, std::thread::hardware_concurrency());
	bar()->UpdateCPUUsage();
	const bool seen = vto::test::waitUntil(
		[&] {
			bar()->UpdateCPUUsage();
			const VTOBasicStatusData &data = bar()->statusData();
			return data.cpuUsageTotal >= one_cpu * 0.6 && data.cpuUsageTotal > data.cpuUsageVelto;
		},
		5s);
	busy.kill();
	busy.waitForFinished(5000);
	EXPECT_TRUE(seen) << "total " << bar()->statusData().cpuUsageTotal << ", own "
			  << bar()->statusData().cpuUsageVelto;
}

TEST(MachineCpu, AStatLineGivesBusyAndTotal)
{
	uint64_t busy = 0, total = 0;
	ASSERT_TRUE(VTOPerf::MachineCpuUsage::parseLine("cpu  100 5 45 800 50 0 0 0 0 0", busy, total));
	EXPECT_EQ(total, 1000u);
	EXPECT_EQ(busy, 150u);
	EXPECT_FALSE(VTOPerf::MachineCpuUsage::parseLine("cpu0 1 2 3 4", busy, total)) << "one core's line";
	EXPECT_FALSE(VTOPerf::MachineCpuUsage::parseLine("cpu 1 2", busy, total));
}

// A snapshot whose process tree and cards use the engines by the given
// percentages (in GpuEngineType order).
VTOPerf::PerfSnapshot gpu_snapshot(const std::array<double, 5> &tree, const std::vector<std::array<double, 5>> &cards)
{
	const auto list = [](const std::array<double, 5> &values) {
		double percent[VTOPerf::k_gpu_engine_types];
		std::copy(values.begin(), values.end(), percent);
		return VTOPerf::engine_list(percent);
	};
	VTOPerf::PerfSnapshot snapshot;
	snapshot.engines = list(tree);
	for (const std::array<double, 5> &card : cards) {
		VTOPerf::GpuAdapterInfo adapter;
		adapter.engines = list(card);
		snapshot.adapters.push_back(adapter);
	}
	return snapshot;
}

TEST(GpuFigures, TheTreesBusiestEngineAndEveryCardsUseOfIt)
{
	const struct {
		const char *name;
		std::array<double, 5> tree;
		std::vector<std::array<double, 5>> cards;
		double velto;
		double total;
	} table[] = {
		{"all zero: engine 0", {}, {{30, 90, 0, 0, 0}, {40, 0, 0, 0, 0}}, 0, 70},
		{"capped", {10, 0, 0, 0, 0}, {{60, 0, 0, 0, 0}, {70, 0, 0, 0, 0}}, 10, 100},
		{"busiest engine", {5, 0, 20, 0, 20}, {{50, 0, 20, 0, 1}, {0, 0, 15, 0, 0}}, 20, 35},
		{"no card", {0, 3, 0, 0, 0}, {}, 3, 0},
	};
	for (const auto &c : table) {
		SCOPED_TRACE(c.name);
		const VTOPerf::GpuFigures figures = VTOPerf::gpu_figures(gpu_snapshot(c.tree, c.cards));
		EXPECT_DOUBLE_EQ(figures.velto, c.velto);
		EXPECT_DOUBLE_EQ(figures.total, c.total);
	}
}

TEST_F(StatusBarTest, TheTickTakesTheGpuSnapshotAndKeepsTheFiguresWithoutOne)
{
	VTOBasicStatusBar::perfCounter().injectSnapshot(
		gpu_snapshot({0, 0, 12.5, 0, 0}, {{0, 0, 12, 0, 0}, {0, 0, 30, 0, 0}}));
	bar()->UpdateCPUUsage();
	EXPECT_DOUBLE_EQ(bar()->statusData().gpuUsageVelto, 12.5);
	EXPECT_DOUBLE_EQ(bar()->statusData().gpuUsageTotal, 42);
	EXPECT_EQ(bar()->gpuUsageText(), "GPU 12.5%");

	VTOBasicStatusBar::perfCounter().injectSnapshot(std::nullopt);
	bar()->UpdateCPUUsage();
	EXPECT_DOUBLE_EQ(bar()->statusData().gpuUsageTotal, 42) << "no snapshot keeps the last figures";
	EXPECT_EQ(bar()->gpuUsageText(), "GPU 12.5%");
}

TEST(DropState, TheDotsColourFollowsTheCongestion)
{
	const struct {
		float congestion;
		QColor colour;
	} table[] = {
		{0.0f, QColor(0, 255, 0)},    {0.00005f, QColor(0, 255, 0)}, {1.0f, QColor(255, 0, 0)},
		{0.25f, QColor(127, 255, 0)}, {0.5f, QColor(255, 255, 0)},   {0.75f, QColor(255, 127, 0)},
	};
	for (const auto &c : table)
		EXPECT_EQ(VTOBasicStatusBarFrameDropState::congestionColour(c.congestion), c.colour) << c.congestion;

	vto::test::app();
	VTOBasicStatusBarFrameDropState dot;
	EXPECT_EQ(dot.stateColor(), QColor(1, 203, 6, 255));
	dot.resize(10, 10);
	dot.setStateColor(QColor(255, 0, 0));
	QImage image(10, 10, QImage::Format_ARGB32);
	image.fill(Qt::transparent);
	dot.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
	EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 0, 0));
	EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "a round dot";
}

void status_bar_mouse(QWidget *widget, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held)
{
	QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, held, Qt::NoModifier);
	QCoreApplication::sendEvent(widget, &event);
}

TEST(ButtonFrame, AClickIsALeftPressAndReleaseInside)
{
	vto::test::app();
	const struct {
		const char *name;
		bool enabled;
		Qt::MouseButton button;
		std::vector<QPoint> moves;
		QPoint release;
		int clicks;
	} table[] = {
		{"inside", true, Qt::LeftButton, {}, {10, 10}, 1},
		{"dragged out", true, Qt::LeftButton, {{200, 200}}, {200, 200}, 0},
		{"out and back", true, Qt::LeftButton, {{200, 200}, {12, 12}}, {12, 12}, 1},
		{"right button", true, Qt::RightButton, {}, {10, 10}, 0},
		{"disabled", false, Qt::LeftButton, {}, {10, 10}, 0},
	};
	for (const auto &c : table) {
		SCOPED_TRACE(c.name);
		VTOBasicStatusBarButtonFrame button;
		auto *label = new QLabel("x", &button);
		button.resize(50, 30);
		button.setEnabled(c.enabled);
		QSignalSpy clicked(&button, &VTOBasicStatusBarButtonFrame::clicked);
		status_bar_mouse(&button, QEvent::MouseButtonPress, {10, 10}, c.button, c.button);
		if (c.button == Qt::LeftButton && c.enabled) {
			EXPECT_EQ(button.property("state").toString(), "pressed");
			EXPECT_EQ(label->property("state").toString(), "pressed") << "the labels follow";
		} else {
			EXPECT_TRUE(button.property("state").toString().isEmpty());
		}
		for (QPoint at : c.moves)
			status_bar_mouse(&button, QEvent::MouseMove, at, Qt::NoButton, c.button);
		status_bar_mouse(&button, QEvent::MouseButtonRelease, c.release, c.button, Qt::NoButton);
		EXPECT_EQ(clicked.count(), c.clicks);
		EXPECT_TRUE(button.property("state").toString().isEmpty());
	}
}

TEST_F(StatusBarTest, TheBarsTimersFollowTheQueuedStatesAndAnswerTheController)
{
	EXPECT_FALSE(bar()->isLiveState());
	bar()->OnRecordStatus(true);
	EXPECT_FALSE(bar()->isRecordState()) << "queued";
	ASSERT_TRUE(vto::test::waitUntil([&] { return bar()->isRecordState(); }, 2s));
	bar()->OnLiveStatus(true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return bar()->isLiveState(); }, 2s));
	const qint64 now = QDateTime::currentSecsSinceEpoch();
	EXPECT_LE(std::abs(window->getStartTimeStamp() - now), 2);
	VTOTimerDisplay *record = bar()->liveLabel()->recordTimer();
	for (int i = 0; i < 7; ++i) {
		QTimerEvent tick(record->tickTimerId());
		QCoreApplication::sendEvent(record, &tick);
	}
	EXPECT_EQ(window->getRecordSeconds(), 3);
	EXPECT_EQ(count_if(events.begin(), events.end(),
			   [](const StatusBarHeard &h) { return h.event == VTO_FRONTEND_EVENT_LIVE_TIMER_STARTED; }),
		  1);
	bar()->setRecordPaused(true);
	EXPECT_TRUE(bar()->isRecordPaused());
	bar()->OnRecordStatus(false);
	bar()->OnLiveStatus(false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !bar()->isLiveState() && !bar()->isRecordState(); }, 2s));
	EXPECT_FALSE(bar()->isRecordPaused());
	EXPECT_EQ(window->getRecordSeconds(), 0);
}

TEST_F(StatusBarTest, TheEncodingTextsAndTheArrowFollowTheirSetters)
{
	bar()->setEncodingResolution(1920, 1080);
	EXPECT_EQ(bar()->encodingResolutionText(), "1920x1080");
	EXPECT_FALSE(bar()->statsArrow()->property("open").toBool());
	bar()->setStatsOpen(true);
	EXPECT_TRUE(bar()->statsArrow()->property("open").toBool());

	// Going live pending turns the encoding button off.
	emit frame->onGolivePending(true);
	EXPECT_FALSE(bar()->encodingButton()->isEnabled());
	emit frame->onGolivePending(false);
	EXPECT_TRUE(bar()->encodingButton()->isEnabled());
}

// A parent clips its children: each widget from the button up to the frame
// must hold the button's whole rectangle, or its edge is not drawn.
TEST_F(StatusBarTest, TheGoLiveButtonsShowWholeAtTheBottomOfAnyFrame)
{
	for (const QSize size : {frame->minimumSize(), QSize(1366, 768), QSize(1920, 1080)}) {
		SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
		frame->resize(size);
		frame->show();
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return frame->windowHandle() && frame->windowHandle()->isExposed(); }, 10s));
		QCoreApplication::processEvents();
		ASSERT_EQ(frame->size(), size);
		for (const char *name : {"GoLiveShift", "Record"}) {
			SCOPED_TRACE(name);
			auto *button = bar()->goLivePanel()->findChild<QPushButton *>(QString::fromLatin1(name));
			ASSERT_NE(button, nullptr);
			EXPECT_EQ(button->size(), QSize(122, 32));
			const QRect inFrame(button->mapTo(frame, QPoint(0, 0)), button->size());
			EXPECT_TRUE(frame->rect().contains(inFrame)) << inFrame.bottom() << " in " << frame->height();
			for (QWidget *w = button->parentWidget(); w != frame; w = w->parentWidget()) {
				const QRect held(w->mapTo(frame, QPoint(0, 0)), w->size());
				EXPECT_TRUE(held.contains(inFrame))
					<< w->objectName().toStdString() << " ends at " << held.bottom()
					<< ", the button at " << inFrame.bottom();
			}
		}
	}
}

} // namespace
