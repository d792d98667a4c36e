// The main window's properties dialog: one at a time.

#include "window-basic-main.hpp"

#include "source-tree.hpp"
#include "studio-window.hpp"
#include "window-basic-properties.hpp"

// Closes the current dialog before opening another and gives up if the user keeps it. Each dialog
// deletes itself on close, and propertiesWindow is tested again after close() for that reason.
void OBSBasic::CreatePropertiesWindow(obs_source_t *source, unsigned int flag)
{
	if (!source)
		return;
	if (propertiesWindow) {
		propertiesWindow->close();
		// The user kept it open (Cancel in the save question).
		if (propertiesWindow && propertiesWindow->isVisible())
			return;
	}
	SetAudioVisualizerDefaultSource(source, flag);
	QWidget *dialog = makePropertiesWindow(source, flag);
	dialog->setAttribute(Qt::WA_DeleteOnClose, true);
	propertiesWindow = dialog;
	dialog->show();
}

// A factory registered in studio_dialogs() takes precedence; the built-in dialog is the fallback.
QWidget *OBSBasic::makePropertiesWindow(obs_source_t *source, unsigned int flag)
{
	if (const auto &make = studio_dialogs().properties)
		return make(this, source, flag);
	return new OBSBasicProperties(this, OBSSource(source));
}

void OBSBasic::ClosePropertiesWindowFor(obs_source_t *source)
{
	// The cast yields null when no dialog is open or it is of another class, and then nothing is
	// closed.
	auto *dialog = qobject_cast<OBSBasicProperties *>(propertiesWindow.data());
	if (dialog && source && dialog->GetSource().Get() == source)
		dialog->close();
}

void OBSBasic::OpenProperties()
{
	SourceTree *tree = SourceList();
	if (!tree)
		return;
	// With several items selected, only the first in list order gets a dialog.
	for (const OBSSceneItem &item : tree->ItemList()) {
		if (tree->IsItemSelected(item)) {
			CreatePropertiesWindow(obs_sceneitem_get_source(item), 1);
			return;
		}
	}
}
