#pragma once
// One song of the free-music library dialog: title, producer and the length
// of the chosen cut, a listen button that turns into a loading animation
// while a cut opens, the cut buttons of the cuts it has, and an add button
// that becomes a check mark once the chosen cut is selected. Clicks go to
// the dialog as signals; the dialog relays the preview's states back.

#include "music/VTOBgmItemData.h"

#include "common/VTOLoadingEvent.h"

#include <obs.h>

#include <QFrame>
#include <QMetaType>

namespace Ui {
class VTOBgmLibraryItem;
}

class VTOBgmLibraryItem : public QFrame {
	Q_OBJECT

public:
	VTOBgmLibraryItem(const VTOBgmItemData &data, QWidget *parent = nullptr);
	~VTOBgmLibraryItem() override;

	const VTOBgmItemData &GetData() const { return data; }
	// The URL of a cut, and whether the song has that URL for any cut.
	QString url(int durationType) const { return data.url(durationType); }
	bool hasUrl(const QString &url) const;
	void setGroup(const QString &group) { data.group = group; }

	// The chosen cut is in the selection: a check mark instead of the add button.
	void setSelectedState(bool selected);
	bool isSelectedState() const { return selected; }
	// The cut of that URL is in the dock's play list already.
	void markInPlayList(const QString &url);
	// Shows a cut as the row's own: its button checked and its length.
	void selectDuration(int durationType);

signals:
	void ListenButtonClickedSignal(VTOBgmLibraryItem *item);
	void AddButtonClickedSignal(VTOBgmLibraryItem *item);
	void CheckedButtonClickedSignal(VTOBgmLibraryItem *item);
	// The cut chosen travels with the signal: a state of the cut heard before
	// may reach the row before the signal is handled, and shows that cut.
	void DurationTypeChangeSignal(VTOBgmLibraryItem *item, int durationType);

public slots:
	// The preview's state for one URL; anything but this song's URLs is ignored.
	void onMediaStateChanged(QString url, obs_media_state state);

private slots:
	void on_listenBtn_clicked();
	void on_checkBtn_clicked();
	void on_addBtn_clicked();
	void on_fifteenButton_clicked(bool checked);
	void on_thirtyButton_clicked(bool checked);
	void on_sixtyButton_clicked(bool checked);
	void on_fullButton_clicked(bool checked);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void enterEvent(QEnterEvent *event) override;
	void leaveEvent(QEvent *event) override;

private:
	void updateDurationButtons();
	void chooseDuration(int durationType);
	void showPreviewState(bool playing);
	void elideTitle();

	Ui::VTOBgmLibraryItem *ui = nullptr;
	VTOBgmItemData data;
	bool hovered = false;
	bool selected = false;
	VTOLoadingEvent loadingEvent;
};

Q_DECLARE_METATYPE(VTOBgmLibraryItem *)
