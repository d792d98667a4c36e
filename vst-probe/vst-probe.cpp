// vst-probe --vst-path=<plug-in> --vst-module-path=<scanner module>
//
// Exit codes: 0 when an option is missing or a path is not UTF-8 (nothing
// loaded), 116 when the scanner cannot be loaded, 117 when it has no
// ScanVstPlugin, else the scanner's result (its low 8 bits, as POSIX keeps).

#include <util/base.h>
#include <util/bmem.h>
#include <util/platform.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int k_module_not_loaded = 116;
constexpr int k_no_scan_export = 117;

using ScanVstPlugin = int (*)(const char *path);

// The rest of the first argument that begins with option; null when none does.
const char *option_value(int argc, char **argv, const char *option)
{
	const size_t length = strlen(option);
	for (int i = 1; i < argc; ++i) {
		if (strncmp(argv[i], option, length) == 0)
			return argv[i] + length;
	}
	return nullptr;
}

// A copy in libobs' memory; null when value is not UTF-8.
char *utf8_copy(const char *value)
{
	wchar_t *wide = nullptr;
	const size_t units = os_utf8_to_wcs_ptr(value, 0, &wide);
	char *text = nullptr;
	if (units > 0 || *value == '\0')
		os_wcs_to_utf8_ptr(wide, units, &text);
	bfree(wide);
	return text;
}

// The caller reads only the exit code.
void silent_log(int, const char *, va_list, void *) {}

[[noreturn]] void terminate_with(int code)
{
	fflush(stdout);
	fflush(stderr);
	// No teardown: whatever the plug-in left behind must not run again.
	_exit(code);
}

} // namespace

int main(int argc, char **argv)
{
	base_set_log_handler(silent_log, nullptr);
	const char *pluginArg = option_value(argc, argv, "--vst-path=");
	if (!pluginArg)
		return 0;
	const char *moduleArg = option_value(argc, argv, "--vst-module-path=");
	if (!moduleArg)
		return 0;
	char *pluginPath = utf8_copy(pluginArg);
	char *modulePath = utf8_copy(moduleArg);
	if (!pluginPath || !modulePath) {
		bfree(pluginPath);
		bfree(modulePath);
		return 0;
	}
	void *module = os_dlopen(modulePath);
	if (!module) {
		bfree(pluginPath);
		bfree(modulePath);
		return k_module_not_loaded;
	}
	auto scan = reinterpret_cast<ScanVstPlugin>(os_dlsym(module, "ScanVstPlugin"));
	if (!scan) {
		os_dlclose(module);
		bfree(pluginPath);
		bfree(modulePath);
		return k_no_scan_export;
	}
	const int result = scan(pluginPath);
	os_dlclose(module);
	terminate_with(result);
}
