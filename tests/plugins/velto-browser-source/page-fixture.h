#pragma once
// What the cases that show pages through our browser source share: the
// process settled for Qt WebEngine, the pages' console lines, the load
// notices, and a source's pixels read back from the engine.

#include <obs.h>

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace browser_test {

using namespace std::chrono_literals;

// startEngineOnX11 with the locale, a 1280x720 canvas, the studio's global
// signals and the browser module. False with the reason in the test's output.
bool startEngineWithBrowser(const std::string &locale = "en-US");

// What the pages wrote to their console ("console.log"), in order, for as
// long as it lives.
class PageConsole {
public:
	PageConsole();
	~PageConsole();
	std::vector<std::string> lines() const;
	// Turns the event loop until a line holds text; the index of the first
	// such line from `from` on, -1 after the timeout.
	int waitFor(const std::string &text, size_t from = 0, std::chrono::milliseconds timeout = 20s) const;
	// Records of the browser module other than console lines.
	std::vector<std::string> notes() const;

private:
	static bool handle(bool, int level, const char *module, const char *message, void *param);
	mutable std::mutex mutex_;
	std::vector<std::string> lines_, notes_;
};

// The "source_notify" signals raised while it lives.
class Notices {
public:
	Notices();
	~Notices();
	struct Notice {
		obs_source_t *source;
		long long message;
	};
	std::vector<Notice> all() const;
	// The first source that reported a load (19), waiting for it; null after
	// the timeout.
	obs_source_t *waitForLoad(std::chrono::milliseconds timeout = 20s) const;
	size_t loadsOf(obs_source_t *source) const;

private:
	static void heard(void *data, calldata_t *cd);
	mutable std::mutex mutex_;
	std::vector<Notice> notices_;
};

using Rgba = std::array<uint8_t, 4>;
// The source drawn at its own size; its pixel at (x, y).
Rgba renderedPixel(obs_source_t *source, uint32_t x, uint32_t y);
// Renders until the pixel is within 3 of expected in every channel.
bool waitForPixel(obs_source_t *source, uint32_t x, uint32_t y, Rgba expected, Rgba &last,
		  std::chrono::milliseconds timeout = 20s);

// A file:// URL's text.
std::string fileUrl(const QString &path);

} // namespace browser_test
