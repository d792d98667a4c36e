#pragma once
// Opening a song or clip with FFmpeg, confined to what a media address may
// reach: a local path reads files only, an http(s) URL speaks only HTTP over
// TCP or TLS. Everything else ("concat:", "pipe:", "data:", ...) is refused
// before FFmpeg sees it, and the whitelist holds for nested openings too.

#include <atomic>
#include <cstdint>

struct AVFormatContext;

namespace vto::media {

// The protocols an address may use, or null when it is refused. Plain http
// is taken only on the loopback host; other hosts need https.
const char *protocol_whitelist(const char *address);

// Bounds one opening or read: the interrupt callback ends a blocked call once
// `until_ns` (os_gettime_ns) has passed or `abort` is set. The owner keeps it
// alive while the context lives and moves `until_ns` before each read.
struct Deadline {
	std::atomic<uint64_t> until_ns{0};
	std::atomic<bool> abort{false};
	void extend(uint64_t ms);
};

constexpr uint64_t k_open_timeout_ms = 10000;
constexpr uint64_t k_read_timeout_ms = 10000;
// The bound of one opening and of one read, 10 s unless set; 0 restores it.
void set_timeout_ms(uint64_t ms);
uint64_t timeout_ms();

// An opened and probed context, or null (refused address, failed open or
// probe, time-out). The caller closes it with avformat_close_input.
AVFormatContext *open_input(const char *address, Deadline *deadline);

} // namespace vto::media
