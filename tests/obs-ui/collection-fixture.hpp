#pragma once
// The engine with video and the modules a collection test uses (colour and
// image sources, filters, transitions), and a main window to load into.

#include "window-basic-main.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>

namespace obsui_test {

class CollectionTest : public testing::Test {
public:
	static OBSSourceAutoRelease colorSource(const char *name, uint32_t color = 0xFF0000FF);

protected:
	void SetUp() override;
	void TearDown() override;

	// The window is made by SetUp, relay connected, start-up deferral over.
	OBSBasic &window() { return *main; }
	// Shows the window until its preview has drawn; null when it never did.
	obs_display_t *showPreview();
	// What a collection switch does once its load is over.
	void drawPreviewAgain();
	std::string path(const char *name) const;

	std::unique_ptr<OBSBasic> main;
	QString dir;
	bool started = false;
	// The canvas SetUp resets video to; a case may choose before it.
	uint32_t canvasCx = 1280;
	uint32_t canvasCy = 720;
};

// The file as JSON, with "sources" and "groups" sorted by name (libobs lists
// sources in the order it keeps them, which a load may change) and hotkeys
// without bindings left out.
nlohmann::json normalisedCollection(const std::string &file);
nlohmann::json readJson(const std::string &file);
std::string sceneNameOf(obs_source_t *source);

} // namespace obsui_test
