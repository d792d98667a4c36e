#include "main/main-window-services.hpp"

#include <harness/test-env.h>

#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(EmailAddress, AcceptsOnlyWholeAsciiAddresses)
{
	struct Case {
		const char *text;
		bool valid;
	};
	const Case cases[] = {
		{"user@example.com", true},
		{"first.last@mail.example.co", true},
		{"a!#$%&'*+/=?^_`{|}~-b@x-y.org", true},
		{"back\\slash@example.com", true},
		{"user@example.museum", true},
		{"user@example.c", false},
		{"user@example.abcdefg", true},
		{"a@example.photography", true},
		{"user@example.c0m", false},
		{"user@localhost", false},
		{".user@example.com", false},
		{"us..er@example.com", false},
		{"user.@example.com", false},
		{" user@example.com", false},
		{"user@example.com ", false},
		{"us er@example.com", false},
		{"user@@example.com", false},
		{"us\xc3\xa9r@example.com", false},
		{"user@ex_ample.com", false},
		{"", false},
	};
	for (const Case &c : cases)
		EXPECT_EQ(is_valid_email(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(Password, NeedsLengthDigitLetterAndSymbol)
{
	struct Case {
		const char *text;
		bool valid;
	};
	const Case cases[] = {
		{"abcd123!", true},
		{"abc123!", false},  // seven characters
		{"abcdefg!", false}, // no digit
		{"1234567!", false}, // no letter
		{"1234567,", false}, // a comma is a symbol, not a letter
		{"12345,,,", false},
		{"1234567a,", true},
		{"abcd1234", false}, // no symbol
		{"abcd123`", true},
		{"abcd123\\", true},
		{"abcdefghijklmnopqrstuvwxyz123!", true}, // longer than 20 still matches
		{"aB3!", false},
		{"abcdefghijklmnopqrstuvwxyzABC", false}, // 29 letters alone
		{"", false},
	};
	for (const Case &c : cases)
		EXPECT_EQ(is_valid_password(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(ParentDialog, AcceptsTheNearestDialogOnlyWhenOk)
{
	vto::test::app();
	QDialog outer;
	auto *inner = new QDialog(&outer);
	auto *holder = new QWidget(inner);
	auto *child = new QWidget(holder);
	QSignalSpy outerDone(&outer, &QDialog::finished);
	QSignalSpy innerDone(inner, &QDialog::finished);

	accept_parent_dialog(child, false);
	EXPECT_EQ(innerDone.count(), 0);
	accept_parent_dialog(child, true);
	ASSERT_EQ(innerDone.count(), 1);
	EXPECT_EQ(innerDone.at(0).at(0).toInt(), 1);
	EXPECT_EQ(outerDone.count(), 0);

	QWidget orphan;
	accept_parent_dialog(&orphan, true); // no parent: nothing to end
	accept_parent_dialog(nullptr, true);
}

TEST(StackedPage, FindsPagesByNameAtAnyDepth)
{
	vto::test::app();
	QStackedWidget stack;
	auto *first = new QWidget;
	first->setObjectName("LoginBackgroundView");
	auto *second = new QWidget;
	second->setObjectName("LoginWithEmailView");
	auto *nested = new QLabel(second);
	nested->setObjectName("deep");
	stack.addWidget(first);
	stack.addWidget(second);

	EXPECT_EQ(set_current_stacked_page(&stack, "LoginWithEmailView"), second);
	EXPECT_EQ(stack.currentWidget(), second);
	EXPECT_EQ(set_current_stacked_page(&stack, "LoginBackgroundView"), first);
	EXPECT_EQ(stack.currentWidget(), first);
	EXPECT_EQ(set_current_stacked_page(&stack, "deep"), nested);
	EXPECT_EQ(set_current_stacked_page(&stack, "missing"), nullptr);
	EXPECT_EQ(stack.currentWidget(), first);
	EXPECT_EQ(set_current_stacked_page(nullptr, "LoginWithEmailView"), nullptr);

	EXPECT_EQ(find_child_widget(&stack, "deep"), nested);
	EXPECT_EQ(find_child_widget(&stack, "missing"), nullptr);
	EXPECT_EQ(find_child_widget(nullptr, "deep"), nullptr);
}

TEST(Repolish, APropertyRuleTakesEffectAfterTheRepolish)
{
	vto::test::app();
	QWidget holder;
	holder.setStyleSheet("QLabel { color: #0000ff; } QLabel[alert=\"true\"] { color: #ff0000; }");
	auto *label = new QLabel("x", &holder);
	holder.ensurePolished();
	label->ensurePolished();
	ASSERT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
	label->setProperty("alert", true);
	EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255)) << "not yet";
	repolish_widget(label);
	EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
	repolish_widget(nullptr);
}

} // namespace
