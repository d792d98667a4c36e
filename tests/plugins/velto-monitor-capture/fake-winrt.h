#pragma once
// What the stand-in graphics-capture library recorded (fake-winrt.cpp).

#include <cstdint>

#define FAKE_WINRT_EXPORT __attribute__((visibility("default")))

struct fake_winrt_crop {
	int32_t left, top, right, bottom;
};

struct fake_winrt_state {
	int init_calls = 0;
	int free_calls = 0;
	int render_calls = 0;
	int live = 0; // captures made and not freed
	bool cursor = false;
	void *monitor = nullptr;
	uint32_t flags = 0;
	fake_winrt_crop crop = {};
	bool fail_init = false;
	bool active = true;
};

extern "C" {
using fake_winrt_read_t = void (*)(fake_winrt_state *out);
using fake_winrt_behave_t = void (*)(bool fail_init, bool active);
}
