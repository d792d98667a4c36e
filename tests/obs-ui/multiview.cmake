# The multiview drawn into a display on the X server with the engine, read back.
vto_add_test(obsui_multiview_tests
  SOURCES ${VTO_COLLECTION_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/multiview-test.cpp
  LIBS veltocast-frontend
  XVFB TIMEOUT 120)

# Run by hand on an X server: obsui-multiview-benchmark [frames] [rounds]
add_executable(obsui-multiview-benchmark ${CMAKE_CURRENT_LIST_DIR}/multiview-benchmark.cpp)
target_link_libraries(obsui-multiview-benchmark PRIVATE veltocast-frontend vto-test-harness)
set_target_properties(obsui-multiview-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
