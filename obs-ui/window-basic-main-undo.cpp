#include "window-basic-main.hpp"

void OBSBasic::on_actionMainUndo_triggered()
{
	undoStack.undo();
}

void OBSBasic::on_actionMainRedo_triggered()
{
	undoStack.redo();
}
