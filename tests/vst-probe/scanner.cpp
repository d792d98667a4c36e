// A scanner for the checker's tests: loading it leaves a mark (when
// VST_PROBE_MARK names a file), and its result is the number the plug-in's
// file name ends with, so a test picks the exit code through the path.

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

__attribute__((constructor)) void mark_loaded()
{
	if (const char *mark = getenv("VST_PROBE_MARK")) {
		if (FILE *file = fopen(mark, "a")) {
			fputs("loaded\n", file);
			fclose(file);
		}
	}
}

} // namespace

extern "C" __attribute__((visibility("default"))) int ScanVstPlugin(const char *path)
{
	if (const char *mark = getenv("VST_PROBE_MARK")) {
		if (FILE *file = fopen(mark, "a")) {
			fprintf(file, "scanned %s\n", path);
			fclose(file);
		}
	}
	const char *end = path + strlen(path);
	const char *digits = end;
	while (digits > path && digits[-1] >= '0' && digits[-1] <= '9')
		--digits;
	return digits == end ? 0 : atoi(digits);
}
