# Scene-collection files in a started main window: add, duplicate, select,
# import and export, also through a plug-in of the front-end API.
add_library(obsui-collection-files-plugin MODULE ${CMAKE_CURRENT_LIST_DIR}/collection-files/collection-files-plugin.cpp)
target_link_libraries(obsui-collection-files-plugin PRIVATE obs-host-api)
set_target_properties(obsui-collection-files-plugin PROPERTIES PREFIX ""
  LIBRARY_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})

vto_add_test(obsui_collection_files_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/obs-ui/startup-fixture.hpp ${CMAKE_SOURCE_DIR}/tests/obs-ui/startup-fixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.hpp ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collection-files/collection-files-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collection-files/collection-commands-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collection-files/collection-side-view-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collection-files/scene-template-install-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collection-files/importer-dialog-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collection-files/overlay-package-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collection-files/scene-template-checks-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/collection-files/picture-problems-test.cpp
  LIBS veltocast-frontend Qt6::Test ${CMAKE_DL_LIBS} z
  XVFB TIMEOUT 180)
target_include_directories(obsui_collection_files_tests PRIVATE
  ${CMAKE_SOURCE_DIR}/tests/velto-ui ${CMAKE_SOURCE_DIR}/tests/obs-ui)
# The run folder's data and modules come with the program.
add_dependencies(obsui_collection_files_tests VeltoCast obsui-collection-files-plugin)
target_compile_definitions(obsui_collection_files_tests PRIVATE
  OBSUI_COLLECTION_FILES_PLUGIN_PATH="$<PATH:RELATIVE_PATH,$<TARGET_FILE:obsui-collection-files-plugin>,${CMAKE_BINARY_DIR}>")
# ".overlay" packages the tests make, bad ones too.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTO_OVERLAY_TEST_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(obsui_collection_files_tests PRIVATE PkgConfig::VTO_OVERLAY_TEST_LIBZIP)
