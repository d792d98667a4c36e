# Output handlers: the tables without the engine, and recording and streaming
# with the real encoders, muxer and a local RTMP server on the X server.
set(VTO_OUTPUTS_FIXTURE
  ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.cpp)

vto_add_test(obsui_outputs_tables_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/outputs-tables-test.cpp ${CMAKE_CURRENT_LIST_DIR}/outputs-setup-gate-test.cpp
  LIBS veltocast-frontend)

# The statistics view's figures.
vto_add_test(obsui_stats_texts_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stats-texts-test.cpp
  LIBS veltocast-frontend)

foreach(group recording stream audio-bitrates vcam)
  string(REPLACE "-" "_" test_name "obsui_outputs_${group}_tests")
  vto_add_test(${test_name}
    SOURCES ${VTO_OUTPUTS_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/outputs-${group}-test.cpp
    LIBS veltocast-frontend
    XVFB ENCODERS TIMEOUT 150)
endforeach()

# Benchmarks: built, run by hand (see the comment at the top of each).
foreach(bench studio minimal)
  add_executable(obsui_outputs_benchmark_${bench}
    ${CMAKE_CURRENT_LIST_DIR}/outputs-benchmark-${bench}.cpp)
  target_link_libraries(obsui_outputs_benchmark_${bench} PRIVATE veltocast-frontend)
  set_target_properties(obsui_outputs_benchmark_${bench} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
endforeach()

# The advanced output mode.
vto_add_test(obsui_advanced_output_log_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/advanced-output-log-test.cpp
  LIBS veltocast-frontend)
foreach(group recording stream)
  vto_add_test(obsui_advanced_output_${group}_tests
    SOURCES ${VTO_OUTPUTS_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/advanced-output-fixture.hpp
      ${CMAKE_CURRENT_LIST_DIR}/advanced-output-fixture.cpp ${CMAKE_CURRENT_LIST_DIR}/advanced-output-${group}-test.cpp
    LIBS veltocast-frontend
    XVFB ENCODERS TIMEOUT 150)
endforeach()

# The machine description.
vto_add_test(obsui_system_info_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/system-info-test.cpp
  LIBS veltocast-frontend)

# Benchmark of the advanced mode's stream start: built, run by hand (see the
# comment at the top of the file).
add_executable(obsui_advanced_output_benchmark ${CMAKE_CURRENT_LIST_DIR}/advanced-output-benchmark.cpp)
target_link_libraries(obsui_advanced_output_benchmark PRIVATE veltocast-frontend vto-test-harness)
set_target_properties(obsui_advanced_output_benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})

# The multitrack configuration exchange, against a local service.
vto_add_test(obsui_goliveapi_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/goliveapi-test.cpp
  LIBS veltocast-frontend
  XVFB TIMEOUT 120
  ISOLATED "GoLiveExchangeTest.PostsTheMachineTheCodecsAndTheVideoSettings")

# Multitrack video for real, against a local configuration service and nginx.
vto_add_test(obsui_multitrack_stream_tests
  SOURCES ${VTO_OUTPUTS_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/advanced-output-fixture.hpp
    ${CMAKE_CURRENT_LIST_DIR}/advanced-output-fixture.cpp ${CMAKE_CURRENT_LIST_DIR}/multitrack-stream-test.cpp
  LIBS veltocast-frontend
  XVFB ENCODERS TIMEOUT 150)
