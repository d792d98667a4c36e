/*
 * Opens media addresses through FFmpeg under a protocol list chosen from the address and a
 * deadline that can end blocking calls. open_input refuses an address that gets no list, then sets
 * the deadline once for opening and again for reading the stream details. FFmpeg keeps a bare
 * pointer to the Deadline, so that object must outlive the returned context. The timeout is shared
 * by the whole process, and zero selects the built-in default.
 */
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

// Only text is folded, so prefix must be lower case. A shorter text fails at its terminator,
// before anything beyond it is read.
bool starts_with_lower(const char *text, const char *prefix)
{
	for (; *prefix; ++text, ++prefix)
		if (std::tolower(static_cast<unsigned char>(*text)) != *prefix)
			return false;
	return true;
}

// FFmpeg polls this during blocking work and gives up on a non-zero result. An until_ns of 0 means
// no time limit; abort works either way.
int interrupted(void *opaque)
{
	auto *deadline = static_cast<Deadline *>(opaque);
	if (deadline->abort.load())
		return 1;
	const uint64_t until = deadline->until_ns.load();
	return until && os_gettime_ns() > until ? 1 : 0;
}

std::atomic<uint64_t> g_timeout_ms{0};

bool loopback_host(const char *rest)
{
	// rest is what follows "http://": the authority ends at '/', '?' or '#'.
	std::string authority;
	for (; *rest && *rest != '/' && *rest != '?' && *rest != '#'; ++rest)
		authority += static_cast<char>(std::tolower(static_cast<unsigned char>(*rest)));
	// With user info the text before ':' need not be the host: "localhost:x@other" names other.
	if (authority.find('@') != std::string::npos)
		return false;
	std::string host = authority;
	if (!host.empty() && host[0] == '[') {
		const size_t close = host.find(']');
		if (close == std::string::npos)
			return false;
		// In "[::1]:8080" close is 4, so three characters from index 1 leave "::1".
		host = host.substr(1, close - 1);
		return host == "::1";
	}
	host = host.substr(0, host.find(':'));
	if (host == "localhost")
		return true;
	// 127.0.0.0/8 in dotted form only.
	int parts = 0;
	size_t pos = 0;
	// Running up to size() itself catches a trailing dot: in "127.0.0.1." pos reaches 10, the part
	// is empty and the host is refused.
	while (pos <= host.size()) {
		size_t end = host.find('.', pos);
		if (end == std::string::npos)
			end = host.size();
		const std::string part = host.substr(pos, end - pos);
		// Length and digits are tested first, so stoi sees one to three digits and cannot throw.
		if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
		    std::stoi(part) > 255)
			return false;
		if (parts == 0 && part != "127")
			return false;
		++parts;
		pos = end + 1;
	}
	return parts == 4;
}

} // namespace

void set_timeout_ms(uint64_t ms)
{
	g_timeout_ms.store(ms);
}

uint64_t timeout_ms()
{
	const uint64_t ms = g_timeout_ms.load();
	return ms ? ms : k_open_timeout_ms;
}

void Deadline::extend(uint64_t ms)
{
	until_ns.store(os_gettime_ns() + ms * 1000000ULL);
}

const char *protocol_whitelist(const char *address)
{
	if (!address || !*address)
		return nullptr;
	// No "http": a redirect of an https address must not drop to plain text.
	if (starts_with_lower(address, "https://"))
		return "https,tcp,tls";
	if (starts_with_lower(address, "http://"))
		return loopback_host(address + 7) ? "http,https,tcp,tls" : nullptr;
	// A path: anything that looks like "scheme:" before its first slash would
	// be taken by FFmpeg as a protocol.
	const char *colon = std::strchr(address, ':');
	const char *slash = std::strchr(address, '/');
	// "dir/a:b" has its slash first and passes as a path; "concat:a" does not.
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
		// rw_timeout is in microseconds, so 5000 ms is passed as 5000000.
		av_dict_set(&options, "rw_timeout", std::to_string(timeout_ms() * 1000).c_str(), 0);
		av_dict_set(&options, "reconnect", "0", 0);
	}
	deadline->extend(timeout_ms());
	const int opened = avformat_open_input(&format, address, nullptr, &options);
	av_dict_free(&options);
	if (opened < 0)
		return nullptr; // avformat_open_input freed the context
	// Nested openings (playlists, redirects) keep the same whitelist.
	if (!format->protocol_whitelist)
		format->protocol_whitelist = av_strdup(whitelist);
	// Stream analysis gets a full limit of its own, not what the opening left over.
	deadline->extend(timeout_ms());
	if (avformat_find_stream_info(format, nullptr) < 0) {
		avformat_close_input(&format);
		return nullptr;
	}
	return format;
}

} // namespace vto::media
