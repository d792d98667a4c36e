/*
 * Copies screen pixels from an X connection of its own into a dynamic BGRA texture. prepare fixes
 * the size and opens the connection; capture then clips the rectangle to the screen, has grab
 * fetch the pixels, blends the cursor over them and uploads the result. grab prefers a
 * shared-memory segment and falls back for good to copying through the connection when the segment
 * cannot be set up. One mutex covers both public steps.
 */
#include "screen-capture.h"
#include "monitor-list.h"

#include <libjournal/journal.h>
#include <obs.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

struct screen_capture::shm_image {
	XShmSegmentInfo info = {};
	XImage *image = nullptr;
	Display *display = nullptr;

	// A non-null shmaddr means both the server and this process are attached; grab clears it when
	// the server refuses, so only a real attachment is undone here. XDestroyImage frees
	// image->data, which must not happen to a segment.
	~shm_image()
	{
		if (info.shmaddr) {
			XShmDetach(display, &info);
			shmdt(info.shmaddr);
		}
		if (image) {
			image->data = nullptr; // the segment, detached above
			XDestroyImage(image);
		}
	}
};

namespace {

bool g_attach_failed = false;
int attach_error(Display *, XErrorEvent *)
{
	g_attach_failed = true;
	return 0;
}

// Errors are reported to a process-wide handler; a server that refuses the
// segment (another machine, no shared memory) must not end the process.
bool attach_checked(Display *display, XShmSegmentInfo *info)
{
	static std::mutex mutex;
	std::lock_guard lock(mutex);
	// The first sync delivers errors of earlier requests to the old handler, the second waits
	// until the attach has been processed. Without the second, its error could arrive after the
	// old handler is back.
	XSync(display, False);
	g_attach_failed = false;
	auto previous = XSetErrorHandler(attach_error);
	const Bool sent = XShmAttach(display, info);
	XSync(display, False);
	XSetErrorHandler(previous);
	return sent && !g_attach_failed;
}

} // namespace

screen_capture::~screen_capture()
{
	free_data();
	if (texture_)
		gs_texture_destroy(texture_);
	if (display_)
		XCloseDisplay(display_);
}

void screen_capture::free_data()
{
	delete shm_;
	shm_ = nullptr;
	if (plain_)
		XDestroyImage(plain_);
	plain_ = nullptr;
	bits_.clear();
	bits_.shrink_to_fit();
}

bool screen_capture::prepare(int32_t width, int32_t height)
{
	if (width <= 0 || height <= 0)
		return false;
	std::lock_guard lock(mutex_);
	if (width == width_ && height == height_ && display_)
		return true;
	free_data();
	width_ = width;
	height_ = height;
	// A failed open leaves display_ null, so the next call gets past the early return and tries
	// again.
	if (!display_) {
		display_ = XOpenDisplay(nullptr);
		if (!display_)
			return false;
		int major = 0, minor = 0;
		Bool pixmaps = False;
		has_shm_ = allow_shm_ && XShmQueryVersion(display_, &major, &minor, &pixmaps);
		int event_base = 0, error_base = 0;
		has_xfixes_ = XFixesQueryExtension(display_, &event_base, &error_base);
	}
	return true;
}

// bits points into shm_ or plain_, which keep owning it, and stays usable until the next grab or
// free_data. The rectangle has to lie on the screen, which capture ensures by clipping.
bool screen_capture::grab(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t *&bits, uint32_t &pitch)
{
	const Window root = DefaultRootWindow(display_);
	// The segment fits one size; a region sliding off the screen edge changes the clipped size and
	// so gets a new segment.
	if (has_shm_ && (!shm_ || shm_->image->width != w || shm_->image->height != h)) {
		delete shm_;
		shm_ = new shm_image;
		shm_->display = display_;
		const int screen = DefaultScreen(display_);
		shm_->image = XShmCreateImage(display_, DefaultVisual(display_, screen), DefaultDepth(display_, screen),
					      ZPixmap, nullptr, &shm_->info, unsigned(w), unsigned(h));
		// The rest of the class counts 4 bytes a pixel, so other layouts are refused.
		bool ok = shm_->image && shm_->image->bits_per_pixel == 32;
		if (ok) {
			shm_->info.shmid =
				shmget(IPC_PRIVATE, size_t(shm_->image->bytes_per_line) * size_t(h), IPC_CREAT | 0600);
			ok = shm_->info.shmid >= 0;
		}
		if (ok) {
			void *addr = shmat(shm_->info.shmid, nullptr, 0);
			ok = addr != reinterpret_cast<void *>(-1);
			if (ok) {
				shm_->info.shmaddr = shm_->image->data = static_cast<char *>(addr);
				shm_->info.readOnly = False;
				ok = attach_checked(display_, &shm_->info);
				if (!ok) {
					shmdt(addr);
					shm_->info.shmaddr = nullptr;
				}
			}
			// Marked after the attach attempt, and also when that failed, so no segment stays
			// behind.
			shmctl(shm_->info.shmid, IPC_RMID, nullptr); // goes with the last detach
		}
		if (!ok) {
			vto_warn(false, MONITOR_LOG_MODULE, __FILE__, __LINE__, 0,
				 "Shared-memory screen copy unavailable; copying through the X connection");
			delete shm_;
			shm_ = nullptr;
			has_shm_ = false;
		}
	}
	if (shm_) {
		if (!XShmGetImage(display_, root, shm_->image, x, y, AllPlanes))
			return false;
		bits = reinterpret_cast<uint8_t *>(shm_->image->data);
		pitch = uint32_t(shm_->image->bytes_per_line);
		return true;
	}
	if (plain_)
		XDestroyImage(plain_);
	plain_ = XGetImage(display_, root, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
	if (!plain_ || plain_->bits_per_pixel != 32)
		return false;
	bits = reinterpret_cast<uint8_t *>(plain_->data);
	pitch = uint32_t(plain_->bytes_per_line);
	return true;
}

void screen_capture::draw_cursor(uint8_t *bits, uint32_t pitch, int32_t x, int32_t y, float scale)
{
	if (!has_xfixes_)
		return;
	XFixesCursorImage *cursor = XFixesGetCursorImage(display_);
	if (!cursor)
		return;
	// The hot spot is the pixel that points: pointer at 500, hot spot 4 and x 100 put the
	// picture's left edge at 396.
	int32_t left = cursor->x - cursor->xhot - x;
	int32_t top = cursor->y - cursor->yhot - y;
	if (scale > 1.0f) {
		left = int32_t(float(left) * scale);
		top = int32_t(float(top) * scale);
	}
	for (int32_t row = 0; row < cursor->height; ++row) {
		const int32_t ty = top + row;
		if (ty < 0 || ty >= height_)
			continue;
		for (int32_t col = 0; col < cursor->width; ++col) {
			const int32_t tx = left + col;
			if (tx < 0 || tx >= width_)
				continue;
			// Premultiplied ARGB in the low 32 bits of each long.
			const uint32_t argb = uint32_t(cursor->pixels[row * cursor->width + col]);
			const uint32_t alpha = argb >> 24;
			if (!alpha)
				continue;
			uint8_t *p = bits + size_t(ty) * pitch + size_t(tx) * 4;
			const uint32_t keep = 255 - alpha;
			// Colour already carries its alpha, so only the pixel below is weighted. With alpha
			// 128, colour 100 over 200 gives 100 + 200 * 127 / 255 = 199, and a valid
			// premultiplied colour cannot push the sum past 255.
			p[0] = uint8_t((argb & 0xFF) + p[0] * keep / 255);
			p[1] = uint8_t(((argb >> 8) & 0xFF) + p[1] * keep / 255);
			p[2] = uint8_t(((argb >> 16) & 0xFF) + p[2] * keep / 255);
			p[3] = 255;
		}
	}
	XFree(cursor);
}

void screen_capture::capture(int32_t x, int32_t y, bool cursor, int32_t cursor_x, int32_t cursor_y, float scale)
{
	std::lock_guard lock(mutex_);
	if (!display_ || width_ <= 0 || height_ <= 0)
		return;
	// The screen's size now, not at connection time: a display change may
	// have resized it, and a copy reaching past the edge is refused.
	Window root_back = 0;
	int gx = 0, gy = 0;
	unsigned sw = 0, sh = 0, border = 0, depth = 0;
	if (!XGetGeometry(display_, DefaultRootWindow(display_), &root_back, &gx, &gy, &sw, &sh, &border, &depth))
		return;
	// For x -100, width 400 and a screen 1920 wide, x0 is 0 and x1 is 300: 300 columns are fetched
	// and land from column 100 on.
	const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
	const int64_t x1 = std::min<int64_t>(int64_t(x) + width_, sw), y1 = std::min<int64_t>(int64_t(y) + height_, sh);
	uint8_t *bits = nullptr;
	uint32_t pitch = 0;
	if (x0 == x && y0 == y && x1 - x0 == width_ && y1 - y0 == height_) {
		if (!grab(x, y, width_, height_, bits, pitch))
			return;
	} else {
		// Zeroed on each call, so nothing of an earlier position remains; a failed grab leaves the
		// whole picture empty.
		bits_.assign(size_t(width_) * size_t(height_) * 4, 0);
		pitch = uint32_t(width_) * 4;
		uint8_t *part = nullptr;
		uint32_t part_pitch = 0;
		if (x1 > x0 && y1 > y0 &&
		    grab(int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0), part, part_pitch)) {
			for (int64_t row = 0; row < y1 - y0; ++row)
				memcpy(&bits_[size_t(row + y0 - y) * pitch + size_t(x0 - x) * 4],
				       part + size_t(row) * part_pitch, size_t(x1 - x0) * 4);
		}
		bits = bits_.data();
	}
	if (cursor)
		draw_cursor(bits, pitch, cursor_x, cursor_y, scale);

	if (!texture_ || texture_width_ != uint32_t(width_) || texture_height_ != uint32_t(height_)) {
		if (texture_)
			gs_texture_destroy(texture_);
		texture_ = gs_texture_create(uint32_t(width_), uint32_t(height_), GS_BGRA, 1, nullptr, GS_DYNAMIC);
		texture_width_ = texture_ ? uint32_t(width_) : 0;
		texture_height_ = texture_ ? uint32_t(height_) : 0;
	}
	if (texture_)
		gs_texture_set_image(texture_, bits, pitch, false);
}
