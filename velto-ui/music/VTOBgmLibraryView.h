#pragma once
// The free-music library: a row of group buttons, the chosen group's songs,
// a listen preview through a private, monitor-only media source, and the
// selection of cuts (the shared cache play list) that Ok hands to the
// background-music dock. Runs modally over the dock.

#include "music/VTOBgmItemData.h"

#include <libwidgetkit/VTODialogView.h>

#include <obs.hpp>

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>

class QScrollArea;
class VTOBackgroundMusicView;
class VTOBgmLibraryItem;
class VTOCategoryButton;
class VTOToastMsgFrame;

namespace Ui {
class VTOBgmLibraryView;
}

class VTOBgmLibraryView : public VTODialogView {
	Q_OBJECT

public:
	// The private player's name.
	static constexpr const char *k_preview_source_name = "background-music-audition";

	explicit VTOBgmLibraryView(QWidget *parent = nullptr);
	~VTOBgmLibraryView() override;

	// Whether a catalogue address may be handed to the player: https, or
	// http on the loopback host. Anything else (files, other protocols)
	// is never played.
	static bool IsPlayableUrl(const QString &url);

	QString CurrentGroup() const { return currentGroup; }
	QString CurrentPreviewUrl() const { return currentPreviewUrl; }
	obs_source_t *PreviewSource() const { return previewSource.Get(); }

signals:
	void AddCachePlayList(QList<VTOBgmItemData> datas);
	void signal_meida_state_changed(QString url, obs_media_state state);
	// Every toast text, as shown.
	void ToastShown(const QString &text);

private slots:
	void OnListenButtonClicked(const VTOBgmLibraryItem *item);
	void OnAddButtonClicked(VTOBgmLibraryItem *item);
	void OnCheckedButtonClicked(VTOBgmLibraryItem *item);
	void OnDurationTypeChanged(VTOBgmLibraryItem *item, int durationType);
	void OnOkButtonClicked();
	void OnCancelButtonClicked();
	void OnPreGroupButtonClicked();
	void OnNextGroupButtonClicked();
	void OnGroupScrolled();
	void OnGroupButtonClicked(QString group);
	void OnMediaStateChanged(QString url, obs_media_state state);
	void OnMediaLoad(QString url, bool load);
	void OnNetWorkStateChanged(bool isConnected);

protected:
	void resizeEvent(QResizeEvent *event) override;

private:
	static void MediaStateChanged(void *data, calldata_t *calldata);
	// A state of the player, told while load `generation` was current.
	void OnPlayerState(QString url, obs_media_state state, quint64 generation);

	void initGroups();
	void addGroupButton(const QString &id);
	void checkGroupButton(const QString &id);
	void scrollToGroupButton(VTOCategoryButton *button);
	void buildGroupPage(const QString &id);
	VTOBgmLibraryItem *createLibraryItem(const VTOBgmItemData &data);
	void markPlayListCuts(const QString &id);
	void relistGroupPage(const QString &id);
	void showGroupPage(const QString &id);
	void createPreviewSource();
	void releasePreviewSource();
	// Stops the cut being heard; its row goes back to rest.
	void stopPreview();
	void watchPreview();
	void updateSelectedCount();
	void showToastMessage(const QString &text);
	void placeToast();
	VTOBackgroundMusicView *dock() const;

	Ui::VTOBgmLibraryView *ui = nullptr;
	QString currentGroup;
	QString currentPreviewUrl;
	bool previewToastPending = true;
	OBSSourceAutoRelease previewSource;
	VTOToastMsgFrame *toast = nullptr;
	QList<VTOCategoryButton *> groupButtons;
	QMap<QString, QScrollArea *> groupPages;
	// The rows of each built page, in the order the page lists them.
	QMap<QString, QList<VTOBgmLibraryItem *>> groupRows;
	// One row a song: a song of "HOT" and of its own group is one item.
	QHash<const void *, VTOBgmLibraryItem *> rowsByItem;
	bool networkConnected = true;
	// libobs 29 raises no signal for an opening or an error: a load is
	// reported opening by the dialog itself, and while a cut is loaded its
	// end is also looked for on this timer.
	QTimer previewWatch;
	QString watchedUrl;
	obs_media_state watchedState = OBS_MEDIA_STATE_NONE;
	// Right after a load the player may still report the end of the cut
	// before: a rest counts only once the new cut has started, or when it
	// has not started within the open bound.
	bool watchedStarted = false;
	QElapsedTimer watchedSince;
	// Raised with each load: what the player reports while an update
	// closes the cut heard before is not the new cut's.
	std::atomic<quint64> loadGeneration{0};
};
