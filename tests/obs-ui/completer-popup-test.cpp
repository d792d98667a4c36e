// The word list under a line edit: which words it shows as the user types,
// its size and place, what choosing a word does to the edit, and keys typed
// while it is open.

#include "common/VTOCompleterPopupList.h"
#include "main/VTOCompleter.h"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

class CompleterPopupTest : public testing::Test {
protected:
	// Puts a 300 by 30 edit into a shown window and hangs the completer on it; the popup sizes
	// expected below follow from that width. A failed ASSERT in here leaves only this helper, not
	// the calling test.
	void attach(const QStringList &words)
	{
		window.resize(400, 200);
		edit = new QLineEdit(&window);
		edit->setGeometry(10, 10, 300, 30);
		window.show();
		completer = VTOCompleter::attachCompleter(&window, edit, words);
		ASSERT_TRUE(completer);
		popup = completer->popupList();
		ASSERT_TRUE(popup);
	}

	// isHidden() is true only for a label that was itself hidden, so the filter's result can be
	// read whether or not the popup is open. It counts every QLabel in the popup as a word.
	QStringList shownWords() const
	{
		QStringList shown;
		for (QLabel *label : popup->findChildren<QLabel *>())
			if (!label->isHidden())
				shown << label->text();
		return shown;
	}

	// Finds hidden labels too, and gives nullptr when no label has the text.
	QLabel *label(const QString &word) const
	{
		for (QLabel *label : popup->findChildren<QLabel *>())
			if (label->text() == word)
				return label;
		return nullptr;
	}

	// Sends the event directly, so the result does not hang on the window system giving the window
	// focus.
	void focusIn()
	{
		QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
		QCoreApplication::sendEvent(edit, &in);
	}

	QApplication &app = vto::test::app();
	QWidget window;
	QLineEdit *edit = nullptr;
	VTOCompleter *completer = nullptr;
	// A QPointer turns null when the popup is deleted, which the last test relies on.
	QPointer<VTOCompleterPopupList> popup;
};

TEST_F(CompleterPopupTest, ShowsTheWordsHoldingTheTypedTextCaseSensitively)
{
	attach({"Red", "Green", "Blue"});
	struct Case {
		const char *typed;
		QStringList shown;
	};
	// "R" is only in Red, and "r" only in Green, because Red has a capital; "e" is in all three
	// words. "x" matches nothing, which must close the popup rather than show an empty one.
	for (const Case &c :
	     {Case{"R", {"Red"}}, Case{"r", {"Green"}}, Case{"e", {"Red", "Green", "Blue"}}, Case{"x", {}}}) {
		// Without this the letters of the cases would pile up in the edit, "R" then "Rr".
		edit->clear();
		QTest::keyClicks(edit, c.typed);
		EXPECT_EQ(popup->isVisible(), !c.shown.isEmpty()) << c.typed;
		if (!c.shown.isEmpty()) {
			EXPECT_EQ(shownWords(), c.shown) << c.typed;
		}
	}
}

TEST_F(CompleterPopupTest, AnEmptyEditThatGetsFocusListsEveryWordFiveRowsInView)
{
	const QStringList words = {"%CCYY", "%YY", "%MM", "%DD", "%hh", "%mm", "%ss", "%%"};
	attach(words);
	focusIn();
	ASSERT_TRUE(popup->isVisible());
	EXPECT_EQ(shownWords(), words);
	// As wide as the edit, and 5 rows of 40 plus 5 pixels, 205, although there are eight words.
	EXPECT_EQ(popup->size(), QSize(300, 205));
	// The popup is a window of its own, so its place is in global coordinates: its top left corner
	// meets the edit's bottom left one.
	EXPECT_EQ(popup->pos(), edit->mapToGlobal(QPoint(0, edit->height())));
	EXPECT_EQ(edit->property("focusState").toString(), "FocusIn");
	EXPECT_EQ(label("%CCYY")->height(), 40);

	// Two matches: no scrolling, two rows.
	popup->hide();
	// A capital Y is in "%CCYY" and "%YY" only, so the height is 2 * 40 + 5 = 85.
	QTest::keyClicks(edit, "Y");
	EXPECT_EQ(popup->size(), QSize(300, 2 * 40 + 5));

	// A click on the edit shows the list again once it is closed.
	popup->hide();
	edit->clear();
	QTest::mouseClick(edit, Qt::LeftButton);
	EXPECT_TRUE(popup->isVisible());
	EXPECT_EQ(shownWords().size(), 8);
}

TEST_F(CompleterPopupTest, ChoosingAWordSetsItWithoutTheEditsSignalsAndOnlyWhenItDiffers)
{
	attach({"Red", "Green", "Blue"});
	// The spies separate the completer's own signal, which must come once, from the edit's two,
	// which must stay silent while the word is set.
	QSignalSpy activated(completer, &VTOCompleter::activated);
	QSignalSpy edited(edit, &QLineEdit::textEdited);
	QSignalSpy changed(edit, &QLineEdit::textChanged);

	focusIn();
	ASSERT_TRUE(popup->isVisible());
	QTest::mouseClick(label("Green"), Qt::LeftButton);
	EXPECT_EQ(edit->text(), "Green");
	EXPECT_FALSE(popup->isVisible());
	ASSERT_EQ(activated.size(), 1);
	EXPECT_EQ(activated.first().first().toString(), "Green");
	EXPECT_TRUE(edited.isEmpty());
	EXPECT_TRUE(changed.isEmpty());
	// Blocking must end with the choice, or later typing would no longer reach the completer.
	EXPECT_FALSE(edit->signalsBlocked());

	// The word the edit already holds.
	popup->showPopup(QString());
	// The edit still holds "Green", so choosing it again must leave the count at one.
	QTest::mouseClick(label("Green"), Qt::LeftButton);
	EXPECT_EQ(activated.size(), 1);
}

TEST_F(CompleterPopupTest, KeysTypedWhileItIsOpenReachTheEditAndFilterAgain)
{
	attach({"Red", "Green", "Blue"});
	focusIn();
	ASSERT_TRUE(popup->isVisible());
	// The key goes to the popup, as it does while an open popup holds the keyboard, and has to be
	// passed on to the edit.
	QTest::keyClick(popup.data(), 'B');
	EXPECT_EQ(edit->text(), "B");
	EXPECT_EQ(shownWords(), QStringList{"Blue"});
	// No word holds "Bz", so the forwarded key also closes the list.
	QTest::keyClick(popup.data(), 'z');
	EXPECT_EQ(edit->text(), "Bz");
	EXPECT_FALSE(popup->isVisible());
}

TEST_F(CompleterPopupTest, TheEditKeepsItsFocusLookWhileTheListIsOpen)
{
	attach({"Red"});
	focusIn();
	ASSERT_TRUE(popup->isVisible());
	QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
	QCoreApplication::sendEvent(edit, &out);
	EXPECT_EQ(edit->property("focusState").toString(), "FocusIn");

	popup->hide();
	// The same event again, now with the list closed: only the popup's state decides whether the
	// look changes.
	QCoreApplication::sendEvent(edit, &out);
	EXPECT_EQ(edit->property("focusState").toString(), "FocusOut");
}

TEST_F(CompleterPopupTest, GoesWithItsLineEdit)
{
	attach({"Red"});
	QPointer<VTOCompleter> held = completer;
	// Deleting the edit takes it out of the window's children, so the window does not delete it a
	// second time. The completer and the popup have to go with it.
	delete edit;
	EXPECT_FALSE(held);
	EXPECT_FALSE(popup);
}

} // namespace
