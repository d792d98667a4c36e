// Clearing the scene data forgets every edit recorded against it.

#include "window-basic-main.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QAction>

#include <string>
#include <vector>

namespace {

// The clear walks the engine's scenes and sources, so libobs must run; it
// still wants the X server for its hotkeys.
class UndoStackClearTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		started = true;
	}
	void TearDown() override
	{
		if (started)
			vto::test::shutdownEngine();
	}

	bool started = false;
};

TEST_F(UndoStackClearTest, ClearingTheSceneDataEmptiesBothSides)
{
	OBSBasic window;
	auto *undoAction = window.findChild<QAction *>("actionMainUndo");
	auto *redoAction = window.findChild<QAction *>("actionMainRedo");
	ASSERT_TRUE(undoAction && redoAction);

	std::vector<std::string> calls;
	auto record = [&](const char *kind) {
		return [&calls, kind](const std::string &data) {
			calls.push_back(std::string(kind) + "(" + data + ")");
		};
	};
	window.UndoStack().add_action("Add", record("undo"), record("redo"), "a0", "a1");
	window.UndoStack().add_action("Move", record("undo"), record("redo"), "m0", "m1", true);
	undoAction->trigger();
	ASSERT_TRUE(redoAction->isEnabled());
	calls.clear();

	window.ClearSceneData();
	EXPECT_FALSE(undoAction->isEnabled());
	EXPECT_FALSE(redoAction->isEnabled());
	EXPECT_EQ(undoAction->text().toStdString(), "Undo.Undo");
	EXPECT_EQ(redoAction->text().toStdString(), "Undo.Redo");

	window.UndoStack().undo();
	window.UndoStack().redo();
	EXPECT_TRUE(calls.empty());
	// Nor does a new repeat join an edit made before the clear.
	window.UndoStack().add_action("Move", record("undo"), record("redo"), "n0", "n1", true);
	window.UndoStack().undo();
	window.UndoStack().undo();
	EXPECT_EQ(calls, std::vector<std::string>{"undo(n0)"});
}

} // namespace
