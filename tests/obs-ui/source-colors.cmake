# The sources list's row colours and the source menu's timer entries on a
# studio main window over the engine. The engine starts per test, so the
# program is its own.
vto_add_test(obsui_source_colors_tests
  PROGRAM obs-ui-source-colors-tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/source-colors-test.cpp
  LIBS veltocast-frontend obs-host-api Qt6::Test
  XVFB TIMEOUT 180)
