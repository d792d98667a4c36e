#pragma once
// How the table's operations reach the window, for the table's sources only.

#include "RUZOriravAPI.h"

#include "window-basic-main.hpp"

#include <QCoreApplication>
#include <QThread>

#include <type_traits>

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
