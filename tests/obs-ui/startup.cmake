# Start-up: switches, marker files, launcher arguments, profile upgrades, and
# the built program run as a process.
vto_add_test(obsui_startup_tests
  # Isolated: tests start-up state and starts the whole program.
  ISOLATED "*"
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/launch-switches-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/marker-files-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/launcher-scan-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/volume-accessible-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unclean-shutdown-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile-upgrades-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program-process-test.cpp
  LIBS veltocast-frontend)
# The process tests run the program itself.
add_dependencies(obsui_startup_tests VeltoCast)
