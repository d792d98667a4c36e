// The address button, the plain-text view, the list with a drop line and the
// list helpers that take row widgets with their rows.

#include "focus-list.hpp"
#include "plain-text-edit.hpp"
#include "url-push-button.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFontDatabase>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

#include <memory>
#include <vector>

namespace {

// The URL handler calls a slot by its name, so this has to be a QObject with Q_OBJECT. Being
// declared in a .cpp file, it also needs the moc include at the end.
class UrlCatcher : public QObject {
	Q_OBJECT

public slots:
	void open(const QUrl &url) { opened.push_back(url); }

public:
	std::vector<QUrl> opened;
};

TEST(UrlPushButton, APressOpensItsAddressAndNothingElse)
{
	vto::test::app();
	UrlCatcher catcher;
	// Takes over addresses of this one scheme, which then reach open() instead of the desktop. The
	// registration is process-wide, so it is undone at the end of the test, while the catcher
	// still exists.
	QDesktopServices::setUrlHandler("vtotest", &catcher, "open");

	UrlPushButton button("Help");
	button.resize(80, 30);
	QSignalSpy clicked(&button, &QPushButton::clicked);

	QTest::mouseClick(&button, Qt::LeftButton);
	EXPECT_TRUE(catcher.opened.empty()) << "no address, nothing to open";

	// Set by name to prove that targetUrl is a declared property: for an unknown name Qt would
	// only add a dynamic property, and targetUrl() would not see it.
	button.setProperty("targetUrl", QUrl("vtotest://help/page"));
	EXPECT_EQ(button.targetUrl(), QUrl("vtotest://help/page"));
	EXPECT_EQ(button.toolTip(), "vtotest://help/page");
	// Press and release are sent apart so that the state between them can be checked. The spy has
	// been listening since before the first click, so its zero count covers the click without an
	// address too.
	QTest::mousePress(&button, Qt::LeftButton);
	EXPECT_FALSE(button.isDown());
	QTest::mouseRelease(&button, Qt::LeftButton);
	ASSERT_EQ(catcher.opened.size(), 1u);
	EXPECT_EQ(catcher.opened.front(), QUrl("vtotest://help/page"));
	EXPECT_EQ(clicked.count(), 0);

	QDesktopServices::unsetUrlHandler("vtotest");
}

TEST(OBSPlainTextEdit, KeepsSpacesAndUsesTheFixedWidthFontOnRequest)
{
	vto::test::app();
	const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

	OBSPlainTextEdit monospace;
	EXPECT_EQ(monospace.document()->defaultStyleSheet(), "font { white-space: pre; }");
	EXPECT_TRUE(monospace.styleSheet().contains("font-family: " + fixed.family() + ";"));
	EXPECT_TRUE(monospace.styleSheet().contains(QString("font-size: %1pt;").arg(fixed.pointSize())));

	// With false as second argument the widget gets no style sheet of its own, while the document
	// still keeps its spaces.
	OBSPlainTextEdit plain(nullptr, false);
	EXPECT_EQ(plain.document()->defaultStyleSheet(), "font { white-space: pre; }");
	EXPECT_EQ(plain.styleSheet(), "");
}

class FocusListTest : public testing::Test {
protected:
	void SetUp() override
	{
		list.resize(200, 300);
		for (const char *name : {"first", "second", "third"}) {
			auto *item = new QListWidgetItem(name, &list);
			// The fixed height of 40 puts the middle of a row at a known pixel, on which the drop
			// line cases depend.
			item->setSizeHint(QSize(180, 40));
		}
		// The drag comes from outside the list here, which a list that takes
		// only its own moves would refuse at the door.
		list.setDragDropMode(QAbstractItemView::DragDrop);
		list.show();
		// Drags are sent to windowHandle(), which is null until the widget has a native window.
		ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
		// What dragging the first row carries.
		mime.reset(list.model()->mimeData({list.model()->index(0, 0)}));
	}

	// Through the window, as the desktop delivers a drag: the first move
	// enters the list. Points are the viewport's.
	bool dragMove(QPoint at)
	{
		// The call returns the window's answer at once, so acceptance can be checked without
		// running an event loop. The list is the top-level window, so mapping to it gives window
		// coordinates.
		const QPlatformDragQtResponse response = QWindowSystemInterface::handleDrag(
			list.windowHandle(), mime.get(), list.viewport()->mapTo(&list, at),
			Qt::CopyAction | Qt::MoveAction, Qt::LeftButton, Qt::NoModifier);
		return response.isAccepted();
	}
	// Null mime data is how the platform says that the drag has left the window.
	void dragAway() { QWindowSystemInterface::handleDrag(list.windowHandle(), nullptr, QPoint(), {}, {}, {}); }
	void drop(QPoint at)
	{
		QWindowSystemInterface::handleDrop(list.windowHandle(), mime.get(), list.viewport()->mapTo(&list, at),
						   Qt::MoveAction, Qt::LeftButton, Qt::NoModifier);
	}

	// The colour drawn at the drop line's middle.
	QColor lineColour()
	{
		// grab() renders the viewport afresh, so no paint event has to be waited for.
		const QImage image = list.viewport()->grab().toImage();
		const QPoint middle = list.DropLine().center();
		return image.pixelColor(middle);
	}

	QRect rowRect(int row) const { return list.visualItemRect(list.item(row)); }

	// Before any widget.
	QApplication &app = vto::test::app();
	FocusList list;
	std::unique_ptr<QMimeData> mime;
};

TEST_F(FocusListTest, TheDropLineFollowsThePointer)
{
	const QRect second = rowRect(1), last = rowRect(2);
	ASSERT_EQ(second.height(), 40);
	// The line above a row lies on its top pixel row, the line below on its bottom one. For a 40
	// pixel row the change comes after top + 20, which still counts as above.
	const QLine aboveSecond(second.topLeft(), second.topRight());
	const QLine belowSecond(second.bottomLeft(), second.bottomRight());
	const struct {
		const char *what;
		QPoint at;
		QLine line;
	} cases[] = {
		{"near a row's top: above it", QPoint(30, second.top() + 3), aboveSecond},
		{"20 pixels down: still above", QPoint(30, second.top() + 20), aboveSecond},
		{"21 pixels down: below it", QPoint(30, second.top() + 21), belowSecond},
		{"past the last row: below the last row", QPoint(30, last.bottom() + 60),
		 QLine(last.bottomLeft(), last.bottomRight())},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_TRUE(dragMove(c.at));
		EXPECT_EQ(list.DropLine(), c.line);
	}
}

TEST_F(FocusListTest, TheLineIsBrightOnlyWhileDragging)
{
	// Qt's own indicator would be painted over ours.
	list.setDropIndicatorShown(false);
	const QPoint overSecond(30, rowRect(1).top() + 3);
	ASSERT_TRUE(dragMove(overSecond));
	EXPECT_EQ(lineColour(), QColor("#effc35"));
	drop(overSecond);
	EXPECT_EQ(lineColour(), QColor("#272727"));

	// The second drag ends by leaving instead of dropping, as either end has to dim the line.
	ASSERT_TRUE(dragMove(overSecond));
	EXPECT_EQ(lineColour(), QColor("#effc35"));
	dragAway();
	EXPECT_EQ(lineColour(), QColor("#272727"));
}

TEST_F(FocusListTest, FocusIsReported)
{
	QSignalSpy gotFocus(&list, &FocusList::GotFocus);
	list.activateWindow();
	ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
	// Activating the window may already have focused the list. Dropping the focus and emptying the
	// spy leaves just the explicit setFocus() to be counted.
	list.clearFocus();
	gotFocus.clear();
	list.setFocus(Qt::OtherFocusReason);
	EXPECT_EQ(gotFocus.count(), 1);
}

TEST(ListWidgetItems, RowsGoWithTheirWidgets)
{
	vto::test::app();
	QListWidget list;
	std::vector<QPointer<QLabel>> widgets;
	auto fill = [&] {
		list.clear();
		widgets.clear();
		for (int i = 0; i < 3; ++i) {
			auto *item = new QListWidgetItem(QString::number(i), &list);
			auto *label = new QLabel(QString("row %1").arg(i));
			// The list takes ownership of the label. The QPointer turns null when the label dies,
			// and as no events run before the checks, the helpers must delete it at once and not
			// through deleteLater().
			list.setItemWidget(item, label);
			widgets.emplace_back(label);
		}
		list.setCurrentRow(1);
	};

	fill();
	clear_list_widget_items(&list);
	EXPECT_EQ(list.count(), 0);
	for (const auto &widget : widgets)
		EXPECT_TRUE(widget.isNull());

	fill();
	delete_list_widget_item(&list, nullptr);
	EXPECT_EQ(list.count(), 3);
	delete_list_widget_item(&list, list.item(0));
	EXPECT_EQ(list.count(), 2);
	EXPECT_TRUE(widgets[0].isNull());
	EXPECT_EQ(list.item(0)->text(), "1");

	// Row 0 is gone by now, so index 1 is the row with text "2", whose label is widgets[2].
	QListWidgetItem *taken = take_list_widget_item(&list, 1);
	ASSERT_NE(taken, nullptr);
	EXPECT_EQ(taken->text(), "2");
	EXPECT_EQ(taken->listWidget(), nullptr);
	EXPECT_TRUE(widgets[2].isNull());
	EXPECT_FALSE(widgets[1].isNull()) << "the other rows keep theirs";
	EXPECT_EQ(list.count(), 1);
	// A taken item no longer belongs to the list, so the caller deletes it.
	delete taken;
	EXPECT_EQ(take_list_widget_item(&list, 5), nullptr);
}

} // namespace

#include "small-widgets-test.moc"
