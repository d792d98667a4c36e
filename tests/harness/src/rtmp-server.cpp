/*
 * Runs nginx with its RTMP module as a child process on loopback and records each published stream
 * to a file. RtmpServer::start() writes a configuration into a temporary directory, forks nginx
 * and waits until its pid file and a connection prove that the port is its own. A RefusingPort
 * holds the port number across start and stop, and reservePort() lets a client learn the address
 * before the server runs. The directory stays the same over restarts, so the paths of recordings
 * do too.
 */
#include "harness/rtmp-server.h"
#include "harness/process.h"
#include "harness/test-env.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace vto::test {

namespace {

constexpr const char *nginxProgram = "/usr/sbin/nginx";
constexpr const char *rtmpModule = "/usr/lib/nginx/modules/ngx_rtmp_module.so";
constexpr int portAttempts = 3;
constexpr auto readyBound = std::chrono::seconds(5);
constexpr auto termBound = std::chrono::seconds(5);

// Each name becomes an application block in the configuration with a record directory of its own.
const QStringList applications = {"live", "vertical"};

// True if something listens on the port, whoever it is; ownsPort() adds the proof that it is this
// nginx.
bool acceptsConnections(int port)
{
	const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return false;
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_port = htons(static_cast<uint16_t>(port));
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	const bool connected = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
	::close(fd);
	return connected;
}

// Waits for the child without blocking; true once it has ended (and is reaped).
bool reapedWithin(pid_t pid, std::chrono::milliseconds bound)
{
	const auto deadline = std::chrono::steady_clock::now() + bound;
	for (;;) {
		const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
		if (r == pid || (r < 0 && errno == ECHILD))
			return true;
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
}

} // namespace

struct RtmpServer::Impl {
	QString dir;
	QString notifyUrl;
	int port = 0;
	// Held from the start until the next start or the server's end: no
	// other process is handed the port meanwhile, so no second copy of the
	// suite starts its nginx there while this one's starts, nor after it
	// stopped, when the case's clients must find it refusing.
	std::unique_ptr<RefusingPort> portHold;
	// Set by reservePort(): the first attempt of each start() then uses the held port instead of a
	// new one.
	bool keepPort = false;
	pid_t pid = 0;

	QString confPath() const { return dir + "/nginx.conf"; }
	QString pidPath() const { return dir + "/nginx.pid"; }
	QString logPath() const { return dir + "/error.log"; }

	// "live" records to "record", others to a directory with their name: "vertical" gives
	// "record-vertical".
	QString recordDirOf(const QString &application) const
	{
		return application == "live" ? dir + "/record" : dir + "/record-" + application;
	}

	bool writeConfig() const
	{
		QString apps;
		// Both the start and the end of a publish go to the same URL. An empty URL leaves the two
		// lines out, so nginx notifies nobody.
		const QString notify = notifyUrl.isEmpty() ? QString()
							   : QStringLiteral("\t\t\ton_publish %1;\n"
									    "\t\t\ton_publish_done %1;\n")
								     .arg(notifyUrl);
		// The directories are made here, before nginx starts and needs them. With record_unique
		// off a file is named by its stream key alone, which recordingPath() relies on.
		for (const QString &application : applications) {
			const QString recordPath = recordDirOf(application);
			if (!QDir().mkpath(recordPath))
				return false;
			apps += QStringLiteral("\t\tapplication %1 {\n"
					       "\t\t\tlive on;\n"
					       "\t\t\trecord all;\n"
					       "\t\t\trecord_path %2;\n"
					       "\t\t\trecord_unique off;\n"
					       "%3"
					       "\t\t}\n")
					.arg(application, recordPath, notify);
		}
		// Without a daemon or a master, nginx stays the very process that was forked. Only then
		// does the pid file hold the pid that ownsPort() compares and terminate() signals.
		const QString conf = QStringLiteral("load_module %1;\n"
						    "daemon off;\n"
						    "master_process off;\n"
						    "user root;\n"
						    "error_log %2 info;\n"
						    "pid %3;\n"
						    "events { worker_connections 64; }\n"
						    "rtmp {\n"
						    "\tserver {\n"
						    "\t\tlisten 127.0.0.1:%4;\n"
						    "%5"
						    "\t}\n"
						    "}\n")
					     .arg(rtmpModule, logPath(), pidPath())
					     .arg(port)
					     .arg(apps);
		return writeFile(confPath(), conf.toUtf8());
	}

	bool spawn()
	{
		// Everything the child needs is made before fork: only exec-safe calls after it.
		const QByteArray prefix = (dir + "/").toLocal8Bit();
		const QByteArray conf = confPath().toLocal8Bit();
		const QByteArray log = logPath().toLocal8Bit();
		const QByteArray output = (dir + "/nginx.out").toLocal8Bit();
		std::vector<char *> argv = {const_cast<char *>(nginxProgram),       const_cast<char *>("-p"),
					    const_cast<char *>(prefix.constData()), const_cast<char *>("-c"),
					    const_cast<char *>(conf.constData()),   const_cast<char *>("-e"),
					    const_cast<char *>(log.constData()),    nullptr};
		// Compared in the child, as the parent may die between fork() and prctl(), and then no
		// death signal would come.
		const pid_t parent = ::getpid();
		const pid_t child = ::fork();
		if (child < 0)
			return false;
		if (child == 0) {
			::prctl(PR_SET_PDEATHSIG, SIGKILL);
			if (::getppid() != parent)
				::_exit(127);
			const int out = ::open(output.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
			const int in = ::open("/dev/null", O_RDONLY);
			if (out >= 0) {
				::dup2(out, STDOUT_FILENO);
				::dup2(out, STDERR_FILENO);
			}
			if (in >= 0)
				::dup2(in, STDIN_FILENO);
			::execv(nginxProgram, argv.data());
			::_exit(127);
		}
		// Set for a child that may yet fail to run nginx: exec errors end it with 127, which
		// waitReady() notices.
		pid = child;
		return true;
	}

	// nginx writes its pid file only after it holds its listening socket, so a
	// connection that succeeds earlier may belong to someone else on that port.
	bool ownsPort() const
	{
		return readFile(pidPath()).trimmed() == QByteArray::number(pid) && acceptsConnections(port);
	}

	bool waitReady()
	{
		const auto deadline = std::chrono::steady_clock::now() + readyBound;
		while (std::chrono::steady_clock::now() < deadline) {
			// nginx has ended by itself and is reaped here. Clearing pid keeps terminate() from
			// signalling a number that may since belong to another process.
			if (::waitpid(pid, nullptr, WNOHANG) == pid) {
				pid = 0;
				return false;
			}
			if (ownsPort())
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
		return false;
	}

	void terminate()
	{
		if (pid <= 0)
			return;
		::kill(pid, SIGTERM);
		// After SIGTERM nginx has termBound to end; SIGKILL follows if it does not, and the child
		// is reaped either way.
		if (!reapedWithin(pid, termBound)) {
			::kill(pid, SIGKILL);
			::waitpid(pid, nullptr, 0);
		}
		pid = 0;
	}
};

RtmpServer::RtmpServer() : d(std::make_unique<Impl>()) {}

RtmpServer::~RtmpServer()
{
	stop();
}

// Goes into the configuration that start() writes, so it takes effect at the next start and not in
// a running nginx.
void RtmpServer::setPublishNotifyUrl(const QString &url)
{
	d->notifyUrl = url;
}

// Returns true at once if nginx already runs. Without a reserved port each start picks a new one,
// so url() has to be asked again after a restart.
bool RtmpServer::start()
{
	if (d->pid > 0)
		return true;
	if (d->dir.isEmpty())
		d->dir = makeTempDir("rtmp");
	if (d->dir.isEmpty())
		return false;
	// A process handed the port before the hold may listen on it first: try
	// another.
	for (int attempt = 0; attempt < portAttempts; ++attempt) {
		// A reserved port is kept: a client has its address already.
		if (!(d->keepPort && attempt == 0 && d->portHold && d->portHold->port() != 0))
			d->portHold = std::make_unique<RefusingPort>(RefusingPort::Beside::ReusingListener);
		// Only the first attempt can use a reserved port; a retry replaces the hold, so clients
		// must then take the address from port() or url().
		d->port = d->portHold->port();
		// Readiness is judged by this file, so one left by an earlier nginx must not be there.
		QFile::remove(d->pidPath());
		if (d->port == 0 || !d->writeConfig() || !d->spawn())
			continue;
		if (d->waitReady())
			return true;
		d->terminate();
	}
	std::fprintf(stderr, "RtmpServer: nginx did not start; see %s\n", qPrintable(d->logPath()));
	// When all attempts fail the hold is released too, including a reserved port, and port()
	// returns 0.
	d->portHold.reset();
	d->port = 0;
	return false;
}

// Chooses the port before start(), so that a client can be given the address while connections are
// still refused. Repeated calls return the same port as long as it is held; 0 means that none
// could be had.
int RtmpServer::reservePort()
{
	if (!d->portHold)
		d->portHold = std::make_unique<RefusingPort>(RefusingPort::Beside::ReusingListener);
	d->port = d->portHold->port();
	d->keepPort = d->port != 0;
	return d->port;
}

// The hold and the port number stay: port() and url() still name the old address, and the next
// start() can use it again if it was reserved.
void RtmpServer::stop()
{
	d->terminate();
}

int RtmpServer::port() const
{
	return d->port;
}

QString RtmpServer::url(const QString &application) const
{
	return QStringLiteral("rtmp://127.0.0.1:%1/%2").arg(d->port).arg(application);
}

QString RtmpServer::recordDir() const
{
	return recordDir("live");
}

// The directory is chosen by the first start(), so record paths are complete only after that.
QString RtmpServer::recordDir(const QString &application) const
{
	return d->recordDirOf(application);
}

QString RtmpServer::recordingPath(const QString &streamKey) const
{
	return recordingPath(streamKey, "live");
}

// Key "abc" in "vertical" gives record-vertical/abc.flv below the server's directory. The path is
// only composed: the file need not exist yet.
QString RtmpServer::recordingPath(const QString &streamKey, const QString &application) const
{
	return recordDir(application) + "/" + streamKey + ".flv";
}

// Returns the log's path, not its text; later starts use the same file.
QString RtmpServer::errorLog() const
{
	return d->logPath();
}

} // namespace vto::test
