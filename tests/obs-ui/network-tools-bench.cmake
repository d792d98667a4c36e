# Run by hand: the network monitor tool's cost per request against a local server.
add_executable(network-monitor-bench ${CMAKE_CURRENT_LIST_DIR}/network-monitor-bench.cpp)
target_link_libraries(network-monitor-bench PRIVATE veltocast-frontend vto-test-harness)
set_target_properties(network-monitor-bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
