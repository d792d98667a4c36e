#pragma once
// The application's configuration and main window for files that only read
// them. Null when the running application is not ours (a plain QApplication,
// as in tests) or has no main window yet.

#include "obs-app.hpp"

inline config_t *global_config()
{
	OBSApp *app = App();
	return app ? app->GlobalConfig() : nullptr;
}

inline OBSBasic *main_window()
{
	OBSApp *app = App();
	return app ? app->GetMainWindow() : nullptr;
}
