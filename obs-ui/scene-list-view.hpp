#pragma once
// The scene list of the scenes dock, and the transitions of the scenes panel.
// The scene order lives in VTOSceneDataManager: a scene created on a libobs
// thread is listed before that thread goes on; its tile follows on the main
// thread.

#include "scene/VTOSceneItemView.h"

#include <obs.hpp>

#include <QFrame>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QComboBox;
class QSpinBox;
class VTOFloatScrollBarScrollArea;
class VTOScrollAreaContent;
class VTOSceneTransitionsView;

class VTOSceneListView : public QFrame {
	Q_OBJECT

public:
	explicit VTOSceneListView(QWidget *parent = nullptr);
	~VTOSceneListView() override;

	// --- rows (any thread) ---
	// The connections live as long as the scene's tile.
	void AddSceneView(const QString &name, obs_scene_t *scene, std::vector<OBSSignal> &&connections, bool loading);
	bool RemoveSceneView(const QString &name);
	bool RenameScene(const QString &prevName, const QString &newName);
	bool HasScene(obs_scene_t *scene) const;
	std::vector<std::string> getSceneOrder() const;
	int getSceneCount() const;
	std::string getFirstSceneName() const;
	// Rows whose names are listed come first, in that order; false (and no
	// change) unless every row is named exactly once.
	bool setSceneOrder(const std::vector<std::string> &names);
	void clear();

	// --- current row (main thread) ---
	bool SetCurrentItem(const QString &name);
	QString currentItemName() const;
	VTOSceneItemView *GetCurrentItem() const;
	QList<VTOSceneItemView *> findItemsByName(const QString &name) const;
	// Lays the tiles out; with `scroll`, brings the current one into view.
	void ensureCurrentItemVisible(bool scroll = true);
	void setSceneDisplayMethod(int method);
	DisplayMethod sceneDisplayMethod() const { return displayMethod; }
	VTOFloatScrollBarScrollArea *scrollArea() const { return area; }
	VTOScrollAreaContent *scrollContent() const { return content; }

	// --- transitions: kept by the transitions dialog, which this view owns ---
	VTOSceneTransitionsView *transitionsView() const { return transitionsDialog; }
	void clearTransitions();
	void addTransitions(const std::vector<OBSSource> &transitions);
	void AddTransition(obs_source_t *transition);
	void initTransition(obs_source_t *transition);
	void enableTransitionWidgets(bool enable);
	std::vector<OBSSource> transitions() const;
	obs_source_t *findTransition(const char *name) const;
	OBSSource getCurrentTransition() const;
	OBSSource getTransitionAt(int index) const;
	int getTransitionCount() const;
	QComboBox *getTransitionComboBox() const;
	QSpinBox *getTransitionDurationWidget() const;
	// {"name", "id", "settings"} of every configurable transition, in order.
	obs_data_array_t *SaveTransitions() const;
	// Creates the saved transitions, then makes the named one current (the
	// fallback when there is none of that name).
	void LoadTransitions(obs_data_array_t *array, obs_source_t *fallback, int duration, const char *current,
			     const std::function<void(obs_source_t *)> &created);
	void SetTransition(obs_source_t *transition);
	obs_source_t *currentTransition() const;
	void setTransitionDuration(int ms);
	int transitionDuration() const;

	void StopRefreshThumbnailTimer() {}
	void StartRefreshThumbnailTimer() {}

signals:
	void rowsChanged();

protected:
	void showEvent(QShowEvent *event) override;

private:
	// Main thread: gives a listed scene its tile.
	void createSceneView(OBSSource source);
	void scheduleLayout();
	void placeScrollArea();
	void OnScrollBarVisibleChanged(bool visible);

	// A scene made current before its tile exists.
	QString pendingCurrent;
	bool layoutQueued = false;
	bool tilesAllowed = false;
	DisplayMethod displayMethod = DisplayMethodText;
	VTOFloatScrollBarScrollArea *area = nullptr;
	VTOScrollAreaContent *content = nullptr;

	// A child: it goes with this view.
	VTOSceneTransitionsView *transitionsDialog = nullptr;
};
