#include "webview-test-support.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libwebview/webview-process.h>

#include <gtest/gtest.h>

#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace webview_test {

namespace {

int configPath(char *buffer, size_t size, const char *name)
{
	const QByteArray path = (vto::test::tempHome() + QStringLiteral("/config/") + QString::fromUtf8(name)).toUtf8();
	return std::snprintf(buffer, size, "%s", path.constData());
}

std::unique_ptr<QApplication> &storage()
{
	static std::unique_ptr<QApplication> app;
	return app;
}

// The pages and profiles are gone by the end of the run; the application
// goes before the harness's static state does.
class AppTearDown final : public testing::Environment {
public:
	void TearDown() override { storage().reset(); }
};

} // namespace

QApplication &webApp()
{
	auto &app = storage();
	if (app)
		return *app;
	vto_webview_prepare_process();
	vto_set_config_path(configPath);
	// Qt 6.4 ignores the program's arguments while QTWEBENGINE_CHROMIUM_FLAGS
	// is set, and splits that variable at blanks: its switches join the
	// arguments, and the resolver rule, which holds blanks, is one of them.
	const QByteArray flags = qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS")
					 ? qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")
					 : QByteArrayLiteral("--disable-gpu");
	::unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
	static std::vector<QByteArray> arguments;
	arguments = {"vto-webview-test", "--webEngineArgs", "--host-resolver-rules=MAP *.velto.example.com 127.0.0.1"};
	for (const QByteArray &flag : flags.split(' ')) {
		if (!flag.isEmpty())
			arguments.push_back(flag);
	}
	static std::vector<char *> argv;
	argv.clear();
	for (QByteArray &argument : arguments)
		argv.push_back(argument.data());
	argv.push_back(nullptr);
	static int argc = 0;
	argc = static_cast<int>(arguments.size());
	app = std::make_unique<QApplication>(argc, argv.data());
	testing::AddGlobalTestEnvironment(new AppTearDown);
	return *app;
}

QString mappedBase(const QString &host, int port)
{
	return QStringLiteral("http://%1.velto.example.com:%2").arg(host).arg(port);
}

} // namespace webview_test
