# The remux window's queue over real files and libobs' remux job.
vto_add_test(obsui_remux_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/remux-test.cpp
  LIBS veltocast-frontend Qt6::Test
  TIMEOUT 120)

# Run by hand: obsui-remux-benchmark [rounds] [megabytes]
add_executable(obsui-remux-benchmark ${CMAKE_CURRENT_LIST_DIR}/remux-benchmark.cpp)
target_link_libraries(obsui-remux-benchmark PRIVATE veltocast-frontend)
set_target_properties(obsui-remux-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
