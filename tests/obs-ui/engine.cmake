# Engine start and main-window creation: the application object with the real
# engine on the shared X server, the built program run as a process, and the
# parts that need no engine.
set(VTO_ENGINE_FIXTURE
  ${CMAKE_CURRENT_LIST_DIR}/engine-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/engine-fixture.cpp
  ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.hpp ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.cpp)

# A client of the test's own sends X events to the studio.
find_package(X11 REQUIRED)
vto_add_test(obsui_engine_start_tests
  # Isolated: tests start-up state and ends the engine.
  ISOLATED "*"
  SOURCES ${VTO_ENGINE_FIXTURE}
    ${CMAKE_CURRENT_LIST_DIR}/engine-start-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine-failure-test.cpp
  LIBS veltocast-frontend X11::X11 X11::xcb
  XVFB TIMEOUT 180)
target_include_directories(obsui_engine_start_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/velto-ui)
# The data files of the run folder (locale, ...) come with the program.
add_dependencies(obsui_engine_start_tests VeltoCast)

vto_add_test(obsui_engine_process_tests
  # Isolated: starts the whole program.
  ISOLATED "*"
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine-process-test.cpp
  LIBS Qt6::Core nlohmann_json::nlohmann_json
  XVFB TIMEOUT 150)
add_dependencies(obsui_engine_process_tests VeltoCast)

vto_add_test(obsui_engine_parts_tests
  # Isolated: they stop and free libobs' profiler, which the engine's
  # threads in a shared process go on using.
  ISOLATED "ProfileScopeTest.*"
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ui-task-handler-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/host-events-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main-frame-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile-scope-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/libobs-profile-scope.cpp
    ${CMAKE_CURRENT_LIST_DIR}/libobs-profile-scope.hpp
  LIBS veltocast-frontend Qt6::Test)
