#pragma once
// How a table's operations reach the window, for the tables' sources only.

#include "OBSFrontendCallbacks.h"

#include "window-basic-main-handle.hpp"

#include <libbasekit/basekit.h>

#include <QCoreApplication>
#include <QThread>

#include <memory>
#include <type_traits>

#include <functional>

namespace vto::frontend_api {

// One warning per operation and stall: a stalled main thread would
// otherwise fill the log with a line a call. An answer ends the stall.
void noteMainThreadStall(const char *what);
void noteMainThreadAnswered(const char *what);

// Now on the main thread; queued to it from any other.
void runOnMainThread(std::function<void()> fn);

// fn's answer, computed on the main thread. Another thread waits at most
// OBSFrontendCallbacks::kWindowReadTimeout for fn to start and gets R() when that
// runs out; fn then never runs, so R() is the truth.
template<typename R> R answerOnMainThread(const char *what, std::function<R()> fn)
{
	QCoreApplication *app = QCoreApplication::instance();
	if (!app)
		return R();
	if (QThread::currentThread() == app->thread())
		return fn();
	// Shared: the job writes it after the wait has returned if it started in time.
	auto answer = std::make_shared<R>();
	if (!vto_sync_invoke_for(
		    app, [answer, fn = std::move(fn)] { *answer = fn(); }, OBSFrontendCallbacks::kWindowReadTimeout)) {
		noteMainThreadStall(what);
		return R();
	}
	noteMainThreadAnswered(what);
	return *answer;
}

} // namespace vto::frontend_api

template<typename R, typename Call> R OBSFrontendCallbacks::withWindow(Call &&call)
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

template<typename R, typename Call> R OBSFrontendCallbacks::onWindowThread(Call &&call)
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

template<typename R, typename Call> R OBSFrontendCallbacks::readOnWindowThread(const char *what, Call call)
{
	if (QThread::currentThread() == windowThread)
		return withWindow<R>(call);
	QCoreApplication *app = QCoreApplication::instance();
	if (!app || app->thread() != windowThread)
		return R();
	return vto::frontend_api::answerOnMainThread<R>(what, [this, call] { return withWindow<R>(call); });
}

template<typename Call> void OBSFrontendCallbacks::postToWindow(Call call)
{
	if (QThread::currentThread() == windowThread) {
		withWindow<void>(call);
		return;
	}
	// The window is the context, so its destruction drops what is still queued.
	withWindow<void>([this, call](OBSBasic *window) {
		QMetaObject::invokeMethod(
			main_window_object(window), [this, call] { withWindow<void>(call); }, Qt::QueuedConnection);
	});
}
