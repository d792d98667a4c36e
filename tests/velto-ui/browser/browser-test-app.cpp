#include "browser-test-app.hpp"

#include "config-paths.hpp"
#include "journal-records.hpp"
#include "obs-app.hpp"
#include "panel-cookies.hpp"
#include "webview-test-support.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libwebview/webview-process.h>

#include <gtest/gtest.h>

#include <QDir>

namespace {

// Before the test main takes the environment the cases start from: a
// variable added in a case is taken away when it ends, and the page engine
// reads this one only as its first page starts, in a later case.
[[maybe_unused]] const bool g_process_prepared = [] {
	vto_webview_prepare_process();
	return true;
}();

} // namespace

namespace browser_test {

void prepare()
{
	webview_test::webApp([](int &argc, char **argv) -> std::unique_ptr<QApplication> {
		return std::make_unique<OBSApp>(argc, argv, nullptr);
	});
	vto_set_config_path(get_config_path);
	QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast");
	ASSERT_TRUE(App()->InitGlobalConfig());
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
}

void setPanel()
{
	set_browser_panel(vto_create_qcef());
}

void releasePanel()
{
	release_browser_panel();
}

void useServiceSettings(const QByteArray &ini)
{
	const QString path = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(path, ini));
	vto::settings::useFile(path);
}

} // namespace browser_test
