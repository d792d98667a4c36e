#pragma once
// The browser's page of one template: its title, resolution and scene
// count, a large view of the chosen picture or video, the thumbnails beside
// it (each past the first standing for one scene) and the install button.

#include "SceneTemplateItem.h"

#include <QMap>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class VTOMediaRender;
class VTOSceneInstallButton;
class VTOSceneTemplateImageView;
class VTOSceneTemplateReturnButton;

class VTOSceneTemplateDetailScene : public QWidget {
	Q_OBJECT

public:
	explicit VTOSceneTemplateDetailScene(QWidget *parent = nullptr);
	~VTOSceneTemplateDetailScene() override;

	void updateUI(const SceneTemplateItem &item);
	void clearUI();
	void selectThumbnail(const QString &path, int index);

	VTOSceneTemplateImageView *mainImageView() const { return m_mainImage; }
	VTOMediaRender *mainVideoView() const { return m_mainVideo; }
	VTOSceneTemplateImageView *currentImageThumbnail() const { return m_currentImageThumbnail; }
	VTOMediaRender *currentVideoThumbnail() const { return m_currentVideoThumbnail; }
	QVBoxLayout *resourceLayout() const { return m_resourceLayout; }
	QPushButton *tipButton() const { return m_tipButton; }
	QLabel *resolutionLabel() const { return m_resolution; }
	VTOSceneInstallButton *installButton() const { return m_installButton; }
	VTOSceneTemplateReturnButton *returnButton() const { return m_returnButton; }
	// The name laid over the large view: the picture's pill or the video's.
	QString shownSceneName() const;

public slots:
	void on_installButton_clicked();

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void showMainMedia(const QString &path, int index);

	VTOSceneTemplateReturnButton *m_returnButton = nullptr;
	QLabel *m_name = nullptr;
	QLabel *m_resolution = nullptr;
	QPushButton *m_tipButton = nullptr;
	QSpacerItem *m_tipSpacer = nullptr;
	QLabel *m_sceneCount = nullptr;
	VTOSceneInstallButton *m_installButton = nullptr;
	VTOSceneTemplateImageView *m_mainImage = nullptr;
	VTOMediaRender *m_mainVideo = nullptr;
	QScrollArea *m_scrollArea = nullptr;
	QVBoxLayout *m_resourceLayout = nullptr;
	QString m_videoSceneName;

	SceneTemplateItem m_item;
	QStringList m_sceneNames;
	QMap<QString, VTOSceneTemplateImageView *> m_imageThumbnails;
	QMap<QString, VTOMediaRender *> m_videoThumbnails;
	VTOSceneTemplateImageView *m_currentImageThumbnail = nullptr;
	VTOMediaRender *m_currentVideoThumbnail = nullptr;
	qint64 m_lastInstallTime = 0;
};
