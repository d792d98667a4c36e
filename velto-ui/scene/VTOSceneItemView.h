#pragma once
// One scene of the scenes panel: a tile (picture and name) in the grid
// display methods, a one-line row in text mode.

#include <obs.hpp>

#include <QFrame>
#include <QImage>
#include <QPoint>
#include <QString>

#include <memory>
#include <vector>

class VTOSceneDisplay;

// A scene's signal connections, shared by whoever must keep them alive.
using SceneSignalList = std::vector<std::shared_ptr<OBSSignal>>;

// How the scenes panel shows its scenes ("BasicWindow"/"SceneDisplayMethod").
enum DisplayMethod : int {
	DisplayMethodRealTime = 0,
	DisplayMethodThumbnail = 1,
	DisplayMethodText = 2,
};

class VTOSceneItemView : public QFrame {
	Q_OBJECT

public:
	VTOSceneItemView(const QString &name, OBSScene scene, DisplayMethod method, QWidget *parent = nullptr);
	~VTOSceneItemView() override;

	QString getName() const;
	OBSScene getScene() const;
	bool GetCurrentFlag() const;
	void SetCurrentFlag(bool state);
	void SetName(const QString &name);
	void SetSceneDisplayMethod(DisplayMethod method);
	void RefreshSceneBadge();
	void RefreshSceneThumbnail();
	void SetRenderFlag(bool render);
	void CreateDisplay();
	void RefreshDisplay();
	void SetDevicePixelRatio(float ratio);
	// Keeps the scene's signal connections alive as long as the item.
	void SetData(OBSScene scene, const SceneSignalList &connections);

signals:
	void CurrentItemChanged(bool state);
	void MouseButtonClicked(VTOSceneItemView *item);
	void ModifyButtonClicked(VTOSceneItemView *item);
	void DeleteButtonClicked(VTOSceneItemView *item);
	void FinishingEditName(const QString &name, VTOSceneItemView *item);

public slots:
	void OnRenameOperation();
	void OnCurrentItemChanged(bool state);

private:
	VTOSceneDisplay *display = nullptr;
	OBSScene scene;
	QString name;
	bool currentFlag = false;
	DisplayMethod displayMethod = DisplayMethodText;
	OBSScene dataScene;
	SceneSignalList connections;
};
