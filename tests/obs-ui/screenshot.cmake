# Screenshots of the main window with the real engine on the X server; JPEG
# XR files are read back by libjxr's own decoder. A program of its own: it
# brings its own application object, with the shipped texts.
vto_add_test(obsui_screenshot_tests
  PROGRAM obs-ui-screenshot-tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
    ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.hpp ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screenshot-test.cpp ${CMAKE_SOURCE_DIR}/tests/platform/jxr-read.hpp
  LIBS veltocast-frontend PkgConfig::VTO_JXR
  XVFB TIMEOUT 120)
