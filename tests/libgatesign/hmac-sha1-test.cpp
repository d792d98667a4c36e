/*
 * Checks the SHA-1, HMAC-SHA1, Base64 and URL-escape helpers against fixed inputs and expected
 * text. Digests are turned into lower-case hex first, so that a mismatch prints as readable
 * strings.
 */
#include <gtest/gtest.h>

#include "libgatesign/hmac-sha1.h"

#include <cstdio>
#include <string>

namespace {

std::string hex(const gatesign::Sha1Digest &digest)
{
	std::string out;
	// Two hex digits plus the terminating zero that snprintf writes.
	char buf[3];
	for (uint8_t b : digest) {
		snprintf(buf, sizeof(buf), "%02x", b);
		out += buf;
	}
	return out;
}

TEST(Sha1, MatchesPublishedVectors)
{
	struct Case {
		std::string input;
		const char *digest;
	} cases[] = {
		{"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
		{"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
		{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
		 "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
		{std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
	};
	// The message shows at most 20 characters of the input, or the million-character case would
	// flood the output.
	for (const Case &c : cases)
		EXPECT_EQ(hex(gatesign::sha1(c.input)), c.digest) << c.input.substr(0, 20);
}

TEST(HmacSha1, MatchesRfc2202Vectors)
{
	struct Case {
		std::string key;
		std::string data;
		const char *digest;
	} cases[] = {
		{std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
		{"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
		// keys longer than a block are hashed first
		{std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
		 "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(hex(gatesign::hmacSha1(c.key, c.data)), c.digest) << c.data;
}

TEST(Base64, PadsToFourCharacterGroups)
{
	// The inputs cover each remainder of three: one byte left over gives two equals signs, two
	// give one, none gives no padding.
	struct Case {
		std::string input;
		const char *encoded;
	} cases[] = {
		{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(gatesign::base64(reinterpret_cast<const uint8_t *>(c.input.data()), c.input.size()),
			  c.encoded);
}

TEST(UrlEscape, KeepsUnreservedAndEscapesTheRest)
{
	EXPECT_EQ(gatesign::urlEscape("aZ09-_.~"), "aZ09-_.~");
	EXPECT_EQ(gatesign::urlEscape("a+b/c="), "a%2Bb%2Fc%3D");
	// A space turns into a plus, so a literal plus must become %2B for the two to stay distinct.
	EXPECT_EQ(gatesign::urlEscape("a b"), "a+b");
}

} // namespace
