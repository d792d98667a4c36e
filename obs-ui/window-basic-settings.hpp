#pragma once
// The settings dialog over the generated settings form: its construction,
// change tracking and the page-independent services (alerts, opening on a
// page, the dual-output arrangement). The Output page lives in
// window-basic-settings-output.cpp, the stream destination in
// window-basic-settings-stream.cpp; each adds its declarations in its block
// below.

#include "hotkey-edit.hpp"
#include "main/VTOCompleter.h"
#include "output-formats.hpp"

#include "GuideTips/ResolutionTips/ResolutionCannotTip.h"

#include <libwidgetkit/VTODialogView.h>

#include <obs.hpp>
#include <util/platform.h>

#include <QIcon>
#include <QLayoutItem>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ui {
class OBSBasicSettings;
}

class Auth;
class OBSBasic;
class OBSEventFilter;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QPushButton;
class QRadioButton;
class QRegularExpressionValidator;
class QSpinBox;
class OBSPropertiesView;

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

// An encoder's view, built when the Output page is first shown or when
// something first reaches for it: its rows are a good part of opening the
// dialog. Until then the settings it would show are held without widgets.
class DeferredEncoderView {
public:
	explicit DeferredEncoderView(std::function<OBSPropertiesView *(obs_data_t *)> build);
	// Waits with the settings the view will show.
	void defer(obs_data_t *settings);
	void set(OBSPropertiesView *view);
	// Deletes the view, or forgets the one waiting.
	void reset();
	OBSPropertiesView *get() const;
	OBSPropertiesView *built() const;
	bool pending() const { return waiting.Get() != nullptr; }
	// The view's settings, or those waiting for it; never builds.
	obs_data_t *settings() const;
	operator OBSPropertiesView *() const { return get(); }
	OBSPropertiesView *operator->() const { return get(); }
	OBSPropertiesView *data() const { return get(); }

private:
	std::function<OBSPropertiesView *(obs_data_t *)> build;
	mutable QPointer<OBSPropertiesView> view;
	mutable OBSData waiting;
};

class OBSBasicSettings : public VTODialogView {
	Q_OBJECT
	Q_MOC_INCLUDE("properties-view.hpp")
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
	void updateStreamEncoderPropsSize(OBSPropertiesView *view);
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
	void saveOutputSettings();
	// False after a message when the Output page cannot be saved as it is.
	bool CheckOutputSettingsOnExit();
	void UpdateAutomaticReplayBufferCheckboxes();
	// Both custom-output encoder lists for one FFmpeg format.
	void ReloadCodecs(const FFmpegFormat &format);
	// The encoder lists that follow the stream service; with streamOnly the
	// recording lists stay.
	void ResetEncoders(bool streamOnly);
	void LoadSimpleOutputSettings();
	void LoadAdvOutputStreamingSettings();
	void LoadAdvOutputStreamingEncoderProperties();
	void LoadAdvOutputRecordingSettings();
	void LoadAdvOutputRecordingEncoderProperties();
	void LoadAdvOutputFFmpegSettings();
	void LoadAdvOutputAudioSettings();
	// A view of the encoder's defaults with the profile's file over them,
	// added to the layout before its rows are built.
	OBSPropertiesView *CreateEncoderPropertyView(const char *encoder, const char *file, bool changed,
						     bool streamView, QLayout *into);
	OBSPropertiesView *CreateEncoderPropertyView(const char *encoder, obs_data_t *settings, bool changed,
						     bool streamView, QLayout *into);
	OBSDataAutoRelease encoderSettings(const char *encoder, const char *file) const;
	OBSPropertiesView *buildStreamEncoderView(obs_data_t *settings);
	OBSPropertiesView *buildRecordEncoderView(obs_data_t *settings);
	// Greys the recording encoders the format cannot hold and marks them;
	// clears a refused selection.
	void DisableIncompatibleCodecs(QComboBox *combo, const QString &format, const QString &formatText,
				       const QString &streamEncoder);
	void DisableIncompatibleSimpleCodecs(QComboBox *combo, const QString &format);
	void DisableIncompatibleSimpleContainer(QComboBox *combo, const QString &currentFormat,
						const QString &videoEncoder, const QString &audioEncoder);
	// Bit n-1 for each checked track box.
	int AdvOutGetSelectedAudioTracks();
	int AdvOutGetStreamingSelectedAudioTracks();
	int SimpleOutGetSelectedAudioTracks();
	std::vector<QComboBox *> AdvTrackBitrateLists() const;

	static bool selectComboItemByData(QComboBox *combo, const char *value);
	static void selectComboItemByText(QComboBox *combo, const char *name);
	// A stored value the list no longer offers: listed first and selected,
	// greyed so that it cannot be picked again. False, the item inserted
	// but neither greyed nor selected, for a model that is not a
	// QStandardItemModel.
	static bool insertInvalidComboItem(QComboBox *combo, const QString &text, const QString &data);
	static void selectFormatItem(QComboBox *combo, const char *name, const char *mimeType);
	static void selectCodecItem(QComboBox *combo, const char *name, int id);
	// The offered bit rate nearest above, else below; 192 with none.
	static int FindClosestAvailableAudioBitrate(QComboBox *combo, int bitrate);
	static void limitAudioBitrateChoices(const std::vector<QComboBox *> &combos, int maxBitrate);
	static void PopulateSimpleBitrates(QComboBox *combo, bool opus);
	static void PopulateAdvancedBitrates(const std::vector<QComboBox *> &combos, const char *streamEncoder,
					     const char *recEncoder);
	// Megabytes for a replay buffer, at least 1; three quarters of the
	// memory (8192 when unknown) is the most it should take.
	static int64_t ReplayBufferEstimateMegabytes(int videoKbps, int audioKbps, int seconds);
	static uint64_t ReplayBufferMemoryLimitMegabytes(uint64_t totalBytes);
	// The machine's memory the estimates measure against; tests put a size.
	uint64_t (*systemMemoryTotal)() = os_get_sys_total_size;
	void updateSimpleDelayEstimate();
	void updateAdvancedDelayEstimate();
	int lastSimpleRecQualityIdx = 0;
	bool greyingSimpleChoices = false;
	// A lossless stream encoder leaves nothing for a replay buffer.
	bool advStreamEncoderLossless() const;
	// Multitrack video takes over the stream encoder and the bit rates of
	// the tracks it streams, except what the recording shares.
	void LockStreamEncoderForMultitrack(bool on);
	void LockTrackBitratesForMultitrack(bool on);
public slots:
	void SimpleStreamingEncoderChanged();
	void SimpleStreamEncoderCheckWarnings();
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

public:
	// kind 0 audio, 1 video; listEnabled keeps the codec list usable.
	void enableFFmpegCodecControls(int kind, bool enabled, bool listEnabled);
	void checkColorFormatWarnings();
	// Whether the destination's service carries a multitrack configuration
	// address; empty asks the engine's service list (tests give their own).
	std::function<bool(const QString &service)> multitrackServiceQuery;

	// Output tips and locking while anything outputs.
	void setUpOutputTips();
	void updateOutPutRelatedUI();
	void updateButtonsState();
	void checkOutputTipsVisible();
	void updateOutputTipsUI();
	void setVisibleOfOutputTips(bool visible = true);
	// The tip's coming or going: when it goes the page's alerts are
	// counted again.
	void onOutputTipsVisibilityChanged(bool visible);
	// The tip's own key on a page, apart from the page's other warnings.
	QObject *outputTipKey(QWidget *page);
	ResolutionCannotTip outputTip;
	bool outputTipShown = false;
	// The rescale label row while the recording uses the stream encoder.
	std::unique_ptr<QLayout> parkedRecRescaleLabel;
private slots:
	void on_advOutEncoder_currentIndexChanged(int index);
	void on_advOutRecEncoder_currentIndexChanged(int index);
	void on_advOutFFFormat_currentIndexChanged(int index);
	void on_advOutFFIgnoreCompat_stateChanged(int state);
	void on_advOutFFType_currentIndexChanged(int index);
	void on_advOutFFAEncoder_currentIndexChanged(int index);
	void on_advOutFFVEncoder_currentIndexChanged(int index);
	// ---- end Output page ----

	// ---- Stream page (window-basic-settings-stream.cpp) ----
public:
	// Fills the add-on list and wires the stream destination's own reactions.
	void setUpStreamPage();
	void LoadStream1Settings();
	void SaveStream1Settings();
	// Shows or hides the controls that apply to RTMP destinations only.
	void refreshNetworkOptions();

	// The services the single active channel allows; false (and no name)
	// when the selectors cannot be used.
	bool channelServiceNames(QStringList &names);
	void fillServiceList();
	void loadStreamService();
	// Installs the chosen service and writes service.json, only when the
	// page changed and the channel allows a choice; the page's profile keys
	// whenever it changed.
	void saveStreamService();
	void applyServiceChoice(bool resetFields);
	void fillServerList();
	// What the engine's common service tells of the controller's service
	// name: its protocol, "RTMP" when it names none.
	QString detectProtocol();
	void refreshKeyLabelAndLink();
	void refreshMoreInfoButton();
	bool isWhipDestination() const;
	bool isCustomServerSelected() const;
	// A new service of the page as it stands; the caller holds it.
	OBSService SpawnTempService();
	// The page's service while the page changed, else the main window's.
	OBSService effectiveStreamService();

	// Accounts and the options of a Twitch account
	// (window-basic-settings-stream-accounts.cpp).
	void resetAccountRows(const QString &service, bool whileLoading);
	void onAccountConnected();
	void showConnectedAccount();
	void rebuildVodTrackControls();

	// Limits (window-basic-settings-stream-limits.cpp).
	void refreshRecommendedLimits();
	void chooseStreamTrackPanel(const QString &protocol);

	// Encoders (window-basic-settings-stream-encoders.cpp): the stream
	// selectors for the service; an encoder of a codec that neither the
	// service nor its output takes stays listed, greyed, with a remark.
	void rebuildEncoderLists(bool streamOnly);
	bool checkServiceCodecs();
	// What a stored encoder that is no longer offered becomes.
	static QString fallbackAdvancedVideoEncoder(const QString &stored);
	static QString fallbackSimpleEncoder(const QString &stored);
	static QString fallbackAudioEncoder(const QString &stored);
	static QString fallbackSimpleAudioEncoder(const QString &stored);

public slots:
	void on_service_currentIndexChanged(int index);
	void on_server_currentIndexChanged(int index);
	void on_customServer_textChanged(const QString &text);
	void on_show_clicked();
	void on_authPwShow_clicked();
	void on_useAuth_toggled();
	void on_useStreamKey_clicked();
	void on_connectAccount_clicked();
	void on_disconnectAccount_clicked();
	void DisplayEnforceWarning(bool checked);
	// False while loading or without a service; else applies the service's
	// resolutions and frame rate to the Video page (none while ignored).
	bool UpdateResFPSLimits();

private:
	bool installStreamService();
	void loadTwitchAccountOptions(obs_data_t *settings);
	void saveTwitchAccountOptions(obs_data_t *settings);
	void loadMultitrackVideoSettings();
	void saveMultitrackVideoSettings();
	// The editable resolution list for the base size, with the text kept.
	void restoreOutputResolutionList(int baseCx, int baseCy, const QString &text);

public:
	// ---- end Stream page ----

	// ---- General page (window-basic-settings-general.cpp) ----
public:
	// Construction: the updater group, the capture-exclusion box and the
	// page's event filter.
	void SetUpGeneralPage();
	// The page's hidden rows and groups.
	void adjustGeneralPageLayout();
	void LoadGeneralSettings();
	void saveGeneralSettings();
	void LoadLanguageList();
	// "stable" first, then the branches file's; an invisible branch only
	// while it is the configured one; a disabled one cannot be chosen.
	void LoadBranchesList();
	// The locale's texts of a branch replace its own where they exist.
	static void updateBranchTexts(const QString &name, QString &displayName, QString &description);
	void connectSceneDisplayMethod();
	void loadSceneDisplayMethod();
	void saveSceneDisplayMethod();
	// The stored method goes; the main window shows the default for the
	// collection's size.
	void resetSceneDisplayMethod();
public slots:
	// Shown once per installation when window hiding is first switched on.
	void HideOBSWindowWarning(int state);
	void OnSceneDisplayMethodIndexChanged(int index);

public:
	// ---- end General page ----

	// ---- Audio page (window-basic-settings-audio.cpp) ----
public:
	void LoadAudioSettings();
	void saveAudioSettings();
	// The six global device lists from the capture types' "device_id" lists.
	void LoadAudioDevices();
	// "Disabled", then the list's devices; selects the device of the source
	// on the channel, a stored device the list lacks first and marked.
	void LoadListValues(QComboBox *widget, obs_property_t *prop, int channel);
	// The push-to-mute and push-to-talk rows of every audio source.
	void LoadAudioSources();
	// The rows of one source; false for a source being removed or without
	// audio.
	bool AddAudioSourceRows(obs_source_t *source);
	// Applies a device box to its channel through the main window.
	void ApplyAudioDevice(bool input, QComboBox *widget, const char *descriptionKey, int channel);
	// Constructor steps: the recompute connections, the loaded format kept
	// for the restart notice, the first warnings.
	void ConnectAudioRecomputeSlots();
	void RememberLoadedAudioFormat();
	// Selecting the Audio row: the rows a reload waits for.
	void AudioPageSelected();
	// The simple-mode streaming controls locked, the encoders also while
	// video is active.
	void LockSimpleStreaming(bool lock);
public slots:
	// Now while the Audio page shows, else at its next selection.
	void ReloadAudioSources();
	void LowLatencyBufferingChanged(bool checked);
	void UpdateAudioWarnings();
	void SurroundWarning(int index);
	void SpeakerLayoutChanged(int index);
	// ---- end Audio page ----

	// ---- Video page (window-basic-settings-video.cpp) ----
public:
	void LoadVideoSettings();
	void saveVideoSettings();
	void saveVerticalVideoSettings();
	void LoadResolutionLists();
	void LoadVerticalResolutionLists();
	void LoadFPSData();
	// Fills downscaleFilter for the horizontal (true) or the vertical canvas.
	void LoadDownscaleFilters(bool horizontal);
	// The downscaled sizes of cx by cy in the output and rescale boxes; an
	// output of another aspect is replaced by the size nearest in pixels
	// (true), marked as an edit.
	bool ResetDownscales(uint32_t cx, uint32_t cy, bool ignoreAllSignals = false);
	// The aspect label from a resolution text; nothing when it does not parse.
	void UpdateOutputAspectLabel(const QString &text);
	static void UpdateAspectLabel(QLabel *label, const QString &text);
	// "1920x1080".
	static std::string ResString(uint32_t cx, uint32_t cy);
	// True when the text is a width, an x (any case) and a height, blanks
	// aside, each 32 to 16384; a size out of range sets both to 0.
	static bool ConvertResText(const char *text, uint32_t &cx, uint32_t &cy);
	// 8:5 reads 16:10.
	static std::pair<uint32_t, uint32_t> reducedAspectRatio(uint32_t cx, uint32_t cy);
	static QString AspectRatioText(uint32_t cx, uint32_t cy);
	// Puts or clears the error of each box; the output box counts only
	// while editable.
	bool validateResolutions(QComboBox *base, QComboBox *output);
public slots:
	// A fresh editable output box, once a service no longer fixes the sizes.
	void RecreateOutputResolutionWidget();
	void on_baseResolution_editTextChanged(const QString &text);
	void on_outputResolution_editTextChanged(const QString &text);
	void onVerticalBaseResolutionChanged(const QString &text);
	void onVerticalOutputResolutionChanged(const QString &text);
	// ---- end Video page ----

	// ---- Advanced and Accessibility pages (window-basic-settings-advanced.cpp) ----
public:
	void LoadAdvancedSettings();
	void saveAdvancedSettings();
	void LoadA11ySettings(bool presetChange);
	void saveAccessibility();
	// Construction steps of both pages: the fixed lists, the rows this
	// platform has no use for, the colour switch.
	void SetUpAdvancedPage();
	// "OpenGL" is the one renderer here; the adapter row goes.
	void LoadRendererList();
	void LoadColorFormats();
	void LoadColorRanges();
	void LoadColorSpaces();
	// "default" first, then the devices libobs enumerates.
	void LoadMonitoringDevices();
	// The page's memory text for a stream of kbps held seconds long.
	static QString MakeMemorySizeString(int kbps, int seconds);
	// The completer and the specifier tool tip of filenameFormatting.
	void SetUpFilenameFormatting();
	// The swatch of one colour, 0xAABBGGRR, drawn opaque.
	static void paintColorSwatch(QLabel *swatch, int color);
	void refreshColorSwatches();
	// Colour slot 1 to 9 picked by hand: the preset becomes Custom.
	void pickSlotColor(int slot);
public slots:
	void on_filenameFormatting_textEdited(const QString &text);
	void on_disableOSXVSync_clicked();
	void on_colorPreset_currentIndexChanged(int index);
	void on_colorFormat_currentIndexChanged(int index);
	void on_colorSpace_currentIndexChanged(int index);
	void on_choose1_clicked() { pickSlotColor(1); }
	void on_choose2_clicked() { pickSlotColor(2); }
	void on_choose3_clicked() { pickSlotColor(3); }
	void on_choose4_clicked() { pickSlotColor(4); }
	void on_choose5_clicked() { pickSlotColor(5); }
	void on_choose6_clicked() { pickSlotColor(6); }
	void on_choose7_clicked() { pickSlotColor(7); }
	void on_choose8_clicked() { pickSlotColor(8); }
	void on_choose9_clicked() { pickSlotColor(9); }

public:
	// ---- end Advanced and Accessibility pages ----

	// ---- Hotkeys page (window-basic-settings-hotkeys.cpp) ----
public:
	// Built the first time its row is selected; the hotkey ignoreKey (one
	// being unregistered) is left out.
	void LoadHotkeySettings(obs_hotkey_id ignoreKey = OBS_INVALID_HOTKEY_ID);
	// Writes the changed rows through libobs, the front end's also to the
	// profile's [Hotkeys].
	void saveHotkeySettings();
	// Marks every binding that another hotkey of the layout (its tab pages
	// included) also uses, except its pair partner; true when any.
	bool ScanDuplicateHotkeys(class QFormLayout *layout);
	// The source's private settings hide the hotkey of that name.
	static bool isSourceHotkeyHidden(obs_source_t *source, const char *name);
	// The busy cursor, then the build from a 1 ms timer.
	void LoadHotkeysOnSelection();
	// Scrolls the page to its top and filters its rows.
	void searchHotkeys(const QString &text, obs_key_combination_t combo);
	// Shows the rows whose full name holds the text (any case) and, with a
	// combination, that are bound to it; tab pages of every group included.
	void filterHotkeyRows(class QFormLayout *layout, const QString &text, obs_key_combination_t combo);
public slots:
	// A rebuild now while the page shows, else at its next selection.
	void ReloadHotkeys(obs_hotkey_id ignoreKey = OBS_INVALID_HOTKEY_ID);
	// A row's conflict mark: every row bound to that combination.
	void searchHotkeysByKey(obs_key_combination_t combo);
	void on_hotkeyFilterSearch_textChanged(const QString &text);
	void on_hotkeyFilterInput_KeyChanged(obs_key_combination_t combo);
	void on_hotkeyFilterReset_clicked();
	void on_pushButton_clicked();
	// ---- end Hotkeys page ----

	// ---- Reset to defaults (window-basic-settings-reset.cpp) ----
public:
	// Removes the keys of every setting the dialog edits, deletes both
	// encoder files, clears every hotkey binding but the replay buffer's
	// Alt+R and writes both configuration files.
	void resetAllToDefaults();
	// The file of the active profile's folder, when it exists.
	void removeProfileFile(const char *file);
public slots:
	// Asks first; refused with the output tip's text while anything outputs.
	void on_resetButton_clicked();
	// ---- end Reset to defaults ----

	// ---- Saving and closing (window-basic-settings-save.cpp) ----
public:
	// The constructor's step for saving: a failed video reset reloads the
	// pages that follow the video.
	void SetUpSaving();
	// Saves every marked page in order and both configuration files; the
	// marks stay for the caller to clear. False when the video could not be
	// reset or a file could not be written (the user was shown why).
	bool saveSettings();
	// The last save could not write a configuration file.
	bool filesUnwritten = false;

	// Write to the profile only when the control's "changed" property is set.
	void saveCheckBox(QAbstractButton *box, const char *section, const char *key);
	void saveGroupBox(class QGroupBox *box, const char *section, const char *key);
	void saveSpinBox(class QSpinBox *box, const char *section, const char *key);
	void saveComboText(QComboBox *box, const char *section, const char *key);
	// The current item's data as text, "" without a selection.
	void saveComboData(QComboBox *box, const char *section, const char *key);
	void saveLineEdit(class QLineEdit *edit, const char *section, const char *key);
	// {"text": the plain text}.
	void saveTextEditAsJson(class QPlainTextEdit *edit, const char *section, const char *key);

	// Written whatever the "changed" property says.
	// 1 to 6 for the first checked of the six; nothing when none is.
	static void saveTrackChoice(struct config_data *config, const char *section, const char *key,
				    const QList<QAbstractButton *> &radios);
	// "<key>Id" = the codec id (0 without data), then "<key>" = its name,
	// null for id 0.
	void saveCodecChoice(QComboBox *box, const char *section, const char *key);
	// "AdvOut"/"FFFormat", "FFFormatMimeType" and "FFExtension" of the format.
	void saveContainerChoice(QComboBox *box);
	// Bit i for simpleOutRecTrack(i+1).
	int simpleRecordTrackMask() const;
	// The view's settings as a JSON file of the profile (safe save with
	// ".bak"), only when the view changed.
	void saveEncoderSettingsFile(OBSPropertiesView *view, const char *file);

	// "a, b" for the save log.
	static void AddChangedVal(std::string &changed, const char *name);
	// 1 to 6 for flvTrack1 to flvTrack6, 0 when none is checked.
	int CurrentFLVTrack() const;
	// The "text" member of a JSON object, "" for anything else.
	static std::string DeserializeConfigText(const char *value);

	// Whether the dialog may close now; asks when a page changed.
	bool AskIfCanCloseSettings();
	// Yes saves, No reloads the changed pages: both true. Cancel: false.
	bool QueryChanges();

	// Alerts of one kind: shows the labels whose control lies on the page
	// (and output mode and tab) shown now; returns how many are shown.
	int alertLabelPass(int kind);
	bool isPageCurrent(QWidget *page, QObject *control, QWidget *tab) const;
	static bool isWidgetInside(QObject *widget, QObject *container);
	QWidget *pageOf(QObject *object = nullptr) const;
	// The label's wrapped text height at width - 40, plus 24, becomes its
	// fixed height; returns it.
	int fitAlertLabelHeight(int width, QLabel *label);
	// The text height of a label wrapped to a width; tests replace it.
	std::function<int(QLabel *label, int width)> alertTextMeasure;

public slots:
	void calculateErrorMsgSize();
	// The least reload after a failed video reset: what it wrote stays in
	// the profile for the next reset.
	void reloadOutputRelatedSettings();
	void onMainClosing() { closeForMainWindow(); }

private slots:
	void on_buttonBox_clicked(QAbstractButton *button);
	// A folder chosen from the field's own folder (the custom output's from
	// the recording folder) goes into the field.
	void on_simpleOutputBrowse_clicked();
	void on_advOutRecPathBrowse_clicked();
	void on_advOutFFPathBrowse_clicked();

public:
	void reject() override;

protected:
	void closeEvent(QCloseEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;

public:
	// ---- end Saving and closing ----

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
	void AlignOutputPageLabels();

public:
	// Label-column widths of a page: its widest label, at most 180; widget_2 133.
	void alignFormLabels(QWidget *container);
	void alignVideoLabels();

private:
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
	// The muxers LoadFormats offered; the format list's items hold copies.
	std::vector<FFmpegFormat> formats;
	DeferredEncoderView streamEncoderProps{[this](obs_data_t *s) { return buildStreamEncoderView(s); }};
	// None while the recording uses the stream encoder.
	DeferredEncoderView recordEncoderProps{[this](obs_data_t *s) { return buildRecordEncoderView(s); }};
	// Multitrack video holds the stream encoder's rows, also one built later.
	bool streamEncoderLocked = false;
	QString curAdvStreamEncoder;
	QString curAdvRecordEncoder;
	// The profile's presets of each simple encoder family.
	QString simplePreset;
	QString simpleQsvPreset;
	QString simpleNvencPreset;
	QString simpleAmdPreset;
	QString simpleAmdAv1Preset;
	// ---- end Output page members ----

	// ---- Stream page members ----
	// The service whose servers the list shows.
	QString lastService;
	// Of the current destination: the loaded service's, then the chosen one's.
	QString protocol;
	// The account the page works with; the main window's after a save.
	std::shared_ptr<Auth> pageAccount;
	bool dualOutputAtFill = false;
	// The output resolution offers only the service's sizes.
	bool outputResolutionLimited = false;
	QPointer<QCheckBox> simpleVodTrack;
	QPointer<QWidget> vodTrackLabelContainer;
	QPointer<QCheckBox> vodTrackCheckbox;
	QPointer<QWidget> vodTrackContainer;
	QPointer<QRadioButton> vodTrack[6];
	// ---- end Stream page members ----

	// ---- General page members ----
	// Tag and display name of the language the program runs in.
	std::pair<std::string, std::string> currentLocale;
	int languageIndexAtLoad = -1;
	// Raised when a save writes "UpdateBranch"; consumed when the dialog closes.
	bool updateBranchChanged = false;
	// Form rows the layout pass took out; the form's pointers into them stay valid.
	std::vector<std::unique_ptr<QLayoutItem>> generalTakenRows;
	// ---- end General page members ----

	// ---- Audio page members ----
	struct AudioSourceRow {
		OBSWeakSource source;
		QPointer<QCheckBox> pushToMute;
		QPointer<QSpinBox> pushToMuteDelay;
		QPointer<QCheckBox> pushToTalk;
		QPointer<QSpinBox> pushToTalkDelay;
	};
	std::vector<AudioSourceRow> audioSources;
	// The relays into the rows; disconnected before the rows go.
	std::vector<OBSSignal> audioSourceSignals;
	// ---- end Audio page members ----

	// ---- Video page members ----
	// The last valid output size UpdateOutputAspectLabel saw.
	uint32_t lastOutputCX = 0;
	uint32_t lastOutputCY = 0;
	// ---- end Video page members ----

	// ---- Advanced and Accessibility page members ----
	// browserHWAccel as loaded: a change asks for a restart.
	bool browserAccelAtLoad = false;
	// ---- end Advanced and Accessibility page members ----

	// ---- Hotkeys page members ----
	// One entry per row of the last build: registered by the front end, and
	// its bindings.
	struct HotkeyEntry {
		bool isFrontend = false;
		QPointer<class OBSHotkeyWidget> widget;
	};
	std::vector<HotkeyEntry> hotkeys;
	// The rows of the last build, in hotkeyFormLayout.
	QPointer<QWidget> hotkeysContainer;
	QPointer<class QFormLayout> hotkeysForm;
	// The rows of the last build not made yet: those in view are made
	// before the page shows, the rest in later turns of the event loop.
	struct HotkeyRowBuild;
	std::shared_ptr<HotkeyRowBuild> hotkeyRowBuild;
	// Makes up to limit more rows (all when negative); true once all are.
	bool BuildHotkeyRows(int limit);
	bool HotkeyRowsPending() const { return hotkeyRowBuild != nullptr; }
	void ContinueHotkeyRows(const std::shared_ptr<HotkeyRowBuild> &build);
	// ---- end Hotkeys page members ----

	// ---- Saving and closing members ----
	// True inside closeEvent: reject then only ends the dialog, keeping its
	// result code.
	bool closingNow = false;
	// ---- end Saving and closing members ----

private:
	QList<AlertEntry> alertErrors;
	QList<AlertEntry> alertWarnings;
	int lastPageRow = -1;
	// Whether this dialog raised the main window's disableOutputsRef.
	bool outputsDisabled = false;
	// Until the product layout aligns the Output page once, an encoder
	// view's build leaves its labels to that.
	bool outputAlignWaits = true;
};
