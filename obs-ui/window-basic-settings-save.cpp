// Saving and applying the settings dialog's pages, the writers the page
// saves share, its buttons, closing, and the alert area's size.

#include "window-basic-settings.hpp"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "output-formats.hpp"
#include "properties-view.hpp"
#include "qt-wrappers.hpp"
#include "ui_OBSBasicSettings.h"
#include "velto-login/auth-base.hpp"
#include "video-audio-parameters.hpp"
#include "window-basic-main.hpp"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOAlertView.h>

#include <util/config-file.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

constexpr const char *k_save_module = "setting";

// A null control, or one without the "changed" property, counts as unchanged, because an invalid
// QVariant converts to false.
bool save_marked(const QObject *control)
{
	return control && control->property("changed").toBool();
}

// The returned array is a temporary that lives to the end of the full expression. Callers can pass
// its constData() straight to config_set_string, which copies the text, but must not store the
// pointer.
QByteArray save_utf8(const QString &text)
{
	return text.toUtf8();
}

// The language list of the General page, when the form has it.
QComboBox *save_language_box(QWidget *content)
{
	// The lookup goes by object name at run time, so a form without the list gives null; the two
	// helpers below accept that.
	return content ? content->findChild<QComboBox *>(QStringLiteral("language")) : nullptr;
}

bool save_language_differs(QComboBox *language)
{
	// A list with nothing selected counts as no difference, so it raises no restart question.
	return language && language->currentIndex() >= 0 &&
	       language->currentData().toString() != vto_velto_get_locale();
}

// Back to the language the program runs in, so that it is not saved.
void save_revert_language(QComboBox *language)
{
	if (!language)
		return;
	const int index = language->findData(vto_velto_get_locale());
	// When the running locale is not in the list, findData gives -1 and the selection stays as it
	// is.
	if (index >= 0)
		language->setCurrentIndex(index);
}

// What the profile configures against what libobs runs, in two parts: the
// canvas (sizes, frame rate, scaling) and the colour.
struct SaveVideoDifference {
	// Leads to the alert on the Video page.
	bool canvas = false;
	// Leads to the alert on the Advanced page.
	bool colour = false;
};

// Called after a refused ResetVideo, when the profile holds the new values and libobs still runs
// the old ones. Without a main window, or with no video running, both parts stay false.
SaveVideoDifference save_video_difference(OBSBasic *main)
{
	SaveVideoDifference difference;
	obs_video_info running = {};
	if (!main || !obs_get_video_info(&running))
		return difference;
	config_t *profile = main->ProfileConfig();
	uint32_t num = 0;
	uint32_t den = 1;
	main->GetConfiguredFPS(num, den);
	const auto cfg = [profile](const char *key) { return uint32_t(config_get_uint(profile, "Video", key)); };
	// The rates are compared as fractions by cross-multiplying, in 64 bits so that the products do
	// not overflow. Configured 60/1 against running 60000/1001 gives 60 * 1001 = 60060 and 60000 *
	// 1 = 60000, which differ; 60/1 against 120/2 gives 120 on both sides and matches. A zero
	// numerator counts as 30, a zero denominator as 1.
	const uint64_t configuredRate = uint64_t(num ? num : 30) * running.fps_den;
	const uint64_t runningRate = uint64_t(running.fps_num) * (den ? den : 1);
	difference.canvas =
		cfg("BaseCX") != running.base_width || cfg("BaseCY") != running.base_height ||
		cfg("OutputCX") != running.output_width || cfg("OutputCY") != running.output_height ||
		configuredRate != runningRate ||
		scale_type_from_name(config_get_string(profile, "Video", "ScaleType")) != running.scale_type;
	const char *range = config_get_string(profile, "Video", "ColorRange");
	// Only "Full", in any letter case, selects the full range; a missing or different value means
	// partial.
	const video_range_type configuredRange =
		range && QString::fromUtf8(range).compare("Full", Qt::CaseInsensitive) == 0 ? VIDEO_RANGE_FULL
											    : VIDEO_RANGE_PARTIAL;
	difference.colour =
		video_format_from_name(config_get_string(profile, "Video", "ColorFormat")) != running.output_format ||
		color_space_from_name(config_get_string(profile, "Video", "ColorSpace")) != running.colorspace ||
		configuredRange != running.range;
	return difference;
}

// The key of the Advanced page's alert about a refused video reset: its
// own, so that the page's restart notice keeps its own. The Video page
// shares the notice its load shows while video is active.
QObject *save_reset_alert_key(QWidget *page)
{
	const QString name = QStringLiteral("videoResetAlert");
	// Finding the key by name lets an alert be put in one save and cleared in a later one under
	// the same object.
	QObject *key = page->findChild<QObject *>(name, Qt::FindDirectChildrenOnly);
	if (!key) {
		// The page owns the key as its parent. That parent link is also what lets pageOf climb
		// from the key to the page, so that alertLabelPass can show the alert there.
		key = new QObject(page);
		key->setObjectName(name);
	}
	return key;
}

} // namespace

void OBSBasicSettings::saveCheckBox(QAbstractButton *box, const char *section, const char *key)
{
	// A written key becomes a user value and from then on hides the default, even when both are
	// equal. So an unmarked control writes nothing, and the writers below, down to
	// saveTextEditAsJson, keep to the same rule.
	if (main && save_marked(box))
		config_set_bool(main->ProfileConfig(), section, key, box->isChecked());
}

void OBSBasicSettings::saveGroupBox(QGroupBox *box, const char *section, const char *key)
{
	if (main && save_marked(box))
		config_set_bool(main->ProfileConfig(), section, key, box->isChecked());
}

void OBSBasicSettings::saveSpinBox(QSpinBox *box, const char *section, const char *key)
{
	if (main && save_marked(box))
		config_set_int(main->ProfileConfig(), section, key, box->value());
}

// Stores the text the user sees, while saveComboData stores the data behind the selected item. The
// two are not interchangeable for a key whose items show translated text.
void OBSBasicSettings::saveComboText(QComboBox *box, const char *section, const char *key)
{
	if (main && save_marked(box))
		config_set_string(main->ProfileConfig(), section, key, save_utf8(box->currentText()).constData());
}

void OBSBasicSettings::saveComboData(QComboBox *box, const char *section, const char *key)
{
	if (!main || !save_marked(box))
		return;
	// With nothing selected an empty string replaces the stored value.
	const QString value = box->currentIndex() >= 0 ? box->currentData().toString() : QString();
	config_set_string(main->ProfileConfig(), section, key, save_utf8(value).constData());
}

void OBSBasicSettings::saveLineEdit(QLineEdit *edit, const char *section, const char *key)
{
	if (main && save_marked(edit))
		config_set_string(main->ProfileConfig(), section, key, save_utf8(edit->text()).constData());
}

void OBSBasicSettings::saveTextEditAsJson(QPlainTextEdit *edit, const char *section, const char *key)
{
	if (!main || !save_marked(edit))
		return;
	// JSON escapes line breaks, so a text of several lines fits in one config value: the lines a
	// and b are stored as {"text":"a\nb"}. DeserializeConfigText reads this form back, so both
	// must agree on the "text" key.
	const QJsonObject object{{QStringLiteral("text"), edit->toPlainText()}};
	const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
	config_set_string(main->ProfileConfig(), section, key, json.constData());
}

// Stores the 1-based number of the first checked radio, so the third one gives 3. It does not look
// at the change marks, so the caller decides when to write. With no radio checked the stored
// number stays; null entries are skipped and entries after the sixth ignored.
void OBSBasicSettings::saveTrackChoice(config_data *config, const char *section, const char *key,
				       const QList<QAbstractButton *> &radios)
{
	for (int i = 0; i < radios.size() && i < 6; ++i) {
		if (radios[i] && radios[i]->isChecked()) {
			config_set_int(config, section, key, i + 1);
			return;
		}
	}
}

// Writes on each call, marked or not. The choice takes two keys, the codec's name under the given
// key and its number under that key with "Id" added, so "Codec" goes with "CodecId". Both are
// written together so that they describe the same codec.
void OBSBasicSettings::saveCodecChoice(QComboBox *box, const char *section, const char *key)
{
	if (!main)
		return;
	config_t *profile = main->ProfileConfig();
	const QVariant data = box->currentData();
	FFmpegCodec codec;
	// An item without codec data leaves the default-constructed codec in place, and that is what
	// gets stored.
	if (data.isValid() && data.canConvert<FFmpegCodec>())
		codec = data.value<FFmpegCodec>();
	const QByteArray idKey = QStringLiteral("%1Id").arg(QString::fromUtf8(key)).toUtf8();
	config_set_int(profile, section, idKey.constData(), codec.id);
	config_set_string(profile, section, key, codec.id == 0 ? nullptr : codec.name);
}

void OBSBasicSettings::saveContainerChoice(QComboBox *box)
{
	if (!main)
		return;
	config_t *profile = main->ProfileConfig();
	const QVariant data = box->currentData();
	// Without a format all three keys are reset together, so that no extension of an earlier
	// format stays behind. The extension is removed rather than blanked, which lets a default show
	// through again.
	if (!data.isValid() || !data.canConvert<FFmpegFormat>()) {
		config_set_string(profile, "AdvOut", "FFFormat", nullptr);
		config_set_string(profile, "AdvOut", "FFFormatMimeType", nullptr);
		config_remove_value(profile, "AdvOut", "FFExtension");
		return;
	}
	const FFmpegFormat format = data.value<FFmpegFormat>();
	config_set_string(profile, "AdvOut", "FFFormat", format.name);
	config_set_string(profile, "AdvOut", "FFFormatMimeType", format.mime_type);
	// A format can list several extensions separated by commas and the first one is stored:
	// "mp4,m4v" gives "mp4". A null list is turned into empty text before the split.
	const QString extensions = QString::fromUtf8(format.extensions ? format.extensions : "");
	config_set_string(profile, "AdvOut", "FFExtension",
			  save_utf8(extensions.section(QLatin1Char(','), 0, 0)).constData());
}

// Track n sets bit n - 1, so tracks 1 and 3 give 1 | 4 = 5, and no checked track gives 0.
int OBSBasicSettings::simpleRecordTrackMask() const
{
	const QAbstractButton *tracks[] = {ui->simpleOutRecTrack1, ui->simpleOutRecTrack2, ui->simpleOutRecTrack3,
					   ui->simpleOutRecTrack4, ui->simpleOutRecTrack5, ui->simpleOutRecTrack6};
	int mask = 0;
	for (int i = 0; i < 6; ++i)
		if (tracks[i]->isChecked())
			mask |= 1 << i;
	return mask;
}

void OBSBasicSettings::saveEncoderSettingsFile(OBSPropertiesView *view, const char *file)
{
	if (!view || !save_marked(view) || !main)
		return;
	char path[512];
	// A result of zero or less means that no path was built, so the buffer must not be used.
	if (main->ProfileFilePath(path, sizeof(path), file) <= 0)
		return;
	// The data goes to a "tmp" file first and then takes the place of the old file, which is kept
	// as "bak", so a failed write does not leave half a file under the real name.
	if (obs_data_t *settings = view->GetSettings())
		obs_data_save_json_safe(settings, path, "tmp", "bak");
}

void OBSBasicSettings::AddChangedVal(std::string &changed, const char *name)
{
	// The separator goes before each name but the first, so "audio" and then "video" give "audio,
	// video".
	if (!changed.empty())
		changed += ", ";
	changed += name;
}

// Gives the 1-based track number, unlike the bit mask of simpleRecordTrackMask; 0 means that no
// track is checked.
int OBSBasicSettings::CurrentFLVTrack() const
{
	const QAbstractButton *tracks[] = {ui->flvTrack1, ui->flvTrack2, ui->flvTrack3,
					   ui->flvTrack4, ui->flvTrack5, ui->flvTrack6};
	for (int i = 0; i < 6; ++i)
		if (tracks[i]->isChecked())
			return i + 1;
	return 0;
}

std::string OBSBasicSettings::DeserializeConfigText(const char *value)
{
	// A null value, broken JSON, a document that is no object and a "text" that is no string all
	// end in an empty result.
	const QJsonDocument document = QJsonDocument::fromJson(QByteArray(value ? value : ""));
	if (!document.isObject())
		return {};
	const QJsonValue text = document.object().value(QStringLiteral("text"));
	return text.isString() ? text.toString().toStdString() : std::string();
}

// Puts the pages into the config first, then resets the video, writes the files and last reloads
// the account. It returns false without a main window, after a refused video reset or after a
// failed file write, though the config in memory holds the new values in the latter two cases. The
// page marks stay set; the callers clear them, depending on filesUnwritten.
bool OBSBasicSettings::saveSettings()
{
	if (!main)
		return false;
	config_t *profile = main->ProfileConfig();
	bool complete = true;

	if (generalChanged)
		saveGeneralSettings();
	// While going live is being prepared, runs or ends, the destination stays.
	if (main->liveStatus() <= 0)
		saveStreamService();
	if (outputsChanged)
		saveOutputSettings();
	if (audioChanged)
		saveAudioSettings();
	if (videoChanged)
		saveVideoSettings();
	if (hotkeysChanged)
		saveHotkeySettings();
	if (a11yChanged)
		saveAccessibility();
	if (advancedChanged)
		saveAdvancedSettings();

	// Must follow the page saves, because the reset works from the stored keys. The Advanced page
	// counts too, since changes to the colour keys are reported there.
	if (videoChanged || advancedChanged) {
		const int result = main->ResetVideo();
		if (result == OBS_VIDEO_SUCCESS) {
			clearAlert(1, ui->videoPage, false);
			clearAlert(1, save_reset_alert_key(ui->advancedPage));
		} else {
			// Libobs keeps its video while any output runs, ours or not;
			// the written keys wait for the next reset.
			log_warn(false, k_save_module, __FILE__, __LINE__, "the video could not be reset (%d)", result);
			const SaveVideoDifference difference = save_video_difference(main);
			// The alert blames running video, so it is put only when video is in fact active. A
			// reset refused for another reason is just logged and signalled.
			if (obs_video_active()) {
				const QString text = lookup_text("Basic.Settings.Video.CurrentlyActive");
				if (difference.canvas)
					putAlert(1, ui->videoPage, text);
				if (difference.colour)
					putAlert(1, save_reset_alert_key(ui->advancedPage), text);
			}
			emit sigSaveVideoFailed();
			complete = false;
		}
	}

	// A file that could not be written is no save: the user hears of it.
	QStringList unwritten;
	// The null backup extension means that the old file is replaced without keeping a copy.
	if (config_save_safe(profile, "tmp", nullptr) != CONFIG_SUCCESS)
		unwritten.append(QStringLiteral("basic.ini"));
	if (OBSApp *app = App();
	    app && app->GlobalConfig() && config_save_safe(app->GlobalConfig(), "tmp", nullptr) != CONFIG_SUCCESS)
		unwritten.append(QStringLiteral("global.ini"));
	// Lets the callers tell the two failures apart. After a refused reset alone the values are on
	// disk and the marks can go; after a failed write the marks must stay so that the pages are
	// saved again.
	filesUnwritten = !unwritten.isEmpty();
	if (filesUnwritten) {
		complete = false;
		log_error(false, k_save_module, __FILE__, __LINE__, "settings could not be written to %s",
			  unwritten.join(QStringLiteral(", ")).toUtf8().constData());
		VTOAlertView::warning(
			this, lookup_text("Basic.Settings.SaveFailed.Title"),
			lookup_text("Basic.Settings.SaveFailed.Text").arg(unwritten.join(QLatin1Char('\n'))),
			QDialogButtonBox::Ok, QDialogButtonBox::Ok);
	}
	main->SaveProject();
	saveSceneDisplayMethod();

	// Saving stored a changed Twitch add-on choice: the account comes back
	// from the profile with it. Never without a save.
	if (accountReloadPending) {
		// The order matters: loading first would bring back the account as it was before this
		// save. The flag is raised by saveTwitchAccountOptions.
		Auth::SaveToProfile(main);
		Auth::LoadFromProfile(main);
		accountReloadPending = false;
	}

	std::string changed;
	// This works only because the marks are still set at this point. The "stream 1" mark does not
	// decide whether the destination is saved above; it is used here for the log line.
	const std::pair<bool, const char *> marks[] = {
		{generalChanged, "general"}, {stream1Changed, "stream 1"},  {outputsChanged, "outputs"},
		{audioChanged, "audio"},     {videoChanged, "video"},       {hotkeysChanged, "hotkeys"},
		{a11yChanged, "a11y"},       {advancedChanged, "advanced"},
	};
	for (const auto &[set, name] : marks)
		if (set)
			AddChangedVal(changed, name);
	if (!changed.empty()) {
		log_info(false, k_save_module, __FILE__, __LINE__, "Settings changed (%s)", changed.c_str());
		log_info(false, k_save_module, __FILE__, __LINE__, "%s", std::string(48, '-').c_str());
	}
	return complete;
}

void OBSBasicSettings::reloadOutputRelatedSettings()
{
	// The earlier value is put back instead of false, so a call made during a load does not end
	// that load early. While the flag is set, handlers such as onAccountConnected do not mark a
	// page as changed.
	const bool wasLoading = loading;
	loading = true;
	LoadVideoSettings();
	LoadOutputSettings();
	LoadAudioSettings();
	LoadAdvancedSettings();
	loadStreamService();
	loading = wasLoading;
	updateButtonsState();
}

bool OBSBasicSettings::AskIfCanCloseSettings()
{
	if (!AnyChanged())
		return true;
	return QueryChanges();
}

// Returns whether the dialog may close. Cancel, a dismissed question, a failed output check and an
// incomplete save all keep it open.
bool OBSBasicSettings::QueryChanges()
{
	const QMessageBox::StandardButton button = message_box_question(
		this, lookup_text("Basic.Settings.ConfirmTitle"), lookup_text("Basic.Settings.Confirm"),
		QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton);
	if (button == QMessageBox::Cancel || button == QMessageBox::NoButton)
		return false;

	if (button == QMessageBox::Yes) {
		QComboBox *language = save_language_box(content());
		bool restartNow = false;
		if (save_language_differs(language)) {
			restartNow = VTOAlertView::warning(this, lookup_text("Basic.Settings.ConfirmTitle"),
							   lookup_text("Basic.Settings.General.language.changed"),
							   QDialogButtonBox::Yes | QDialogButtonBox::No,
							   QDialogButtonBox::NoButton) == QDialogButtonBox::Yes;
		}
		// Without a restart the new language must not be stored, so the list goes back before
		// saveSettings reads it.
		if (!restartNow)
			save_revert_language(language);
		if (!CheckOutputSettingsOnExit())
			return false;
		if (!saveSettings()) {
			// After a refused video reset the values are stored, so the marks go although the
			// dialog stays. After a failed write they stay and the next attempt saves again.
			if (!filesUnwritten)
				ClearChanged();
			return false;
		}
		// Set only after a complete save. The code survives the close because reject ends the
		// dialog with done(result()).
		if (restartNow)
			setResult(1280);
	} else {
		// The answer No drops the edits by loading the stored values back into the controls.
		LoadSettings(true);
		// An earlier Apply of this dialog may have asked for it.
		restart_requested = false;
	}
	ClearChanged();
	return true;
}

void OBSBasicSettings::on_buttonBox_clicked(QAbstractButton *button)
{
	const QDialogButtonBox::ButtonRole role = ui->buttonBox->buttonRole(button);
	if (role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::ApplyRole) {
		// Runs before the language question and before anything is written, so a failed check
		// leaves config and dialog as they were.
		if (!CheckOutputSettingsOnExit())
			return;
		QComboBox *language = save_language_box(content());
		if (save_language_differs(language)) {
			const auto answer = VTOAlertView::warning(
				this, lookup_text("Basic.Settings.ConfirmTitle"),
				lookup_text("Basic.Settings.General.language.changed"),
				QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::NoButton);
			if (answer == QDialogButtonBox::Yes) {
				const bool saved = saveSettings();
				if (!filesUnwritten)
					ClearChanged();
				if (!saved)
					return;
				// A complete save has cleared the marks above, so the close event asks no second
				// question.
				setResult(1280);
				close();
				return;
			}
			save_revert_language(language);
		}

		// The browser acceleration as stored, before this save rewrites it.
		auto *browser = content()->findChild<QAbstractButton *>(QStringLiteral("browserHWAccel"));
		OBSApp *app = App();
		const bool browserStored =
			app && app->GlobalConfig() && config_get_bool(app->GlobalConfig(), "General", "BrowserHWAccel");
		const bool saved = saveSettings();
		// Unwritten files keep their pages marked, so a later Apply or the
		// closing question tries again.
		if (!filesUnwritten)
			ClearChanged();

		auto *channels = content()->findChild<QComboBox *>(QStringLiteral("channelSetup"));
		auto *rate = content()->findChild<QComboBox *>(QStringLiteral("sampleRate"));
		// The controls are compared with the indexes the dialog holds, not with the profile, which
		// the save has already rewritten. A missing control is skipped.
		if ((channels && channels->currentIndex() != channelIndex) ||
		    (rate && rate->currentIndex() != sampleRateIndex) ||
		    (browser && browser->isChecked() != browserStored))
			setResult(1281);
		// The dialog stays over what went wrong, as after Apply.
		if (role == QDialogButtonBox::ApplyRole || !saved)
			return;
	} else if (role == QDialogButtonBox::RejectRole) {
		// This branch saves nothing, and the ClearChanged below lets the close pass without the
		// question about unsaved changes.
		setResult(1);
	} else {
		return;
	}
	ClearChanged();
	close();
}

// A close can start here or in reject, for example through Escape. In that case reject asks, calls
// close() and arrives here, where the answered question has already cleared the marks. The base
// close then calls reject again, and closingNow sends it to done() instead of round the loop once
// more.
void OBSBasicSettings::closeEvent(QCloseEvent *event)
{
	if (!AskIfCanCloseSettings()) {
		event->ignore();
		return;
	}
	// The base close runs reject, which must only end the dialog now.
	closingNow = true;
	VTODialogView::closeEvent(event);
	closingNow = false;
}

void OBSBasicSettings::reject()
{
	if (closingNow) {
		// Ends the modal run with the code set so far.
		done(result());
		return;
	}
	if (AskIfCanCloseSettings())
		close();
}

void OBSBasicSettings::resizeEvent(QResizeEvent *event)
{
	VTODialogView::resizeEvent(event);
	// The labels wrap at the dialog's width, so their heights must be worked out again after a
	// resize.
	if (ui->alertMessageFrame->isVisible())
		calculateErrorMsgSize();
}

QWidget *OBSBasicSettings::pageOf(QObject *object) const
{
	// Without an object the sender of the current signal is used, which exists only while a slot
	// runs.
	QObject *start = object ? object : sender();
	const QWidget *pages[] = {ui->generalPage, ui->outputPage, ui->audioPage,    ui->videoPage,
				  ui->accessPage,  ui->hotkeyPage, ui->advancedPage, ui->streamPage};
	// The climb starts at the object itself, so a page passed as an alert key finds itself. An
	// object outside the listed pages gives null.
	for (QObject *current = start; current; current = current->parent())
		for (const QWidget *page : pages)
			if (current == page)
				return const_cast<QWidget *>(page);
	return nullptr;
}

bool OBSBasicSettings::isWidgetInside(QObject *widget, QObject *container)
{
	if (!container)
		return false;
	for (QObject *current = widget; current; current = current->parent())
		if (current == container)
			return true;
	return false;
}

bool OBSBasicSettings::isPageCurrent(QWidget *page, QObject *control, QWidget *tab) const
{
	// The order must match the rows of listWidget, since a page's position here is compared with
	// the current row: the output page is third, so it is row 2.
	const QWidget *rows[] = {ui->generalPage, ui->streamPage, ui->outputPage, ui->audioPage,
				 ui->videoPage,   ui->hotkeyPage, ui->accessPage, ui->advancedPage};
	int row = -1;
	for (int i = 0; i < 8; ++i)
		if (rows[i] == page)
			row = i;
	if (row < 0 || row != ui->listWidget->currentRow())
		return false;
	if (page != ui->outputPage)
		return true;
	const bool inEasy = isWidgetInside(control, ui->easyOutputsPage);
	const bool inAdvanced = isWidgetInside(control, ui->advOutputsPage);
	// In easy mode a control is left out only when it sits on the advanced page. In advanced mode
	// one on the easy page is left out, and one on the advanced page must also be inside the given
	// tab; a null tab therefore hides it. A control on neither page is shown in both modes.
	if (ui->outputMode->currentIndex() == 0)
		return !(inAdvanced && !inEasy);
	if (inEasy)
		return false;
	return !inAdvanced || isWidgetInside(control, tab);
}

int OBSBasicSettings::alertLabelPass(int kind)
{
	int shown = 0;
	for (const AlertEntry &entry : alertList(kind)) {
		if (!entry.label)
			continue;
		QObject *control = entry.key.data();
		QWidget *page = control ? pageOf(control) : nullptr;
		const bool show = page && !entry.label->text().isEmpty() &&
				  isPageCurrent(page, control, currentAdvStreamTab.data());
		entry.label->setVisible(show);
		// Kept beside the visibility because a label in a hidden frame reports isVisible() as
		// false even after setVisible(true). calculateErrorMsgSize reads this property, so the
		// pass has to run before it.
		entry.label->setProperty("calculate", show);
		shown += show ? 1 : 0;
	}
	return shown;
}

int OBSBasicSettings::fitAlertLabelHeight(int width, QLabel *label)
{
	// The caller has already taken 40 off the page width: 700 gives a label width of 660 and a
	// wrap width of 620. The lower bound of 1 keeps a very narrow dialog from passing a zero or
	// negative width.
	const int wrap = std::max(1, width - 40);
	int height = 0;
	if (alertTextMeasure) {
		height = alertTextMeasure(label, wrap);
	} else {
		const QFontMetrics metrics(label->font());
		height = metrics.boundingRect(QRect(0, 0, wrap, INT_MAX / 2), Qt::TextWordWrap, label->text()).height();
	}
	label->setFixedHeight(height + 24);
	return height + 24;
}

void OBSBasicSettings::calculateErrorMsgSize()
{
	const int width = ui->settingsPages->width();
	int heights = 0;
	int count = 0;
	for (QLabel *label : ui->alertMessageFrame_3->findChildren<QLabel *>()) {
		if (!label->property("calculate").toBool())
			continue;
		heights += fitAlertLabelHeight(width - 40, label);
		++count;
	}
	// The cap applies to the frame, not to the labels, so longer alerts scroll. Three labels of
	// 120 add up to 360, are cut to 300, and with a spacing of 5 * 3 - 3 = 12 the frame becomes
	// 312 high.
	heights = std::min(heights, 300);
	const int spacing = count >= 2 ? 5 * count - 3 : 2;
	ui->alertMessageFrame->setFixedHeight(spacing + heights);

	// The scroll bar shows only once the layout ran.
	QPointer<QScrollBar> bar = ui->alertMessageFrame->verticalScrollBar();
	// The dialog as context drops the call if it is destroyed first, and the QPointer covers a
	// scroll bar that goes away before the timer fires.
	QTimer::singleShot(0, this, [this, bar] {
		if (!bar)
			return;
		if (bar->isVisible()) {
			ui->alertMessageLayout->setContentsMargins(20, 0, 14, 20);
			ui->alertMessageFrame_3->setContentsMargins(0, 0, 25, 0);
		} else {
			ui->alertMessageLayout->setContentsMargins(20, 0, 19, 20);
			ui->alertMessageFrame_3->setContentsMargins(0, 0, 0, 0);
		}
	});
}

void OBSBasicSettings::SetUpSaving()
{
	// Queued, so that the reload does not run in the middle of saveSettings, where it would
	// overwrite controls and state before the files are written.
	connect(this, &OBSBasicSettings::sigSaveVideoFailed, this, &OBSBasicSettings::reloadOutputRelatedSettings,
		Qt::QueuedConnection);
}

namespace {

void save_browse_into(OBSBasicSettings *dialog, QLineEdit *start, QLineEdit *target)
{
	const QString folder =
		select_directory_dialog(dialog, lookup_text("Basic.Settings.Output.SelectDirectory"), start->text());
	// An empty result means that no folder was chosen and leaves the target as it was.
	if (!folder.isEmpty())
		target->setText(folder);
}

} // namespace

void OBSBasicSettings::on_simpleOutputBrowse_clicked()
{
	save_browse_into(this, ui->simpleOutputPath, ui->simpleOutputPath);
}

void OBSBasicSettings::on_advOutRecPathBrowse_clicked()
{
	save_browse_into(this, ui->advOutRecPath, ui->advOutRecPath);
}

void OBSBasicSettings::on_advOutFFPathBrowse_clicked()
{
	save_browse_into(this, ui->advOutRecPath, ui->advOutFFRecPath);
}
