#pragma once
// Places where a test steps into libobs calls the layer makes. This test
// program defines these libobs functions itself; each forwards to libobs.

#include <obs.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vto::test::seams {

// Runs hook once, on the thread that next asks obs_source_removed about
// source, before libobs answers.
void onceWhenAskedIfRemoved(obs_source_t *source, std::thread::id asker, std::function<void()> hook);

// The threads that wrote the boolean key into any obs_data, oldest first,
// since the watch began.
void watchBoolWrites(const std::string &key);
std::vector<std::thread::id> boolWriters();

// Keeps the block at ptr when libobs frees it, and hands it to the next
// signal handler libobs makes: that handler then lives at the same address.
void reuseForNextSignalHandler(void *ptr);

// While on, the blocks libobs asks for on this thread are noted with their
// sizes, and a block kept below is handed out again.
void recordBlocks(bool on);
// Keeps the block at ptr, noted while recording, when libobs frees it, and
// hands it to the next block of its size libobs asks for while recording:
// what libobs makes next in its place then lives at the same address.
void reuseForNextOfItsSize(void *ptr);

} // namespace vto::test::seams
