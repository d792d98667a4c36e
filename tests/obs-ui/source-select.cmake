# The source select dialog on libobs with a canvas. Its environment starts
# libobs in every process of its program, so the program is its own.
vto_add_test(obsui_source_select_tests
  PROGRAM obs-ui-source-select-tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/source-select-test.cpp
  LIBS veltocast-frontend Qt6::Test
  XVFB TIMEOUT 90)
