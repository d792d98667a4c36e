// The Video page of the settings dialog: the canvas and output sizes of both
// canvases, their aspect ratios, the downscaled sizes the output and rescale
// boxes offer, the downscale filter and the frame rate; loading and saving.

#include "window-basic-settings.hpp"

#include "locale.hpp"
#include "ui_OBSBasicSettings.h"
#include "window-basic-main.hpp"

#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTOEditableComboBox.h>

#include <util/config-file.h>
#include <util/lexer.h>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace {

// Both bounds are inclusive: ConvertResText turns away a side of 31 or 16385 and takes 32 and
// 16384.
constexpr uint32_t vid_min_side = 32;
constexpr uint32_t vid_max_side = 16384;

// Largest first: ties in the closest-size search keep the larger size.
constexpr double vid_downscale_factors[] = {
	1.0, 1.25, 1.3333333333333333, 1.5, 1.6666666666666667, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0};

// True only when the whole token is a decimal number that fits 32 bits. "4294967296" is out of
// range for from_chars, so the result is false and value keeps what it held.
bool vid_token_number(const base_token &token, uint32_t &value)
{
	if (token.type != BASETOKEN_DIGIT)
		return false;
	// The token is a slice of the lexer's text with no terminator of its own, so its length bounds
	// the read.
	const char *begin = token.text.array;
	const char *end = begin + token.text.len;
	const auto [stop, error] = std::from_chars(begin, end, value);
	return error == std::errc() && stop == end;
}

// The UTF-8 copy is a temporary that lives until the call has returned, so the pointer must not be
// kept beyond it.
bool vid_parse(const QString &text, uint32_t &cx, uint32_t &cy)
{
	return OBSBasicSettings::ConvertResText(text.toUtf8().constData(), cx, cy);
}

QString vid_res_text(uint32_t cx, uint32_t cy)
{
	return QString::fromStdString(OBSBasicSettings::ResString(cx, cy));
}

// The edit text of an editable box, else its current text.
void vid_put_text(QComboBox *box, const QString &text)
{
	// On a box that is not editable, setCurrentText only selects an entry with that text; without
	// a match the selection stays as it was.
	if (box->isEditable())
		box->setEditText(text);
	else
		box->setCurrentText(text);
}

// A control that was never hooked has no such property; that reads as false, so it counts as
// unedited, as does null.
bool vid_changed(const QObject *control)
{
	return control && control->property("changed").toBool();
}

// A size box's two keys, only when the user edited it and its text parses.
void vid_save_size(config_t *profile, QComboBox *box, const char *cxKey, const char *cyKey)
{
	// The two keys are written together or not at all. An edited box that holds "20x20" fails the
	// range check, and the profile keeps its former size.
	uint32_t cx = 0;
	uint32_t cy = 0;
	if (vid_changed(box) && vid_parse(box->currentText(), cx, cy)) {
		config_set_uint(profile, "Video", cxKey, cx);
		config_set_uint(profile, "Video", cyKey, cy);
	}
}

} // namespace

// The one spelling of a size used in the boxes: lower-case x, no blanks. Entries are matched and
// compared as text, so every size put into a box should come from here.
std::string OBSBasicSettings::ResString(uint32_t cx, uint32_t cy)
{
	return std::to_string(cx) + "x" + std::to_string(cy);
}

// Accepts exactly number, x, number and then the end, with blanks allowed between: " 1920 X 1080 "
// parses, "1920x1080p" does not because of the fourth token. Callers must go by the result: after
// "1920x" it is false although cx already holds 1920.
bool OBSBasicSettings::ConvertResText(const char *text, uint32_t &cx, uint32_t &cy)
{
	lexer lex;
	lexer_init(&lex);
	// Null is read as empty text, which has no first token and so fails.
	lexer_start(&lex, text ? text : "");
	base_token token;
	bool valid = lexer_getbasetoken(&lex, &token, IGNORE_WHITESPACE) && vid_token_number(token, cx);
	valid = valid && lexer_getbasetoken(&lex, &token, IGNORE_WHITESPACE) && token.type == BASETOKEN_ALPHA &&
		strref_cmpi(&token.text, "x") == 0;
	valid = valid && lexer_getbasetoken(&lex, &token, IGNORE_WHITESPACE) && vid_token_number(token, cy);
	valid = valid && !lexer_getbasetoken(&lex, &token, IGNORE_WHITESPACE);
	// Freed on the one path that valid and invalid text share, before either return; the numbers
	// are already copied out of the tokens by then.
	lexer_free(&lex);
	if (!valid)
		return false;
	// Well-formed but out of range: both sides are zeroed, so neither half of such a size is left
	// behind.
	if (cx < vid_min_side || cx > vid_max_side || cy < vid_min_side || cy > vid_max_side) {
		cx = cy = 0;
		return false;
	}
	return true;
}

// Divides both sides by their greatest common divisor: 1920x1080 has 120 and gives 16:9. 1920x1200
// has 240 and gives 8:5, which is turned into the customary 16:10.
std::pair<uint32_t, uint32_t> OBSBasicSettings::reducedAspectRatio(uint32_t cx, uint32_t cy)
{
	const uint32_t divisor = std::gcd(cx, cy);
	// Both zero: nothing to reduce by.
	if (divisor == 0)
		return {0, 0};
	uint32_t w = cx / divisor;
	uint32_t h = cy / divisor;
	if (w == 8 && h == 5)
		return {16, 10};
	return {w, h};
}

// The two arg calls fill the translated text's lowest placeholder first, so the width takes the
// first place and the height the second.
QString OBSBasicSettings::AspectRatioText(uint32_t cx, uint32_t cy)
{
	const auto [w, h] = reducedAspectRatio(cx, cy);
	return lookup_text("AspectRatio").arg(w).arg(h);
}

// Text that does not parse leaves the label alone, so a half-typed size keeps showing the last
// good ratio.
void OBSBasicSettings::UpdateAspectLabel(QLabel *label, const QString &text)
{
	uint32_t cx = 0;
	uint32_t cy = 0;
	if (label && vid_parse(text, cx, cy) && cx && cy)
		label->setText(AspectRatioText(cx, cy));
}

// Unlike UpdateAspectLabel this also remembers the size. ResetDownscales measures its choices
// against lastOutputCX and lastOutputCY, so only a size that parsed may replace them; typing
// "1280x" keeps the earlier pair.
void OBSBasicSettings::UpdateOutputAspectLabel(const QString &text)
{
	uint32_t cx = 0;
	uint32_t cy = 0;
	if (!vid_parse(text, cx, cy) || !cx || !cy)
		return;
	lastOutputCX = cx;
	lastOutputCY = cy;
	ui->scaledAspect->setText(AspectRatioText(cx, cy));
}

// Checks what the boxes hold now and puts up or clears an error alert keyed by the box. A bad base
// ends the check, so the output's alert then stays as it was. An output box that is not editable
// is not checked.
bool OBSBasicSettings::validateResolutions(QComboBox *base, QComboBox *output)
{
	const QString invalid = lookup_text("Basic.Settings.Video.InvalidResolution");
	uint32_t cx = 0;
	uint32_t cy = 0;
	if (!base || !vid_parse(base->currentText(), cx, cy)) {
		if (base)
			putAlert(0, base, invalid);
		return false;
	}
	// The base is known to be non-null here, as a null one has returned above.
	clearAlert(0, base, true);
	if (!output || !output->isEditable())
		return true;
	if (!vid_parse(output->currentText(), cx, cy)) {
		putAlert(0, output, invalid);
		return false;
	}
	clearAlert(0, output, true);
	return true;
}

void OBSBasicSettings::LoadVideoSettings()
{
	// Inside LoadSettings the flag stays up for the pages after this one.
	const bool wasLoading = loading;
	// While this is up the change slots return at once, so filling the boxes marks no edits and
	// posts no alerts.
	loading = true;

	// With dual output on, only the switch, its tooltip label and the two tabs are locked while
	// video runs; otherwise the whole page is.
	if (obs_video_active()) {
		if (vto_is_dual_output_on()) {
			for (QWidget *widget : {static_cast<QWidget *>(ui->checkBoxDualOutput),
						static_cast<QWidget *>(ui->labelDualOutputTooltip),
						ui->tabVideoHorizontal, ui->tabVideoVertical})
				widget->setEnabled(false);
		} else {
			ui->videoPage->setEnabled(false);
		}
		setAlertMessage(true, ui->videoPage, lookup_text("Basic.Settings.Video.CurrentlyActive"));
	}

	// The filter list comes last because it compares the texts of the base and output boxes, which
	// the first two calls fill.
	LoadResolutionLists();
	LoadVerticalResolutionLists();
	LoadFPSData();
	LoadDownscaleFilters(true);

	loading = wasLoading;
}

void OBSBasicSettings::LoadResolutionLists()
{
	config_t *profile = main ? main->ProfileConfig() : nullptr;
	if (!profile)
		return;
	const auto cx = uint32_t(config_get_uint(profile, "Video", "BaseCX"));
	const auto cy = uint32_t(config_get_uint(profile, "Video", "BaseCY"));
	const auto outCx = uint32_t(config_get_uint(profile, "Video", "OutputCX"));
	const auto outCy = uint32_t(config_get_uint(profile, "Video", "OutputCY"));

	ui->baseResolution->clear();
	// Two screens of the same size, or a screen that is 1920x1080 itself, must give one entry
	// only.
	auto addOnce = [this](const QString &text) {
		if (ui->baseResolution->findText(text, Qt::MatchExactly) < 0)
			ui->baseResolution->addItem(text);
	};
	for (QScreen *screen : QGuiApplication::screens()) {
		// Qt reports the size in device-independent pixels, so the ratio turns it into real ones:
		// 1536x864 at 1.25 gives 1920x1080. Rounding keeps a fractional ratio from losing a pixel.
		const QSize size = screen->size();
		const qreal ratio = screen->devicePixelRatio();
		addOnce(vid_res_text(uint32_t(std::lround(size.width() * ratio)),
				     uint32_t(std::lround(size.height() * ratio))));
	}
	addOnce(QStringLiteral("1920x1080"));
	addOnce(QStringLiteral("1280x720"));

	ui->baseResolution->setCurrentText(vid_res_text(cx, cy));
	const QString outputText = vid_res_text(outCx, outCy);
	// Must come before ResetDownscales, which takes the remembered output size as its reference
	// and would otherwise compare with an older one.
	UpdateOutputAspectLabel(outputText);
	// Putting the stored size back over its replacement would show one size
	// and mark it as an edit of another.
	if (!ResetDownscales(cx, cy, false))
		vid_put_text(ui->outputResolution, outputText);
	ui->baseAspect->setText(AspectRatioText(cx, cy));
}

// The vertical canvas has keys of its own, ending in V. No list of downscaled sizes is built for
// it and its output size is not remembered in lastOutputCX, which belongs to the horizontal
// canvas.
void OBSBasicSettings::LoadVerticalResolutionLists()
{
	config_t *profile = main ? main->ProfileConfig() : nullptr;
	if (!profile)
		return;
	const auto cx = uint32_t(config_get_uint(profile, "Video", "BaseCXV"));
	const auto cy = uint32_t(config_get_uint(profile, "Video", "BaseCYV"));
	const auto outCx = uint32_t(config_get_uint(profile, "Video", "OutputCXV"));
	const auto outCy = uint32_t(config_get_uint(profile, "Video", "OutputCYV"));

	ui->baseResolution_2->setEditText(vid_res_text(cx, cy));
	const QString outputText = vid_res_text(outCx, outCy);
	UpdateAspectLabel(ui->scaledAspect_2, outputText);
	vid_put_text(ui->outputResolution_2, outputText);
	ui->baseAspect_2->setText(AspectRatioText(cx, cy));
}

void OBSBasicSettings::LoadFPSData()
{
	config_t *profile = main ? main->ProfileConfig() : nullptr;
	if (!profile)
		return;
	const char *common = config_get_string(profile, "Video", "FPSCommon");
	const int index = ui->fpsCommon->findText(QString::fromUtf8(common ? common : ""),
						  Qt::MatchExactly | Qt::MatchCaseSensitive);
	// Not found: 29.97.
	ui->fpsCommon->setCurrentIndex(index >= 0 ? index : 4);

	ui->fpsInteger->setValue(int(config_get_uint(profile, "Video", "FPSInt")));
	ui->fpsNumerator->setValue(int(config_get_uint(profile, "Video", "FPSNum")));
	ui->fpsDenominator->setValue(int(config_get_uint(profile, "Video", "FPSDen")));

	// The stored type is used as an index into three choices, so 3 or more falls back to 0. Both
	// widgets get the same index, which keeps the fields in step with the type.
	uint64_t type = config_get_uint(profile, "Video", "FPSType");
	if (type >= 3)
		type = 0;
	ui->fpsType->setCurrentIndex(int(type));
	ui->fpsTypes->setCurrentIndex(int(type));
}

// Rebuilds the one filter box, which both canvases share, for the pair of size boxes chosen by
// horizontal. Signals are blocked throughout, so a rebuild never counts as the user's edit.
void OBSBasicSettings::LoadDownscaleFilters(bool horizontal)
{
	QComboBox *filter = ui->downscaleFilter;
	const QSignalBlocker blocker(filter);

	// The box's own data wins over the profile, so a choice not yet saved survives a rebuild; the
	// profile is asked only while the box has none.
	QString choice = filter->currentData().toString();
	if (choice.isEmpty() && main && main->ProfileConfig()) {
		const char *stored = config_get_string(main->ProfileConfig(), "Video", "ScaleType");
		choice = QString::fromUtf8(stored ? stored : "");
	}

	filter->clear();
	QComboBox *base = horizontal ? ui->baseResolution : ui->baseResolution_2;
	QComboBox *output = horizontal ? ui->outputResolution : ui->outputResolution_2;
	// The texts are compared, not the numbers, so "1920x1080" and "1920X1080" count as different
	// sizes.
	if (base->currentText() == output->currentText()) {
		// No scaling: the stored choice stays for when there is again.
		filter->setEnabled(false);
		filter->addItem(lookup_text("Basic.Settings.Video.DownscaleFilter.Unavailable"), choice);
		return;
	}

	filter->setEnabled(true);
	const std::pair<const char *, const char *> filters[] = {
		{"bilinear", "Basic.Settings.Video.DownscaleFilter.Bilinear"},
		{"area", "Basic.Settings.Video.DownscaleFilter.Area"},
		{"bicubic", "Basic.Settings.Video.DownscaleFilter.Bicubic"},
		{"lanczos", "Basic.Settings.Video.DownscaleFilter.Lanczos"},
	};
	for (const auto &[data, key] : filters)
		filter->addItem(lookup_text(key), QString::fromLatin1(data));
	// The indexes follow the order of the filters array above and must change with it. An unknown
	// or empty choice ends up on bicubic.
	if (choice == QLatin1String("bilinear"))
		filter->setCurrentIndex(0);
	else if (choice == QLatin1String("lanczos"))
		filter->setCurrentIndex(3);
	else if (choice == QLatin1String("area"))
		filter->setCurrentIndex(1);
	else
		filter->setCurrentIndex(2);
}

// Refills the output box with scaled versions of the canvas cx by cy, and the three rescale boxes
// with scaled versions of the output size. Returns true only when the output text was replaced
// because its shape no longer fits the canvas.
bool OBSBasicSettings::ResetDownscales(uint32_t cx, uint32_t cy, bool ignoreAllSignals)
{
	// Read before the lists are cleared, since clearing an editable box empties its text as well.
	QComboBox *rescales[] = {ui->advOutRescale, ui->advOutRecRescale, ui->advOutFFRescale};
	QString rescaleTexts[3];
	for (int i = 0; i < 3; ++i)
		rescaleTexts[i] = rescales[i]->currentText();

	QComboBox *output = ui->outputResolution;
	const bool editable = output->isEditable();
	bool replaced = false;
	if (editable) {
		// Clearing and filling would otherwise run the text slots at every step; the one slot that
		// matters is called by hand further down.
		output->blockSignals(true);
		output->clear();
	}
	if (ignoreAllSignals)
		for (QComboBox *box : rescales)
			box->blockSignals(true);
	for (QComboBox *box : rescales)
		box->clear();

	// The last valid output size is the reference; until there is one, the canvas itself stands
	// in.
	uint32_t refCx = cx;
	uint32_t refCy = cy;
	QString previousOutput;
	if (lastOutputCX && lastOutputCY) {
		refCx = lastOutputCX;
		refCy = lastOutputCY;
		previousOutput = vid_res_text(refCx, refCy);
	} else {
		previousOutput = ui->baseResolution->currentText();
	}
	const int64_t outputPixels = int64_t(refCx) * refCy;

	int64_t bestDifference = INT_MAX;
	QString bestChoice;
	for (const double scale : vid_downscale_factors) {
		// Output widths are cut to a multiple of 4 and heights to an even number, rescale sizes to
		// even numbers. For 1280x720 at 1.75 that is 728x410 for the output box and 730x410 for
		// the rescale boxes.
		const uint32_t downCx = uint32_t(double(cx) / scale) & ~uint32_t(3);
		const uint32_t downCy = uint32_t(double(cy) / scale) & ~uint32_t(1);
		const uint32_t outCx = uint32_t(double(refCx) / scale) & ~uint32_t(1);
		const uint32_t outCy = uint32_t(double(refCy) / scale) & ~uint32_t(1);

		const QString downText = vid_res_text(downCx, downCy);
		if (editable)
			output->addItem(downText);
		const QString outText = vid_res_text(outCx, outCy);
		for (QComboBox *box : rescales)
			box->addItem(outText);

		// Closeness is measured in pixels. With a 1920x1080 canvas and a last output of 1024x768,
		// 1152x648 is 39936 pixels off, nearer than its neighbours 1280x720 and 1096x616, and is
		// chosen.
		const int64_t difference = std::llabs(int64_t(downCx) * downCy - outputPixels);
		if (difference < bestDifference) {
			bestDifference = difference;
			bestChoice = downText;
		}
	}

	if (editable) {
		// Within 0.01 the shapes count as equal, so 1366x768 (1.7786) is kept on a 1920x1080
		// canvas (1.7778) although it is in no list. The zero checks avoid dividing by an empty
		// height.
		const float baseAspect = cy ? float(cx) / float(cy) : 0.0f;
		const float refAspect = refCy ? float(refCx) / float(refCy) : 0.0f;
		const bool sameAspect = std::fabs(baseAspect - refAspect) <= 0.01f;
		const QString chosen = sameAspect ? previousOutput : bestChoice;
		// Signals are still blocked, so the slot is called directly to bring the remembered size,
		// the aspect label and the filter list up to date; while loading it returns at once.
		output->setEditText(chosen);
		on_outputResolution_editTextChanged(chosen);
		output->blockSignals(false);
		if (!sameAspect) {
			// The stored output does not fit the canvas: what replaces it is an edit to save.
			replaced = true;
			output->setProperty("changed", true);
			videoChanged = true;
			if (QPushButton *apply = applyButton())
				apply->setEnabled(true);
		}
	}

	// What each rescale box held goes back in, even if the new list lacks it; an empty one starts
	// at the canvas size.
	for (int i = 0; i < 3; ++i) {
		if (rescaleTexts[i].isEmpty())
			rescaleTexts[i] = vid_res_text(cx, cy);
		vid_put_text(rescales[i], rescaleTexts[i]);
	}
	if (ignoreAllSignals)
		for (QComboBox *box : rescales)
			box->blockSignals(false);
	return replaced;
}

// Puts a fresh box in the old one's place and takes over its size policy and changed mark. The
// text and the list are not carried over.
void OBSBasicSettings::RecreateOutputResolutionWidget()
{
	QComboBox *old = ui->outputResolution;
	const QSizePolicy policy = old->sizePolicy();
	const QVariant changed = old->property("changed");
	// Gone from the form at once; deleted once any signal it is in returns.
	ui->outputResLayout->removeWidget(old);
	old->hide();
	// The old box lives on until the event loop deletes it; without a name it can't be found in
	// place of the new one.
	old->setObjectName(QString());
	old->disconnect(this);
	old->deleteLater();

	auto *box = new VTOEditableComboBox(ui->videoPage);
	box->setObjectName(QStringLiteral("outputResolution"));
	box->setSizePolicy(policy);
	box->setEditable(true);
	// Carried over so that a pending edit is still seen as one when the page is saved.
	box->setProperty("changed", changed);
	ui->outputResolution = box;

	ui->outputResLabel->setBuddy(box);
	ui->outputResLayout->insertWidget(0, box);
	QWidget::setTabOrder(ui->baseResolution, box);
	QWidget::setTabOrder(box, ui->downscaleFilter);

	// The connections made when the dialog was built belong to the old box, so both slots are
	// connected again here.
	connect(box, &QComboBox::editTextChanged, this, &OBSBasicSettings::VideoChangedResolution);
	connect(box, &QComboBox::editTextChanged, this, &OBSBasicSettings::on_outputResolution_editTextChanged);
	if (box->lineEdit() && ui->baseResolution->lineEdit())
		box->lineEdit()->setValidator(ui->baseResolution->lineEdit()->validator());
	box->show();
}

// Bound by its name through connectSlotsByName. Nothing happens until both sizes are valid, so a
// half-typed base doesn't rebuild the lists.
void OBSBasicSettings::on_baseResolution_editTextChanged(const QString &text)
{
	if (loading || !validateResolutions(ui->baseResolution, ui->outputResolution))
		return;
	uint32_t cx = 0;
	uint32_t cy = 0;
	vid_parse(text, cx, cy);
	ui->baseAspect->setText(AspectRatioText(cx, cy));
	// The rescale sizes follow the base; that is no edit of the Output page.
	ResetDownscales(cx, cy, true);
}

// Also called directly by ResetDownscales. The filter list is rebuilt even for text that doesn't
// parse, while the aspect label and the remembered size then stay.
void OBSBasicSettings::on_outputResolution_editTextChanged(const QString &text)
{
	if (loading)
		return;
	UpdateOutputAspectLabel(text);
	LoadDownscaleFilters(true);
}

// Like the horizontal slot, but without a downscale list to rebuild; only the filter box has to
// follow, for the vertical pair.
void OBSBasicSettings::onVerticalBaseResolutionChanged(const QString &text)
{
	if (loading || !validateResolutions(ui->baseResolution_2, ui->outputResolution_2))
		return;
	uint32_t cx = 0;
	uint32_t cy = 0;
	vid_parse(text, cx, cy);
	ui->baseAspect_2->setText(AspectRatioText(cx, cy));
	LoadDownscaleFilters(false);
}

void OBSBasicSettings::onVerticalOutputResolutionChanged(const QString &text)
{
	if (loading)
		return;
	UpdateAspectLabel(ui->scaledAspect_2, text);
	LoadDownscaleFilters(false);
}

// Sizes and the frame rate type are written only if their control carries the changed mark, so
// untouched keys keep their values.
void OBSBasicSettings::saveVideoSettings()
{
	config_t *profile = main ? main->ProfileConfig() : nullptr;
	if (!profile)
		return;
	vid_save_size(profile, ui->baseResolution, "BaseCX", "BaseCY");
	vid_save_size(profile, ui->outputResolution, "OutputCX", "OutputCY");

	// A box without a selection has index -1, which would become a huge unsigned number; it is
	// stored as 0.
	if (vid_changed(ui->fpsType))
		config_set_uint(profile, "Video", "FPSType", uint64_t(std::max(ui->fpsType->currentIndex(), 0)));
	saveComboText(ui->fpsCommon, "Video", "FPSCommon");
	saveSpinBox(ui->fpsInteger, "Video", "FPSInt");
	saveSpinBox(ui->fpsNumerator, "Video", "FPSNum");
	saveSpinBox(ui->fpsDenominator, "Video", "FPSDen");
	saveComboData(ui->downscaleFilter, "Video", "ScaleType");

	saveVerticalVideoSettings();
}

void OBSBasicSettings::saveVerticalVideoSettings()
{
	config_t *profile = main ? main->ProfileConfig() : nullptr;
	if (!profile)
		return;
	vid_save_size(profile, ui->baseResolution_2, "BaseCXV", "BaseCYV");
	vid_save_size(profile, ui->outputResolution_2, "OutputCXV", "OutputCYV");
}
