#pragma once
// The main-window tests' plug-in, loaded as the program loads plug-ins.

#include <harness/test-env.h>
#include <obs.h>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace obsui_test {

class MainwinPlugin {
public:
	MainwinPlugin()
		: handle(dlopen(qPrintable(vto::test::buildPath(OBSUI_MAINWIN_TEST_PLUGIN_PATH)),
				RTLD_NOW | RTLD_LOCAL))
	{
	}
	~MainwinPlugin()
	{
		if (!handle)
			return;
		// As a module's unload would: nothing calls into the plug-in once
		// its code is gone (the front end outlives it in a shared process).
		stopSceneReader();
		listen(false);
		keepCollectionData(false);
		dlclose(handle);
	}
	MainwinPlugin(const MainwinPlugin &) = delete;
	MainwinPlugin &operator=(const MainwinPlugin &) = delete;

	bool loaded() const { return handle != nullptr; }

	// Registers or removes the plug-in's event callback; either forgets what it heard.
	void listen(bool on) { call<void (*)(bool)>("mwtest_listen")(on); }
	std::vector<int> events()
	{
		std::vector<int> out(64);
		out.resize(size_t(call<int (*)(int *, int)>("mwtest_events")(out.data(), int(out.size()))));
		return out;
	}
	unsigned long lastEventThread() { return call<unsigned long (*)()>("mwtest_last_event_thread")(); }
	void *mainWindow() { return call<void *(*)()>("mwtest_main_window")(); }
	obs_source_t *currentScene() { return call<obs_source_t *(*)()>("mwtest_current_scene")(); }
	void save() { call<void (*)()>("mwtest_save")(); }
	void deferSaveBegin() { call<void (*)()>("mwtest_defer_save_begin")(); }
	void deferSaveEnd() { call<void (*)()>("mwtest_defer_save_end")(); }
	// Saves write `value` into the collection; each save, preload and load is
	// recorded with whether the source `watched` exists at that moment.
	void keepCollectionData(bool on, const char *value = "", const char *watched = "")
	{
		call<void (*)(bool, const char *, const char *)>("mwtest_collection_data")(on, value, watched);
	}
	// Each save also enters events() as -1.
	void savesAsEvents(bool on) { call<void (*)(bool)>("mwtest_saves_as_events")(on); }
	std::vector<std::string> collectionCalls()
	{
		std::vector<std::string> calls;
		const int count = call<int (*)()>("mwtest_collection_call_count")();
		for (int i = 0; i < count; ++i)
			calls.emplace_back(call<const char *(*)(int)>("mwtest_collection_call")(i));
		return calls;
	}

	// The plug-in's own thread reading the current scene in a loop.
	struct ReaderCounts {
		long calls = 0;
		long empty = 0;
		long scenesAfterMark = 0;
	};
	void startSceneReader() { call<void (*)()>("mwtest_start_scene_reader")(); }
	// Calls that begin after this count their scenes apart.
	void markSceneReader() { call<void (*)()>("mwtest_mark_scene_reader")(); }
	ReaderCounts sceneReaderCounts()
	{
		ReaderCounts counts;
		call<void (*)(long *, long *, long *)>("mwtest_scene_reader_counts")(&counts.calls, &counts.empty,
										     &counts.scenesAfterMark);
		return counts;
	}
	void stopSceneReader() { call<void (*)()>("mwtest_stop_scene_reader")(); }

private:
	template<typename Fn> Fn call(const char *name) { return reinterpret_cast<Fn>(dlsym(handle, name)); }

	void *handle;
};

} // namespace obsui_test
