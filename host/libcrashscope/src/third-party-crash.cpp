/*
 * Remembers modules during whose loading the process ended, so that they are recognised later.
 * vto_begin_module_load() leaves a mark file with the path and vto_end_module_load() removes it; a
 * mark still there when a folder is first read becomes a CrashRecord in the JSON file. The lookups
 * then work on g_records, held in memory. The public functions take g_mutex around the shared
 * state, and the helpers that use it rely on that.
 */
#include "libcrashscope/third-party-crash.h"
#include "libcrashscope/crashscope.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace {

constexpr const char *k_mark_file = "module-loading";
constexpr const char *k_record_file = "crashed-modules.json";

// Tells one state of a file from another; -1 in both stands for a file that stat() could not
// reach.
struct FileStamp {
	long long size = -1;
	long long mtime = -1;
};

struct CrashRecord {
	std::string path;
	FileStamp stamp;
};

std::mutex g_mutex;
std::string g_dir;
// Kept apart from g_dir because an empty g_dir is a choice too: it turns marks and records off.
bool g_dir_set = false;
// Read once per folder: a left mark must become a record only once.
std::string g_loaded_dir;
std::vector<CrashRecord> g_records;

std::string folder()
{
	return g_dir_set ? g_dir : vto_crash_note_dir();
}

FileStamp stamp_of(const std::string &path)
{
	struct stat st {};
	if (::stat(path.c_str(), &st) != 0)
		return {};
	return {static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec)};
}

// Whole or not at all: a crash while writing must not leave half a file.
// The mark only has to outlive the process, not the machine: no sync.
bool write_private_file(const std::string &path, const std::string &text, bool sync = true)
{
	// In the same folder as the target, so that rename() stays within one file system and replaces
	// it in one step.
	const std::string tmp = path + ".tmp";
	const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd < 0)
		return false;
	size_t written = 0;
	while (written < text.size()) {
		const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
		if (n <= 0) {
			::close(fd);
			::unlink(tmp.c_str());
			return false;
		}
		written += static_cast<size_t>(n);
	}
	if (sync)
		::fsync(fd);
	::close(fd);
	return ::rename(tmp.c_str(), path.c_str()) == 0;
}

void save_records(const std::string &dir)
{
	nlohmann::json list = nlohmann::json::array();
	for (const CrashRecord &record : g_records)
		list.push_back({{"path", record.path}, {"size", record.stamp.size}, {"mtime", record.stamp.mtime}});
	write_private_file(dir + "/" + k_record_file, list.dump(1));
}

void load_records_locked()
{
	const std::string dir = folder();
	if (dir == g_loaded_dir)
		return;
	g_loaded_dir = dir;
	g_records.clear();
	if (dir.empty())
		return;

	std::ifstream in(dir + "/" + k_record_file);
	if (in) {
		// Without exceptions, damaged JSON yields a discarded value, which is no array and leaves
		// the list empty.
		const nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
		if (list.is_array()) {
			for (const nlohmann::json &item : list) {
				if (!item.is_object() || !item.value("path", nlohmann::json()).is_string())
					continue;
				g_records.push_back({item["path"].get<std::string>(),
						     {item.value("size", -1LL), item.value("mtime", -1LL)}});
			}
		}
	}

	const std::string mark = dir + "/" + k_mark_file;
	std::ifstream mark_in(mark);
	std::string crashed;
	if (mark_in && std::getline(mark_in, crashed) && !crashed.empty()) {
		g_records.push_back({crashed, stamp_of(crashed)});
		// Written before the mark is removed: if the process ends in between, the mark is found
		// again next time.
		save_records(dir);
	}
	mark_in.close();
	std::error_code ec;
	fs::remove(mark, ec);
}

} // namespace

void vto_set_module_crash_dir(const char *dir)
{
	std::lock_guard lock(g_mutex);
	g_dir_set = true;
	g_dir = dir ? dir : "";
	// Left empty, it would equal an empty folder name and the old records would stay.
	g_loaded_dir.clear();
	g_loaded_dir.push_back('\0'); // forces a read of the new folder
}

void vto_begin_module_load(const char *path)
{
	std::lock_guard lock(g_mutex);
	// Has to come before the new mark is written, or this load could be taken for an earlier
	// crash.
	load_records_locked();
	const std::string dir = folder();
	if (dir.empty() || !path)
		return;
	std::error_code ec;
	fs::create_directories(dir, ec);
	write_private_file(dir + "/" + k_mark_file, std::string(path) + "\n", false);
}

void vto_end_module_load(const char *)
{
	std::lock_guard lock(g_mutex);
	const std::string dir = folder();
	if (dir.empty())
		return;
	std::error_code ec;
	fs::remove(dir + "/" + k_mark_file, ec);
}

std::optional<ThirdPartyPlugin> vto::check_third_party_crash(const char *path)
{
	if (!path)
		return std::nullopt;
	std::lock_guard lock(g_mutex);
	load_records_locked();
	const FileStamp now = stamp_of(path);
	for (const CrashRecord &record : g_records) {
		// A replaced file gets a new chance: recorded with size 1000 and now 1200, it is passed
		// over.
		if (record.path != path || record.stamp.size != now.size || record.stamp.mtime != now.mtime)
			continue;
		return ThirdPartyPlugin{fs::path(path).stem().string(), false, path};
	}
	return std::nullopt;
}

std::vector<ThirdPartyPlugin> vto_crashed_modules()
{
	std::lock_guard lock(g_mutex);
	load_records_locked();
	std::vector<ThirdPartyPlugin> list;
	// No stamp is compared here, so modules since replaced or deleted are listed too.
	for (const CrashRecord &record : g_records)
		list.push_back({fs::path(record.path).stem().string(), false, record.path});
	return list;
}
