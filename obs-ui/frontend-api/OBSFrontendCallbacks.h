#pragma once
// The main window's side of the front-end callback table: the window it
// answers for, the plug-ins' events and collection data, and the host
// events. The operations answer empty here; the studio's table serves them.

#include <host-api/frontend-callbacks.h>
#include <host-api/frontend-events.h>

#include <QVariantList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <vector>

class OBSBasic;
class QThread;

using vto_host_event_cb = vto_frontend_event_cb;

// Plug-in threads call in at any time, so the table outlives its window:
// once the window is gone every call answers empty.
class OBSFrontendCallbacks : public vto_frontend_callbacks {
public:
	// `main` may be null: the table then answers empty and delivers every event.
	explicit OBSFrontendCallbacks(OBSBasic *main);
	~OBSFrontendCallbacks() override = default;

	// Null once the window is gone.
	OBSBasic *mainWindow() const { return main.load(); }
	// For the window's destructor, on its thread: waits for the calls from
	// other threads that are inside the window, then lets none in.
	void detachWindow();

	// Sends a front-end event to the plug-ins on the main window's thread.
	// While the window defers saving only the exit and the collection
	// clean-up get through: plug-ins must not react to a half-loaded state.
	void dispatchEvent(obs_frontend_event event);

	// The plug-ins' collection data ("modules"): saving lets every save
	// callback write its members; before a load's sources every preload
	// callback reads it, after them every save callback with saving false.
	void onSave(obs_data_t *modules);
	void onPreload(obs_data_t *modules);
	void onLoad(obs_data_t *modules);

	// Host events. Additions and removals wait for the next delivery; the
	// same pair added twice is called twice, and one removal ends both.
	void vto_frontend_add_event_callback(vto_host_event_cb callback, void *param) override;
	void vto_frontend_remove_event_callback(vto_host_event_cb callback, void *param) override;
	void vto_on_frontend_event(vto_frontend_event event, const QList<QVariant> &parameters) override;

	// Delivers a host event on the calling thread, in order of registration.
	// A callback removed during the delivery is not called any more, one
	// added waits for the next event, unless a host event raised from a
	// callback delivers first: the outer delivery then goes on over the
	// callbacks as that one left them.
	void dispatchHostEvent(int event, const QVariantList &arguments);

	// How long a caller on another thread waits for an answer read on the
	// window's thread.
	static constexpr std::chrono::milliseconds kWindowReadTimeout{2000};

protected:
	// Bodies in OBSFrontendCallbacks-window.h, for the tables' sources.
	// `call` with the window, or R() once it is gone. A call that waits on the
	// window's thread must not run in here: the window's destruction would
	// wait for it in turn.
	template<typename R, typename Call> R withWindow(Call &&call);
	// `call` with the window on the window's thread; other threads wait for
	// it there, outside the table's lock. R() once the window is gone.
	template<typename R, typename Call> R onWindowThread(Call &&call);
	// The same, bounded: after kWindowReadTimeout a caller on another thread
	// gets R(), and `what` is logged the first time that happens.
	template<typename R, typename Call> R readOnWindowThread(const char *what, Call call);
	// `call` with the window at once on the window's thread, else queued to
	// it without waiting; dropped once the window is gone.
	template<typename Call> void postToWindow(Call call);

	std::atomic<OBSBasic *> main;
	QThread *const windowThread;
	// Shared by calls from other threads while they use the window; taken
	// alone by its destruction.
	std::shared_mutex windowMutex;

private:
	struct HostEventCallback {
		vto_host_event_cb callback;
		void *param;
		bool operator==(const HostEventCallback &) const = default;
	};
	struct ActiveHostEventCallback {
		// Rising in the list's order: a delivery resumes after the last it
		// called even when a nested one changed the list.
		uint64_t id;
		HostEventCallback pair;
	};

	// With `mutex` held. Removals first: a pair removed and then added again
	// before the delivery stays registered.
	void applyPendingHostEventChanges();

	mutable std::mutex mutex;
	std::vector<ActiveHostEventCallback> hostEventCallbacks;
	std::vector<HostEventCallback> pendingHostAdditions;
	std::vector<HostEventCallback> pendingHostRemovals;
	uint64_t nextId = 1;
};
