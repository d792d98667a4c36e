// What the camera snapshot stands on: the properties thread's requests and
// time limit, the studio's camera type setting, and the screenshot object.

#include "camera-fixture.hpp"

#include "journal-records.hpp"

#include "common/VTOClock.h"
#include "main/VTOGetPropertiesThread.h"
#include "main/process-state.hpp"
#include "screenshot-obj.hpp"

#include <harness/test-env.h>
#include <host-api/settings.h>

#include <obs.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QStandardPaths>

#include <atomic>
#include <map>

namespace camera_test {
namespace {

using namespace std::chrono_literals;

// The answers the thread gave, by request id.
struct PropertiesAnswers {
	// With qApp as the context object, answers emitted on another thread are queued to the main
	// thread, so the map is filled and read on one thread and needs no lock. The object must stay
	// where it is, because the handler holds its address.
	PropertiesAnswers()
	{
		connection = QObject::connect(VTOGetPropertiesThread::instance(), &VTOGetPropertiesThread::OnProperties,
					      qApp, [this](const PropertiesParam_t &param) {
						      // The cases number their own requests from 1001 up, which keeps them
						      // apart from the lower ids used elsewhere.
						      if (param.requestId < 1000)
							      return; // another receiver's
						      // The map takes over the properties and the destructor destroys
						      // them. An answer without properties is stored as null, so it still
						      // counts as an answer.
						      answers[param.requestId] = param.properties;
					      });
	}
	~PropertiesAnswers()
	{
		// Disconnected first, so no late answer reaches a map that is being torn down.
		QObject::disconnect(connection);
		for (auto &[id, props] : answers)
			obs_properties_destroy(props);
	}
	std::map<quint64, obs_properties_t *> answers;
	QMetaObject::Connection connection;
};

QStringList device_ids(obs_properties_t *props)
{
	QStringList ids;
	obs_property_t *list = obs_properties_get(props, "device_id");
	// A missing device_id property makes the list null, which ends the loop at once and gives an
	// empty result.
	for (size_t i = 0; list && i < obs_property_list_item_count(list); ++i)
		ids << QString::fromUtf8(obs_property_list_item_string(list, i));
	return ids;
}

using PropertiesThreadTest = CameraTest;

TEST_F(PropertiesThreadTest, EachAnswerCarriesItsRequestAndAnUnknownTypeGivesNone)
{
	PropertiesAnswers seen;
	VTOGetPropertiesThread::instance()->requestProperties(k_cameraType, 1001);
	VTOGetPropertiesThread::instance()->requestProperties("no_such_type", 1002);
	// Two entries are expected although one type is unknown: request 1002 is answered too, with
	// null.
	ASSERT_TRUE(vto::test::waitUntil([&] { return seen.answers.size() == 2; }, 5s));
	ASSERT_NE(seen.answers[1001], nullptr);
	EXPECT_EQ(device_ids(seen.answers[1001]), QStringList({k_camA, k_camB}));
	EXPECT_EQ(seen.answers[1002], nullptr);
	const auto records = vto::test::journalRecords();
	EXPECT_GE(vto::test::indexOfMessage(records, "Start GetProperties, request id: 1001"), 0);
	// With the start record known to be at 0 or later, this also proves that the end record
	// exists.
	EXPECT_LT(vto::test::indexOfMessage(records, "Start GetProperties, request id: 1001"),
		  vto::test::indexOfMessage(records, "End GetProperties, request id: 1001"));
}

TEST_F(PropertiesThreadTest, ACallPastItsLimitReportsItsTypeUntilItReturns)
{
	vto::clock::setSpeedForTesting(50); // a 100 ms limit
	PropertiesAnswers seen;
	// Blocked before the request goes out, so the listing cannot finish ahead of the limit.
	blockProperties(true);
	VTOGetPropertiesThread *thread = VTOGetPropertiesThread::instance();
	EXPECT_EQ(thread->timedOutSourceType(), "");
	thread->requestProperties(k_cameraType, 1003);
	ASSERT_TRUE(vto::test::waitUntil([&] { return thread->timedOutSourceType() == k_cameraType; }, 5s));
	// Passing the limit only reports the type. The call itself goes on, and its answer still
	// arrives once the block is lifted.
	EXPECT_TRUE(seen.answers.empty());
	blockProperties(false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return seen.answers.count(1003) == 1; }, 5s));
	// By the time the answer is delivered the timed-out type has been cleared again.
	EXPECT_EQ(thread->timedOutSourceType(), "");
	// Only the start of the message is compared, because the time taken differs from run to run.
	EXPECT_GE(vto::test::indexOfMessageStartingWith(vto::test::journalRecords(),
							"GetProperties of 'vto_test_camera' took "),
		  0);
}

// A case that closed the studio stops the process-wide thread; the next
// case (reset between them) must still get its answers.
TEST_F(PropertiesThreadTest, AThreadStoppedByAClosedStudioIsReplacedForTheNextCase)
{
	{
		// Makes sure there is a thread for shutdown to stop.
		VTOGetPropertiesThread::instance();
		VTOGetPropertiesThread::shutdown();
		PropertiesAnswers stopped;
		VTOGetPropertiesThread::instance()->requestProperties(k_cameraType, 1004);
		// Gives an answer that might have been queued the chance to arrive, so the empty map means
		// something.
		QCoreApplication::processEvents();
		EXPECT_TRUE(stopped.answers.empty());
	}

	vto_frontend_reset_for_testing();
	PropertiesAnswers seen;
	// The instance is fetched anew after the reset. A pointer kept from before would still mean
	// the stopped thread.
	VTOGetPropertiesThread::instance()->requestProperties(k_cameraType, 1005);
	ASSERT_TRUE(vto::test::waitUntil([&] { return seen.answers.count(1005) == 1; }, 5s));
	EXPECT_EQ(device_ids(seen.answers[1005]), QStringList({k_camA, k_camB}));
}

TEST_F(PropertiesThreadTest, TheCameraTypeIsASettingWithTheLinuxCameraAsDefault)
{
	EXPECT_EQ(vto::settings::cameraSourceType(), k_cameraType);
	// The file is never written, so the values read below are the defaults.
	vto::settings::useFile(vto::test::makeTempDir("none") + "/absent.ini");
	EXPECT_EQ(vto::settings::cameraSourceType(), "v4l2_input");
	EXPECT_EQ(vto::settings::cameraDeviceProperty(), "device_id");
}

using ScreenshotObjTest = CameraTest;

TEST_F(ScreenshotObjTest, SavesTheSourcesFrameAtItsSizeAsPngInTheVideosFolder)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "device_id", k_camB);
	OBSSourceAutoRelease camera = obs_source_create_private(k_cameraType, "shot camera", settings);
	ASSERT_TRUE(camera);
	// The camera's first frame is in and has been drawn on a few frames: a
	// busy machine may take longer than the shot's next tick to get there.
	ASSERT_TRUE(vto::test::waitUntil([&] { return obs_source_get_width(camera) == 160; }, 10s));
	// Atomic because the engine runs tick callbacks on its graphics thread while this thread reads
	// the count.
	std::atomic<int> ticks{0};
	auto onTick = [](void *param, float) { ++*static_cast<std::atomic<int> *>(param); };
	obs_add_tick_callback(onTick, &ticks);
	// The result is kept and asserted only after the callback is removed. A failing assertion
	// returns at once and would leave the engine holding the address of a local counter.
	const bool ticked = vto::test::waitUntil([&] { return ticks.load() >= 3; }, 10s);
	obs_remove_tick_callback(onTick, &ticks);
	ASSERT_TRUE(ticked);

	QString path;
	bool finished = false;
	// The pointer turns null when the object is deleted, which lets the wait below ask for both
	// the signal and the deletion.
	QPointer<ScreenshotObj> shot = new ScreenshotObj(camera);
	QObject::connect(shot, &ScreenshotObj::Finished, [&](const QString &saved) {
		path = saved;
		finished = true;
	});
	shot->Begin(false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return finished && !shot; }, 10s)) << "the shot deletes itself";

	const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
	EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(videos).absolutePath());
	EXPECT_TRUE(path.endsWith(".png")) << path.toStdString();
	const QImage image(path, "PNG");
	// The video was set to 320x180, so 160x90 shows that the picture has the camera's own size and
	// not the canvas size.
	EXPECT_EQ(image.size(), QSize(160, 90));
	EXPECT_TRUE(allPixelsAre(image, k_colourB)) << qPrintable(image.pixelColor(80, 45).name());
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(),
					    QStringLiteral("Saved screenshot to '%1'").arg(path).toStdString()),
		  0);
}

TEST_F(ScreenshotObjTest, ASourceWithoutPictureOrGoneGivesNoFile)
{
	setBlackDevice(k_camA);
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "device_id", k_camA);
	// The first round keeps a camera that shows only black. The second lets the camera go before
	// the shot begins.
	for (bool release : {false, true}) {
		OBSSourceAutoRelease camera = obs_source_create_private(k_cameraType, "dark camera", settings);
		QPointer<ScreenshotObj> shot = new ScreenshotObj(camera);
		if (release)
			camera = nullptr;
		// An optional tells a shot that finished with an empty path from one that has not finished
		// yet.
		std::optional<QString> path;
		QObject::connect(shot, &ScreenshotObj::Finished, [&](const QString &saved) { path = saved; });
		shot->Begin(false);
		ASSERT_TRUE(vto::test::waitUntil([&] { return path.has_value() && !shot; }, 10s)) << release;
		EXPECT_EQ(*path, "") << release;
	}
	const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
	// Files of every kind count here, so a leftover under another extension would fail the case as
	// well.
	EXPECT_TRUE(QDir(videos).entryList(QDir::Files).isEmpty());
}

} // namespace
} // namespace camera_test
