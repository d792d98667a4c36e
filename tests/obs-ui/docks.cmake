# The main window's docks: lock, side corners, reset, the Docks menu, the
# plug-in and browser dock registers and the saved layout. A program of its
# own: it brings its own application object.
vto_add_test(obsui_docks_tests
  PROGRAM obs-ui-docks-tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/docks-test.cpp
  LIBS veltocast-frontend Qt6::Test
  TIMEOUT 90)
