// The settings dialog: construction, change tracking, alerts, opening on a
// page and the dual-output arrangement of the Video page.

#include "window-basic-settings.hpp"

#include "hotkey-edit.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "obs-app.hpp"
#include "properties-view.hpp"
#include "qt-wrappers.hpp"
#include "settings-account-view.hpp"
#include "settings-cut-rows.hpp"
#include "shortcut-filter.hpp"
#include "studio-window.hpp"
#include "ui_OBSBasicSettings.h"
#include "window-basic-main.hpp"

#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTOStyle.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr const char *k_settings_module = "setting";

// How a tracked control reports an edit.
enum class TrackedSignal {
	// The kind picks both the widget class HookTrackedControls casts to and the signal it
	// connects. The index kind reports a selection, the text kind also what is typed into an
	// editable box.
	ComboIndex,
	ComboText,
	CheckToggle,
	RadioToggle,
	LineText,
	SpinValue,
	DoubleSpinValue,
};

// One slot and one kind of signal for a set of object names. The slot decides which page's flag an
// edit raises, so moving a name to another row changes which page is reloaded and saved for it.
struct TrackedRows {
	void (OBSBasicSettings::*slot)();
	TrackedSignal signal;
	std::vector<QString> names;
};

// "name%1" for 1 to 6.
std::vector<QString> numbered(const QString &pattern)
{
	std::vector<QString> names;
	for (int i = 1; i <= 6; ++i)
		names.push_back(pattern.arg(i));
	return names;
}

std::vector<QString> join(std::initializer_list<std::vector<QString>> parts)
{
	// Appends the parts in the order given, which lets a row mix fixed names with the numbered
	// sets.
	std::vector<QString> names;
	for (const auto &part : parts)
		names.insert(names.end(), part.begin(), part.end());
	return names;
}

// Every tracked control, one row per page slot and signal. Controls the
// form does not have are skipped, so rows of pages still to come are kept
// here already.
const std::vector<TrackedRows> &tracked_rows()
{
	using S = OBSBasicSettings;
	using T = TrackedSignal;
	// Built on the first call and kept for the life of the program. The horizontal size boxes go
	// to VideoChangedResolution, which marks an edit only when the sizes are valid; the vertical
	// pair goes to VideoChanged, which marks at once.
	static const std::vector<TrackedRows> rows = {
		{&S::GeneralChanged, T::ComboIndex, {"language", "updateChannelBox", "multiviewLayout"}},
		{&S::GeneralChanged,
		 T::CheckToggle,
		 {"enableAutoUpdates",    "openStatsOnStartup",    "hideOBSFromCapture",    "warnBeforeStreamStart",
		  "warnBeforeStreamStop", "warnBeforeRecordStop",  "hideProjectorCursor",   "projectorAlwaysOnTop",
		  "recordWhenStreaming",  "keepRecordStreamStops", "replayWhileStreaming",  "keepReplayStreamStops",
		  "systemTrayEnabled",    "systemTrayWhenStarted", "systemTrayAlways",      "saveProjectors",
		  "closeProjectors",      "snappingEnabled",       "screenSnapping",        "centerSnapping",
		  "sourceSnapping",       "overflowHide",          "overflowAlwaysVisible", "overflowSelectionHide",
		  "previewSafeAreas",     "automaticSearch",       "previewSpacingHelpers", "doubleClickSwitch",
		  "studioPortraitLayout", "prevProgLabelToggle",   "multiviewMouseSwitch",  "multiviewDrawNames",
		  "multiviewDrawAreas",   "watermarkCheckBox"}},
		{&S::GeneralChanged, T::DoubleSpinValue, {"snapDistance"}},
		{&S::Stream1Changed, T::ComboIndex, {"service", "server", "twitchAddonDropdown"}},
		{&S::Stream1Changed,
		 T::LineText,
		 {"customServer", "serviceCustomServer", "key", "authUsername", "authPw"}},
		{&S::Stream1Changed,
		 T::CheckToggle,
		 {"bandwidthTestEnable", "useAuth", "ignoreRecommended", "enableMultitrackVideo",
		  "multitrackVideoMaximumAggregateBitrateAuto", "multitrackVideoMaximumVideoTracksAuto",
		  "multitrackVideoStreamDumpEnable", "multitrackVideoConfigOverrideEnable"}},
		{&S::Stream1Changed,
		 T::SpinValue,
		 {"multitrackVideoMaximumAggregateBitrate", "multitrackVideoMaximumVideoTracks"}},
		{&S::OutputsChanged, T::ComboIndex,
		 join({{"outputMode",           "simpleOutRecFormat",     "simpleOutStrEncoder",
			"simpleOutStrAEncoder", "simpleOutputABitrate",   "simpleOutPreset",
			"simpleOutRecQuality",  "simpleOutRecEncoder",    "simpleOutRecAEncoder",
			"advOutEncoder",        "advOutAEncoder",         "advOutRescaleFilter",
			"advOutRecType",        "advOutRecFormat",        "advOutRecEncoder",
			"advOutRecAEncoder",    "advOutRecRescaleFilter", "advOutSplitFileType",
			"advOutFFType",         "advOutFFFormat",         "advOutFFVEncoder",
			"advOutFFAEncoder"},
		       numbered("advOutTrack%1Bitrate")})},
		{&S::OutputsChanged, T::LineText,
		 join({{"simpleOutputPath", "simpleOutCustom", "simpleOutMuxCustom", "advOutRecPath", "advOutMuxCustom",
			"advOutFFRecPath", "advOutFFURL", "advOutFFMCfg", "advOutFFVCfg", "advOutFFACfg"},
		       numbered("advOutTrack%1Name")})},
		{&S::OutputsChanged, T::CheckToggle,
		 join({{"simpleNoSpace", "simpleOutAdvanced"},
		       numbered("simpleOutRecTrack%1"),
		       numbered("advOutMultiTrack%1"),
		       {"advOutNoSpace", "advOutSplitFile"},
		       numbered("advOutRecTrack%1"),
		       {"advOutFFNoSpace", "advOutFFUseRescale", "advOutFFIgnoreCompat"},
		       numbered("advOutFFTrack%1"),
		       {"advReplayBuf"}})},
		{&S::OutputsChanged,
		 T::SpinValue,
		 {"simpleOutputVBitrate", "simpleRBSecMax", "simpleRBMegsMax", "advOutSplitFileTime",
		  "advOutSplitFileSize", "advOutFFVBitrate", "advOutFFVGOPSize", "advOutFFABitrate", "advRBSecMax",
		  "advRBMegsMax"}},
		{&S::OutputsChanged, T::ComboText, {"advOutRescale", "advOutRecRescale", "advOutFFRescale"}},
		{&S::OutputsChanged, T::RadioToggle,
		 join({numbered("advOutTrack%1"), numbered("advOutTrack%1_2"), numbered("flvTrack%1")})},
		{&S::AudioChangedRestart, T::ComboIndex, {"channelSetup", "sampleRate"}},
		{&S::AudioChanged,
		 T::ComboIndex,
		 {"meterDecayRate", "peakMeterType", "desktopAudioDevice1", "desktopAudioDevice2", "auxAudioDevice1",
		  "auxAudioDevice2", "auxAudioDevice3", "auxAudioDevice4"}},
		{&S::VideoChangedResolution, T::ComboText, {"baseResolution", "outputResolution"}},
		{&S::VideoChanged, T::ComboIndex, {"downscaleFilter", "fpsType", "fpsCommon"}},
		{&S::VideoChanged, T::SpinValue, {"fpsInteger", "fpsNumerator", "fpsDenominator"}},
		{&S::VideoChanged, T::ComboText, {"baseResolution_2", "outputResolution_2"}},
		{&S::A11yChanged, T::CheckToggle, {"colorCheckBox"}},
		{&S::A11yChanged, T::ComboIndex, {"colorPreset"}},
		{&S::AdvancedChangedRestart, T::ComboIndex, {"renderer", "adapter"}},
		{&S::AdvancedChangedRestart, T::CheckToggle, {"browserHWAccel"}},
		{&S::AdvancedChanged,
		 T::ComboIndex,
		 {"colorFormat", "colorSpace", "colorRange", "monitoringDevice", "processPriority", "bindToIP",
		  "ipFamily", "hotkeyFocusType"}},
		{&S::AdvancedChanged,
		 T::SpinValue,
		 {"sdrWhiteLevel", "hdrNominalPeakLevel", "streamDelaySec", "reconnectRetryDelay",
		  "reconnectMaxRetries"}},
		{&S::AdvancedChanged,
		 T::CheckToggle,
		 {"disableOSXVSync", "resetOSXVSync", "disableAudioDucking", "overwriteIfExists", "streamDelayEnable",
		  "streamDelayPreserve", "reconnectEnable", "confirmOnExit", "enableNewSocketLoop",
		  "enableLowLatencyMode", "autoRemux", "dynBitrate"}},
		{&S::AdvancedChanged, T::LineText, {"filenameFormatting", "simpleRBPrefix", "simpleRBSuffix"}},
	};
	return rows;
}

// The form's widgets by object name from one walk of the tree: a findChild
// per name walks the whole form each time, and the form has hundreds of
// named controls. A name the form uses twice is left to findChild, which
// picks the same one as before.
class NamedWidgets {
public:
	// The map is a snapshot of raw pointers: a widget made later is not in it, and one deleted
	// since would dangle. Build it, use it and drop it within one method.
	explicit NamedWidgets(QWidget *root) : root(root)
	{
		const QList<QWidget *> widgets = root->findChildren<QWidget *>();
		byName.reserve(widgets.size());
		for (QWidget *widget : widgets) {
			const QString name = widget->objectName();
			if (name.isEmpty())
				continue;
			// Three states per name: no entry means the form has no such widget, a pointer is the
			// only one of that name, and null marks a name seen more than once.
			auto it = byName.find(name);
			if (it == byName.end())
				byName.insert(name, widget);
			else
				it.value() = nullptr;
		}
	}

	QWidget *find(const QString &name) const
	{
		// An absent name is answered without touching the tree; only a name used twice costs a
		// findChild walk.
		const auto it = byName.constFind(name);
		if (it == byName.cend())
			return nullptr;
		return it.value() ? it.value() : root->findChild<QWidget *>(name);
	}

private:
	QWidget *root;
	QHash<QString, QWidget *> byName;
};

// Moves a form row (the label-column widget and its field) to the end of
// another form layout; nothing when the widget is in no form row.
void move_form_row(QWidget *label, QWidget *field, QFormLayout *target)
{
	if (!label || !field || !target)
		return;
	QFormLayout *source = nullptr;
	// The row may be in any form of the window, so each layout is asked; the row stays -1 in those
	// that don't hold the label.
	for (QFormLayout *layout : label->window()->findChildren<QFormLayout *>()) {
		int row = -1;
		QFormLayout::ItemRole role;
		layout->getWidgetPosition(label, &row, &role);
		if (row >= 0) {
			source = layout;
			break;
		}
	}
	// Already in the target form: returning here keeps the row where it stands, so repeated calls
	// don't push it to the end.
	if (source == target)
		return;
	if (source) {
		int row = -1;
		QFormLayout::ItemRole role;
		source->getWidgetPosition(label, &row, &role);
		// takeRow hands over the two layout items but leaves the widgets alive. Only the items are
		// deleted; the label and the field are needed for the row added below.
		QFormLayout::TakeRowResult taken = source->takeRow(row);
		delete taken.labelItem;
		delete taken.fieldItem;
	}
	// The target form gives both widgets its own parent. Changing the parent hides a widget, hence
	// the two show calls.
	target->addRow(label, field);
	label->show();
	field->show();
}

// The type is tested first because the cast is valid for key events only. Press and release both
// count, so the shortcut filter sees neither half of the key.
bool is_escape(QEvent *event)
{
	if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
		return false;
	return static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
}

} // namespace

// The inner filter is made without a parent, so it belongs to this object and the destructor
// deletes it.
SettingsEventFilter::SettingsEventFilter(QObject *parent)
	: QObject(parent), shortcutFilter(CreateShortcutFilter(nullptr))
{
}

SettingsEventFilter::~SettingsEventFilter()
{
	delete shortcutFilter;
}

bool SettingsEventFilter::eventFilter(QObject *watched, QEvent *event)
{
	// Escape still closes the dialog.
	if (is_escape(event))
		return false;
	// Called through QObject, where eventFilter is public; the call is virtual, so the shortcut
	// filter's own version still runs.
	return static_cast<QObject *>(shortcutFilter)->eventFilter(watched, event);
}

// The order of the steps matters: the form is built, its controls are hooked and filled,
// LoadSettings reads the values, and then the late connections, the layout and the dual-output
// arrangement follow. The loading flag is lowered on the last line, so nothing set in that final
// stretch counts as an edit.
OBSBasicSettings::OBSBasicSettings(QWidget *parent)
	: VTODialogView(parent), main(qobject_cast<OBSBasic *>(parent)), ui(new Ui::OBSBasicSettings)
{
	// Held for the dialog's lifetime; the destructor switches it off again.
	enable_blocking_message_boxes(true);
	// The sheet first: given after the form, it restyles every control of
	// every page at once, most of the dialog's opening.
	vto_add_css(this, {QStringLiteral("OBSBasicSettings"), QStringLiteral("VeltoPasswordView")});
	setup_settings_form(*ui, content());
	// Binds slots named on_object_signal, such as on_baseResolution_editTextChanged, to the
	// children of that name. The form must exist by now, and renaming such a slot or its control
	// silently drops the connection.
	QMetaObject::connectSlotsByName(this);
	initSize(940, 760);
	setHasMaxResButton(false);
	setHasMinButton(false);

	if (main) {
		// A count rather than a flag. outputsDisabled records that this dialog added its one, so
		// the destructor takes off no more than that.
		++main->disableOutputsRef;
		outputsDisabled = true;
	}
	ui->listWidget->setAttribute(Qt::WA_MacShowFocusRect, false);

	HookTrackedControls();
	ui->outputPage->installEventFilter(this);
	settings_clip_cut_rows(ui->simpleOutScroll, ui->alertMessageFrame);

	ui->simpleOutputVBitrate->setSingleStep(50);
	ui->simpleOutputVBitrate->setSuffix(QStringLiteral(" Kbps"));
	ui->advOutFFVBitrate->setSingleStep(50);
	ui->advOutFFVBitrate->setSuffix(QStringLiteral(" Kbps"));
	ui->advOutFFABitrate->setSuffix(QStringLiteral(" Kbps"));
	SetUpGeneralPage();
	SetUpAdvancedPage();

	// Starts at the streaming tab because currentChanged reports only later switches.
	currentAdvStreamTab = ui->advOutputStreamTab;
	connect(ui->advOutTabs, &QTabWidget::currentChanged, this, [this](int index) {
		currentAdvStreamTab = ui->advOutTabs->widget(index);
		AdvOutStreamEncoderCheckWarnings();
	});
	// The signal can come while the pages are still being set up. Until adjustPageLayouts lowers
	// outputAlignWaits it is ignored, as that method aligns the labels itself.
	connect(this, &OBSBasicSettings::updateStreamEncoderPropsSize, this, [this](OBSPropertiesView *) {
		if (!outputAlignWaits)
			AlignOutputPageLabels();
	});

	connect(ui->simpleOutputVBitrate, &QSpinBox::valueChanged, this, &OBSBasicSettings::UpdateStreamDelayEstimate);
	connect(ui->simpleOutputABitrate, &QComboBox::currentIndexChanged, this,
		&OBSBasicSettings::UpdateStreamDelayEstimate);
	for (QComboBox *bitrate : {ui->advOutTrack1Bitrate, ui->advOutTrack2Bitrate, ui->advOutTrack3Bitrate,
				   ui->advOutTrack4Bitrate, ui->advOutTrack5Bitrate, ui->advOutTrack6Bitrate})
		connect(bitrate, &QComboBox::currentIndexChanged, this, &OBSBasicSettings::UpdateStreamDelayEstimate);
	// Index 1 is the advanced mode. Both modes share a single multitrack group box, so it is moved
	// into the layout of the mode now shown, directly below that mode's anchor widget.
	connect(ui->outputMode, &QComboBox::currentIndexChanged, this, [this](int index) {
		UpdateStreamDelayEstimate();
		AdvOutStreamEncoderCheckWarnings();
		QVBoxLayout *target = index == 1 ? ui->verticalLayout_14 : ui->verticalLayout_52;
		QWidget *after = index == 1 ? static_cast<QWidget *>(ui->advOutTopContainer)
					    : static_cast<QWidget *>(ui->simpleStreamingGroupBox);
		target->insertWidget(target->indexOf(after) + 1, ui->multitrackVideoGroupBox);
	});

	if (QPushButton *apply = applyButton())
		apply->setEnabled(false);

	// The dialog is the filter's parent, so it is deleted together with the dialog.
	shortcutFilter = new SettingsEventFilter(this);
	installEventFilter(shortcutFilter);

	LoadFormats();

	// libobs may raise its signals on other threads. The callbacks touch no widget; they queue a
	// call to a relay, which then runs on the dialog's own thread.
	signal_handler_t *handler = obs_get_signal_handler();
	// Only a source with audio has rows on the Audio page.
	sourceCreated = OBSSignal(
		handler, "source_create",
		[](void *data, calldata_t *params) {
			auto *source = static_cast<obs_source_t *>(calldata_ptr(params, "source"));
			if (!source || !(obs_source_get_output_flags(source) & OBS_SOURCE_AUDIO))
				return;
			QMetaObject::invokeMethod(static_cast<OBSBasicSettings *>(data), "ReloadAudioSourcesRelay",
						  Qt::QueuedConnection);
		},
		this);
	// Any change of an output channel may alter which sources are active, so no source is examined
	// here.
	channelChanged = OBSSignal(
		handler, "channel_change",
		[](void *data, calldata_t *) {
			QMetaObject::invokeMethod(static_cast<OBSBasicSettings *>(data), "ReloadAudioSourcesRelay",
						  Qt::QueuedConnection);
		},
		this);
	hotkeyConflictIcon = QIcon::fromTheme(QStringLiteral("obs"), QIcon(QStringLiteral(":/res/images/warning.svg")));
	// A newly registered hotkey leaves nothing to exclude, so the invalid id is passed.
	hotkeyRegistered = OBSSignal(
		handler, "hotkey_register",
		[](void *data, calldata_t *) {
			QMetaObject::invokeMethod(static_cast<OBSBasicSettings *>(data), "ReloadHotkeysRelay",
						  Qt::QueuedConnection, Q_ARG(quint64, quint64(OBS_INVALID_HOTKEY_ID)));
		},
		this);
	hotkeyUnregistered = OBSSignal(
		handler, "hotkey_unregister",
		[](void *data, calldata_t *params) {
			// libobs hands the hotkey itself, still registered while the
			// signal runs: the rebuilt page leaves it out by its id.
			auto *hotkey = static_cast<obs_hotkey_t *>(calldata_ptr(params, "key"));
			const auto id =
				static_cast<quint64>(hotkey ? obs_hotkey_get_id(hotkey) : OBS_INVALID_HOTKEY_ID);
			QMetaObject::invokeMethod(static_cast<OBSBasicSettings *>(data), "ReloadHotkeysRelay",
						  Qt::QueuedConnection, Q_ARG(quint64, id));
		},
		this);

	// Runs before ConnectRecomputeSlots, so what it sets does not reach the slots connected there.
	FillSimpleRecordingValues();
	ConnectRecomputeSlots();
	FillRescaleFilters();
	FillNetworkOptions();

	ui->multitrackVideoNoticeBox->setVisible(false);
	setUpStreamPage();

	LoadSettings(false);
	// What construction sets from here on is not an edit.
	loading = true;

	SetAccessibleNames();
	ConnectLateRecomputeSlots();
	SetPlaceholders();

	// A control whose loaded value equals the one it already had sends no signal, so the state
	// that depends on these values is worked out once by hand.
	SimpleRecordingQualityChanged();
	AdvOutSplitFileChanged();
	AdvOutRecCheckCodecs();
	AdvOutRecCheckWarnings();
	UpdateAutomaticReplayBufferCheckboxes();
	// Stays in force while the dialog lives; the destructor calls UpdateHotkeyFocusSetting.
	if (OBSApp *app = App())
		app->DisableHotkeys();

	RememberLoadedAudioFormat();

	SetResolutionValidators();

	connect(ui->useStreamKeyAdv, &QPushButton::clicked, this, &OBSBasicSettings::UseStreamKeyAdvClicked);
	connect(ui->simpleOutStrAEncoder, &QComboBox::currentIndexChanged, this,
		&OBSBasicSettings::SimpleStreamAudioEncoderChanged);
	connect(ui->advOutAEncoder, &QComboBox::currentIndexChanged, this, &OBSBasicSettings::AdvAudioEncodersChanged);
	connect(ui->advOutRecAEncoder, &QComboBox::currentIndexChanged, this,
		&OBSBasicSettings::AdvAudioEncodersChanged);

	UpdateAudioWarnings();
	refreshNetworkOptions();
	ApplyProductLayout();
	SetUpSaving();
	setUpOutputTips();

	// Done while loading is still up, so moving rows and turning tabs leaves the Video page
	// unmarked.
	ConnectDualOutput();
	UpdateMultitrackVideo();
	loading = false;
}

OBSBasicSettings::~OBSBasicSettings()
{
	// First of all, so that no libobs callback can come in with a pointer to a dialog that is
	// being torn down.
	sourceCreated.Disconnect();
	channelChanged.Disconnect();
	hotkeyRegistered.Disconnect();
	hotkeyUnregistered.Disconnect();
	// Deleting null does nothing, so this also holds when the completer was never made or is
	// already gone.
	delete filenameCompleter.data();
	// Takes back only what the constructor added, and never lets the count fall below zero.
	if (main && outputsDisabled)
		main->disableOutputsRef = std::max(0, main->disableOutputsRef - 1);
	if (OBSApp *app = App())
		app->UpdateHotkeyFocusSetting(true);
	enable_blocking_message_boxes(false);
}

// Connects a control to its page slot and gives it the changed property, initially false.
// MarkChanged sets that property on the sender, and the save code reads it to decide which keys to
// write.
template<typename Widget, typename Signal, typename Slot>
void OBSBasicSettings::HookWidget(Widget *widget, Signal signal, Slot slot)
{
	connect(widget, signal, this, slot);
	widget->setProperty("changed", QVariant(false));
}

// Goes through the table once and looks the names up in a single snapshot of the form. A name the
// form lacks, or one whose widget is of another class than the row expects, is passed over without
// a message.
void OBSBasicSettings::HookTrackedControls()
{
	const NamedWidgets form(content());
	for (const TrackedRows &rows : tracked_rows()) {
		for (const QString &name : rows.names) {
			QWidget *widget = form.find(name);
			if (!widget)
				continue;
			switch (rows.signal) {
			case TrackedSignal::ComboIndex:
				if (auto *combo = qobject_cast<QComboBox *>(widget))
					HookWidget(combo, &QComboBox::currentIndexChanged, rows.slot);
				break;
			case TrackedSignal::ComboText:
				if (auto *combo = qobject_cast<QComboBox *>(widget))
					HookWidget(combo, &QComboBox::editTextChanged, rows.slot);
				break;
			case TrackedSignal::CheckToggle:
				if (auto *check = qobject_cast<QCheckBox *>(widget))
					HookWidget(check, &QCheckBox::toggled, rows.slot);
				break;
			case TrackedSignal::RadioToggle:
				if (auto *radio = qobject_cast<QRadioButton *>(widget))
					HookWidget(radio, &QRadioButton::toggled, rows.slot);
				break;
			case TrackedSignal::LineText:
				if (auto *edit = qobject_cast<QLineEdit *>(widget))
					HookWidget(edit, &QLineEdit::textChanged, rows.slot);
				break;
			case TrackedSignal::SpinValue:
				if (auto *spin = qobject_cast<QSpinBox *>(widget))
					HookWidget(spin, &QSpinBox::valueChanged, rows.slot);
				break;
			case TrackedSignal::DoubleSpinValue:
				if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget))
					HookWidget(spin, &QDoubleSpinBox::valueChanged, rows.slot);
				break;
			}
		}
	}
	// A plain text edit and a checkable group box have no kind in TrackedSignal, so these two are
	// connected and given their changed property by hand.
	connect(ui->multitrackVideoConfigOverride, &QPlainTextEdit::textChanged, this,
		&OBSBasicSettings::Stream1Changed);
	ui->multitrackVideoConfigOverride->setProperty("changed", QVariant(false));
	connect(ui->simpleReplayBuf, &QGroupBox::toggled, this, &OBSBasicSettings::OutputsChanged);
	ui->simpleReplayBuf->setProperty("changed", QVariant(false));
}

// Connections that recompute one control from another, apart from the change tracking. They are
// made before LoadSettings, so the values it sets already run through them.
void OBSBasicSettings::ConnectRecomputeSlots()
{
	ConnectAudioRecomputeSlots();
	connect(ui->simpleOutRecQuality, &QComboBox::currentIndexChanged, this,
		&OBSBasicSettings::SimpleRecordingQualityChanged);
	connect(ui->simpleOutRecQuality, &QComboBox::currentIndexChanged, this,
		&OBSBasicSettings::SimpleRecordingQualityLosslessWarning);
	connect(ui->simpleOutRecFormat, &QComboBox::currentIndexChanged, this,
		&OBSBasicSettings::SimpleRecordingEncoderChanged);
	// Slots on one signal run in the order they were connected: the streaming encoder's slot comes
	// first, then the recording one below.
	connect(ui->simpleOutStrEncoder, &QComboBox::currentIndexChanged, this,
		&OBSBasicSettings::SimpleStreamingEncoderChanged);
	connect(ui->simpleOutStrEncoder, &QComboBox::currentIndexChanged, this,
		&OBSBasicSettings::SimpleRecordingEncoderChanged);
	connect(ui->simpleOutRecEncoder, &QComboBox::currentIndexChanged, this,
		&OBSBasicSettings::SimpleRecordingEncoderChanged);
	connect(ui->simpleOutRecAEncoder, &QComboBox::currentIndexChanged, this,
		&OBSBasicSettings::SimpleRecordingEncoderChanged);
	connect(ui->simpleOutputVBitrate, &QSpinBox::valueChanged, this,
		&OBSBasicSettings::SimpleRecordingEncoderChanged);
	connect(ui->simpleOutputABitrate, &QComboBox::currentIndexChanged, this,
		&OBSBasicSettings::SimpleRecordingEncoderChanged);
	connect(ui->simpleOutAdvanced, &QCheckBox::toggled, this, &OBSBasicSettings::SimpleRecordingEncoderChanged);
	connect(ui->ignoreRecommended, &QCheckBox::toggled, this, &OBSBasicSettings::SimpleRecordingEncoderChanged);
	// The video and audio bitrates and the length feed the same slot as the switch itself, so the
	// replay buffer is worked out again when any of them changes.
	connect(ui->simpleReplayBuf, &QGroupBox::toggled, this, &OBSBasicSettings::SimpleReplayBufferChanged);
	connect(ui->simpleOutputVBitrate, &QSpinBox::valueChanged, this, &OBSBasicSettings::SimpleReplayBufferChanged);
	connect(ui->simpleOutputABitrate, &QComboBox::currentIndexChanged, this,
		&OBSBasicSettings::SimpleReplayBufferChanged);
	connect(ui->simpleRBSecMax, &QSpinBox::valueChanged, this, &OBSBasicSettings::SimpleReplayBufferChanged);
	connect(ui->advOutSplitFile, &QCheckBox::stateChanged, this, &OBSBasicSettings::AdvOutSplitFileChanged);
	connect(ui->advOutSplitFileType, &QComboBox::currentIndexChanged, this,
		&OBSBasicSettings::AdvOutSplitFileChanged);
	connect(ui->advReplayBuf, &QCheckBox::toggled, this, &OBSBasicSettings::AdvReplayBufferChanged);
	// The track boxes, their bitrates, the recording type, the encoder and the length all lead to
	// the one advanced replay buffer slot.
	for (QCheckBox *track : {ui->advOutRecTrack1, ui->advOutRecTrack2, ui->advOutRecTrack3, ui->advOutRecTrack4,
				 ui->advOutRecTrack5, ui->advOutRecTrack6})
		connect(track, &QCheckBox::toggled, this, &OBSBasicSettings::AdvReplayBufferChanged);
	for (QComboBox *bitrate : {ui->advOutTrack1Bitrate, ui->advOutTrack2Bitrate, ui->advOutTrack3Bitrate,
				   ui->advOutTrack4Bitrate, ui->advOutTrack5Bitrate, ui->advOutTrack6Bitrate})
		connect(bitrate, &QComboBox::currentIndexChanged, this, &OBSBasicSettings::AdvReplayBufferChanged);
	connect(ui->advOutRecType, &QComboBox::currentIndexChanged, this, &OBSBasicSettings::AdvReplayBufferChanged);
	connect(ui->advOutRecType, &QComboBox::currentIndexChanged, this, &OBSBasicSettings::AdvOutRecCheckWarnings);
	connect(ui->advOutRecEncoder, &QComboBox::currentIndexChanged, this, &OBSBasicSettings::AdvReplayBufferChanged);
	connect(ui->advRBSecMax, &QSpinBox::valueChanged, this, &OBSBasicSettings::AdvReplayBufferChanged);
}

// Called after LoadSettings, so loading the page doesn't run these slots; the constructor calls
// the warning and codec checks once itself.
void OBSBasicSettings::ConnectLateRecomputeSlots()
{
	// clicked is sent for the user's clicks only. Setting a track box from code sends toggled but
	// not clicked, so it brings up no warning check.
	for (QCheckBox *track : {ui->advOutRecTrack1, ui->advOutRecTrack2, ui->advOutRecTrack3, ui->advOutRecTrack4,
				 ui->advOutRecTrack5, ui->advOutRecTrack6})
		connect(track, &QCheckBox::clicked, this, &OBSBasicSettings::AdvOutRecCheckWarnings);
	connect(ui->advOutRecFormat, &QComboBox::currentIndexChanged, this, &OBSBasicSettings::AdvOutRecCheckWarnings);
	connect(ui->advOutRecEncoder, &QComboBox::currentIndexChanged, this, &OBSBasicSettings::AdvOutRecCheckWarnings);
	connectSceneDisplayMethod();
	connect(ui->advOutRecFormat, &QComboBox::currentIndexChanged, this, &OBSBasicSettings::AdvOutRecCheckCodecs);
}

// Fills both filter boxes with the same five entries and keeps the libobs scale type as the
// entry's data, so later code reads the type and does not depend on the position.
void OBSBasicSettings::FillRescaleFilters()
{
	const std::pair<const char *, int> filters[] = {
		{"Basic.Settings.Output.Adv.Rescale.Disabled", OBS_SCALE_DISABLE},
		{"Basic.Settings.Video.DownscaleFilter.Bilinear", OBS_SCALE_BILINEAR},
		{"Basic.Settings.Video.DownscaleFilter.Area", OBS_SCALE_AREA},
		{"Basic.Settings.Video.DownscaleFilter.Bicubic", OBS_SCALE_BICUBIC},
		{"Basic.Settings.Video.DownscaleFilter.Lanczos", OBS_SCALE_LANCZOS},
	};
	const std::pair<QComboBox *, QWidget *> lists[] = {{ui->advOutRescaleFilter, ui->advOutRescale},
							   {ui->advOutRecRescaleFilter, ui->advOutRecRescale}};
	for (const auto &[filter, size] : lists) {
		for (const auto &[key, type] : filters)
			filter->addItem(lookup_text(key), type);
		// Plain copies of the structured bindings, which a lambda can't capture before C++20.
		QComboBox *list = filter;
		QWidget *box = size;
		// Connected after the filling, so the first entry's selection doesn't run it. The size box
		// is the context object, which ends the connection when that box is destroyed. With
		// scaling disabled there is no size to choose.
		connect(list, &QComboBox::currentIndexChanged, box,
			[list, box] { box->setEnabled(list->currentData().toInt() != OBS_SCALE_DISABLE); });
	}
}

void OBSBasicSettings::SetAccessibleNames()
{
	const NamedWidgets form(content());
	// The four boxes of one track share an accessible name. For track 3 the patterns give
	// advOutTrack3, advOutTrack3_2, advOutRecTrack3 and advOutFFTrack3; a name the form lacks is
	// skipped.
	for (int i = 1; i <= 6; ++i) {
		const QString name = lookup_text(
			QStringLiteral("Basic.Settings.Output.Adv.Audio.Track%1").arg(i).toUtf8().constData());
		for (const QString &pattern : {QStringLiteral("advOutTrack%1"), QStringLiteral("advOutTrack%1_2"),
					       QStringLiteral("advOutRecTrack%1"), QStringLiteral("advOutFFTrack%1")})
			if (QWidget *widget = form.find(pattern.arg(i)))
				widget->setAccessibleName(name);
	}
	const std::pair<const char *, const char *> named[] = {
		{"snappingEnabled", "Basic.Settings.General.Snapping"},
		{"systemTrayEnabled", "Basic.Settings.General.SysTray"},
		{"label_31", "Basic.Settings.Output.Adv.Recording.RecType"},
		{"streamDelayEnable", "Basic.Settings.Advanced.StreamDelay"},
		{"reconnectEnable", "Basic.Settings.Output.Reconnect"},
	};
	for (const auto &[object, key] : named)
		if (QWidget *widget = form.find(QString::fromUtf8(object)))
			widget->setAccessibleName(lookup_text(key));
}

void OBSBasicSettings::SetPlaceholders()
{
	// A combo box shows its placeholder only while nothing is selected, that is at index -1.
	const QString codec = lookup_text("CodecCompat.CodecPlaceholder");
	for (QComboBox *box :
	     {static_cast<QComboBox *>(ui->advOutAEncoder), static_cast<QComboBox *>(ui->advOutRecEncoder),
	      static_cast<QComboBox *>(ui->advOutRecAEncoder), static_cast<QComboBox *>(ui->simpleOutRecEncoder),
	      static_cast<QComboBox *>(ui->simpleOutRecAEncoder), static_cast<QComboBox *>(ui->simpleOutStrAEncoder)})
		box->setPlaceholderText(codec);
	ui->simpleOutRecFormat->setPlaceholderText(lookup_text("CodecCompat.ContainerPlaceholder"));
}

void OBSBasicSettings::SetResolutionValidators()
{
	// Typing may take what the resolution parser reads: blanks around either x.
	resolutionValidator = new QRegularExpressionValidator(
		QRegularExpression(QStringLiteral("\\s*\\d{1,5}\\s*[xX]\\s*\\d{1,5}\\s*")), this);
	// Only an editable box has a line edit, so the others are skipped. The pattern limits the
	// shape, not the range: "99999x99999" can be typed and is then refused by ConvertResText. The
	// line edits don't own the validator; the dialog does.
	for (QComboBox *box :
	     {static_cast<QComboBox *>(ui->baseResolution), static_cast<QComboBox *>(ui->outputResolution),
	      static_cast<QComboBox *>(ui->advOutRescale), static_cast<QComboBox *>(ui->advOutRecRescale),
	      static_cast<QComboBox *>(ui->advOutFFRescale)})
		if (QLineEdit *edit = box->lineEdit())
			edit->setValidator(resolutionValidator);
}

void OBSBasicSettings::ConnectDualOutput()
{
	// Set before toggled is connected, so showing the present state doesn't ask for a switch.
	ui->checkBoxDualOutput->setChecked(vto_is_dual_output_on());
	if (OBSBasic *basic = studio_window()) {
		// The switch as it stands now, whatever the signal carried.
		connect(basic, &OBSBasic::sigOpenDualOutput, this, [this](bool) {
			if (vto_is_dual_output_on()) {
				lastServiceIdx = -1;
				showDualoutputSetting();
			} else {
				showNormalSetting();
			}
		});
	}
	// The main window decides. If it takes the new state, the hotkey and audio lists are only
	// marked as out of date; on_listWidget_itemSelectionChanged rebuilds the hotkeys when their
	// page is next opened.
	connect(ui->checkBoxDualOutput, &QCheckBox::toggled, this, [this](bool on) {
		OBSBasic *basic = studio_window();
		if (basic && basic->setDualOutputEnabled(on)) {
			hotkeyReloadPending = true;
			audioSourcesReloadPending = true;
			return;
		}
		// Refused (or no controller to ask): the box goes back, marking nothing.
		const QSignalBlocker blocker(ui->checkBoxDualOutput);
		ui->checkBoxDualOutput->setChecked(!on);
	});
	// The arrangement has to match the state at opening too, as sigOpenDualOutput reports only
	// later switches.
	if (vto_is_dual_output_on())
		showDualoutputSetting();
	else
		showNormalSetting();

	connect(ui->baseResolution_2, &QComboBox::editTextChanged, this,
		&OBSBasicSettings::onVerticalBaseResolutionChanged);
	connect(ui->outputResolution_2, &QComboBox::editTextChanged, this,
		&OBSBasicSettings::onVerticalOutputResolutionChanged);
	connect(ui->tabWidgetDualOutputVideo, &QTabWidget::currentChanged, this,
		&OBSBasicSettings::MoveSharedVideoRows);
}

// The downscale filter and the frame rate exist once and move to the form of the tab being shown:
// tab 0 is the horizontal canvas, tab 1 the vertical. Any other index, such as -1 for no tab,
// moves nothing.
void OBSBasicSettings::MoveSharedVideoRows(int tab)
{
	QFormLayout *target = nullptr;
	if (tab == 0)
		target = ui->formLayout_3;
	else if (tab == 1)
		target = ui->formLayout_15;
	if (!target)
		return;
	// The filter row goes first because each row is appended, so the order of the calls is the
	// order on the page.
	move_form_row(ui->label_11, ui->downscaleFilter, target);
	move_form_row(ui->fpsType, ui->fpsTypes, target);
	// Whether a filter applies depends on the sizes of the canvas now shown, so the list is
	// rebuilt for that tab.
	LoadDownscaleFilters(tab == 0);
}

void OBSBasicSettings::showDualoutputSetting()
{
	// The ordinary video controls are not duplicated for dual output; the whole widget moves from
	// the normal layout into the horizontal tab.
	ui->horizontalLayoutVideoNormal->removeWidget(ui->widget_VideoNormal);
	ui->verticalLayoutVideoHorizontal->addWidget(ui->widget_VideoNormal);
	ui->tabWidgetDualOutputVideo->setCurrentIndex(0);
	// setCurrentIndex sends no signal when tab 0 is already current, so the rows are moved
	// explicitly. If the signal did move them, this finds them in place.
	MoveSharedVideoRows(0);
	ui->stackedWidgetVideoDuaOutput->setCurrentIndex(1);
	for (QWidget *widget : {static_cast<QWidget *>(ui->label_23), static_cast<QWidget *>(ui->label_25),
				static_cast<QWidget *>(ui->label_27), ui->advStreamTrackWidgetV})
		widget->setVisible(true);
	ui->advStreamTrackWidgetLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	ui->verticalLayout_33->setContentsMargins(0, 0, 0, 7);
}

void OBSBasicSettings::showNormalSetting()
{
	// Brings the shared rows back first, in case the vertical tab held them, and rebuilds the
	// filter list for the horizontal sizes.
	MoveSharedVideoRows(0);
	ui->verticalLayoutVideoHorizontal->removeWidget(ui->widget_VideoNormal);
	ui->horizontalLayoutVideoNormal->addWidget(ui->widget_VideoNormal);
	ui->stackedWidgetVideoDuaOutput->setCurrentIndex(0);
	for (QWidget *widget : {static_cast<QWidget *>(ui->label_23), static_cast<QWidget *>(ui->label_25),
				static_cast<QWidget *>(ui->label_27), ui->advStreamTrackWidgetV})
		widget->setVisible(false);
	ui->advStreamTrackWidgetLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	ui->verticalLayout_33->setContentsMargins(0, 0, 0, 0);
}

void OBSBasicSettings::ApplyProductLayout()
{
	adjustPageLayouts();
}

// General spacing is set for all forms and grids first, then the exceptions. The order matters,
// since every later setContentsMargins on the same layout replaces the earlier one.
void OBSBasicSettings::adjustPageLayouts()
{
	// With an ignored vertical size hint the areas take the height the window leaves them and
	// scroll, and tall content doesn't stretch the dialog.
	for (QScrollArea *area : ui->outputPage->findChildren<QScrollArea *>())
		area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
	ui->advOutTabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
	for (QFormLayout *form : content()->findChildren<QFormLayout *>()) {
		form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
		form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
		form->setVerticalSpacing(10);
		form->setHorizontalSpacing(20);
		form->setContentsMargins(0, 0, 0, 0);
	}
	for (QGridLayout *grid : content()->findChildren<QGridLayout *>()) {
		grid->setVerticalSpacing(10);
		grid->setContentsMargins(0, 0, 0, 0);
	}
	ui->listWidget->setIconSize(QSize(0, 0));
	// Hidden, not removed: the list row is used as the page index, so taking the entry out would
	// shift every page after it.
	if (QListWidgetItem *stream = ui->listWidget->item(StreamRow))
		stream->setHidden(true);
	ui->listWidget->setProperty("notShowHandCursor", true);
	adjustGeneralPageLayout();
	ui->verticalLayout->setContentsMargins(0, 0, 25, 0);
	ui->hotkeyFormLayout->setContentsMargins(0, 0, 0, 50);
	for (QScrollArea *area : content()->findChildren<QScrollArea *>())
		if (QWidget *contents = area->widget(); contents && contents->layout())
			contents->layout()->setContentsMargins(0, 0, 25, 0);
	// Comes after the loop above, so a margin of 25 given there doesn't remain on the hotkey list.
	if (ui->hotkeyScrollContents->layout())
		ui->hotkeyScrollContents->layout()->setContentsMargins(0, 0, 0, 0);
	ui->hotkeySearchLayout->setContentsMargins(0, 0, 35, 40);
	ui->formLayout_5->setContentsMargins(0, 0, 35, 10);
	ui->formLayout_9->setContentsMargins(0, 0, 35, 0);
	// From here on a rebuilt encoder view aligns the Output page by itself through
	// updateStreamEncoderPropsSize.
	outputAlignWaits = false;
	for (QWidget *container :
	     {ui->outputPage, ui->audioPage, ui->advancedPage, static_cast<QWidget *>(ui->widget_2)})
		alignFormLabels(container);
	alignVideoLabels();
}

namespace {

// The labels in the label column of every form under the container.
std::vector<QLabel *> form_column_labels(QWidget *container)
{
	std::vector<QLabel *> labels;
	for (QFormLayout *form : container->findChildren<QFormLayout *>()) {
		for (int row = 0; row < form->rowCount(); ++row) {
			// A row may have no item in its label column, for instance when a widget spans both
			// columns, and then itemAt returns null. Label cells that hold something other than a
			// QLabel are passed over.
			QLayoutItem *item = form->itemAt(row, QFormLayout::LabelRole);
			if (auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr)
				labels.push_back(label);
		}
	}
	return labels;
}

// Setting a sheet repolishes the label even when it is the same one, and
// the pages are aligned again each time an encoder's view is rebuilt.
void set_label_width(QLabel *label, int width, bool align)
{
	if (align && label->alignment() != (Qt::AlignLeft | Qt::AlignVCenter))
		label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	if (!label->wordWrap())
		label->setWordWrap(true);
	// The width is set through a sheet such as "min-width:133px;", which replaces any other sheet
	// set on the label itself.
	const QString sheet = QStringLiteral("min-width:%1px;").arg(width);
	if (label->styleSheet() != sheet)
		label->setStyleSheet(sheet);
}

} // namespace

// Gives all labels of a page one minimum width so that the fields start at the same place. The
// width is that of the widest text, at most 180: a widest text of 150 gives 150, one of 240 gives
// 180 and wraps. widget_2 has a fixed 133.
void OBSBasicSettings::alignFormLabels(QWidget *container)
{
	if (!container)
		return;
	std::vector<QLabel *> labels = form_column_labels(container);
	// These stand in boxes of their rows, not in the label column itself.
	if (container == ui->advancedPage)
		for (QLabel *label :
		     {ui->label_7, ui->label_57, ui->label_21, ui->label_17, ui->label_56, ui->bindToIPLabel})
			labels.push_back(label);
	else if (container == ui->widget_2)
		for (QLabel *label : {ui->label_9, ui->label_10, ui->label_64})
			labels.push_back(label);
	else if (container == ui->outputPage)
		labels.push_back(ui->simpleOutputVBitrateLabel);
	int width = 133;
	if (container != ui->widget_2) {
		width = 0;
		for (QLabel *label : labels)
			width = std::max(width, label->fontMetrics().horizontalAdvance(label->text()));
		width = std::min(width, 180);
	}
	// advStreamTrackWidgetLabel keeps its alignment, which showDualoutputSetting and
	// showNormalSetting set differently.
	for (QLabel *label : labels)
		set_label_width(label, width, label != ui->advStreamTrackWidgetLabel);
}

// The frame rate type is a combo box standing in the label column, so its current text counts
// towards the width and the box gets the result as its own minimum. There is no upper limit here.
void OBSBasicSettings::alignVideoLabels()
{
	const std::vector<QLabel *> labels = form_column_labels(ui->videoPage);
	int width = ui->fpsType->fontMetrics().horizontalAdvance(ui->fpsType->currentText());
	for (QLabel *label : labels)
		width = std::max(width, label->fontMetrics().horizontalAdvance(label->text()));
	for (QLabel *label : labels)
		set_label_width(label, width, true);
	ui->fpsType->setMinimumWidth(width);
}

void OBSBasicSettings::AlignOutputPageLabels()
{
	alignFormLabels(ui->outputPage);
}

// With changedOnly just the pages with a raised flag are read again, which puts their stored
// values back over the edits; otherwise all listed pages are. Hotkeys are not among them, as they
// load when their page is selected. The flags themselves are not cleared here.
void OBSBasicSettings::LoadSettings(bool changedOnly)
{
	loading = true;
	if (!changedOnly || generalChanged)
		LoadGeneralSettings();
	if (!changedOnly || stream1Changed)
		LoadStream1Settings();
	if (!changedOnly || outputsChanged)
		LoadOutputSettings();
	if (!changedOnly || audioChanged)
		LoadAudioSettings();
	if (!changedOnly || videoChanged)
		LoadVideoSettings();
	if (!changedOnly || a11yChanged)
		LoadA11ySettings(false);
	if (!changedOnly || advancedChanged)
		LoadAdvancedSettings();
	// Records the dual-output state these values were loaded under.
	dualOutputAtLoad = vto_is_dual_output_on();
	// Lowered whatever it was before the call, so a caller that still needs it up has to raise it
	// again, as the constructor does.
	loading = false;
}

// Reached by its name from the queued libobs callbacks, so renaming it must go along with the
// strings in the constructor.
void OBSBasicSettings::ReloadAudioSourcesRelay()
{
	ReloadAudioSources();
}

// The id travels as quint64 because a queued call copies its arguments by registered type; the
// type here has to match the one in Q_ARG.
void OBSBasicSettings::ReloadHotkeysRelay(quint64 ignoredHotkey)
{
	ReloadHotkeys(static_cast<obs_hotkey_id>(ignoredHotkey));
}

QPushButton *OBSBasicSettings::applyButton() const
{
	return ui->buttonBox->button(QDialogButtonBox::Apply);
}

bool OBSBasicSettings::AnyChanged() const
{
	return generalChanged || stream1Changed || outputsChanged || audioChanged || videoChanged || hotkeysChanged ||
	       a11yChanged || advancedChanged;
}

// Clears the page flags and Apply only. The changed property on the individual controls is not
// touched here.
void OBSBasicSettings::ClearChanged()
{
	generalChanged = stream1Changed = outputsChanged = audioChanged = false;
	videoChanged = hotkeysChanged = a11yChanged = advancedChanged = false;
	if (QPushButton *apply = applyButton())
		apply->setEnabled(false);
}

// The common path of the change slots: raise the page's flag, mark the control whose signal is
// being handled, and enable Apply. Returns false while loading, so callers can skip what should
// follow only a real edit.
bool OBSBasicSettings::MarkChanged(bool &flag)
{
	if (loading)
		return false;
	flag = true;
	// sender() is set only while a slot runs from a signal; in a plain call it is null and no
	// control gets the mark.
	if (QObject *control = sender())
		control->setProperty("changed", QVariant(true));
	if (QPushButton *apply = applyButton())
		apply->setEnabled(true);
	return true;
}

void OBSBasicSettings::GeneralChanged()
{
	if (MarkChanged(generalChanged))
		refreshAlerts();
}

void OBSBasicSettings::Stream1Changed()
{
	MarkChanged(stream1Changed);
}

void OBSBasicSettings::OutputsChanged()
{
	if (MarkChanged(outputsChanged))
		UpdateMultitrackVideo();
}

void OBSBasicSettings::AudioChanged()
{
	MarkChanged(audioChanged);
}

void OBSBasicSettings::AudioChangedRestart()
{
	// Needs its own test because the alert is handled before MarkChanged is reached.
	if (loading)
		return;
	auto *channels = content()->findChild<QComboBox *>(QStringLiteral("channelSetup"));
	auto *rate = content()->findChild<QComboBox *>(QStringLiteral("sampleRate"));
	auto *buffering = content()->findChild<QAbstractButton *>(QStringLiteral("lowLatencyBuffering"));
	// Compares with the indexes remembered from loading; a control the form lacks counts as
	// unchanged. If the sample rate was loaded at index 1, choosing 0 raises the alert and going
	// back to 1 clears it, though the page stays marked as changed.
	const bool asLoaded = (!channels || channels->currentIndex() == channelIndex) &&
			      (!rate || rate->currentIndex() == sampleRateIndex) &&
			      (!buffering || buffering->isChecked() == llBufferingEnabled);
	QWidget *page = PageOfWidget(sender());
	if (asLoaded)
		clearAlert(0, page);
	else
		putAlert(0, page, lookup_text("Basic.Settings.ProgramRestart"));
	MarkChanged(audioChanged);
}

void OBSBasicSettings::VideoChanged()
{
	MarkChanged(videoChanged);
}

void OBSBasicSettings::VideoChangedResolution()
{
	// Returns before the check, so sizes set while loading put up no alert.
	if (loading)
		return;
	// The parser the save uses decides, so what is accepted here is written.
	if (validateResolutions(ui->baseResolution, ui->outputResolution))
		MarkChanged(videoChanged);
}

void OBSBasicSettings::HotkeysChanged()
{
	if (loading)
		return;
	// Worked out anew from all rows instead of just being raised, so undoing the last changed row
	// lowers it. Rows whose widget is gone are skipped.
	hotkeysChanged = std::any_of(hotkeys.begin(), hotkeys.end(), [](const HotkeyEntry &entry) {
		return entry.widget && entry.widget->HasChanges();
	});
	// A row set back clears the mark; Apply keeps its state.
	if (hotkeysChanged)
		if (QPushButton *apply = applyButton())
			apply->setEnabled(true);
}

void OBSBasicSettings::A11yChanged()
{
	if (!MarkChanged(a11yChanged))
		return;
	// The colour group box has no row in the table, so it gets its mark through the check box that
	// belongs to it.
	QObject *control = sender();
	if (control && control->objectName() == QLatin1String("colorCheckBox"))
		if (QWidget *colors = content()->findChild<QWidget *>(QStringLiteral("colorsGroupBox")))
			colors->setProperty("changed", QVariant(true));
}

void OBSBasicSettings::AdvancedChanged()
{
	MarkChanged(advancedChanged);
}

void OBSBasicSettings::AdvancedChangedRestart()
{
	if (loading)
		return;
	// A warning rather than an error, and put up for any edit, without comparing to the loaded
	// value as AudioChangedRestart does.
	putAlert(1, PageOfWidget(sender()), lookup_text("Basic.Settings.ProgramRestart"));
	MarkChanged(advancedChanged);
}

// Climbs from the control to the ancestor that sits directly in the page stack. With null it
// starts at the sender; it returns null when the climb meets no page. Alerts use the result as
// their key, so a page has one restart message per kind.
QWidget *OBSBasicSettings::PageOfWidget(QObject *widget) const
{
	QObject *object = widget ? widget : sender();
	for (; object; object = object->parent()) {
		auto *candidate = qobject_cast<QWidget *>(object);
		// Being a child of the stack is not enough, as a widget can have it for a parent without
		// being a page; indexOf settles it.
		if (candidate && candidate->parentWidget() == ui->settingsPages &&
		    ui->settingsPages->indexOf(candidate) >= 0)
			return candidate;
	}
	return nullptr;
}

// Keeps one label per kind and key. Putting an alert up again changes the text of the existing
// label and does not add a second, so repeated edits don't pile up messages.
void OBSBasicSettings::putAlert(int kind, QObject *key, const QString &text, int position)
{
	QList<AlertEntry> &list = alertList(kind);
	const char *type = kind == 0 ? "Error" : "Warning";
	for (AlertEntry &entry : list) {
		if (entry.key == key && entry.label) {
			entry.label->setProperty("alertMessageType", QString::fromLatin1(type));
			entry.label->setText(text);
			refreshAlerts();
			return;
		}
	}
	// Created hidden; refreshAlerts, called at the end, settles what is shown.
	auto *label = new QLabel(text, ui->alertMessageFrame_3);
	label->setObjectName(QStringLiteral("alertMessageLabel"));
	label->setWordWrap(true);
	label->setProperty("alertMessageType", QString::fromLatin1(type));
	label->setVisible(false);
	// Without a given position errors go on top and warnings to the end, where insertWidget puts a
	// negative index. An error is inserted at the place of the newest live one: after A, B lands
	// at 0 and pushes A down, so errors stay together above the warnings.
	int index = position;
	if (index < 0) {
		index = -1;
		if (kind == 0) {
			index = 0;
			for (auto it = list.crbegin(); it != list.crend(); ++it) {
				if (it->label) {
					index = ui->alertMessageFrameLayout->indexOf(it->label.data());
					break;
				}
			}
			// Guards against -1 from indexOf for a label that is not in the layout, which would
			// send the error to the end.
			index = std::max(index, 0);
		}
	}
	ui->alertMessageFrameLayout->insertWidget(index, label);
	list.append({key, label});
	refreshAlerts();
}

// Empties the label but keeps it in the list, where putAlert finds it again for the same key. With
// refresh false the frame stays as it is until the next refreshAlerts, which suits a caller with
// several alerts to change.
void OBSBasicSettings::clearAlert(int kind, QObject *key, bool refresh)
{
	for (AlertEntry &entry : alertList(kind))
		if (entry.key == key && entry.label)
			entry.label->clear();
	if (refresh)
		refreshAlerts();
}

// Finds the entry even when its text has been cleared, so a result other than null doesn't mean an
// alert is showing.
QLabel *OBSBasicSettings::alertLabel(int kind, QObject *key) const
{
	for (const AlertEntry &entry : alertList(kind))
		if (entry.key == key)
			return entry.label.data();
	return nullptr;
}

void OBSBasicSettings::refreshAlerts()
{
	// Adding the two counts makes both passes run; a logical or would skip the warnings as soon as
	// there is an error.
	const int count = alertLabelPass(0) + alertLabelPass(1);
	setVisibleOfErrorTips(count > 0);
}

void OBSBasicSettings::setVisibleOfErrorTips(bool visible)
{
	// The size is worked out before the frame is shown, and the margins go back to zero when there
	// is nothing to show.
	if (visible)
		calculateErrorMsgSize();
	else
		ui->alertMessageLayout->setContentsMargins(0, 0, 0, 0);
	// Acts only when the state differs. isHidden is used because isVisible is also false for a
	// frame whose dialog isn't on screen yet.
	if (ui->alertMessageFrame->isHidden() == visible)
		ui->alertMessageFrame->setVisible(visible);
}

// Takes page names, not row numbers; an unknown name opens the General page. The one group it
// knows switches the output mode to advanced before the Output page is shown.
void OBSBasicSettings::openOnPage(const QString &page, const QString &group)
{
	int row = GeneralRow;
	if (page == QLatin1String("Output")) {
		if (group == QLatin1String("AudioMixerDualOutputAdvancedPage"))
			ui->outputMode->setCurrentIndex(1);
		row = OutputRow;
	} else if (page == QLatin1String("Video")) {
		row = VideoRow;
	}
	ui->listWidget->setCurrentRow(row);
}

void OBSBasicSettings::on_listWidget_itemSelectionChanged()
{
	// Repainted now and once more after the selection settled.
	ui->listWidget->repaint();
	vto_async_call(this, [this] { ui->listWidget->update(); });
	const int row = ui->listWidget->currentRow();
	// The early return covers rows set while loading and a second signal for the row already
	// shown, so the page work below runs once per change.
	if (loading || row == lastPageRow)
		return;
	lastPageRow = row;
	// The selection changes before the form's own connection turns the
	// stack, and the alerts are counted for the page shown.
	ui->settingsPages->setCurrentIndex(row);
	// The hotkey page is filled on its first visit, and again if a change made while it was out of
	// view left a reload pending.
	if (row == HotkeysRow && (!hotkeysLoaded || hotkeyReloadPending))
		LoadHotkeysOnSelection();
	if (row == AudioRow)
		AudioPageSelected();
	// The service list was filled under the other dual-output state. It is filled again, and the
	// index slot is called by hand so that what hangs on the service follows the new list.
	if (row == OutputRow && dualOutputAtFill != vto_is_dual_output_on()) {
		fillServiceList();
		on_service_currentIndexChanged(ui->service->currentIndex());
	}
	// Last, when the page is turned and its lists are loaded, so that the alerts match what is on
	// screen.
	refreshAlerts();
}

// Drops unsaved edits: the flags are cleared before close(), so AnyChanged is already false by
// then. Without a parent the dialog is no longer destroyed along with the main window; the flags
// are passed on because setParent would reset them.
void OBSBasicSettings::closeForMainWindow()
{
	setParent(nullptr, windowFlags());
	ClearChanged();
	close();
}

bool OBSBasicSettings::eventFilter(QObject *watched, QEvent *event)
{
	// The filter is installed on the Output page in the constructor. The labels are aligned again
	// each time the page appears, as the encoder views may have brought in new ones.
	if (watched == ui->outputPage && event->type() == QEvent::Show) {
		streamEncoderProps.get();
		recordEncoderProps.get();
		AlignOutputPageLabels();
	}
	// The account view's nickname follows the General page's width.
	if (event->type() == QEvent::Resize && watched == ui->scrollAreaWidgetContents_2 && ui->accountView &&
	    ui->accountView->metaObject()->indexOfMethod("elideNickName(int)") >= 0)
		QMetaObject::invokeMethod(ui->accountView, "elideNickName", Qt::DirectConnection,
					  Q_ARG(int, static_cast<QResizeEvent *>(event)->size().width()));
	// The cases above only look at the event; it goes on to the base class either way and is not
	// swallowed here.
	return VTODialogView::eventFilter(watched, event);
}

// This and the setters below keep the icon in a field and put it on the list entry of their page,
// if the list has that row. adjustPageLayouts sets the icon size to zero, so the entries show text
// alone.
void OBSBasicSettings::SetGeneralIcon(const QIcon &icon)
{
	generalIcon = icon;
	if (QListWidgetItem *item = ui->listWidget->item(GeneralRow))
		item->setIcon(icon);
}

// The Stream entry still exists although adjustPageLayouts hides it, so its icon can be set like
// the others.
void OBSBasicSettings::SetStreamIcon(const QIcon &icon)
{
	streamIcon = icon;
	if (QListWidgetItem *item = ui->listWidget->item(StreamRow))
		item->setIcon(icon);
}

void OBSBasicSettings::SetOutputIcon(const QIcon &icon)
{
	outputIcon = icon;
	if (QListWidgetItem *item = ui->listWidget->item(OutputRow))
		item->setIcon(icon);
}

void OBSBasicSettings::SetAudioIcon(const QIcon &icon)
{
	audioIcon = icon;
	if (QListWidgetItem *item = ui->listWidget->item(AudioRow))
		item->setIcon(icon);
}

void OBSBasicSettings::SetVideoIcon(const QIcon &icon)
{
	videoIcon = icon;
	if (QListWidgetItem *item = ui->listWidget->item(VideoRow))
		item->setIcon(icon);
}

void OBSBasicSettings::SetHotkeysIcon(const QIcon &icon)
{
	hotkeysIcon = icon;
	if (QListWidgetItem *item = ui->listWidget->item(HotkeysRow))
		item->setIcon(icon);
}

void OBSBasicSettings::SetAccessibilityIcon(const QIcon &icon)
{
	accessibilityIcon = icon;
	if (QListWidgetItem *item = ui->listWidget->item(AccessibilityRow))
		item->setIcon(icon);
}

void OBSBasicSettings::SetAdvancedIcon(const QIcon &icon)
{
	advancedIcon = icon;
	if (QListWidgetItem *item = ui->listWidget->item(AdvancedRow))
		item->setIcon(icon);
}
