#pragma once
// The editor of a channel entered by its address: a preset service's RTMP
// target, a hand-typed RTMP URL, or an SRT or RIST URL, each with an
// optional user ID and password. It edits a copy of the record; the caller
// stores what getChannelData returns after an Accepted exec.

#include "ChannelCommonFunctions.h"

#include <libwidgetkit/VTODialogView.h>

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class QLabel;

namespace Ui {
class RtmpChannelView;
}

class VTORtmpChannelView : public VTODialogView {
	Q_OBJECT

public:
	enum EditKind { CustomRtmp = 0, CustomSrt = 1, CustomRist = 2, PresetService = 3 };

	// Add: a fresh record of data type 3, "channel_name" "Select" and
	// g_isUpdated false. Edit: the stored record.
	explicit VTORtmpChannelView(const QVariantMap &record, QWidget *parent = nullptr);
	~VTORtmpChannelView() override;

	// The record as edited; keys the editor does not touch stay as given.
	QVariantMap getChannelData() const;
	// Selects the platform item whose data is exactly platform.
	void setPlatform(const QString &platform);
	void showResolutionGuide();

	EditKind editKind() const { return m_kind; }
	// What is wrong with the address or the name as typed, shown under the
	// field; empty when nothing is.
	QString addressProblem() const;
	QString nameProblem() const;

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
	void updateSaveBtnAvailable();
	void on_SaveBtn_clicked();
	void on_CancelBtn_clicked();
	void on_StreamKeyVisible_toggled(bool checked);
	void on_PasswordVisible_toggled(bool checked);
	void on_RTMPUrlEdit_textChanged(const QString &text);
	void on_PlatformCombbox_currentTextChanged(const QString &showText);
	void on_ServerComboBox_currentTextChanged(const QString &text);
	void on_OpenLink_clicked();

private:
	void initUi();
	void loadPresets();
	void fillPlatforms();
	void loadFromData(const QVariantMap &record);
	void updateServerList(const QString &platform);
	void selectCurrentServer(const QString &platform);
	void updateEditArea(bool isSrtOrRist);
	bool isInfoValid();
	void removeNameLineBreaks();
	bool checkNameUnique();
	bool isDataChanged() const;
	void uiStep(const char *action) const;

	QString currentPlatform() const;
	bool isFirstItemCurrent() const;
	bool isCustomEntryCurrent() const;
	bool isSrtOrRist() const { return m_kind == CustomSrt || m_kind == CustomRist; }
	int rtmpEntryIndex() const;
	void selectEntry(int index);
	void setNameIfUntouched(const QString &name);

	std::unique_ptr<Ui::RtmpChannelView> ui;
	QVariantMap m_oldData;
	bool m_isEdit = false;
	QMap<QString, QString> m_presetUrls;
	QStringList m_presetNames;
	EditKind m_kind = CustomRtmp;
	RtmpServerList m_youtubeServers;
	RtmpServerList m_twitchServers;
	QLabel *m_addressProblem = nullptr;
	QLabel *m_nameProblem = nullptr;
};
