# Grouping and ungrouping in the sources list with their undo entries, on the
# real engine and main window.
vto_add_test(obsui_source_grouping_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/source-grouping-test.cpp
  LIBS veltocast-frontend Qt6::Test
  XVFB TIMEOUT 180
  PROGRAM obs-ui-source-grouping-tests)
