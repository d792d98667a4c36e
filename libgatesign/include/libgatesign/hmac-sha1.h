#pragma once
// SHA-1 (FIPS 180-4), HMAC (RFC 2104) and Base64 (RFC 4648), kept inside the
// library so that it needs nothing beyond the C++ run-time.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace gatesign {

using Sha1Digest = std::array<uint8_t, 20>;

Sha1Digest sha1(std::string_view data);
Sha1Digest hmacSha1(std::string_view key, std::string_view message);
std::string base64(const uint8_t *data, size_t size);
// Unreserved characters stay, a space becomes '+', the rest %XX (upper case).
std::string urlEscape(std::string_view text);

} // namespace gatesign
