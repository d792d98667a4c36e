/*
 * Starts the engine with the browser module and lets a case observe its pages through console
 * text, load notices and drawn pixels. The engine has to be up before Notices or the pixel
 * functions are used, as they work on its signal handler and graphics. PageConsole and Notices
 * register themselves when constructed; their callbacks append under a mutex and readers get
 * copies taken under the same mutex. The waiting functions check such copies, or render afresh,
 * until their condition holds or the time is up.
 */
#include "page-fixture.h"

#include "plugin-modules.h"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <libjournal/journal.h>
#include <libobs-vto/private-data.h>
#include <libwebview/webview-process.h>

#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace browser_test {
namespace {

// Qt WebEngine wants these settled before the application object exists, and
// before the test main takes the environment the cases start from.
[[maybe_unused]] const bool g_process_prepared = [] {
	vto_webview_prepare_process();
	// Flags already set in the environment win; software rendering is only the default.
	if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
		::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
	return true;
}();

constexpr const char *k_console = "page console (line ";

} // namespace

bool startEngineWithBrowser(const std::string &locale)
{
	if (!vto::test::startEngineOnX11(locale)) {
		std::fprintf(stderr, "no X server or libobs refused to start\n");
		return false;
	}
	if (!vto::test::resetVideo(1280, 720)) {
		std::fprintf(stderr, "libobs refused the canvas\n");
		return false;
	}
	// Signals are declared before a case can construct Notices, since libobs does not connect a
	// handler to a signal it does not know.
	vto_declare_global_signals();
	if (!vto::test::loadStudioModule("velto-browser-source")) {
		std::fprintf(stderr, "the browser module did not load\n");
		return false;
	}
	return true;
}

PageConsole::PageConsole()
{
	// A lambda without captures converts to the plain function pointer wanted here, so the object
	// travels as the last argument.
	vto_set_log_handler([](bool personal, vto_log_level_t level, const char *module, const vto_datetime_t &,
			       unsigned, const char *, int, const char *message,
			       void *param) { return handle(personal, level, module, message, param); },
			    this);
}

PageConsole::~PageConsole()
{
	// The reset names no object, so the lifetimes of two consoles must not overlap.
	vto_reset_log_handler();
}

bool PageConsole::handle(bool, int, const char *module, const char *message, void *param)
{
	if (!module || std::strcmp(module, "browser-source") != 0 || !message)
		return true;
	auto *self = static_cast<PageConsole *>(param);
	std::lock_guard lock(self->mutex_);
	const std::string text(message);
	if (text.rfind(k_console, 0) == 0) {
		const size_t colon = text.find("): ");
		self->lines_.push_back(colon == std::string::npos ? text : text.substr(colon + 3));
	} else {
		self->notes_.push_back(text);
	}
	return true;
}

std::vector<std::string> PageConsole::lines() const
{
	std::lock_guard lock(mutex_);
	return lines_;
}

std::vector<std::string> PageConsole::notes() const
{
	std::lock_guard lock(mutex_);
	return notes_;
}

// The match is a substring. To wait for a later line with the same text, pass the returned index
// plus one as from.
int PageConsole::waitFor(const std::string &text, size_t from, std::chrono::milliseconds timeout) const
{
	int found = -1;
	vto::test::waitUntil(
		[&] {
			const std::vector<std::string> now = lines();
			for (size_t i = from; i < now.size(); ++i) {
				if (now[i].find(text) != std::string::npos) {
					found = int(i);
					return true;
				}
			}
			return false;
		},
		timeout);
	return found;
}

Notices::Notices()
{
	signal_handler_connect(obs_get_signal_handler(), "source_notify", heard, this);
}

Notices::~Notices()
{
	signal_handler_disconnect(obs_get_signal_handler(), "source_notify", heard, this);
}

void Notices::heard(void *data, calldata_t *cd)
{
	auto *self = static_cast<Notices *>(data);
	std::lock_guard lock(self->mutex_);
	// The source pointer is stored without a reference, so it is good for comparing and does not
	// keep the source alive.
	self->notices_.push_back(
		{static_cast<obs_source_t *>(calldata_ptr(cd, "source")), calldata_int(cd, "message")});
}

std::vector<Notices::Notice> Notices::all() const
{
	std::lock_guard lock(mutex_);
	return notices_;
}

obs_source_t *Notices::waitForLoad(std::chrono::milliseconds timeout) const
{
	obs_source_t *loaded = nullptr;
	vto::test::waitUntil(
		[&] {
			// The whole list is searched on each poll, so a load heard before the call counts too.
			for (const Notice &n : all())
				if (n.message == 19)
					loaded = n.source;
			return loaded != nullptr;
		},
		timeout);
	return loaded;
}

size_t Notices::loadsOf(obs_source_t *source) const
{
	size_t count = 0;
	for (const Notice &n : all())
		count += n.source == source && n.message == 19;
	return count;
}

Rgba renderedPixel(obs_source_t *source, uint32_t x, uint32_t y)
{
	Rgba pixel{};
	const uint32_t w = obs_source_get_width(source), h = obs_source_get_height(source);
	// An empty source or a point outside it gives an all-zero pixel, which waitForPixel simply
	// tries again.
	if (!w || !h || x >= w || y >= h)
		return pixel;
	obs_enter_graphics();
	gs_texrender_t *target = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
	gs_stagesurf_t *stage = gs_stagesurface_create(w, h, GS_RGBA);
	if (gs_texrender_begin(target, w, h)) {
		struct vec4 clear;
		vec4_zero(&clear);
		// Clearing to transparent black makes places the source leaves undrawn read as zero.
		gs_clear(GS_CLEAR_COLOR, &clear, 1.0f, 0);
		gs_ortho(0.0f, float(w), 0.0f, float(h), -100.0f, 100.0f);
		obs_source_video_render(source);
		gs_texrender_end(target);
		gs_stage_texture(stage, gs_texrender_get_texture(target));
		uint8_t *data = nullptr;
		uint32_t line = 0;
		if (gs_stagesurface_map(stage, &data, &line)) {
			// Rows may be padded, so the offset uses the mapped line size: with 256 bytes a line,
			// pixel (32, 24) starts at 24 * 256 + 32 * 4 = 6272.
			std::memcpy(pixel.data(), data + size_t(y) * line + size_t(x) * 4, 4);
			gs_stagesurface_unmap(stage);
		}
	}
	// Both objects are freed here even when drawing or mapping failed, and still inside the
	// graphics context.
	gs_stagesurface_destroy(stage);
	gs_texrender_destroy(target);
	obs_leave_graphics();
	return pixel;
}

bool waitForPixel(obs_source_t *source, uint32_t x, uint32_t y, Rgba expected, Rgba &last,
		  std::chrono::milliseconds timeout)
{
	return vto::test::waitUntil(
		[&] {
			// Stored on every round, so after a timeout the caller can print the last colour seen.
			last = renderedPixel(source, x, y);
			for (size_t i = 0; i < 4; ++i)
				if (std::abs(int(last[i]) - int(expected[i])) > 3)
					return false;
			return true;
		},
		timeout);
}

std::string fileUrl(const QString &path)
{
	return QUrl::fromLocalFile(path).toString().toStdString();
}

} // namespace browser_test
