// Loading the Video page from the profile: the base and downscaled size
// lists, a stored output of another aspect replaced, the resolution text
// parser, aspect labels, frame rates, downscale filters, the vertical canvas
// of dual output and the page locked while video runs.

#include "settings-dialog-fixture.hpp"

#include "obs-app.hpp"

#include <harness/test-env.h>
#include <libbasekit/basekit.h>

#include <libobs-vto/vertical-canvas.h>

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <chrono>
#include <cmath>

namespace {

using namespace std::chrono_literals;
using settings_dialog_test::SettingsDialogTest;

// Gives the item texts in box order, so comparing the result with a list also checks the order,
// the count and any duplicates.
QStringList vid_items(const QComboBox *box)
{
	QStringList items;
	for (int i = 0; i < box->count(); ++i)
		items << box->itemText(i);
	return items;
}

// The test's own texts, so that a label that took the wrong key or left
// its numbers out shows.
void vid_load_texts()
{
	// The language file has to lie under data/velto-studio/locale beside bin/64bit, because the
	// application directory is set to the bin/64bit folder of this tree. Both folders must exist
	// before the file is written and the override is set.
	const QString root = vto::test::makeTempDir("video_texts");
	QDir().mkpath(root + "/bin/64bit");
	QDir().mkpath(root + "/data/velto-studio/locale");
	vto::test::writeFile(root + "/data/velto-studio/locale/en-US.ini",
			     "AspectRatio=\"ratio %1 to %2\"\n"
			     "Basic.Settings.Video.CurrentlyActive=\"video runs\"\n"
			     "Basic.Settings.Video.InvalidResolution=\"bad size\"\n"
			     "Basic.Settings.Video.DownscaleFilter.Unavailable=\"no scaling\"\n");
	// The override has to be in place before InitLocale runs, since that call is what picks up the
	// texts written above.
	vto_set_app_dir_override(root + "/bin/64bit");
	settings_dialog_test::settingsApp().InitLocale();
	vto_set_app_dir_override(QString());
}

// Builds the expected label from the same pattern as the AspectRatio text in vid_load_texts, so
// the two patterns must be changed together.
QString vid_aspect(int w, int h)
{
	return QStringLiteral("ratio %1 to %2").arg(w).arg(h);
}

// The 1920x1080 canvas's eleven sizes, largest first.
const QStringList vid_full_hd_downscales = {"1920x1080", "1536x864", "1440x810", "1280x720", "1152x648", "1096x616",
					    "960x540",   "852x480",  "768x432",  "696x392",  "640x360"};

// Each test writes its [Video] keys first and only then calls makeDialog, because the page is
// filled from the profile while the dialog is made. Keys set later would not show in that dialog.
// Loops therefore make a new dialog for each case.
class VideoLoadTest : public SettingsDialogTest {
protected:
	// A fatal assertion in the base SetUp only returns from that function, so HasFatalFailure is
	// asked before the texts are loaded into a fixture that may be half built.
	void SetUp() override
	{
		SettingsDialogTest::SetUp();
		if (!HasFatalFailure())
			vid_load_texts();
	}

	// Writes both sizes into the profile with the parser of the dialog itself. Its assertions
	// leave only this helper, not the calling test, so a mistyped size shows as a failure here
	// while the test runs on with the keys left from before.
	void setSizes(const char *base, const char *output)
	{
		uint32_t cx = 0, cy = 0;
		ASSERT_TRUE(OBSBasicSettings::ConvertResText(base, cx, cy));
		set("Video", "BaseCX", cx);
		set("Video", "BaseCY", cy);
		// The same two variables take the second size, so the base has to be stored before this
		// line.
		ASSERT_TRUE(OBSBasicSettings::ConvertResText(output, cx, cy));
		set("Video", "OutputCX", cx);
		set("Video", "OutputCY", cy);
	}
};

TEST_F(VideoLoadTest, FullHdOverHdOffersElevenSizesAndKeepsTheOutput)
{
	// The output is the canvas divided by 1.5 and has the same 16:9 aspect, so nothing needs
	// replacing and the page must load without a mark.
	setSizes("1920x1080", "1280x720");
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();

	// Every width in this list is a multiple of four and every height is even: 1920x1080 over 2.75
	// is 698.2x392.7, and the entry reads 696x392.
	EXPECT_EQ(vid_items(ui->outputResolution), vid_full_hd_downscales);
	EXPECT_EQ(ui->outputResolution->currentText(), "1280x720");
	EXPECT_EQ(ui->baseResolution->currentText(), "1920x1080");
	// The rescale boxes offer the output's sizes, each side even.
	const QStringList hdDownscales = {"1280x720", "1024x576", "960x540", "852x480", "768x432", "730x410",
					  "640x360",  "568x320",  "512x288", "464x260", "426x240"};
	// These lists start from the 1280x720 output, not from the canvas. Over 1.75 that is
	// 731.4x411.4, which appears as 730x410.
	for (QComboBox *box : {ui->advOutRescale, ui->advOutRecRescale, ui->advOutFFRescale}) {
		SCOPED_TRACE(box->objectName().toStdString());
		EXPECT_EQ(vid_items(box), hdDownscales);
		// The canvas size is not one of the eleven items, so the shown text is checked apart from
		// the list.
		EXPECT_EQ(box->currentText(), "1920x1080") << "an empty rescale size becomes the canvas";
	}
	EXPECT_EQ(ui->baseAspect->text(), vid_aspect(16, 9));
	EXPECT_EQ(ui->scaledAspect->text(), vid_aspect(16, 9));
	EXPECT_EQ(dialog->lastOutputCX, 1280u);
	EXPECT_EQ(dialog->lastOutputCY, 720u);
	// Filling the boxes during loading must not count as an edit, at any of three levels: the
	// dialog, the box's own changed property and the Apply button.
	EXPECT_FALSE(dialog->AnyChanged());
	EXPECT_FALSE(ui->outputResolution->property("changed").toBool());
	EXPECT_FALSE(dialog->applyButton()->isEnabled());

	// The screens first, each once, then the two common sizes when missing.
	QStringList bases;
	for (QScreen *screen : QGuiApplication::screens()) {
		// Qt reports screen sizes in logical pixels, while the list holds device pixels. A screen
		// of 1536x864 at a ratio of 1.25 is expected as 1920x1080; rounding absorbs the fraction
		// that other ratios leave.
		const QString size = QStringLiteral("%1x%2")
					     .arg(std::lround(screen->size().width() * screen->devicePixelRatio()))
					     .arg(std::lround(screen->size().height() * screen->devicePixelRatio()));
		// Two monitors of one size give a single entry, at the place of the first.
		if (!bases.contains(size))
			bases << size;
	}
	for (const char *common : {"1920x1080", "1280x720"})
		if (!bases.contains(common))
			bases << common;
	// The expected list depends on the machine's screens, so it is worked out here instead of
	// being written down.
	EXPECT_EQ(vid_items(ui->baseResolution), bases);
}

TEST_F(VideoLoadTest, StoredOutputOfAnotherAspectGivesTheNearestSizeMarkedChanged)
{
	// An output is kept when its aspect matches the base closely enough. Otherwise the offered
	// size with the nearest pixel count takes its place: for 1024x768 the entry 1152x648 is 39936
	// pixels away, while 1280x720 is 135168 away. 1366x768 is 1.7786 against 1.7778, hence kept
	// although it is not in the list.
	const struct {
		const char *base;
		const char *output;
		const char *shown;
		// True where the shown size differs from the stored one. The replacement then counts as an
		// edit, which enables Apply and makes a save write it.
		bool marked;
	} cases[] = {
		// 1080 x 1920 pixels: the canvas itself comes nearest.
		{"1920x1080", "1080x1920", "1920x1080", true},
		// 4:3 over 16:9: 1152x648 has 746496 pixels, 1024x768 786432.
		{"1920x1080", "1024x768", "1152x648", true},
		// 1366x768 lies within 0.01 of 16:9 and stays.
		{"1920x1080", "1366x768", "1366x768", false},
		{"2560x1600", "1280x800", "1280x800", false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.base) + " over " + c.output);
		// All four size keys are rewritten for each case, since the profile still holds what the
		// last case saved.
		setSizes(c.base, c.output);
		auto dialog = makeDialog();
		Ui::OBSBasicSettings *ui = dialog->form();
		EXPECT_EQ(ui->outputResolution->currentText(), c.shown);
		EXPECT_EQ(ui->outputResolution->property("changed").toBool(), c.marked);
		EXPECT_EQ(dialog->videoChanged, c.marked);
		EXPECT_EQ(dialog->applyButton()->isEnabled(), c.marked);
		// What is shown is what a save writes.
		dialog->saveVideoSettings();
		// In the marked cases these values can only come from the save, as setSizes stored another
		// size. In the unmarked ones they show that the save left the stored size alone.
		uint32_t cx = 0, cy = 0;
		ASSERT_TRUE(OBSBasicSettings::ConvertResText(c.shown, cx, cy));
		EXPECT_EQ(config_get_uint(profile, "Video", "OutputCX"), cx);
		EXPECT_EQ(config_get_uint(profile, "Video", "OutputCY"), cy);
	}
}

TEST_F(VideoLoadTest, ResolutionTextsParseWithinTheirLimits)
{
	// The rows around the limits come in pairs: a width of 32 passes and 31 fails, a height of
	// 16384 passes and 16385 fails. 4294967296 is one more than a uint32_t can hold, so it must be
	// refused as a number and not wrap to 0.
	const struct {
		const char *text;
		bool valid;
		uint32_t cx, cy;
		bool zeroed; // out of range: both values are 0
	} cases[] = {
		{"1920x1080", true, 1920, 1080, false},
		{"1920 x 1080", true, 1920, 1080, false},
		{"  1920x1080 ", true, 1920, 1080, false},
		{"1920X1080", true, 1920, 1080, false},
		{"32x16384", true, 32, 16384, false},
		{"1920xx1080", false, 0, 0, false},
		{"1920x1080x1", false, 0, 0, false},
		{"1920x", false, 0, 0, false},
		{"x1080", false, 0, 0, false},
		{"1920*1080", false, 0, 0, false},
		{"", false, 0, 0, false},
		{"-1920x1080", false, 0, 0, false},
		{"4294967296x1080", false, 0, 0, false},
		{"31x100", false, 0, 0, true},
		{"16385x100", false, 0, 0, true},
		{"100x16385", false, 0, 0, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		// Seven is neither zero nor an expected result, so an output that was never written cannot
		// pass for a zeroed or a parsed one.
		uint32_t cx = 7, cy = 7;
		EXPECT_EQ(OBSBasicSettings::ConvertResText(c.text, cx, cy), c.valid);
		// For text that is malformed, not merely out of range, only the return value is checked;
		// the test makes no promise about cx and cy then.
		if (c.valid || c.zeroed) {
			EXPECT_EQ(cx, c.cx);
			EXPECT_EQ(cy, c.cy);
		}
	}
	EXPECT_EQ(OBSBasicSettings::ResString(1920, 1080), "1920x1080");
}

TEST_F(VideoLoadTest, AspectLabelsReduceTheSizes)
{
	// The labels are not plain lowest terms: 2560x1600 would reduce to 8:5 but has to read 16 to
	// 10. The other shapes do reduce fully, as 1280x1024 over 256 gives 5 to 4.
	const struct {
		const char *base;
		const char *output;
		int baseW, baseH, outW, outH;
	} cases[] = {
		{"2560x1600", "1280x800", 16, 10, 16, 10},
		{"1920x1200", "1920x1080", 16, 10, 16, 9},
		{"1280x1024", "640x480", 5, 4, 4, 3},
		{"1080x1920", "1080x1080", 9, 16, 1, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.base);
		setSizes(c.base, c.output);
		auto dialog = makeDialog();
		EXPECT_EQ(dialog->form()->baseAspect->text(), vid_aspect(c.baseW, c.baseH));
		EXPECT_EQ(dialog->form()->scaledAspect->text(), vid_aspect(c.outW, c.outH));
	}

	// A text that does not parse changes neither the label nor the size kept.
	setSizes("1920x1080", "1280x720");
	// A single dialog serves the rest of this test, because each later step relies on the label
	// and size the step before it left.
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	// Of the three texts only the last is usable: the first lacks a height and the second is below
	// the smallest width. The label must follow the valid one even after two refused texts.
	for (const char *text : {"1280x", "16x16", "640x480"})
		ui->outputResolution->setEditText(QString::fromLatin1(text));
	EXPECT_EQ(ui->scaledAspect->text(), vid_aspect(4, 3));
	EXPECT_EQ(dialog->lastOutputCX, 640u);
	// Here the broken text comes after a valid one, so label and size must still be those of
	// 640x480.
	ui->outputResolution->setEditText("1280x");
	EXPECT_EQ(ui->scaledAspect->text(), vid_aspect(4, 3));
	EXPECT_EQ(dialog->lastOutputCX, 640u);
	EXPECT_EQ(dialog->lastOutputCY, 480u);

	// An edit of the base size relabels it and offers sizes of that base.
	ui->outputResolution->setEditText("640x480");
	// Spaces around the x are accepted in the typed text, but the offered sizes are written
	// without them. The first item is always the base itself, so it shows that the list was
	// rebuilt.
	const struct {
		const char *text;
		int w, h;
		const char *largest;
	} edits[] = {{"1920x1200", 16, 10, "1920x1200"}, {"1280 x 720", 16, 9, "1280x720"}};
	for (const auto &e : edits) {
		SCOPED_TRACE(e.text);
		ui->baseResolution->setEditText(QString::fromLatin1(e.text));
		EXPECT_EQ(ui->baseAspect->text(), vid_aspect(e.w, e.h));
		ASSERT_GT(ui->outputResolution->count(), 0);
		EXPECT_EQ(ui->outputResolution->itemText(0), QString::fromLatin1(e.largest));
	}
	// This text has the right form but is out of range, and the label must stay at that of the
	// last edit, 1280 x 720.
	ui->baseResolution->setEditText("16x16");
	EXPECT_EQ(ui->baseAspect->text(), vid_aspect(16, 9)) << "an unparsable size keeps the last label";
}

TEST_F(VideoLoadTest, FrameRatesSelectTheirPage)
{
	// Common rates are matched with case, so "50 pal" falls back to 29.97 while "50 PAL" is kept.
	// Types run from 0 to 2; 3 and 7 fall back to 0.
	const struct {
		const char *common;
		int type;
		const char *shownCommon;
		int shownType;
	} cases[] = {
		{"unknown", 0, "29.97", 0}, {"50 PAL", 1, "50 PAL", 1}, {"50 pal", 2, "29.97", 2},
		{"60", 7, "60", 0},         {"10", 3, "10", 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.common);
		set("Video", "FPSCommon", c.common);
		set("Video", "FPSType", c.type);
		set("Video", "FPSInt", 48);
		set("Video", "FPSNum", 60000);
		set("Video", "FPSDen", 1001);
		auto dialog = makeDialog();
		Ui::OBSBasicSettings *ui = dialog->form();
		EXPECT_EQ(ui->fpsCommon->currentText(), c.shownCommon);
		EXPECT_EQ(ui->fpsType->currentIndex(), c.shownType);
		// The type box and the stack of pages have to stay on the same index, or the user would
		// edit fields of a type that is not selected.
		EXPECT_EQ(ui->fpsTypes->currentIndex(), c.shownType);
		// The integer and fraction fields are loaded whichever type is selected, so switching the
		// type shows the stored values.
		EXPECT_EQ(ui->fpsInteger->value(), 48);
		EXPECT_EQ(ui->fpsNumerator->value(), 60000);
		EXPECT_EQ(ui->fpsDenominator->value(), 1001);
		// Unlike a replaced output size, a rate or type that fell back to its default is not
		// marked as changed.
		EXPECT_FALSE(dialog->AnyChanged());
	}
}

TEST_F(VideoLoadTest, DownscaleFilterFollowsScalingAndTheStoredType)
{
	// The index is the place in the list of four, so an unknown type such as "other" shows bicubic
	// at 2. With output and base both 1920x1080 nothing is scaled, and the one entry left has
	// index 0.
	const struct {
		const char *output;
		const char *stored;
		bool enabled;
		int index;
	} cases[] = {
		{"1280x720", "bilinear", true, 0}, {"1280x720", "area", true, 1},  {"1280x720", "bicubic", true, 2},
		{"1280x720", "lanczos", true, 3},  {"1280x720", "other", true, 2}, {"1920x1080", "lanczos", false, 0},
	};
	const QStringList filters = {"bilinear", "area", "bicubic", "lanczos"};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.output) + " " + c.stored);
		setSizes("1920x1080", c.output);
		set("Video", "ScaleType", c.stored);
		auto dialog = makeDialog();
		QComboBox *filter = dialog->form()->downscaleFilter;
		EXPECT_EQ(filter->isEnabled(), c.enabled);
		EXPECT_EQ(filter->currentIndex(), c.index);
		if (c.enabled) {
			// The item data is compared because it holds the values stored under ScaleType; the
			// visible texts are separate.
			QStringList data;
			for (int i = 0; i < filter->count(); ++i)
				data << filter->itemData(i).toString();
			EXPECT_EQ(data, filters);
		} else {
			ASSERT_EQ(filter->count(), 1);
			EXPECT_EQ(filter->itemText(0), "no scaling");
			// The placeholder entry carries the stored type as its data, so the choice is not lost
			// while the box is disabled.
			EXPECT_EQ(filter->currentData().toString(), c.stored) << "the stored choice is kept";
		}
		EXPECT_FALSE(dialog->AnyChanged());
	}

	// Scaling again offers the filters with the choice kept while it was unavailable.
	setSizes("1920x1080", "1920x1080");
	set("Video", "ScaleType", "area");
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	ASSERT_FALSE(ui->downscaleFilter->isEnabled());
	// Going from equal sizes to a smaller output has to bring back all filters and select "area"
	// out of the placeholder's data.
	ui->outputResolution->setEditText("1280x720");
	EXPECT_TRUE(ui->downscaleFilter->isEnabled());
	EXPECT_EQ(ui->downscaleFilter->currentData().toString(), "area");
	ui->outputResolution->setEditText("1920x1080");
	EXPECT_FALSE(ui->downscaleFilter->isEnabled());
	// The box was refilled twice by edits of another box, and its own mark must stay unset so that
	// a save does not take the filter for an edit.
	EXPECT_FALSE(ui->downscaleFilter->property("changed").toBool()) << "refilling is no edit";
}

TEST_F(VideoLoadTest, VerticalCanvasLoadsItsOwnSizesAndFilters)
{
	setSizes("1920x1080", "1280x720");
	set("Video", "BaseCXV", 1080);
	set("Video", "BaseCYV", 1920);
	set("Video", "OutputCXV", 720);
	set("Video", "OutputCYV", 1280);
	// Dual output has to be on before the dialog is made, as the vertical boxes are checked right
	// after loading.
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	EXPECT_EQ(ui->baseResolution_2->currentText(), "1080x1920");
	EXPECT_EQ(ui->outputResolution_2->currentText(), "720x1280");
	EXPECT_EQ(ui->baseAspect_2->text(), vid_aspect(9, 16));
	EXPECT_EQ(ui->scaledAspect_2->text(), vid_aspect(9, 16));
	EXPECT_EQ(vid_items(ui->baseResolution_2), (QStringList{"1080x1920", "720x1280"})) << "no screens here";
	EXPECT_FALSE(dialog->AnyChanged());

	// The shared filter box follows the canvas of the tab shown.
	ui->tabWidgetDualOutputVideo->setCurrentIndex(1);
	// The vertical output of 720x1280 is smaller than its 1080x1920 base, so there is scaling on
	// this tab too.
	EXPECT_TRUE(ui->downscaleFilter->isEnabled());
	ui->outputResolution_2->setEditText("1080x1920");
	// Only the vertical canvas stopped scaling. Back on the first tab, 1280x720 over 1920x1080
	// still scales and the box must be enabled again.
	EXPECT_FALSE(ui->downscaleFilter->isEnabled());
	ui->tabWidgetDualOutputVideo->setCurrentIndex(0);
	EXPECT_TRUE(ui->downscaleFilter->isEnabled());

	// The vertical base: a valid pair relabels; an invalid text shows its error.
	ui->tabWidgetDualOutputVideo->setCurrentIndex(1);
	ui->baseResolution_2->setEditText("1080x1080");
	EXPECT_EQ(ui->baseAspect_2->text(), vid_aspect(1, 1));
	// The output is still 1080x1920, which no longer equals the new base of 1080x1080, so the
	// filters must come back after a base edit as well.
	EXPECT_TRUE(ui->downscaleFilter->isEnabled());
	ui->baseResolution_2->setEditText("1080x");
	EXPECT_EQ(ui->baseAspect_2->text(), vid_aspect(1, 1));
	// Errors are asked for with level 0, and the notices about running video further down with
	// level 1.
	QLabel *error = dialog->alertLabel(0, ui->baseResolution_2);
	ASSERT_NE(error, nullptr);
	EXPECT_EQ(error->text(), "bad size");
	ui->baseResolution_2->setEditText("720x1280");
	// The label found earlier is used again: a valid text empties it, and the same object stays in
	// place.
	EXPECT_TRUE(error->text().isEmpty());
	EXPECT_EQ(ui->baseAspect_2->text(), vid_aspect(9, 16));
	EXPECT_TRUE(dialog->videoChanged);
}

TEST_F(VideoLoadTest, RunningVideoLocksThePageAndSaysWhy)
{
	window->SetScene(scene);
	window->ResetOutputs();
	window->StartRecording();
	// Recording may need a moment to bring video up. The dialog must not be made before, because
	// the lock is checked as it stands right after loading.
	ASSERT_TRUE(vto::test::waitUntil([&] { return obs_video_active(); }, 10s));

	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	EXPECT_FALSE(ui->videoPage->isEnabled());
	QLabel *warning = dialog->alertLabel(1, ui->videoPage);
	ASSERT_NE(warning, nullptr);
	EXPECT_EQ(warning->text(), "video runs");
	// A locked page still shows the sizes in use, and locking it marks nothing as edited.
	EXPECT_EQ(ui->baseResolution->currentText(), QStringLiteral("%1x%2").arg(kCx).arg(kCy));
	EXPECT_FALSE(dialog->AnyChanged());
}

// With dual output only the canvas tabs and the switch are locked.
TEST_F(VideoLoadTest, RunningVideoWithDualOutputLocksTheCanvasTabsOnly)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	window->SetScene(scene);
	window->ResetOutputs();
	window->StartRecording();
	ASSERT_TRUE(vto::test::waitUntil([&] { return obs_video_active(); }, 10s));

	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	// The page itself stays enabled here, so a disabled child below cannot merely have inherited
	// its state from the page.
	EXPECT_TRUE(ui->videoPage->isEnabled());
	for (QWidget *widget :
	     {static_cast<QWidget *>(ui->checkBoxDualOutput), static_cast<QWidget *>(ui->labelDualOutputTooltip),
	      ui->tabVideoHorizontal, ui->tabVideoVertical})
		EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
	QLabel *warning = dialog->alertLabel(1, ui->videoPage);
	ASSERT_NE(warning, nullptr);
	EXPECT_EQ(warning->text(), "video runs");
}

TEST_F(VideoLoadTest, RecreatedOutputBoxIsHookedLikeTheFormsOwn)
{
	setSizes("1920x1080", "1280x720");
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	// The guarded pointer turns null when the old box is destroyed, which is how its deletion is
	// observed further down.
	QPointer<QComboBox> old = ui->outputResolution;
	const QSizePolicy policy = old->sizePolicy();
	// Set by hand so that the copy of the mark to the new box can be checked.
	old->setProperty("changed", true);

	dialog->RecreateOutputResolutionWidget();
	QComboBox *box = ui->outputResolution;
	ASSERT_NE(box, old.data());
	// The old box may still be alive at this point, yet a search by name must find only the new
	// one.
	EXPECT_EQ(dialog->content()->findChildren<QComboBox *>("outputResolution"), QList<QComboBox *>{box});
	EXPECT_TRUE(box->isEditable());
	EXPECT_EQ(box->sizePolicy(), policy);
	EXPECT_TRUE(box->property("changed").toBool());
	EXPECT_EQ(ui->outputResLabel->buddy(), box);
	EXPECT_EQ(ui->outputResLayout->indexOf(box), 0);
	ASSERT_NE(box->lineEdit(), nullptr);
	// Both boxes share one validator object, hence the comparison of pointers.
	EXPECT_EQ(box->lineEdit()->validator(), ui->baseResolution->lineEdit()->validator());
	ASSERT_TRUE(vto::test::waitUntil([&] { return old.isNull(); }, 5s));

	// The new box is filled by this call, and the output selected before has to show again.
	dialog->ResetDownscales(1920, 1080, true);
	EXPECT_EQ(vid_items(box), vid_full_hd_downscales);
	EXPECT_EQ(box->currentText(), "1280x720");

	// The mark copied from the old box has to go first; otherwise videoChanged would prove nothing
	// about the new box's signals.
	dialog->ClearChanged();
	box->setEditText("960x540");
	EXPECT_TRUE(dialog->videoChanged);
	EXPECT_EQ(dialog->lastOutputCX, 960u);
	EXPECT_EQ(ui->scaledAspect->text(), vid_aspect(16, 9));
	// The filter box reacting shows that the new box is connected to more than its own label.
	box->setEditText("1920x1080");
	EXPECT_FALSE(ui->downscaleFilter->isEnabled());
}

} // namespace
