// Saving the Video page: only the keys of edited controls reach basic.ini,
// the vertical canvas's among them with dual output, and a resolution text
// that does not parse writes nothing.

#include "settings-dialog-fixture.hpp"

#include <harness/test-env.h>

#include <libobs-vto/vertical-canvas.h>

#include <QSignalBlocker>

#include <functional>
#include <map>

namespace {

using settings_dialog_test::SettingsDialogTest;
using VidSection = std::map<QString, QString>;

// Saves through the dialog and then compares the [Video] section of the file on disk. A key
// written by mistake therefore shows up as well as one that is missing.
class VideoSaveTest : public SettingsDialogTest {
protected:
	void writeProfile() override
	{
		// A scaled output, so that the downscale filters are offered.
		set("Video", "OutputCX", 160);
		set("Video", "OutputCY", 90);
	}

	// The [Video] keys of basic.ini as the file holds them.
	VidSection videoSection() const
	{
		// The file is parsed here by hand, independent of the config library that wrote it. Each
		// section header switches inVideo, so equal key names in other sections are not picked up.
		VidSection keys;
		bool inVideo = false;
		for (const QByteArray &raw : vto::test::readFile(folder + "/basic.ini").split('\n')) {
			const QString line = QString::fromUtf8(raw).trimmed();
			if (line.startsWith('[')) {
				inVideo = line == QLatin1String("[Video]");
				continue;
			}
			const int equals = line.indexOf('=');
			// The cut is at the first equals sign, so a value may contain more of them. Lines with
			// no sign, or with nothing before it, are skipped.
			if (inVideo && equals > 0)
				keys[line.left(equals)] = line.mid(equals + 1);
		}
		return keys;
	}

	VidSection savedNow(OBSBasicSettings &dialog)
	{
		// The dialog puts its values into the profile first and saveProfile then writes the file.
		// Reading before both steps would return the old section.
		dialog.saveVideoSettings();
		saveProfile();
		return videoSection();
	}
};

TEST_F(VideoSaveTest, EachEditWritesItsOwnKeysOnly)
{
	// Needed for the two rows that edit the vertical canvas.
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	using Edit = std::function<void(Ui::OBSBasicSettings *)>;
	// Each row names the only keys its edit may touch. The base row matters most here: a new base
	// can refill the output list, yet OutputCX and OutputCY must stay as they were.
	const struct {
		const char *name;
		Edit edit;
		VidSection written;
	} cases[] = {
		{"base",
		 [](auto *ui) { ui->baseResolution->setEditText("640x360"); },
		 {{"BaseCX", "640"}, {"BaseCY", "360"}}},
		{"output",
		 [](auto *ui) { ui->outputResolution->setEditText("256x144"); },
		 {{"OutputCX", "256"}, {"OutputCY", "144"}}},
		{"fps type", [](auto *ui) { ui->fpsType->setCurrentIndex(2); }, {{"FPSType", "2"}}},
		{"common fps", [](auto *ui) { ui->fpsCommon->setCurrentText("59.94"); }, {{"FPSCommon", "59.94"}}},
		{"integer fps", [](auto *ui) { ui->fpsInteger->setValue(50); }, {{"FPSInt", "50"}}},
		{"numerator", [](auto *ui) { ui->fpsNumerator->setValue(60000); }, {{"FPSNum", "60000"}}},
		{"denominator", [](auto *ui) { ui->fpsDenominator->setValue(1001); }, {{"FPSDen", "1001"}}},
		{"filter", [](auto *ui) { ui->downscaleFilter->setCurrentIndex(3); }, {{"ScaleType", "lanczos"}}},
		{"vertical base",
		 [](auto *ui) { ui->baseResolution_2->setEditText("720x1280"); },
		 {{"BaseCXV", "720"}, {"BaseCYV", "1280"}}},
		{"vertical output",
		 [](auto *ui) { ui->outputResolution_2->setEditText("360x640"); },
		 {{"OutputCXV", "360"}, {"OutputCYV", "640"}}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		auto dialog = makeDialog();
		saveProfile();
		// Taken anew for each case, after a save, because the keys written by earlier cases are
		// still in the profile. Only the keys of this row are then replaced, for example BaseCX
		// with 640 and BaseCY with 360.
		VidSection expected = videoSection();
		// A dialog already marked would write more than the edit under test.
		ASSERT_FALSE(dialog->AnyChanged());
		c.edit(dialog->form());
		ASSERT_TRUE(dialog->videoChanged);
		for (const auto &[key, value] : c.written)
			expected[key] = value;
		EXPECT_EQ(savedNow(*dialog), expected);
	}
}

TEST_F(VideoSaveTest, SeveralEditsTogetherAndAnUnmarkedPageWriteNothingElse)
{
	{
		// The inner scope destroys this dialog before the next one is made.
		auto dialog = makeDialog();
		saveProfile();
		const VidSection before = videoSection();
		EXPECT_EQ(savedNow(*dialog), before) << "nothing edited, nothing written";
	}
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	ui->baseResolution->setEditText("1280x720");
	ui->outputResolution->setEditText("640x360");
	ui->fpsCommon->setCurrentText("50 PAL");
	// Index 0 is the one already shown, and a combo box sends no change for that, so FPSType is
	// expected among the untouched keys below.
	ui->fpsType->setCurrentIndex(0);
	const VidSection saved = savedNow(*dialog);
	EXPECT_EQ(saved.at("BaseCX"), "1280");
	EXPECT_EQ(saved.at("BaseCY"), "720");
	EXPECT_EQ(saved.at("OutputCX"), "640");
	EXPECT_EQ(saved.at("OutputCY"), "360");
	EXPECT_EQ(saved.at("FPSCommon"), "50 PAL");
	// A count of 0 means that the key is absent from the file, not that it holds a default.
	for (const char *untouched : {"FPSType", "FPSInt", "FPSNum", "FPSDen", "ScaleType", "BaseCXV", "OutputCXV"})
		EXPECT_EQ(saved.count(untouched), 0u) << untouched;

	// The page reads back what was written.
	auto reloaded = makeDialog();
	EXPECT_EQ(reloaded->form()->baseResolution->currentText(), "1280x720");
	EXPECT_EQ(reloaded->form()->outputResolution->currentText(), "640x360");
	EXPECT_EQ(reloaded->form()->fpsCommon->currentText(), "50 PAL");
	EXPECT_FALSE(reloaded->AnyChanged());
}

TEST_F(VideoSaveTest, TextsThatDoNotParseWriteNothing)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	saveProfile();
	const VidSection before = videoSection();
	for (const char *text : {"abc", "1920xx1080", "1920x", "31x100", "16385x100", "4294967296x100"}) {
		SCOPED_TRACE(text);
		for (QComboBox *box :
		     {ui->baseResolution, ui->outputResolution, ui->baseResolution_2, ui->outputResolution_2}) {
			// With signals blocked the edit handlers never see the bad text. The marks are set by
			// hand instead, so the save itself has to refuse it.
			const QSignalBlocker blocker(box);
			box->setEditText(QString::fromLatin1(text));
			box->setProperty("changed", true);
		}
		// Set again for every text, since the save is meant to run as for an edited page each
		// time.
		dialog->videoChanged = true;
		// The last three texts have the right form but numbers out of range; for them neither
		// zeros nor clipped values may be written.
		EXPECT_EQ(savedNow(*dialog), before);
	}
}

} // namespace
