#pragma once
// The handle behind vto_process_t, shared by the files that make one.

#include <QtGlobal>

struct vto_process {
	qint64 pid = 0;
	// Readable once the process has ended; -1 when none was opened.
	int pidfd = -1;
	// Our own child: its status comes from waitpid.
	bool child = false;
	bool reaped = false;
	unsigned exitCode = 0;
};

// Sets what vto_last_error() answers on this thread.
void vto_set_last_error(int error);
