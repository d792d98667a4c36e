#include "collection-json.hpp"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A collection nests a dozen levels at most; deeper text goes to libobs.
constexpr int k_max_depth = 128;
// Keys are checked for repeats one against another: an object with more
// than this many goes to libobs rather than cost a quadratic check.
constexpr size_t k_max_keys = 512;

// Which bytes a run of a key or a string, or of blanks, goes over without a
// second look: printable ASCII but the quote and the backslash, and the four
// blanks. The reader's copy of the text ends in a NUL, which is neither, so
// a run also stops at the end. Plain arrays: a lookup is one load.
struct ByteTable {
	bool at[256];
};

constexpr ByteTable k_plain = [] {
	ByteTable table{};
	for (int c = 0x20; c < 0x80; ++c)
		table.at[c] = c != '"' && c != '\\';
	return table;
}();

constexpr ByteTable k_blank = [] {
	ByteTable table{};
	for (char c : {' ', '\n', '\t', '\r'})
		table.at[static_cast<unsigned char>(c)] = true;
	return table;
}();

int hex_value(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

void append_utf8(std::string &out, uint32_t code)
{
	char bytes[4];
	size_t size = 0;
	if (code < 0x80) {
		bytes[size++] = char(code);
	} else if (code < 0x800) {
		bytes[size++] = char(0xC0 | (code >> 6));
		bytes[size++] = char(0x80 | (code & 0x3F));
	} else if (code < 0x10000) {
		bytes[size++] = char(0xE0 | (code >> 12));
		bytes[size++] = char(0x80 | ((code >> 6) & 0x3F));
		bytes[size++] = char(0x80 | (code & 0x3F));
	} else {
		bytes[size++] = char(0xF0 | (code >> 18));
		bytes[size++] = char(0x80 | ((code >> 12) & 0x3F));
		bytes[size++] = char(0x80 | ((code >> 6) & 0x3F));
		bytes[size++] = char(0x80 | (code & 0x3F));
	}
	out.append(bytes, size);
}

// The length of the UTF-8 sequence of two to four bytes at p, taken only in
// its shortest form, outside the surrogates and below U+110000; 0 if none.
int multibyte_length(const char *p, const char *end)
{
	const auto lead = static_cast<unsigned char>(p[0]);
	int length = 0;
	unsigned char low = 0x80, high = 0xBF;
	if (lead >= 0xC2 && lead <= 0xDF) {
		length = 2;
	} else if (lead >= 0xE0 && lead <= 0xEF) {
		length = 3;
		if (lead == 0xE0)
			low = 0xA0;
		else if (lead == 0xED)
			high = 0x9F;
	} else if (lead >= 0xF0 && lead <= 0xF4) {
		length = 4;
		if (lead == 0xF0)
			low = 0x90;
		else if (lead == 0xF4)
			high = 0x8F;
	} else {
		return 0;
	}
	if (end - p < length)
		return 0;
	const auto second = static_cast<unsigned char>(p[1]);
	if (second < low || second > high)
		return 0;
	for (int i = 2; i < length; ++i) {
		const auto next = static_cast<unsigned char>(p[i]);
		if (next < 0x80 || next > 0xBF)
			return 0;
	}
	return length;
}

// Every read returns false at the first thing it does not take: the whole
// text then goes to libobs. The work per byte is kept in a few plain loops.
// It reads its own copy of the text, and ends each key and each string
// without an escape there, over its closing quote: libobs is handed them in
// place rather than copied out one by one.
class Reader {
public:
	explicit Reader(std::string_view text) : copy(text), p(copy.data()), end(copy.data() + copy.size()) {}

	obs_data_t *document()
	{
		skipSpace();
		if (p == end || *p != '{')
			return nullptr;
		obs_data_t *data = obs_data_create();
		const bool read = object(data, 0);
		skipSpace();
		if (!read || p != end) {
			obs_data_release(data);
			return nullptr;
		}
		return data;
	}

private:
	struct Span {
		const char *at;
		size_t size;
	};

	void skipSpace()
	{
		while (k_blank.at[static_cast<unsigned char>(*p)])
			++p;
	}

	enum class Next { More, Closed, Bad };

	// After an object's member or an array's item: a comma, or the close.
	Next afterItem(char close)
	{
		skipSpace();
		if (p == end)
			return Next::Bad;
		if (*p == close) {
			++p;
			return Next::Closed;
		}
		if (*p != ',')
			return Next::Bad;
		++p;
		return Next::More;
	}

	bool literal(const char *word, size_t size)
	{
		if (size_t(end - p) < size || std::memcmp(p, word, size) != 0)
			return false;
		p += size;
		return true;
	}

	// Steps over plain bytes and whole multibyte sequences: the byte below
	// 0x80 it stops at, or -1 at a broken sequence.
	int skipPlain()
	{
		for (;;) {
			while (k_plain.at[static_cast<unsigned char>(*p)])
				++p;
			const auto c = static_cast<unsigned char>(*p);
			if (c < 0x80)
				return c;
			const int length = multibyte_length(p, end);
			if (!length)
				return -1;
			p += length;
		}
	}

	// A key is taken as written: one with an escape goes to libobs, so that
	// two keys are the same exactly when their bytes are.
	bool key(size_t first)
	{
		++p;
		const char *start = p;
		// A control byte, a backslash, the end or a broken sequence fails.
		if (skipPlain() != '"')
			return false;
		const size_t size = size_t(p - start);
		*p++ = '\0';
		if (keyCount - first >= k_max_keys)
			return false;
		for (const Span *seen = keyData + first, *last = keyData + keyCount; seen != last; ++seen)
			if (seen->size == size && std::memcmp(seen->at, start, size) == 0)
				return false;
		if (keyCount == keyCapacity)
			growKeys();
		keyData[keyCount++] = Span{start, size};
		name = start;
		return true;
	}

	void growKeys()
	{
		keys.resize(keys.size() * 2 + 64);
		keyData = keys.data();
		keyCapacity = keys.size();
	}

	// After its '{'... up to and with its '}'. The key of each member is in
	// `name` until the member's value is read.
	bool object(obs_data_t *into, int depth)
	{
		if (depth > k_max_depth)
			return false;
		++p;
		const size_t first = keyCount;
		const bool read = members(into, depth, first);
		keyCount = first;
		return read;
	}

	bool members(obs_data_t *into, int depth, size_t first)
	{
		skipSpace();
		if (p != end && *p == '}') {
			++p;
			return true;
		}
		for (;;) {
			skipSpace();
			if (p == end || *p != '"' || !key(first))
				return false;
			skipSpace();
			if (p == end || *p != ':')
				return false;
			++p;
			skipSpace();
			if (p == end || !member(into, depth))
				return false;
			const Next next = afterItem('}');
			if (next != Next::More)
				return next == Next::Closed;
		}
	}

	// The value of the member named by `name`. A child object or array is
	// given to its parent first and filled after: the name is gone by then.
	bool member(obs_data_t *into, int depth)
	{
		switch (*p) {
		case '"': {
			const char *value = string();
			if (!value)
				return false;
			obs_data_set_string(into, name, value);
			return true;
		}
		case '{': {
			obs_data_t *child = obs_data_create();
			obs_data_set_obj(into, name, child);
			const bool read = object(child, depth + 1);
			obs_data_release(child);
			return read;
		}
		case '[': {
			obs_data_array_t *child = obs_data_array_create();
			obs_data_set_array(into, name, child);
			const bool read = array(child, depth + 1);
			obs_data_array_release(child);
			return read;
		}
		case 't':
			if (!literal("true", 4))
				return false;
			obs_data_set_bool(into, name, true);
			return true;
		case 'f':
			if (!literal("false", 5))
				return false;
			obs_data_set_bool(into, name, false);
			return true;
		case 'n':
			// libobs keeps no key for a null.
			return literal("null", 4);
		default:
			return number(into);
		}
	}

	// After its '['... up to and with its ']'. libobs keeps only the objects
	// of an array: one with anything else goes to libobs.
	bool array(obs_data_array_t *into, int depth)
	{
		if (depth > k_max_depth)
			return false;
		++p;
		skipSpace();
		if (p != end && *p == ']') {
			++p;
			return true;
		}
		for (;;) {
			skipSpace();
			if (p == end || *p != '{')
				return false;
			obs_data_t *item = obs_data_create();
			obs_data_array_push_back(into, item);
			const bool read = object(item, depth + 1);
			obs_data_release(item);
			if (!read)
				return false;
			const Next next = afterItem(']');
			if (next != Next::More)
				return next == Next::Closed;
		}
	}

	// The JSON number grammar exactly; an integer without fraction or
	// exponent, as libobs tells them. Out of range either way is refused.
	bool number(obs_data_t *into)
	{
		const char *start = p;
		if (*p == '-')
			++p;
		if (p == end || *p < '0' || *p > '9')
			return false;
		if (*p == '0')
			++p;
		else
			while (p != end && *p >= '0' && *p <= '9')
				++p;
		bool integer = true;
		if (p != end && *p == '.') {
			integer = false;
			++p;
			if (p == end || *p < '0' || *p > '9')
				return false;
			while (p != end && *p >= '0' && *p <= '9')
				++p;
		}
		if (p != end && (*p == 'e' || *p == 'E')) {
			integer = false;
			++p;
			if (p != end && (*p == '+' || *p == '-'))
				++p;
			if (p == end || *p < '0' || *p > '9')
				return false;
			while (p != end && *p >= '0' && *p <= '9')
				++p;
		}
		if (integer) {
			long long value = 0;
			const std::from_chars_result result = std::from_chars(start, p, value);
			if (result.ec != std::errc() || result.ptr != p)
				return false;
			obs_data_set_int(into, name, value);
		} else {
			double value = 0;
			const std::from_chars_result result = std::from_chars(start, p, value);
			if (result.ec != std::errc() || result.ptr != p)
				return false;
			obs_data_set_double(into, name, value);
		}
		return true;
	}

	// After its opening quote is *p; up to and with its closing one. The
	// text, ended in place where it has no escape and else copied into
	// `text`, or null.
	const char *string()
	{
		++p;
		const char *start = p;
		const int stop = skipPlain();
		if (stop == '"') {
			*p++ = '\0';
			return start;
		}
		// A control byte, the end or a broken sequence.
		if (stop != '\\')
			return nullptr;
		text.assign(start, size_t(p - start));
		for (;;) {
			const char *run = p;
			while (p != end) {
				const auto c = static_cast<unsigned char>(*p);
				if (c == '"' || c == '\\' || c < 0x20)
					break;
				if (c < 0x80) {
					++p;
					continue;
				}
				const int length = multibyte_length(p, end);
				if (!length)
					return nullptr;
				p += length;
			}
			text.append(run, size_t(p - run));
			if (p == end || static_cast<unsigned char>(*p) < 0x20)
				return nullptr;
			if (*p == '"') {
				++p;
				return text.c_str();
			}
			if (!escape())
				return nullptr;
		}
	}

	bool hex4(uint32_t &code)
	{
		if (end - p < 4)
			return false;
		code = 0;
		for (int i = 0; i < 4; ++i) {
			const int digit = hex_value(p[i]);
			if (digit < 0)
				return false;
			code = code << 4 | uint32_t(digit);
		}
		p += 4;
		return true;
	}

	bool escape()
	{
		++p;
		if (p == end)
			return false;
		const char c = *p++;
		switch (c) {
		case '"':
		case '\\':
		case '/':
			text += c;
			return true;
		case 'b':
			text += '\b';
			return true;
		case 'f':
			text += '\f';
			return true;
		case 'n':
			text += '\n';
			return true;
		case 'r':
			text += '\r';
			return true;
		case 't':
			text += '\t';
			return true;
		case 'u':
			break;
		default:
			return false;
		}
		uint32_t code = 0;
		if (!hex4(code) || code == 0 || (code >= 0xDC00 && code <= 0xDFFF))
			return false;
		if (code >= 0xD800 && code <= 0xDBFF) {
			uint32_t low = 0;
			if (end - p < 2 || p[0] != '\\' || p[1] != 'u')
				return false;
			p += 2;
			if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
				return false;
			code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
		}
		append_utf8(text, code);
		return true;
	}

	std::string copy;
	char *p;
	char *const end;
	// The keys of every object being read, the innermost last: the first
	// keyCount of keys, reached through keyData.
	std::vector<Span> keys;
	Span *keyData = nullptr;
	size_t keyCount = 0;
	size_t keyCapacity = 0;
	// The key of the member being read, ended in place.
	const char *name = "";
	std::string text;
};

} // namespace

obs_data_t *collection_json_to_data(std::string_view text)
{
	return Reader(text).document();
}

bool collection_json_is_bounded(std::string_view text)
{
	// The members of each open object so far; arrays take none.
	constexpr uint64_t k_array = UINT64_MAX;
	std::vector<uint64_t> open;
	uint64_t pairs = 0;
	for (size_t i = 0; i < text.size(); ++i) {
		switch (text[i]) {
		case '"':
			for (++i; i < text.size() && text[i] != '"'; ++i)
				if (text[i] == '\\')
					++i;
			break;
		case '{':
		case '[':
			if (open.size() == k_max_collection_depth)
				return false;
			open.push_back(text[i] == '{' ? 0 : k_array);
			break;
		case '}':
		case ']':
			if (!open.empty())
				open.pop_back();
			break;
		case ':':
			// Each member is compared with every one before it.
			if (!open.empty() && open.back() != k_array) {
				pairs += open.back()++;
				if (pairs > k_max_collection_key_pairs)
					return false;
			}
			break;
		default:
			break;
		}
	}
	return true;
}
