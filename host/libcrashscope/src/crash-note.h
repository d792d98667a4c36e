#pragma once
// The crash note, written from inside the signal handler: only
// async-signal-safe calls, only static storage.

#include <csignal>
#include <cstddef>

namespace vto::crash {

constexpr size_t kPathCapacity = 4096;

struct NoteTarget {
	// "<folder>/crash-"; empty: no note.
	char pathPrefix[kPathCapacity];
	char processName[256];
	char extra[1024];
};

const char *signalName(int signal);
// Writes the note, returns false when it could not be made.
bool writeCrashNote(const NoteTarget &target, int signal, const siginfo_t *info, char *pathOut, size_t pathCapacity);

} // namespace vto::crash
