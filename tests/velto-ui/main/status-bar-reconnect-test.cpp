// The status bar while the stream reconnects: each attempt of libobs' own
// signals shows its number and delay, and the dot says the stream is away
// until it is back or stopped.

#include "install-tree.hpp"
#include "main/status-bar-raw-output.hpp"

#include "main/VTOBasic.h"
#include "main/VTOBasicStatusBar.h"
#include "main/VTOBasicStatusBarButtonFrame.h"
#include "main/VTOMainView.h"

#include <harness/engine.h>
#include <harness/test-env.h>

#include "obs-app.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPointer>

#include <obs.hpp>

using namespace std::chrono_literals;

namespace {

class StatusBarReconnectTest : public testing::Test {
protected:
	void SetUp() override
	{
		// The texts the user reads are the shipped ones.
		tree.writeLocale("en-US.ini",
				 vto::test::readFile(vto::test::sourcePath("data/velto-studio/locale/en-US.ini")));
		ASSERT_TRUE(obsui_test::obsApp().InitLocale());
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		engine = true;
		ASSERT_TRUE(vto::test::resetVideo(320, 180));
		vto::test::registerRawTestOutput();
		frame = new VTOMainView;
		window = new VTOBasic(frame);
		ASSERT_NE(vto::test::startRawTestOutput(output, "reconnecting stream"), nullptr);
		bar()->StreamStarted(output);
	}
	void TearDown() override
	{
		if (frame)
			bar()->StreamStopped();
		delete frame.data();
		vto::test::stopRawTestOutput(output);
		if (engine)
			vto::test::shutdownEngine();
	}
	VTOBasicStatusBar *bar() const { return frame->bottomStatusBar(); }
	// As libobs raises them, on the output's own signal handler.
	void raise(const char *signal, int seconds = 0)
	{
		calldata_t data = {};
		calldata_set_ptr(&data, "output", output.Get());
		calldata_set_int(&data, "timeout_sec", seconds);
		signal_handler_signal(obs_output_get_signal_handler(output), signal, &data);
		calldata_free(&data);
		QCoreApplication::processEvents();
	}
	// As drawn at four times the bar's size, where the ring's hole shows.
	QColor dotCentre() const
	{
		auto *dot = bar()->dropStateDot();
		dot->setFixedSize(32, 32);
		QImage image(32, 32, QImage::Format_ARGB32);
		image.fill(Qt::transparent);
		dot->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
		return image.pixelColor(16, 16);
	}

	obsui_test::InstallTree tree;
	bool engine = false;
	OBSOutputAutoRelease output;
	QPointer<VTOMainView> frame;
	VTOBasic *window = nullptr;
};

TEST_F(StatusBarReconnectTest, EveryAttemptShowsItsNumberAndDelayAndTheDotStaysAwayUntilBack)
{
	const struct {
		int seconds;
		const char *shown;
	} attempts[] = {
		{2, "Disconnected. Reconnecting in 2 seconds (attempt 1)"},
		{2, "Disconnected. Reconnecting in 2 seconds (attempt 2)"},
		{4, "Disconnected. Reconnecting in 4 seconds (attempt 3)"},
		{8, "Disconnected. Reconnecting in 8 seconds (attempt 4)"},
		{8, "Disconnected. Reconnecting in 8 seconds (attempt 5)"},
	};
	for (const auto &attempt : attempts) {
		raise("reconnect", attempt.seconds);
		EXPECT_EQ(bar()->currentMessage(), QString::fromUtf8(attempt.shown));
		EXPECT_TRUE(bar()->dropStateDot()->isReconnecting());
		// A filled dot of any congestion colour would be green to red at its centre.
		EXPECT_EQ(dotCentre().alpha(), 0) << attempt.shown;
	}
	// The statistics tick while away keeps the dot as it is.
	bar()->UpdateCPUUsage();
	EXPECT_TRUE(bar()->dropStateDot()->isReconnecting());

	raise("reconnect_success");
	EXPECT_FALSE(bar()->dropStateDot()->isReconnecting());
	EXPECT_EQ(bar()->currentMessage(), QStringLiteral("Reconnected"));
	EXPECT_EQ(dotCentre(), QColor(0, 255, 0));
	EXPECT_EQ(bar()->reconnectCount(), 0);

	// A later series counts from one again.
	raise("reconnect", 2);
	EXPECT_EQ(bar()->currentMessage(), QStringLiteral("Disconnected. Reconnecting in 2 seconds (attempt 1)"));
}

TEST_F(StatusBarReconnectTest, AStopWhileReconnectingClearsTheNoticeAndTheDot)
{
	raise("reconnect", 2);
	ASSERT_TRUE(bar()->dropStateDot()->isReconnecting());
	bar()->StreamStopped();
	EXPECT_FALSE(bar()->dropStateDot()->isReconnecting());
	EXPECT_TRUE(bar()->currentMessage().isEmpty());
	// The stopped output's signals no longer reach the bar.
	raise("reconnect", 2);
	EXPECT_TRUE(bar()->currentMessage().isEmpty());
}

} // namespace
