# Scene collections: save, clear and load against the real engine, the relay
# from libobs threads, and a program killed while it saves.
set(VTO_COLLECTION_FIXTURE
  ${CMAKE_CURRENT_LIST_DIR}/collection-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/collection-fixture.cpp)
foreach(group roundtrip save mytheme)
  vto_add_test(obsui_collection_${group}_tests
    SOURCES ${VTO_COLLECTION_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/collection-${group}-test.cpp
    LIBS veltocast-frontend ${CMAKE_DL_LIBS}
    XVFB TIMEOUT 90)
  # A plug-in that keeps its own data in the collection (made in mainwin.cmake).
  add_dependencies(obsui_collection_${group}_tests obsui-mainwin-test-plugin)
  target_compile_definitions(obsui_collection_${group}_tests PRIVATE
    OBSUI_MAINWIN_TEST_PLUGIN_PATH="$<PATH:RELATIVE_PATH,$<TARGET_FILE:obsui-mainwin-test-plugin>,${CMAKE_BINARY_DIR}>"
    OBSUI_NEWER_COLLECTION="tests/obs-ui/collection-newer-libobs.json")
endforeach()

add_executable(obsui-collection-kill-child ${CMAKE_CURRENT_LIST_DIR}/collection-kill-child.cpp)
target_link_libraries(obsui-collection-kill-child PRIVATE veltocast-frontend)
set_target_properties(obsui-collection-kill-child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
vto_add_test(obsui_collection_kill_tests
  # Isolated: kills a process.
  ISOLATED "*"
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/collection-kill-test.cpp
  LIBS veltocast-frontend
  XVFB TIMEOUT 300)
add_dependencies(obsui_collection_kill_tests obsui-collection-kill-child)
target_compile_definitions(obsui_collection_kill_tests PRIVATE
  OBSUI_COLLECTION_KILL_CHILD="$<PATH:RELATIVE_PATH,$<TARGET_FILE:obsui-collection-kill-child>,${CMAKE_BINARY_DIR}>")

# Not a test: load time and peak memory of a large collection, run by hand.
add_executable(obsui-collection-benchmark ${CMAKE_CURRENT_LIST_DIR}/collection-benchmark.cpp)
target_link_libraries(obsui-collection-benchmark PRIVATE veltocast-frontend)
set_target_properties(obsui-collection-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})

# The quick reader of collection files against libobs' own; no engine needed.
vto_add_test(obsui_collection_json_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/collection-json-test.cpp
  LIBS veltocast-frontend)
target_compile_definitions(obsui_collection_json_tests PRIVATE
  OBSUI_NEWER_COLLECTION="tests/obs-ui/collection-newer-libobs.json")
