# The virtual camera dialog and the main window's use of it, with the real
# engine's sources and scenes on the X server.
vto_add_test(obsui_vcam_dialog_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/collection-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/collection-fixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.hpp ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vcam-dialog-test.cpp
  LIBS veltocast-frontend
  XVFB TIMEOUT 90)
