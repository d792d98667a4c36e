// The block list as our module loader consults it, on the real engine.
#include "main/windows/dll-load-blocking.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <libobs-vto/module-loader.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <obs.h>
#include <util/base.h>

#include <QFile>

#include <string>
#include <vector>

namespace {

TEST(ModuleBlockList, OurLoaderRefusesAListedFileAndReportsItAtExit)
{
	ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
	const QString probe = vto::test::buildPath(VTO_DIAGNOSTICS_PROBE_PATH);
	const QString folder = vto::test::makeTempDir("modules");
	// The same library is copied under two names, so nothing but the name can decide. The second
	// ends in the listed name, which shows that the whole file name has to match, not its tail.
	ASSERT_TRUE(QFile::copy(probe, folder + "/decklink-captions.so"));
	ASSERT_TRUE(QFile::copy(probe, folder + "/mydecklink-captions.so"));

	// The list must be set up before the loader asks about its first file.
	install_dll_blocklist();
	vto_module_load_options options;
	options.system_folder = false;
	options.folders = {{folder.toStdString(), folder.toStdString() + "/data/%module%"}};
	// As the studio asks.
	options.blocked = [](const char *bin_path) { return dll_load_blocked(bin_path); };
	const vto_module_load_result result = vto_load_modules(options);

	EXPECT_THAT(result.loaded, testing::ElementsAre("mydecklink-captions"));
	EXPECT_EQ(obs_get_module("decklink-captions"), nullptr);
	EXPECT_NE(obs_get_module("mydecklink-captions"), nullptr);

	std::vector<std::string> lines;
	log_handler_t previous = nullptr;
	void *previousParam = nullptr;
	// The former handler is kept and put back right after the report, because the temporary one
	// writes to a local vector.
	base_get_log_handler(&previous, &previousParam);
	base_set_log_handler(
		[](int, const char *format, va_list args, void *param) {
			char text[512];
			vsnprintf(text, sizeof(text), format, args);
			static_cast<std::vector<std::string> *>(param)->push_back(text);
		},
		&lines);
	report_blocked_dlls();
	base_set_log_handler(previous, previousParam);
	// One attempt was refused, so there is exactly one line, and the permitted library is not in
	// it.
	EXPECT_THAT(lines, testing::ElementsAre("Blocked loading of '/decklink-captions.so' 1 time."));
	vto::test::shutdownEngine();
}

} // namespace
