# The sources list: icon keys and styles alone, then the model, rows and view
# over real libobs scenes.
vto_add_test(obsui_source_styles_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/source-styles-test.cpp
  LIBS veltocast-frontend)

vto_add_test(obsui_source_tree_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/source-tree-test.cpp
  LIBS veltocast-frontend Qt6::Test
  XVFB TIMEOUT 90)

# Run by hand on the X server named by DISPLAY: obsui-source-tree-benchmark
add_executable(obsui-source-tree-benchmark ${CMAKE_CURRENT_LIST_DIR}/source-tree-benchmark.cpp)
target_link_libraries(obsui-source-tree-benchmark PRIVATE veltocast-frontend)
set_target_properties(obsui-source-tree-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})

# Drag and drop inside the sources list, with a main window on the engine;
# the drop benchmark is run by hand: obsui-source-tree-drop-benchmark
vto_add_test(obsui_source_tree_dnd_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/collection-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/collection-fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/edit-actions-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/source-tree-dnd-test.cpp
  LIBS veltocast-frontend Qt6::Test ${CMAKE_DL_LIBS}
  XVFB TIMEOUT 180)
add_executable(obsui-source-tree-drop-benchmark ${CMAKE_CURRENT_LIST_DIR}/source-tree-drop-benchmark.cpp)
target_link_libraries(obsui-source-tree-drop-benchmark PRIVATE veltocast-frontend)
set_target_properties(obsui-source-tree-drop-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
