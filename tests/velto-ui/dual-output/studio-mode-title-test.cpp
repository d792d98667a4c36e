// The studio-mode title over preview and program, landscape and portrait.

#include "dual-output-fixture.hpp"

#include "main/VTOPreviewTitle.h"
#include "qt-display.hpp"

#include <QLabel>
#include <QPushButton>

namespace dual_output_test {
namespace {

// Drives studio mode through the window and reads the title's two labels, one for the scene being
// edited and one for the scene on program. Both tests begin with Main shown and pick Other once
// studio mode is on, so the labels have different names to show. The layout and label settings
// live in the global config and are written before studio mode starts. The rename test also
// connects the window's libobs callbacks, through which it hears of new names.
TEST_F(DualOutputTest, TheStudioTitleNamesBothScenesInEitherLayoutAndFollowsItsSettings)
{
	config_t *global = frame_test::frameApp().GlobalConfig();
	showWithScene();
	OBSSceneAutoRelease other = obs_scene_create("Other");

	struct Case {
		const char *what;
		bool portrait;
		bool labels;
	};
	const Case cases[] = {{"landscape", false, true}, {"portrait", true, true}, {"names off", false, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		config_set_bool(global, "BasicWindow", "StudioPortraitLayout", c.portrait);
		config_set_bool(global, "BasicWindow", "StudioModeLabels", c.labels);
		window->SetPreviewProgramMode(true);
		// The preview edits Other while Main stays on program.
		window->SetCurrentScene(obs_scene_get_source(other), true);
		VTOPreviewProgramTitle *title = window->previewProgramTitle();
		ASSERT_TRUE(title);
		EXPECT_EQ(title->isPortraitLayout(), c.portrait);
		// Each layout has its own pair of labels, so the test must read the pair that belongs to
		// the current one.
		QLabel *edit = c.portrait ? title->portraitEditLabel()->sceneLabel()
					  : title->landscapeEditLabel()->sceneLabel();
		QLabel *live = c.portrait ? title->portraitLiveLabel()->sceneLabel()
					  : title->landscapeLiveLabel()->sceneLabel();
		EXPECT_TRUE(edit->text().contains("Other")) << edit->text().toStdString();
		EXPECT_TRUE(live->text().contains("Main")) << live->text().toStdString();
		// Visibility is asked relative to the title, so hidden parents above it do not matter. The
		// text checks just before hold in the "names off" row too: the labels are filled even
		// while hidden.
		EXPECT_EQ(edit->isVisibleTo(title), c.labels);
		EXPECT_EQ(live->isVisibleTo(title), c.labels);
		// The program display sits where the layout puts it.
		OBSQTDisplay *program = window->ProgramDisplay();
		ASSERT_TRUE(program);
		EXPECT_TRUE(program->isVisible());

		// No apply while a transition runs.
		QPushButton *apply = c.portrait ? title->portraitApplyButton() : title->landscapeApplyButton();
		window->SetTransitionControlsEnabled(false);
		EXPECT_FALSE(apply->isEnabled());
		window->SetTransitionControlsEnabled(true);
		EXPECT_TRUE(apply->isEnabled());

		window->SetPreviewProgramMode(false);
		EXPECT_FALSE(title->isVisible()) << "hidden outside studio mode";
		// Puts Main back so that the next row again enters studio mode with Main going to program.
		window->SetCurrentScene(obs_scene_get_source(scene), true);
	}
}

TEST_F(DualOutputTest, TheStudioTitleNamesEitherSceneByItsNewNameAfterARename)
{
	config_t *global = frame_test::frameApp().GlobalConfig();
	config_set_bool(global, "BasicWindow", "StudioPortraitLayout", false);
	config_set_bool(global, "BasicWindow", "StudioModeLabels", true);
	showWithScene();
	// The studio's own signals, a rename's among them.
	window->InitOBSCallbacks();
	OBSSceneAutoRelease other = obs_scene_create("Other");
	window->SetPreviewProgramMode(true);
	window->SetCurrentScene(obs_scene_get_source(other), true);
	VTOPreviewProgramTitle *title = window->previewProgramTitle();
	ASSERT_TRUE(title);
	// Both pointers are kept across the renames, so the new names have to appear in these same
	// labels.
	QLabel *edit = title->landscapeEditLabel()->sceneLabel();
	QLabel *live = title->landscapeLiveLabel()->sceneLabel();

	// The window hears of a rename on its own thread, after libobs' signal.
	obs_source_set_name(obs_scene_get_source(other), "Interview");
	// The wait runs the event loop, without which the queued rename would not reach the label.
	EXPECT_TRUE(QTest::qWaitFor([&] { return edit->text().contains("Interview"); }, 5000))
		<< edit->text().toStdString();
	EXPECT_TRUE(live->text().contains("Main")) << live->text().toStdString();

	obs_source_set_name(obs_scene_get_source(scene), "Opening");
	EXPECT_TRUE(QTest::qWaitFor([&] { return live->text().contains("Opening"); }, 5000))
		<< live->text().toStdString();
	// The second rename must leave the first one's result in place.
	EXPECT_TRUE(edit->text().contains("Interview")) << edit->text().toStdString();

	window->SetPreviewProgramMode(false);
}

} // namespace
} // namespace dual_output_test
