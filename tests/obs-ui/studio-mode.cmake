# Studio mode and its program display in a main window on the X server, with
# the engine and the studio's global settings on disk.
vto_add_test(obsui_studio_mode_tests
  SOURCES ${VTO_COLLECTION_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/studio-mode-test.cpp
  LIBS veltocast-frontend
  XVFB TIMEOUT 120)

# A studio of its own, switched and then killed: the mode on disk after it.
add_executable(obsui-studio-mode-kill-child ${CMAKE_CURRENT_LIST_DIR}/studio-mode-kill-child.cpp)
target_link_libraries(obsui-studio-mode-kill-child PRIVATE veltocast-frontend)
set_target_properties(obsui-studio-mode-kill-child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
vto_add_test(obsui_studio_mode_kill_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/studio-mode-kill-test.cpp
  XVFB TIMEOUT 120)
add_dependencies(obsui_studio_mode_kill_tests obsui-studio-mode-kill-child)
target_compile_definitions(obsui_studio_mode_kill_tests PRIVATE
  OBSUI_STUDIO_MODE_KILL_CHILD="$<PATH:RELATIVE_PATH,$<TARGET_FILE:obsui-studio-mode-kill-child>,${CMAKE_BINARY_DIR}>")
