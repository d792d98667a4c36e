// The camera snapshot dialog on the real engine with the test camera: the
// device list, sharing a scene's camera, the frame check, the countdown and
// the saved picture, cancelling, and a device listing that hangs.

#include "camera-fixture.hpp"

#include "journal-records.hpp"

#include "VTOPlatformApi/VTOTakeCameraSnapshot.h"
#include "common/VTOClock.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <libwidgetkit/VTOComboBox.h>

#include <obs.hpp>

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTimer>

namespace camera_test {
namespace {

using namespace std::chrono_literals;

// Runs the dialog with the test clock sped up. The helpers find its widgets by object name, so
// renaming a widget in the dialog makes them return null.
class SnapshotTest : public CameraTest {
protected:
	void SetUp() override
	{
		CameraTest::SetUp();
		// A failed assertion in the base SetUp only returns from that function, so it has to be
		// checked here before going on.
		if (HasFatalFailure())
			return;
		vto::clock::setSpeedForTesting(10);
	}

	static VTOComboBox *list(VTOTakeCameraSnapshot &dialog)
	{
		return dialog.findChild<VTOComboBox *>("cameraList");
	}
	static QPushButton *button(VTOTakeCameraSnapshot &dialog, const char *name)
	{
		return dialog.findChild<QPushButton *>(name);
	}
	// Shows the dialog and waits for its first camera switch to end.
	static bool openAndSwitch(VTOTakeCameraSnapshot &dialog)
	{
		bool switched = false;
		QObject::connect(&dialog, &VTOTakeCameraSnapshot::switchFinished, [&] { switched = true; });
		dialog.show();
		return vto::test::waitUntil([&] { return switched; }, 10s);
	}
	static QString deviceOf(obs_source_t *source)
	{
		// The engine hands out a new reference to the settings, which is released on return. The
		// device id is copied into the QString before that.
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		return QString::fromUtf8(obs_data_get_string(settings, "device_id"));
	}
	static QStringList videosFiles()
	{
		return QDir(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)).entryList(QDir::Files);
	}
};

TEST_F(SnapshotTest, TheCallersDeviceIsPreselectedElseTheFirst)
{
	struct Case {
		const char *callerId;
		int index;
		const char *device;
	};
	// The device known to the module is found at index 1. The empty id and the unplugged one match
	// no entry, so both fall back to index 0, which is the first camera.
	for (const Case &c : {Case{k_camB, 1, k_camB}, Case{"", 0, k_camA}, Case{"cam-unplugged", 0, k_camA}}) {
		// The dialog writes the chosen device back into this string, also after construction, so
		// the string is declared first and outlives it.
		QString cameraId = c.callerId;
		VTOTakeCameraSnapshot dialog(cameraId);
		ASSERT_TRUE(openAndSwitch(dialog)) << c.callerId;
		VTOComboBox *cameras = list(dialog);
		ASSERT_EQ(cameras->count(), 2);
		EXPECT_EQ(cameras->itemText(0), "Test Camera A");
		EXPECT_EQ(cameras->itemText(1), "Test Camera B");
		EXPECT_EQ(cameras->currentIndex(), c.index) << c.callerId;
		ASSERT_TRUE(dialog.cameraSource()) << c.callerId;
		EXPECT_EQ(deviceOf(dialog.cameraSource()), c.device) << c.callerId;
		EXPECT_EQ(cameraId, c.device) << "written back for " << c.callerId;
		EXPECT_TRUE(cameras->isEnabled());
		EXPECT_TRUE(button(dialog, "okButton")->isEnabled());
		EXPECT_FALSE(dialog.isUninitMaskVisible());
		EXPECT_FALSE(button(dialog, "cameraSettingButton")->isVisible()) << "v4l2 has no settings window";
	}
}

TEST_F(SnapshotTest, ChoosingAnotherDeviceSwitchesThePreviewAndWritesItsId)
{
	QString cameraId;
	VTOTakeCameraSnapshot dialog(cameraId);
	ASSERT_TRUE(openAndSwitch(dialog));
	// The first switch is already over, so this flag can only be set by the one that the new index
	// starts.
	bool switched = false;
	QObject::connect(&dialog, &VTOTakeCameraSnapshot::switchFinished, [&] { switched = true; });
	list(dialog)->setCurrentIndex(1);
	ASSERT_TRUE(vto::test::waitUntil([&] { return switched; }, 10s));
	EXPECT_EQ(deviceOf(dialog.cameraSource()), k_camB);
	EXPECT_EQ(cameraId, k_camB);
	// One source for the preselected camera and one for the chosen camera make 2.
	EXPECT_EQ(createdCount(), 2) << "the first camera's source was let go, not reused";
}

TEST_F(SnapshotTest, ACameraAScenShowsIsSharedNotOpenedAgain)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "device_id", k_camB);
	OBSSourceAutoRelease camera = obs_source_create(k_cameraType, "scene camera", settings, nullptr);
	OBSSceneAutoRelease scene = obs_scene_create("camera scene");
	obs_scene_add(scene, camera);
	// The scene's camera is the one source so far. The count must still be 1 once the dialog shows
	// the same device.
	ASSERT_EQ(createdCount(), 1);

	QString cameraId = k_camB;
	{
		VTOTakeCameraSnapshot dialog(cameraId);
		ASSERT_TRUE(openAndSwitch(dialog));
		// Comparing the pointers shows that it is the scene's own source, not a second one with
		// equal settings.
		EXPECT_EQ(dialog.cameraSource(), camera.Get());
		EXPECT_EQ(createdCount(), 1);
	}
}

TEST_F(SnapshotTest, TheFrameCheckWaitsThreeSecondsForAPicture)
{
	struct Case {
		const char *what;
		bool black;
		int firstFrameMs;
		bool passes;
	};
	for (const Case &c : {Case{"black for good", true, 0, false}, Case{"first frame at 2.2 s", false, 2200, true},
			      Case{"first frame at once", false, 0, true}}) {
		// Set anew in each round, so the black device of the first round does not carry over into
		// the next two.
		setBlackDevice(c.black ? k_camA : "");
		// The delay is scaled like the dialog's own times. At speed 10 the 2200 ms become 220 ms,
		// still inside a three-second check that shrinks to 300 ms.
		setFirstFrameDelayMs(vto::clock::interval(c.firstFrameMs));
		QString cameraId = k_camA;
		VTOTakeCameraSnapshot dialog(cameraId);
		ASSERT_TRUE(openAndSwitch(dialog)) << c.what;
		// A failed check still ends the switch, so waiting for the switch alone does not tell
		// whether a picture came.
		EXPECT_EQ(dialog.deviceFailed(), !c.passes) << c.what;
		EXPECT_EQ(button(dialog, "okButton")->isEnabled(), c.passes) << c.what;
		EXPECT_EQ(dialog.isUninitMaskVisible(), !c.passes) << c.what;
		if (!c.passes) {
			EXPECT_EQ(dialog.uninitText(), texts.text("TakeCameraSnapshot.DeviceError")) << c.what;
		}
		EXPECT_TRUE(list(dialog)->isEnabled()) << "another camera can be chosen: " << c.what;
	}
}

TEST_F(SnapshotTest, OkCountsDownAndReturnsAPictureOfTheCamera)
{
	vto::clock::setSpeedForTesting(5);
	QString cameraId = k_camB;
	VTOTakeCameraSnapshot dialog(cameraId);
	QList<int> counts;
	// Connected before the snapshot starts, so the first number is not missed.
	QObject::connect(dialog.timerMask(), &VTOTakeCameraSnapshotTakeTimerMask::countChanged,
			 [&](int count) { counts.append(count); });
	bool pressed = false;
	// getSnapshot returns only when the dialog is done, so the click has to come from inside its
	// event loop. The timer fires once that loop runs.
	QTimer::singleShot(0, &dialog, [&] {
		if (!vto::test::waitUntil([&] { return button(dialog, "okButton")->isEnabled(); }, 10s))
			return dialog.reject();
		button(dialog, "okButton")->click();
		pressed = true;
		// Checked straight after the click without waiting, because the button must be off before
		// the user can do anything else.
		EXPECT_FALSE(button(dialog, "cancelButton")->isEnabled()) << "nothing else while counting";
		EXPECT_TRUE(dialog.timerMask()->isVisible());
	});
	const QString path = dialog.getSnapshot();
	ASSERT_TRUE(pressed);
	// The count starts at 3 and its last announced value is 1. No 0 is reported.
	EXPECT_EQ(counts, QList<int>({3, 2, 1}));
	ASSERT_FALSE(path.isEmpty());
	EXPECT_EQ(QFileInfo(path).absolutePath(),
		  QDir(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)).absolutePath());
	const QImage image(path, "PNG");
	EXPECT_EQ(image.size(), QSize(160, 90));
	EXPECT_TRUE(allPixelsAre(image, k_colourB)) << qPrintable(image.pixelColor(80, 45).name());
	EXPECT_FALSE(dialog.timerMask()->isVisible());
}

TEST_F(SnapshotTest, CancelReturnsNothingAndSavesNothing)
{
	QString cameraId = k_camA;
	VTOTakeCameraSnapshot dialog(cameraId);
	// Waits for the OK button first, so the cancel comes when a picture could have been taken.
	QTimer::singleShot(0, &dialog, [&] {
		vto::test::waitUntil([&] { return button(dialog, "okButton")->isEnabled(); }, 10s);
		button(dialog, "cancelButton")->click();
	});
	EXPECT_EQ(dialog.getSnapshot(), "");
	EXPECT_TRUE(videosFiles().isEmpty());
}

TEST_F(SnapshotTest, NoDeviceKeepsEverythingOff)
{
	// Set before the dialog exists, so its first listing already finds nothing.
	setDeviceCount(0);
	QString cameraId = k_camA;
	VTOTakeCameraSnapshot dialog(cameraId);
	dialog.show();
	// With no camera to switch to, the end of the listing is seen by the loading widget going
	// away.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !dialog.findChild<QWidget *>("loadingBG"); }, 10s));
	EXPECT_EQ(dialog.uninitText(), texts.text("TakeCameraSnapshot.NoDevice"));
	EXPECT_TRUE(dialog.isUninitMaskVisible());
	// The list is not left empty: it holds one entry that carries the message, and the whole box
	// is disabled.
	ASSERT_EQ(list(dialog)->count(), 1);
	EXPECT_EQ(list(dialog)->itemText(0), texts.text("TakeCameraSnapshot.NoDevice"));
	EXPECT_FALSE(list(dialog)->isEnabled());
	EXPECT_FALSE(button(dialog, "okButton")->isEnabled());
	EXPECT_EQ(dialog.cameraSource(), nullptr);
}

TEST_F(SnapshotTest, TheSelectedDeviceUnpluggedIsGreyedOut)
{
	QString cameraId = k_camB;
	VTOTakeCameraSnapshot dialog(cameraId);
	ASSERT_TRUE(openAndSwitch(dialog));
	// The flags of single entries are read from the items of a standard item model, so the list
	// has to use one.
	auto *model = qobject_cast<QStandardItemModel *>(list(dialog)->model());
	ASSERT_TRUE(model);
	// One device leaves only the first camera, so the selected second one is gone.
	setDeviceCount(1);
	// Tells listeners of the source that its properties changed, which is what prompts the dialog
	// to look at the devices again.
	obs_source_update_properties(dialog.cameraSource());
	// The entry stays in its row and only loses its flags, so the indexes of the other entries do
	// not move.
	ASSERT_TRUE(vto::test::waitUntil([&] { return model->item(1)->flags() == Qt::NoItemFlags; }, 5s));
	EXPECT_NE(model->item(0)->flags(), Qt::NoItemFlags);
}

TEST_F(SnapshotTest, ADeviceListingPastItsLimitWarnsWithTheTypeItReports)
{
	vto::clock::setSpeedForTesting(20);
	QList<vto::alerts::AlertRequest> alerts;
	// Answers each alert with its default button, so no one has to press anything and the request
	// can be inspected afterwards.
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		alerts.append(request);
		return request.defaultButton;
	});
	blockProperties(true);
	QString cameraId = k_camA;
	VTOTakeCameraSnapshot dialog(cameraId);
	dialog.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.isEmpty(); }, 10s));
	EXPECT_EQ(alerts[0].kind, "warning");
	EXPECT_TRUE(dialog.findChild<QWidget *>("loadingBG")) << "still listing";
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(),
					    std::string("Enumerate device '") + k_cameraType + "' timeout."),
		  0);
	// Connecting this late misses nothing: the listing is still blocked, so no switch can have
	// happened yet.
	bool switched = false;
	QObject::connect(&dialog, &VTOTakeCameraSnapshot::switchFinished, [&] { switched = true; });
	blockProperties(false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return switched; }, 10s));
	EXPECT_EQ(list(dialog)->count(), 2);
	// The late answer fills the list as usual and must not bring a second warning.
	EXPECT_EQ(alerts.size(), 1) << "warned once";
	// The handler refers to the local list of alerts, which ends with this case.
	vto::alerts::setHandler(vto::alerts::Handler());
}

TEST_F(SnapshotTest, ADialogClosedBeforeItsDeviceListCameLeavesNoListBehindNorTakesTheNextOnes)
{
	blockProperties(true);
	// Taken before any dialog asks for a listing, so the count can be compared with it at the end.
	const int before = liveProperties();
	{
		QString cameraId = k_camA;
		VTOTakeCameraSnapshot dialog(cameraId);
		dialog.show();
		// Waits until the thread has begun the listing, so the dialog is closed while its request
		// is under way and not merely queued.
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				return vto::test::indexOfMessageStartingWith(vto::test::journalRecords(),
									     "Start GetProperties") >= 0;
			},
			5s));
	}
	// The next dialog, likely at the same address, waits behind the first listing.
	QString cameraId = k_camB;
	VTOTakeCameraSnapshot next(cameraId);
	bool switched = false;
	QObject::connect(&next, &VTOTakeCameraSnapshot::switchFinished, [&] { switched = true; });
	next.show();
	// Lifted only after the second dialog is shown, so the answer meant for the closed one arrives
	// while the new one is waiting.
	blockProperties(false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return switched; }, 10s));
	// Two entries and not four: the closed dialog's answer was not added to this list.
	EXPECT_EQ(list(next)->count(), 2);
	EXPECT_EQ(list(next)->currentData().toString(), k_camB);
	// Polled, because the last list may be destroyed a little after the switch ends. The second
	// dialog is still open here, so it may not hold on to its list either.
	EXPECT_TRUE(vto::test::waitUntil([&] { return liveProperties() == before; }, 5s))
		<< liveProperties() - before << " device lists never destroyed";
}

TEST_F(SnapshotTest, TheCountdownFollowsThePreviewWhenTheDialogMoves)
{
	vto::clock::setSpeedForTesting(1); // the countdown outlasts the case
	QString cameraId = k_camA;
	VTOTakeCameraSnapshot dialog(cameraId);
	ASSERT_TRUE(openAndSwitch(dialog));
	button(dialog, "okButton")->click();
	QWidget *preview = dialog.findChild<QWidget *>("preview");
	// The countdown mask is placed in screen coordinates, so the preview's corner is mapped to the
	// screen before the two are compared.
	auto overPreview = [&] {
		return dialog.timerMask()->geometry() == QRect(preview->mapToGlobal(QPoint(0, 0)), preview->size());
	};
	ASSERT_TRUE(dialog.timerMask()->isVisible());
	EXPECT_TRUE(overPreview());
	const QPoint before = dialog.timerMask()->pos();
	dialog.move(dialog.pos() + QPoint(60, 40));
	// Both conditions are needed: the mask must have left its old place, and it must lie exactly
	// over the preview again.
	ASSERT_TRUE(vto::test::waitUntil([&] { return dialog.timerMask()->pos() != before && overPreview(); }, 5s));
	// Closing the dialog in the middle of the countdown must hide the mask at once, so there is no
	// wait before the check.
	dialog.reject();
	EXPECT_FALSE(dialog.timerMask()->isVisible());
}

} // namespace
} // namespace camera_test
