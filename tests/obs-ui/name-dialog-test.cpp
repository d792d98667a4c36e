// Asking the user for a name: the limit, what is kept of the answer, and the
// proposal the user types over.

#include "common/VTONameDialog.h"
#include "frontend-resources.hpp"
#include "install-tree.hpp"
#include "obs-app.hpp"

#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTODialogButtonBox.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>

using obsui_test::obsApp;

namespace {

// Runs `answer` with the dialog once its modal loop runs.
bool askWith(std::string &name, const QString &proposal, int maxLength,
	     const std::function<void(VTONameDialog &)> &answer)
{
	bool answered = false;
	// Queued before ask_for_name because that call does not return until the dialog closes; the
	// dialog's own event loop delivers the lambda.
	QMetaObject::invokeMethod(
		&obsApp(),
		[&] {
			// Without a dialog, `answered` stays false and the check after the call fails as well.
			auto *dialog = qobject_cast<VTONameDialog *>(QApplication::activeModalWidget());
			if (!dialog) {
				ADD_FAILURE() << "no name dialog open";
				return;
			}
			answered = true;
			answer(*dialog);
		},
		Qt::QueuedConnection);
	const bool accepted = ask_for_name(nullptr, "Scene name", "Name the scene", name, proposal, maxLength);
	EXPECT_TRUE(answered);
	return accepted;
}

void typeAndConfirm(VTONameDialog &dialog, const QString &text)
{
	// QLineEdit cuts text set this way to its maxLength, so a long text ends up at exactly the
	// limit.
	dialog.userText->setText(text);
	dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
}

class NameDialogTest : public testing::Test {
protected:
	// Qt widgets need an application object, so it is asked for before a case builds a dialog.
	void SetUp() override { obsApp(); }
};

TEST_F(NameDialogTest, TheLengthAllowedStaysWithinOneAndAHundred)
{
	// Values below 1 become 1 and values above 100 become 100: -5 gives 1, 170 gives 100. The rows
	// 1 and 100 hold the two edges.
	const struct {
		int given;
		int allowed;
	} cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {100, 100}, {170, 100}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.given);
		std::string name;
		// No row expects -1, so a lambda that did not run cannot pass for a limit.
		int allowed = -1;
		const bool accepted = askWith(name, "", c.given, [&](VTONameDialog &dialog) {
			allowed = dialog.userText->maxLength();
			// 200 characters exceed the largest limit, so the returned name's length equals the
			// limit: 2 for the row {2, 2}.
			typeAndConfirm(dialog, QString(200, 'x'));
		});
		EXPECT_TRUE(accepted);
		EXPECT_EQ(allowed, c.allowed);
		EXPECT_EQ(name, std::string(c.allowed, 'x'));
	}
}

TEST_F(NameDialogTest, OnlySpacesAndTabsAtTheEndsGo)
{
	// Blank input is still accepted and gives an empty name. Inner tabs and double spaces stay,
	// and the last row fails for a trim that takes every Unicode space.
	const struct {
		QString typed;
		std::string name;
	} cases[] = {
		{"  Main scene\t", "Main scene"},
		{"\t a  b \t ", "a  b"},
		{"inner\ttab", "inner\ttab"},
		{"  ", ""},
		{"\t", ""},
		{QString::fromUtf8("  K\xc3\xa4mera "), "K\xc3\xa4mera"},
		{QString::fromUtf8("\xe3\x80\x80wide\xe3\x80\x80"), "\xe3\x80\x80wide\xe3\x80\x80"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.typed.toStdString());
		// Differs from every expected name, so the rows that expect an empty one show that the
		// name was really overwritten.
		std::string name = "before";
		EXPECT_TRUE(askWith(name, "proposal", 100, [&](VTONameDialog &d) { typeAndConfirm(d, c.typed); }));
		EXPECT_EQ(name, c.name);
	}
}

TEST_F(NameDialogTest, CancelLeavesTheName)
{
	std::string name = "kept";
	const bool accepted = askWith(name, "proposal", 100, [](VTONameDialog &dialog) {
		// The edit is changed before Cancel; otherwise a dialog that wrote its text back on Cancel
		// might go unnoticed.
		dialog.userText->setText("changed");
		dialog.buttonBox->button(QDialogButtonBox::Cancel)->click();
	});
	EXPECT_FALSE(accepted);
	EXPECT_EQ(name, "kept");
}

TEST_F(NameDialogTest, TheProposalIsSelectedSoTypingReplacesIt)
{
	std::string name;
	QString selected, title, prompt;
	// Starts as the wrong answer, so the check passes only if the lambda has read the widget.
	bool optionShown = true;
	const bool accepted = askWith(name, "Scene 2", 100, [&](VTONameDialog &dialog) {
		// Read before typing, since the first key replaces the selected text. The values are
		// copied out because the dialog is only reachable while ask_for_name runs.
		selected = dialog.userText->selectedText();
		title = dialog.windowTitle();
		prompt = dialog.titleLabel->text();
		optionShown = dialog.optionWidget->isVisible();
		QTest::keyClicks(dialog.userText, "Studio");
		QTest::keyClick(dialog.userText, Qt::Key_Return);
		// Return may already have confirmed the dialog; OK is clicked only if it is still open.
		if (dialog.isVisible())
			dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
	});
	EXPECT_TRUE(accepted);
	EXPECT_EQ(selected, "Scene 2");
	EXPECT_EQ(name, "Studio");
	EXPECT_EQ(title, "Scene name");
	EXPECT_EQ(prompt, "Name the scene");
	EXPECT_FALSE(optionShown);
}

TEST_F(NameDialogTest, TheEditShowsWhetherItIsBeingEdited)
{
	// Must come before the dialog is built, so that the resources are there when its style sheet
	// is loaded.
	vto_init_frontend_resources();
	VTONameDialog dialog;
	EXPECT_TRUE(dialog.styleSheet().contains("QLineEdit#userText[status=\"editing\"]"))
		<< "the dialog's style sheet is missing";
	EXPECT_EQ(dialog.buttonBox->button(QDialogButtonBox::Ok)->objectName(), "Ok");
	EXPECT_EQ(dialog.buttonBox->button(QDialogButtonBox::Cancel)->objectName(), "Cancel");
	EXPECT_FALSE(dialog.isResizeEnabled());

	dialog.show();
	// A widget gets keyboard focus only in an active window, so the status is read after
	// activation.
	ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
	EXPECT_EQ(dialog.userText->property("status").toString(), "editing") << "focus goes to the edit";
	dialog.buttonBox->button(QDialogButtonBox::Cancel)->setFocus();
	EXPECT_EQ(dialog.userText->property("status").toString(), "editingFinish");
	// The keys are sent straight to the edit while Cancel keeps the focus, so the text change
	// alone must bring back "editing".
	QTest::keyClicks(dialog.userText, "a");
	EXPECT_EQ(dialog.userText->property("status").toString(), "editing");
}

} // namespace
