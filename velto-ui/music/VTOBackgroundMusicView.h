/*
 * Ties a play list and its playback controls to one scene item at a time, remembered as a source
 * name together with an item number. Public slots bring in changes of selection, scene and media
 * state. The private slots take button and slider input, and private helpers turn both into calls
 * on the source and updates of the widgets. Covers and checks of song addresses have worker
 * objects on threads of their own, whose results come back later as signals. Since the selection
 * may have moved on by then, results carry the song they belong to.
 */
#pragma once
// The background-music window of the side bar: the play list of one
// background-music source of the current scene at a time, chosen from the
// main window's selection, and the controls of its playback.

#include "VTOBgmSourceList.h"
#include "music/VTOBgmItemData.h"

#include "common/VTOLoadingEvent.h"
#include "common/VTOSideBarDialogView.h"

#include <obs-frontend-api.h>
#include <obs.hpp>

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

class QPushButton;
class AbsoluteSlider;
class QAbstractButton;
class QFrame;
class QStackedWidget;
class QWidget;
class VTOBgmDragView;
class VTOBgmDropFrame;
class VTOBgmItemCoverView;
class GetCoverThread;
class VTODelayResponseButton;
class VTOLabel;
class VTOToastMsgFrame;

// Checks on checkThread whether disabled songs can be played again.
class CheckValidThread : public QObject {
	Q_OBJECT

public:
	using QObject::QObject;

signals:
	// The song travels by value: a queued signal copies its arguments into the event, so neither
	// thread holds on to the other's object. Qt must know VTOBgmItemData as a metatype for that.
	void checkFinished(VTOBgmItemData data, bool result);
	// Carries the source name as well, because the answer can arrive after another source has been
	// selected.
	void probeFinished(QString sourceName, VTOBgmItemData data, bool playable);

public slots:
	// Runs on checkThread only when reached through a queued signal or invocation. A plain call
	// from the view would run on the view's own thread.
	void CheckUrlAvailable(VTOBgmItemData data);
	// Whether a song of that source can be played, for the decision at its end.
	void ProbeSong(QString sourceName, VTOBgmItemData data);

public:
	// Static, so it needs no worker object, but it returns its answer directly: the calling thread
	// waits for as long as the check takes.
	static bool Probe(const QString &url);
};

// The no-song label: dragging it moves the dock, by the travel since the last move.
class DragLabel : public QLabel {
	Q_OBJECT

public:
	explicit DragLabel(QWidget *parent = nullptr);

signals:
	// The point is an offset, not a position. Moves from (100,100) through (105,100) to (112,100)
	// give (5,0) and then (7,0), so the receiver adds each one to where the dock is now.
	void CoverPressed(QPoint point);

protected:
	// Sees events only of objects on which this label was installed as a filter. Returning true
	// ends an event's delivery, false lets it go on to the watched object.
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	QPoint pressPos;
	bool pressed = false;
};

class VTOBackgroundMusicView : public VTOSideBarDialogView {
	Q_OBJECT

public:
	// A scoped enum does not turn into a number by itself, so storing a mode or reading one back
	// needs a cast. Keep the explicit values when adding a mode.
	enum class PlayMode { InOrderMode = 0, RandomMode = 1, UnknownMode = 2 };
	Q_ENUM(PlayMode)

	VTOBackgroundMusicView(DialogInfo info, QWidget *parent = nullptr);
	~VTOBackgroundMusicView() override;

	void SelectCurrentSource();
	void InitSceneSources(const QString &selectedName, qulonglong selectedItem, const BgmSourceVecType &list);
	void RemoveSource(const QString &sourceName, qulonglong sceneItem);
	// The item identifies the entry while its name changes. The new name comes before the previous
	// one, and as both are QString, swapped arguments still compile.
	void RenameSource(qulonglong sceneItem, const QString &newName, const QString &prevName);
	void UpdatePlayListPage(qulonglong sceneItem);
	VTOBgmItemData GetSourceCurrentSong();
	VTOBgmItemData GetSourceCurrentSong(const QString &sourceName);
	void NotifySourcePropertyChanged();
	void ResetAllSourcesSong();

	QString CurrentSourceName() const { return currentSourceName; }
	qulonglong CurrentSceneItem() const { return currentSceneItem; }
	// The view keeps the list widget; callers only borrow the pointer, which is null until the
	// widget has been created.
	VTOBgmDragView *PlayList() const { return playListWidget; }
	PlayMode CurrentPlayMode() const { return playMode; }
	bool ExistUrl(const QString &url) const;
	QList<VTOBgmItemData> GetData() const;
	void LoadPlayList(qulonglong sceneItem);
	void EnableSongs(qulonglong sceneItem, const QList<VTOBgmItemData> &songs);
	int64_t SliderValueToTime(int value) const;

signals:
	void RefreshSourceProperty(QString sourceName, bool disable = false);
	void ToastShown(const QString &text);

public slots:
	void AddSourceAndRefresh(const QString &sourceName, qulonglong sceneItem);
	void RemoveSourceAndRefresh(const QString &sourceName, qulonglong sceneItem);
	void RemoveBgmSourceList(const BgmSourceVecType &sourceList);
	void InitSourceSettingsData(const QString &sourceName, qulonglong sceneItem, bool createNew,
				    bool setCurrent = true);
	// Name and item are passed together because OBS can show one source through several items of a
	// scene, so a name alone may not tell which entry is meant.
	void SetSourceSelect(const QString &sourceName, qulonglong sceneItem, bool selected);
	void SetSourceVisible(const QString &sourceName, qulonglong sceneItem, bool visible);
	void OnSceneChanged();
	void OnMediaStateChanged(const QString &sourceName, obs_media_state state);
	void UpdateLoadUIState(const QString &name, bool load, bool isOpen);
	void UpdateLoadingStartState(const QString &sourceName);
	void UpdateLoadingEndState(const QString &sourceName);
	void OnLoopStateChanged(const QString &sourceName);
	void OnModeStateChanged(const QString &sourceName);
	void OnAddSourceBtnClicked();
	void OnCurrentPageChanged(int index);
	// The source parameter holds its own reference, but settings is a bare pointer that the caller
	// must keep alive during the call. A queued connection would keep only the pointer, not the
	// data.
	void UpdateUIBySourceSettings(obs_data_t *settings, OBSSource source, qulonglong sceneItem, bool createNew);
	void OnAddMusicBtnClicked();
	void OnLocalFileBtnClicked();
	void OnLibraryBtnClicked();
	void OnAudioFileDraggedIn(const QStringList &paths);
	void OnAddCachePlayList(const QList<VTOBgmItemData> &datas);
	void OnDelButtonClicked(const VTOBgmItemData &data);
	void OnPlayListItemRowChanged(int srcIndex, int destIndex);
	void OnInvalidSongs(const QString &name, bool gotoNext = false);
	void OnRetryNetwork();

private slots:
	void OnPlayButtonClicked();
	void OnPreButtonClicked();
	void OnNextButtonClicked();
	void OnLoopBtnClicked(qulonglong sceneItem, bool checked);
	void OnRefreshButtonClicked();
	void SliderClicked();
	void SliderMoved(int val);
	void SliderReleased();
	void SeekTimerCallback();
	void SetSliderPos();
	void OnPlayListItemDoublePressed(const QModelIndex &index);
	int GetDelayResponseIntervalMs();
	void UpdateOpeningUIState(const QString &name);
	void OnUpdateOpeningUIState(const QString &name);
	void UpdateStatuPlayling(const QString &name);
	void UpdatePlayingUIState(const QString &name);
	void UpdatePauseUIState(const QString &name);
	void UpdateStopUIState(const QString &name);
	void UpdateErrorUIState(const QString &name, bool gotoNextSongs);
	void OnNoNetwork(const QString &toast, const VTOBgmItemData &data, bool gotoNext = false);
	void OnLoadFailed(const QString &name);
	void OnProbeFinished(const QString &sourceName, const VTOBgmItemData &data, bool playable);
	void UpdateCoverPath(const VTOBgmItemData &song);
	// Takes a QImage because it may be built on a worker thread, while QPixmap belongs to the GUI
	// thread. The song comes along so that a late cover can be matched with the one now shown.
	void OnCoverPreview(const QImage &image, const VTOBgmItemData &data);

protected:
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;
	void closeEvent(QCloseEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;

private:
	// Static because the OBS frontend takes a plain function pointer; the object is handed over
	// through data. Removing the callback needs the same function and data pair, and has to happen
	// before the object is gone.
	static void OnFrontendEvent(enum obs_frontend_event event, void *data);
	void initUI();
	// The source of a scene item of the current scene, or null.
	OBSSource SourceOfSceneItem(qulonglong sceneItem) const;
	bool SceneItemVisible(qulonglong sceneItem) const;
	bool IsCurrentSceneItem(qulonglong sceneItem) const;
	bool IsCurrentSource(const QString &sourceName) const;
	void UpdatePlayUI(qulonglong sceneItem, bool playing);
	void ResetTransportUI();
	// A bare obs_source_t pointer holds no reference, so the caller keeps one, such as the
	// OBSSource from SourceOfSceneItem, until the call returns.
	void PlaySong(obs_source_t *source, const VTOBgmItemData &data);
	// Whether the source holds a song to restart.
	bool SourceHasCurrentSong(obs_source_t *source) const;
	void ResetAfterSourceRemoved(qulonglong sceneItem);
	void RefreshAllRowStates();
	void UpdateCover(const VTOBgmItemData &song);
	void RequestCoverImage(const VTOBgmItemData &song);
	void EnsureCoverWorker();
	void SetCoverPlaying(bool playing);
	void ShowPage(QWidget *page);
	void StartLoadingTimer(int ms);
	void StopLoadingTimer();
	void LoadingTimerTick();
	void RefreshRowState(int row, const VTOBgmItemData &song);
	void RefreshCurrentRowState(const QString &name);
	bool IsSelectedSongCurrent(obs_source_t *source, int state);
	void DisableSong(obs_source_t *source, const VTOBgmItemData &song, bool gotoNext);
	void ProbeThenNext(const QString &sourceName, const VTOBgmItemData &song);
	void SetPlayMode(PlayMode mode);
	void SetLoop(qulonglong sceneItem, bool on);
	void SetNoSongUI(bool noSong);
	void SetControlsEnabled(bool enabled);
	void StartSliderTimer();
	void StopSliderTimer();
	void ShowTimes(float timeMs, float durationMs);
	void EnsureCheckWorker();
	void RequestCheck(const VTOBgmItemData &song);
	// Declared outside the slots sections, so it can be connected by member function pointer but
	// not through the SLOT macro.
	void OnCheckFinished(VTOBgmItemData data, bool result);
	void AfterListEdit();
	void SaveProject();
	void ShowToast(const QString &text);
	void LayoutToast();
	void OnScreenChanged();

	QString currentSourceName;
	// Zero until an item has been set; it has to change together with currentSourceName, or the
	// two would describe different entries.
	qulonglong currentSceneItem = 0;
	PlayMode playMode = PlayMode::InOrderMode;
	QString localFileStartDir;
	// Each worker goes with its thread (see startWorkerThread).
	QThread *coverThread = nullptr;
	// Plain pointers, null until the worker is created. Destroying the view's members does not
	// stop a thread, and Qt aborts when a running QThread is destroyed, so shutdown has to be
	// explicit.
	GetCoverThread *coverWorker = nullptr;
	QThread *checkThread = nullptr;
	CheckValidThread *checkWorker = nullptr;
	// Minus one means no row, as rows count from 0. It is a position and not a song, so moving or
	// deleting rows can make it point at another song.
	int loadingRow = -1;
	int lastMediaState = OBS_MEDIA_STATE_NONE;
	QTimer loadingTimer;
	qint64 loadingStartMs = 0;
	VTOToastMsgFrame *toast = nullptr;
	QTimer *sliderTimer = nullptr;
	QTimer seekTimer;
	// This and the applied value start at -1 because 0 is a real slider position, the start of the
	// song.
	int pendingSeekValue = -1;
	int appliedSeekValue = -1;
	bool isSeeking = false;
	bool pausedBeforeSeek = false;
	// Shared ownership lets a callback holding a copy outlive the view without touching freed
	// memory, and the atomic lets threads read and write the flag without a lock. It starts as
	// true, so the network counts as up until something reports otherwise.
	std::shared_ptr<std::atomic<bool>> networkAvailable = std::make_shared<std::atomic<bool>>(true);
	// Whether the song's address can be played now: the network is up, or it is on this machine.
	bool Reaches(const VTOBgmItemData &song) const;
	bool isLoading = false;

	QStackedWidget *stackedWidget = nullptr;
	QWidget *playListPage = nullptr;
	QWidget *noSourcePage = nullptr;
	QWidget *tabWidget = nullptr;
	VTOLabel *sourceNameLabel = nullptr;
	QWidget *playListFrame = nullptr;
	VTOBgmDropFrame *noPlayListFrame = nullptr;
	VTOBgmDragView *playListWidget = nullptr;
	QPushButton *addSourceBtn = nullptr;
	QPushButton *addMusicBtn = nullptr;
	QPushButton *playBtn = nullptr;
	QPushButton *loadingBtn = nullptr;
	VTOLoadingEvent loadingEvent;
	VTODelayResponseButton *preBtn = nullptr;
	VTODelayResponseButton *nextBtn = nullptr;
	QAbstractButton *loopBtn = nullptr;
	QPushButton *refreshBtn = nullptr;
	AbsoluteSlider *playingSlider = nullptr;
	VTOBgmItemCoverView *coverLabel = nullptr;
	QLabel *currentTimeLabel = nullptr;
	QLabel *durationLabel = nullptr;
	QFrame *noSongFrame = nullptr;
	DragLabel *noSongLabel = nullptr;
};
