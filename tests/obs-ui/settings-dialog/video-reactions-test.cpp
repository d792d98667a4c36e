// The colour settings while they are edited: the warning the format and
// colour space give together.

#include "settings-dialog-fixture.hpp"

#include "locale.hpp"

#include <gtest/gtest.h>

#include <QLabel>

namespace video_reactions_test {

using settings_dialog_test::SettingsDialogTest;

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class VideoReactionsTest : public SettingsDialogTest {};

TEST_F(VideoReactionsTest, ColourFormatWarningFollowsTheSpaceAndFormat)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	// Neither setting decides alone: P010 is fine with 2100PQ but draws a warning with 709. A null
	// warning means that none may show.
	const struct {
		const char *space;
		const char *format;
		const char *warning;
	} cases[] = {
		{"2100PQ", "NV12", "Basic.Settings.Advanced.FormatWarning2100"},
		{"2100PQ", "P010", nullptr},
		{"2100HLG", "I010", "Basic.Settings.Advanced.FormatWarning"},
		{"2100HLG", "I444", "Basic.Settings.Advanced.FormatWarning2100"},
		{"709", "NV12", nullptr},
		{"709", "P010", "Basic.Settings.Advanced.FormatWarningPreciseSdr"},
		{"sRGB", "I010", "Basic.Settings.Advanced.FormatWarningPreciseSdr"},
		{"601", "I444", "Basic.Settings.Advanced.FormatWarning"},
	};
	// All rows run on one dialog, so the rows without a warning also check that an earlier one is
	// cleared.
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.space) + " " + c.format);
		const int space = ui->colorSpace->findData(QString::fromLatin1(c.space));
		const int format = ui->colorFormat->findData(QString::fromLatin1(c.format));
		// findData gives -1 for a missing entry, and selecting that would empty the box.
		ASSERT_NE(space, -1);
		ASSERT_NE(format, -1);
		ui->colorSpace->setCurrentIndex(space);
		ui->colorFormat->setCurrentIndex(format);
		QLabel *label = dialog->alertLabel(1, ui->colorFormat);
		// A label that does not exist and one with no text both count as no warning.
		const QString shown = label ? label->text() : QString();
		EXPECT_EQ(shown, c.warning ? lookup_text(c.warning) : QString());
	}
}

} // namespace video_reactions_test
