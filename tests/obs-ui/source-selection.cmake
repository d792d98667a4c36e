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

# The tool bars over Debian's modules and test kinds of the system's own sources.
vto_add_test(obsui_context_bar_controls_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/context-bar-controls-test.cpp
  LIBS veltocast-frontend Qt6::Test
  XVFB TIMEOUT 120)

# Run by hand on the X server named by DISPLAY: obsui-context-bar-benchmark [rounds]
add_executable(obsui-context-bar-benchmark ${CMAKE_CURRENT_LIST_DIR}/context-bar-benchmark.cpp)
target_link_libraries(obsui-context-bar-benchmark PRIVATE veltocast-frontend)
set_target_properties(obsui-context-bar-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
