#pragma once
// The template browser's one service: routes page switches to the template
// dialog while it exists, keeps one preview widget per media file, and plays
// and stops the looping preview videos.

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class SceneTemplateItem;
class VTOMediaRender;
class VTOSceneTemplateContainer;
class VTOSceneTemplateImageView;

class VTOSceneTemplateMediaManage : public QObject {
	Q_OBJECT

public:
	static VTOSceneTemplateMediaManage &instance();

	void setSceneTemplateContainer(VTOSceneTemplateContainer *container);
	void showDetailScene(const SceneTemplateItem &item);
	void showMainScene();

	VTOMediaRender *getMediaRender(const QString &path);
	VTOSceneTemplateImageView *getImageView(const QString &path);
	static bool isVideo(const QString &path);
	static bool isImage(const QString &path);

	void playVideo(const QString &path, VTOMediaRender *renderer);
	void stopVideo(VTOMediaRender *renderer);

	// The browser's waits (hover, repeat guards) in milliseconds, times the
	// clock scale; 1 unless a run asks for a faster clock.
	static int scaledMs(int ms);
	static void setClockScale(double scale);

private:
	VTOSceneTemplateMediaManage() = default;

	// Guarded: a cached widget goes with the page that shows it, and is
	// made again for the next one.
	QMap<QString, QPointer<VTOMediaRender>> m_renderers;
	QMap<QString, QPointer<VTOSceneTemplateImageView>> m_imageViews;
	QPointer<QObject> m_dialog;
};
