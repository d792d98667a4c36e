/*
 * Links the browser's widgets to what they share: the dialog that switches pages, the widgets kept
 * by media path, and the scale applied to waits. A page asks for a widget by path; playVideo gives
 * a renderer a fresh looping player, and stopVideo takes that player down again.
 */
#include "VTOSceneTemplateMediaManage.h"

#include "SceneTemplateItem.h"
#include "VTOMediaRender.h"
#include "VTOSceneTemplateContainer.h"
#include "VTOSceneTemplateWidgets.h"

#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

#include <atomic>
#include <cmath>

namespace {
std::atomic<double> g_scene_template_clock_scale{1.0};
} // namespace

VTOSceneTemplateMediaManage &VTOSceneTemplateMediaManage::instance()
{
	static VTOSceneTemplateMediaManage manager;
	return manager;
}

void VTOSceneTemplateMediaManage::setSceneTemplateContainer(VTOSceneTemplateContainer *container)
{
	m_dialog = container;
}

void VTOSceneTemplateMediaManage::showDetailScene(const SceneTemplateItem &item)
{
	// qobject_cast passes null through, so with no container set, or one already destroyed, the
	// call does nothing.
	if (auto *dialog = qobject_cast<VTOSceneTemplateContainer *>(m_dialog.data()))
		dialog->showDetailScene(item);
}

void VTOSceneTemplateMediaManage::showMainScene()
{
	if (auto *dialog = qobject_cast<VTOSceneTemplateContainer *>(m_dialog.data()))
		dialog->showMainScene();
}

VTOMediaRender *VTOSceneTemplateMediaManage::getMediaRender(const QString &path)
{
	// Null comes back both for an unknown path and for a widget since destroyed; the insert below
	// then replaces the dead entry under the same key.
	if (VTOMediaRender *renderer = m_renderers.value(path))
		return renderer;
	auto *renderer = new VTOMediaRender(nullptr);
	m_renderers.insert(path, renderer);
	return renderer;
}

VTOSceneTemplateImageView *VTOSceneTemplateMediaManage::getImageView(const QString &path)
{
	if (VTOSceneTemplateImageView *view = m_imageViews.value(path))
		return view;
	auto *view = new VTOSceneTemplateImageView(nullptr);
	view->setImagePath(path);
	m_imageViews.insert(path, view);
	return view;
}

bool VTOSceneTemplateMediaManage::isVideo(const QString &path)
{
	const QFileInfo info(path);
	// Goes by the name alone, in either letter case: "clip.MP4" is a video even if no such file
	// exists.
	return !info.fileName().isEmpty() && info.suffix().toLower() == QLatin1String("mp4");
}

bool VTOSceneTemplateMediaManage::isImage(const QString &path)
{
	const QFileInfo info(path);
	if (info.fileName().isEmpty())
		return false;
	const QString suffix = info.suffix().toLower();
	return suffix == QLatin1String("bmp") || suffix == QLatin1String("jpg") || suffix == QLatin1String("png");
}

void VTOSceneTemplateMediaManage::playVideo(const QString &path, VTOMediaRender *renderer)
{
	if (!renderer)
		return;
	vto_use_ffmpeg_media_backend();
	// The player has no parent; stopVideo deletes it, finding it through the renderer.
	auto *player = new QMediaPlayer();
	renderer->setMediaPlayer(player);
	player->setSource(QUrl::fromLocalFile(path));
	player->setLoops(QMediaPlayer::Infinite);
	player->play();
}

void VTOSceneTemplateMediaManage::stopVideo(VTOMediaRender *renderer)
{
	if (!renderer)
		return;
	QMediaPlayer *player = renderer->mediaPlayer();
	if (!player)
		return;
	player->stop();
	player->setVideoOutput(nullptr);
	delete player;
}

int VTOSceneTemplateMediaManage::scaledMs(int ms)
{
	// Rounds, then keeps at least 1 ms: 1000 at scale 0.25 gives 250, while 1 at scale 0.1 rounds
	// to 0 and becomes 1.
	return std::max(1, int(std::lround(ms * g_scene_template_clock_scale.load())));
}

void VTOSceneTemplateMediaManage::setClockScale(double scale)
{
	// Zero and negative scales fall back to 1.0, so waits can't collapse or turn negative.
	g_scene_template_clock_scale = scale > 0 ? scale : 1.0;
}
