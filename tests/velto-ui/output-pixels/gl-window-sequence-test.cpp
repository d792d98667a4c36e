// Users recorded and streamed noise after opening a window that Qt composes
// through OpenGL: the scene-template window left Qt's GLX context current on
// the UI thread, and the engine's next EGL entries there failed. Here the
// studio starts in the environment users have (no choice of Qt's OpenGL
// integration), and the same steps are taken through its controls: a colour
// source, the scene templates opened and closed, dual output on, then a
// recording and a live stream, read back frame by frame.

#include "studio-pixels-fixture.hpp"

#include "locale.hpp"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "scene-templates/VTOSceneTemplateContainer.h"
#include "window-basic-preview.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/window-config.h>
#include <libobs-vto/vertical-canvas.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QOpenGLContext>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <cstdlib>

using namespace std::chrono_literals;

namespace output_pixels {
namespace {

// The colour source's own default colour, as the user leaves it.
const QColor k_grey(0xD1, 0xD1, 0xD1);

class GlWindowSequence : public StudioPixelsTest {
protected:
	void SetUp() override
	{
		// As a user's environment has it: the harness picks EGL for speed
		// when nothing is chosen, and the studio must choose by itself.
		::unsetenv("QT_XCB_GL_INTEGRATION");
		StudioPixelsTest::SetUp();
	}
};

TEST_F(GlWindowSequence, AfterTheTemplatesWindowAndDualOutputTheRecordingAndStreamShowTheScene)
{
	vto::test::RtmpServer rtmp;
	ASSERT_TRUE(rtmp.start()) << rtmp.errorLog().toStdString();
	startStudio("[SimpleOutput]\nFilePath=" + recordDir.toStdString() + "\n");
	ASSERT_FALSE(HasFatalFailure());
	VTOBasic *window = studio();
	ASSERT_TRUE(window->IsPreviewProgramMode()) << "studio mode is on for a new user";

	ASSERT_TRUE(addSourceThroughDialogs(QStringLiteral("color_source"), QStringLiteral("Backdrop")));
	const QSize canvas = canvasSize();
	ASSERT_FALSE(canvas.isEmpty());
	// The whole canvas, short of the edges where the encoders smooth the
	// chroma of the frame's border.
	const QList<Expected> scene{{QRect(QPoint(8, 8), canvas - QSize(16, 16)), k_grey}};
	// Studio mode edits a copy: the program shows it after the transition.
	auto *apply = window->findChild<QPushButton *>(QStringLiteral("horApplyBtn"));
	ASSERT_NE(apply, nullptr);
	QTest::mouseClick(apply, Qt::LeftButton);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			OBSSource program = window->GetProgramSource();
			OBSSceneAutoRelease current = window->GetCurrentScene();
			return program && current &&
			       obs_scene_find_source(obs_scene_from_source(program), "Backdrop") != nullptr;
		},
		10s));
	ASSERT_TRUE(waitEngineFrames(2));

	const QString before = recordWithButton(framesPerSecond());
	EXPECT_EQ(checkFile(before, canvas, scene, framesPerSecond()), "") << "before the steps";

	// The scene templates: offline the catalogue fails, and says so.
	answerAlert = [](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Ok); };
	QAbstractButton *templates = sideBarButton(WindowConfigEnum::SceneTemplateConfig);
	ASSERT_NE(templates, nullptr);
	QTest::mouseClick(templates, Qt::LeftButton);
	VTOSceneTemplateContainer *view = nullptr;
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			view = visibleWindow<VTOSceneTemplateContainer>();
			return view && view->windowHandle() && view->windowHandle()->isExposed();
		},
		10s));
	// With no catalogue the page itself says why, under its retry button.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			auto *reason = view->findChild<QLabel *>(QStringLiteral("labelRetryReason"));
			return reason && reason->isVisible() && !reason->text().isEmpty() &&
			       !reason->text().contains(QLatin1String("%1"));
		},
		15s))
		<< "the reason of the missing catalogue";
	// Qt has composed the window through OpenGL once its context is current here.
	EXPECT_TRUE(vto::test::waitUntil([] { return QOpenGLContext::currentContext() != nullptr; }, 10s))
		<< "the templates window was never composed through OpenGL";
	auto *close = view->findChild<QPushButton *>(QStringLiteral("closeButton"));
	ASSERT_NE(close, nullptr);
	QTest::mouseClick(close, Qt::LeftButton);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !view->isVisible(); }, 5s));

	// Dual output asks to close studio mode first.
	const QString closeStudio = lookup_text("DualOutput.CloseStudioMode");
	bool asked = false;
	answerAlert = [&](const vto::alerts::AlertRequest &request) {
		if (request.message != closeStudio)
			return int(QDialogButtonBox::Ok);
		asked = true;
		return int(QDialogButtonBox::Yes);
	};
	QAbstractButton *dual = sideBarButton(WindowConfigEnum::DualOutputConfig);
	ASSERT_NE(dual, nullptr);
	QTest::mouseClick(dual, Qt::LeftButton);
	ASSERT_TRUE(vto::test::waitUntil([] { return vto_is_dual_output_on(); }, 15s));
	EXPECT_TRUE(asked);
	EXPECT_FALSE(window->IsPreviewProgramMode());
	ASSERT_TRUE(waitEngineFrames(2));

	ASSERT_TRUE(startStream(rtmp, QStringLiteral("sequence")));
	const int streamed = framesPerSecond() * 2;
	const QString after = recordWithButton(framesPerSecond() * 3);
	ASSERT_TRUE(vto::test::waitUntil([&] { return streamFramesSent() >= streamed; }, 20s));
	EXPECT_EQ(checkFile(after, canvas, scene, framesPerSecond() * 3), "") << "the recording after the steps";
	EXPECT_EQ(checkStream(rtmp, QStringLiteral("sequence"), 0, streamed, canvas, scene), "")
		<< "the stream after the steps";
	stopStream();

	// The preview, short of the selection's frame and handles at the canvas's edges.
	auto *preview = window->findChild<OBSBasicPreview *>(QStringLiteral("preview"));
	const int margin = canvas.width() / 20;
	EXPECT_EQ(checkDisplay(preview, canvas, inset(scene, margin)), "") << "the preview";
}

} // namespace
} // namespace output_pixels
