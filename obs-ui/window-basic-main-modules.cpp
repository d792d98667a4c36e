#include "window-basic-main.hpp"

#include "log/log-wrappers.hpp"
#include "windows/dll-load-blocking.hpp"

#include <libbasekit/basekit.h>

#include <util/profiler.hpp>

#include <QDir>

namespace {

constexpr const char *k_module = "main/main-frame";

// The studio's own modules sit in the run folder beside the program's.
vto_module_folder product_module_folder()
{
	const QString base = QDir::cleanPath(vto_get_app_dir() + QStringLiteral("/../.."));
	return {(base + QStringLiteral("/velto-plugins/64bit")).toStdString(),
		(base + QStringLiteral("/data/velto-plugins/%module%")).toStdString()};
}

} // namespace

void OBSBasic::LoadModules()
{
	ProfileScope("OBSBasic::LoadModules");

	vto_module_load_options options;
	options.folders.push_back(product_module_folder());
	options.filter = [](const char *bin_path) { return !dll_load_blocked(bin_path); };
	moduleLoadResult = vto_load_modules(options);

	log_info(false, k_module, __FILE__, __LINE__, "modules loaded: %d, refused: %d",
		 static_cast<int>(moduleLoadResult.loaded.size()), static_cast<int>(moduleLoadResult.refused.size()));
}
