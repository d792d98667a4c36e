# The base main window in a program of its own that links the base library
# and nothing of the studio layer: it builds once the base stands alone
# (VTO_BASE_STANDS_ALONE in the top CMakeLists.txt).
if(NOT VTO_BASE_STANDS_ALONE)
  return()
endif()
vto_add_test(obsui_base_window_tests
  # Isolated: the window's close shuts the engine down.
  ISOLATED "*"
  PROGRAM obs-ui-base-tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/base-window-test.cpp
  LIBS veltocast-base
  XVFB TIMEOUT 120)
