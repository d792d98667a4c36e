// Applying the settings form's texts again: every visible text comes from
// the translator in place, literal texts and role words are left alone, and
// nothing else of the form changes.

#include "form-walk.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include <algorithm>
#include <map>

namespace {

using vto::test::settingsform::FormHost;

// Answers like the application's translator: blanks are dropped from the
// key, a key without a text comes back as it was asked. Records every ask.
class RecordingTranslator : public QTranslator {
public:
	explicit RecordingTranslator(std::map<QString, QString> texts) : texts(std::move(texts)) {}

	bool isEmpty() const override { return false; }
	QString translate(const char *context, const char *sourceText, const char *, int) const override
	{
		const QString source = QString::fromUtf8(sourceText);
		asked.push_back({QString::fromUtf8(context), source});
		QString key = source;
		key.remove(QLatin1Char(' '));
		const auto it = texts.find(key);
		return it == texts.end() ? source : it->second;
	}

	int askedFor(const QString &source) const
	{
		return int(
			std::count_if(asked.begin(), asked.end(), [&](const auto &a) { return a.second == source; }));
	}

	std::map<QString, QString> texts;
	mutable std::vector<std::pair<QString, QString>> asked;
};

QString t(const char *key)
{
	return QStringLiteral("T[%1]").arg(QString::fromLatin1(key));
}

class FormTextsTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		host = std::make_unique<FormHost>();
		std::map<QString, QString> texts;
		// Every key of the frame, Stream and Video pages but the Video page
		// list item and group title, which keep their key.
		for (const char *key : {"Settings",
					"Reset",
					"Basic.Settings.General",
					"Basic.Settings.Stream",
					"Basic.Settings.Output",
					"Basic.Settings.Audio",
					"Basic.Settings.Hotkeys",
					"Basic.Settings.Accessibility",
					"Basic.Settings.Advanced",
					"Basic.AutoConfig.StreamPage.Service",
					"Basic.AutoConfig.StreamPage.MoreInfo",
					"Basic.Settings.Stream.Destination",
					"Basic.AutoConfig.StreamPage.ConnectAccount",
					"Basic.AutoConfig.StreamPage.UseStreamKey",
					"Basic.AutoConfig.StreamPage.Server",
					"Basic.Settings.Stream.ServiceCustomServer",
					"Basic.AutoConfig.StreamPage.StreamKey",
					"Show",
					"Basic.AutoConfig.StreamPage.GetStreamKey",
					"Basic.AutoConfig.StreamPage.ConnectedAccount",
					"Auth.LoadingChannel.Title",
					"Basic.AutoConfig.StreamPage.DisconnectAccount",
					"Basic.AutoConfig.StreamPage.UseStreamKeyAdvanced",
					"Basic.Settings.Stream.Custom.UseAuthentication",
					"Basic.Settings.Stream.Custom.Username",
					"Basic.Settings.Stream.Custom.Password",
					"Basic.Settings.Stream.AdvancedOptions",
					"Basic.Settings.Stream.TTVAddon",
					"Basic.Settings.Stream.BandwidthTestMode",
					"Basic.Settings.Stream.IgnoreRecommended",
					"DualOutput.Settings.Video.Switch",
					"DualOutput.Settings.Video.Switch.Tooltip",
					"Basic.Settings.Video.BaseResolution",
					"AspectRatio",
					"Basic.Settings.Video.ScaledResolution",
					"Basic.Settings.Video.DownscaleFilter",
					"Basic.Settings.Video.FPSCommon",
					"Basic.Settings.Video.FPSInteger",
					"Basic.Settings.Video.FPSFraction",
					"24NTSC",
					"25PAL",
					"50PAL",
					"Basic.Settings.Video.Numerator",
					"Basic.Settings.Video.Denominator",
					"DualOutput.Settings.Video.Horizontal",
					"DualOutput.Settings.Video.Vertical"})
			texts[QString::fromLatin1(key)] = t(key);
		translator = std::make_unique<RecordingTranslator>(std::move(texts));
		QCoreApplication::installTranslator(translator.get());
	}

	void TearDown() override { QCoreApplication::removeTranslator(translator.get()); }

	// The form's own names; Qt's helpers come and go as texts change.
	std::vector<std::string> objectNames() const
	{
		std::vector<std::string> names;
		for (QObject *o : host->content()->findChildren<QObject *>()) {
			const QString name = o->objectName();
			if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
				names.push_back(name.toStdString());
		}
		std::sort(names.begin(), names.end());
		return names;
	}

	std::unique_ptr<FormHost> host;
	std::unique_ptr<RecordingTranslator> translator;
};

TEST_F(FormTextsTest, TextsChangeInPlaceAndStateStays)
{
	auto &ui = host->ui;
	// What the user changed before the language did.
	ui.ignoreRecommended->setChecked(false);
	ui.useAuth->setChecked(true);
	ui.checkBoxDualOutput->setChecked(true);
	ui.key->setText(QStringLiteral("abc"));
	ui.fpsInteger->setValue(77);
	ui.fpsNumerator->setValue(24000);
	ui.fpsDenominator->setValue(1001);
	ui.fpsCommon->setCurrentIndex(9);
	ui.fpsType->setCurrentIndex(2);
	ui.baseResolution->setEditText(QStringLiteral("1920x1080"));
	ui.streamStackWidget->setCurrentIndex(0);
	const auto namesBefore = objectNames();
	ASSERT_GT(namesBefore.size(), 100u);
	const QObject *itemOwner = ui.listWidget->item(0)->listWidget();

	translator->asked.clear();
	ui.retranslateUi(host->content());

	EXPECT_EQ(host->content()->windowTitle(), t("Settings"));
	const char *pages[] = {"Basic.Settings.General",       "Basic.Settings.Stream",  "Basic.Settings.Output",
			       "Basic.Settings.Audio",         "Basic.Settings.Video",   "Basic.Settings.Hotkeys",
			       "Basic.Settings.Accessibility", "Basic.Settings.Advanced"};
	ASSERT_EQ(ui.listWidget->count(), 8);
	for (int i = 0; i < 8; ++i) {
		SCOPED_TRACE(i);
		// A key the locale lacks shows itself.
		EXPECT_EQ(ui.listWidget->item(i)->text(), i == 4 ? QString::fromLatin1(pages[i]) : t(pages[i]));
	}
	EXPECT_EQ(ui.listWidget->item(0)->listWidget(), itemOwner);
	EXPECT_EQ(ui.resetButton->text(), t("Reset"));

	// Titles, labels, buttons, check boxes, tool tips and tabs.
	EXPECT_EQ(ui.groupBox1->title(), t("Basic.Settings.Stream.Destination"));
	EXPECT_EQ(ui.destinationGroupBox->title(), t("Basic.Settings.Stream.Destination"));
	EXPECT_EQ(ui.serviceAdvancedOptionsGroupBox->title(), t("Basic.Settings.Stream.AdvancedOptions"));
	EXPECT_EQ(ui.videoGeneral->title(), QStringLiteral("Basic.Settings.Video"));
	EXPECT_EQ(ui.serviceLabel_org->text(), t("Basic.AutoConfig.StreamPage.Service"));
	EXPECT_EQ(ui.streamKeyLabel->text(), t("Basic.AutoConfig.StreamPage.StreamKey"));
	EXPECT_EQ(ui.show->text(), t("Show"));
	EXPECT_EQ(ui.authPwShow->text(), t("Show"));
	EXPECT_EQ(ui.connectAccount2->text(), t("Basic.AutoConfig.StreamPage.ConnectAccount"));
	EXPECT_EQ(ui.connectedAccountText->text(), t("Auth.LoadingChannel.Title"));
	EXPECT_EQ(ui.useAuth->text(), t("Basic.Settings.Stream.Custom.UseAuthentication"));
	EXPECT_EQ(ui.ignoreRecommended->text(), t("Basic.Settings.Stream.IgnoreRecommended"));
	EXPECT_EQ(ui.checkBoxDualOutput->text(), t("DualOutput.Settings.Video.Switch"));
	EXPECT_EQ(ui.labelDualOutputTooltip->toolTip(), t("DualOutput.Settings.Video.Switch.Tooltip"));
	EXPECT_EQ(ui.label_8->text(), t("Basic.Settings.Video.BaseResolution"));
	EXPECT_EQ(ui.label_20->text(), t("Basic.Settings.Video.BaseResolution"));
	for (QLabel *aspect : {ui.baseAspect, ui.scaledAspect, ui.baseAspect_2, ui.scaledAspect_2})
		EXPECT_EQ(aspect->text(), t("AspectRatio")) << aspect->objectName().toStdString();
	EXPECT_EQ(ui.label_12->text(), t("Basic.Settings.Video.Numerator"));
	EXPECT_EQ(ui.label_13->text(), t("Basic.Settings.Video.Denominator"));
	EXPECT_EQ(ui.tabWidgetDualOutputVideo->tabText(0), t("DualOutput.Settings.Video.Horizontal"));
	EXPECT_EQ(ui.tabWidgetDualOutputVideo->tabText(1), t("DualOutput.Settings.Video.Vertical"));

	// Combo items by index; the rate type goes back to its first item.
	EXPECT_EQ(ui.fpsType->itemText(0), t("Basic.Settings.Video.FPSCommon"));
	EXPECT_EQ(ui.fpsType->itemText(1), t("Basic.Settings.Video.FPSInteger"));
	EXPECT_EQ(ui.fpsType->itemText(2), t("Basic.Settings.Video.FPSFraction"));
	EXPECT_EQ(ui.fpsType->currentIndex(), 0);
	EXPECT_EQ(ui.fpsTypes->currentIndex(), 0);
	const QStringList rates = {QStringLiteral("10"),    QStringLiteral("20"), t("24NTSC"),          t("25PAL"),
				   QStringLiteral("29.97"), QStringLiteral("30"), QStringLiteral("48"), t("50PAL"),
				   QStringLiteral("59.94"), QStringLiteral("60")};
	ASSERT_EQ(ui.fpsCommon->count(), rates.size());
	for (int i = 0; i < rates.size(); ++i)
		EXPECT_EQ(ui.fpsCommon->itemText(i), rates[i]) << i;
	EXPECT_EQ(ui.fpsCommon->currentIndex(), 9);

	// Checks, values, typed texts, pages and names stay.
	EXPECT_FALSE(ui.ignoreRecommended->isChecked());
	EXPECT_TRUE(ui.useAuth->isChecked());
	EXPECT_TRUE(ui.checkBoxDualOutput->isChecked());
	EXPECT_EQ(ui.fpsInteger->value(), 77);
	EXPECT_EQ(ui.fpsNumerator->value(), 24000);
	EXPECT_EQ(ui.fpsDenominator->value(), 1001);
	EXPECT_EQ(ui.baseResolution->currentText(), QStringLiteral("1920x1080"));
	EXPECT_EQ(ui.baseResolution_2->currentText(), QStringLiteral("1080x1920"));
	EXPECT_EQ(ui.baseResolution_2->itemText(0), QStringLiteral("1080x1920"));
	EXPECT_EQ(ui.streamStackWidget->currentIndex(), 0);
	EXPECT_EQ(objectNames(), namesBefore);
	// The key field's text is set with the texts: it empties, as at build.
	EXPECT_TRUE(ui.key->text().isEmpty());
}

TEST_F(FormTextsTest, LiteralsAndRoleWordsAreNotTranslated)
{
	auto &ui = host->ui;
	translator->asked.clear();
	ui.retranslateUi(host->content());

	for (const auto &[context, source] : translator->asked)
		EXPECT_EQ(context, QStringLiteral("OBSBasicSettings")) << source.toStdString();
	// The plain rates and the vertical canvas's base sizes are set once at build;
	// the vertical output sizes are text keys, one ask each.
	for (const char *literal : {"10", "20", "29.97", "30", "59.94", "60", "font-weight: bold"})
		EXPECT_EQ(translator->askedFor(QString::fromLatin1(literal)), 0) << literal;
	// "48" is asked for by the Output page's seven audio bitrate lists only.
	EXPECT_EQ(translator->askedFor(QStringLiteral("48")), 7);
	EXPECT_EQ(translator->askedFor(QStringLiteral("1080x1920")), 1);
	EXPECT_EQ(translator->askedFor(QStringLiteral("720x1280")), 1);
	EXPECT_EQ(translator->askedFor(QStringLiteral("24 NTSC")), 1);
	// Role words: the form labels' and the reset button's are set at build,
	// the message labels' go through the lookup and come back as they were.
	// Two encoder labels of the Output page and the Advanced page's
	// ipFamilyLabel take theirs with the texts; the error role is asked for
	// by videoMsg, audioMsg, advancedMsg and advancedMsg2.
	EXPECT_EQ(translator->askedFor(QStringLiteral("FormLabelRole")), 3);
	EXPECT_EQ(translator->askedFor(QStringLiteral("WhiteLable")), 0);
	EXPECT_EQ(translator->askedFor(QStringLiteral("error")), 4);
	EXPECT_EQ(ui.videoMsg->property("themeID").toString(), QStringLiteral("error"));
	EXPECT_EQ(ui.label_8->property("useFor").toString(), QStringLiteral("FormLabelRole"));
	EXPECT_EQ(ui.baseAspect->property("useFor").toString(), QStringLiteral("WhiteLable"));
	EXPECT_EQ(ui.resetButton->text(), t("Reset"));
	EXPECT_EQ(ui.resetButton->property("useFor").toString(), QStringLiteral("Reset"));
	EXPECT_TRUE(ui.enforceSettingsLabel->text().isEmpty());
	EXPECT_TRUE(ui.videoMsg->text().isEmpty());
	EXPECT_EQ(ui.connectedAccountText->styleSheet(), QStringLiteral("font-weight: bold"));
}

TEST_F(FormTextsTest, SecondLanguageReplacesTheFirst)
{
	auto &ui = host->ui;
	ui.retranslateUi(host->content());
	ASSERT_EQ(ui.listWidget->item(0)->text(), t("Basic.Settings.General"));
	const auto names = objectNames();

	// The locale is gone: every text falls back to its key.
	QCoreApplication::removeTranslator(translator.get());
	ui.retranslateUi(host->content());
	EXPECT_EQ(ui.listWidget->item(0)->text(), QStringLiteral("Basic.Settings.General"));
	EXPECT_EQ(ui.fpsCommon->itemText(2), QStringLiteral("24 NTSC"));
	EXPECT_EQ(ui.outputResolution_2->itemText(1), QStringLiteral("720x1280"));
	EXPECT_EQ(ui.destinationGroupBox->title(), QStringLiteral("Basic.Settings.Stream.Destination"));
	EXPECT_EQ(objectNames(), names);
}

} // namespace
