// Call stacks for diagnostics of the vertical canvas's callers.

#include "libobs-vto/vertical-canvas.h"

#include <execinfo.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <vector>

void vto_get_func_stacks(char *buffer, size_t size, int depth)
{
	if (!buffer || !size)
		return;
	buffer[0] = '\0';
	if (depth <= 0)
		return;
	// One slot more than asked for, because frame 0 is skipped below.
	std::vector<void *> frames(static_cast<size_t>(depth) + 1);
	const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
	char **names = backtrace_symbols(frames.data(), count);
	if (!names)
		return;
	size_t used = 0;
	// Frame 0 is this function.
	for (int i = 1; i < count && used + 1 < size; i++) {
		const int written = std::snprintf(buffer + used, size - used, "%s\n", names[i]);
		if (written < 0)
			break;
		// snprintf returns the untruncated length. With size 10, used 6 and written 8, only 3 are
		// added, which leaves used at 9 and ends the loop.
		used += std::min(static_cast<size_t>(written), size - used - 1);
	}
	std::free(names);
}
