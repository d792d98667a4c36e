#pragma once
// The scene-template window of the side bar: the list page and the page of
// one template, one shown at a time; every opening starts on the list and
// fetches the catalogue again.

#include "common/VTOSideBarDialogView.h"

#include <QPixmap>

class SceneTemplateItem;
class VTOSceneTemplateDetailScene;
class VTOSceneTemplateMainScene;

class VTOSceneTemplateContainer : public VTOSideBarDialogView {
	Q_OBJECT

public:
	explicit VTOSceneTemplateContainer(DialogInfo info, QWidget *parent = nullptr);

	void showDetailScene(const SceneTemplateItem &item);
	void showMainScene();
	const QPixmap &getAIBadgeIcon();
	const QPixmap &getLocalizedAIBadge();

	VTOSceneTemplateMainScene *mainScene() const { return m_mainScene; }
	VTOSceneTemplateDetailScene *detailScene() const { return m_detailScene; }

protected:
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;

private:
	VTOSceneTemplateMainScene *m_mainScene = nullptr;
	VTOSceneTemplateDetailScene *m_detailScene = nullptr;
	QPixmap m_aiBadge;
	QPixmap m_localizedAiBadge;
};
