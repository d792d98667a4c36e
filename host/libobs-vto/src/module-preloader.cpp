#include "libobs-vto/module-preloader.h"

#include <dlfcn.h>

#include <chrono>
#include <thread>

namespace {

constexpr std::chrono::microseconds k_turn_for_waiters{500};

} // namespace

vto_module_preloader::~vto_module_preloader()
{
	// Unloading while the process ends could pull libraries from under
	// their own exit handlers.
	wait();
}

void vto_module_preloader::start(std::vector<std::string> bin_paths, vto_module_load_hook before_open,
				 vto_module_load_hook after_open)
{
	release();
	thread = std::thread(
		[this, paths = std::move(bin_paths), before = std::move(before_open), after = std::move(after_open)] {
			for (const std::string &path : paths) {
				if (before)
					before(path.c_str());
				// Lazy: libobs' own open binds what it uses.
				void *handle = dlopen(path.c_str(), RTLD_LAZY);
				if (after)
					after(path.c_str());
				// glibc's loader lock is not fair: opened back to back, the
				// libraries starve a UI thread that needs it once (a thread
				// start, a thread_local, a Qt plug-in) until the last one.
				std::this_thread::sleep_for(k_turn_for_waiters);
				if (!handle)
					continue;
				handles.push_back(handle);
				openedPaths.push_back(path);
			}
		});
}

void vto_module_preloader::wait()
{
	if (thread.joinable())
		thread.join();
}

void vto_module_preloader::release()
{
	wait();
	for (void *handle : handles)
		dlclose(handle);
	handles.clear();
	openedPaths.clear();
}
