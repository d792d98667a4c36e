#include "studio-app.hpp"

#include <atomic>

namespace {
std::atomic<OBSStudioApp *> g_studio{nullptr};
} // namespace

void SetStudioApp(OBSStudioApp *studio)
{
	g_studio.store(studio);
}

OBSStudioApp *StudioApp()
{
	return g_studio.load();
}

QWidget *studio_main_view()
{
	OBSStudioApp *studio = StudioApp();
	return studio ? studio->mainView() : nullptr;
}

QWidget *studio_visible_launch_wizard()
{
	OBSStudioApp *studio = StudioApp();
	return studio ? studio->visibleLaunchWizard() : nullptr;
}

void studio_wake_up_launch_wizard()
{
	if (OBSStudioApp *studio = StudioApp())
		studio->wakeUpLaunchWizard();
}

void studio_keep_restart_arguments(int type, const QStringList &arguments)
{
	if (OBSStudioApp *studio = StudioApp())
		studio->keepRestartArguments(type, arguments);
}

void studio_block_dump_exit()
{
	if (OBSStudioApp *studio = StudioApp())
		studio->blockDumpExit();
}

void studio_block_dump_stop()
{
	if (OBSStudioApp *studio = StudioApp())
		studio->blockDumpStop();
}
