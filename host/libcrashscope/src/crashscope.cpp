// Installs the fatal-signal handlers and keeps what they need in static
// storage, prepared outside the handler.

#include "libcrashscope/crashscope.h"

#include "crash-note.h"
#include "signal-safe-text.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr int kCaughtSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Filled by the setters under settingsMutex and read by the handler without it, since a handler
// must not wait for a lock its own thread may hold.
vto::crash::NoteTarget target;
// False while `target` is being changed, so a crash then writes no half-made path.
std::atomic<bool> targetReady = false;
// Set by the first thread to enter the handler and never cleared, which makes it the sole user of
// the static buffers below.
std::atomic<bool> crashing = false;
// Tells other crashing threads that they may die now.
std::atomic<bool> noteFinished = false;
char notePath[vto::crash::kPathCapacity];
char stderrLine[vto::crash::kPathCapacity + 128];

std::mutex settingsMutex;
std::string noteFolder;

// The crash notice: its path up to the time, and its JSON up to the time.
struct NoticeTarget {
	// Empty means no notice.
	char pathPrefix[vto::crash::kPathCapacity];
	char jsonPrefix[8192];
};
NoticeTarget notice;
std::atomic<bool> noticeReady = false;
char noticePath[vto::crash::kPathCapacity];
// The extra 32 bytes hold the milliseconds, the closing brace, the newline and the terminator.
char noticeJson[8192 + 32];

// Appends text as a quoted JSON string; null gives an empty one. It allocates, so it runs while
// the notice is prepared and not in the handler.
void addJsonString(std::string &out, const char *text)
{
	static const char hex[] = "0123456789abcdef";
	out += '"';
	// Read as unsigned, so the bytes of UTF-8 characters are not negative and do not fall into the
	// control range below.
	for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); c && *c; ++c) {
		switch (*c) {
		case '"':
			out += "\\\"";
			break;
		case '\\':
			out += "\\\\";
			break;
		case '\n':
			out += "\\n";
			break;
		default:
			if (*c < 0x20) {
				out += "\\u00";
				out += hex[*c >> 4];
				out += hex[*c & 0xf];
			} else {
				out += char(*c);
			}
		}
	}
	out += '"';
}

// Inside the handler: async-signal-safe calls only.
void writeCrashNotice()
{
	if (!noticeReady.load() || notice.pathPrefix[0] == '\0')
		return;
	struct timespec now = {};
	clock_gettime(CLOCK_REALTIME, &now);
	// 1700000000 s and 250000000 ns give 1700000000250.
	const long long ms = (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
	vto::crash::SignalSafeText path(noticePath, sizeof(noticePath));
	path.add(notice.pathPrefix).addDecimal(ms).add(".json");
	vto::crash::SignalSafeText json(noticeJson, sizeof(noticeJson));
	json.add(notice.jsonPrefix).addDecimal(ms).add("}\n");
	const int fd = open(noticePath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (fd < 0)
		return;
	size_t done = 0;
	// write may take only part of the data, so the loop goes on from where it stopped.
	while (done < json.size()) {
		const ssize_t n = write(fd, json.data() + done, json.size() - done);
		if (n <= 0)
			break;
		done += size_t(n);
	}
	close(fd);
}

void copyText(char *to, size_t capacity, const char *from)
{
	vto::crash::SignalSafeText(to, capacity).add(from);
}

// For "/a/b/c" this makes "/a", "/a/b" and then "/a/b/c". Results are ignored because existing
// levels fail with EEXIST, and those keep their mode. The search starts at 1 to skip the leading
// slash.
void makePrivateFolders(const std::string &folder)
{
	for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
		mkdir(folder.substr(0, slash).c_str(), 0700);
	mkdir(folder.c_str(), 0700);
}

[[noreturn]] void dieByDefault(int signal)
{
	struct sigaction fallback = {};
	fallback.sa_handler = SIG_DFL;
	sigemptyset(&fallback.sa_mask);
	sigaction(signal, &fallback, nullptr);
	// The signal is blocked while its own handler runs, so without this raise would only leave it
	// pending.
	sigset_t unblock;
	sigemptyset(&unblock);
	sigaddset(&unblock, signal);
	sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
	raise(signal);
	// Reached only if raise did not end the process. The status follows the shell's way: SIGSEGV,
	// 11, gives 139.
	_exit(128 + signal);
}

void onFatalSignal(int signal, siginfo_t *info, void *)
{
	const int savedErrno = errno;
	if (crashing.exchange(true)) {
		// Another thread is writing the note: dying now would cut it short.
		const struct timespec pause = {0, 10 * 1000 * 1000};
		// Waits 300 times 10 ms, about 3 seconds at most, so a writer that hangs cannot keep the
		// process alive for ever.
		for (int i = 0; i < 300 && !noteFinished.load(); ++i)
			nanosleep(&pause, nullptr);
	} else {
		if (targetReady.load()) {
			vto::crash::SignalSafeText line(stderrLine, sizeof(stderrLine));
			line.add(target.processName).add(": fatal signal ").add(vto::crash::signalName(signal));
			if (vto::crash::writeCrashNote(target, signal, info, notePath, sizeof(notePath)))
				line.add(", crash note ").add(notePath);
			line.addChar('\n');
			[[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
		}
		// Comes after the note and does not depend on it: the notice has its own folder and ready
		// flag.
		writeCrashNotice();
		// Set even when nothing could be written, or the waiting threads would sit out their full
		// time.
		noteFinished = true;
	}
	errno = savedErrno;
	dieByDefault(signal);
}

// An alternate stack belongs to one thread, so only threads that come through here have it. The
// flag keeps a repeated call from allocating another.
void installAlternateStack()
{
	static thread_local bool installed = false;
	if (installed)
		return;
	// SIGSTKSZ may be a run-time value in glibc, so the larger of the two is picked here and not
	// in a constant.
	const size_t size = SIGSTKSZ > 64 * 1024 ? SIGSTKSZ : 64 * 1024;
	stack_t stack = {};
	stack.ss_sp = malloc(size); // kept for the life of the thread
	stack.ss_size = size;
	if (stack.ss_sp && sigaltstack(&stack, nullptr) == 0)
		installed = true;
}

} // namespace

void vto_catch_unhandled_exceptions(const char *process_name, const char *extra)
{
	std::lock_guard lock(settingsMutex);
	targetReady = false;
	copyText(target.processName, sizeof(target.processName), process_name ? process_name : "VeltoCast");
	copyText(target.extra, sizeof(target.extra), extra ? extra : "");
	targetReady = true;

	// The first backtrace() loads libgcc, which must not happen in the handler.
	void *frame[1];
	backtrace(frame, 1);
	installAlternateStack();

	// SA_RESETHAND restores the default action on entry, so the same signal raised again inside
	// the handler ends the process instead of looping. SA_ONSTACK is what makes the alternate
	// stack count.
	struct sigaction action = {};
	action.sa_sigaction = onFatalSignal;
	action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
	sigemptyset(&action.sa_mask);
	for (int signal : kCaughtSignals)
		sigaction(signal, &action, nullptr);
}

void vto_set_crash_note_dir(const char *folder)
{
	std::lock_guard lock(settingsMutex);
	targetReady = false;
	noteFolder = folder ? folder : "";
	// "/tmp/n//" becomes "/tmp/n", while "/" alone is kept.
	while (noteFolder.size() > 1 && noteFolder.back() == '/')
		noteFolder.pop_back();
	// Room for "/crash-<seconds>-<pid>.txt"; a cut path would land elsewhere.
	if (noteFolder.empty() || noteFolder.size() + 64 > sizeof(target.pathPrefix)) {
		// An empty prefix makes writeCrashNote return at once. With 4096 bytes of room, a folder
		// of up to 4032 is accepted.
		target.pathPrefix[0] = '\0';
	} else {
		makePrivateFolders(noteFolder);
		vto::crash::SignalSafeText(target.pathPrefix, sizeof(target.pathPrefix))
			.add(noteFolder.c_str())
			.add("/crash-");
	}
	targetReady = true;
}

std::string vto_crash_note_dir()
{
	std::lock_guard lock(settingsMutex);
	return noteFolder;
}

void vto_set_crash_notice(const char *folder, const char *title, const char *content)
{
	std::lock_guard lock(settingsMutex);
	// Lowered while the texts change, so a crash in between writes no notice rather than a mixed
	// one.
	noticeReady = false;
	std::string base = folder ? folder : "";
	while (base.size() > 1 && base.back() == '/')
		base.pop_back();
	// Ends right after "errorTime": so that the handler has only digits and a brace to add.
	std::string json = "{\"errorTitle\":";
	addJsonString(json, title ? title : "");
	json += ",\"errorContent\":";
	addJsonString(json, content ? content : "");
	json += ",\"errorTime\":";
	// Room for "/dumpInfo-<ms>.json" and the time with its closing brace.
	if (base.empty() || base.size() + 64 > sizeof(notice.pathPrefix) ||
	    json.size() + 32 > sizeof(notice.jsonPrefix)) {
		// Texts that are too long switch the notice off, since a cut prefix would not be valid
		// JSON. The limit for the prepared part is 8160 bytes.
		notice.pathPrefix[0] = '\0';
	} else {
		makePrivateFolders(base);
		copyText(notice.pathPrefix, sizeof(notice.pathPrefix), (base + "/dumpInfo-").c_str());
		copyText(notice.jsonPrefix, sizeof(notice.jsonPrefix), json.c_str());
	}
	noticeReady = true;
}
