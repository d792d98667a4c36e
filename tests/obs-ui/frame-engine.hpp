#pragma once
// libobs on the test's X server for the whole program, with Debian's image
// and stream-service modules and a few source types of the tests' own.

#include <obs.h>

namespace frame_engine {

// Source types registered by the environment.
inline constexpr const char *k_custom_icon_source = "frame_test_custom_icon";
inline constexpr const char *k_app_audio_source = "frame_test_app_audio";
// Icon type 950992900, one of the studio's own.
inline constexpr const char *k_studio_chat_source = "frame_test_studio_chat";
inline constexpr int k_studio_chat_icon_type = 950992900;
// Audio only: no picture.
inline constexpr const char *k_audio_only_source = "frame_test_audio_only";

// False (with a test failure) when the environment could not start libobs.
bool engineReady();

} // namespace frame_engine
