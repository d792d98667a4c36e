/*
 * Writes the text note about a fatal signal: a header built in a fixed buffer, then a backtrace
 * sent straight to the file. The buffers are static and shared, so only one call may run at a
 * time; the signal handler sees to that with its crashing flag.
 */
#include "crash-note.h"

#include "signal-safe-text.h"

#include <execinfo.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>

namespace vto::crash {

namespace {

constexpr int kMaxFrames = 128;
void *frames[kMaxFrames];
char noteText[8192];

void writeAll(int fd, const char *data, size_t size)
{
	while (size > 0) {
		const ssize_t written = write(fd, data, size);
		if (written <= 0)
			return;
		data += written;
		size -= size_t(written);
	}
}

// SIGABRT is left out because it has no faulting address to report.
bool hasFaultAddress(int signal)
{
	return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
}

} // namespace

const char *signalName(int signal)
{
	switch (signal) {
	case SIGSEGV:
		return "SIGSEGV";
	case SIGBUS:
		return "SIGBUS";
	case SIGFPE:
		return "SIGFPE";
	case SIGILL:
		return "SIGILL";
	case SIGABRT:
		return "SIGABRT";
	}
	return "signal";
}

bool writeCrashNote(const NoteTarget &target, int signal, const siginfo_t *info, char *pathOut, size_t pathCapacity)
{
	if (target.pathPrefix[0] == '\0')
		return false;
	struct timespec now = {};
	clock_gettime(CLOCK_REALTIME, &now);
	const pid_t pid = getpid();

	// Built in the caller's buffer, so the caller can print it afterwards. Prefix "/tmp/n/crash-",
	// time 1700000000 and pid 42 give "/tmp/n/crash-1700000000-42.txt".
	SignalSafeText path(pathOut, pathCapacity);
	path.add(target.pathPrefix).addDecimal(now.tv_sec).addChar('-').addDecimal(pid).add(".txt");
	// O_EXCL refuses a name that exists, so an earlier note is never overwritten.
	const int fd = open(path.data(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
	if (fd < 0)
		return false;

	SignalSafeText note(noteText, sizeof(noteText));
	note.add("VeltoCast crash note\n");
	note.add("process: ").add(target.processName).addChar('\n');
	if (target.extra[0])
		note.add("extra: ").add(target.extra).addChar('\n');
	note.add("pid: ").addDecimal(pid).addChar('\n');
	note.add("time: ").addDecimal(now.tv_sec).addChar('\n');
	note.add("signal: ").add(signalName(signal)).add(" (").addDecimal(signal).add(")\n");
	if (info) {
		note.add("code: ").addDecimal(info->si_code).addChar('\n');
		// Only a fault the kernel raised has an address; a signal sent by
		// kill, raise or abort carries the sender instead.
		if (info->si_code > 0 && hasFaultAddress(signal))
			note.add("address: ").addHex(uintptr_t(info->si_addr)).addChar('\n');
		else if (info->si_code <= 0)
			note.add("sent by pid: ").addDecimal(info->si_pid).addChar('\n');
	}
	note.add("backtrace:\n");
	// The header goes out before the stack is walked: should the walk itself crash on a damaged
	// stack, the signal and address are already in the file.
	writeAll(fd, note.data(), note.size());

	const int count = backtrace(frames, kMaxFrames);
	backtrace_symbols_fd(frames, count, fd);
	close(fd);
	return true;
}

} // namespace vto::crash
