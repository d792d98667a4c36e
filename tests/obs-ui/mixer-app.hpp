#pragma once
// The application object of the mixer tests: a fresh global configuration
// per test, the shipped English texts and a main window the test may name.

#include "obs-app.hpp"

#include <util/config-file.h>

namespace mixer_test {

class MixerApp : public OBSApp {
public:
	using OBSApp::OBSApp;
	void setMainWindow(OBSBasic *window);
	// data/velto-studio/locale/en-US.ini from the source tree.
	bool loadShippedTexts();
};

// Made on first use, destroyed at the end of the test run.
MixerApp &mixerApp();
// Drops global.ini and opens an empty one with the texts loaded.
bool freshApp();
// global.ini as another reader finds it on disk.
ConfigFile readGlobalConfigFile();
// Lets every call queued so far run.
void drainQueuedCalls();

} // namespace mixer_test
