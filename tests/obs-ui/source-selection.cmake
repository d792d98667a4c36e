# The sources list's selection against libobs' and the context bar with its
# toolbars, in real scenes on the X server.
vto_add_test(obsui_source_selection_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/source-selection-test.cpp
  LIBS veltocast-frontend Qt6::Test
  XVFB TIMEOUT 120)

vto_add_test(obsui_context_bar_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/context-bar-test.cpp
  LIBS veltocast-frontend Qt6::Test
  XVFB TIMEOUT 120)
