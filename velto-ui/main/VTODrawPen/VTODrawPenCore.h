#pragma once
// Turns the current scene's strokes into the picture the scene shows: a
// thread of its own paints the stroke in progress, folds finished strokes
// into a committed picture, repaints from the history and runs the rubber.
// Every texture it owns is made, resized and drawn on that thread.

#include "VTODrawPenStroke.h"
#include "VTODrawPenTarget.h"

#include <graphics/graphics.h>
#include <obs.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class VTODrawPenCore {
public:
	VTODrawPenCore();
	~VTODrawPenCore();
	VTODrawPenCore(const VTODrawPenCore &) = delete;
	VTODrawPenCore &operator=(const VTODrawPenCore &) = delete;

	// Both are done on the drawing thread, in the order asked.
	void resizeTextures();
	void showSceneCanvas(bool show);

	// Runs `job` on the drawing thread before anything else it has to do.
	void post(std::function<void()> job);
	// Passes the drawing thread has finished (tests wait on it).
	uint64_t passes() const { return passCount; }
	// Where each batch of strokes from `from` on ends (one past its last):
	// a batch shares tool and colour, and for the glow pen its width.
	static std::vector<size_t> batchEnds(const std::vector<VTODrawPenStroke> &strokes, size_t from);
	// The drawing thread waits for work.
	bool idle() const { return waiting; }

private:
	void renderThread();
	void runJobs();
	void initRenderTarget();
	void doResizeTextures();
	bool drawLiveStroke();
	void redrawAllStrokes();
	void foldLastStroke();
	void drawBatch(const std::vector<VTODrawPenStroke> &strokes, size_t first, size_t end);
	void drawBatches(const std::vector<VTODrawPenStroke> &strokes, size_t from);
	void restoreSceneDrawing();
	void eraseHitStroke();
	void updateSceneCanvas(bool committedPicture);
	// The newest stroke in the picture this core last handed `scene`, when
	// that picture held finished strokes only.
	const std::string *strokesInPicture(obs_source_t *scene) const;
	void rememberPicture(obs_source_t *scene, bool committedPicture);
	void glowPass(gs_texture_t *source, gs_texture_t *destination, uint32_t color, float range, bool clear);
	void opacityPass(gs_texture_t *source, gs_texture_t *destination, float opacity);
	void mixPass(gs_texture_t *top, gs_texture_t *bottom, gs_texture_t *destination);
	void copyTexture(gs_texture_t *destination, gs_texture_t *source);
	void clearTexture(gs_texture_t *texture);

	std::thread thread;
	std::mutex jobsMutex;
	std::vector<std::function<void()>> jobs;

	gs_texture_t *committed = nullptr;
	gs_texture_t *display = nullptr;
	gs_texture_t *stroke = nullptr;
	gs_texture_t *scratch = nullptr;
	std::unique_ptr<VTODrawPenTarget> target;
	gs_effect_t *glowEffect = nullptr;
	gs_effect_t *opacityEffect = nullptr;
	gs_effect_t *mixEffect = nullptr;
	gs_samplerstate_t *pointSampler = nullptr;
	int cx = 0;
	int cy = 0;
	// The newest stroke already in the committed picture.
	std::string lastFolded;
	struct ScenePicture {
		obs_weak_source_t *scene = nullptr;
		std::string lastStroke;
	};
	// Drawing thread only; a scene's picture from elsewhere (or one showing
	// a stroke in progress) is not known to hold the scene's strokes.
	std::vector<ScenePicture> pictures;
	std::atomic<uint64_t> passCount{0};
	std::atomic<bool> waiting{false};
};
