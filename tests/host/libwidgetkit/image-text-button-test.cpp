// The picture-and-text button: a cut text and a whole one in a row that
// grows and shrinks, and content hidden in its place.

#include <libwidgetkit/VTOImageTextButton.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString k_text = QStringLiteral("https://share.example/watch/live/a-rather-long-address");

class ImageTextButtonTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		row = std::make_unique<QWidget>();
		auto *layout = new QHBoxLayout(row.get());
		layout->setContentsMargins(0, 0, 0, 0);
		// The row owns the button. Resetting the row in TearDown deletes it too, and the pointer
		// is not to be used after that.
		button = new VTOImageTextButton(row.get());
		// Left alignment and the stretch after it let the button keep its own width, so spare room
		// in the row does not widen it.
		layout->addWidget(button, 0, Qt::AlignLeft);
		layout->addStretch(1);
	}
	// The row at that width (or the least its content allows), laid out.
	void widen(int width)
	{
		row->resize(width, 40);
		row->show();
		// A layout keeps its window from going below its minimum. Asked for 60 with content that
		// needs 400, the row ends at 400, and waiting for 60 would time out.
		const int least = qMax(width, row->minimumSizeHint().width());
		ASSERT_TRUE(vto::test::waitUntil([&] { return row->isVisible() && row->width() == least; }, 5s));
		QCoreApplication::processEvents();
	}
	// The labels are private children, reached by their object names.
	QLabel *text() const { return button->findChild<QLabel *>("textLabel"); }
	QLabel *image() const { return button->findChild<QLabel *>("imageLabel"); }

	void TearDown() override { row.reset(); }

	std::unique_ptr<QWidget> row;
	VTOImageTextButton *button = nullptr;
};

TEST_F(ImageTextButtonTest, ACutTextShowsWhatFitsAndTheWholeInItsToolTip)
{
	button->setLabelText(k_text, true);
	// Measured in the label's own font, so the widths below suit whatever font the machine has.
	const int whole = QFontMetrics(text()->font()).horizontalAdvance(k_text);
	const struct {
		int width;
		bool cut;
	} cases[] = {{whole + 200, false}, {whole / 2, true}, {whole + 200, false}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.width);
		widen(c.width);
		const QString shown = button->shownText();
		EXPECT_LE(button->width(), c.width);
		if (c.cut) {
			// U+2026 is the ellipsis. With that last character chopped off, the rest must be the
			// beginning of the full text.
			EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
			EXPECT_TRUE(k_text.startsWith(shown.chopped(1)));
			EXPECT_LE(QFontMetrics(text()->font()).horizontalAdvance(shown), text()->width());
			EXPECT_EQ(button->toolTip(), k_text);
		} else {
			EXPECT_EQ(shown, k_text);
			EXPECT_TRUE(button->toolTip().isEmpty());
		}
		// The text that was set is kept whole, however little of it is shown.
		EXPECT_EQ(button->labelText(), k_text);
	}
}

TEST_F(ImageTextButtonTest, AWholeTextKeepsTheButtonWideEnough)
{
	button->setLabelText(k_text, false);
	widen(60);
	EXPECT_GT(row->width(), 60) << "the row cannot be narrower than the text";
	EXPECT_EQ(button->shownText(), k_text);
	EXPECT_GE(text()->width(), QFontMetrics(text()->font()).horizontalAdvance(k_text));
}

TEST_F(ImageTextButtonTest, HiddenContentKeepsItsPlaceAndTakesNoClicks)
{
	button->setLabelText(QStringLiteral("Share"), false);
	widen(300);
	// Taken before hiding, since the button must go on filling the same space in its row.
	const QSize before = button->size();
	QSignalSpy clicked(button, &QPushButton::clicked);

	button->onlyHideContent(true);
	QCoreApplication::processEvents();
	EXPECT_TRUE(button->isContentHidden());
	EXPECT_TRUE(text()->isHidden());
	EXPECT_TRUE(image()->isHidden());
	EXPECT_TRUE(button->isVisible());
	EXPECT_EQ(button->size(), before);
	// The click goes to the window and not to the button, so Qt itself finds the widget under the
	// point, as it does for a user's press.
	QTest::mouseClick(row->windowHandle(), Qt::LeftButton, {}, button->geometry().center());
	EXPECT_EQ(clicked.count(), 0);

	button->onlyHideContent(false);
	QCoreApplication::processEvents();
	EXPECT_FALSE(text()->isHidden());
	EXPECT_EQ(button->shownText(), "Share");
	QTest::mouseClick(row->windowHandle(), Qt::LeftButton, {}, button->geometry().center());
	EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ImageTextButtonTest, ContentGoesLeftOrToTheMiddle)
{
	button->setLabelText(QStringLiteral("Tip"), false);
	// Wider than "Tip" needs; without spare room, left and middle would be the same place.
	button->setFixedWidth(200);
	widen(300);
	button->seIsLeftAlign(true);
	QCoreApplication::processEvents();
	EXPECT_TRUE(button->isLeftAlign());
	EXPECT_EQ(image()->x(), 0);
	button->seIsLeftAlign(false);
	QCoreApplication::processEvents();
	const int left = image()->x();
	// The room after the text, to be compared with the room before the picture.
	const int right = button->width() - (text()->x() + text()->width());
	EXPECT_GT(left, 0);
	// Odd spare room cannot be halved evenly: 145 pixels split into 72 and 73.
	EXPECT_LE(std::abs(left - right), 2);
}

} // namespace
