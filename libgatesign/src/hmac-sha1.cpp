#include "libgatesign/hmac-sha1.h"

#include <cstring>
#include <vector>

namespace gatesign {

namespace {

uint32_t rotl(uint32_t v, int n)
{
	return (v << n) | (v >> (32 - n));
}

void sha1Block(uint32_t h[5], const uint8_t *block)
{
	uint32_t w[80];
	for (int i = 0; i < 16; i++)
		w[i] = uint32_t(block[i * 4]) << 24 | uint32_t(block[i * 4 + 1]) << 16 |
		       uint32_t(block[i * 4 + 2]) << 8 | uint32_t(block[i * 4 + 3]);
	for (int i = 16; i < 80; i++)
		w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

	uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
	for (int i = 0; i < 80; i++) {
		uint32_t f, k;
		if (i < 20) {
			f = (b & c) | (~b & d);
			k = 0x5A827999;
		} else if (i < 40) {
			f = b ^ c ^ d;
			k = 0x6ED9EBA1;
		} else if (i < 60) {
			f = (b & c) | (b & d) | (c & d);
			k = 0x8F1BBCDC;
		} else {
			f = b ^ c ^ d;
			k = 0xCA62C1D6;
		}
		uint32_t t = rotl(a, 5) + f + e + k + w[i];
		e = d;
		d = c;
		c = rotl(b, 30);
		b = a;
		a = t;
	}
	h[0] += a;
	h[1] += b;
	h[2] += c;
	h[3] += d;
	h[4] += e;
}

} // namespace

Sha1Digest sha1(std::string_view data)
{
	uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

	std::vector<uint8_t> msg(data.begin(), data.end());
	const uint64_t bits = uint64_t(data.size()) * 8;
	msg.push_back(0x80);
	while (msg.size() % 64 != 56)
		msg.push_back(0);
	for (int i = 7; i >= 0; i--)
		msg.push_back(uint8_t(bits >> (i * 8)));

	for (size_t off = 0; off < msg.size(); off += 64)
		sha1Block(h, msg.data() + off);

	Sha1Digest out;
	for (int i = 0; i < 5; i++) {
		out[i * 4] = uint8_t(h[i] >> 24);
		out[i * 4 + 1] = uint8_t(h[i] >> 16);
		out[i * 4 + 2] = uint8_t(h[i] >> 8);
		out[i * 4 + 3] = uint8_t(h[i]);
	}
	return out;
}

Sha1Digest hmacSha1(std::string_view key, std::string_view message)
{
	constexpr size_t block = 64;
	uint8_t k[block] = {};
	if (key.size() > block) {
		Sha1Digest hashed = sha1(key);
		memcpy(k, hashed.data(), hashed.size());
	} else {
		memcpy(k, key.data(), key.size());
	}

	std::string inner(block, '\0'), outer(block, '\0');
	for (size_t i = 0; i < block; i++) {
		inner[i] = char(k[i] ^ 0x36);
		outer[i] = char(k[i] ^ 0x5c);
	}
	inner.append(message);
	Sha1Digest innerDigest = sha1(inner);
	outer.append(reinterpret_cast<const char *>(innerDigest.data()), innerDigest.size());
	return sha1(outer);
}

std::string base64(const uint8_t *data, size_t size)
{
	static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	std::string out;
	out.reserve((size + 2) / 3 * 4);
	for (size_t i = 0; i < size; i += 3) {
		uint32_t n = uint32_t(data[i]) << 16;
		if (i + 1 < size)
			n |= uint32_t(data[i + 1]) << 8;
		if (i + 2 < size)
			n |= uint32_t(data[i + 2]);
		out.push_back(alphabet[(n >> 18) & 63]);
		out.push_back(alphabet[(n >> 12) & 63]);
		out.push_back(i + 1 < size ? alphabet[(n >> 6) & 63] : '=');
		out.push_back(i + 2 < size ? alphabet[n & 63] : '=');
	}
	return out;
}

std::string urlEscape(std::string_view text)
{
	static const char hex[] = "0123456789ABCDEF";
	std::string out;
	for (unsigned char c : text) {
		if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
		    c == '_' || c == '.' || c == '~') {
			out.push_back(char(c));
		} else if (c == ' ') {
			out.push_back('+');
		} else {
			out.push_back('%');
			out.push_back(hex[c >> 4]);
			out.push_back(hex[c & 15]);
		}
	}
	return out;
}

} // namespace gatesign
