# The main window: its front-end callback table as a plug-in sees it, the
# save deferral and the current scene.
add_library(obsui-mainwin-test-plugin MODULE ${CMAKE_CURRENT_LIST_DIR}/mainwin-test-plugin.cpp)
target_link_libraries(obsui-mainwin-test-plugin PRIVATE obs-host-api)
set_target_properties(obsui-mainwin-test-plugin PROPERTIES PREFIX ""
  LIBRARY_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})

# Scenes need the engine, which needs the X server.
foreach(group frontend current-scene)
  string(REPLACE "-" "_" test_name "obsui_mainwin_${group}_tests")
  set(display_option)
  if(group STREQUAL "current-scene")
    set(display_option XVFB)
  endif()
  vto_add_test(${test_name}
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/mainwin-${group}-test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/mainwin-test-plugin.hpp
    LIBS veltocast-frontend ${CMAKE_DL_LIBS}
    ${display_option} TIMEOUT 60)
  add_dependencies(${test_name} obsui-mainwin-test-plugin)
  target_compile_definitions(${test_name} PRIVATE
    OBSUI_MAINWIN_TEST_PLUGIN_PATH="$<PATH:RELATIVE_PATH,$<TARGET_FILE:obsui-mainwin-test-plugin>,${CMAKE_BINARY_DIR}>")
endforeach()

vto_add_test(obsui_mainwin_save_deferral_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mainwin-save-deferral-test.cpp
  LIBS veltocast-frontend
  TIMEOUT 60)

vto_add_test(obsui_mainwin_construction_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mainwin-construction-test.cpp
  LIBS veltocast-frontend Qt6::Test
  TIMEOUT 60)

# The built program as the X server shows it.
find_package(X11 REQUIRED)
vto_add_test(obsui_mainwin_program_tests
  # Isolated: starts the whole program.
  ISOLATED "*"
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mainwin-program-test.cpp
  LIBS Qt6::Core X11::X11
  XVFB ENCODERS TIMEOUT 150)
add_dependencies(obsui_mainwin_program_tests VeltoCast)

vto_add_test(obsui_mainwin_settings_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/mainwin-settings-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/install-tree.cpp
    ${CMAKE_CURRENT_LIST_DIR}/install-tree.hpp
  LIBS veltocast-frontend
  TIMEOUT 60)
