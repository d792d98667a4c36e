#pragma once
// The engine with the modules the sticker sources build on, media files
// made by ffmpeg, and what the sources draw, read back from the GPU.

#include <gtest/gtest.h>

#include <obs.hpp>

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vto::test {

struct Rgba {
	uint8_t r = 0, g = 0, b = 0, a = 0;
};

// The colour names ffmpeg's colour source knows, as far as the tests tell
// them apart: the strongest channel of an opaque pixel.
enum class Hue { None, Red, Green, Blue, Yellow, Other };
Hue hueOf(const Rgba &pixel);
const char *hueName(Hue hue);

class StickerTest : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// Resets video to a canvas of that size; the canvas the case started
	// with comes back at its end.
	bool setCanvas(uint32_t width, uint32_t height);

	// A clip of one colour (looping needs some length to be seen playing).
	QString makeClip(const QString &name, const QString &colour, const QString &size, double seconds = 2.0);
	QString makeStill(const QString &name, const QString &colour, const QString &size);
	// An animated GIF of two colours, each shown for `frameSeconds`, looping.
	QString makeGif(const QString &name, const QString &first, const QString &second, const QString &size,
			double frameSeconds);

	// The centre pixel of what the source draws at its own size; none when
	// it has no size or the GPU could not be read.
	std::optional<Rgba> centrePixel(obs_source_t *source);
	Hue centreHue(obs_source_t *source);
	// Draws the source once into a small target, whatever its size.
	void drawOnce(obs_source_t *source);

	// Waits until the engine has produced `frames` more video frames.
	bool waitFrames(int frames);

	QString dir;

private:
	bool canvasSaved = false;
	bool canvasChanged = false;
	obs_video_info savedCanvas = {};
};

// Records of libjournal while it lives.
class JournalCapture {
public:
	struct Record {
		int level;
		std::string module, message;
	};
	JournalCapture();
	~JournalCapture();
	int count(const std::string &module, const std::string &message) const;
	std::vector<Record> records() const;

private:
	static bool handle(bool, int level, const char *module, const char *message, void *param);
	mutable std::mutex mutex;
	std::vector<Record> kept;
};

} // namespace vto::test
