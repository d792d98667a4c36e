# The mixer: the level meter under a clock the test moves, and the strips on a
# media source playing a generated tone, with the main window that makes them.
vto_add_test(obsui_mixer_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/volume-meter-test.cpp ${CMAKE_CURRENT_LIST_DIR}/volume-control-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mixer-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/mixer-fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mixer-order-test.cpp ${CMAKE_CURRENT_LIST_DIR}/mixer-strips-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mixer-content-test.cpp ${CMAKE_CURRENT_LIST_DIR}/mute-all-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/adv-audio-test.cpp ${CMAKE_CURRENT_LIST_DIR}/mixer-controller-test.cpp
  LIBS veltocast-frontend
  XVFB TIMEOUT 90
  PROGRAM obs-ui-mixer-tests)

# Run by hand on the X server named by DISPLAY: obsui-mixer-benchmark
add_executable(obsui-mixer-benchmark ${CMAKE_CURRENT_LIST_DIR}/mixer-benchmark.cpp)
target_link_libraries(obsui-mixer-benchmark PRIVATE veltocast-frontend)
set_target_properties(obsui-mixer-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})

# Run by hand on the X server named by DISPLAY: obsui-mute-all-benchmark
add_executable(obsui-mute-all-benchmark ${CMAKE_CURRENT_LIST_DIR}/mute-all-benchmark.cpp)
target_link_libraries(obsui-mute-all-benchmark PRIVATE veltocast-frontend)
set_target_properties(obsui-mute-all-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
