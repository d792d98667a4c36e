// The Output page under the settings form's style sheet: the rules that
// select its objects by name or role reach them.

#include "form-walk.hpp"

#include <harness/test-env.h>

#include <libwidgetkit/VTOStyle.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>

#include <chrono>
#include <string>

namespace outputpagestyle {

using vto::test::settingsform::FormHost;

class OutputPageStyleTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		host = std::make_unique<FormHost>();
		vto_add_css(host->dialog.get(), {QStringLiteral("OBSBasicSettings")});
		// Sizes below are at display scale 1.
		ASSERT_DOUBLE_EQ(vto_css_scale_factor(host->dialog.get()), 1.0);
		host->dialog->resize(985, 775);
		host->dialog->show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return host->ui.listWidget->isVisible(); },
						 std::chrono::seconds(5)));
	}

	QWidget *polished(const char *name) const
	{
		auto *w = host->content()->findChild<QWidget *>(QString::fromLatin1(name));
		if (w)
			w->ensurePolished();
		return w;
	}

	std::unique_ptr<FormHost> host;
};

TEST_F(OutputPageStyleTest, FixedHeightsReachTheirControls)
{
	// Row labels by their role, on each part of the page.
	const char *const fixed[] = {"outputModeLabel", "simpleRBMegsMaxLabel",     "advOutSplitFileSizeLabel",
				     "label_1337",      "advOutTrack6BitrateLabel", "advRBMegsMaxLabel",
				     "label_31",        "advOutAEncLabel",          "advOutRecAEncLabel"};
	for (const char *name : fixed) {
		QWidget *w = polished(name);
		ASSERT_NE(w, nullptr) << name;
		EXPECT_EQ(w->minimumHeight(), 40) << name;
		EXPECT_EQ(w->maximumHeight(), 40) << name;
	}
	// The tab widget shares the labels' role word, not their height.
	EXPECT_GT(polished("advOutTabs")->maximumHeight(), 40);
	// The labels that carry a minimum width of their own keep it.
	EXPECT_GE(polished("outputModeLabel")->minimumWidth(), 170);
	EXPECT_GE(polished("label_31")->minimumWidth(), 170);
}

TEST_F(OutputPageStyleTest, ReplayBufferSwitchIsBoldAndGrey)
{
	auto *check = qobject_cast<QCheckBox *>(polished("advReplayBuf"));
	ASSERT_NE(check, nullptr);
	EXPECT_TRUE(check->font().bold());
	EXPECT_EQ(check->palette().color(QPalette::WindowText), QColor(QStringLiteral("#bababa")));
	// Another check box of the page keeps the common colour and weight.
	auto *other = qobject_cast<QCheckBox *>(polished("advOutNoSpace"));
	ASSERT_NE(other, nullptr);
	EXPECT_FALSE(other->font().bold());
	EXPECT_EQ(other->palette().color(QPalette::WindowText), QColor(QStringLiteral("#e1e1e1")));
}

TEST_F(OutputPageStyleTest, BrowseButtonsKeepTheirExactSizeAndTipsAreGrey)
{
	for (const char *name : {"simpleOutputBrowse", "advOutFFPathBrowse", "advOutRecPathBrowse"}) {
		QWidget *w = polished(name);
		ASSERT_NE(w, nullptr) << name;
		EXPECT_EQ(w->minimumSize(), QSize(136, 40)) << name;
		EXPECT_EQ(w->maximumSize(), QSize(136, 40)) << name;
	}
	host->ui.settingsPages->setCurrentWidget(host->ui.outputPage);
	host->ui.outputMode->setCurrentIndex(0);
	QWidget *browse = polished("simpleOutputBrowse");
	ASSERT_TRUE(vto::test::waitUntil([&] { return browse->isVisible(); }, std::chrono::seconds(5)));
	EXPECT_EQ(browse->size(), QSize(136, 40));
	// Every combo box of the form is 40 high, its frame included.
	for (QComboBox *combo : host->content()->findChildren<QComboBox *>()) {
		combo->ensurePolished();
		EXPECT_EQ(combo->minimumHeight(), 40) << combo->objectName().toStdString();
		EXPECT_EQ(combo->maximumHeight(), 40) << combo->objectName().toStdString();
	}
	EXPECT_EQ(host->ui.outputMode->height(), 40);

	for (const char *name : {"severiceExplainLabel", "label_23"}) {
		QWidget *w = polished(name);
		ASSERT_NE(w, nullptr) << name;
		EXPECT_EQ(w->palette().color(QPalette::WindowText), QColor(QStringLiteral("#bababa"))) << name;
	}
}

} // namespace outputpagestyle
