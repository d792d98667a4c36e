// The graphics module the video reset loads.

#include "obs-app.hpp"

#include "log/log-wrappers.hpp"

#include <strings.h>

#include <mutex>

const char *OBSApp::RendererModule() const
{
	const char *renderer =
		globalConfigFile ? config_get_string(globalConfigFile, "Video", "Renderer") : "Direct3D 11";
	// global.ini is shared with the Windows build, whose default names
	// Direct3D; OpenGL is the only renderer here.
	if (renderer && strcasecmp(renderer, "Direct3D 11") == 0) {
		static std::once_flag logged;
		std::call_once(logged, [] {
			log_info(false, "main/main-frame", __FILE__, __LINE__,
				 "Direct3D 11 is not available on Linux; using OpenGL");
		});
	}
	return "libobs-opengl";
}
