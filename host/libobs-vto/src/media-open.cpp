#include "libobs-vto/media-open.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <util/platform.h>

#include <cctype>
#include <cstring>
#include <string>

namespace vto::media {

namespace {

bool starts_with_lower(const char *text, const char *prefix)
{
	for (; *prefix; ++text, ++prefix)
		if (std::tolower(static_cast<unsigned char>(*text)) != *prefix)
			return false;
	return true;
}

int interrupted(void *opaque)
{
	auto *deadline = static_cast<Deadline *>(opaque);
	if (deadline->abort.load())
		return 1;
	const uint64_t until = deadline->until_ns.load();
	return until && os_gettime_ns() > until ? 1 : 0;
}

} // namespace

void Deadline::extend(uint64_t ms)
{
	until_ns.store(os_gettime_ns() + ms * 1000000ULL);
}

const char *protocol_whitelist(const char *address)
{
	if (!address || !*address)
		return nullptr;
	if (starts_with_lower(address, "http://") || starts_with_lower(address, "https://"))
		return "http,https,tcp,tls";
	// A path: anything that looks like "scheme:" before its first slash would
	// be taken by FFmpeg as a protocol.
	const char *colon = std::strchr(address, ':');
	const char *slash = std::strchr(address, '/');
	if (colon && (!slash || colon < slash))
		return nullptr;
	return "file";
}

AVFormatContext *open_input(const char *address, Deadline *deadline)
{
	const char *whitelist = protocol_whitelist(address);
	if (!whitelist || !deadline)
		return nullptr;
	AVFormatContext *format = avformat_alloc_context();
	if (!format)
		return nullptr;
	format->interrupt_callback.callback = interrupted;
	format->interrupt_callback.opaque = deadline;
	AVDictionary *options = nullptr;
	av_dict_set(&options, "protocol_whitelist", whitelist, 0);
	if (std::strcmp(whitelist, "file") != 0) {
		av_dict_set(&options, "rw_timeout", std::to_string(k_read_timeout_ms * 1000).c_str(), 0);
		av_dict_set(&options, "reconnect", "0", 0);
	}
	deadline->extend(k_open_timeout_ms);
	const int opened = avformat_open_input(&format, address, nullptr, &options);
	av_dict_free(&options);
	if (opened < 0)
		return nullptr; // avformat_open_input freed the context
	// Nested openings (playlists, redirects) keep the same whitelist.
	if (!format->protocol_whitelist)
		format->protocol_whitelist = av_strdup(whitelist);
	deadline->extend(k_open_timeout_ms);
	if (avformat_find_stream_info(format, nullptr) < 0) {
		avformat_close_input(&format);
		return nullptr;
	}
	return format;
}

} // namespace vto::media
