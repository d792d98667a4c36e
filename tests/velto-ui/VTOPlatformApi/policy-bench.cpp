// Hand-run: the cost of a policy getter whose member stays empty (every call
// reads the four policy files and the licence folder again) against one that
// answers from memory, the floor. The channel store asks a getter at every
// channel add, so an empty member is paid per add.
//
//   build-ci/tests/velto-ui/VTOPlatformApi/policy-getter-bench [calls]

#include "VTOPlatformApi/VTOSyncServerManager.h"

#include <host-api/host-api.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray g_base;

int config_path(char *buffer, size_t size, const char *name)
{
	return std::snprintf(buffer, size, "%s/%s", g_base.constData(), name);
}

template<typename Fn> double per_call_us(int calls, Fn fn)
{
	const auto start = std::chrono::steady_clock::now();
	for (int i = 0; i < calls; ++i)
		fn();
	const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
	return spent.count() / calls;
}

} // namespace

int main(int argc, char **argv)
{
	qputenv("QT_QPA_PLATFORM", "offscreen");
	QApplication app(argc, argv);
	const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
	QTemporaryDir home;
	g_base = home.path().toUtf8();
	vto_set_config_path(config_path);

	VTOSyncServerManager *manager = VTOSyncServerManager::instance();
	// Warm both paths once: the floor's member filled, the file cache hot.
	manager->getStreamService();
	manager->getOpenSourceLicense();

	const double floor = per_call_us(calls, [&] { manager->getStreamService(); });
	const double empty = per_call_us(calls, [&] { manager->getOpenSourceLicense(); });
	std::printf("policy getter, %d calls each\n", calls);
	std::printf("  from memory (getStreamService):         %10.2f us/call (floor)\n", floor);
	std::printf("  empty member (getOpenSourceLicense):    %10.2f us/call\n", empty);
	std::printf("  ratio empty / floor:                    %10.1f\n", floor > 0 ? empty / floor : 0.0);
	vto_set_config_path(nullptr);
	return 0;
}
