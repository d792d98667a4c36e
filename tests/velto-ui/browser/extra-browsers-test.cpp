// The custom browser docks dialog: its edits as a table, and what Apply and
// the close make of them on real docks.

#include "browser-dock-fixture.hpp"

#include "locale.hpp"
#include "window-extra-browsers.hpp"

#include <harness/test-env.h>
#include <harness/window-check.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Starts each case with three docks, News, Chat and Alerts, and the dialog open on them. Rows 0 to
// 2 are those docks and row 3 is the entry row for a new one. Column 0 holds the title, column 1
// the URL and column 2 the delete button.
class ExtraBrowsersTest : public browser_dock_test::BrowserDockTest {
protected:
	void SetUp() override
	{
		BrowserDockTest::SetUp();
		showWindow();
		window->appendExtraBrowserDock("News", pageUrl("/a"), "n0", false);
		window->appendExtraBrowserDock("Chat", pageUrl("/b"), "n1", false);
		window->appendExtraBrowserDock("Alerts", pageUrl("/c"), "n2", false);
		window->openExtraBrowsersDialog();
		dialog = window->extraBrowsersDialog.data();
		ASSERT_NE(dialog, nullptr);
		// Delivers what was posted while the dialog opened, before a case reaches for its cells
		// and buttons.
		QCoreApplication::sendPostedEvents();
		model = dialog->tableModel();
	}

	ExtraBrowsersDelegate *delegate(int column) const
	{
		return qobject_cast<ExtraBrowsersDelegate *>(dialog->tableView()->itemDelegateForColumn(column));
	}

	// The text typed into the cell and committed; the editor's text after.
	bool edit(int row, int column, const QString &text, QString *shown = nullptr)
	{
		const QModelIndex cell = model->index(row, column);
		// The editor is made by hand and owned here, not by the view, so focus and the view's own
		// closing of editors play no part.
		std::unique_ptr<QWidget> editor(
			delegate(column)->createEditor(dialog->tableView()->viewport(), QStyleOptionViewItem(), cell));
		auto *line = qobject_cast<QLineEdit *>(editor.get());
		delegate(column)->setEditorData(line, cell);
		line->setText(text);
		const bool ok = delegate(column)->commitEditorText(line);
		if (shown)
			*shown = line->text();
		return ok;
	}

	// Looks the button up by its present row, so after a deletion the rows below it have moved up
	// by one.
	void clickDelete(int row)
	{
		auto *button = qobject_cast<QPushButton *>(dialog->tableView()->indexWidget(model->index(row, 2)));
		ASSERT_NE(button, nullptr) << row;
		button->click();
	}

	void apply() { dialog->findChild<QPushButton *>(QStringLiteral("apply"))->click(); }

	QPointer<OBSExtraBrowsers> dialog;
	ExtraBrowsersModel *model = nullptr;
};

TEST_F(ExtraBrowsersTest, EditsAreCheckedAsTheyAreCommitted)
{
	struct Row {
		int row;
		int column;
		const char *text;
		bool accepted;
		const char *shownAfter;
	};
	const Row rows[] = {
		{0, 0, "news", true, "news"},    // letter case only
		{1, 0, "ALERTS", false, "Chat"}, // another dock's title, any case
		{3, 0, "chat", false, ""},       // the entry row, same rule
		{0, 0, "  ", false, "  "},       // empty on an existing row
		{1, 1, "", false, ""},           // empty URL on an existing row
		{2, 1, " http://x/ ", true, " http://x/ "},
	};
	// The edits build on one another. Row 0 becomes "news", while "ALERTS" is refused for row 1,
	// which therefore still holds the title Chat that makes "chat" a duplicate in the entry row. A
	// refused duplicate puts the cell's former text back in the editor, and a refused empty text
	// is left as typed. The accepted URL keeps its spaces in the editor but is stored without
	// them.
	for (const Row &row : rows) {
		QString shown;
		EXPECT_EQ(edit(row.row, row.column, row.text, &shown), row.accepted) << row.text;
		EXPECT_EQ(shown, row.shownAfter) << row.text;
	}
	ASSERT_EQ(model->editedRows().size(), 3);
	EXPECT_EQ(model->editedRows()[0].title, "news");
	EXPECT_EQ(model->editedRows()[1].title, "Chat");
	EXPECT_EQ(model->editedRows()[1].url, pageUrl("/b"));
	EXPECT_EQ(model->editedRows()[2].url, "http://x/");
	EXPECT_EQ(model->rowCount(), 4) << "no entry row was committed";
}

TEST_F(ExtraBrowsersTest, DeletingTwoRowsAndAddingOneChangesExactlyThoseDocks)
{
	QPointer<BrowserDock> first = customDock(0);
	QPointer<BrowserDock> second = customDock(1);
	QPointer<BrowserDock> third = customDock(2);
	// The lower row goes first, so that the second click still meets dock 0 at row 0. The removed
	// docks are listed by number, {0, 2}, not in the order of the clicks.
	clickDelete(2);
	clickDelete(0);
	EXPECT_EQ(model->removedDocks(), QList<int>({0, 2}));
	// One dock row is left, so the entry row is row 1. The title alone does not finish the new
	// dock, and the URL is committed to the same row; then the table has Chat, Added and a fresh
	// entry row, three in all.
	const int entry = model->rowCount() - 1;
	ASSERT_TRUE(edit(entry, 0, "Added"));
	ASSERT_TRUE(edit(entry, 1, pageUrl("/d")));
	EXPECT_EQ(model->rowCount(), 3);
	apply();

	EXPECT_TRUE(first.isNull());
	EXPECT_TRUE(third.isNull());
	ASSERT_FALSE(second.isNull());
	ASSERT_EQ(window->browserExtraDocks.size(), 2);
	// The dock that stays is the same object, moved from place 1 to place 0, so its page is not
	// built anew.
	EXPECT_EQ(customDock(0), second.data());
	EXPECT_EQ(window->browserExtraDockNames, QStringList({"Chat", "Added"}));
	EXPECT_EQ(window->browserExtraDockUrls, QStringList({pageUrl("/b"), pageUrl("/d")}));
	EXPECT_TRUE(customDock(1)->isFloating());
	EXPECT_TRUE(customDock(1)->isVisible());
	EXPECT_EQ(model->rowCount(), 3) << "the table follows the docks after Apply";
}

// The key goes straight to the delegate's event filter, which has to consume it even where there
// is nowhere to go. Tab from (0, 1) leads to (1, 0), skipping the delete column, and Backtab leads
// back the same way. At the first and the last editable cell the current cell stays.
TEST_F(ExtraBrowsersTest, TabAtTheTableEndsDoesNotMove)
{
	QTableView *table = dialog->tableView();
	auto press = [&](int row, int column, Qt::Key key) {
		table->setCurrentIndex(model->index(row, column));
		const QModelIndex cell = model->index(row, column);
		std::unique_ptr<QWidget> editor(
			delegate(column)->createEditor(table->viewport(), QStyleOptionViewItem(), cell));
		delegate(column)->setEditorData(editor.get(), cell);
		QKeyEvent event(QEvent::KeyPress, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
		EXPECT_TRUE(delegate(column)->eventFilter(editor.get(), &event));
		const QModelIndex now = table->currentIndex();
		return std::make_pair(now.row(), now.column());
	};
	const int entry = model->rowCount() - 1;
	EXPECT_EQ(press(entry, 1, Qt::Key_Tab), std::make_pair(entry, 1));
	EXPECT_EQ(press(0, 0, Qt::Key_Backtab), std::make_pair(0, 0));
	EXPECT_EQ(press(0, 0, Qt::Key_Tab), std::make_pair(0, 1));
	EXPECT_EQ(press(1, 0, Qt::Key_Backtab), std::make_pair(0, 1));
	EXPECT_EQ(press(0, 1, Qt::Key_Tab), std::make_pair(1, 0));
}

TEST_F(ExtraBrowsersTest, ApplyReloadsAChangedUrlAndRenamesEverywhere)
{
	BrowserDock *dock = customDock(1);
	dock->show();
	// Waits for the old page first, so that the request for /e comes from changing a dock already
	// in use and not from its first showing.
	ASSERT_TRUE(vto::test::waitUntil([&] { return loadsOf("/b") == 1; }, 20s));
	ASSERT_TRUE(edit(1, 0, "Talk"));
	ASSERT_TRUE(edit(1, 1, pageUrl("/e")));
	apply();
	EXPECT_TRUE(vto::test::waitUntil([&] { return loadsOf("/e") == 1; }, 20s));
	EXPECT_EQ(dock->windowTitle(), "Talk");
	EXPECT_EQ(dock->toggleViewAction()->text(), "Talk");
	EXPECT_EQ(dock->title(), "Talk");
	// Renaming changes the shown texts but not the object name, which browser docks share.
	EXPECT_EQ(dock->objectName(), "browserDock");
	EXPECT_EQ(window->browserExtraDockUrls[1], pageUrl("/e"));
}

TEST_F(ExtraBrowsersTest, TheCloseButtonAppliesAndOneDialogIsOpenAtATime)
{
	// A second call while the dialog is open must keep the one there is, pending edits included,
	// rather than make another.
	window->openExtraBrowsersDialog();
	EXPECT_EQ(window->extraBrowsersDialog.data(), dialog.data());
	EXPECT_EQ(window->findChildren<OBSExtraBrowsers *>().size(), 1);

	ASSERT_TRUE(edit(2, 0, "Alarms"));
	// Closing takes over the pending edit with no click on Apply, and the new name is there as
	// soon as close returns. The dialog itself goes later, so its end is waited for.
	dialog->close();
	EXPECT_EQ(window->browserExtraDockNames[2], "Alarms");
	EXPECT_EQ(customDock(2)->windowTitle(), "Alarms");
	EXPECT_TRUE(vto::test::waitUntil([&] { return dialog.isNull(); }, 5s));
}

// The studio frame's caption buttons draw a picture on a button named
// "close"; the dialog's own Close is a text button like Apply.
TEST_F(ExtraBrowsersTest, TheCloseButtonShowsItsTextAndNoCaptionPicture)
{
	auto *close = dialog->findChild<QPushButton *>(QStringLiteral("close"));
	ASSERT_NE(close, nullptr);
	dialog->show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
	// A twin with the same text, parent, size and place but another object name. If a style or a
	// painter drew something extra on a button named "close", the two pictures would differ.
	QPushButton plain(close->text(), close->parentWidget());
	plain.setObjectName(QStringLiteral("plainButton"));
	plain.setFixedSize(close->size());
	plain.move(close->pos());
	plain.show();
	QCoreApplication::processEvents();
	EXPECT_EQ(close->grab().toImage(), plain.grab().toImage());
	vto::test::WindowCheckOptions options;
	// The twin lies right on top of the real button, so the window check is told about it as an
	// overlay.
	options.overlayNames << QStringLiteral("plainButton");
	options.keys = false; // the fixture loads no texts
	EXPECT_EQ(vto::test::checkWindow(dialog.data(), options), QStringList());
}

// The row that adds a dock shows what goes in each cell before it is
// clicked; its editor starts empty with the same hint.
TEST_F(ExtraBrowsersTest, TheAddingRowSaysWhatGoesInItsCells)
{
	const int entry = model->rowCount() - 1;
	ASSERT_EQ(entry, 3);
	const struct {
		int column;
		const char *hint;
	} cells[] = {{0, "ExtraBrowsers.NewName"}, {1, "ExtraBrowsers.NewUrl"}};
	for (const auto &c : cells) {
		SCOPED_TRACE(c.hint);
		const QModelIndex cell = model->index(entry, c.column);
		EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), lookup_text(c.hint));
		// The hint is display text only. As edit text it would open in the editor and could be
		// committed as a dock's name or URL.
		EXPECT_TRUE(cell.data(Qt::EditRole).toString().isEmpty());
		EXPECT_TRUE(cell.data(Qt::ForegroundRole).isValid()) << "drawn as a hint";
		std::unique_ptr<QWidget> editor(delegate(c.column)->createEditor(dialog->tableView()->viewport(),
										 QStyleOptionViewItem(), cell));
		auto *line = qobject_cast<QLineEdit *>(editor.get());
		delegate(c.column)->setEditorData(line, cell);
		EXPECT_TRUE(line->text().isEmpty());
		EXPECT_EQ(line->placeholderText(), lookup_text(c.hint));
	}
	// A row of a dock shows its own texts.
	EXPECT_EQ(model->index(0, 0).data(Qt::DisplayRole).toString(), "News");
	// A colour of its own marks the hint, so a dock's row must not have one, or real titles would
	// look like hints.
	EXPECT_FALSE(model->index(0, 0).data(Qt::ForegroundRole).isValid());
}

TEST_F(ExtraBrowsersTest, AllDocksRemovedForgetsTheSeparator)
{
	// Row 0 is deleted three times, since the rows below move up after each click.
	for (int i = 0; i < 3; ++i)
		clickDelete(0);
	apply();
	EXPECT_TRUE(window->browserExtraDocks.isEmpty());
	// The separator is held by a QPointer, so null here means that the menu entry was deleted and
	// not just hidden.
	EXPECT_TRUE(window->browserDocksSeparator.isNull());
}

} // namespace
