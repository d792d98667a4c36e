// A collection file and its ".bak" as a load and a listing read them. The
// input's first byte says which of the two exist, its second where the
// rest splits into the file's text and the backup's. Whatever they hold, a
// look changes neither, and a load takes the file when it holds a
// collection, else puts it aside byte for byte and takes the backup.
#include "fuzz-support.h"
#include "scene-collection-file.hpp"

#include <util/base.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

std::optional<std::string> contents(const std::string &file)
{
	std::ifstream in(file, std::ios::binary);
	if (!in)
		return std::nullopt;
	return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void put(const std::string &file, const std::optional<std::string> &text)
{
	std::remove(file.c_str());
	if (!text)
		return;
	std::ofstream out(file, std::ios::binary | std::ios::trunc);
	out.write(text->data(), std::streamsize(text->size()));
}

void require(bool holds)
{
	if (!holds)
		std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	base_set_log_handler([](int, const char *, va_list, void *) {}, nullptr);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
	if (size < 2)
		return 0;
	const std::string rest(reinterpret_cast<const char *>(bytes) + 2, size - 2);
	const size_t split = rest.size() * bytes[1] / 255;
	const std::optional<std::string> text =
		bytes[0] & 1 ? std::optional<std::string>(rest.substr(0, split)) : std::nullopt;
	const std::optional<std::string> backupText =
		bytes[0] & 2 ? std::optional<std::string>(rest.substr(split)) : std::nullopt;

	const std::string file = vto::fuzz::scratch().toStdString() + "/collection.json";
	const std::string backup = file + ".bak";
	const std::string aside = file + ".damaged";
	put(file, text);
	put(backup, backupText);
	std::remove(aside.c_str());

	const bool good = text && OBSDataAutoRelease(collection_from_text(*text)) != nullptr;
	const bool goodBackup = backupText && OBSDataAutoRelease(collection_from_text(*backupText)) != nullptr;
	// A text libobs reads is one JSON object, which the strict check takes.
	require(!good || is_collection_json(*text));

	{
		OBSDataAutoRelease peeked = peek_collection_file(file);
		require((peeked != nullptr) == (good || goodBackup));
		require(contents(file) == text && contents(backup) == backupText);
	}

	const CollectionFileRead read = read_collection_file(file);
	require((read.data != nullptr) == (good || goodBackup));
	require(read.fromBackup == (!good && goodBackup));
	require(read.damaged == (text && !good));
	require(read.unreadable.empty());
	if (read.damaged) {
		require(read.damagedCopy == aside && contents(aside) == text && !contents(file));
	} else {
		require(read.damagedCopy.empty() && contents(file) == text);
	}
	require(contents(backup) == backupText);
	return 0;
}
