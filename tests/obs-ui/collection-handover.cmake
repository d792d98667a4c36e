# Collection files handed in at launch or by a second start, and the block
# that carries the path. Each case has its own process: the block is one per
# process and its key follows the case's temporary folder.
vto_add_test(obsui_collection_handover_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/obs-ui/startup-fixture.hpp ${CMAKE_SOURCE_DIR}/tests/obs-ui/startup-fixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.hpp ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collection-files/collection-handover-test.cpp
  LIBS veltocast-frontend Qt6::Test ${CMAKE_DL_LIBS}
  XVFB TIMEOUT 180 ISOLATED "*")
target_include_directories(obsui_collection_handover_tests PRIVATE
  ${CMAKE_SOURCE_DIR}/tests/velto-ui ${CMAKE_SOURCE_DIR}/tests/obs-ui)
add_dependencies(obsui_collection_handover_tests VeltoCast obsui-collection-files-plugin)
target_compile_definitions(obsui_collection_handover_tests PRIVATE
  OBSUI_COLLECTION_FILES_PLUGIN_PATH="$<PATH:RELATIVE_PATH,$<TARGET_FILE:obsui-collection-files-plugin>,${CMAKE_BINARY_DIR}>")

# Run by hand: an export of 5,000 sources against a floor of nlohmann alone.
add_executable(obsui-collection-commands-benchmark ${CMAKE_CURRENT_LIST_DIR}/collection-commands-benchmark.cpp)
target_link_libraries(obsui-collection-commands-benchmark PRIVATE veltocast-frontend)
set_target_properties(obsui-collection-commands-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
