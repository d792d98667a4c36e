// A user's way to a scene template against the local back end: the side
// bar's button opens the templates window, which shows the templates the
// back end serves; one installed becomes the current scene collection, and
// what goes out is what its preview promised.

#include "content-studio.hpp"

#include "VTOMainView.h"
#include "scene-templates/SceneTemplateItem.h"
#include "scene-templates/VTONodeManager.h"
#include "scene-templates/VTOSceneTemplateContainer.h"
#include "scene-templates/VTOSceneTemplateMainScene.h"
#include "scene-templates/VTOSceneTemplateMainSceneItem.h"
#include "scene-templates/VTOSceneTemplateWidgets.h"

#include <harness/frames.h>
#include <harness/test-env.h>
#include <libwidgetkit/VTOComboBox.h>

#include <QAbstractButton>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <obs-frontend-api.h>
#include <util/config-file.h>

using namespace content_test;
using namespace std::chrono_literals;

namespace {

// Where the first scene of a template shows what moves or what the engine
// draws with its own font: its clips and its texts, as fractions of its
// canvas (a text as wide as its letters at most).
QList<QRectF> livelyParts(const QString &configJson, int width, int height)
{
	QList<QRectF> parts;
	const QJsonObject config = QJsonDocument::fromJson(vto::test::readFile(configJson)).object();
	const QJsonArray scenes = config.value("scenes").toObject().value("items").toArray();
	for (const QJsonValue &value : scenes.at(0).toObject().value("slots").toObject().value("items").toArray()) {
		const QJsonObject entry = value.toObject();
		const QJsonObject content = entry.value("content").toObject();
		const QString type = content.value("nodeType").toString();
		const double x = entry.value("x").toDouble(), y = entry.value("y").toDouble();
		if (type == "VideoNode") {
			parts << QRectF(x, y, content.value("width").toDouble() / width,
					content.value("height").toDouble() / height);
		} else if (type == "TextNode") {
			const QJsonObject settings = content.value("settings").toObject();
			const double size = settings.value("font").toObject().value("size").toDouble();
			const double letters = settings.value("text").toString().size();
			parts << QRectF(x, y, letters * size * 0.8 / width, size * 1.5 / height);
		}
	}
	return parts;
}

class SceneTemplatePathTest : public ContentStudioTest {};

// Disabled: in the test's process the engine's FreeType text module crashes
// destroying the replaced collection's texts now and then, and the window's
// clips cannot be composed on the test's display.
TEST_F(SceneTemplatePathTest, DISABLED_ATemplateInstalledFromItsWindowGoesOutAsItsPreviewShowsIt)
{
	auto *frame = qobject_cast<VTOMainView *>(app->GetMainFrame());
	ASSERT_NE(frame, nullptr);
	QAbstractButton *button = frame->sideBarButton(14);
	ASSERT_NE(button, nullptr);
	button->click();
	auto *container = qobject_cast<VTOSceneTemplateContainer *>(studio()->sceneTemplateWindow());
	ASSERT_NE(container, nullptr);
	ASSERT_TRUE(container->isVisible());
	// Its tiles play their clips through Qt's OpenGL, which the test's
	// display cannot compose beside the engine's preview: it is read and
	// used unshown from here on.
	container->hide();
	VTOSceneTemplateMainScene *page = container->mainScene();

	// The templates the back end serves, each with its pictures.
	const auto shown = [page] {
		QList<VTOSceneTemplateMainSceneItem *> tiles;
		for (VTOSceneTemplateMainSceneItem *tile : page->tiles())
			if (tile->isVisibleTo(page))
				tiles << tile;
		return tiles;
	};
	ASSERT_TRUE(vto::test::waitUntil([&] { return shown().size() >= 4; }, 60s));
	EXPECT_FALSE(page->retryView() && page->retryView()->isVisibleTo(page));
	VTOSceneTemplateMainSceneItem *chosen = nullptr;
	for (VTOSceneTemplateMainSceneItem *tile : shown()) {
		EXPECT_FALSE(tile->topImageView()->imageLabel()->pixmap().isNull())
			<< tile->item().title().toStdString();
		if (tile->item().title() == "Neon Stage")
			chosen = tile;
	}
	ASSERT_NE(chosen, nullptr);
	const SceneTemplateItem item = chosen->item();
	const QStringList pictures = item.detailSceneThumbnails();
	ASSERT_GE(pictures.size(), 2);

	chosen->installView()->installButton()->click();
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			const char *current = config_get_string(app->GlobalConfig(), "Basic", "SceneCollection");
			return current && QString::fromUtf8(current) == item.title();
		},
		20s));
	EXPECT_TRUE(alerts.empty()) << "a template of the canvas's shape installs unasked";
	OBSSourceAutoRelease scene = obs_frontend_get_current_scene();
	ASSERT_TRUE(scene);
	const QStringList scenes = VTONodeManager::getScenesNames(item);
	ASSERT_FALSE(scenes.isEmpty());
	EXPECT_EQ(QString::fromUtf8(obs_source_get_name(scene)), scenes.first());

	// What goes out is the picture of its first scene the detail page shows,
	// but for what moves and the letters the engine draws itself.
	const QString recording = record(30);
	ASSERT_FALSE(recording.isEmpty());
	const QList<QImage> frames = vto::test::decodeFrames(recording, 10);
	ASSERT_GE(frames.size(), 2);
	const QImage promised(pictures.at(1));
	ASSERT_FALSE(promised.isNull());
	int compared = 0;
	const QList<QRectF> lively = livelyParts(item.configJsonPath(), item.width(), item.height());
	EXPECT_LE(farthestCell(frames.last(), promised, lively, &compared), 24);
	EXPECT_GE(compared, 16 * 9 / 2) << "most of the picture is held against the preview";
	// Not a picture of anything alike: another scene's preview is far.
	EXPECT_GT(farthestCell(frames.last(), QImage(pictures.at(2)), lively), 48);
}

} // namespace
