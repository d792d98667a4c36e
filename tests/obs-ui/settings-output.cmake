# The Output page's container and codec knowledge over Debian's FFmpeg, and
# the registered encoder types of the engine.
vto_add_test(obsui_settings_output_formats_tests
  PROGRAM obs-ui-settings-dialog-tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings-dialog/output-formats-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/install-tree.hpp ${CMAKE_CURRENT_LIST_DIR}/install-tree.cpp
  LIBS veltocast-frontend Qt6::Test
  XVFB)
