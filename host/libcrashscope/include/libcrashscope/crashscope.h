#pragma once
// Catches fatal signals, writes a crash note and lets the process die as it
// would have.

#include <string>

// Installs the handlers for the process; the note is written to the folder
// given to vto_set_crash_note_dir (no note before that).
void vto_catch_unhandled_exceptions(const char *process_name, const char *extra);
void vto_set_crash_note_dir(const char *folder);
// The note written by the last crash of this process, or empty.
std::string vto_crash_note_dir();
