#pragma once
// Catches fatal signals, writes a crash note and lets the process die as it
// would have.
//
// Caught: SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT. The note,
// "<folder>/crash-<unix seconds>-<pid>.txt" (mode 0600), holds the process
// name, the extra text, the signal, the faulting address and a backtrace.
// The signal is then raised again with its default action, so the exit status
// and a core dump are those of an uncaught signal.

#include <string>

// Installs the handlers for the process; the note is written to the folder
// given to vto_set_crash_note_dir (no note before that). The handlers run on
// an alternate stack of the calling thread, so a stack overflow there is
// still noted. May be called again to change the names.
void vto_catch_unhandled_exceptions(const char *process_name, const char *extra);
// Where notes go; made (0700) when missing. Null or empty: no notes.
void vto_set_crash_note_dir(const char *folder);
// The folder given to vto_set_crash_note_dir, or empty.
std::string vto_crash_note_dir();
// The crash notice the next start shows: on a fatal signal the handler also
// writes "<folder>/dumpInfo-<ms since the epoch>.json" (mode 0600) holding
// {"errorTitle": title, "errorContent": content, "errorTime": <ms>}. The
// texts are prepared now; the handler only adds the time. The folder is made
// (0700) when missing. Null or empty folder: no notice.
void vto_set_crash_notice(const char *folder, const char *title, const char *content);
