#pragma once
// The scene list of the scenes dock, and the transitions of the scenes panel.
// The scene order lives in VTOSceneDataManager: a scene created on a libobs
// thread is listed before that thread goes on; its tile follows on the main
// thread.

#include "scene-list.hpp"
#include "scene/VTOSceneItemView.h"

#include <obs.hpp>

#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QComboBox;
class QContextMenuEvent;
class QSpinBox;
class VTOFloatScrollBarScrollArea;
class VTOScrollAreaContent;
class VTOSceneTransitionsView;

class VTOSceneListView : public OBSSceneList {
	Q_OBJECT

public:
	explicit VTOSceneListView(QWidget *parent = nullptr);
	~VTOSceneListView() override;

	// --- rows (any thread) ---
	// The connections live as long as the scene's tile.
	void AddSceneView(const QString &name, obs_scene_t *scene, std::vector<OBSSignal> &&connections,
			  bool loading) override;
	// The scene's removal from libobs: a current scene that goes hands over
	// to its neighbour, and the collection is saved.
	bool RemoveSceneView(const QString &name) override;
	bool deleteScene(const QString &name) { return RemoveSceneView(name); }
	// Renames made elsewhere (libobs' "rename" signal) reach the rows here.
	bool RenameScene(const QString &prevName, const QString &newName) override;
	// A name typed in a tile's editor: checked, recorded for undo, applied.
	void RenameSceneItem(VTOSceneItemView *item, obs_source_t *source, const QString &text);
	bool HasScene(obs_scene_t *scene) const override;
	std::vector<std::string> getSceneOrder() const override;
	// New references to the scenes in list order, without a search by name.
	std::vector<OBSSource> getSceneSources() const override;
	int getSceneCount() const override;
	std::string getFirstSceneName() const override;
	// Rows whose names are listed come first, in that order; false (and no
	// change) unless every row is named exactly once.
	bool setSceneOrder(const std::vector<std::string> &names) override;
	void clear() override;

	// --- current row (main thread) ---
	bool SetCurrentItem(const QString &name) override;
	// Makes the item's scene the window's current scene, without a switch.
	void SetCurrentItem(const VTOSceneItemView *item);
	QString currentItemName() const;
	VTOSceneItemView *GetCurrentItem() const override;
	int GetCurrentRow() const;
	QList<VTOSceneItemView *> findItemsByName(const QString &name) const;
	// 0 when no tile bears the name, as for the first.
	int getSceneRow(const QString &name) const;
	void moveSceneToTop();
	void moveSceneUp() override;
	void moveSceneDown() override;
	void moveSceneToBottom();
	// Lays the tiles out; with `scroll`, brings the current one into view.
	void ensureCurrentItemVisible(bool scroll = true) override;
	void setSceneDisplayMethod(int method);
	DisplayMethod sceneDisplayMethod() const { return displayMethod; }
	static const char *displayMethodName(int method);
	void createSceneDisplays() override;
	void setDevicePixelRatio(float ratio);
	bool thumbnailTimerActive() const { return thumbnailTimer.isActive(); }
	int thumbnailTimerInterval() const { return thumbnailTimer.interval(); }

	// The tiles read these states themselves when their badges refresh.
	void setLiveState(bool living);
	void setRecordState(bool recording);
	void programSceneChanged() override;
	void studioModeChanged();
	VTOFloatScrollBarScrollArea *scrollArea() const { return area; }
	VTOScrollAreaContent *scrollContent() const { return content; }

	// --- transitions: kept by the transitions dialog, which this view owns ---
	VTOSceneTransitionsView *transitionsView() const { return transitionsDialog; }
	void clearTransitions() override;
	void addTransitions(const std::vector<OBSSource> &transitions) override;
	void AddTransition(obs_source_t *transition) override;
	void initTransition(obs_source_t *transition) override;
	void enableTransitionWidgets(bool enable) override;
	std::vector<OBSSource> transitions() const;
	obs_source_t *findTransition(const char *name) const override;
	OBSSource getCurrentTransition() const override;
	OBSSource getTransitionAt(int index) const override;
	int getTransitionCount() const override;
	QComboBox *getTransitionComboBox() const override;
	QSpinBox *getTransitionDurationWidget() const override;
	// {"name", "id", "settings"} of every configurable transition, in order.
	obs_data_array_t *SaveTransitions() const override;
	// Creates the saved transitions, then makes the named one current (the
	// fallback when there is none of that name).
	void LoadTransitions(obs_data_array_t *array, obs_source_t *fallback, int duration, const char *current,
			     const std::function<void(obs_source_t *)> &created) override;
	void SetTransition(obs_source_t *transition) override;
	obs_source_t *currentTransition() const override;
	void setTransitionDuration(int ms) override;
	int transitionDuration() const override;

signals:
	void rowsChanged();
	void SceneRenameFinished();

public slots:
	void OnSceneSwitchEffectBtnClicked();
	void OnDeleteSceneButtonClicked(VTOSceneItemView *item);
	// Thumbnails are redrawn every 5 s, and only in thumbnail mode.
	void StartRefreshThumbnailTimer() override;
	void StopRefreshThumbnailTimer() override;
	void RefreshSceneThumbnail();

private slots:
	void OnMouseButtonClicked(VTOSceneItemView *item);
	void OnModifySceneButtonClicked(VTOSceneItemView *item);
	void OnFinishingEditName(const QString &text, VTOSceneItemView *item);
	void AsyncRefreshSceneBadge();
	void RefreshSceneBadge();

protected:
	void showEvent(QShowEvent *event) override;
	void contextMenuEvent(QContextMenuEvent *event) override;

private:
	// Main thread: gives a listed scene its tile.
	void createSceneView(OBSSource source);
	void scheduleLayout();
	void placeScrollArea();
	void OnScrollBarVisibleChanged(bool visible);
	void OnDragFinished();

	// A scene made current before its tile exists.
	QString pendingCurrent;
	bool layoutQueued = false;
	bool tilesAllowed = false;
	DisplayMethod displayMethod = DisplayMethodText;
	VTOFloatScrollBarScrollArea *area = nullptr;
	VTOScrollAreaContent *content = nullptr;
	QTimer thumbnailTimer;

	// A child: it goes with this view.
	VTOSceneTransitionsView *transitionsDialog = nullptr;
};
