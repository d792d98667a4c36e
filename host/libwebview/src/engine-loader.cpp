#include "engine-loader.h"

#include "libwebview/webview-testing.h"

#include <libjournal/journal.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <string>

#include <dlfcn.h>

namespace {

const char k_module[] = "libwebview";

// Any object of this library: dladdr names the file it was mapped from.
const char g_anchor = 0;

std::string &engineFileForTesting()
{
	static std::string file;
	return file;
}

std::atomic<const vto::webview::EngineTable *> g_loaded{nullptr};

void unavailable(const std::string &why)
{
	vto_error(false, k_module, __FILE__, __LINE__, 1, "web pages are not available: %s", why.c_str());
}

// The engine sits beside this library and is looked for nowhere else: a
// search path could lead to a file someone else put there.
std::string engineFile()
{
	if (!engineFileForTesting().empty())
		return engineFileForTesting();
	Dl_info info{};
	if (!::dladdr(&g_anchor, &info) || !info.dli_fname || info.dli_fname[0] != '/')
		return {};
	char resolved[PATH_MAX];
	if (!::realpath(info.dli_fname, resolved))
		return {};
	std::string folder(resolved);
	folder.erase(folder.rfind('/'));
	return folder + '/' + vto::webview::k_engine_file;
}

const vto::webview::EngineTable *load()
{
	using namespace vto::webview;
	const std::string file = engineFile();
	if (file.empty()) {
		unavailable("the folder of libwebview.so is unknown");
		return nullptr;
	}
	// Never closed, not even when refused below: Qt WebEngine's libraries
	// cannot be unmapped once their initialisers ran.
	void *handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (!handle) {
		const char *error = ::dlerror();
		unavailable(file + " cannot be loaded: " + (error ? error : "unknown error"));
		return nullptr;
	}
	auto entry = reinterpret_cast<EngineEntry>(::dlsym(handle, k_engine_symbol));
	if (!entry) {
		unavailable(file + " has no " + k_engine_symbol);
		return nullptr;
	}
	const EngineTable *table = entry();
	if (!table) {
		unavailable(file + " gave no table");
		return nullptr;
	}
	if (table->version != k_engine_table_version) {
		unavailable(file + " has table version " + std::to_string(table->version) + ", this library needs " +
			    std::to_string(k_engine_table_version));
		return nullptr;
	}
	return table;
}

} // namespace

namespace vto::webview {

const EngineTable *engine()
{
	// Tried once: a failure is said once and answered at once afterwards.
	static const EngineTable *const table = [] {
		const EngineTable *loaded = load();
		g_loaded.store(loaded);
		return loaded;
	}();
	return table;
}

const EngineTable *loadedEngine()
{
	return g_loaded.load();
}

} // namespace vto::webview

void vto_webview_set_engine_file_for_testing(const char *file)
{
	engineFileForTesting() = file ? file : "";
}
