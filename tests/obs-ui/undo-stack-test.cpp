// The main window's undo history, driven as the editing code drives it, seen
// through the callbacks it runs and the form's Undo and Redo actions.

#include "install-tree.hpp"
#include "obs-app.hpp"
#include "window-basic-main.hpp"

#include <harness/test-env.h>
#include <libbasekit/basekit-testing.h>

#include <gtest/gtest.h>

#include <QAction>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using obsui_test::obsApp;

namespace {

class UndoStackTest : public testing::Test {
protected:
	void SetUp() override
	{
		tree.writeLocale("en-US.ini", "Undo.Undo=\"Nothing to take back\"\n"
					      "Undo.Redo=\"Nothing to do again\"\n"
					      "Undo.Item.Undo=\"Take back %1\"\n"
					      "Undo.Item.Redo=\"Do %1 again\"\n");
		vto_set_system_locale_name_for_testing("en_US");
		ASSERT_TRUE(obsApp().InitLocale());
		window = std::make_unique<OBSBasic>();
		undoAction = window->findChild<QAction *>("actionMainUndo");
		redoAction = window->findChild<QAction *>("actionMainRedo");
		ASSERT_TRUE(undoAction && redoAction);
	}
	void TearDown() override
	{
		window.reset();
		vto_set_system_locale_name_for_testing(QString());
	}

	undo_stack &stack() { return window->UndoStack(); }

	// One letter an operation; "+N:u>r" adds a plain edit named N with undo
	// data u and redo data r, "~N:u>r" a repeatable one. "i" makes the next
	// undo callback ask to keep its entry; "x" ends the repeat window as its
	// timer does.
	void run(const std::string &steps)
	{
		std::istringstream in(steps);
		std::string step;
		while (in >> step) {
			switch (step[0]) {
			case '+':
			case '~': {
				const size_t colon = step.find(':'), arrow = step.find('>');
				const QString name = QString::fromStdString(step.substr(1, colon - 1));
				stack().add_action(name, record("undo"), record("redo"),
						   step.substr(colon + 1, arrow - colon - 1), step.substr(arrow + 1),
						   step[0] == '~');
				break;
			}
			case 'u':
				stack().undo();
				break;
			case 'r':
				stack().redo();
				break;
			case 's':
				stack().suspend();
				break;
			case 'R':
				stack().resume();
				break;
			case 'd':
				stack().disable();
				break;
			case 'e':
				stack().enable();
				break;
			case 'c':
				stack().clear();
				break;
			case 'x':
				stack().reset_repeatable_state();
				break;
			case 'i':
				keepNextUndo = true;
				break;
			default:
				ADD_FAILURE() << "unknown step " << step;
			}
		}
	}

	undo_redo_callback record(const char *kind)
	{
		const std::string what = kind;
		return [this, what](const std::string &data) {
			calls.push_back(what + "(" + data + ")");
			if (what == "undo" && keepNextUndo) {
				keepNextUndo = false;
				stack().set_ignore_undo(true);
			}
		};
	}

	static std::string describe(const QAction *action)
	{
		return (action->isEnabled() ? "on " : "off ") + action->text().toStdString();
	}

	std::string joinedCalls() const
	{
		std::string joined;
		for (const std::string &call : calls)
			joined += (joined.empty() ? "" : " ") + call;
		return joined;
	}

	obsui_test::InstallTree tree;
	std::unique_ptr<OBSBasic> window;
	QAction *undoAction = nullptr;
	QAction *redoAction = nullptr;
	std::vector<std::string> calls;
	bool keepNextUndo = false;
};

TEST_F(UndoStackTest, CallSequences)
{
	const struct {
		const char *what;
		const char *steps;
		const char *calls;
		const char *undo;
		const char *redo;
	} cases[] = {
		{"one edit", "+A:a0>a1", "", "on Take back A", "off Nothing to do again"},
		{"undo then redo", "+A:a0>a1 u r", "undo(a0) redo(a1)", "on Take back A", "off Nothing to do again"},
		{"texts name the next entry", "+A:a0>a1 +B:b0>b1 u u r", "undo(b0) undo(a0) redo(a1)", "on Take back A",
		 "on Do B again"},
		{"undoing the last entry", "+A:a0>a1 u", "undo(a0)", "off Nothing to take back", "on Do A again"},
		{"repeats inside the window merge: first undo, last redo", "~A:a0>a1 ~A:a1>a2 ~A:a2>a3 u r u",
		 "undo(a0) redo(a3) undo(a0)", "off Nothing to take back", "on Do A again"},
		{"repeats outside the window stay apart", "~A:a0>a1 x ~A:a1>a2 u u", "undo(a1) undo(a0)",
		 "off Nothing to take back", "on Do A again"},
		{"other names never merge", "~A:a0>a1 ~B:b0>b1 u u", "undo(b0) undo(a0)", "off Nothing to take back",
		 "on Do A again"},
		{"a plain edit never merges", "+A:a0>a1 +A:b0>b1 u u", "undo(b0) undo(a0)", "off Nothing to take back",
		 "on Do A again"},
		{"a repeat after a plain edit starts its own entry", "+A:a0>a1 ~A:b0>b1 u u", "undo(b0) undo(a0)",
		 "off Nothing to take back", "on Do A again"},
		{"a plain edit after a repeat starts its own entry", "~A:a0>a1 +A:b0>b1 u u", "undo(b0) undo(a0)",
		 "off Nothing to take back", "on Do A again"},
		{"a repeat right after undo does not merge", "~A:a0>a1 ~B:b0>b1 u ~A:c0>c1 u u",
		 "undo(b0) undo(c0) undo(a0)", "off Nothing to take back", "on Do A again"},
		{"a repeat right after redo does not merge", "~A:a0>a1 u r ~A:c0>c1 u u",
		 "undo(a0) redo(a1) undo(c0) undo(a0)", "off Nothing to take back", "on Do A again"},
		{"a new edit empties the redo side", "+A:a0>a1 u +B:b0>b1 r", "undo(a0)", "on Take back B",
		 "off Nothing to do again"},
		{"suspended twice, resumed once: still off", "+A:a0>a1 s s R +B:b0>b1 u", "", "off Take back A",
		 "off Nothing to do again"},
		{"the second resume restores", "+A:a0>a1 s s R +B:b0>b1 R u", "undo(a0)", "off Nothing to take back",
		 "on Do A again"},
		{"resume restores redo only with something to redo", "+A:a0>a1 +B:b0>b1 u s R", "undo(b0)",
		 "on Take back A", "on Do B again"},
		{"disabled while suspended: resume leaves it off", "+A:a0>a1 s d R u", "", "off Take back A",
		 "off Nothing to do again"},
		{"enable then restores", "+A:a0>a1 s d R e u", "undo(a0)", "off Nothing to take back", "on Do A again"},
		{"disabled: nothing recorded, undone or redone", "+A:a0>a1 u d r +B:b0>b1 e r", "undo(a0) redo(a1)",
		 "on Take back A", "off Nothing to do again"},
		{"a stray resume counts as suspended", "+A:a0>a1 R +B:b0>b1 u", "", "on Take back A",
		 "off Nothing to do again"},
		{"the matching suspend ends it quietly", "+A:a0>a1 R s u", "undo(a0)", "off Nothing to take back",
		 "on Do A again"},
		{"clear then suspend and resume: undo on, does nothing", "+A:a0>a1 c s R u", "",
		 "on Nothing to take back", "off Nothing to do again"},
		{"clear ends the repeat window", "~A:a0>a1 c ~A:b0>b1 ~A:b1>b2 u", "undo(b0)",
		 "off Nothing to take back", "on Do A again"},
		{"kept entry: undone once, left on top", "+A:a0>a1 i u", "undo(a0)", "on Take back A",
		 "off Nothing to do again"},
		{"kept entry: the next undo moves it", "+A:a0>a1 i u u", "undo(a0) undo(a0)",
		 "off Nothing to take back", "on Do A again"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		window = std::make_unique<OBSBasic>();
		undoAction = window->findChild<QAction *>("actionMainUndo");
		redoAction = window->findChild<QAction *>("actionMainRedo");
		calls.clear();
		keepNextUndo = false;

		run(c.steps);
		EXPECT_EQ(joinedCalls(), c.calls);
		EXPECT_EQ(describe(undoAction), c.undo);
		EXPECT_EQ(describe(redoAction), c.redo);
	}
}

TEST_F(UndoStackTest, TheOldestEntryGoesWhenTheLimitIsPassed)
{
	const int total = static_cast<int>(undo_stack::max_entries) + 1;
	ASSERT_EQ(total, 5001);
	for (int i = 0; i < total; ++i)
		stack().add_action(QString("edit %1").arg(i), record("undo"), record("redo"), std::to_string(i), "");

	for (int i = 0; i < total; ++i)
		stack().undo();
	ASSERT_EQ(calls.size(), 5000u);
	EXPECT_EQ(calls.front(), "undo(5000)");
	EXPECT_EQ(calls.back(), "undo(1)") << "entry 0 should have been dropped";
	EXPECT_FALSE(undoAction->isEnabled());
}

TEST_F(UndoStackTest, TheRepeatWindowClosesOnItsOwn)
{
	stack().set_repeat_window(20ms);
	stack().add_action("Move", record("undo"), record("redo"), "p0", "p1", true);
	EXPECT_TRUE(stack().in_repeat_window());
	ASSERT_TRUE(vto::test::waitUntil([&] { return !stack().in_repeat_window(); }, 5s));

	stack().add_action("Move", record("undo"), record("redo"), "p1", "p2", true);
	stack().undo();
	stack().undo();
	EXPECT_EQ(joinedCalls(), "undo(p1) undo(p0)");
}

TEST_F(UndoStackTest, TheFormsActionsRunIt)
{
	stack().add_action("Rename", record("undo"), record("redo"), "old", "new");
	undoAction->trigger();
	redoAction->trigger();
	EXPECT_EQ(joinedCalls(), "undo(old) redo(new)");
}

} // namespace
