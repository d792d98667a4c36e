#pragma once
// What the virtual camera sends: passed by value between the main window,
// the output handlers and the virtual-camera dialog.

#include <cstdint>
#include <string>

enum class VCamOutputKind : int32_t {
	Invalid = 0,
	SceneOutput = 1,
	SourceOutput = 2,
	ProgramView = 3,
	PreviewOutput = 4,
};

struct VCamConfig {
	VCamOutputKind type = VCamOutputKind::ProgramView;
	std::string scene;
	std::string source;
};

// True when the engine has the virtual camera output and a v4l2 loopback
// device exists for it to write to.
bool vcam_output_available();
