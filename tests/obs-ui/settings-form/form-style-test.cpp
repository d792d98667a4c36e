// The settings form under its style sheet: the message area's bounds, the
// fixed sizes of the page list and the buttons, and the message colours.

#include "form-walk.hpp"

#include <harness/test-env.h>

#include <libwidgetkit/VTOStyle.h>

#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollBar>

namespace {

using vto::test::settingsform::FormHost;

class FormStyleTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		host = std::make_unique<FormHost>();
		ASSERT_FALSE(vto_load_css(QStringLiteral("OBSBasicSettings")).isEmpty());
		vto_add_css(host->dialog.get(), {QStringLiteral("OBSBasicSettings")});
		// Sizes below are at display scale 1.
		ASSERT_DOUBLE_EQ(vto_css_scale_factor(host->dialog.get()), 1.0);
		host->dialog->resize(985, 775);
		host->dialog->show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return host->ui.listWidget->isVisible(); },
						 std::chrono::seconds(5)));
	}

	// A message label as the dialog inserts it.
	QLabel *addMessage(const QString &type, const QString &text)
	{
		auto *label = new QLabel(text, host->ui.alertMessageFrame_3);
		label->setObjectName(QStringLiteral("alertMessageLabel"));
		label->setProperty("alertMessageType", type);
		label->setWordWrap(true);
		host->ui.alertMessageFrameLayout->addWidget(label);
		label->show();
		return label;
	}

	void settle()
	{
		QCoreApplication::processEvents();
		host->ui.alertMessageFrameLayout->activate();
		host->ui.vBoxLayout_1->activate();
		QCoreApplication::processEvents();
	}

	std::unique_ptr<FormHost> host;
};

TEST_F(FormStyleTest, ManyMessagesScrollWithinTheirBound)
{
	const QString text = QStringLiteral(
		"The encoder chosen for this output cannot run on this machine; pick another one or lower the "
		"resolution before the next start.");
	for (int i = 0; i < 40; ++i)
		addMessage(i % 3 ? QStringLiteral("Warning") : QStringLiteral("Error"), text);
	settle();
	auto *area = host->ui.alertMessageFrame;
	ASSERT_TRUE(
		vto::test::waitUntil([&] { return area->verticalScrollBar()->isVisible(); }, std::chrono::seconds(5)));

	EXPECT_LE(area->height(), 300);
	EXPECT_GT(area->height(), 0);
	EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
	EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
	// The messages wrap to the width they get instead of widening the area.
	EXPECT_LE(host->ui.alertMessageFrame_3->width(), area->viewport()->width());
	for (QLabel *label : host->ui.alertMessageFrame_3->findChildren<QLabel *>())
		EXPECT_LE(label->geometry().right(), area->viewport()->width());
	// The pages keep the rest of the height.
	EXPECT_GT(host->ui.settingsPages->height(), host->content()->height() - 300 - 79 - 40);
}

TEST_F(FormStyleTest, PageListAndButtonsHaveTheirFixedSizes)
{
	settle();
	// The list draws 140 wide inside its margins of 24 (left) and 25 (right).
	EXPECT_EQ(host->ui.listWidget->viewport()->width(), 140);
	EXPECT_EQ(host->ui.listWidget->width(), 24 + 140 + 25);
	EXPECT_EQ(host->ui.leftLabel->width(), 1);
	EXPECT_EQ(host->ui.rightLabel->width(), 1);
	EXPECT_EQ(host->ui.vLineLabel->width(), 1);
	EXPECT_EQ(host->ui.hLineLabel->height(), 1);
	EXPECT_EQ(host->ui.buttonBoxFrame->height(), 79);
	const auto buttons = host->ui.buttonBox->buttons();
	ASSERT_EQ(buttons.size(), 3);
	for (QAbstractButton *button : buttons) {
		SCOPED_TRACE(button->text().toStdString());
		EXPECT_EQ(button->size(), QSize(128, 40));
	}
}

TEST_F(FormStyleTest, MessageColourFollowsItsType)
{
	QLabel *error = addMessage(QStringLiteral("Error"), QStringLiteral("Stream key missing."));
	QLabel *warning = addMessage(QStringLiteral("Warning"), QStringLiteral("Bitrate is high."));
	settle();
	const QColor red(0xb3, 0x3e, 0x4c);
	const QColor grey(0xba, 0xba, 0xba);
	EXPECT_EQ(error->palette().color(QPalette::WindowText), red);
	EXPECT_EQ(warning->palette().color(QPalette::WindowText), grey);

	// The dialog turns an entry into the other kind and polishes it again.
	vto_flush_style(error, "alertMessageType", QStringLiteral("Warning"));
	vto_flush_style(warning, "alertMessageType", QStringLiteral("Error"));
	EXPECT_EQ(error->palette().color(QPalette::WindowText), grey);
	EXPECT_EQ(warning->palette().color(QPalette::WindowText), red);

	// A label of another name in the area keeps the ordinary colour.
	auto *other = new QLabel(QStringLiteral("other"), host->ui.alertMessageFrame_3);
	other->setProperty("alertMessageType", QStringLiteral("Error"));
	host->ui.alertMessageFrameLayout->addWidget(other);
	other->show();
	settle();
	EXPECT_NE(other->palette().color(QPalette::WindowText), red);
}

} // namespace
