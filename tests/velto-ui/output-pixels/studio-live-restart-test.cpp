// Studio mode across a restart of the whole studio: a red scene sent LIVE
// with the arrow between the canvases while another scene is in EDIT comes
// back LIVE at the next start, after the close button and after a kill, in
// the program's title, on what goes out and on the program canvas.

#include "studio-pixels-fixture.hpp"

#include "config-paths.hpp"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "main/VTOPreviewTitle.h"
#include "qt-display.hpp"
#include "scene/VTOSceneDisplay.h"
#include "scene/VTOSceneItemView.h"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

using namespace std::chrono_literals;

namespace output_pixels {
namespace {

constexpr int k_liveCx = 320;
constexpr int k_liveCy = 180;
const std::string k_liveProfile = "[Video]\nBaseCX=320\nBaseCY=180\nOutputCX=320\nOutputCY=180\nFPSType=2\n"
				  "FPSNum=10\nFPSDen=1\n";

class StudioLiveRestart : public StudioPixelsTest {
protected:
	QString sceneName(obs_source_t *source) const
	{
		return source ? QString::fromUtf8(obs_source_get_name(source)) : QString();
	}
	QString current() const
	{
		OBSSceneAutoRelease scene = studio()->GetCurrentScene();
		return scene ? sceneName(obs_scene_get_source(scene)) : QString();
	}
	// What the program shows: the scene the transition on the output channel
	// sends (a duplicate of it bears its name).
	QString live() const
	{
		OBSSourceAutoRelease transition = obs_get_output_source(0);
		OBSSourceAutoRelease active = transition ? obs_transition_get_active_source(transition) : nullptr;
		return sceneName(active);
	}
	QString liveTitle() const
	{
		VTOPreviewProgramTitle *title = studio()->previewProgramTitle();
		QLabel *label = title ? title->landscapeLiveLabel()->sceneLabel() : nullptr;
		return label ? label->text() : QString();
	}

	bool clickTile(const QString &name)
	{
		for (VTOSceneItemView *item : studio()->findChildren<VTOSceneItemView *>()) {
			if (item->getName() != name || !item->isVisible())
				continue;
			auto *picture = item->findChild<VTOSceneDisplay *>();
			QTest::mouseClick(picture && picture->isVisible() ? static_cast<QWidget *>(picture) : item,
					  Qt::LeftButton);
			return vto::test::waitUntil([&] { return current() == name; }, 10s);
		}
		return false;
	}

	QString collectionFile() const
	{
		const char *file = config_get_string(app->GlobalConfig(), "Basic", "SceneCollectionFile");
		return QString::fromStdString(config_path_string(
			(std::string("VeltoCast/basic/scenes/") + (file ? file : "") + ".json").c_str()));
	}
	QJsonObject savedCollection() const
	{
		return QJsonDocument::fromJson(vto::test::readFile(collectionFile())).object();
	}

	// The first run's part, as a user does it: a red scene and Scene 2, the
	// red one picked and sent LIVE with the arrow, then Scene 2 picked for
	// EDIT. With `savedAtOnce`, what goes out is on disk before the next
	// pick. Why it could not, or empty.
	std::string sendRedLiveAndEditAnother(bool savedAtOnce = false)
	{
		startStudio(k_liveProfile);
		if (HasFatalFailure() || !studio()->IsPreviewProgramMode())
			return "the studio did not come up in studio mode";
		{
			OBSSceneAutoRelease red = obs_scene_create("Red");
			OBSDataAutoRelease settings = obs_data_create();
			obs_data_set_int(settings, "color", 0xFF0000FF);
			obs_data_set_int(settings, "width", k_liveCx);
			obs_data_set_int(settings, "height", k_liveCy);
			OBSSourceAutoRelease colour =
				obs_source_create("color_source_v3", "Red fill", settings, nullptr);
			obs_scene_add(red, colour);
			OBSSceneAutoRelease other = obs_scene_create("Scene 2");
		}
		if (!clickTile("Red"))
			return "the red scene's tile did not make it the edited scene";
		QPushButton *arrow = studio()->previewProgramTitle()->landscapeApplyButton();
		if (!arrow || !arrow->isVisible())
			return "no arrow between the canvases";
		QTest::mouseClick(arrow, Qt::LeftButton);
		if (!vto::test::waitUntil([&] { return live() == "Red"; }, 10s))
			return "the arrow did not send the red scene LIVE";
		if (savedAtOnce &&
		    !vto::test::waitUntil(
			    [&] { return savedCollection().value("current_program_scene").toString() == "Red"; }, 10s))
			return "sending the red scene LIVE was not saved";
		if (!clickTile("Scene 2"))
			return "Scene 2's tile did not make it the edited scene";
		if (live() != "Red")
			return "picking Scene 2 for EDIT changed LIVE";
		return {};
	}

	// The next run shows the red scene LIVE and Scene 2 in EDIT.
	void expectRedLive()
	{
		startStudio(k_liveProfile);
		ASSERT_FALSE(HasFatalFailure());
		ASSERT_TRUE(studio()->IsPreviewProgramMode());
		EXPECT_EQ(current().toStdString(), "Scene 2") << "EDIT";
		EXPECT_EQ(live().toStdString(), "Red") << "what goes out";
		EXPECT_EQ(liveTitle().toStdString(), "Red") << "the LIVE title";
		EXPECT_EQ(checkDisplay(studio()->ProgramDisplay(), QSize(k_liveCx, k_liveCy),
				       {{QRect(0, 0, k_liveCx, k_liveCy), QColor(255, 0, 0)}}, 10s),
			  "")
			<< "the program canvas";
	}

	// A death-test child's end: its failures are told on its error output.
	[[noreturn]] static void endChild(const std::string &why)
	{
		std::string text = why;
		if (const std::string faults = vto::test::graphicsFaultsSoFar(); !faults.empty())
			text += "; graphics faults:" + faults;
		std::fprintf(stderr, "%s\n", text.c_str());
		std::fflush(nullptr);
		std::_Exit(text.empty() ? 0 : 1);
	}
};

TEST_F(StudioLiveRestart, TheLiveSceneComesBackAfterTheCloseButton)
{
	EXPECT_EXIT(
		{
			std::string why = sendRedLiveAndEditAnother();
			if (why.empty()) {
				auto *close = frame()->findChild<QToolButton *>(QStringLiteral("close"));
				if (!close) {
					why = "no close button";
				} else {
					QTest::mouseClick(close, Qt::LeftButton);
					if (!vto::test::waitUntil([&] { return !frame() || !frame()->isVisible(); },
								  30s))
						why = "the close button did not close the studio";
				}
			}
			endChild(why);
		},
		testing::ExitedWithCode(0), "");
	expectRedLive();
}

TEST_F(StudioLiveRestart, TheLiveSceneComesBackAfterAKill)
{
	EXPECT_EXIT(
		{
			const std::string why = sendRedLiveAndEditAnother(true);
			if (!why.empty())
				endChild(why);
			// Killed once the studio has kept what the user did, as a crash
			// may come at any later moment.
			const bool kept = vto::test::waitUntil(
				[&] {
					const QJsonObject saved = savedCollection();
					return saved.value("current_program_scene").toString() == "Red" &&
					       saved.value("current_scene").toString() == "Scene 2";
				},
				10s);
			if (!kept)
				endChild("the collection on disk never held the red scene LIVE");
			std::fflush(nullptr);
			::raise(SIGKILL);
		},
		testing::KilledBySignal(SIGKILL), "");
	expectRedLive();
}

} // namespace
} // namespace output_pixels
