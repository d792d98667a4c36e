// The virtual camera's view against the camera's runs. An output type of the
// test, registered as "virtualcam_output", stands in for the v4l2 loopback
// camera that the CI machine lacks.

#include "outputs-fixture.hpp"

#include <harness/test-env.h>

#include <obs-output.h>

#include <QCoreApplication>

#include <atomic>

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

// What the stand-in camera saw.
struct CameraLog {
	std::atomic<int> frames{0};
	std::atomic<int> deactivations{0};
	// Whether the handler still had the camera's view when libobs stopped
	// the camera (the stop runs on the thread that asks for it).
	BasicOutputHandler *owner = nullptr;
	int stopsWithView = 0;
	int stopsWithoutView = 0;
};
std::atomic<CameraLog *> camera_log{nullptr};

void *camera_create(obs_data_t *, obs_output_t *output)
{
	return output;
}

bool camera_start(void *data)
{
	auto *output = static_cast<obs_output_t *>(data);
	return obs_output_can_begin_data_capture(output, 0) && obs_output_begin_data_capture(output, 0);
}

void camera_stop(void *data, uint64_t)
{
	CameraLog *log = camera_log;
	if (log && log->owner)
		++(log->owner->virtualCamView ? log->stopsWithView : log->stopsWithoutView);
	obs_output_end_data_capture(static_cast<obs_output_t *>(data));
}

void camera_frame(void *, video_data *)
{
	if (CameraLog *log = camera_log)
		log->frames++;
}

void camera_deactivated(void *, calldata_t *)
{
	if (CameraLog *log = camera_log)
		log->deactivations++;
}

void register_camera_type()
{
	obs_output_info info = {};
	info.id = "virtualcam_output";
	info.flags = OBS_OUTPUT_VIDEO;
	info.get_name = [](void *) { return "Test virtual camera"; };
	info.create = camera_create;
	info.destroy = [](void *) {};
	info.start = camera_start;
	info.stop = camera_stop;
	info.raw_video = camera_frame;
	obs_register_output(&info);
}

class VirtualCamTest : public OutputsEngineTest {
protected:
	void SetUp() override
	{
		OutputsEngineTest::SetUp();
		if (HasFatalFailure())
			return;
		camera_log = &log;
		register_camera_type();
		window->ResetOutputs();
		// ResetOutputs looks for a loopback device; the stand-in needs none.
		window->vcamEnabled = true;
		window->virtualCamConfig.type = VCamOutputKind::SceneOutput;
		window->virtualCamConfig.scene = "outputs test";
		window->OutputHandler()->resetOutputs(false, window.get());
		handler = window->OutputHandler()->horizontalHandler();
		ASSERT_TRUE(handler && handler->virtualCam);
	}

	void TearDown() override
	{
		deactivated.Disconnect();
		if (handler && handler->VirtualCamActive()) {
			handler->StopVirtualCam();
			vto::test::waitUntil([this] { return !handler->VirtualCamActive(); }, 5s);
		}
		OutputsEngineTest::TearDown();
		camera_log = nullptr;
	}

	bool framesArrive(int count)
	{
		const int from = log.frames;
		return vto::test::waitUntil([&] { return log.frames >= from + count; }, 5s);
	}

	// Runs what other threads have queued on the UI thread so far.
	bool drainUiQueue()
	{
		bool reached = false;
		QMetaObject::invokeMethod(
			qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
		return vto::test::waitUntil([&] { return reached; }, 5s);
	}

	CameraLog log;
	BasicOutputHandler *handler = nullptr;
	OBSSignal deactivated;
};

TEST_F(VirtualCamTest, ShutdownStopsTheRunningCameraBeforeItsViewGoes)
{
	ASSERT_TRUE(handler->StartVirtualCam());
	ASSERT_NE(handler->virtualCamView, nullptr);
	ASSERT_TRUE(framesArrive(5));
	ASSERT_TRUE(vto::test::waitUntil([] { return output_activity().virtualCam.load(); }, 5s));

	log.owner = handler;
	window->OutputHandler()->reset(window.get());
	log.owner = nullptr;
	handler = nullptr;

	EXPECT_EQ(log.stopsWithView, 1);
	EXPECT_EQ(log.stopsWithoutView, 0);
	EXPECT_FALSE(output_activity().virtualCam.load()) << "the stop went through its handler";
	EXPECT_EQ(window->outputCount(), 0);
	EXPECT_EQ(window->runningOutputs().checkConsistency(), "");
}

TEST_F(VirtualCamTest, TeardownOfAnEndedRunLeavesTheNextRunItsView)
{
	deactivated.Connect(obs_output_get_signal_handler(handler->virtualCam), "deactivate", camera_deactivated,
			    nullptr);
	ASSERT_TRUE(handler->StartVirtualCam());
	ASSERT_TRUE(framesArrive(5));

	// Restarted before the UI thread has run the first run's teardown.
	handler->StopVirtualCam();
	ASSERT_TRUE(handler->StartVirtualCam());
	ASSERT_EQ(log.deactivations, 1) << "libobs ends a run before it starts the next";
	ASSERT_TRUE(drainUiQueue());

	EXPECT_NE(handler->virtualCamView, nullptr);
	EXPECT_TRUE(handler->VirtualCamActive());
	EXPECT_TRUE(framesArrive(10)) << "the running camera lost its video";

	handler->StopVirtualCam();
	ASSERT_TRUE(vto::test::waitUntil([this] { return log.deactivations == 2; }, 5s));
	EXPECT_TRUE(vto::test::waitUntil([this] { return handler->virtualCamView == nullptr; }, 5s))
		<< "the run that ended last takes its view along";
	EXPECT_EQ(window->outputCount(), 0);
	EXPECT_EQ(window->runningOutputs().checkConsistency(), "");
}

} // namespace
} // namespace outputs_test
