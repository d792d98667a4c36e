// The guard of the engine modules' transfers: loaded first into the global
// scope, it takes Debian's libcurl-gnutls calls of every module, sends
// nothing to another host and lets transfers to this machine go on; with it
// Debian's rtmp-services asks no other host and keeps its own service list.
// Each case in a process of its own: a loaded guard and module stay.

#include <libobs-vto/module-loader.h>

#include <harness/engine.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <obs.h>
#include <util/base.h>

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <mutex>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Every request it hears, as a direct server and as the proxy the usual
// variables name; each answered 200.
class Listener {
public:
	Listener()
	{
		server.listen(QHostAddress::LocalHost);
		QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
			while (QTcpSocket *socket = server.nextPendingConnection()) {
				QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
					heard += socket->readAll();
					if (heard.contains("\r\n\r\n")) {
						socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: "
							      "close\r\n\r\nok");
						socket->disconnectFromHost();
					}
				});
			}
		});
	}
	QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }
	QTcpServer server;
	QByteArray heard;
};

// Debian's library at its version, as a module calls it: the guard's four
// calls come from the global scope, the others from the library itself.
struct Curl {
	Curl()
	{
		library = dlopen("libcurl-gnutls.so.4", RTLD_NOW | RTLD_LOCAL);
		init = reinterpret_cast<CURL *(*)()>(dlvsym(RTLD_DEFAULT, "curl_easy_init", "CURL_GNUTLS_3"));
		setopt = reinterpret_cast<CURLcode (*)(CURL *, CURLoption, ...)>(
			dlvsym(RTLD_DEFAULT, "curl_easy_setopt", "CURL_GNUTLS_3"));
		perform = reinterpret_cast<CURLcode (*)(CURL *)>(
			dlvsym(RTLD_DEFAULT, "curl_easy_perform", "CURL_GNUTLS_3"));
		cleanup =
			reinterpret_cast<void (*)(CURL *)>(dlvsym(RTLD_DEFAULT, "curl_easy_cleanup", "CURL_GNUTLS_3"));
	}
	bool ok() const { return library && init && setopt && perform && cleanup; }
	void *library = nullptr;
	CURL *(*init)() = nullptr;
	CURLcode (*setopt)(CURL *, CURLoption, ...) = nullptr;
	CURLcode (*perform)(CURL *) = nullptr;
	void (*cleanup)(CURL *) = nullptr;
};

struct Outcome {
	CURLcode code = CURLE_OK;
	std::string errors;
};

// One transfer on a thread of its own, the test's event loop serving meanwhile.
Outcome transfer(const Curl &curl, const QList<QString> &urls)
{
	Outcome outcome;
	std::atomic<bool> done{false};
	std::thread worker([&] {
		char errors[CURL_ERROR_SIZE] = {};
		CURL *handle = curl.init();
		for (const QString &url : urls)
			curl.setopt(handle, CURLOPT_URL, url.toUtf8().constData());
		curl.setopt(handle, CURLOPT_ERRORBUFFER, errors);
		curl.setopt(handle, CURLOPT_TIMEOUT, 10L);
		outcome.code = curl.perform(handle);
		outcome.errors = errors;
		curl.cleanup(handle);
		done = true;
	});
	vto::test::waitUntil([&] { return done.load(); }, 20s);
	worker.join();
	return outcome;
}

TEST(ModuleFetchGuard, TransfersToThisMachineGoOnAndToOtherHostsAreNotSent)
{
	vto::test::app();
	Listener listener;
	ASSERT_TRUE(listener.server.isListening());
	// Anything that went elsewhere would reach the listener as a proxy request.
	const QByteArray proxy = listener.url().toUtf8();
	for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
		qputenv(name, proxy);
	qputenv("no_proxy", "127.0.0.1,localhost");
	std::string why;
	ASSERT_TRUE(vto_keep_module_fetches_local(vto::test::runDir().toStdString() + "/bin/64bit", &why)) << why;
	const Curl curl;
	ASSERT_TRUE(curl.ok());
	const QString port = QString::number(listener.server.serverPort());

	const struct {
		const char *what;
		QList<QString> urls;
		bool sent;
	} cases[] = {
		{"this machine", {"http://127.0.0.1:" + port + "/local"}, true},
		{"this machine by its name", {"http://localhost:" + port + "/named"}, true},
		{"this machine with a user", {"http://me@127.0.0.1:" + port + "/user"}, true},
		{"rtmp-services' update", {"https://obsproject.com/obs2_update/rtmp-services/v4/package.json"}, false},
		{"a name that begins like this machine", {"http://127.0.0.1.example.com:" + port + "/"}, false},
		{"another address", {"http://192.0.2.7:" + port + "/"}, false},
		{"this machine, then another host",
		 {"http://127.0.0.1:" + port + "/", "https://ingest.twitch.tv/ingests"},
		 false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		listener.heard.clear();
		const Outcome outcome = transfer(curl, c.urls);
		if (c.sent) {
			EXPECT_EQ(outcome.code, CURLE_OK) << outcome.errors;
			EXPECT_TRUE(listener.heard.startsWith("GET /")) << listener.heard.constData();
		} else {
			EXPECT_EQ(outcome.code, CURLE_COULDNT_CONNECT);
			EXPECT_EQ(outcome.errors,
				  "not sent: VeltoCast runs on its local back end and asks no other host");
			EXPECT_TRUE(listener.heard.isEmpty())
				<< "sent through the proxy: " << listener.heard.constData();
		}
	}
}

std::mutex g_lines_lock;
std::string g_lines;
log_handler_t g_next = nullptr;
void *g_next_param = nullptr;

void keep_line(int level, const char *format, va_list args, void *param)
{
	va_list copy;
	va_copy(copy, args);
	char line[4096];
	vsnprintf(line, sizeof line, format, copy);
	va_end(copy);
	{
		std::lock_guard lock(g_lines_lock);
		g_lines += line;
		g_lines += '\n';
	}
	if (g_next)
		g_next(level, format, args, g_next_param ? g_next_param : param);
}

TEST(ModuleFetchGuard, RtmpServicesAsksNoOtherHostAndKeepsItsOwnList)
{
	vto::test::app();
	Listener listener;
	ASSERT_TRUE(listener.server.isListening());
	for (const char *name : {"https_proxy", "HTTPS_PROXY"})
		qputenv(name, listener.url().toUtf8());
	std::string why;
	ASSERT_TRUE(vto_keep_module_fetches_local(vto::test::runDir().toStdString() + "/bin/64bit", &why)) << why;
	ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
	base_get_log_handler(&g_next, &g_next_param);
	base_set_log_handler(keep_line, nullptr);

	obs_module_t *module = nullptr;
	ASSERT_EQ(obs_open_module(&module, "/usr/lib/x86_64-linux-gnu/obs-plugins/rtmp-services.so",
				  "/usr/share/obs/obs-plugins/rtmp-services"),
		  MODULE_SUCCESS);
	ASSERT_TRUE(obs_init_module(module));
	const auto told = [] {
		std::lock_guard lock(g_lines_lock);
		return g_lines.find("failed: not sent: VeltoCast runs on its local back end") != std::string::npos;
	};
	EXPECT_TRUE(vto::test::waitUntil(told, 20s)) << g_lines;
	EXPECT_TRUE(listener.heard.isEmpty()) << "the update went out: " << listener.heard.constData();

	// Its own list, from the package.
	obs_properties_t *properties = obs_get_service_properties("rtmp_common");
	ASSERT_NE(properties, nullptr);
	obs_property_t *services = obs_properties_get(properties, "service");
	ASSERT_NE(services, nullptr);
	EXPECT_GT(obs_property_list_item_count(services), 0u);
	obs_properties_destroy(properties);

	base_set_log_handler(g_next, g_next_param);
	vto::test::shutdownEngine();
}

} // namespace
