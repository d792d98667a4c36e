#include "harness/engine.h"
#include "harness/test-env.h"

#include <QGuiApplication>

#include <obs-nix-platform.h>
#include <obs.h>

namespace vto::test {

bool startEngineOnX11(const std::string &locale)
{
	app();
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11)
		return false;
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	obs_set_nix_platform_display(x11->display());
	const std::string config = makeTempDir("plugin_config").toStdString();
	return obs_startup(locale.c_str(), config.c_str(), nullptr);
}

void shutdownEngine()
{
	// A destroyed scene releases its items' sources, which queues more work.
	for (int round = 0; round < 16 && obs_wait_for_destroy_queue(); ++round) {
	}
	obs_shutdown();
}

} // namespace vto::test
