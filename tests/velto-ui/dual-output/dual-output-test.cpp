// Dual output switched by the controller of a main window inside its frame,
// on the engine under X.

#include "dual-output-fixture.hpp"

#include "GuideTips/ResolutionTips/ResolutionTipFrame.h"
#include "common/bubbletips.h"
#include "locale.hpp"
#include "main/VTODualOutputTitle.h"
#include "main/VTOOutputHandler.h"
#include "window-basic-preview.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QTest>

#include <media-io/video-io.h>

#include <string>

namespace dual_output_test {
namespace {

// The colour at the centre of a display widget, as the screen shows it.
// The vertical preview's size, layout and display, for a canvas that does
// not show.
std::string vertical_layout(OBSBasic *window, OBSBasicPreview *vertical)
{
	const OBSBasic::PreviewGeometry g = window->GetPreviewGeometry(true);
	uint32_t cx = 0, cy = 0;
	if (obs_display_t *display = vertical->GetDisplay())
		obs_display_size(display, &cx, &cy);
	return " (widget " + std::to_string(vertical->width()) + "x" + std::to_string(vertical->height()) +
	       ", canvas at " + std::to_string(g.x) + "," + std::to_string(g.y) + " scale " + std::to_string(g.scale) +
	       ", display " + std::to_string(cx) + "x" + std::to_string(cy) + ")";
}

QColor centre_colour(QWidget *widget)
{
	return QGuiApplication::primaryScreen()
		->grabWindow(widget->winId())
		.toImage()
		.pixelColor(widget->width() / 2, widget->height() / 2);
}

OBSSourceAutoRelease colour_source(const char *name, uint32_t argb, uint32_t cx, uint32_t cy)
{
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_int(settings, "color", argb);
	obs_data_set_int(settings, "width", cx);
	obs_data_set_int(settings, "height", cy);
	return obs_source_create("color_source", name, settings, nullptr);
}

TEST_F(DualOutputTest, OnShowsTheVerticalCanvasBesideThePreviewAndOffTakesItAway)
{
	showWithScene();
	// Each canvas filled by an item of its own: red on the horizontal one,
	// green on the vertical one.
	OBSSourceAutoRelease red = colour_source("Horizontal only", 0xFF0000FF, k_cx, k_cy);
	OBSSourceAutoRelease green = colour_source("Vertical only", 0xFF00FF00, k_cy, k_cx);
	ASSERT_TRUE(red && green);
	ASSERT_TRUE(obs_scene_add(scene, red));

	ASSERT_TRUE(window->setDualOutputEnabled(true));
	EXPECT_TRUE(vto_is_dual_output_on());
	EXPECT_EQ(heard, (std::vector<int>{26}));
	EXPECT_TRUE(showModeOnDisk());
	EXPECT_FALSE(studioAction()->isEnabled());
	EXPECT_TRUE(frame->sideBarButtonShowMode(k_dual));
	EXPECT_FALSE(config_get_bool(window->ProfileConfig(), "Stream1", "EnableMultitrackVideo"));
	VTODualOutputTitle *title = window->DualOutputTitle();
	ASSERT_TRUE(title);
	EXPECT_TRUE(title->isVisible());
	EXPECT_EQ(title->height(), 40);
	OBSBasicPreview *vertical = window->VerticalDisplay();
	ASSERT_TRUE(vertical);
	EXPECT_TRUE(vertical->isVisible());
	auto *preview = window->findChild<OBSBasicPreview *>(QStringLiteral("preview"));
	ASSERT_TRUE(preview);
	EXPECT_EQ(vertical->parentWidget(), preview->parentWidget()) << "beside the preview";
	EXPECT_TRUE(vto::test::waitUntil(
		[&] { return preview->width() > 100 && std::abs(preview->width() - vertical->width()) <= 2; }, 5s))
		<< "halves: preview " << preview->width() << " px, vertical " << vertical->width() << " px";
	// The vertical canvas's video is made after the main video's reset,
	// which frees every view's video made before it.
	video_t *tall = vto_get_vertical_video_t();
	ASSERT_TRUE(tall);
	const video_output_info *tallInfo = video_output_get_info(tall);
	ASSERT_TRUE(tallInfo);
	EXPECT_EQ(tallInfo->width, k_cy);
	EXPECT_EQ(tallInfo->height, k_cx);
	EXPECT_DOUBLE_EQ(video_output_get_frame_rate(tall), 30.0);

	ASSERT_TRUE(vto::test::waitUntil([&] { return vertical->GetDisplay() != nullptr; }, 10s))
		<< "the vertical display was never made";
	// The empty vertical canvas shows as such, black, before anything is on it.
	QColor emptyVertical;
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			emptyVertical = centre_colour(vertical);
			return emptyVertical == QColor(0, 0, 0);
		},
		10s))
		<< "empty vertical canvas " << emptyVertical.name().toStdString()
		<< vertical_layout(window.get(), vertical);
	obs_sceneitem_t *item = vto_vertical_scene_add(scene, green);
	ASSERT_TRUE(item);
	vto_sceneitem_set_visible(item, true);
	obs_set_output_source(0, obs_scene_get_source(scene));
	// A pointer leaving the display (the engine's own surface, other windows
	// on the shared screen) ends any hover: the test's hover is set again
	// until three frames have drawn it.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			if (vertical->HoveredItems().empty())
				vertical->SetHoveredItems({OBSSceneItem(item)});
			return vertical->HoverBoxesDrawn() > 2;
		},
		5s))
		<< "never drew";
	vertical->SetHoveredItems({});
	// The frames drawn after the hover's end show the canvases alone.
	QColor onVertical, onHorizontal;
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			onVertical = centre_colour(vertical);
			onHorizontal = centre_colour(preview);
			return onVertical == QColor(0, 255, 0) && onHorizontal == QColor(255, 0, 0);
		},
		5s))
		<< "vertical " << onVertical.name().toStdString() << ", horizontal "
		<< onHorizontal.name().toStdString() << vertical_layout(window.get(), vertical);
	obs_set_output_source(0, nullptr);

	// The eye buttons follow the display slots.
	window->showVerticalDisplay(false);
	EXPECT_FALSE(title->verticalEye()->isChecked());
	window->showVerticalDisplay(true);
	EXPECT_TRUE(title->verticalEye()->isChecked());

	ASSERT_TRUE(window->setDualOutputEnabled(false));
	EXPECT_FALSE(vto_is_dual_output_on());
	EXPECT_EQ(heard, (std::vector<int>{26, 27}));
	EXPECT_FALSE(showModeOnDisk());
	EXPECT_TRUE(studioAction()->isEnabled());
	EXPECT_FALSE(frame->sideBarButtonShowMode(k_dual));
	EXPECT_FALSE(window->DualOutputTitle());
	EXPECT_FALSE(vertical->isVisible());
}

TEST_F(DualOutputTest, TheStudioModeHotkeyWithDualOutputOnOnlyUnchecksAndSaysWhy)
{
	config_set_string(window->ProfileConfig(), "Hotkeys", "OBSBasic.EnablePreviewProgram",
			  "{\"bindings\":[{\"key\":\"OBS_KEY_F8\"}]}");
	window->InitHotkeys();
	window->CreateHotkeys();
	frame->show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
	ASSERT_TRUE(window->setDualOutputEnabled(true));
	auto *button = frame->findChild<QAbstractButton *>(QStringLiteral("studioMode"));
	ASSERT_TRUE(button);
	button->setChecked(true);

	obs_key_combination_t f8 = {};
	f8.key = OBS_KEY_F8;
	obs_hotkey_inject_event(f8, true);
	obs_hotkey_inject_event(f8, false);
	QPointer<ResolutionTipFrame> tip;
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			QCoreApplication::processEvents();
			tip = frame->findChild<ResolutionTipFrame *>(QStringLiteral("StudioModeTipsLabel"));
			return !tip.isNull();
		},
		5s))
		<< "no tip";
	if (tip) {
		EXPECT_EQ(tip->text(), lookup_text("DualOutput.StudioModeDisabled"));
	}
	EXPECT_FALSE(button->isChecked());
	EXPECT_FALSE(window->IsPreviewProgramMode());
	EXPECT_TRUE(vto_is_dual_output_on());
	EXPECT_FALSE(window->ProgramDisplay()) << "no program display was made";

	window->ClearHotkeys();
	obs_hotkey_set_callback_routing_func(nullptr, nullptr);
	obs_hotkey_enable_callback_rerouting(false);
}

TEST_F(DualOutputTest, AskingForTheCurrentStateChangesNothing)
{
	config_t *global = frame_test::frameApp().GlobalConfig();
	ASSERT_TRUE(window->setDualOutputEnabled(false));
	EXPECT_TRUE(heard.empty());
	EXPECT_FALSE(hasShowModeOnDisk()) << "nothing written";
	EXPECT_FALSE(config_has_user_value(global, vto_feature_id_key(k_dual).toUtf8().constData(), "showMode"));
}

TEST_F(DualOutputTest, ARunningRecordingRefusesTheSwitchAndTheWarningNamesItsOutput)
{
	BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler();
	ASSERT_NE(handler, nullptr);
	ASSERT_TRUE(handler->StartRecording());
	ASSERT_TRUE(vto::test::waitUntil([handler] { return handler->RecordingActive(); }, 10s));
	alerts.clear();
	EXPECT_FALSE(window->setDualOutputEnabled(true));
	EXPECT_FALSE(vto_is_dual_output_on());
	EXPECT_TRUE(heard.empty());
	EXPECT_FALSE(hasShowModeOnDisk());
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_EQ(alerts[0].kind, "warning");
	// Named as the user knows it, not as the engine does.
	OBSOutputAutoRelease recording = obs_get_output_by_name("simple_file_output");
	ASSERT_TRUE(recording);
	EXPECT_TRUE(alerts[0].message.contains("(Recording)")) << alerts[0].message.toStdString();
	EXPECT_FALSE(alerts[0].message.contains("simple_file_output")) << alerts[0].message.toStdString();
	handler->StopRecording(true);
	ASSERT_TRUE(vto::test::waitUntil([handler] { return !handler->RecordingActive(); }, 10s));
}

TEST_F(DualOutputTest, TheSideBarSwitchIsDisabledWhileAnOutputRuns)
{
	// What the start-up does once the stored dual output is restored.
	window->InitDualOutputEnabled();
	QAbstractButton *button = frame->sideBarButton(k_dual);
	ASSERT_NE(button, nullptr);
	EXPECT_EQ(button->objectName(), vto_feature_id_key(k_dual));
	EXPECT_TRUE(button->isEnabled());

	BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler();
	ASSERT_NE(handler, nullptr);
	ASSERT_TRUE(handler->StartRecording());
	EXPECT_TRUE(vto::test::waitUntil([&] { return handler->RecordingActive() && !button->isEnabled(); }, 10s))
		<< "still enabled while recording";
	handler->StopRecording(true);
	EXPECT_TRUE(vto::test::waitUntil([&] { return !handler->RecordingActive() && button->isEnabled(); }, 10s))
		<< "not enabled again after the recording";
	EXPECT_FALSE(vto_is_dual_output_on());
}

// A greyed switch alone does not say why a click does nothing.
TEST_F(DualOutputTest, AClickOnTheSwitchDisabledByARecordingSaysWhy)
{
	showWithScene();
	window->InitDualOutputEnabled();
	QAbstractButton *button = frame->sideBarButton(k_dual);
	ASSERT_NE(button, nullptr);
	BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler();
	ASSERT_NE(handler, nullptr);
	ASSERT_TRUE(handler->StartRecording());
	ASSERT_TRUE(vto::test::waitUntil([&] { return handler->RecordingActive() && !button->isEnabled(); }, 10s));
	alerts.clear();
	QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_EQ(alerts[0].kind, "warning");
	EXPECT_TRUE(alerts[0].message.contains("(Recording)")) << alerts[0].message.toStdString();
	EXPECT_FALSE(vto_is_dual_output_on());
	handler->StopRecording(true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !handler->RecordingActive() && button->isEnabled(); }, 10s));
	alerts.clear();
	// Enabled again, the click is the button's own: nothing is relayed.
	QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
	EXPECT_TRUE(alerts.empty());
}

TEST_F(DualOutputTest, StudioModeIsLeftOnlyWhenTheUserAgrees)
{
	showWithScene();
	window->SetPreviewProgramMode(true);
	ASSERT_TRUE(window->IsPreviewProgramMode());

	answer = QDialogButtonBox::No;
	EXPECT_FALSE(window->setDualOutputEnabled(true));
	EXPECT_TRUE(window->IsPreviewProgramMode());
	EXPECT_FALSE(vto_is_dual_output_on());
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_EQ(alerts[0].kind, "question");

	answer = QDialogButtonBox::Yes;
	EXPECT_TRUE(window->setDualOutputEnabled(true));
	EXPECT_FALSE(window->IsPreviewProgramMode());
	EXPECT_TRUE(vto_is_dual_output_on());

	// Now studio mode is refused, and the frame's button stays unchecked.
	auto *button = frame->findChild<QAbstractButton *>(QStringLiteral("studioMode"));
	window->TogglePreviewProgramMode();
	EXPECT_FALSE(window->IsPreviewProgramMode());
	if (button) {
		EXPECT_FALSE(button->isChecked());
	}
	EXPECT_TRUE(window->setDualOutputEnabled(false));
}

TEST_F(DualOutputTest, ASwitchDuringTheCollectionReloadIsRefused)
{
	window->setReloading(true);
	EXPECT_FALSE(window->setDualOutputEnabled(true));
	EXPECT_FALSE(vto_is_dual_output_on());
	EXPECT_TRUE(heard.empty());
	window->setReloading(false);
}

TEST_F(DualOutputTest, AStoredShowModeIsRestoredAndARefusedRestoreTurnsTheButtonOff)
{
	config_t *global = frame_test::frameApp().GlobalConfig();
	const QByteArray section = vto_feature_id_key(k_dual).toUtf8();
	struct Case {
		bool studio;
		bool restored;
	};
	// In studio mode the user keeps it: the restore is refused.
	for (const Case &c : {Case{false, true}, Case{true, false}}) {
		SCOPED_TRACE(c.studio);
		config_set_bool(global, section.constData(), "showMode", true);
		frame->updateSideBarButtonShowMode(k_dual, true);
		if (c.studio)
			window->SetPreviewProgramMode(true);
		answer = QDialogButtonBox::No;
		window->InitDualOutputEnabled();
		EXPECT_EQ(vto_is_dual_output_on(), c.restored);
		EXPECT_EQ(config_get_bool(global, section.constData(), "showMode"), c.restored);
		EXPECT_EQ(frame->sideBarButtonShowMode(k_dual), c.restored);
		window->setDualOutputEnabled(false);
		window->SetPreviewProgramMode(false);
	}
}

TEST_F(DualOutputTest, AVerticalMenusSubmenuActionReportsTheVerticalCanvas)
{
	QMenu menu;
	QAction *plain = menu.addAction(QStringLiteral("plain"));
	QMenu *sub = menu.addMenu(QStringLiteral("sub"));
	QAction *inner = sub->addAction(QStringLiteral("inner"));
	QAction untagged(QStringLiteral("untagged"));
	VTOBasic::setVerticalPreviewProperty(&menu, true);

	std::vector<bool> reported;
	for (QAction *action : {plain, inner, &untagged})
		QObject::connect(action, &QAction::triggered, window.get(),
				 [&] { reported.push_back(window->getIsVerticalPreviewFromAction()); });
	plain->trigger();
	inner->trigger();
	untagged.trigger();
	EXPECT_EQ(reported, (std::vector<bool>{true, true, false}));
	EXPECT_TRUE(sub->property("isVerticalPreview").toBool());
}

TEST_F(DualOutputTest, TheMixerHintShowsOnceARunThreeRunsAtMostAndNotWhileTheDockIsHidden)
{
	config_t *global = frame_test::frameApp().GlobalConfig();
	showWithScene();
	auto *dock = window->findChild<QDockWidget *>(QStringLiteral("mixerDock"));
	ASSERT_TRUE(dock);

	// Hidden dock: no tip, no count.
	dock->hide();
	window->showDualOutputMixerTip(true);
	EXPECT_FALSE(window->MixerTip());
	EXPECT_FALSE(config_has_user_value(global, "AudioMixerConfig", "AudioMixerShowTipsCount"));

	dock->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !dock->visibleRegion().isEmpty(); }, 5s));
	// Three runs showed it already.
	config_set_int(global, "AudioMixerConfig", "AudioMixerShowTipsCount", 3);
	window->showDualOutputMixerTip(true);
	EXPECT_FALSE(window->MixerTip());
	EXPECT_EQ(config_get_int(global, "AudioMixerConfig", "AudioMixerShowTipsCount"), 3);

	config_set_int(global, "AudioMixerConfig", "AudioMixerShowTipsCount", 2);
	window->showDualOutputMixerTip(true);
	ASSERT_TRUE(window->MixerTip());
	EXPECT_FALSE(window->MixerTip()->text().isEmpty());
	{
		// Readable: white text on the grey bubble.
		const QImage look = window->MixerTip()->grab().toImage();
		const QColor body = look.pixelColor(4, 4);
		EXPECT_TRUE(std::abs(body.red() - 102) <= 8 && std::abs(body.green() - 102) <= 8 &&
			    std::abs(body.blue() - 102) <= 8)
			<< body.name().toStdString();
		bool whiteText = false;
		for (int y = 0; y < look.height() && !whiteText; ++y)
			for (int x = 0; x < look.width() && !whiteText; ++x)
				whiteText = look.pixelColor(x, y).lightness() > 230;
		EXPECT_TRUE(whiteText);
	}
	EXPECT_EQ(frame_test::readGlobalConfigFile() ? config_get_int(frame_test::readGlobalConfigFile(),
								      "AudioMixerConfig", "AudioMixerShowTipsCount")
						     : -1,
		  3)
		<< "saved";
	window->showDualOutputMixerTip(false);
	frame_test::drainQueuedCalls();
	EXPECT_FALSE(window->MixerTip());

	// Once a run.
	config_set_int(global, "AudioMixerConfig", "AudioMixerShowTipsCount", 0);
	window->showDualOutputMixerTip(true);
	EXPECT_FALSE(window->MixerTip());
	EXPECT_EQ(config_get_int(global, "AudioMixerConfig", "AudioMixerShowTipsCount"), 0);
}

// The mixer's hint points at the mixer without hiding the title of any dock
// (its buttons stay in reach), and goes once the mixer is used.
TEST_F(DualOutputTest, TheMixerHintCoversNoDocksTitleAndGoesWhenTheMixerIsUsed)
{
	config_t *global = frame_test::frameApp().GlobalConfig();
	config_set_int(global, "AudioMixerConfig", "AudioMixerShowTipsCount", 0);
	showWithScene();
	auto *mixer = window->findChild<QDockWidget *>(QStringLiteral("mixerDock"));
	ASSERT_TRUE(mixer && mixer->widget());
	mixer->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !mixer->visibleRegion().isEmpty(); }, 5s));
	window->showDualOutputMixerTip(true);
	QPointer<bubbletips> tip = window->MixerTip();
	ASSERT_TRUE(tip);
	ASSERT_TRUE(vto::test::waitUntil([&] { return tip && tip->isVisible(); }, 5s));
	frame_test::drainQueuedCalls();

	// The bubble without the room its arrow stands in.
	const QRect bubble = tip->frameGeometry().adjusted(0, 0, 0, -10);
	const QRect mixerOnScreen(mixer->mapToGlobal(QPoint(0, 0)), mixer->size());
	// The arrow, 16 pixels wide from x 17, ends on the tip's bottom edge.
	EXPECT_TRUE(mixerOnScreen.contains(tip->frameGeometry().bottomLeft() + QPoint(17 + 8, 0)))
		<< "it points at the mixer";
	for (QDockWidget *dock : window->findChildren<QDockWidget *>()) {
		if (!dock->isVisible() || dock->visibleRegion().isEmpty())
			continue;
		QWidget *title = dock->titleBarWidget();
		const QRect titleOnScreen = title ? QRect(title->mapToGlobal(QPoint(0, 0)), title->size())
						  : QRect(dock->mapToGlobal(QPoint(0, 0)), QSize(dock->width(), 24));
		EXPECT_FALSE(bubble.intersects(titleOnScreen))
			<< dock->objectName().toStdString() << ": bubble " << bubble.y() << ".." << bubble.bottom()
			<< ", title " << titleOnScreen.y() << ".." << titleOnScreen.bottom();
		// Of the tip's window only the arrow may reach into a title: the room
		// beside it shows black where no compositor draws it see-through.
		const QRegion shown = (tip->mask().isEmpty() ? QRegion(tip->rect()) : tip->mask())
					      .translated(tip->frameGeometry().topLeft());
		EXPECT_LE(shown.intersected(titleOnScreen).boundingRect().width(), 16)
			<< dock->objectName().toStdString();
	}

	// A press anywhere in the mixer's strips uses it.
	QWidget *content = mixer->widget();
	QWidget *pressed = content->childAt(content->rect().center());
	if (!pressed)
		pressed = content;
	QTest::mousePress(pressed, Qt::LeftButton, {}, pressed->rect().center());
	QTest::mouseRelease(pressed, Qt::LeftButton, {}, pressed->rect().center());
	EXPECT_TRUE(vto::test::waitUntil([&] { return !tip; }, 5s));
}

} // namespace
} // namespace dual_output_test
