# The main window's hotkeys, injected through libobs, on the X server.
vto_add_test(obsui_hotkeys_outputs_tests
  # Isolated: binds the studio's platform registry, which lives as long as
  # the process, to the channel store and the front-end events for good.
  ISOLATED "FollowUp/StreamStopHotkeyTest.*"
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hotkeys-outputs-test.cpp
  LIBS veltocast-frontend Qt6::Test
  XVFB ENCODERS TIMEOUT 150)

# The hotkey binding editor with the real engine on the X server.
vto_add_test(obsui_hotkey_edit_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/hotkey-edit-test.cpp
  LIBS veltocast-frontend Qt6::Test
  XVFB TIMEOUT 60)
