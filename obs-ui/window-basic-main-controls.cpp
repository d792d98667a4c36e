// The requests of the controls panel and the dock actions. The outputs,
// studio mode, settings, scene list and preview editing come with their own
// work; until then each request is logged so that it is not lost silently.

#include "window-basic-main.hpp"

#include "log/log-wrappers.hpp"
#include "obs-app.hpp"
#include "scene-list.hpp"
#include "source-tree.hpp"
#include "window-basic-preview.hpp"
#include "window-basic-stats.hpp"

namespace {

constexpr const char *k_module = "main/main-frame";

} // namespace

void OBSBasic::on_action_Settings_triggered()
{
	// The settings dialog is the controller's; queued, so a menu or a button
	// press returns before the dialog's own event loop starts.
	if (metaObject()->indexOfSlot("onPopupSettingView(QString,QString)") < 0) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "OBSBasic::on_action_Settings_triggered requested; this window opens no settings");
		return;
	}
	QMetaObject::invokeMethod(this, "onPopupSettingView", Qt::QueuedConnection,
				  Q_ARG(QString, QStringLiteral("General")), Q_ARG(QString, QString()));
}

void OBSBasic::EditSceneName()
{
	if (OBSSceneList *list = SceneList())
		if (OBSSceneListItem *current = list->GetCurrentItem())
			current->OnRenameOperation();
}

void OBSBasic::EditSceneItemName()
{
	if (SourceTree *tree = SourceList())
		tree->Edit(GetTopSelectedSourceRow());
}

void OBSBasic::OnScenesItemDoubleClicked()
{
	if (IsPreviewProgramMode() && config_get_bool(App()->GlobalConfig(), "BasicWindow", "TransitionOnDoubleClick"))
		TransitionClicked();
}

OBSSource OBSBasic::GetProgramSource()
{
	if (!IsPreviewProgramMode())
		return nullptr;
	OBSSourceAutoRelease program = programScene.source();
	return program.Get();
}

void OBSBasic::ResetStatsHotkey()
{
	for (OBSBasicStats *stats : findChildren<OBSBasicStats *>())
		stats->Reset();
}
