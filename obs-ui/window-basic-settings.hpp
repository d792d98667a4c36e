#pragma once
// The settings dialog over the generated settings form: its construction,
// change tracking and the page-independent services (alerts, opening on a
// page, the dual-output arrangement). The Output page lives in
// window-basic-settings-output.cpp, the stream destination in
// window-basic-settings-stream.cpp; each adds its declarations in its block
// below.

#include "VTOCompleter.h"

#include <libwidgetkit/VTODialogView.h>

#include <obs.hpp>

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <string>

namespace Ui {
class OBSBasicSettings;
}

class OBSBasic;
class OBSEventFilter;
class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QRegularExpressionValidator;
class VTOPropertiesView;

// Routes the dialog's key events to libobs hotkeys, except Escape, which
// still reaches the dialog.
class SettingsEventFilter : public QObject {
	Q_OBJECT
public:
	explicit SettingsEventFilter(QObject *parent);
	~SettingsEventFilter() override;

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	OBSEventFilter *shortcutFilter = nullptr;
};

class OBSBasicSettings : public VTODialogView {
	Q_OBJECT
	Q_MOC_INCLUDE("VTOPropertiesView.h")
	Q_PROPERTY(QIcon generalIcon READ GetGeneralIcon WRITE SetGeneralIcon DESIGNABLE true)
	Q_PROPERTY(QIcon streamIcon READ GetStreamIcon WRITE SetStreamIcon DESIGNABLE true)
	Q_PROPERTY(QIcon outputIcon READ GetOutputIcon WRITE SetOutputIcon DESIGNABLE true)
	Q_PROPERTY(QIcon audioIcon READ GetAudioIcon WRITE SetAudioIcon DESIGNABLE true)
	Q_PROPERTY(QIcon videoIcon READ GetVideoIcon WRITE SetVideoIcon DESIGNABLE true)
	Q_PROPERTY(QIcon hotkeysIcon READ GetHotkeysIcon WRITE SetHotkeysIcon DESIGNABLE true)
	Q_PROPERTY(QIcon accessibilityIcon READ GetAccessibilityIcon WRITE SetAccessibilityIcon DESIGNABLE true)
	Q_PROPERTY(QIcon advancedIcon READ GetAdvancedIcon WRITE SetAdvancedIcon DESIGNABLE true)

public:
	// The parent must be the main window.
	explicit OBSBasicSettings(QWidget *parent);
	~OBSBasicSettings() override;

	// Page rows of listWidget, in form order.
	enum PageRow : int {
		GeneralRow = 0,
		StreamRow = 1,
		OutputRow = 2,
		AudioRow = 3,
		VideoRow = 4,
		HotkeysRow = 5,
		AccessibilityRow = 6,
		AdvancedRow = 7,
	};

	// "General" row 0, "Output" row 2 (the group
	// "AudioMixerDualOutputAdvancedPage" first switches to advanced
	// output), "Video" row 4, anything else row 0.
	void openOnPage(const QString &page, const QString &group);
	void SelectPage(const QString &page, const QString &group) { openOnPage(page, group); }

	// Alerts: kind 0 error, 1 warning; one entry per key object and kind.
	// A negative position places it automatically (errors newest first,
	// ahead of the warnings; warnings at the end).
	void putAlert(int kind, QObject *key, const QString &text, int position = -1);
	// Empties the key object's entry of that kind (it counts as removed).
	void clearAlert(int kind, QObject *key, bool refresh = true);
	// Shows the entries whose key lies on the page now shown and whose text
	// is not empty; the alert area shows while any is shown.
	void refreshAlerts();
	// The names the form Parts of the dialog use for the same services.
	void setAlertMessage(bool isWarning, QObject *key, const QString &text, int position = -1)
	{
		putAlert(isWarning ? 1 : 0, key, text, position);
	}
	void clearAlertMessage(bool isWarning, QObject *key, bool refresh = true)
	{
		clearAlert(isWarning ? 1 : 0, key, refresh);
	}
	void refreshAlertMessages() { refreshAlerts(); }
	// The alert label of a key object and kind, null when none was put.
	QLabel *alertLabel(int kind, QObject *key) const;
	// The page of listWidget's stack that holds the widget (null: the sender).
	QWidget *PageOfWidget(QObject *widget = nullptr) const;

	// Any of the eight page flags set.
	bool AnyChanged() const;
	// Clears the eight page flags and disables Apply.
	void ClearChanged();
	QPushButton *applyButton() const;
	bool isLoading() const { return loading; }

	// Loads every page in order; with changedOnly, only the marked pages.
	void LoadSettings(bool changedOnly);

	Ui::OBSBasicSettings *form() const { return ui.get(); }

	QIcon GetGeneralIcon() const { return generalIcon; }
	QIcon GetStreamIcon() const { return streamIcon; }
	QIcon GetOutputIcon() const { return outputIcon; }
	QIcon GetAudioIcon() const { return audioIcon; }
	QIcon GetVideoIcon() const { return videoIcon; }
	QIcon GetHotkeysIcon() const { return hotkeysIcon; }
	QIcon GetAccessibilityIcon() const { return accessibilityIcon; }
	QIcon GetAdvancedIcon() const { return advancedIcon; }

signals:
	void updateStreamEncoderPropsSize(VTOPropertiesView *view);
	void sigSaveVideoFailed();

public slots:
	// The main window closes: no question, no save.
	void closeForMainWindow();

	void SetGeneralIcon(const QIcon &icon);
	void SetStreamIcon(const QIcon &icon);
	void SetOutputIcon(const QIcon &icon);
	void SetAudioIcon(const QIcon &icon);
	void SetVideoIcon(const QIcon &icon);
	void SetHotkeysIcon(const QIcon &icon);
	void SetAccessibilityIcon(const QIcon &icon);
	void SetAdvancedIcon(const QIcon &icon);

	// Change slots: nothing while loading; otherwise the page flag, the
	// sender's "changed" property and Apply.
	void GeneralChanged();
	void Stream1Changed();
	void OutputsChanged();
	void AudioChanged();
	void AudioChangedRestart();
	void VideoChanged();
	void VideoChangedResolution();
	void HotkeysChanged();
	void A11yChanged();
	void AdvancedChanged();
	void AdvancedChangedRestart();

	// Dual output switched on or off: the Video page and the advanced
	// output tabs follow.
	void showDualoutputSetting();
	void showNormalSetting();
	// Multitrack video is never offered on this libobs: its group stays hidden.
	void UpdateMultitrackVideo();

private slots:
	void on_listWidget_itemSelectionChanged();
	// Queued from libobs threads.
	void ReloadAudioSourcesRelay();
	void ReloadHotkeysRelay(quint64 ignoredHotkey);

	// ---- Output page (window-basic-settings-output.cpp) ----
public:
	void LoadOutputSettings();
	// Fills the FFmpeg format list and the two recording format lists.
	void LoadFormats();
	void FillSimpleRecordingValues();
	void SaveOutputSettings();
	// False after a message when the Output page cannot be saved as it is.
	bool CheckOutputSettingsOnExit();
	void UpdateAutomaticReplayBufferCheckboxes();
public slots:
	void SimpleStreamingEncoderChanged();
	void SimpleRecordingEncoderChanged();
	void SimpleRecordingQualityChanged();
	void SimpleRecordingQualityLosslessWarning(int index);
	void SimpleReplayBufferChanged();
	void SimpleStreamAudioEncoderChanged();
	void UseStreamKeyAdvClicked();
	void AdvOutSplitFileChanged();
	void AdvReplayBufferChanged();
	void AdvOutRecCheckWarnings();
	void AdvOutRecCheckCodecs();
	void AdvOutStreamEncoderCheckWarnings();
	void AdvAudioEncodersChanged();
	void UpdateStreamDelayEstimate();
	// ---- end Output page ----

	// ---- Stream page (window-basic-settings-stream.cpp) ----
public:
	// Fills the add-on list and wires the stream destination's own reactions.
	void setUpStreamPage();
	void LoadStream1Settings();
	void SaveStream1Settings();
	// Shows or hides the controls that apply to RTMP destinations only.
	void UpdateRtmpOnlyControls();
	// ---- end Stream page ----

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	// The change-tracking hook: connects signal to slot and marks the widget
	// unchanged.
	template<typename Widget, typename Signal, typename Slot>
	void HookWidget(Widget *widget, Signal signal, Slot slot);
	// Sets the flag, marks the sender, enables Apply; false while loading.
	bool MarkChanged(bool &flag);
	void HookTrackedControls();
	void ConnectRecomputeSlots();
	void ConnectLateRecomputeSlots();
	void ConnectDualOutput();
	// Rows of the downscale filter and frame-rate type, on the tab shown.
	void MoveSharedVideoRows(int tab);
	void FillRescaleFilters();
	void FillNetworkOptions();
	void SetAccessibleNames();
	void SetPlaceholders();
	void SetResolutionValidators();
	void ApplyProductLayout();
	// Hides the Stream row of the page list.
	void adjustPageLayouts();
	void AlignPageLabels(QWidget *page);
	void AlignOutputPageLabels();
	bool CheckResolutionTexts(QComboBox *base, QComboBox *output);
	void LoadVideoSettings();

	struct AlertEntry {
		QPointer<QObject> key;
		QPointer<QLabel> label;
	};
	QList<AlertEntry> &alertList(int kind) { return kind == 0 ? alertErrors : alertWarnings; }
	const QList<AlertEntry> &alertList(int kind) const { return kind == 0 ? alertErrors : alertWarnings; }
	void setVisibleOfErrorTips(bool visible);

public:
	OBSBasic *main = nullptr;
	std::unique_ptr<Ui::OBSBasicSettings> ui;

	// Per-page dirty flags, in page order; AnyChanged and ClearChanged
	// treat them as one block.
	bool generalChanged = false;
	bool stream1Changed = false;
	bool outputsChanged = false;
	bool audioChanged = false;
	bool videoChanged = false;
	bool hotkeysChanged = false;
	bool a11yChanged = false;
	bool advancedChanged = false;

	// While true every change slot returns at once.
	bool loading = true;
	bool accountReloadPending = false;
	int sampleRateIndex = 0;
	int channelIndex = 0;
	bool llBufferingEnabled = false;
	int lastServiceIdx = -1;
	int lastIgnoreRecommended = -1;
	int lastChannelSetupIdx = 0;
	QPointer<QWidget> currentAdvStreamTab;
	QIcon hotkeyConflictIcon;
	// Rebuild flags the pages consume on their row's next selection.
	bool hotkeyReloadPending = false;
	bool hotkeysLoaded = false;
	bool audioSourcesReloadPending = false;
	// Dual output as the pages were loaded.
	bool dualOutputAtLoad = false;

	int a11yPreset = 0;
	int selectRed = 0x35FCEC;
	int selectGreen = 0x5141C3;
	int selectBlue = 0xFF9100;
	int mixerGreen = 0x2E4821;
	int mixerYellow = 0x275E63;
	int mixerRed = 0x222255;
	int mixerGreenActive = 0x4CFF4C;
	int mixerYellowActive = 0x4CFFFF;
	int mixerRedActive = 0x4C4CFF;

	QIcon generalIcon;
	QIcon streamIcon;
	QIcon outputIcon;
	QIcon audioIcon;
	QIcon videoIcon;
	QIcon hotkeysIcon;
	QIcon accessibilityIcon;
	QIcon advancedIcon;

	OBSSignal sourceCreated;
	OBSSignal channelChanged;
	OBSSignal hotkeyRegistered;
	OBSSignal hotkeyUnregistered;

	SettingsEventFilter *shortcutFilter = nullptr;
	QPointer<VTOCompleter> filenameCompleter;
	QRegularExpressionValidator *resolutionValidator = nullptr;

	// ---- Output page members ----
	// ---- end Output page members ----

	// ---- Stream page members ----
	// ---- end Stream page members ----

private:
	QList<AlertEntry> alertErrors;
	QList<AlertEntry> alertWarnings;
	int lastPageRow = -1;
	// Whether this dialog raised the main window's disableOutputsRef.
	bool outputsDisabled = false;
};
