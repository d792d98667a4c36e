# Editing filters in the filters window, with its undo records, over Debian's
# filter modules and a main window the application knows.
vto_add_test(obsui_filters_editing_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filters-editing-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake-vst-filter.hpp ${CMAKE_CURRENT_LIST_DIR}/vst-filter-view-test.cpp
  LIBS veltocast-frontend Qt6::Test
  XVFB TIMEOUT 90
  PROGRAM obs-ui-filters-tests)
