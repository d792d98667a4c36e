// What an engine module asks of an outside host goes to the proxy a test
// names: the harness names a closed local port, so no test reaches out.

#include <harness/engine.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <obs.h>

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>

using namespace std::chrono_literals;
using namespace vto::test;

namespace {

// Debian's rtmp-services asks for a newer service list as soon as it loads.
TEST(HarnessOutsideRequests, AModulesServiceListUpdateGoesToTheNamedProxyOnly)
{
	app();
	QTcpServer proxy;
	ASSERT_TRUE(proxy.listen(QHostAddress::LocalHost));
	QByteArray heard;
	bool refused = false;
	QObject::connect(&proxy, &QTcpServer::newConnection, &proxy, [&] {
		while (QTcpSocket *socket = proxy.nextPendingConnection()) {
			QObject::connect(socket, &QTcpSocket::readyRead, socket, [&heard, &refused, socket] {
				heard += socket->readAll();
				// Refused, so that the module's thread ends and the
				// engine can shut down.
				if (!refused && heard.contains("\r\n\r\n")) {
					socket->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
					socket->waitForBytesWritten(5000);
					socket->disconnectFromHost();
					refused = true;
				}
			});
		}
	});
	const QByteArray address = "http://127.0.0.1:" + QByteArray::number(proxy.serverPort());
	for (const char *name : {"https_proxy", "HTTPS_PROXY"})
		qputenv(name, address);

	ASSERT_TRUE(startEngineOnX11()) << "needs the X server";
	obs_module_t *module = nullptr;
	const bool loaded = obs_open_module(&module, "/usr/lib/x86_64-linux-gnu/obs-plugins/rtmp-services.so",
					    "/usr/share/obs/obs-plugins/rtmp-services") == MODULE_SUCCESS &&
			    obs_init_module(module);
	EXPECT_TRUE(loaded);
	if (loaded) {
		EXPECT_TRUE(waitUntil([&] { return refused; }, 20s) && heard.startsWith("CONNECT "))
			<< "the proxy heard: " << heard.constData();
	}
	shutdownEngine();
}

} // namespace
