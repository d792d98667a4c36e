// The tip pointing at a widget: when there is none, where it sits as its
// window moves, its size, and each way it closes itself.

#include "common/bubbletips.h"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

using namespace std::chrono_literals;

// Stands in for the desktop's browser: any URL it gets was opened.
class BubbleTipsUrlRecorder : public QObject {
	Q_OBJECT
public:
	QList<QUrl> urls;
public slots:
	void open(const QUrl &url) { urls << url; }
};

namespace {

class BubbleTipsTest : public testing::Test {
protected:
	void SetUp() override
	{
		window.setGeometry(100, 100, 800, 600);
		dock = new QDockWidget(QStringLiteral("Mixer"), &window);
		dock->setObjectName(QStringLiteral("mixerDock"));
		target = new QLabel(QStringLiteral("Audio"), dock);
		dock->setWidget(target);
		window.addDockWidget(Qt::BottomDockWidgetArea, dock);
		window.show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return !target->visibleRegion().isEmpty(); }, 5s));
	}

	// Shown and sized, as the user sees it.
	QPointer<bubbletips> show(const QString &text, int timeout = -1)
	{
		QPointer<bubbletips> tip = showBubbleTips(target, offset, text, 17, timeout);
		EXPECT_TRUE(tip);
		EXPECT_TRUE(vto::test::waitUntil([&] { return tip && tip->isVisible(); }, 5s));
		return tip;
	}

	bool closed(const QPointer<bubbletips> &tip)
	{
		return vto::test::waitUntil([&] { return !tip; }, 5s);
	}

	QPoint pointedAt() const { return target->mapToGlobal(offset); }

	QApplication &app = vto::test::app();
	BubbleTipsUrlRecorder browser;
	QMainWindow window;
	QDockWidget *dock = nullptr;
	QLabel *target = nullptr;
	const QPoint offset{20, 5};
};

TEST_F(BubbleTipsTest, NoTargetOrAHiddenOneGetsNoTip)
{
	EXPECT_EQ(showBubbleTips(nullptr, offset, QStringLiteral("Hint"), 17, -1), nullptr);
	target->hide();
	EXPECT_EQ(showBubbleTips(target, offset, QStringLiteral("Hint"), 17, -1), nullptr);
	EXPECT_TRUE(target->findChildren<bubbletips *>().isEmpty());
}

TEST_F(BubbleTipsTest, ItsBottomLeftCornerStaysOnTheOffsetPointAsTheWindowMoves)
{
	QPointer<bubbletips> tip = show(QStringLiteral("Tracks of the vertical canvas"));
	ASSERT_TRUE(tip);
	EXPECT_EQ(tip->frameGeometry().bottomLeft() + QPoint(0, 1), pointedAt());

	window.move(260, 180);
	ASSERT_TRUE(vto::test::waitUntil([&] { return window.pos() == QPoint(260, 180); }, 5s));
	QCoreApplication::processEvents();
	EXPECT_EQ(tip->frameGeometry().bottomLeft() + QPoint(0, 1), pointedAt());

	// A resize of the target's parent moves the target as well.
	window.resize(900, 700);
	QCoreApplication::processEvents();
	EXPECT_EQ(tip->frameGeometry().bottomLeft() + QPoint(0, 1), pointedAt());
}

TEST_F(BubbleTipsTest, IsAsWideAsFixedAndTallerThanItsTextByThePaddingAndTheArrow)
{
	const QString text = QStringLiteral("First line of the hint<br>and its second line");
	QPointer<bubbletips> tip = show(text);
	ASSERT_TRUE(tip);
	auto *label = tip->findChild<QLabel *>(QStringLiteral("label"));
	ASSERT_TRUE(label);
	QTextDocument document;
	document.setDefaultFont(label->font());
	document.setTextWidth(330);
	document.setHtml(text);
	EXPECT_EQ(tip->width(), 376);
	EXPECT_EQ(tip->height(), int(document.size().height() + 24) + 10);
	EXPECT_GT(document.size().height(), QFontMetrics(label->font()).height() * 1.5) << "two lines";
}

TEST_F(BubbleTipsTest, FloatingTheDockClosesIt)
{
	QPointer<bubbletips> tip = show(QStringLiteral("Hint"));
	dock->setFloating(true);
	EXPECT_TRUE(closed(tip));
}

TEST_F(BubbleTipsTest, ALinkClosesItAndIsReportedWithoutABrowser)
{
	for (const char *scheme : {"http", "https"})
		QDesktopServices::setUrlHandler(scheme, &browser, "open");

	const QString link = QStringLiteral("https://settings.invalid/output");
	QPointer<bubbletips> tip = show(QStringLiteral("<a href=\"%1\">Open the output settings</a>").arg(link));
	ASSERT_TRUE(tip);
	QSignalSpy clicked(tip.data(), &bubbletips::clickTextLink);
	auto *label = tip->findChild<QLabel *>(QStringLiteral("label"));
	ASSERT_TRUE(label);
	const QPoint onLink(label->contentsRect().left() + 10, label->contentsRect().center().y());
	QTest::mouseClick(label, Qt::LeftButton, {}, onLink);

	ASSERT_EQ(clicked.size(), 1);
	EXPECT_EQ(clicked.first().first().toString(), link);
	EXPECT_TRUE(closed(tip));
	EXPECT_TRUE(browser.urls.isEmpty());
	for (const char *scheme : {"http", "https"})
		QDesktopServices::unsetUrlHandler(scheme);
}

TEST_F(BubbleTipsTest, ItsCloseButtonAndALeftPressOnTheTriggerCloseIt)
{
	QPointer<bubbletips> byButton = show(QStringLiteral("Hint"));
	ASSERT_TRUE(byButton);
	auto *button = byButton->findChild<QPushButton *>(QStringLiteral("bubbleCloseButton"));
	ASSERT_TRUE(button);
	QTest::mouseClick(button, Qt::LeftButton);
	EXPECT_TRUE(closed(byButton));

	QPointer<bubbletips> byTrigger = show(QStringLiteral("Hint"));
	ASSERT_TRUE(byTrigger);
	QWidget trigger;
	trigger.resize(40, 20);
	trigger.show();
	byTrigger->setCloseTrigger(&trigger);
	QTest::mouseClick(&trigger, Qt::RightButton);
	QCoreApplication::processEvents();
	EXPECT_TRUE(byTrigger && byTrigger->isVisible()) << "only the left button closes it";
	QTest::mouseClick(&trigger, Qt::LeftButton);
	EXPECT_TRUE(closed(byTrigger));
}

// The trigger is used through its children too (a strip's slider in the
// mixer), while the tip's own link, though the tip is the target's child,
// still gets through.
TEST_F(BubbleTipsTest, ALeftPressOnAChildOfTheTriggerClosesItButNotOneOnItsOwnLink)
{
	const QString link = QStringLiteral("settings");
	QPointer<bubbletips> tip = show(QStringLiteral("<a href=\"%1\">Choose the tracks</a>").arg(link));
	ASSERT_TRUE(tip);
	tip->setCloseTrigger(dock);
	QSignalSpy clicked(tip.data(), &bubbletips::clickTextLink);
	auto *label = tip->findChild<QLabel *>(QStringLiteral("label"));
	ASSERT_TRUE(label);
	QTest::mouseClick(label, Qt::LeftButton, {},
			  QPoint(label->contentsRect().left() + 10, label->contentsRect().center().y()));
	EXPECT_EQ(clicked.size(), 1);
	EXPECT_TRUE(closed(tip));

	// A strip inside the dock's content that takes its presses itself.
	QPushButton strip(QStringLiteral("Mute"), target);
	strip.setGeometry(40, 0, 60, 20);
	strip.show();
	QPointer<bubbletips> again = show(QStringLiteral("Hint"));
	ASSERT_TRUE(again);
	again->setCloseTrigger(dock);
	QTest::mouseClick(&strip, Qt::RightButton);
	QCoreApplication::processEvents();
	EXPECT_TRUE(again && again->isVisible()) << "only the left button closes it";
	QTest::mouseClick(&strip, Qt::LeftButton);
	EXPECT_TRUE(closed(again));
}

TEST_F(BubbleTipsTest, ATimeOutClosesItWhileNoneLeavesItOpen)
{
	QPointer<bubbletips> open = show(QStringLiteral("Stays"), -1);
	QPointer<bubbletips> timed = show(QStringLiteral("Goes"), 50);
	EXPECT_TRUE(closed(timed));
	EXPECT_TRUE(open && open->isVisible());
}

// A window in front of the one the tip points into (the launch window over
// the main window) is never covered by the tip: it waits until the window
// goes, and hides again while one stands over its place.
TEST_F(BubbleTipsTest, AWindowOverItsPlaceKeepsItHiddenUntilTheWindowGoes)
{
	QWidget front;
	front.setGeometry(QRect(pointedAt() - QPoint(100, 200), QSize(600, 300)));
	front.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&front));

	QPointer<bubbletips> tip = showBubbleTips(target, offset, QStringLiteral("Hint"), 17, -1);
	ASSERT_TRUE(tip);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return tip && tip->frameGeometry().bottomLeft() + QPoint(0, 1) == pointedAt(); }, 5s))
		<< "never placed";
	QCoreApplication::processEvents();
	EXPECT_FALSE(tip->isVisible()) << "shown over the window in front";

	front.hide();
	EXPECT_TRUE(vto::test::waitUntil([&] { return tip && tip->isVisible(); }, 5s)) << "the window went";

	front.show();
	EXPECT_TRUE(vto::test::waitUntil([&] { return tip && !tip->isVisible(); }, 5s)) << "a window came over it";

	// Beside its place, the window covers nothing of it.
	front.move(pointedAt() + QPoint(0, 40));
	EXPECT_TRUE(vto::test::waitUntil([&] { return tip && tip->isVisible(); }, 5s)) << "the window moved away";

	// A floating dock of the window it points into is one of that window's
	// panels: the tip stays over it.
	auto *panel = new QDockWidget(QStringLiteral("Chat"), &window);
	window.addDockWidget(Qt::RightDockWidgetArea, panel);
	panel->setFloating(true);
	panel->setGeometry(tip->frameGeometry().adjusted(20, 0, 20, 0));
	panel->show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
	QCoreApplication::processEvents();
	QCoreApplication::processEvents();
	EXPECT_TRUE(tip && tip->isVisible()) << "hidden under the window's own floating dock";
	delete panel;
}

TEST_F(BubbleTipsTest, GoesWithItsTarget)
{
	QPointer<bubbletips> tip = show(QStringLiteral("Hint"));
	delete dock;
	EXPECT_FALSE(tip);
}

} // namespace

#include "bubble-tips-test.moc"
