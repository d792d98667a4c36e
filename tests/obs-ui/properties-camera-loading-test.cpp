// A camera's properties come from the getter thread: the loading tip, the
// device time-out, stale and unclaimed answers, and a hung build at exit.

#include "properties-view-fixture.hpp"

#include "common/VTOClock.h"
#include "main/VTOGetPropertiesThread.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libjournal/journal.h>

#include <QComboBox>
#include <QDialog>
#include <QVBoxLayout>

#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// "main/main-frame" log lines.
class FrameLog {
public:
	// The handler is given this object as its parameter, so the object must stay where it is until
	// the destructor resets the handler; otherwise a later log line would be written into freed
	// memory.
	FrameLog() { vto_set_log_handler(&FrameLog::handle, this); }
	~FrameLog() { vto_reset_log_handler(); }
	// Counts whole-line matches, not substrings, so an expected text must include its quotes and
	// final full stop.
	int count(const std::string &line) const
	{
		std::lock_guard lock(mutex);
		return int(std::count(lines.begin(), lines.end(), line));
	}

private:
	static bool handle(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *,
			   int, const char *message, void *param)
	{
		auto *self = static_cast<FrameLog *>(param);
		if (module && std::string(module) == "main/main-frame") {
			// The same lock guards count(), so a line may be logged on another thread while the
			// test thread is counting.
			std::lock_guard lock(self->mutex);
			self->lines.emplace_back(message ? message : "");
		}
		return true;
	}
	mutable std::mutex mutex;
	std::vector<std::string> lines;
};

class CameraLoadingTest : public obsui_test::ViewTest {
protected:
	// The order matters. Ending the hang first lets a stuck build return; the views go before the
	// cameras because each view holds a bare pointer to its source; the clock and settings are
	// reset only after the last answer has been delivered.
	void TearDown() override
	{
		setCamera(0, false, false);
		views.clear();
		holder.reset();
		cameras.clear();
		// The getter's last answer, still queued to this thread, holds the
		// source until it is delivered.
		vto::test::waitUntil(
			[] {
				// The lookup adds a reference of its own, which the auto-release type drops on
				// return, so polling does not keep the source alive.
				OBSSourceAutoRelease left = obs_get_source_by_name("camera");
				return !left;
			},
			5s);
		vto::clock::resetForTesting();
		vto::settings::useFile({});
		obsui_test::ViewTest::TearDown();
	}
	void setCamera(int delayMs, bool hang, bool null)
	{
		// The symbol is found by name in the loaded plugin and the cast is unchecked, so this
		// parameter list and the plugin's must change together.
		reinterpret_cast<void (*)(int, bool, bool)>(dlsym(plugin, "vpt_set_camera"))(delayMs, hang, null);
	}
	int cameraBuilds() { return reinterpret_cast<int (*)()>(dlsym(plugin, "vpt_camera_builds"))(); }

	// Creates a fresh camera source and a view on it. With a parent, which must already have a
	// layout, Qt owns the view and deletes it with the parent; without one, the views member owns
	// it.
	VTOPropertiesView *cameraView(QWidget *parent = nullptr)
	{
		OBSDataAutoRelease initial = obs_data_create();
		// The device name set here is the one the time-out warning quotes.
		obs_data_set_string(initial, "device_id", "/dev/video-hung");
		cameras.emplace_back(obs_source_create("v4l2_input", "camera", initial, nullptr));
		OBSDataAutoRelease settings = obs_source_get_settings(cameras.back());
		auto *v = new VTOPropertiesView(
			settings.Get(), reinterpret_cast<obs_object_t *>(cameras.back().Get()),
			[](void *o) { return obs_source_properties(static_cast<obs_source_t *>(o)); }, nullptr,
			[](void *o, obs_data_t *data) { obs_source_update(static_cast<obs_source_t *>(o), data); });
		if (parent) {
			v->setParent(parent);
			parent->layout()->addWidget(v);
		} else {
			views.emplace_back(v);
		}
		return v;
	}
	// A missing tip is not enough, since a null answer also ends it; the form must hold a combo
	// box built from the list.
	static bool loaded(VTOPropertiesView *v)
	{
		return !v->LoadingTip() && v->Container() && v->Container()->findChild<QComboBox *>();
	}

	// Members are destroyed in reverse order, so with the sources declared first they outlive the
	// views and the dialog.
	std::vector<OBSSourceAutoRelease> cameras;
	std::vector<std::unique_ptr<VTOPropertiesView>> views;
	std::unique_ptr<QDialog> holder;
};

TEST_F(CameraLoadingTest, ASlowBuildLoadsBehindTheLoadingTip)
{
	// A delay of one second leaves ample time to see the tip and the null list before the answer
	// can arrive.
	setCamera(1000, false, false);
	VTOPropertiesView *v = cameraView();
	// The list is not built on this thread: the tip is up at once.
	ASSERT_NE(v->LoadingTip(), nullptr);
	EXPECT_EQ(v->GetProperties(), nullptr);
	ASSERT_TRUE(vto::test::waitUntil([&] { return loaded(v); }, 10s));
	EXPECT_NE(v->GetProperties(), nullptr);
	// Once the answer is in, no timer child may remain that could still report a time-out.
	EXPECT_EQ(v->findChildren<QTimer *>().size(), 0);
}

TEST_F(CameraLoadingTest, AHungDeviceIsReportedAndItsWindowCloses)
{
	// A second of the ten is a hundredth: the limit and the poll come quickly.
	vto::clock::setSpeedForTesting(10);
	// Filled by the alert handler, which answers Ok without showing a dialog; a non-empty text is
	// the sign that the time-out was reported.
	QString message;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		message = request.message;
		return int(QDialogButtonBox::Ok);
	});
	setCamera(0, true, false);
	// Both counters run for the whole process, so the test compares against their values at the
	// start instead of zero.
	const int unclaimedBefore = VTOPropertiesOwner::unclaimedDestroyedCount();
	const int buildsBefore = cameraBuilds();
	FrameLog warnings;
	holder = std::make_unique<QDialog>();
	holder->setLayout(new QVBoxLayout);
	// The dialog owns this view, hence a guarded pointer that turns null when the dialog deletes
	// it.
	QPointer<VTOPropertiesView> v = cameraView(holder.get());
	holder->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !message.isEmpty(); }, 10s));
	EXPECT_EQ(warnings.count("Enumerate device '/dev/video-hung' timeout."), 1);
	EXPECT_EQ(cameraBuilds(), buildsBefore + 1);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !holder->isVisible(); }, 5s));
	// The build comes back after all: nobody takes it, and it is freed.
	holder.reset();
	// The hang ends only after the dialog and its view are gone, so the returning list has no
	// taker and must raise the unclaimed count by one.
	setCamera(0, false, false);
	const bool freed = vto::test::waitUntil(
		[&] { return VTOPropertiesOwner::unclaimedDestroyedCount() == unclaimedBefore + 1; }, 10s);
	ASSERT_TRUE(freed);
}

TEST_F(CameraLoadingTest, TwoViewsTakeOnlyTheirOwnAnswers)
{
	setCamera(50, false, false);
	const int unclaimedBefore = VTOPropertiesOwner::unclaimedDestroyedCount();
	VTOPropertiesView *first = cameraView();
	VTOPropertiesView *second = cameraView();
	ASSERT_TRUE(vto::test::waitUntil([&] { return loaded(first) && loaded(second); }, 10s));
	// Different list pointers show that neither view took the other's answer.
	EXPECT_NE(first->GetProperties(), second->GetProperties());
	// Each answer reached both views and was claimed once, by its own.
	drain();
	EXPECT_EQ(VTOPropertiesOwner::unclaimedDestroyedCount(), unclaimedBefore);
}

TEST_F(CameraLoadingTest, ALateAnswerOfAClosedViewIsNoOneElsesAndIsFreed)
{
	setCamera(0, true, false);
	const int unclaimedBefore = VTOPropertiesOwner::unclaimedDestroyedCount();
	const int buildsBefore = cameraBuilds();
	cameraView();
	// Waiting until the build has begun makes sure the view is closed during a hung build and not
	// before its request was picked up.
	ASSERT_TRUE(vto::test::waitUntil([&] { return cameraBuilds() == buildsBefore + 1; }, 5s));
	// Gone while its build hangs; a new view (often at the same address) asks too.
	views.clear();
	VTOPropertiesView *later = cameraView();
	setCamera(0, false, false);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return VTOPropertiesOwner::unclaimedDestroyedCount() == unclaimedBefore + 1; }, 10s));
	ASSERT_TRUE(vto::test::waitUntil([&] { return loaded(later); }, 10s));
	// Still one: the first view's answer was freed, and the second view claimed its own.
	EXPECT_EQ(VTOPropertiesOwner::unclaimedDestroyedCount(), unclaimedBefore + 1);
}

TEST_F(CameraLoadingTest, ANullAnswerEndsTheWaitAndTheFormStays)
{
	setCamera(0, false, true);
	VTOPropertiesView *v = cameraView();
	ASSERT_NE(v->LoadingTip(), nullptr);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !v->LoadingTip(); }, 10s));
	drain();
	// The wait has ended, but there is still no list, because null was the answer.
	EXPECT_EQ(v->GetProperties(), nullptr);
	EXPECT_EQ(v->findChildren<QTimer *>().size(), 0);
}

TEST_F(CameraLoadingTest, AListHandedToAViewWithoutAReloadIsFreed)
{
	// Declared outside the block so that the destroy callback has a live flag to write to, even if
	// it ran as late as the view's destructor.
	bool destroyed = false;
	{
		VTOPropertiesView plain(nullptr, static_cast<void *>(nullptr), nullptr, nullptr, nullptr);
		obs_properties_t *props = obs_properties_create();
		// libobs runs this callback when the list is destroyed, which makes the freeing visible.
		obs_properties_set_param(props, &destroyed, [](void *flag) { *static_cast<bool *>(flag) = true; });
		plain.ResetProperties(props);
		EXPECT_TRUE(destroyed);
	}
	EXPECT_TRUE(destroyed);
}

TEST_F(CameraLoadingTest, StoppingPastTheBoundLeavesAHungThreadRunning)
{
	setCamera(0, true, false);
	const int buildsBefore = cameraBuilds();
	VTOGetPropertiesThread *thread = VTOGetPropertiesThread::instance();
	int answers = 0;
	QObject::connect(thread, &VTOGetPropertiesThread::OnProperties, view.get() ? (QObject *)view.get() : qApp,
			 [&](const PropertiesParam_t &) { ++answers; });
	OBSDataAutoRelease initial = obs_data_create();
	cameras.emplace_back(obs_source_create("v4l2_input", "camera", initial, nullptr));
	// OBSSource takes its own reference for the request, apart from the one kept in cameras.
	thread->GetPropertiesBySource(OBSSource(cameras.back().Get()), VTOGetPropertiesThread::NewRequestId());
	ASSERT_TRUE(vto::test::waitUntil([&] { return cameraBuilds() == buildsBefore + 1; }, 5s));

	// 15 s are 150 ms here.
	vto::clock::setSpeedForTesting(100);
	// The build is still hung here, so the wait inside runs to its bound and the thread is given
	// up instead of joined.
	VTOGetPropertiesThread::shutdown();
	EXPECT_TRUE(thread->abandoned());
	EXPECT_TRUE(thread->isRunning());
	// Without a parent, no QObject tree can delete the thread while it still runs.
	EXPECT_EQ(thread->parent(), nullptr);
	// A new getter serves later requests; the old one is not destroyed.
	EXPECT_NE(VTOGetPropertiesThread::instance(), thread);
	VTOGetPropertiesThread::resetForTesting();

	setCamera(0, false, false);
	// Destroying a running QThread aborts the program, so the hang is ended and the thread must
	// finish before the delete below.
	ASSERT_TRUE(vto::test::waitUntil([&] { return thread->isFinished(); }, 10s));
	drain();
	// The abandoned thread's late list is not announced, even after the queue has been drained.
	EXPECT_EQ(answers, 0);
	QObject::disconnect(thread, nullptr, nullptr, nullptr);
	delete thread;
}

} // namespace
} // namespace obsui_test
