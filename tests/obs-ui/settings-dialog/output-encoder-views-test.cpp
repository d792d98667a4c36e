// The advanced Output mode's encoder views, made when the Output page is
// first shown: saving before keeps their files, and a value changed in a
// view made late is what is saved.

#include "settings-dialog-fixture.hpp"

#include "main/VTOPropertiesView.h"

#include <gtest/gtest.h>

#include <obs.hpp>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>

namespace outputencoderviews_test {

using settings_dialog_test::SettingsDialogTest;

// Checks that the encoder views can be built late without losing or inventing changes. Each test
// starts from two known encoder files and a profile set to advanced mode, opens the real dialog,
// saves, and compares what is on disk. built() is null until the Output page has been shown, while
// settings() already gives the stored values before that.
class OutputEncoderViewsTest : public SettingsDialogTest {
protected:
	void SetUp() override
	{
		SettingsDialogTest::SetUp();
		if (!started)
			return;
		set("Output", "Mode", "Advanced");
		set("AdvOut", "Encoder", "obs_x264");
		set("AdvOut", "RecEncoder", "obs_x264");
		set("AdvOut", "RecType", "Standard");
		writeFile("streamEncoder.json", kStream);
		writeFile("recordEncoder.json", kRecord);
	}

	void writeFile(const char *name, const QByteArray &bytes)
	{
		QFile file(folder + "/" + name);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
		file.write(bytes);
	}

	QByteArray readFile(const char *name) const
	{
		QFile file(folder + "/" + name);
		return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
	}

	// The view's boxes are found by the number they show, and the first match wins. The stored
	// rates are therefore unusual numbers, and different for stream and recording, so that one
	// cannot be taken for the other.
	static QSpinBox *spinBoxShowing(QWidget *view, int value)
	{
		for (QSpinBox *box : view->findChildren<QSpinBox *>())
			if (box->value() == value)
				return box;
		return nullptr;
	}

	static constexpr const char *kStream = R"({"bitrate": 3456, "rate_control": "CBR"})";
	static constexpr const char *kRecord = R"({"bitrate": 7890, "rate_control": "CBR"})";
};

TEST_F(OutputEncoderViewsTest, SavingBeforeTheOutputPageIsShownKeepsTheEncoderFiles)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	dialog->show();
	// Waits until the window is on screen, so the checks below also cover anything that showing
	// the dialog sets off.
	ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
	EXPECT_NE(ui->settingsPages->currentWidget(), ui->outputPage);
	EXPECT_FALSE(dialog->streamEncoderProps.built());
	EXPECT_FALSE(dialog->recordEncoderProps.built());
	// The stream delay estimate still reads the stored bit rate.
	EXPECT_EQ(obs_data_get_int(dialog->streamEncoderProps.settings(), "bitrate"), 3456);

	// Another output value changed, so that the Output page is saved.
	ui->advOutTrack1Name->setText(QStringLiteral("Commentary"));
	// Without this flag saving could skip the output settings, and the unchanged files below would
	// prove nothing.
	ASSERT_TRUE(dialog->outputsChanged);
	dialog->saveSettings();

	EXPECT_EQ(QString::fromUtf8(config_get_string(profile, "AdvOut", "Track1Name")), "Commentary");
	// Compared byte for byte, so even a rewrite with equal values but other spacing would be
	// noticed.
	EXPECT_EQ(readFile("streamEncoder.json"), QByteArray(kStream));
	EXPECT_EQ(readFile("recordEncoder.json"), QByteArray(kRecord));
	EXPECT_EQ(QString::fromUtf8(config_get_string(profile, "AdvOut", "Encoder")), "obs_x264");
}

TEST_F(OutputEncoderViewsTest, AValueChangedInAViewMadeWhenThePageShowsIsSaved)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	dialog->show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
	ui->listWidget->setCurrentRow(OBSBasicSettings::OutputRow);
	// The views may be made after the row change has returned, so the event loop runs for up to
	// five seconds until the first one exists.
	ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->streamEncoderProps.built() != nullptr; }, 5000));
	ASSERT_TRUE(dialog->recordEncoderProps.built());
	// Made late, the views show the stored values and are not a change.
	EXPECT_FALSE(dialog->outputsChanged);
	QSpinBox *streamRate = spinBoxShowing(dialog->streamEncoderProps.built(), 3456);
	ASSERT_NE(streamRate, nullptr);
	ASSERT_NE(spinBoxShowing(dialog->recordEncoderProps.built(), 7890), nullptr);

	streamRate->setValue(5000);
	EXPECT_TRUE(dialog->outputsChanged);
	dialog->saveSettings();

	// The changed file is parsed, because saving may lay it out differently. rate_control must
	// survive beside the new bit rate, and the recording's file, whose view was built but not
	// edited, must keep its bytes.
	const QJsonObject stream = QJsonDocument::fromJson(readFile("streamEncoder.json")).object();
	EXPECT_EQ(stream.value("bitrate").toInt(), 5000);
	EXPECT_EQ(stream.value("rate_control").toString(), "CBR");
	EXPECT_EQ(readFile("recordEncoder.json"), QByteArray(kRecord));
}

} // namespace outputencoderviews_test
