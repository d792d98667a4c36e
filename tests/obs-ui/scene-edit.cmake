# Scenes added, duplicated and deleted, items removed and reordered with their
# undo, and the scenes list's menu, on the real engine.
vto_add_test(obsui_scene_edit_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frame-log-capture.hpp ${CMAKE_CURRENT_LIST_DIR}/scene-edit-test.cpp
  LIBS veltocast-frontend
  XVFB TIMEOUT 120
  PROGRAM obs-ui-scene-edit-tests)

# Run by hand on an X server: obsui-scene-edit-benchmark [items] [rounds]
add_executable(obsui-scene-edit-benchmark ${CMAKE_CURRENT_LIST_DIR}/scene-edit-benchmark.cpp)
target_link_libraries(obsui-scene-edit-benchmark PRIVATE veltocast-frontend vto-test-harness)
set_target_properties(obsui-scene-edit-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
