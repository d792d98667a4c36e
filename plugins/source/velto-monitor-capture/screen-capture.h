#pragma once
// Copies a rectangle of the X root window into a texture: through shared
// memory (MIT-SHM) when the server offers it, else XGetImage. The part of the
// rectangle off the screen stays black.

#include <cstdint>
#include <mutex>
#include <vector>

struct gs_texture;
struct _XDisplay;
struct _XImage;

class screen_capture {
public:
	// shared_memory false copies through the X connection even where the
	// server offers MIT-SHM (as over a remote connection).
	explicit screen_capture(bool shared_memory = true) : allow_shm_(shared_memory) {}
	~screen_capture(); // call inside the graphics context
	screen_capture(const screen_capture &) = delete;
	screen_capture &operator=(const screen_capture &) = delete;

	// False for an empty size or when the X server cannot be reached.
	bool prepare(int32_t width, int32_t height);
	// Graphics context held by the caller.
	void capture(int32_t x, int32_t y, bool cursor, int32_t cursor_x, int32_t cursor_y, float scale);

	gs_texture *texture() const { return texture_; }
	int32_t width() const { return width_; }
	int32_t height() const { return height_; }
	bool uses_shm() const { return shm_ != nullptr; }

private:
	struct shm_image;
	void free_data();
	bool grab(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t *&bits, uint32_t &pitch);
	void draw_cursor(uint8_t *bits, uint32_t pitch, int32_t x, int32_t y, float scale);

	std::mutex mutex_;
	bool allow_shm_ = true;
	_XDisplay *display_ = nullptr;
	bool has_shm_ = false;
	bool has_xfixes_ = false;
	shm_image *shm_ = nullptr;
	_XImage *plain_ = nullptr;
	std::vector<uint8_t> bits_;
	int32_t width_ = 0;
	int32_t height_ = 0;
	gs_texture *texture_ = nullptr;
	uint32_t texture_width_ = 0;
	uint32_t texture_height_ = 0;
};
