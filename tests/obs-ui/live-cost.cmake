# What a long live costs, run by hand:
#   xvfb-run -a -s "-screen 0 1920x1080x24" <build>/tests/bin/live-cost-benchmark [--minutes N] [--idle-seconds S]
add_executable(live-cost-benchmark ${CMAKE_CURRENT_LIST_DIR}/live-cost-benchmark.cpp)
target_link_libraries(live-cost-benchmark PRIVATE vto-test-harness Qt6::Gui)
set_target_properties(live-cost-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
target_compile_definitions(live-cost-benchmark PRIVATE
  VTO_BENCHMARK_RUN_DIR="$<PATH:RELATIVE_PATH,${CMAKE_BINARY_DIR}/run,${VTO_TEST_BIN_DIR}>")
find_package(X11 REQUIRED)
# Preloaded into the studio program: it drives and measures from inside.
add_library(live-cost-studio-probe SHARED ${CMAKE_CURRENT_LIST_DIR}/live-cost-studio-probe.cpp)
target_link_libraries(live-cost-studio-probe PRIVATE veltocast-frontend)
set_target_properties(live-cost-studio-probe PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
# The floor: libobs alone, linked with nothing of ours.
add_executable(live-cost-benchmark-floor ${CMAKE_CURRENT_LIST_DIR}/live-cost-benchmark-floor.cpp)
target_link_libraries(live-cost-benchmark-floor PRIVATE OBS::libobs X11::X11)
set_target_properties(live-cost-benchmark-floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
add_dependencies(live-cost-benchmark VeltoCast velto-backend live-cost-studio-probe live-cost-benchmark-floor)
