#include "collection-json.hpp"

#include <obs.hpp>

#include <charconv>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// A collection nests a dozen levels at most; deeper text goes to libobs.
constexpr int k_max_depth = 128;
// Beyond this many keys in one object, its duplicate check hashes them.
constexpr size_t k_linear_keys = 32;

bool is_space(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool is_digit(char c)
{
	return c >= '0' && c <= '9';
}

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
	if (code < 0x80) {
		out += char(code);
	} else if (code < 0x800) {
		out += char(0xC0 | (code >> 6));
		out += char(0x80 | (code & 0x3F));
	} else if (code < 0x10000) {
		out += char(0xE0 | (code >> 12));
		out += char(0x80 | ((code >> 6) & 0x3F));
		out += char(0x80 | (code & 0x3F));
	} else {
		out += char(0xF0 | (code >> 18));
		out += char(0x80 | ((code >> 12) & 0x3F));
		out += char(0x80 | ((code >> 6) & 0x3F));
		out += char(0x80 | (code & 0x3F));
	}
}

// The keys read so far in one object, for its duplicate check.
struct ObjectKeys {
	std::vector<std::string> list; // slots reused from object to object
	size_t count = 0;
	std::unordered_set<std::string> hashed;

	void reset()
	{
		count = 0;
		hashed.clear();
	}
	std::string &next()
	{
		if (count == list.size())
			list.emplace_back();
		return list[count];
	}
	// False when the key in the next slot is already one of this object's.
	bool commit()
	{
		const std::string &key = list[count];
		if (count < k_linear_keys) {
			for (size_t i = 0; i < count; ++i)
				if (list[i] == key)
					return false;
		} else {
			if (hashed.empty())
				hashed.insert(list.begin(), list.begin() + long(count));
			if (!hashed.insert(key).second)
				return false;
		}
		++count;
		return true;
	}
};

// Every read returns false at the first thing it does not take: the whole
// text then goes to libobs.
class Reader {
public:
	explicit Reader(std::string_view text) : p(text.data()), end(text.data() + text.size()) {}

	obs_data_t *document()
	{
		skipSpace();
		if (p == end || *p != '{')
			return nullptr;
		OBSDataAutoRelease data = obs_data_create();
		if (!object(data, 0))
			return nullptr;
		skipSpace();
		if (p != end)
			return nullptr;
		obs_data_addref(data);
		return data.Get();
	}

private:
	enum class Kind { Dropped, String, Integer, Real, Boolean, Object, Array };

	// One value's reading; only the field of its kind is set.
	struct Value {
		Kind kind = Kind::Dropped;
		long long integer = 0;
		double real = 0;
		bool boolean = false;
		OBSDataAutoRelease object;
		OBSDataArrayAutoRelease array;
	};

	void skipSpace()
	{
		while (p != end && is_space(*p))
			++p;
	}

	bool literal(std::string_view word)
	{
		if (size_t(end - p) < word.size() || std::string_view(p, word.size()) != word)
			return false;
		p += word.size();
		return true;
	}

	ObjectKeys &keysAt(int depth)
	{
		if (size_t(depth) >= keys.size())
			keys.resize(size_t(depth) + 1);
		return keys[size_t(depth)];
	}

	// After its '{'... up to and with its '}'.
	bool object(obs_data_t *into, int depth)
	{
		if (depth > k_max_depth)
			return false;
		++p;
		ObjectKeys &own = keysAt(depth);
		own.reset();
		skipSpace();
		if (p != end && *p == '}') {
			++p;
			return true;
		}
		for (;;) {
			skipSpace();
			if (p == end || *p != '"')
				return false;
			std::string &key = own.next();
			if (!string(key) || !own.commit())
				return false;
			skipSpace();
			if (p == end || *p != ':')
				return false;
			++p;
			skipSpace();
			Value value;
			if (!read(value, depth))
				return false;
			store(into, key.c_str(), value);
			skipSpace();
			if (p == end)
				return false;
			if (*p == '}') {
				++p;
				return true;
			}
			if (*p != ',')
				return false;
			++p;
		}
	}

	void store(obs_data_t *into, const char *key, const Value &value)
	{
		switch (value.kind) {
		case Kind::String:
			obs_data_set_string(into, key, text.c_str());
			break;
		case Kind::Integer:
			obs_data_set_int(into, key, value.integer);
			break;
		case Kind::Real:
			obs_data_set_double(into, key, value.real);
			break;
		case Kind::Boolean:
			obs_data_set_bool(into, key, value.boolean);
			break;
		case Kind::Object:
			obs_data_set_obj(into, key, value.object);
			break;
		case Kind::Array:
			obs_data_set_array(into, key, value.array);
			break;
		case Kind::Dropped:
			// A null: libobs keeps no key for it.
			break;
		}
	}

	// After its '['... up to and with its ']'. Only objects are kept in a
	// libobs array; any other item is read and dropped, as libobs does.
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
			Value value;
			if (!read(value, depth))
				return false;
			if (value.kind == Kind::Object)
				obs_data_array_push_back(into, value.object);
			skipSpace();
			if (p == end)
				return false;
			if (*p == ']') {
				++p;
				return true;
			}
			if (*p != ',')
				return false;
			++p;
		}
	}

	// A string value is left in `text`, whatever else `value` holds.
	bool read(Value &value, int depth)
	{
		if (p == end)
			return false;
		switch (*p) {
		case '"':
			value.kind = Kind::String;
			return string(text);
		case '{':
			value.kind = Kind::Object;
			value.object = obs_data_create();
			return object(value.object, depth + 1);
		case '[':
			value.kind = Kind::Array;
			value.array = obs_data_array_create();
			return array(value.array, depth + 1);
		case 't':
			value.kind = Kind::Boolean;
			value.boolean = true;
			return literal("true");
		case 'f':
			value.kind = Kind::Boolean;
			value.boolean = false;
			return literal("false");
		case 'n':
			value.kind = Kind::Dropped;
			return literal("null");
		default:
			return number(value);
		}
	}

	// The JSON number grammar exactly; an integer without fraction or
	// exponent, as libobs tells them. Out of range either way is refused.
	bool number(Value &value)
	{
		const char *start = p;
		if (p != end && *p == '-')
			++p;
		if (p == end || !is_digit(*p))
			return false;
		if (*p == '0')
			++p;
		else
			while (p != end && is_digit(*p))
				++p;
		bool integer = true;
		if (p != end && *p == '.') {
			integer = false;
			++p;
			if (p == end || !is_digit(*p))
				return false;
			while (p != end && is_digit(*p))
				++p;
		}
		if (p != end && (*p == 'e' || *p == 'E')) {
			integer = false;
			++p;
			if (p != end && (*p == '+' || *p == '-'))
				++p;
			if (p == end || !is_digit(*p))
				return false;
			while (p != end && is_digit(*p))
				++p;
		}
		std::from_chars_result result;
		if (integer) {
			value.kind = Kind::Integer;
			result = std::from_chars(start, p, value.integer);
		} else {
			value.kind = Kind::Real;
			result = std::from_chars(start, p, value.real);
		}
		return result.ec == std::errc() && result.ptr == p;
	}

	// After its opening quote is *p; up to and with its closing one.
	bool string(std::string &out)
	{
		++p;
		out.clear();
		for (;;) {
			const char *run = p;
			while (p != end) {
				const auto c = static_cast<unsigned char>(*p);
				if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
					break;
				++p;
			}
			out.append(run, size_t(p - run));
			if (p == end)
				return false;
			const auto c = static_cast<unsigned char>(*p);
			if (c == '"') {
				++p;
				return true;
			}
			if (c < 0x20)
				return false;
			if (c == '\\' ? !escape(out) : !multibyte(out))
				return false;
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

	bool escape(std::string &out)
	{
		++p;
		if (p == end)
			return false;
		const char c = *p++;
		switch (c) {
		case '"':
		case '\\':
		case '/':
			out += c;
			return true;
		case 'b':
			out += '\b';
			return true;
		case 'f':
			out += '\f';
			return true;
		case 'n':
			out += '\n';
			return true;
		case 'r':
			out += '\r';
			return true;
		case 't':
			out += '\t';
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
		append_utf8(out, code);
		return true;
	}

	// One UTF-8 sequence of two to four bytes, taken only in its shortest
	// form, outside the surrogates and below U+110000.
	bool multibyte(std::string &out)
	{
		const auto byte = [&](ptrdiff_t i) { return static_cast<unsigned char>(p[i]); };
		const unsigned char lead = byte(0);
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
			return false;
		}
		if (end - p < length)
			return false;
		if (byte(1) < low || byte(1) > high)
			return false;
		for (int i = 2; i < length; ++i)
			if (byte(i) < 0x80 || byte(i) > 0xBF)
				return false;
		out.append(p, size_t(length));
		p += length;
		return true;
	}

	const char *p;
	const char *const end;
	std::string text;
	// A deque: a deeper level added keeps the references to the others.
	std::deque<ObjectKeys> keys;
};

} // namespace

obs_data_t *collection_json_to_data(std::string_view text)
{
	return Reader(text).document();
}
