#pragma once
// A started engine with the image modules, and pixel read-back of both
// canvases, for the vertical-canvas tests.

#include <gtest/gtest.h>

#include <obs.h>
#include <obs.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vto::test {

// A picture read back from a canvas, RGBA rows.
struct Picture {
	uint32_t width = 0;
	uint32_t height = 0;
	uint32_t line = 0;
	std::vector<uint8_t> bytes;
	// 0xRRGGBB of a pixel; alpha is left out.
	uint32_t rgb(uint32_t x, uint32_t y) const;
	bool empty() const { return bytes.empty(); }
};

// color_source colours are written ABGR.
inline constexpr uint32_t kRed = 0xFF0000FF;
inline constexpr uint32_t kGreen = 0xFF00FF00;
inline constexpr uint32_t kBlue = 0xFFFF0000;
inline constexpr uint32_t kRedRgb = 0xFF0000;
inline constexpr uint32_t kGreenRgb = 0x00FF00;
inline constexpr uint32_t kBlueRgb = 0x0000FF;
inline constexpr uint32_t kNothing = 0x000000;

class VerticalEngineTest : public testing::Test {
public:
	static constexpr uint32_t kMainCx = 1280;
	static constexpr uint32_t kMainCy = 720;
	static constexpr uint32_t kVerticalCx = 1080;
	static constexpr uint32_t kVerticalCy = 1920;

protected:
	void SetUp() override;
	void TearDown() override;

	// RGBA lets the canvases be read back directly; encoders take NV12.
	virtual video_format outputFormat() const { return VIDEO_FORMAT_RGBA; }
	// Modules besides image-source that a test needs.
	virtual std::vector<std::string> extraModules() const { return {}; }

	OBSSourceAutoRelease colorSource(uint32_t abgr, uint32_t cx, uint32_t cy, const char *name = "color");
	// Puts the scene on the horizontal canvas's channel 0.
	void showScene(obs_scene_t *scene);
	// Returns once the engine has drawn n more frames (bounded).
	void waitFrames(int n);
	Picture readHorizontal();
	Picture readVertical();

	bool started_ = false;
};

vec2 at(float x, float y);

// Hotkey bindings as a user makes them: the key bound to the hotkey, the
// keys bound to it now, and a press and release of a key.
void bindKey(obs_hotkey_id id, obs_key_t key);
std::vector<obs_key_t> keysOf(obs_hotkey_id id);
void pressKey(obs_key_t key);

// Starts libobs on the test's X server with video at the main canvas's size,
// audio, the image source and the given modules (fatal failures on error).
void startVideoEngine(video_format format, const std::vector<std::string> &modules = {});

} // namespace vto::test
