// The host-channel question of the shopping-live dialog under Xvfb: its
// answers from exec, closes not from its buttons ignored, its look and
// shipped texts.

#include "VTOPlatformApi/torvu-shopping-live/VTOShoppingHostChannel.h"
#include "shipped-texts.hpp"

#include <harness/events.h>
#include <harness/test-env.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Each test gets its own fixture, so the texts are loaded and installed anew every time. Dialogs
// are locals of the test bodies, built after SetUp() and gone before TearDown() takes the
// translator out.
class ShoppingHostChannelTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		// A failed assertion here ends SetUp(), and gtest then skips the test body, so no dialog
		// is compared with texts that were not loaded.
		ASSERT_FALSE(texts.isEmpty());
		QCoreApplication::installTranslator(&texts);
	}
	void TearDown() override
	{
		QCoreApplication::removeTranslator(&texts);
		vto::test::drainEvents();
	}

	vto::test::ShippedTexts texts;
};

TEST_F(ShoppingHostChannelTest, OnlyItsButtonsAnswer)
{
	struct Case {
		const char *name;
		bool agree;
		int result;
	};
	const Case cases[] = {
		{"Agree", true, QDialog::Accepted},
		{"Decline", false, QDialog::Rejected},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A new dialog for each case, so no result or visibility is carried over from the one
		// before.
		VTOShoppingHostChannel dialog;
		bool stayedOpen = false;
		// exec() blocks, so the steps are queued first and run inside its event loop. With the
		// dialog as context, the timer cannot fire once the dialog is gone.
		QTimer::singleShot(0, &dialog, [&] {
			ASSERT_TRUE(vto::test::waitUntil([&] { return dialog.isVisible(); }, 5s));
			// The window manager's close (Alt+F4 among them) and Escape leave the question open.
			dialog.close();
			// QDialog by default answers Escape with reject(). sendEvent() delivers the key at
			// once and directly to the dialog, whichever window has the focus.
			QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
			QCoreApplication::sendEvent(&dialog, &escape);
			vto::test::drainEvents();
			// Read before the click, which closes the dialog. For Decline this is the only proof:
			// a dialog closed by Escape would return Rejected as well.
			stayedOpen = dialog.isVisible();
			(c.agree ? dialog.agreeButton() : dialog.declineButton())->click();
		});
		EXPECT_EQ(dialog.exec(), c.result);
		EXPECT_TRUE(stayedOpen);
		EXPECT_FALSE(dialog.isVisible());
	}
}

TEST_F(ShoppingHostChannelTest, ItShowsTheShippedTextsAtItsFixedSize)
{
	VTOShoppingHostChannel dialog;
	dialog.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return dialog.isVisible(); }, 5s));
	EXPECT_EQ(dialog.size(), QSize(410, 273));
	EXPECT_FALSE(dialog.isResizeEnabled());
	EXPECT_EQ(dialog.windowTitle(), texts.texts.value("Alert.Title"));
	const QString title = texts.texts.value("torvushopping.liveinfo.host.channel.title");
	// Without this, a key missing from the shipped texts would be compared as an empty title.
	ASSERT_FALSE(title.isEmpty());
	EXPECT_EQ(dialog.titleLabel()->text(), QString("<p style=\"line-height:20px\">%1<p>").arg(title));
	EXPECT_TRUE(dialog.contentLabel()->text().startsWith("<p style=\"line-height:18px\">"));
	// Without wrapping, a line of the content ends only at a break in its text, so its height does
	// not depend on the width.
	EXPECT_FALSE(dialog.contentLabel()->wordWrap());
	EXPECT_EQ(dialog.agreeButton()->text(), texts.texts.value("torvushopping.liveinfo.rhythmicit.accept.title"));
	EXPECT_EQ(dialog.declineButton()->text(), texts.texts.value("torvushopping.liveinfo.rhythmicit.decline.title"));
	for (QPushButton *button : {dialog.agreeButton(), dialog.declineButton()})
		EXPECT_EQ(button->size(), QSize(140, 40));
	// 40 px is two lines at the title's line height of 20 px; the content's 54 px is three lines
	// at 18 px.
	EXPECT_EQ(dialog.titleLabel()->height(), 40);
	EXPECT_EQ(dialog.contentLabel()->height(), 54);
	dialog.agreeButton()->click();
}

TEST_F(ShoppingHostChannelTest, LineBreaksOfATextBecomeBreaksInItsParagraph)
{
	struct Case {
		QString text;
		int lineHeight;
		QString html;
	};
	// Each newline becomes one break, a trailing one too: "First\nSecond\n" has two newlines and
	// gives two breaks. The line height goes into the style as px.
	const Case cases[] = {
		{"One line", 20, "<p style=\"line-height:20px\">One line<p>"},
		{"First\nSecond\n", 18, "<p style=\"line-height:18px\">First<br/>Second<br/><p>"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(VTOShoppingHostChannel::formatLineHeight(c.text, c.lineHeight), c.html);
}

} // namespace
