#include "libbasekit/basekit.h"

#include <QCoreApplication>

#include <atomic>
#include <mutex>
#include <vector>

namespace {
std::atomic<bool> g_app_exiting{false};
std::atomic<bool> g_dev{false};

std::mutex g_deconstruct_mutex;
std::vector<std::function<void()>> g_deconstruct_cbs;
bool g_deconstruct_registered = false;

void run_deconstruct_cbs()
{
	std::vector<std::function<void()>> cbs;
	{
		std::lock_guard lock(g_deconstruct_mutex);
		cbs.swap(g_deconstruct_cbs);
		// Qt forgets its routines once run; a later application needs ours again.
		g_deconstruct_registered = false;
	}
	for (const std::function<void()> &cb : cbs)
		if (cb)
			cb();
}
} // namespace

void vto_set_app_exiting(bool exiting)
{
	g_app_exiting.store(exiting);
}

bool vto_get_app_exiting()
{
	return g_app_exiting.load();
}

void vto_qapp_deconstruct_add_cb(std::function<void()> cb)
{
	if (!cb)
		return;
	std::lock_guard lock(g_deconstruct_mutex);
	g_deconstruct_cbs.push_back(std::move(cb));
	if (!g_deconstruct_registered) {
		qAddPostRoutine(run_deconstruct_cbs);
		g_deconstruct_registered = true;
	}
}

bool vto_velto_is_dev()
{
	return g_dev.load();
}

void vto_velto_set_dev(bool dev)
{
	g_dev.store(dev);
}
