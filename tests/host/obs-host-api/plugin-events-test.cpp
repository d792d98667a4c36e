/*
 * Loads a real plug-in library with dlopen and checks that it shares one front-end API with the
 * test program: events dispatched here reach the callback it registered, and the callback table
 * set here is the one it reads. Each test builds its own PluginHandle and checks every looked-up
 * pointer for null before using it, and the handle's destructor unregisters and unloads the
 * plug-in when the test ends.
 */
#include <obs-host-api/host-callbacks.h>
#include <obs-host-api/obs-host-api.h>

#include <gtest/gtest.h>
#include <harness/test-env.h>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace {

struct PluginHandle {
	// RTLD_NOW makes an unresolved symbol fail the load here instead of at a later call.
	// RTLD_LOCAL keeps the plug-in's symbols out of global lookup, so they are reached through
	// this handle.
	void *handle = dlopen(qPrintable(vto::test::buildPath(OBSHOSTAPI_TEST_PLUGIN_PATH)), RTLD_NOW | RTLD_LOCAL);
	~PluginHandle()
	{
		if (!handle)
			return;
		// The callbacks it registered go before its code does.
		if (auto unload = symbol<void (*)()>("test_plugin_unload"))
			unload();
		dlclose(handle);
	}

	// The cast is unchecked, so Fn must match the exported C signature. An unknown name gives
	// null.
	template<typename Fn> Fn symbol(const char *name) { return reinterpret_cast<Fn>(dlsym(handle, name)); }
};

std::string libraryOf(void *address)
{
	Dl_info info{};
	if (!dladdr(address, &info) || !info.dli_fname)
		return {};
	return info.dli_fname;
}

struct MainWindowTable : obs_host_callbacks {
	int window = 0;
	void *obs_frontend_get_main_window() override { return &window; }
};

TEST(PluginEvents, LoadedPluginReceivesDispatchedEventsInOrder)
{
	PluginHandle plugin;
	ASSERT_NE(plugin.handle, nullptr) << dlerror();
	auto registerPlugin = plugin.symbol<void (*)()>("test_plugin_register");
	auto pluginEvents = plugin.symbol<int (*)(int *, int)>("test_plugin_events");
	ASSERT_NE(registerPlugin, nullptr);
	ASSERT_NE(pluginEvents, nullptr);

	registerPlugin();
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_STREAMING_STARTED);
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_STREAMING_STOPPED);

	std::vector<int> seen(8);
	// The plug-in returns how many events it copied, at most 8, so the vector shrinks to what was
	// really recorded.
	seen.resize(size_t(pluginEvents(seen.data(), int(seen.size()))));
	EXPECT_EQ(seen, (std::vector<int>{OBS_FRONTEND_EVENT_STREAMING_STARTED, OBS_FRONTEND_EVENT_STREAMING_STOPPED}));
}

TEST(PluginEvents, PluginSeesTheProgramsCallbackTable)
{
	PluginHandle plugin;
	ASSERT_NE(plugin.handle, nullptr) << dlerror();
	auto pluginMainWindow = plugin.symbol<void *(*)()>("test_plugin_main_window");
	ASSERT_NE(pluginMainWindow, nullptr);

	MainWindowTable table;
	obs_host_set_callbacks(&table);
	EXPECT_EQ(pluginMainWindow(), &table.window);
	// The table lives on this stack frame and must be taken out before it goes.
	obs_host_set_callbacks(nullptr);
	EXPECT_EQ(pluginMainWindow(), nullptr);
}

TEST(PluginEvents, FrontendSymbolsComeFromOurLibrary)
{
	PluginHandle plugin;
	ASSERT_NE(plugin.handle, nullptr) << dlerror();
	// Whatever the plug-in binds to must be our library, not another front end's.
	void *bound = dlsym(plugin.handle, "obs_frontend_add_event_callback");
	ASSERT_NE(bound, nullptr);
	EXPECT_NE(libraryOf(bound).find("libobs-host-api.so"), std::string::npos) << libraryOf(bound);
	// Equal addresses prove one shared copy, which a matching file name alone would not.
	EXPECT_EQ(bound, reinterpret_cast<void *>(&obs_frontend_add_event_callback));
}

} // namespace
