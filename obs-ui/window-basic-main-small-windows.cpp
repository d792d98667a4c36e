// The main window's small windows: About and the source interaction window.

#include "window-basic-main.hpp"

#include "window-basic-about.hpp"
#include "window-basic-interaction.hpp"

// A failed fetch leaves the supporterJson of an earlier one in place; a good one is stored as
// UTF-8.
void OBSBasic::UpdatePatronJson(const QString &text, const QString &error)
{
	if (!error.isEmpty())
		return;
	supporterJson = text.toStdString();
}

void OBSBasic::on_actionShowAbout_triggered()
{
	if (aboutWindow)
		aboutWindow->close();
	auto *about = new OBSAbout(this);
	aboutWindow = about;
	about->show();
	// From here closing the window also deletes it.
	about->setAttribute(Qt::WA_DeleteOnClose, true);
}

void OBSBasic::ShowInteractionWindow(obs_source_t *source)
{
	// close() answers false when the open window refuses to go; it then stays and the new source
	// gets no window.
	if (interactionWindow && !interactionWindow->close())
		return;
	auto *window = new OBSBasicInteraction(this, OBSSource(source));
	interactionWindow = window;
	window->show();
	window->setAttribute(Qt::WA_DeleteOnClose, true);
}
