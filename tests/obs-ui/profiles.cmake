# The profile folders and the profile menu of the main window, with the real
# engine and a plug-in that hears the front-end events; a program of its own,
# as it brings its own application object.
add_library(obsui-profiles-test-plugin MODULE ${CMAKE_CURRENT_LIST_DIR}/profiles/profiles-test-plugin.cpp)
target_link_libraries(obsui-profiles-test-plugin PRIVATE obs-host-api)
set_target_properties(obsui-profiles-test-plugin PROPERTIES PREFIX ""
  LIBRARY_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})

# The groups' shared fixture, compiled once for all of them.
vto_add_test_fixture(obsui-test-profiles-fixture
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/profiles/profiles-fixture.hpp
    ${CMAKE_CURRENT_LIST_DIR}/profiles/profiles-fixture.cpp
  LIBS veltocast-frontend obsui-test-frame-app ${CMAKE_DL_LIBS} Qt6::Test)
add_dependencies(obsui-test-profiles-fixture obsui-profiles-test-plugin)
target_compile_definitions(obsui-test-profiles-fixture PRIVATE
  PROFILES_TEST_PLUGIN_PATH="$<PATH:RELATIVE_PATH,$<TARGET_FILE:obsui-profiles-test-plugin>,${CMAKE_BINARY_DIR}>")

foreach(group listing switch manage auth plugin)
  string(REPLACE "-" "_" test_name "obsui_profiles_${group}_tests")
  vto_add_test(${test_name}
    PROGRAM obs-ui-profiles-tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
      ${CMAKE_CURRENT_LIST_DIR}/profiles/profiles-fixture.hpp
      ${CMAKE_CURRENT_LIST_DIR}/profiles/profiles-fixture.cpp
      ${CMAKE_CURRENT_LIST_DIR}/profiles/profiles-${group}-test.cpp
    LIBS veltocast-frontend ${CMAKE_DL_LIBS} Qt6::Test
    XVFB TIMEOUT 120)
endforeach()

# The relaunch after the application object is gone, through a probe program.
add_executable(obsui-restart-probe ${CMAKE_CURRENT_LIST_DIR}/profiles/restart-probe.cpp)
target_link_libraries(obsui-restart-probe PRIVATE veltocast-frontend)
set_target_properties(obsui-restart-probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
vto_add_test(obsui_restart_app_tests
  # Isolated: restarts the program.
  ISOLATED "*"
  PROGRAM obs-ui-profiles-tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/profiles/restart-app-test.cpp
  LIBS veltocast-frontend
  TIMEOUT 60)
add_dependencies(obsui_restart_app_tests obsui-restart-probe)
target_compile_definitions(obsui_restart_app_tests PRIVATE
  RESTART_PROBE_PATH="$<PATH:RELATIVE_PATH,$<TARGET_FILE:obsui-restart-probe>,${CMAKE_BINARY_DIR}>")

# Not a test: a profile switch against the video reset it contains, run by hand.
add_executable(obsui-profiles-benchmark ${CMAKE_CURRENT_LIST_DIR}/profiles/profiles-benchmark.cpp)
target_link_libraries(obsui-profiles-benchmark PRIVATE veltocast-frontend)
set_target_properties(obsui-profiles-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
