#include "window-basic-main.hpp"

#include "VTOMainView.h"
#include "log/log-wrappers.hpp"

#include <util/profiler.hpp>

namespace {

constexpr const char *k_module = "main/main-frame";

const char *video_error_text(int code)
{
	switch (code) {
	case OBS_VIDEO_NOT_SUPPORTED:
		return "not supported";
	case OBS_VIDEO_INVALID_PARAM:
		return "invalid parameter";
	case OBS_VIDEO_CURRENTLY_ACTIVE:
		return "currently active";
	case OBS_VIDEO_MODULE_NOT_FOUND:
		return "graphics module not found";
	default:
		return "failed";
	}
}

} // namespace

bool OBSBasic::OBSInit()
{
	ProfileScope("OBSBasic::OBSInit");

	const int video = ResetVideo();
	if (video != OBS_VIDEO_SUCCESS) {
		log_error(false, k_module, __FILE__, __LINE__, "failed to reset video: %s (%d)", video_error_text(video),
			  video);
		return false;
	}
	if (!ResetAudio()) {
		log_error(false, k_module, __FILE__, __LINE__, "failed to reset audio");
		return false;
	}
	LoadModules();
	EndStartupDeferral();

	QWidget *top = mainFrame ? static_cast<QWidget *>(mainFrame.data()) : this;
	top->show();
	return true;
}
