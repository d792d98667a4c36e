# Projector windows of the main window, drawn by the engine on the X server
# and read back from the GPU.
vto_add_test(obsui_projectors_tests
  SOURCES ${VTO_COLLECTION_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/projectors-test.cpp
  LIBS veltocast-frontend Qt6::Test
  XVFB TIMEOUT 120)

# Run by hand on an X server: obsui-projectors-benchmark [seconds] [rounds]
add_executable(obsui-projectors-benchmark ${CMAKE_CURRENT_LIST_DIR}/projectors-benchmark.cpp)
target_link_libraries(obsui-projectors-benchmark PRIVATE veltocast-frontend vto-test-harness)
set_target_properties(obsui-projectors-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
