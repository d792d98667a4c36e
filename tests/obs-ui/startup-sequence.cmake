# Start-up of the main window: profile configuration, video and audio, module
# folders, the stream service, primitives and the start-up sequence.
vto_add_test(obsui_startup_parts_tests
  # Isolated: adds environment variables, which the engine's threads of a
  # shared process may be reading.
  ISOLATED "StartupParts.ModuleFolderRules" "StartupParts.OnlyModulesTheLoaderWouldOpenAreLinkedEarly"
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup-parts-test.cpp
  LIBS veltocast-frontend)

# A module that crashes the process while loading, and one that fails to.
foreach(kind crashing failing)
  add_library(startup-${kind}-module MODULE ${CMAKE_CURRENT_LIST_DIR}/startup-test-modules.cpp)
  target_link_libraries(startup-${kind}-module PRIVATE OBS::libobs)
  set_target_properties(startup-${kind}-module PROPERTIES PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR}/startup-modules/${kind})
endforeach()
target_compile_definitions(startup-crashing-module PRIVATE STARTUP_TEST_MODULE_CRASHES=1)

# Isolated: the first start, which loads the engine's modules (a later one
# finds them loaded); and the child start that crashes by design.
set(VTO_STARTUP_ISOLATED_window "StartupWindowTest.FirstStartWritesTheProfileResetsVideoAndAudioAndLoadsTheModules")
set(VTO_STARTUP_ISOLATED_modules "StartupModulesTest.ChildStartThatCrashes")
set(VTO_STARTUP_ISOLATED_controller "StartupControllerTest.TheStepsRunInTheirOrderOnceEach")
foreach(group window service modules work controller)
  set(test_name obsui_startup_${group}_tests)
  vto_add_test(${test_name}
    ISOLATED ${VTO_STARTUP_ISOLATED_${group}}
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/startup-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/startup-fixture.cpp
      ${CMAKE_CURRENT_LIST_DIR}/startup-${group}-test.cpp
      ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.hpp ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.cpp
    LIBS veltocast-frontend
    XVFB TIMEOUT 120)
  target_include_directories(${test_name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/velto-ui)
  add_dependencies(${test_name} VeltoCast startup-crashing-module startup-failing-module)
  target_compile_definitions(${test_name} PRIVATE
    STARTUP_MODULES_DIR="tests/bin/startup-modules")
endforeach()

# Start-up time to the first preview frame, run by hand:
#   xvfb-run -a -s "-screen 0 1920x1080x24" <build>/tests/bin/startup-benchmark [runs] [--profile <folder>]
add_executable(startup-benchmark ${CMAKE_CURRENT_LIST_DIR}/startup-benchmark.cpp)
find_package(X11 REQUIRED)
target_link_libraries(startup-benchmark PRIVATE veltocast-frontend)
# Linked as the studio is.
vto_link_in_lookup_order(startup-benchmark)
set_target_properties(startup-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
# The floor: bare libobs, linked with nothing of ours.
add_executable(startup-benchmark-floor ${CMAKE_CURRENT_LIST_DIR}/startup-benchmark-floor.cpp)
target_link_libraries(startup-benchmark-floor PRIVATE OBS::libobs X11::X11)
set_target_properties(startup-benchmark-floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
add_dependencies(startup-benchmark VeltoCast startup-benchmark-floor)
target_compile_definitions(startup-benchmark PRIVATE
  VTO_BENCHMARK_RUN_DIR="$<PATH:RELATIVE_PATH,${CMAKE_BINARY_DIR}/run,${VTO_TEST_BIN_DIR}>")
target_include_directories(startup-benchmark PRIVATE ${CMAKE_SOURCE_DIR}/tests/harness/include)
