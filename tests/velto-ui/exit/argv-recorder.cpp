// Stands in for the studio when it is started again: writes the arguments it
// got, one a line, to the file $VTO_ARGV_RECORD_FILE names.
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
	const char *path = std::getenv("VTO_ARGV_RECORD_FILE");
	if (!path)
		return 2;
	// Written whole under another name first, so a reader never sees half.
	char temporary[4096];
	std::snprintf(temporary, sizeof(temporary), "%s.part", path);
	FILE *file = std::fopen(temporary, "w");
	if (!file)
		return 3;
	std::fprintf(file, "started\n");
	for (int i = 1; i < argc; ++i)
		std::fprintf(file, "%s\n", argv[i]);
	std::fclose(file);
	return std::rename(temporary, path) == 0 ? 0 : 4;
}
