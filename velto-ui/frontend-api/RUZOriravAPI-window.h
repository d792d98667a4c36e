#pragma once
// How the table's operations reach the window, for the table's sources only.

#include "RUZOriravAPI.h"

#include "window-basic-main.hpp"

#include <libbasekit/basekit.h>

#include <QCoreApplication>
#include <QThread>

#include <memory>
#include <type_traits>

namespace vto::frontend_api {
// One warning per operation for the whole run: a stalled window thread
// would otherwise fill the log with one line a call.
void logReadTimeoutOnce(const char *what);
} // namespace vto::frontend_api

template<typename R, typename Call> R RUZOriravAPI::withWindow(Call &&call)
{
	// The window is destroyed on its own thread, so no lock is needed there.
	if (QThread::currentThread() == windowThread) {
		OBSBasic *window = main.load();
		return window ? call(window) : R();
	}
	std::shared_lock lock(windowMutex);
	OBSBasic *window = main.load();
	return window ? call(window) : R();
}

template<typename R, typename Call> R RUZOriravAPI::onWindowThread(Call &&call)
{
	if (QThread::currentThread() == windowThread)
		return withWindow<R>(call);
	QCoreApplication *app = QCoreApplication::instance();
	if (!app || app->thread() != windowThread)
		return R();
	if constexpr (std::is_void_v<R>) {
		QMetaObject::invokeMethod(
			app, [&] { withWindow<void>(call); }, Qt::BlockingQueuedConnection);
	} else {
		R result{};
		QMetaObject::invokeMethod(
			app, [&] { result = withWindow<R>(call); }, Qt::BlockingQueuedConnection);
		return result;
	}
}

template<typename R, typename Call> R RUZOriravAPI::readOnWindowThread(const char *what, Call call)
{
	if (QThread::currentThread() == windowThread)
		return withWindow<R>(call);
	QCoreApplication *app = QCoreApplication::instance();
	if (!app || app->thread() != windowThread)
		return R();
	// A call that comes too late writes into this, not into the caller's stack.
	auto result = std::make_shared<R>();
	if (vto_sync_invoke_for(
		    app, [this, result, call] { *result = withWindow<R>(call); }, kWindowReadTimeout))
		return *result;
	vto::frontend_api::logReadTimeoutOnce(what);
	return R();
}

template<typename Call> void RUZOriravAPI::postToWindow(Call call)
{
	if (QThread::currentThread() == windowThread) {
		withWindow<void>(call);
		return;
	}
	// The window is the context, so its destruction drops what is still queued.
	withWindow<void>([this, call](OBSBasic *window) {
		QMetaObject::invokeMethod(
			window, [this, call] { withWindow<void>(call); }, Qt::QueuedConnection);
	});
}
