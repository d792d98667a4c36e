#pragma once
// The scenes dock's list and the collection's transitions, as the base's
// steps drive them. The studio registers its list at load; a base window
// alone gets the plain one (plain-scene-list.hpp).

#include <obs.hpp>

#include <QFrame>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QSpinBox;

// A row of the list.
class OBSSceneListItem {
public:
	virtual OBSScene getScene() const = 0;
	// Opens the row's name for editing.
	virtual void OnRenameOperation() = 0;

protected:
	~OBSSceneListItem() = default;
};

class OBSSceneList : public QFrame {
	Q_OBJECT

public:
	using Maker = std::function<OBSSceneList *(QWidget *parent)>;

	// The studio's list when registered, else the plain one.
	static OBSSceneList *make(QWidget *parent);
	// Returns the maker it replaces.
	static Maker setMaker(Maker maker);
	// Puts a made list where the form keeps its place holder, with the
	// holder's name, sizes, frame and (empty) layout; the holder goes.
	static OBSSceneList *takePlaceOf(QFrame *holder);

	// --- rows (any thread) ---
	// The connections live as long as the scene's row.
	virtual void AddSceneView(const QString &name, obs_scene_t *scene, std::vector<OBSSignal> &&connections,
				  bool loading) = 0;
	virtual bool RemoveSceneView(const QString &name) = 0;
	virtual bool RenameScene(const QString &prevName, const QString &newName) = 0;
	virtual bool HasScene(obs_scene_t *scene) const = 0;
	virtual std::vector<std::string> getSceneOrder() const = 0;
	virtual std::vector<OBSSource> getSceneSources() const = 0;
	virtual int getSceneCount() const = 0;
	virtual std::string getFirstSceneName() const = 0;
	// False, and no change, unless every row is named exactly once.
	virtual bool setSceneOrder(const std::vector<std::string> &names) = 0;
	virtual void clear() = 0;

	// --- current row (main thread) ---
	virtual bool SetCurrentItem(const QString &name) = 0;
	virtual OBSSceneListItem *GetCurrentItem() const = 0;
	virtual void moveSceneUp() = 0;
	virtual void moveSceneDown() = 0;
	virtual void ensureCurrentItemVisible(bool scroll = true) = 0;
	virtual void createSceneDisplays() = 0;
	virtual void programSceneChanged() = 0;
	virtual void StartRefreshThumbnailTimer() = 0;
	virtual void StopRefreshThumbnailTimer() = 0;

	// --- transitions: the current one is the output's ---
	virtual void clearTransitions() = 0;
	virtual void addTransitions(const std::vector<OBSSource> &transitions) = 0;
	virtual void AddTransition(obs_source_t *transition) = 0;
	// Its end signals queue the main window's TransitionStopped and
	// TransitionFullyStopped.
	virtual void initTransition(obs_source_t *transition) = 0;
	virtual void enableTransitionWidgets(bool enable) = 0;
	// The list keeps the reference.
	virtual obs_source_t *findTransition(const char *name) const = 0;
	virtual OBSSource getCurrentTransition() const = 0;
	virtual OBSSource getTransitionAt(int index) const = 0;
	virtual int getTransitionCount() const = 0;
	virtual QComboBox *getTransitionComboBox() const = 0;
	virtual QSpinBox *getTransitionDurationWidget() const = 0;
	// {"name", "id", "settings"} of every configurable transition, in
	// order; the caller owns the array.
	virtual obs_data_array_t *SaveTransitions() const = 0;
	// Creates the saved transitions, then makes the named one current (the
	// fallback when there is none of that name).
	virtual void LoadTransitions(obs_data_array_t *array, obs_source_t *fallback, int duration, const char *current,
				     const std::function<void(obs_source_t *)> &created) = 0;
	virtual void SetTransition(obs_source_t *transition) = 0;
	virtual obs_source_t *currentTransition() const = 0;
	virtual void setTransitionDuration(int ms) = 0;
	virtual int transitionDuration() const = 0;

protected:
	using QFrame::QFrame;
};
