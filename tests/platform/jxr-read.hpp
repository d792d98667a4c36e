#pragma once
// A JPEG XR file as libjxr's own decoder reads it: size, whether it holds
// half-float RGBA pixels, and those pixels (8 bytes each, rows unpadded).
// libjxr's headers leave macros behind: include this last.

#include <JXRGlue.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace jxr_test {

struct JxrImage {
	bool read = false;
	bool rgbaHalf = false;
	int width = 0;
	int height = 0;
	std::vector<uint8_t> pixels;
};

inline JxrImage readJxr(const std::string &path)
{
	JxrImage image;
	PKImageDecode *decoder = nullptr;
	if (Failed(PKCodecFactory_CreateDecoderFromFile(path.c_str(), &decoder)))
		return image;
	// Decode the alpha plane too, not the colour alone.
	decoder->WMP.wmiSCP.uAlphaMode = 2;
	PKPixelFormatGUID format;
	I32 width = 0, height = 0;
	if (!Failed(decoder->GetPixelFormat(decoder, &format)) && !Failed(decoder->GetSize(decoder, &width, &height)) &&
	    width > 0 && height > 0) {
		image.rgbaHalf = IsEqualGUID(format, GUID_PKPixelFormat64bppRGBAHalf);
		image.width = width;
		image.height = height;
		image.pixels.resize(size_t(width) * size_t(height) * 8);
		PKRect all = {0, 0, width, height};
		image.read = !Failed(decoder->Copy(decoder, &all, image.pixels.data(), U32(width) * 8));
	}
	decoder->Release(&decoder);
	return image;
}

// IEEE 754 half to float, written out so that the check does not lean on
// the code under test.
inline float halfToFloat(uint16_t h)
{
	const uint32_t sign = uint32_t(h & 0x8000) << 16;
	const uint32_t exponent = (h >> 10) & 0x1f;
	uint32_t mantissa = h & 0x3ff;
	uint32_t bits;
	if (exponent == 0) {
		if (mantissa == 0) {
			bits = sign;
		} else {
			int e = -1;
			do {
				++e;
				mantissa <<= 1;
			} while (!(mantissa & 0x400));
			bits = sign | uint32_t(127 - 15 - e) << 23 | (mantissa & 0x3ff) << 13;
		}
	} else if (exponent == 0x1f) {
		bits = sign | 0x7f800000u | mantissa << 13;
	} else {
		bits = sign | (exponent + 127 - 15) << 23 | mantissa << 13;
	}
	float f;
	std::memcpy(&f, &bits, sizeof f);
	return f;
}

} // namespace jxr_test
