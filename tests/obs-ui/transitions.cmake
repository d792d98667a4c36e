# Scene switches through channel 0's transition, overrides, studio-mode
# program changes and the transitions dialog, against the real engine.
vto_add_test(obsui_transitions_tests
  SOURCES ${VTO_COLLECTION_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/transitions-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mainwin-test-plugin.hpp
  LIBS veltocast-frontend ${CMAKE_DL_LIBS}
  XVFB TIMEOUT 120)
add_dependencies(obsui_transitions_tests obsui-mainwin-test-plugin)
target_compile_definitions(obsui_transitions_tests PRIVATE
  OBSUI_MAINWIN_TEST_PLUGIN_PATH="$<PATH:RELATIVE_PATH,$<TARGET_FILE:obsui-mainwin-test-plugin>,${CMAKE_BINARY_DIR}>")
