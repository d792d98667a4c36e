#pragma once
// The texts start-up fails with; the application start-up logs them.

#include <stdexcept>
#include <string>

// The failure text of a video reset code other than success.
std::string video_reset_failure_text(int code);

// What OBSBasic::OBSInit throws on a hard failure.
class startup_failure : public std::runtime_error {
public:
	using std::runtime_error::runtime_error;
};
