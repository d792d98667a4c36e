#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTODialogButtonBox.h>
#include <libwidgetkit/VTOHelpIcon.h>
#include <libwidgetkit/VTORadioButton.h>
#include <libwidgetkit/VTOUiApp.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>

namespace {

class WidgetKitWidgets : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
};

TEST_F(WidgetKitWidgets, ClassNamesAreVisibleToInherits)
{
	VTOElideCheckBox elide;
	VTOComboBox combo;
	VTODialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
	VTOHelpIcon help(QStringLiteral("Explains"));
	VTORadioButton radio(QStringLiteral("Option"));

	EXPECT_TRUE(elide.inherits("VTOElideCheckBox"));
	EXPECT_TRUE(elide.inherits("VTOCheckBox"));
	EXPECT_TRUE(elide.inherits("QCheckBox"));
	EXPECT_TRUE(combo.inherits("VTOComboBox"));
	ASSERT_NE(combo.view(), nullptr);
	EXPECT_TRUE(combo.view()->inherits("VTOComboBoxListView"));
	EXPECT_TRUE(buttons.inherits("VTODialogButtonBox"));
	EXPECT_TRUE(buttons.centerButtons());
	EXPECT_NE(buttons.button(QDialogButtonBox::Ok), nullptr);
	EXPECT_TRUE(help.inherits("VTOHelpIcon"));
	EXPECT_EQ(help.toolTip(), QStringLiteral("Explains"));
	EXPECT_TRUE(radio.inherits("VTORadioButton"));
	EXPECT_EQ(radio.text(), QStringLiteral("Option"));
}

TEST_F(WidgetKitWidgets, ElideCheckBoxCutsItsTextToItsWidth)
{
	const QString full = QStringLiteral("Automatically record when streaming starts");
	VTOElideCheckBox box(full);
	box.resize(80, 24);
	box.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return box.isVisible(); }, std::chrono::seconds(5)));

	EXPECT_NE(box.text(), full);
	EXPECT_TRUE(box.text().endsWith(QChar(0x2026)));
	EXPECT_EQ(box.toolTip(), full);
	EXPECT_EQ(box.fullText(), full);

	box.resize(2000, 24);
	EXPECT_EQ(box.text(), full);
	EXPECT_TRUE(box.toolTip().isEmpty());
}

TEST_F(WidgetKitWidgets, ComboBoxLeavesTheWheelToThePageWithoutFocus)
{
	VTOComboBox combo;
	combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
	combo.setCurrentIndex(1);
	ASSERT_FALSE(combo.hasFocus());

	QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
			  Qt::NoScrollPhase, false);
	QApplication::sendEvent(&combo, &wheel);

	EXPECT_EQ(combo.currentIndex(), 1);
	EXPECT_FALSE(wheel.isAccepted());
}

TEST(WidgetKitUiApp, IsTheApplicationObject)
{
	static int argc = 1;
	static char name[] = "widgetkit_test";
	static char *argv[] = {name, nullptr};
	VTOUiApp app(argc, argv);

	EXPECT_EQ(qobject_cast<QApplication *>(QCoreApplication::instance()), &app);
	EXPECT_TRUE(app.inherits("VTOUiApp"));
	EXPECT_STREQ(app.metaObject()->superClass()->className(), "QApplication");
}

} // namespace
