// The one-line label that centres a text that fits and runs one that does not.

#include <libwidgetkit/VTOScrollingLabel.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

using namespace std::chrono_literals;

namespace {

class ScrollingLabel : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		label = std::make_unique<VTOScrollingLabel>();
		label->setAlignment(Qt::AlignCenter);
		label->setStyleSheet("background: #000000; color: #ffffff; font-size: 14px;");
		label->resize(200, 24);
		label->SetStepInterval(1);
		label->show();
	}
	// The first and last columns holding any lit pixel, in the label's own
	// pixels (another case of the process may have scaled the screen).
	std::pair<int, int> inkColumns()
	{
		const QPixmap grabbed = label->grab();
		const QImage shot = grabbed.toImage()
					    .convertToFormat(QImage::Format_RGB32)
					    .scaled(label->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
		int first = -1, last = -1;
		for (int x = 0; x < shot.width(); ++x)
			for (int y = 0; y < shot.height(); ++y)
				if (qGray(shot.pixel(x, y)) > 96) {
					if (first < 0)
						first = x;
					last = x;
					break;
				}
		return {first, last};
	}
	bool waitOffsetAbove(int value)
	{
		return vto::test::waitUntil(
			[&] {
				QCoreApplication::processEvents();
				return label->Offset() > value;
			},
			5s);
	}

	std::unique_ptr<VTOScrollingLabel> label;
};

TEST_F(ScrollingLabel, ATextThatFitsStaysStillInTheMiddle)
{
	label->SetText("Short song");
	QCoreApplication::processEvents();
	EXPECT_FALSE(label->IsScrolling());
	const auto [first, last] = inkColumns();
	ASSERT_GE(first, 0);
	// Centred: as much room on the left as on the right.
	EXPECT_NEAR(first, label->width() - 1 - last, 3);
	EXPECT_GT(first, 40);
}

TEST_F(ScrollingLabel, ATextTooLongRunsAndStopsWhenItFitsOrIsHidden)
{
	const QString longText = "A very long title of a song that cannot fit in two hundred pixels at all";
	label->SetText(longText);
	EXPECT_EQ(label->Text(), longText);
	ASSERT_TRUE(label->IsScrolling());
	// It starts at the left edge and, after its pause, moves on.
	EXPECT_EQ(label->Offset(), 0);
	EXPECT_LE(inkColumns().first, 2);
	ASSERT_TRUE(waitOffsetAbove(20));

	label->hide();
	EXPECT_FALSE(label->IsScrolling());
	label->show();
	EXPECT_TRUE(label->IsScrolling());

	label->SetText("Fits");
	EXPECT_FALSE(label->IsScrolling());
	EXPECT_EQ(label->Offset(), 0);

	// Widening the label until the long text fits stops it as well.
	label->SetText(longText);
	ASSERT_TRUE(label->IsScrolling());
	label->resize(2000, 24);
	QCoreApplication::processEvents();
	EXPECT_FALSE(label->IsScrolling());
}

TEST_F(ScrollingLabel, ItNeverAsksALayoutForTheWidthOfItsText)
{
	label->SetText(QString(300, QLatin1Char('x')));
	EXPECT_LT(label->minimumSizeHint().width(), 10);
}

} // namespace
