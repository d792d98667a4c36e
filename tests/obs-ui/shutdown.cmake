# The main window's close: the exit watchdog alone, the close's order, its
# postponed and refused forms in this process, and the built program's close.
vto_add_test(obsui_shutdown_watchdog_tests
  # Isolated: ends the process by design.
  ISOLATED "*"
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/exit-watchdog-test.cpp
    ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.hpp ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.cpp
  LIBS veltocast-frontend
  TIMEOUT 60)
target_include_directories(obsui_shutdown_watchdog_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/velto-ui)

vto_add_test(obsui_shutdown_close_tests
  # Isolated: shuts libobs down.
  ISOLATED "*"
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/startup-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/startup-fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mainwin-test-plugin.hpp
    ${CMAKE_CURRENT_LIST_DIR}/shutdown-close-test.cpp
    ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.hpp ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.cpp
  LIBS veltocast-frontend ${CMAKE_DL_LIBS}
  XVFB TIMEOUT 120)
target_include_directories(obsui_shutdown_close_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/velto-ui)
add_dependencies(obsui_shutdown_close_tests VeltoCast obsui-mainwin-test-plugin)
target_compile_definitions(obsui_shutdown_close_tests PRIVATE
  OBSUI_MAINWIN_TEST_PLUGIN_PATH="$<PATH:RELATIVE_PATH,$<TARGET_FILE:obsui-mainwin-test-plugin>,${CMAKE_BINARY_DIR}>")

# The built program, with the RTMP server and the encoders for the outputs case.
vto_add_test(obsui_shutdown_program_tests
  # Isolated: starts the whole program.
  ISOLATED "*"
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shutdown-program-test.cpp
    ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.hpp ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.cpp
  LIBS veltocast-frontend
  XVFB ENCODERS TIMEOUT 240)
target_include_directories(obsui_shutdown_program_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/velto-ui)
add_dependencies(obsui_shutdown_program_tests VeltoCast obsui-held-shutdown-program)
target_compile_definitions(obsui_shutdown_program_tests PRIVATE
  OBSUI_HELD_SHUTDOWN_PROGRAM="$<PATH:RELATIVE_PATH,$<TARGET_FILE:obsui-held-shutdown-program>,${CMAKE_BINARY_DIR}>")

# The studio with a shutdown a test can hold, outside the run folder: what
# users run has no such step.
add_executable(obsui-held-shutdown-program ${CMAKE_CURRENT_LIST_DIR}/held-shutdown-program.cpp)
target_link_libraries(obsui-held-shutdown-program PRIVATE veltocast-frontend)
set_target_properties(obsui-held-shutdown-program PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
target_compile_definitions(obsui-held-shutdown-program PRIVATE
  OBSUI_HELD_SHUTDOWN_APP_DIR="$<PATH:RELATIVE_PATH,$<TARGET_FILE_DIR:VeltoCast>,${VTO_TEST_BIN_DIR}>")

# The close of a 500-source collection against its floor, run by hand:
#   xvfb-run -a -s "-screen 0 1920x1080x24" <build>/tests/bin/obsui-shutdown-benchmark [rounds]
add_executable(obsui-shutdown-benchmark ${CMAKE_CURRENT_LIST_DIR}/shutdown-benchmark.cpp)
target_link_libraries(obsui-shutdown-benchmark PRIVATE veltocast-frontend)
set_target_properties(obsui-shutdown-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})

# Browser docks through a whole start-up and the studio's close.
vto_add_test(obsui_browser_dock_close_tests
  # Isolated: shuts libobs down.
  ISOLATED "*"
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/startup-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/startup-fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/browser-dock-close-test.cpp
    ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.hpp ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.cpp
  LIBS veltocast-frontend Qt6::HttpServer ${CMAKE_DL_LIBS}
  XVFB TIMEOUT 120)
target_include_directories(obsui_browser_dock_close_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/velto-ui)
add_dependencies(obsui_browser_dock_close_tests VeltoCast)
