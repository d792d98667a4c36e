#pragma once
// JPEG XR files through Debian's libjxr: the Linux form of the Windows
// imaging encoder that writes the studio's extended-range screenshots.

#include <cstdint>
#include <string>
#include <vector>

namespace vto::platform {

// Writes cx x cy pixels of four half floats (R, G, B, A; 8 bytes a pixel,
// rows without padding) as a lossless JPEG XR file at 72 dpi. False at the
// first failing step; a partly written file is removed.
bool writeJpegXrRgbaHalf(const std::string &path, uint32_t cx, uint32_t cy, const std::vector<uint8_t> &pixels);

} // namespace vto::platform
