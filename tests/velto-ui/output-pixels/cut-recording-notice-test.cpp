// A recording cut short by a kill of the whole studio: the next start names
// its file in the crash notice of the launch window.

#include "studio-pixels-fixture.hpp"

#include "main/VTOBasic.h"
#include "widzardView/VTOLaunchWizardView.h"
#include "widzardView/VTOWizardInfoView.h"
#include "window-basic-main-outputs.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <QAbstractButton>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

using namespace std::chrono_literals;

namespace output_pixels {
namespace {

// Each run of the studio uses the same profile: first a child process that records and dies, then
// the test's own process, which finds what the child left on disk. The recording folder must be
// the same for both, since the notice is checked against a file in it.
class CutRecordingNotice : public StudioPixelsTest {
protected:
	std::string profile() const
	{
		// FPSNum=10 over FPSDen=1 gives 10 frames per second. RecFormat2 has to stay mkv, as the
		// test looks for a name ending in .mkv in the notice.
		return "[Video]\nBaseCX=320\nBaseCY=180\nOutputCX=320\nOutputCY=180\nFPSType=2\nFPSNum=10\nFPSDen=1\n"
		       "[SimpleOutput]\nFilePath=" +
		       recordDir.toStdString() + "\nRecFormat2=mkv\nPreset=ultrafast\n";
	}

	// Started with REC, and a while recorded: why not, or empty.
	std::string recordAWhile()
	{
		startStudio(profile());
		// An ASSERT inside startStudio returns only from startStudio, so its failure has to be
		// asked for here.
		if (HasFatalFailure())
			return "the studio did not come up";
		{
			OBSSceneAutoRelease scene = studio()->GetCurrentScene();
			OBSDataAutoRelease settings = obs_data_create();
			obs_data_set_int(settings, "color", 0xFF0000FF);
			OBSSourceAutoRelease colour =
				obs_source_create("color_source_v3", "Red fill", settings, nullptr);
			obs_scene_add(scene, colour);
		}
		QAbstractButton *rec = recordButton();
		if (!rec || !vto::test::waitUntil([rec] { return rec->isEnabled() && rec->isVisible(); }, 10s))
			return "no REC button to press";
		QTest::mouseClick(rec, Qt::LeftButton);
		if (!vto::test::waitUntil([this] { return studio()->RecordingActive(); }, 20s)) {
			std::string said;
			for (const auto &alert : alerts)
				said += " \"" + alert.message.toStdString() + "\"";
			return "the recording never started; alerts:" + said;
		}
		obs_output_t *output = studio()->OutputHandler()->horizontalHandler()->fileOutput;
		// Twenty frames at 10 per second are about two seconds of video, so the kill lands in the
		// middle of a running recording.
		if (!vto::test::waitUntil([output] { return obs_output_get_total_frames(output) >= 20; }, 30s))
			return "the recording took no frames";
		return {};
	}
};

TEST_F(CutRecordingNotice, TheNextStartNamesTheRecordingAKillCutShort)
{
	// The block runs in a child process, whose gtest failures do not reach this one. It therefore
	// prints its reason and exits with 1, which is not the expected signal and fails the test.
	// SIGKILL cannot be caught, so no stop of the recording and no destructor runs.
	EXPECT_EXIT(
		{
			std::string why = recordAWhile();
			if (const std::string faults = vto::test::graphicsFaultsSoFar(); !faults.empty())
				why += "; graphics faults:" + faults;
			if (!why.empty()) {
				std::fprintf(stderr, "%s\n", why.c_str());
				std::fflush(nullptr);
				std::_Exit(1);
			}
			std::fflush(nullptr);
			::raise(SIGKILL);
		},
		testing::KilledBySignal(SIGKILL), "");

	startStudio(profile());
	ASSERT_FALSE(HasFatalFailure());
	VTOLaunchWizardView *wizard = VTOLaunchWizardView::existing();
	ASSERT_NE(wizard, nullptr);
	auto *alert = wizard->findChild<VTOWizardInfoView *>(QStringLiteral("alertView"));
	ASSERT_NE(alert, nullptr);
	// isVisibleTo asks whether the notice would show with the wizard, so it holds even if the
	// wizard itself is not on screen.
	EXPECT_TRUE(alert->isVisibleTo(wizard)) << "the crash notice shows";
	const QString text = alert->findChild<QLabel *>(QStringLiteral("infoLabel"))->text();
	const QRegularExpressionMatch named =
		QRegularExpression("The recording (.+\\.mkv) was cut short when VeltoCast stopped").match(text);
	ASSERT_TRUE(named.hasMatch()) << text.toStdString();
	const QFileInfo cut(named.captured(1));
	EXPECT_TRUE(cut.isFile()) << cut.filePath().toStdString();
	EXPECT_GT(cut.size(), 0);
	EXPECT_TRUE(text.startsWith("VeltoCast closed unexpectedly last time.")) << text.toStdString();
}

} // namespace
} // namespace output_pixels
