#pragma once
// The one application object of a frame-widget test program, with a fresh
// global configuration per test and a main window the test may name.

#include "obs-app.hpp"

#include <util/config-file.h>

class OBSBasic;

namespace frame_test {

class FrameApp : public OBSApp {
public:
	using OBSApp::OBSApp;
	void setMainWindow(OBSBasic *window);
	// data/velto-studio/locale/en-US.ini from the source tree.
	bool loadShippedTexts();
	// The language tag GetLocale answers; the texts stay as loaded.
	void setLocaleTag(const char *tag) { localeTag = tag; }
};

// Made on first use, destroyed when the test program ends.
FrameApp &frameApp();
// Drops global.ini and opens an empty one; false when that fails.
bool freshGlobalConfig();
// The same, with the shipped English texts loaded.
bool freshAppWithTexts();
// global.ini as another reader finds it on disk.
ConfigFile readGlobalConfigFile();
// Lets every call queued so far run.
void drainQueuedCalls();

} // namespace frame_test
