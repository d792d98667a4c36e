#pragma once
// The main-window tests' plug-in, loaded as the program loads plug-ins.

#include <obs.h>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace obsui_test {

class MainwinPlugin {
public:
	MainwinPlugin() : handle(dlopen(OBSUI_MAINWIN_TEST_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL)) {}
	~MainwinPlugin()
	{
		if (handle)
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
	std::vector<std::string> collectionCalls()
	{
		std::vector<std::string> calls;
		const int count = call<int (*)()>("mwtest_collection_call_count")();
		for (int i = 0; i < count; ++i)
			calls.emplace_back(call<const char *(*)(int)>("mwtest_collection_call")(i));
		return calls;
	}

private:
	template<typename Fn> Fn call(const char *name) { return reinterpret_cast<Fn>(dlsym(handle, name)); }

	void *handle;
};

} // namespace obsui_test
