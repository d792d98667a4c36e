/*
 * Pairs a heartbeat on the application's event path with a polling thread that tells a blocked UI
 * thread from a recovered one. onAppNotify writes the tick, receiver and event into atomics of a
 * shared Watch. Watch::run compares that tick with the current one at each poll and calls
 * saveBlockDump, which spawns the capture program through runCaptureCommand and waits for it.
 * start makes the folder and the Watch before the thread. stop and notifyExit set one exit flag,
 * which the poll loop and the wait for the capture program both look at.
 */
#include "VTOBlockDump.h"

#include "frontend-api/VTOGpopData.h"
#include "log/log-wrappers.hpp"
#include "main/VTOApp.h"
#include "main/launcher-arguments.hpp"

#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr const char *k_module = "main/main-frame";
// The timer has no handler of its own: its events go through the application's dispatch and so
// keep the heartbeat fresh while the studio is idle.
constexpr int k_timer_ms = 500;
constexpr uint32_t k_poll_ms = 500;
// Compared with tick(), so a test shortens it through its tick source; waitDivisor does not touch
// it.
constexpr uint32_t k_dump_gap_ms = 10000;
constexpr int k_dumps_per_block = 3;
constexpr uint32_t k_capture_timeout_ms = 60000;
constexpr uint32_t k_stop_wait_ms = 5000;

void set_field(const char *key, const char *value)
{
	vto_add_global_field(key, value, 1);
}

} // namespace

struct VTOBlockDump::Watch {
	Watch(Timing timing_, QString folder_, QString captureProgram_)
		: timing(std::move(timing_)), folder(std::move(folder_)), captureProgram(std::move(captureProgram_))
	{
		// Starts the beat at now; left at 0, the first comparison could take the whole uptime for
		// a block.
		lastActiveTick = tick();
	}

	void run();
	bool waitExitEvent(uint32_t ms);
	std::string saveBlockDump(int n);
	bool runCaptureCommand(const QString &program, const QString &dumpPath);
	uint32_t tick() const { return timing.tick ? timing.tick() : VTOBlockDump::currentTick(); }
	uint32_t thresholdMs() const;
	// Both max calls keep the wait usable: a divisor of 0 counts as 1, and no wait shrinks to 0.
	// With waitDivisor 100 the 500 ms poll takes 5 ms; with 1000 it would come to 0 and is raised
	// to 1 ms.
	uint32_t scaled(uint32_t ms) const
	{
		return std::max<uint32_t>(1, ms / std::max<uint32_t>(1, timing.waitDivisor));
	}

	// Copies taken at the start: the object's may change while this runs.
	const Timing timing;
	const QString folder;
	const QString captureProgram;

	// Written on the event path and read by the watcher without a lock. The two addresses are kept
	// as numbers because they are only logged: the objects may be long gone.
	std::atomic<uint32_t> lastActiveTick{0};
	std::atomic<uintptr_t> lastReceiver{0};
	std::atomic<uintptr_t> lastEvent{0};

	// The exit event: manual reset.
	std::mutex exitMutex;
	// Serves both directions: stop and notifyExit wake the watcher with exitSignalled, and the
	// watcher wakes stop with ended. exitMutex guards both flags.
	std::condition_variable exitCondition;
	bool exitSignalled = false;
	bool ended = false;
};

VTOBlockDump *VTOBlockDump::instance()
{
	// Lives with the application object, so no timer outlives the loop.
	static QPointer<VTOBlockDump> dump;
	// The QPointer turns null when the application deletes the object, so a later call makes a new
	// one.
	if (!dump) {
		dump = new VTOBlockDump();
		if (QCoreApplication *app = QCoreApplication::instance())
			dump->setParent(app);
	}
	return dump;
}

VTOBlockDump::VTOBlockDump() = default;

VTOBlockDump::~VTOBlockDump()
{
	// A std::thread destroyed while joinable ends the process, so the watcher must be joined or
	// detached first.
	stop();
}

uint32_t VTOBlockDump::currentTick()
{
	timespec now{};
	clock_gettime(CLOCK_MONOTONIC, &now);
	// The 32 bits wrap after 4294967296 ms, about 49.7 days of monotonic time.
	return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + now.tv_nsec / 1000000);
}

uint32_t VTOBlockDump::Watch::thresholdMs() const
{
	if (timing.thresholdMs)
		return timing.thresholdMs();
	// Read again at each poll, so a changed setting takes effect while the watcher runs; the
	// blockTimeoutS field keeps the value of the thread's start. Without the settings object 10 s
	// apply, that is 10000 ticks.
	VTOGpopData *gpop = VTOGpopData::instance();
	return static_cast<uint32_t>(gpop ? gpop->getUIBlockingTimeS() : 10) * 1000u;
}

void VTOBlockDump::setTiming(Timing value)
{
	// Reaches the next watcher only, since a running one works with its own copy.
	timing = std::move(value);
}

void VTOBlockDump::setCaptureProgram(const QString &path)
{
	captureProgram = path;
}

QString VTOBlockDump::dumpFolder() const
{
	return folder;
}

bool VTOBlockDump::watcherRunning() const
{
	return watcher.joinable();
}

bool VTOBlockDump::isBlocked(uint32_t lastActive, uint32_t now, uint32_t threshold)
{
	// With a last beat at 1000 and a threshold of 10000, tick 10999 is no block and tick 11000 is
	// one. The first test must stay: for a beat at 5000 and a now of 4990 the unsigned difference
	// would be 4294967286.
	return now > lastActive && now - lastActive >= threshold;
}

void VTOBlockDump::onAppNotify(QObject *obj, QEvent *evt)
{
	if (!watch)
		return;
	// Uses the Watch's tick source, the same one the watcher compares with. After a stop the Watch
	// is still there, and beats go on being written to it.
	watch->lastActiveTick.exchange(watch->tick());
	watch->lastReceiver.exchange(reinterpret_cast<uintptr_t>(obj));
	watch->lastEvent.exchange(reinterpret_cast<uintptr_t>(evt));
}

void VTOBlockDump::createDumpFolder()
{
	QString path = vto_get_user_path(QStringLiteral("VeltoCast/blockDump/"));
	if (path.isEmpty())
		path = vto_get_app_data_dir(QStringLiteral("VeltoCast")) + QStringLiteral("/blockDump/");
	// saveBlockDump puts the file name straight after the folder, so the slash must be there.
	if (!path.endsWith(QLatin1Char('/')))
		path += QLatin1Char('/');
	folder = path;
	const QByteArray native = QFile::encodeName(path);
	if (!QDir().mkpath(path)) {
		log_warn(false, k_module, __FILE__, __LINE__,
			 "[VTOBlockDump] Failed to create directory for saving block dump. error:%d", errno);
		return;
	}
	// The dumps hold the whole memory of the studio.
	::chmod(native.constData(), 0700);
}

void VTOBlockDump::start()
{
	if (timerId == 0) {
		timerId = startTimer(k_timer_ms, Qt::CoarseTimer);
		if (!notifyConnected) {
			if (auto *app = qobject_cast<VTOApp *>(QCoreApplication::instance())) {
				// stop leaves this connection in place; the flag keeps a second start from beating
				// twice for one event.
				connect(app, &VTOApp::AppNotify, this, &VTOBlockDump::onAppNotify);
				notifyConnected = true;
			}
		}
	}
	if (!watcher.joinable()) {
		if (watch) {
			// A watcher left behind by a stop that timed out still runs:
			// a second one would watch beside it.
			std::lock_guard lock(watch->exitMutex);
			if (!watch->ended)
				return;
		}
		createDumpFolder();
		if (captureProgram.isEmpty())
			captureProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/velto-dump");
		// A new Watch for each watcher, because the exit flag of an old one stays set for good.
		watch = std::make_shared<Watch>(timing, folder, captureProgram);
		// gdb runs as our grandchild; let it trace us where Yama asks.
		prctl(PR_SET_PTRACER, static_cast<unsigned long>(getpid()), 0, 0, 0);
		++watcherStarts;
		watcher = std::thread([shared = watch] { shared->run(); });
	}
}

void VTOBlockDump::notifyExit()
{
	log_info(false, k_module, __FILE__, __LINE__, "[VTOBlockDump] Notify to exit block thread");
	if (!watch)
		return;
	{
		// Set under the mutex: a watcher between its test of the flag and its sleep would
		// otherwise miss the wake-up. The thread then ends, but stays joinable until stop joins
		// it.
		std::lock_guard lock(watch->exitMutex);
		watch->exitSignalled = true;
	}
	watch->exitCondition.notify_all();
}

void VTOBlockDump::stop()
{
	if (timerId != 0) {
		killTimer(timerId);
		timerId = 0;
	}
	if (!watcher.joinable())
		return;
	Watch &w = *watch;
	std::unique_lock lock(w.exitMutex);
	w.exitSignalled = true;
	w.exitCondition.notify_all();
	// The wait gives up the mutex while it sleeps, so the watcher can set ended. A capture under
	// way does not use up the time: it looks at the flag about every 5 ms and kills its helper.
	const bool ended = w.exitCondition.wait_for(lock, std::chrono::milliseconds(w.scaled(k_stop_wait_ms)),
						    [&w] { return w.ended; });
	lock.unlock();
	if (ended) {
		watcher.join();
	} else {
		// A thread cannot be ended safely from outside; it leaves at its next
		// wait and touches only its Watch, which it holds.
		log_warn(false, k_module, __FILE__, __LINE__,
			 "[VTOBlockDump] Failed to wait block thread exit, detach it");
		watcher.detach();
	}
}

bool VTOBlockDump::Watch::waitExitEvent(uint32_t ms)
{
	std::unique_lock lock(exitMutex);
	// True as soon as the exit is signalled, false after ms without it. The flag is not consumed,
	// so a call with 0 is a plain query and later calls answer true at once.
	return exitCondition.wait_for(lock, std::chrono::milliseconds(ms), [this] { return exitSignalled; });
}

void VTOBlockDump::Watch::run()
{
	log_info(false, k_module, __FILE__, __LINE__, "[VTOBlockDump] Thread for UI block entered.");
	lastActiveTick.exchange(tick());
	const std::string timeout = std::to_string(thresholdMs() / 1000);
	set_field("blockTimeoutS", timeout.c_str());

	const std::string session = log_session_id();
	bool previous = false;
	if (!waitExitEvent(scaled(k_poll_ms))) {
		int count = 0;
		int number = 1;
		uint32_t lastDump = 0;
		for (;;) {
			// previous holds the result of the last poll. No change while running clears the
			// counters, no change while blocked may add a dump, and a change either way is logged
			// once.
			const bool blocked = isBlocked(lastActiveTick.load(), tick(), thresholdMs());
			bool dump = false;
			if (blocked == previous) {
				if (!blocked) {
					count = 0;
					lastDump = 0;
				} else {
					dump = true;
				}
			} else if (!blocked) {
				set_field("blockDumpPath", "");
				log_ex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__,
				       {{"UIRecover", session.c_str()}}, "[VTOBlockDump] %s UI thread recovered", "");
				count = 0;
				lastDump = 0;
			} else {
				log_ex(false, VTO_LOG_WARN, k_module, __FILE__, __LINE__,
				       {{"UIBlock", session.c_str()}}, "[VTOBlockDump] %s UI thread is blocked", "");
				dump = true;
			}
			previous = blocked;
			// count is the dumps made in this block, so the gaps grow: the first comes at once,
			// the second 10000 ticks after the first, the third 20000 after the second. A failed
			// capture counts too.
			if (dump && count < k_dumps_per_block &&
			    static_cast<uint32_t>(tick() - lastDump) >= static_cast<uint32_t>(count) * k_dump_gap_ms) {
				const std::string path = saveBlockDump(number);
				// The capture can take long; when the exit came meanwhile, its path is not
				// published.
				if (waitExitEvent(0)) {
					log_info(false, k_module, __FILE__, __LINE__,
						 "[VTOBlockDump] Ignore the saved block dump because to exit thread");
					break;
				}
				if (!path.empty()) {
					set_field("blockDumpPath", path.c_str());
					log_info(false, k_module, __FILE__, __LINE__,
						 "[VTOBlockDump] blocked dump is sent to log process");
				}
				// Taken after the capture, so the gap runs from its end.
				lastDump = tick();
				++count;
				// Runs on over all blocks of this watcher, while count starts again with each
				// block.
				++number;
			}
			if (waitExitEvent(scaled(k_poll_ms)))
				break;
		}
		// An exit in the middle of a block closes it in the log and clears the dump's path.
		if (previous) {
			set_field("blockDumpPath", "");
			log_ex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__, {{"UIRecover", session.c_str()}},
			       "[VTOBlockDump] %s VELTO is exiting, so we think UI thread recovered", "");
		}
	}
	set_field("blockTimeoutS", nullptr);
	log_info(false, k_module, __FILE__, __LINE__, "[VTOBlockDump] Thread for UI block to exit.");
	{
		// Comes last, since stop joins once it sees ended. The thread's own reference keeps the
		// Watch alive for the notify after the unlock.
		std::lock_guard lock(exitMutex);
		ended = true;
	}
	exitCondition.notify_all();
}

std::string VTOBlockDump::Watch::saveBlockDump(int n)
{
	if (!QFileInfo(captureProgram).isExecutable()) {
		log_warn(false, k_module, __FILE__, __LINE__, "[VTOBlockDump] command line exe is not found");
		return {};
	}
	const QDateTime now = QDateTime::currentDateTime();
	// For process 4242 and the second dump the name ends in "_4242(2).dmp".
	const QString path = QStringLiteral("%1BLOCK_%2_%3(%4).dmp")
				     .arg(folder, now.toString(QStringLiteral("yyyyMMdd-HHmmss")))
				     .arg(static_cast<unsigned>(getpid()))
				     .arg(n);
	const std::string utf8 = path.toStdString();
	log_info(false, k_module, __FILE__, __LINE__,
		 "[VTOBlockDump] Call MiniDumpWriteDump() to save block dump. PreObject: %X PreEvent: %X",
		 static_cast<unsigned>(lastReceiver.load() & 0xFFFFFFFFu),
		 static_cast<unsigned>(lastEvent.load() & 0xFFFFFFFFu));
	const auto began = std::chrono::steady_clock::now();
	const bool success = runCaptureCommand(captureProgram, path);
	const auto taken =
		std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
	const std::string name = vto_get_path_file_name(path).toStdString();
	log_info(false, k_module, __FILE__, __LINE__,
		 "[VTOBlockDump] Finish MiniDumpWriteDump(). %ums is taken. success:%s dump: %s",
		 static_cast<unsigned>(taken.count()), success ? "yes" : "no", success ? name.c_str() : "no dump");
	return success ? utf8 : std::string();
}

bool VTOBlockDump::Watch::runCaptureCommand(const QString &program, const QString &dumpPath)
{
	// These arrays own the bytes that argv points into and must live until posix_spawn has
	// returned.
	const QByteArray exe = QFile::encodeName(program);
	const QByteArray dump = QFile::encodeName(dumpPath);
	const QByteArray pid = QByteArray::number(static_cast<qint64>(getpid()));
	char verb[] = "CaptureDump";
	char *argv[] = {const_cast<char *>(exe.constData()), verb, const_cast<char *>(dump.constData()),
			const_cast<char *>(pid.constData()), nullptr};

	// Its own process group: at a time-out the helper and the gdb it runs
	// end together, and a stuck gdb cannot keep the studio stopped.
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
	// Group 0 makes the child the leader of a new group with its own PID as the number, which is
	// what kill(-child) relies on.
	posix_spawnattr_setpgroup(&attributes, 0);
	sigset_t none;
	sigemptyset(&none);
	// The child would otherwise inherit the signals this thread has blocked.
	posix_spawnattr_setsigmask(&attributes, &none);
	// It and gdb may outlive a recording's stop: they must not hold its muxer's pipe.
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	// Descriptors 0, 1 and 2 stay open.
	posix_spawn_file_actions_addclosefrom_np(&actions, 3);
	pid_t child = 0;
	// The error comes back as the return value, not in errno.
	const int error = posix_spawn(&child, exe.constData(), &actions, &attributes, argv, environ);
	posix_spawn_file_actions_destroy(&actions);
	posix_spawnattr_destroy(&attributes);
	if (error != 0) {
		log_warn(false, k_module, __FILE__, __LINE__,
			 "[VTOBlockDump] Fail to run command line exe and last error is %u",
			 static_cast<unsigned>(error));
		return false;
	}
	log_info(false, k_module, __FILE__, __LINE__, "[VTOBlockDump] Success to run command line exe and PID is %u",
		 static_cast<unsigned>(child));

	const auto end_group = [child] {
		::kill(-child, SIGKILL);
		// Collects the killed helper, which would otherwise stay as a zombie.
		int ignored = 0;
		::waitpid(child, &ignored, 0);
	};
	const auto deadline =
		std::chrono::steady_clock::now() + std::chrono::milliseconds(scaled(k_capture_timeout_ms));
	for (;;) {
		int status = 0;
		// Does not block, because the exit event and the deadline must be looked at as well.
		const pid_t done = ::waitpid(child, &status, WNOHANG);
		if (done == child) {
			// An exit with 3 gives 3, an end by SIGKILL (9) gives 137. Success needs a normal exit
			// with 0.
			const unsigned code = WIFEXITED(status) ? static_cast<unsigned>(WEXITSTATUS(status))
								: 128u + static_cast<unsigned>(WTERMSIG(status));
			log_info(false, k_module, __FILE__, __LINE__,
				 "[VTOBlockDump] command line exe exited and code is %u", code);
			return WIFEXITED(status) && code == 0;
		}
		if (done < 0 && errno != EINTR) {
			log_warn(false, k_module, __FILE__, __LINE__,
				 "[VTOBlockDump] Timeout to wait command line exe exit");
			return false;
		}
		// Also the pause between two looks at the child.
		if (waitExitEvent(5)) {
			log_info(false, k_module, __FILE__, __LINE__,
				 "[VTOBlockDump] Detected exit event and will ignore command line exe");
			// A gdb left attached would hold the exiting studio stopped.
			end_group();
			return false;
		}
		if (std::chrono::steady_clock::now() >= deadline) {
			log_warn(false, k_module, __FILE__, __LINE__,
				 "[VTOBlockDump] Timeout to wait command line exe exit");
			end_group();
			return false;
		}
	}
}
