#pragma once
// A started engine on a 1920×1080 canvas (and a 1080×1920 vertical one when
// a case turns dual output on) with the image and colour sources, pictures
// of a chosen size written as PNG, and the program read back as pixels.

#include <gtest/gtest.h>

#include <obs.hpp>

#include <QColor>
#include <QString>

#include <cstdint>
#include <vector>

namespace overlay_test {

struct Pixels {
	uint32_t width = 0;
	uint32_t height = 0;
	uint32_t line = 0;
	std::vector<uint8_t> bytes;
	QColor at(uint32_t x, uint32_t y) const;
};

// Within a few steps of each channel: the canvas is converted for output.
bool near(const QColor &seen, const QColor &expected);

class OverlayEngineTest : public testing::Test {
protected:
	static constexpr uint32_t kCx = 1920;
	static constexpr uint32_t kCy = 1080;
	static constexpr uint32_t kVerticalCx = 1080;
	static constexpr uint32_t kVerticalCy = 1920;

	void SetUp() override;
	void TearDown() override;

	// A PNG of that size and colour in the case's folder.
	QString picture(int width, int height, const QColor &colour = Qt::red);
	// A grey program scene on channel 0, so the overlays show against it.
	void showProgram();
	bool dualOutputOn();
	Pixels readProgram();
	// The same, waiting for the frames without turning this thread's event
	// loop, so that none of its timers (an overlay's end) runs meanwhile.
	Pixels readProgramHoldingTimers();
	Pixels readVertical();

	bool started = false;
	QString folder;
	OBSSceneAutoRelease program;
};

// The program as the main canvas drew it last, all channels composed.
Pixels readMainCanvas(uint32_t cx, uint32_t cy);
vec2 bounds_of(obs_sceneitem_t *item);
vec2 pos_of(obs_sceneitem_t *item);

} // namespace overlay_test
