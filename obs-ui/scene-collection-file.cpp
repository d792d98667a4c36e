#include "scene-collection-file.hpp"

#include "collection-json.hpp"

#include <nlohmann/json.hpp>

#include <util/base.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool write_all(int fd, const char *data, size_t size)
{
	while (size > 0) {
		const ssize_t written = ::write(fd, data, size);
		if (written < 0) {
			if (errno == EINTR)
				continue;
			return false;
		}
		data += written;
		size -= static_cast<size_t>(written);
	}
	return true;
}

std::string folder_of(const std::string &file)
{
	const size_t slash = file.find_last_of('/');
	return slash == std::string::npos ? std::string(".") : file.substr(0, slash ? slash : 1);
}

void sync_folder(const std::string &file)
{
	const int fd = ::open(folder_of(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd >= 0) {
		::fsync(fd);
		::close(fd);
	}
}

bool exists(const std::string &file)
{
	struct stat st;
	return ::stat(file.c_str(), &st) == 0;
}

std::string aside_name(const std::string &file, const std::string &suffix, long n)
{
	return file + suffix + (n == 1 ? std::string() : std::to_string(n));
}

// The numbers of the copies put aside so far: 1 for "<file><suffix>", n for
// "<file><suffix>n".
std::vector<long> aside_numbers(const std::string &file, const std::string &suffix)
{
	std::vector<long> numbers;
	const std::string prefix = file.substr(file.find_last_of('/') + 1) + suffix;
	DIR *dir = ::opendir(folder_of(file).c_str());
	if (!dir)
		return numbers;
	while (const dirent *entry = ::readdir(dir)) {
		const std::string name = entry->d_name;
		if (name.compare(0, prefix.size(), prefix) != 0)
			continue;
		const std::string digits = name.substr(prefix.size());
		if (digits.empty()) {
			numbers.push_back(1);
		} else if (digits.size() < 10 && digits[0] != '0' &&
			   digits.find_first_not_of("0123456789") == std::string::npos) {
			numbers.push_back(std::stol(digits));
		}
	}
	::closedir(dir);
	std::sort(numbers.begin(), numbers.end());
	return numbers;
}

// Renames the file to the next of "<file><suffix>", "<suffix>2",
// "<suffix>3" and on, after every copy there is; the name it got, empty when
// it could not be moved.
std::string move_aside(const std::string &file, const std::string &suffix)
{
	const std::vector<long> taken = aside_numbers(file, suffix);
	for (long n = taken.empty() ? 1 : taken.back() + 1; n < std::numeric_limits<int>::max(); ++n) {
		const std::string aside = aside_name(file, suffix, n);
		if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
			return aside;
		if (errno == EEXIST)
			continue;
		if (errno != EINVAL && errno != ENOSYS)
			return {};
		// A file system without the no-replace rename: looked at first.
		if (exists(aside))
			continue;
		return ::rename(file.c_str(), aside.c_str()) == 0 ? aside : std::string();
	}
	return {};
}

// Only the newest few copies stay: every start with a damaged file adds one.
void prune_aside(const std::string &file, const std::string &suffix, size_t kept)
{
	const std::vector<long> numbers = aside_numbers(file, suffix);
	for (size_t i = 0; i + kept < numbers.size(); ++i)
		::unlink(aside_name(file, suffix, numbers[i]).c_str());
}

// Hard-linked first, so that ".bak" too is replaced in one step; copied
// where the file system has no links.
bool keep_backup(const std::string &file)
{
	if (!exists(file))
		return true;
	const std::string backup = file + ".bak";
	const std::string staged = backup + ".tmp";
	::unlink(staged.c_str());
	if (::link(file.c_str(), staged.c_str()) != 0) {
		std::ifstream in(file, std::ios::binary);
		std::ofstream out(staged, std::ios::binary | std::ios::trunc);
		out << in.rdbuf();
		out.flush();
		if (!in || !out)
			return false;
	}
	return ::rename(staged.c_str(), backup.c_str()) == 0;
}

// 0 with the text, ENOENT when there is no file, else why it could not be read.
int read_text(const std::string &file, std::string &text)
{
	const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return errno;
	text.clear();
	struct stat st;
	if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) > k_max_collection_file_bytes) {
		::close(fd);
		return EFBIG;
	}
	char buffer[65536];
	int error = 0;
	for (;;) {
		const ssize_t got = ::read(fd, buffer, sizeof(buffer));
		if (got > 0) {
			// A file that grows while it is read is held to the same bound.
			if (text.size() + size_t(got) > k_max_collection_file_bytes) {
				error = EFBIG;
				break;
			}
			text.append(buffer, static_cast<size_t>(got));
			continue;
		}
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0)
			error = errno;
		break;
	}
	::close(fd);
	return error;
}

enum class FileState { Read, Missing, Damaged, Unreadable };

obs_data_t *parse_text(const std::string &text)
{
	// Both readers refuse what is not JSON as strictly as a second parse
	// would, at a fraction of its cost; what they cannot tell is a top
	// level other than an object, or a NUL ending libobs' text early.
	const size_t first = text.find_first_not_of(" \t\r\n");
	const bool object = first != std::string::npos && text[first] == '{' && text.find('\0') == std::string::npos;
	if (!object)
		return nullptr;
	if (!collection_json_is_bounded(text)) {
		blog(LOG_WARNING, "Scene collection text holds objects too large to read");
		return nullptr;
	}
	obs_data_t *data = collection_json_to_data(text);
	// What the quick reader does not take, libobs decides.
	return data ? data : obs_data_create_from_json(text.c_str());
}

obs_data_t *parse_file(const std::string &file, FileState &state, int &error)
{
	std::string text;
	error = read_text(file, text);
	if (error != 0) {
		state = error == ENOENT ? FileState::Missing : FileState::Unreadable;
		return nullptr;
	}
	obs_data_t *data = parse_text(text);
	state = data ? FileState::Read : FileState::Damaged;
	return data;
}

} // namespace

bool is_collection_json(const std::string &text)
{
	const size_t first = text.find_first_not_of(" \t\r\n");
	if (first == std::string::npos || text[first] != '{')
		return false;
	return nlohmann::json::accept(text);
}

OBSDataAutoRelease collection_from_text(const std::string &text)
{
	return parse_text(text);
}

OBSDataAutoRelease collection_in_file(const std::string &file)
{
	FileState state;
	int error = 0;
	return parse_file(file, state, error);
}

OBSDataAutoRelease peek_collection_file(const std::string &file)
{
	OBSDataAutoRelease data = collection_in_file(file);
	return data ? std::move(data) : collection_in_file(file + ".bak");
}

bool write_collection_file(const std::string &file, const std::string &text)
{
	const std::string temporary = file + ".tmp";
	const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (fd < 0)
		return false;
	bool ok = write_all(fd, text.data(), text.size()) && ::fsync(fd) == 0;
	ok = ::close(fd) == 0 && ok;
	if (!ok) {
		::unlink(temporary.c_str());
		return false;
	}
	if (!keep_backup(file) || ::rename(temporary.c_str(), file.c_str()) != 0) {
		::unlink(temporary.c_str());
		return false;
	}
	sync_folder(file);
	return true;
}

CollectionFileRead read_collection_file(const std::string &file)
{
	CollectionFileRead result;
	FileState state;
	int error = 0;
	result.data = parse_file(file, state, error);
	if (result.data)
		return result;

	if (state == FileState::Unreadable) {
		// Its content is unknown: it stays where it is, untouched.
		result.unreadable = file;
		result.unreadableError = error;
	} else if (state == FileState::Damaged) {
		result.damaged = true;
		// An earlier damaged copy is the user's too: a new one goes after
		// them all, never over one, and only the newest few are kept.
		const std::string aside = move_aside(file, ".damaged");
		if (!aside.empty()) {
			result.damagedCopy = aside;
			prune_aside(file, ".damaged", k_kept_damaged_copies);
		}
	}
	const std::string backup = file + ".bak";
	FileState backupState;
	result.data = parse_file(backup, backupState, error);
	result.fromBackup = result.data != nullptr;
	if (backupState == FileState::Unreadable && result.unreadable.empty()) {
		result.unreadable = backup;
		result.unreadableError = error;
	}
	return result;
}

int remove_unfinished_saves(const std::string &folder)
{
	int removed = 0;
	DIR *dir = ::opendir(folder.c_str());
	if (!dir)
		return removed;
	const auto ends_with = [](const std::string &name, const char *end) {
		const size_t length = std::strlen(end);
		return name.size() > length && name.compare(name.size() - length, length, end) == 0;
	};
	while (const dirent *entry = ::readdir(dir)) {
		const std::string name = entry->d_name;
		if (!ends_with(name, ".json.tmp") && !ends_with(name, ".json.bak.tmp"))
			continue;
		const std::string path = folder + "/" + name;
		struct stat st;
		if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
			++removed;
	}
	::closedir(dir);
	return removed;
}
