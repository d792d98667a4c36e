/*
 * Gives test cases their surroundings: an application object, a home, paths in the build and
 * source trees, bounded waits, file helpers and a port that refuses connections. Shared state sits
 * in function-local statics, which the test runner reaches through the detail functions to store
 * the current home, run queued cleanups and destroy the application. Build paths start from the
 * folder found above the running program, and the source path is read from that folder's
 * CMakeCache.txt.
 */
#include "harness/test-env.h"

#include "test-state.h"

#include <QCborMap>
#include <QCborValue>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace vto::test {

namespace {

std::string &tempHomeStorage()
{
	static std::string path;
	return path;
}

// Holds only an application that app() made; one a test made itself stays with that test.
std::unique_ptr<QApplication> &appStorage()
{
	static std::unique_ptr<QApplication> instance;
	return instance;
}

} // namespace

namespace detail {

void setTempHome(const std::string &path)
{
	tempHomeStorage() = path;
}

static std::string &processHomeStorage()
{
	static std::string path;
	return path;
}

// Stays the root of the whole process, while tempHome() moves with each case that gets a home of
// its own.
const std::string &processHome()
{
	return processHomeStorage();
}

void setProcessHome(const std::string &path)
{
	processHomeStorage() = path;
}

void destroyApp()
{
	appStorage().reset();
}

static std::vector<std::function<void()>> &caseEndStorage()
{
	static std::vector<std::function<void()>> cleanups;
	return cleanups;
}

static std::vector<std::function<void()>> &processEndStorage()
{
	static std::vector<std::function<void()>> cleanups;
	return cleanups;
}

// Last given, first run; a cleanup may ask for another, run after them.
static void runCleanups(std::vector<std::function<void()>> &storage)
{
	while (!storage.empty()) {
		std::vector<std::function<void()>> cleanups;
		// Swapped out first, since a cleanup that adds another would otherwise grow the vector
		// being walked. With A and B queued and B asking for C, the order is B, A, C.
		cleanups.swap(storage);
		for (auto it = cleanups.rbegin(); it != cleanups.rend(); ++it)
			(*it)();
	}
}

void runCaseEnd()
{
	runCleanups(caseEndStorage());
}

// The runner calls this before destroyApp(), so these cleanups can still use the application.
void runProcessEnd()
{
	runCleanups(processEndStorage());
}

} // namespace detail

QApplication &app()
{
	// A test may have made its own application object; there can be only one.
	if (auto *existing = qobject_cast<QApplication *>(QCoreApplication::instance()))
		return *existing;
	auto &instance = appStorage();
	if (!instance) {
		// QApplication keeps a reference to argc and the argv pointer, so both must outlive it.
		static int argc = 1;
		static char name[] = "vto-test";
		static char *argv[] = {name, nullptr};
		instance = std::make_unique<QApplication>(argc, argv);
		// Qt hands a new application the sheet an earlier one was given
		// (the studio's own application sets the studio's).
		if (!instance->styleSheet().isEmpty())
			instance->setStyleSheet(QString());
	}
	return *instance;
}

void releaseApp()
{
	detail::destroyApp();
}

void atCaseEnd(std::function<void()> cleanup)
{
	detail::caseEndStorage().push_back(std::move(cleanup));
}

void atProcessEnd(std::function<void()> cleanup)
{
	detail::processEndStorage().push_back(std::move(cleanup));
}

QString tempHome()
{
	const std::string &stored = tempHomeStorage();
	if (!stored.empty())
		return QString::fromStdString(stored);
	return QDir::homePath();
}

QString makeTempDir(const QString &prefix)
{
	QTemporaryDir dir(tempHome() + "/" + prefix + "-XXXXXX");
	if (!dir.isValid())
		return {};
	// The folder must outlast this local object; it goes when the home around it is removed.
	dir.setAutoRemove(false);
	return dir.path();
}

QString buildDir()
{
	return QString::fromStdString(detail::buildFolder());
}

QString buildPath(const QString &relative)
{
	return buildDir() + "/" + relative;
}

QString runDir()
{
	// The run folder's place in the build is fixed by cmake/RunFolder.cmake.
	return buildPath("run");
}

QString programPath()
{
	return runDir() + "/bin/64bit/VeltoCast";
}

QString sourceDir()
{
	// The source tree is the one the build was configured from.
	static const QString dir = [] {
		std::ifstream cache(detail::buildFolder() + "/CMakeCache.txt");
		const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
		for (std::string line; std::getline(cache, line);)
			if (line.rfind(key, 0) == 0)
				return QString::fromStdString(line.substr(key.size()));
		return QString();
	}();
	return dir;
}

QString sourcePath(const QString &relative)
{
	return sourceDir() + "/" + relative;
}

namespace detail {

// Climbs from the executable to the nearest folder with a CMakeCache.txt: for /b/tests/prog it
// tries /b/tests, then /b. The answer, empty if none is found, is kept for the process.
const std::string &buildFolder()
{
	static const std::string folder = [] {
		std::error_code error;
		std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
		for (; !error && !dir.empty(); dir = dir.parent_path()) {
			if (std::filesystem::exists(dir / "CMakeCache.txt", error))
				return dir.string();
			// The root is its own parent, so the climb would not end without this.
			if (dir == dir.root_path())
				break;
		}
		return std::string();
	}();
	return folder;
}

} // namespace detail

// The condition is tested before the clock, so a zero timeout still tests it once, and a change
// during the last slice still counts.
bool waitUntil(const std::function<bool()> &pred, std::chrono::milliseconds timeout)
{
	using clock = std::chrono::steady_clock;
	constexpr auto step = std::chrono::milliseconds(10);
	const auto deadline = clock::now() + timeout;
	auto *application = QCoreApplication::instance();
	// Only the application's own thread may run its events; any other thread just sleeps between
	// tests.
	const bool canProcessEvents = application && QThread::currentThread() == application->thread();

	while (!pred()) {
		const auto now = clock::now();
		if (now >= deadline)
			return false;
		const auto slice = std::min<clock::duration>(step, deadline - now);
		if (canProcessEvents) {
			// The timer bounds the wait for events; without it a quiet loop would block.
			QTimer wake;
			wake.setSingleShot(true);
			// The cast drops fractions: 2.6 ms left becomes 2, and the added 1 makes it 3, so the
			// last wait does not spin on a zero timer.
			wake.start(std::chrono::duration_cast<std::chrono::milliseconds>(slice).count() + 1);
			QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
			// processEvents() alone leaves deleteLater() objects alive when no event loop is
			// running.
			QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		} else {
			std::this_thread::sleep_for(slice);
		}
	}
	return true;
}

// Any change of the count, up or down, restarts the quiet time but not the timeout. With 200 ms
// quiet and a last change at 150 ms, it succeeds at about 350 ms.
bool waitUntilQuiet(const std::function<qsizetype()> &count, std::chrono::milliseconds quiet,
		    std::chrono::milliseconds timeout)
{
	qsizetype seen = count();
	QElapsedTimer still;
	still.start();
	return waitUntil(
		[&] {
			if (const qsizetype now = count(); now != seen) {
				seen = now;
				still.restart();
			}
			return still.elapsed() >= quiet.count();
		},
		timeout);
}

bool writeFile(const QString &path, const QByteArray &data)
{
	if (!QDir().mkpath(QFileInfo(path).absolutePath()))
		return false;
	QFile file(path);
	if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
		return false;
	return file.write(data) == data.size() && file.flush();
}

// An unreadable file and an empty one give the same empty result.
QByteArray readFile(const QString &path)
{
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly))
		return {};
	return file.readAll();
}

// Writes under the XDG_CONFIG_HOME of the moment, so the case's home must be set first.
bool storeReturningUser()
{
	const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/user";
	if (!QDir().mkpath(folder) ||
	    !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
		return false;
	// The store's own form: CBOR of the JSON record.
	const QJsonObject record{{"userCode", "u-returning-1"},
				 {"hashedUserCode", "h-returning-1"},
				 {"token", "tok-returning-5e6f"},
				 {"QUIB_SES", "QUIB_SES=ses-returning-7a8b"},
				 {"login_name", "email"}};
	QFile file(folder + "/cache");
	// Opening creates the file, and its permissions are narrowed before the record is written.
	if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
	    !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
		return false;
	const QByteArray data = QCborValue(QCborMap::fromJsonObject(record)).toCbor();
	return file.write(data) == data.size() && file.flush();
}

// Binds a loopback port but does not listen on it, so connections are refused while the object
// holds the number.
RefusingPort::RefusingPort(Beside beside)
{
	// Without SO_REUSEADDR no other socket can bind the port; with it,
	// another socket that sets it too still can.
	fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd_ < 0)
		return;
	const int on = 1;
	if (beside == Beside::ReusingListener && ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0) {
		::close(fd_);
		fd_ = -1;
		return;
	}
	// The port left at zero lets the kernel pick a free one, which getsockname() then reports.
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t length = sizeof(address);
	if (::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
	    ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
		::close(fd_);
		fd_ = -1;
		return;
	}
	port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort()
{
	if (fd_ >= 0)
		::close(fd_);
}

QString RefusingPort::url() const
{
	return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

// Counts pixels at least half opaque: alpha 128 counts, 127 does not.
int paintedPixels(QWidget *widget)
{
	QImage image(widget->size(), QImage::Format_ARGB32);
	// A new QImage holds undefined pixels, which would be counted too.
	image.fill(Qt::transparent);
	widget->render(&image);
	int count = 0;
	for (int y = 0; y < image.height(); ++y)
		for (int x = 0; x < image.width(); ++x)
			count += qAlpha(image.pixel(x, y)) >= 128 ? 1 : 0;
	return count;
}

} // namespace vto::test
