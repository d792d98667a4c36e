/*
 * Declares a tile and its text strip, two widgets that each hold their own SceneTemplateItem,
 * handed in through updateUI. The tile takes hover from two sides: Qt's enter and leave events,
 * and the public checkEnter and checkLeave that other code can call.
 */
#pragma once
// One template tile of the browser's list: the main picture over two small
// ones and a text strip; while the pointer rests on it, the looping preview
// and the install strip.

#include "SceneTemplateItem.h"

#include <QTimer>
#include <QWidget>

// Forward declarations are enough here because these classes appear only as pointers;
// SceneTemplateItem is held by value and so needs its full header.
class QLabel;
class VTOMediaRender;
class VTOSceneTemplateImageView;
class VTOSceneTemplateMainSceneInstallView;

class VTOSceneTemplateMainSceneItemIntroView : public QWidget {
	Q_OBJECT

public:
	explicit VTOSceneTemplateMainSceneItemIntroView(QWidget *parent = nullptr);

	void updateUI(const SceneTemplateItem &item);
	QLabel *nameLabel() const { return m_name; }
	QLabel *resolutionLabel() const { return m_resolution; }
	QLabel *sceneCountLabel() const { return m_sceneCount; }

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	QLabel *m_name = nullptr;
	QLabel *m_resolution = nullptr;
	QLabel *m_sceneCount = nullptr;
	SceneTemplateItem m_item;
};

class VTOSceneTemplateMainSceneItem : public QWidget {
	Q_OBJECT

public:
	explicit VTOSceneTemplateMainSceneItem(QWidget *parent = nullptr);
	~VTOSceneTemplateMainSceneItem() override;

	void updateUI(const SceneTemplateItem &item);
	// A reference to the tile's own copy, not a new one: take a copy if the item must outlive the
	// tile.
	const SceneTemplateItem &item() const { return m_item; }
	// Reads the stored flag and does not test where the pointer is now.
	bool isEntered() const { return m_entered; }
	VTOSceneTemplateImageView *topImageView() const { return m_topImage; }
	VTOMediaRender *videoView() const { return m_video; }
	VTOSceneTemplateMainSceneItemIntroView *introView() const { return m_intro; }
	VTOSceneTemplateMainSceneInstallView *installView() const { return m_install; }

	void checkEnter();
	void checkLeave();

protected:
	void enterEvent(QEnterEvent *event) override;
	void leaveEvent(QEvent *event) override;

private:
	bool pointerInside() const;
	void startPreview();
	void stopPreview();

	VTOSceneTemplateImageView *m_topImage = nullptr;
	VTOMediaRender *m_video = nullptr;
	VTOSceneTemplateImageView *m_leftImage = nullptr;
	VTOSceneTemplateImageView *m_rightImage = nullptr;
	VTOSceneTemplateMainSceneItemIntroView *m_intro = nullptr;
	VTOSceneTemplateMainSceneInstallView *m_install = nullptr;
	SceneTemplateItem m_item;
	bool m_entered = false;
	// Both timers are plain members, so they stop when the tile is destroyed and cannot fire into
	// a deleted one.
	QTimer m_leaveCheckTimer;
	QTimer m_previewTimer;
};
