#include "webview-test-support.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libwebview/browser-panel.h>
#include <libwebview/webview-process.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace webview_test {

namespace {

std::unique_ptr<QApplication> &storage()
{
	static std::unique_ptr<QApplication> app;
	return app;
}

int tempConfigPath(char *buffer, size_t size, const char *name)
{
	const QByteArray path = (vto::test::tempHome() + QStringLiteral("/config/") + QString::fromUtf8(name)).toUtf8();
	const int length = std::snprintf(buffer, size, "%s", path.constData());
	return length > 0 && static_cast<size_t>(length) < size ? length : -1;
}

} // namespace

Arguments &webEngineArguments()
{
	static Arguments result;
	if (result.argv)
		return result;
	vto_webview_prepare_process();
	// Qt 6.4 ignores the program's arguments while QTWEBENGINE_CHROMIUM_FLAGS
	// is set, and splits that variable at blanks: its switches join the
	// arguments, and the resolver rule, which holds blanks, is one of them.
	const QByteArray flags = qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS")
					 ? qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")
					 : QByteArrayLiteral("--disable-gpu");
	::unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
	static std::vector<QByteArray> arguments{"vto-webview-test", "--webEngineArgs",
						 "--host-resolver-rules=MAP *.velto.example.com 127.0.0.1"};
	for (const QByteArray &flag : flags.split(' ')) {
		if (!flag.isEmpty())
			arguments.push_back(flag);
	}
	static std::vector<char *> argv;
	for (QByteArray &argument : arguments)
		argv.push_back(argument.data());
	argv.push_back(nullptr);
	result.argc = static_cast<int>(arguments.size());
	result.argv = argv.data();
	return result;
}

namespace {

// Before the test main takes the environment the cases start from: what a
// case adds or removes is put back when it ends, and the page engine reads
// these only as its first page starts, in a later case.
[[maybe_unused]] const bool g_arguments_prepared = [] {
	webEngineArguments();
	return true;
}();

} // namespace

QApplication &webApp(const std::function<std::unique_ptr<QApplication>(int &argc, char **argv)> &make)
{
	auto &app = storage();
	if (app)
		return *app;
	vto::test::releaseApp();
	Arguments &arguments = webEngineArguments();
	app = make(arguments.argc, arguments.argv);
	// Once a process: the page engine cannot start again after it.
	vto::test::atProcessEnd([] { storage().reset(); });
	return *app;
}

QApplication &webApp()
{
	return webApp([](int &argc, char **argv) { return std::make_unique<QApplication>(argc, argv); });
}

void useTempConfigFolder()
{
	vto_set_config_path(tempConfigPath);
}

QString storeFolder(const QString &path)
{
	return vto_browser_cookie_root() + QLatin1Char('/') + path;
}

QString mappedBase(const QString &host, int port)
{
	return QStringLiteral("http://%1.velto.example.com:%2").arg(host).arg(port);
}

std::vector<std::string> mappedFiles(const std::string &part)
{
	QFile maps(QStringLiteral("/proc/self/maps"));
	if (!maps.open(QIODevice::ReadOnly))
		return {"<no /proc/self/maps>"};
	std::vector<std::string> files;
	for (const QByteArray &line : maps.readAll().split('\n')) {
		const qsizetype slash = line.indexOf('/');
		if (slash < 0)
			continue;
		const std::string file = line.mid(slash).toStdString();
		if (file.find(part) != std::string::npos && std::find(files.begin(), files.end(), file) == files.end())
			files.push_back(file);
	}
	return files;
}

} // namespace webview_test
