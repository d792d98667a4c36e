/*
 * Declares a scene list that answers the OBSSceneList interface with plain Qt widgets. Scene calls
 * work on `rows`, under a mutex, and on the list widget that mirrors it; transition calls work on
 * the picker, whose items hold the sources. Apart from adding a scene, which may come from another
 * thread, calls that touch the widgets belong on the UI thread.
 */
#pragma once
// The scene list of a base window without the studio: a row per scene, and
// a transition picker with its duration. Enough to switch scenes and keep
// the collection's transitions.

#include "scene-list.hpp"

#include <memory>
#include <mutex>

class QListWidget;
class QListWidgetItem;
class OBSBasic;

class OBSPlainSceneList final : public OBSSceneList {
	Q_OBJECT

public:
	explicit OBSPlainSceneList(QWidget *parent = nullptr);
	~OBSPlainSceneList() override;

	void AddSceneView(const QString &name, obs_scene_t *scene, std::vector<OBSSignal> &&connections,
			  bool loading) override;
	bool RemoveSceneView(const QString &name) override;
	bool RenameScene(const QString &prevName, const QString &newName) override;
	bool HasScene(obs_scene_t *scene) const override;
	std::vector<std::string> getSceneOrder() const override;
	std::vector<OBSSource> getSceneSources() const override;
	int getSceneCount() const override;
	std::string getFirstSceneName() const override;
	bool setSceneOrder(const std::vector<std::string> &names) override;
	void clear() override;

	bool SetCurrentItem(const QString &name) override;
	OBSSceneListItem *GetCurrentItem() const override;
	void moveSceneUp() override;
	void moveSceneDown() override;
	void ensureCurrentItemVisible(bool scroll = true) override;
	// The rows show names and no pictures, so there are no displays to make and no thumbnails to
	// refresh.
	void createSceneDisplays() override {}
	void programSceneChanged() override {}
	void StartRefreshThumbnailTimer() override {}
	void StopRefreshThumbnailTimer() override {}

	void clearTransitions() override;
	void addTransitions(const std::vector<OBSSource> &transitions) override;
	void AddTransition(obs_source_t *transition) override;
	void initTransition(obs_source_t *transition) override;
	void enableTransitionWidgets(bool enable) override;
	// Returns a borrowed pointer, null when no name matches; the getters below that return
	// OBSSource hold a reference.
	obs_source_t *findTransition(const char *name) const override;
	OBSSource getCurrentTransition() const override;
	OBSSource getTransitionAt(int index) const override;
	int getTransitionCount() const override;
	QComboBox *getTransitionComboBox() const override;
	QSpinBox *getTransitionDurationWidget() const override;
	obs_data_array_t *SaveTransitions() const override;
	void LoadTransitions(obs_data_array_t *array, obs_source_t *fallback, int duration, const char *current,
			     const std::function<void(obs_source_t *)> &created) override;
	void SetTransition(obs_source_t *transition) override;
	obs_source_t *currentTransition() const override;
	void setTransitionDuration(int ms) override;
	int transitionDuration() const override;

	QListWidget *rowsWidget() const { return rowsView; }

private:
	struct Row;
	struct Watched {
		// Declared first and so destroyed last: the two signals are disconnected while the source
		// is still held.
		OBSSource transition;
		OBSSignal videoStop;
		OBSSignal stop;
	};

	OBSBasic *window() const;
	// Locks rowsMutex itself; call it without the lock.
	int rowOf(const QString &name) const;
	// Makes the shown rows those listed, after a change off the UI thread.
	void showRows();
	// Expects 1 or -1.
	void moveCurrentBy(int step);
	void rowClicked(QListWidgetItem *item);
	void rowRenamed(QListWidgetItem *item);

	// Rows may be added from a libobs thread; the widget follows on ours.
	mutable std::mutex rowsMutex;
	// Index i here is item i of `rowsView`, once a queued showRows has run.
	std::vector<std::unique_ptr<Row>> rows;
	QListWidget *rowsView = nullptr;
	QComboBox *transitions = nullptr;
	QSpinBox *duration = nullptr;
	// One entry for each initTransition call, kept until clearTransitions.
	std::vector<Watched> watched;
	bool showingRows = false;
};
