#include "OBSFrontendCallbacks.h"

#include "OBSFrontendCallbacks-window.h"
#include "log/log-wrappers.hpp"
#include "window-basic-main-handle.hpp"

#include <obs-host-api/obs-host-api.h>

#include <QCoreApplication>
#include <QMutex>
#include <QSet>
#include <QThread>

#include <algorithm>

namespace {

bool passes_while_deferred(obs_frontend_event event)
{
	return event == OBS_FRONTEND_EVENT_EXIT || event == OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP;
}

constexpr const char *k_table_module = "main/frontend-api";

} // namespace

namespace vto::frontend_api {

namespace {
QMutex g_stall_mutex;
QSet<QString> g_stalled;
} // namespace

void noteMainThreadStall(const char *what)
{
	{
		QMutexLocker lock(&g_stall_mutex);
		if (g_stalled.contains(QString::fromUtf8(what)))
			return;
		g_stalled.insert(QString::fromUtf8(what));
	}
	log_warn(false, k_table_module, __FILE__, __LINE__,
		 "%s: the main thread did not answer within %d ms; answering empty", what,
		 int(OBSFrontendCallbacks::kWindowReadTimeout.count()));
}

void noteMainThreadAnswered(const char *what)
{
	QMutexLocker lock(&g_stall_mutex);
	g_stalled.remove(QString::fromUtf8(what));
}

void runOnMainThread(std::function<void()> fn)
{
	QCoreApplication *app = QCoreApplication::instance();
	if (!app)
		return;
	if (QThread::currentThread() == app->thread()) {
		fn();
		return;
	}
	QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

} // namespace vto::frontend_api

OBSFrontendCallbacks::OBSFrontendCallbacks(OBSBasic *main)
	: main(main), windowThread(main ? main_window_object(main)->thread() : nullptr)
{
}

void OBSFrontendCallbacks::detachWindow()
{
	std::unique_lock lock(windowMutex);
	main.store(nullptr);
}

void OBSFrontendCallbacks::dispatchEvent(obs_frontend_event event)
{
	// The deferral counter lives on the window's thread; so do the listeners.
	if (QThread::currentThread() != windowThread) {
		const bool posted = withWindow<bool>([this, event](OBSBasic *window) {
			QMetaObject::invokeMethod(
				main_window_object(window), [this, event] { dispatchEvent(event); },
				Qt::QueuedConnection);
			return true;
		});
		if (!posted)
			obs_host_dispatch_event(event);
		return;
	}
	OBSBasic *window = main.load();
	if (main_window_save_deferred(window) && !passes_while_deferred(event))
		return;
	obs_host_dispatch_event(event);
}

void OBSFrontendCallbacks::onSave(obs_data_t *modules)
{
	obs_host_dispatch_save(modules, true);
}

void OBSFrontendCallbacks::onPreload(obs_data_t *modules)
{
	obs_host_dispatch_preload(modules);
}

void OBSFrontendCallbacks::onLoad(obs_data_t *modules)
{
	obs_host_dispatch_save(modules, false);
}

void OBSFrontendCallbacks::vto_frontend_add_event_callback(vto_host_event_cb callback, void *param)
{
	if (!callback)
		return;
	std::lock_guard lock(mutex);
	pendingHostAdditions.push_back({callback, param});
}

void OBSFrontendCallbacks::vto_frontend_remove_event_callback(vto_host_event_cb callback, void *param)
{
	const HostEventCallback pair{callback, param};
	std::lock_guard lock(mutex);
	// An addition made before the removal never takes effect.
	std::erase(pendingHostAdditions, pair);
	if (std::find(pendingHostRemovals.begin(), pendingHostRemovals.end(), pair) == pendingHostRemovals.end())
		pendingHostRemovals.push_back(pair);
}

void OBSFrontendCallbacks::vto_on_frontend_event(vto_frontend_event event, const QList<QVariant> &parameters)
{
	dispatchHostEvent(event, parameters);
}

void OBSFrontendCallbacks::applyPendingHostEventChanges()
{
	for (const HostEventCallback &removed : pendingHostRemovals)
		std::erase_if(hostEventCallbacks,
			      [&](const ActiveHostEventCallback &entry) { return entry.pair == removed; });
	pendingHostRemovals.clear();
	for (const HostEventCallback &added : pendingHostAdditions)
		hostEventCallbacks.push_back({nextId++, added});
	pendingHostAdditions.clear();
}

void OBSFrontendCallbacks::dispatchHostEvent(int event, const QVariantList &arguments)
{
	{
		std::lock_guard lock(mutex);
		applyPendingHostEventChanges();
	}
	// Callbacks run without the lock: they may add, remove and raise events.
	uint64_t last = 0;
	for (;;) {
		HostEventCallback next{};
		{
			std::lock_guard lock(mutex);
			auto it = std::upper_bound(
				hostEventCallbacks.begin(), hostEventCallbacks.end(), last,
				[](uint64_t id, const ActiveHostEventCallback &entry) { return id < entry.id; });
			while (it != hostEventCallbacks.end() &&
			       std::find(pendingHostRemovals.begin(), pendingHostRemovals.end(), it->pair) !=
				       pendingHostRemovals.end())
				++it;
			if (it == hostEventCallbacks.end())
				break;
			last = it->id;
			next = it->pair;
		}
		next.callback(event, arguments, next.param);
	}
	std::lock_guard lock(mutex);
	applyPendingHostEventChanges();
}
