#include "libobs-vto/module-preloader.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <set>
#include <thread>

namespace {

// glibc's loader lock is not fair: opened back to back, the libraries starve
// a thread that needs the lock once (a thread start, a thread_local, a Qt
// plug-in) until the last one. A woken waiter takes it within this pause.
constexpr std::chrono::microseconds k_turn_for_waiters{50};
// Where the loader looks after a library's own run path.
const char *const k_system_dirs[] = {
	"/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib64", "/usr/lib64", "/lib", "/usr/lib"};

struct elf_links {
	std::vector<std::string> needed;
	std::vector<std::string> run_path;
};

// The DT_NEEDED names and the run path of a 64-bit ELF file; empty for
// anything else.
elf_links read_elf_links(const std::string &path)
{
	elf_links links;
	const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return links;
	struct stat st = {};
	void *map = MAP_FAILED;
	if (fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) >= sizeof(Elf64_Ehdr))
		map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
	close(fd);
	if (map == MAP_FAILED)
		return links;
	const size_t size = static_cast<size_t>(st.st_size);
	const auto *base = static_cast<const unsigned char *>(map);
	const auto *eh = reinterpret_cast<const Elf64_Ehdr *>(base);
	auto in_file = [size](uint64_t offset, uint64_t length) { return offset <= size && length <= size - offset; };
	const bool elf64 = std::memcmp(eh->e_ident, ELFMAG, SELFMAG) == 0 && eh->e_ident[EI_CLASS] == ELFCLASS64 &&
			   eh->e_phentsize == sizeof(Elf64_Phdr) &&
			   in_file(eh->e_phoff, uint64_t(eh->e_phnum) * sizeof(Elf64_Phdr));
	if (elf64) {
		const auto *ph = reinterpret_cast<const Elf64_Phdr *>(base + eh->e_phoff);
		// Addresses in the dynamic section are virtual; the load segments map them to the file.
		auto file_offset = [&](uint64_t address, uint64_t &offset) {
			for (int i = 0; i < eh->e_phnum; ++i) {
				if (ph[i].p_type == PT_LOAD && address >= ph[i].p_vaddr &&
				    address < ph[i].p_vaddr + ph[i].p_filesz) {
					offset = address - ph[i].p_vaddr + ph[i].p_offset;
					return true;
				}
			}
			return false;
		};
		for (int i = 0; i < eh->e_phnum; ++i) {
			if (ph[i].p_type != PT_DYNAMIC || !in_file(ph[i].p_offset, ph[i].p_filesz))
				continue;
			const auto *dyn = reinterpret_cast<const Elf64_Dyn *>(base + ph[i].p_offset);
			const size_t count = ph[i].p_filesz / sizeof(Elf64_Dyn);
			uint64_t strtab = 0;
			uint64_t strsz = 0;
			for (size_t d = 0; d < count && dyn[d].d_tag != DT_NULL; ++d) {
				if (dyn[d].d_tag == DT_STRTAB)
					strtab = dyn[d].d_un.d_ptr;
				else if (dyn[d].d_tag == DT_STRSZ)
					strsz = dyn[d].d_un.d_val;
			}
			uint64_t table = 0;
			if (!strtab || !file_offset(strtab, table) || !in_file(table, strsz))
				break;
			const char *strings = reinterpret_cast<const char *>(base + table);
			auto text = [&](uint64_t at) {
				return at < strsz ? std::string(strings + at, strnlen(strings + at, strsz - at))
						  : std::string();
			};
			for (size_t d = 0; d < count && dyn[d].d_tag != DT_NULL; ++d) {
				if (dyn[d].d_tag == DT_NEEDED)
					links.needed.push_back(text(dyn[d].d_un.d_val));
				else if (dyn[d].d_tag == DT_RUNPATH || dyn[d].d_tag == DT_RPATH)
					links.run_path.push_back(text(dyn[d].d_un.d_val));
			}
			break;
		}
	}
	munmap(map, size);
	return links;
}

std::string folder_of(const std::string &path)
{
	const size_t slash = path.rfind('/');
	return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The file a name needed by `from` is read from, to learn its own needs.
std::string find_needed(const std::string &name, const std::string &from, const elf_links &from_links)
{
	std::vector<std::string> dirs;
	for (const std::string &list : from_links.run_path) {
		size_t start = 0;
		while (start <= list.size()) {
			size_t end = list.find(':', start);
			if (end == std::string::npos)
				end = list.size();
			std::string dir = list.substr(start, end - start);
			for (const char *origin : {"$ORIGIN", "${ORIGIN}"}) {
				const size_t at = dir.find(origin);
				if (at != std::string::npos)
					dir.replace(at, std::strlen(origin), folder_of(from));
			}
			if (!dir.empty())
				dirs.push_back(dir);
			start = end + 1;
		}
	}
	dirs.insert(dirs.end(), std::begin(k_system_dirs), std::end(k_system_dirs));
	for (const std::string &dir : dirs) {
		const std::string candidate = dir + "/" + name;
		if (access(candidate.c_str(), R_OK) == 0)
			return candidate;
	}
	return {};
}

bool already_loaded(const std::string &name)
{
	void *handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
	if (!handle)
		return false;
	dlclose(handle);
	return true;
}

// The not yet loaded libraries a file needs, each after what it needs
// itself. Opened one by one, no open holds the loader's lock for long: a
// module with a deep tree of dependencies, opened whole, kept the UI thread's
// thread starts and thread_locals waiting for tens of milliseconds.
void dependencies_first(const std::string &path, std::set<std::string> &seen, std::vector<std::string> &order)
{
	const elf_links links = read_elf_links(path);
	for (const std::string &name : links.needed) {
		if (name.empty() || name.find('/') != std::string::npos || !seen.insert(name).second ||
		    already_loaded(name))
			continue;
		const std::string file = find_needed(name, path, links);
		if (!file.empty())
			dependencies_first(file, seen, order);
		order.push_back(name);
	}
}

} // namespace

vto_module_preloader::~vto_module_preloader()
{
	// Unloading while the process ends could pull libraries from under
	// their own exit handlers.
	wait();
}

void vto_module_preloader::start(std::vector<std::string> bin_paths, vto_module_load_hook before_open,
				 vto_module_load_hook after_open)
{
	release();
	thread = std::thread(
		[this, paths = std::move(bin_paths), before = std::move(before_open), after = std::move(after_open)] {
			std::set<std::string> seen;
			for (const std::string &path : paths) {
				// By name, as the module's own open would find them.
				std::vector<std::string> needed;
				dependencies_first(path, seen, needed);
				for (const std::string &name : needed) {
					if (void *dependency = dlopen(name.c_str(), RTLD_LAZY))
						handles.push_back(dependency);
					std::this_thread::sleep_for(k_turn_for_waiters);
				}
				if (before)
					before(path.c_str());
				// Lazy: libobs' own open binds what it uses.
				void *handle = dlopen(path.c_str(), RTLD_LAZY);
				if (after)
					after(path.c_str());
				std::this_thread::sleep_for(k_turn_for_waiters);
				if (!handle)
					continue;
				handles.push_back(handle);
				openedPaths.push_back(path);
			}
		});
}

void vto_module_preloader::wait()
{
	if (thread.joinable())
		thread.join();
}

void vto_module_preloader::release()
{
	wait();
	for (void *handle : handles)
		dlclose(handle);
	handles.clear();
	openedPaths.clear();
}
