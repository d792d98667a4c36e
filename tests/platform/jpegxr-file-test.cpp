// JPEG XR files written through libjxr and read back by its own decoder.

#include "platform/jpegxr-file.h"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QFileInfo>

#include <random>

#include "jxr-read.hpp"

namespace {

// Every finite half value that can reach a frame (negative, zero, tiny,
// past 1.0): random bit patterns without infinities and NaNs.
std::vector<uint8_t> random_finite_halves(uint32_t cx, uint32_t cy)
{
	std::mt19937 random(1234);
	std::vector<uint8_t> bytes(size_t(cx) * cy * 8);
	for (size_t i = 0; i < bytes.size(); i += 2) {
		auto half = uint16_t(random());
		if (((half >> 10) & 0x1f) == 0x1f)
			half &= uint16_t(~0x4000);
		std::memcpy(&bytes[i], &half, 2);
	}
	return bytes;
}

TEST(JpegXrFile, HalfFloatRgbaComesBackBitForBit)
{
	const std::string dir = vto::test::makeTempDir("jxr").toStdString();
	struct Case {
		uint32_t cx, cy;
	};
	// Odd sizes, a single pixel and one wider than a macroblock row.
	for (const Case c : {Case{37, 19}, Case{1, 1}, Case{300, 2}}) {
		SCOPED_TRACE(std::to_string(c.cx) + "x" + std::to_string(c.cy));
		const std::string path = dir + "/shot-" + std::to_string(c.cx) + ".jxr";
		const std::vector<uint8_t> pixels = random_finite_halves(c.cx, c.cy);
		ASSERT_TRUE(vto::platform::writeJpegXrRgbaHalf(path, c.cx, c.cy, pixels));
		const jxr_test::JxrImage image = jxr_test::readJxr(path);
		ASSERT_TRUE(image.read);
		EXPECT_TRUE(image.rgbaHalf);
		EXPECT_EQ(image.width, int(c.cx));
		EXPECT_EQ(image.height, int(c.cy));
		EXPECT_TRUE(image.pixels == pixels) << "lossless";
	}
}

TEST(JpegXrFile, BadInputWritesNothing)
{
	const std::string dir = vto::test::makeTempDir("jxr-bad").toStdString();
	struct Case {
		const char *what;
		std::string path;
		uint32_t cx, cy;
		size_t bytes;
	};
	const Case cases[] = {
		{"too few bytes", dir + "/short.jxr", 2, 2, 31},
		{"zero width", dir + "/zero.jxr", 0, 4, 0},
		{"no such folder", dir + "/missing/shot.jxr", 2, 2, 32},
		{"empty path", "", 2, 2, 32},
	};
	for (const Case &c : cases) {
		const std::vector<uint8_t> pixels(c.bytes);
		EXPECT_FALSE(vto::platform::writeJpegXrRgbaHalf(c.path, c.cx, c.cy, pixels)) << c.what;
		if (!c.path.empty()) {
			EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(c.path))) << c.what;
		}
	}
}

} // namespace
