// The replay program of a fuzz target: feeds every file of the folders (or
// files) it is given to the target once, in name order, so that what a
// fuzzer once found keeps passing in the ordinary build. A folder that does
// not exist holds nothing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace fs = std::filesystem;

int main(int argc, char **argv)
{
	if (LLVMFuzzerInitialize)
		LLVMFuzzerInitialize(&argc, &argv);
	std::vector<fs::path> inputs;
	for (int i = 1; i < argc; ++i) {
		const fs::path path(argv[i]);
		std::error_code error;
		if (fs::is_regular_file(path, error)) {
			inputs.push_back(path);
		} else if (fs::is_directory(path, error)) {
			for (const auto &entry : fs::recursive_directory_iterator(path, error))
				if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
					inputs.push_back(entry.path());
		}
	}
	std::sort(inputs.begin(), inputs.end());
	for (const auto &path : inputs) {
		std::ifstream in(path, std::ios::binary);
		if (!in) {
			std::fprintf(stderr, "cannot read %s\n", path.c_str());
			return 1;
		}
		const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		std::fprintf(stderr, "%s\n", path.c_str());
		LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
	}
	std::printf("replayed %zu inputs\n", inputs.size());
	return 0;
}
