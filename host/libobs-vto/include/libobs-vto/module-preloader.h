#pragma once
// Opens module libraries ahead of libobs, on a thread of its own, so the
// linking of their dependencies overlaps the UI thread's start-up instead of
// following it; libobs' own open then finds each library loaded. A module's
// libraries are opened one by one before it, so that no open holds the
// loader's lock for long. No module code runs but its libraries'
// constructors: nothing is initialised.

#include "libobs-vto/module-loader.h"

#include <string>
#include <thread>
#include <vector>

class vto_module_preloader {
public:
	vto_module_preloader() = default;
	// Waits; libraries not released stay loaded.
	~vto_module_preloader();
	vto_module_preloader(const vto_module_preloader &) = delete;
	vto_module_preloader &operator=(const vto_module_preloader &) = delete;

	// Opens the files in this order. A file that cannot be opened is left
	// for libobs to open and report. The hooks run around each open, on the
	// preloading thread (crash bookkeeping).
	void start(std::vector<std::string> bin_paths, vto_module_load_hook before_open = {},
		   vto_module_load_hook after_open = {});
	// Returns once every open has ended.
	void wait();
	// Waits, then lets go of the libraries: those libobs opened stay loaded.
	void release();

	// The files the thread opened, once waited for.
	const std::vector<std::string> &opened() const { return openedPaths; }

private:
	std::thread thread;
	std::vector<void *> handles;
	std::vector<std::string> openedPaths;
};
