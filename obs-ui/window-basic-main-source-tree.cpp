// What the sources list asks of the main window.

#include "window-basic-main.hpp"

#include "locale.hpp"
#include "message-boxes.hpp"
#include "source-icon-keys.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"
#include "source-type-names.hpp"
#include "studio-window.hpp"
#include "window-basic-preview.hpp"
#include "window-basic-source-select.hpp"

#include <host-api/analog.h>
#include <libbasekit/basekit.h>

#include <libobs-vto/vertical-canvas.h>

#include <QTimer>

OBSBasicPreview *OBSBasic::VerticalDisplay() const
{
	return verticalDisplay.data();
}

void OBSBasic::RefreshEditMenu()
{
	UpdateEditMenu();
}

// The 0 marks an existing source; AddSource passes 1 for one it has just made.
void OBSBasic::OpenSourceProperties(obs_source_t *source, bool fromContextBar)
{
	(void)fromContextBar;
	CreatePropertiesWindow(source, 0);
}

void OBSBasic::AddSource(const char *id)
{
	if (!id || !*id)
		return;
	// True means the sticker picker has taken this id over, so the select dialog must not open as
	// well.
	if (showStickerPickerForSourceId(id))
		return;

	OBSSource created;
	if (OBSBasicSourceSelect::Run(this, id, &created) == QDialog::Accepted) {
		OnSourceCreated(id);
		vto_send_analog(ANALOG_SOURCE, {{QStringLiteral("sourceType"), source_icon_type_name(id)},
						{QStringLiteral("item"), QString()},
						{QStringLiteral("detail"), QString()}});
	}

	// Whatever the dialog returned, a source it made is new and gets its properties.
	if (!created || strcmp(id, "group") == 0 || !obs_source_configurable(created))
		return;
	// Some source types declare through this flag that their properties must not open by
	// themselves after creation.
	if (obs_source_get_output_flags(created) & OBS_SOURCE_CAP_DONT_SHOW_PROPERTIES)
		return;
	CreatePropertiesWindow(created, 1);
}

void OBSBasic::on_actionAddSource_triggered()
{
	// The studio's picker, whichever window asks.
	const auto &choose = studio_dialogs().chooseSourceType;
	const QString id = choose ? choose(this) : QString();
	// The application may have begun to exit while the picker was open, so this is asked after it
	// returns. The id is empty when no picker is installed or nothing was chosen.
	if (vto_get_app_exiting() || id.isEmpty())
		return;
	// The temporary UTF-8 array lives until the end of this statement, so the pointer stays valid
	// for the whole of AddSource, dialogs included.
	AddSource(id.toUtf8().constData());
}

bool OBSBasic::QueryRemoveSource(const QList<OBSSceneItem> &items)
{
	if (items.isEmpty())
		return false;
	QString text;
	// One item is asked about by its source's name, several by their number: three items put 3
	// into the text.
	if (items.size() == 1)
		text = lookup_text("ConfirmRemove.Text")
			       .arg(QString::fromUtf8(obs_source_get_name(obs_sceneitem_get_source(items.front()))));
	else
		text = lookup_text("ConfirmRemove.TextMultiple").arg(items.size());
	return message_box_question(this, lookup_text("ConfirmRemove.Title"), text) == QMessageBox::Yes;
}
