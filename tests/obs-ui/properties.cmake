# The properties view and the source properties dialog, with a module of
# fake sources that publish every property type and kind. libobs starts only
# with a display, so every group runs on the shared X server.
add_library(obsui-properties-test-plugin MODULE ${CMAKE_CURRENT_LIST_DIR}/properties-test-plugin.cpp)
target_link_libraries(obsui-properties-test-plugin PRIVATE OBS::libobs libobs-vto)
set_target_properties(obsui-properties-test-plugin PROPERTIES PREFIX ""
  LIBRARY_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})

set(VTO_PROPERTIES_FIXTURE
  ${CMAKE_CURRENT_LIST_DIR}/properties-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/properties-fixture.cpp)
vto_add_test_fixture(obsui-test-properties-fixture SOURCES ${VTO_PROPERTIES_FIXTURE}
  LIBS veltocast-frontend ${CMAKE_DL_LIBS})
add_dependencies(obsui-test-properties-fixture obsui-properties-test-plugin)
target_compile_definitions(obsui-test-properties-fixture PRIVATE
  OBSUI_PROPERTIES_TEST_PLUGIN_PATH="$<PATH:RELATIVE_PATH,$<TARGET_FILE:obsui-properties-test-plugin>,${CMAKE_BINARY_DIR}>")
foreach(group kinds view rows lists buttons chat)
  vto_add_test(obsui_properties_${group}_tests
    SOURCES ${VTO_PROPERTIES_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/properties-view-fixture.hpp
      ${CMAKE_CURRENT_LIST_DIR}/properties-${group}-test.cpp
    LIBS veltocast-frontend Qt6::Test ${CMAKE_DL_LIBS}
    PROGRAM obs-ui-properties-tests XVFB TIMEOUT 60)
endforeach()
vto_add_test(obsui_properties_filters_tests
  SOURCES ${VTO_PROPERTIES_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/properties-filters-test.cpp
  LIBS veltocast-frontend Qt6::Test ${CMAKE_DL_LIBS}
  PROGRAM obs-ui-properties-tests XVFB TIMEOUT 120)
vto_add_test(obsui_properties_dialog_tests
  SOURCES ${VTO_PROPERTIES_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/properties-dialog-test.cpp
  LIBS veltocast-frontend Qt6::Test ${CMAKE_DL_LIBS}
  PROGRAM obs-ui-properties-tests XVFB TIMEOUT 120)

# Run by hand on the X server named by DISPLAY: obsui-properties-benchmark
add_executable(obsui-properties-benchmark ${CMAKE_CURRENT_LIST_DIR}/properties-benchmark.cpp)
target_link_libraries(obsui-properties-benchmark PRIVATE veltocast-frontend ${CMAKE_DL_LIBS})
add_dependencies(obsui-properties-benchmark obsui-properties-test-plugin)
target_compile_definitions(obsui-properties-benchmark PRIVATE
  OBSUI_PROPERTIES_TEST_PLUGIN_PATH="$<PATH:RELATIVE_PATH,$<TARGET_FILE:obsui-properties-test-plugin>,${VTO_TEST_BIN_DIR}>")
target_include_directories(obsui-properties-benchmark PRIVATE ${CMAKE_SOURCE_DIR}/tests/harness/include)
set_target_properties(obsui-properties-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})

# Run by hand on the X server named by DISPLAY: obsui-list-row-benchmark
add_executable(obsui-list-row-benchmark ${CMAKE_CURRENT_LIST_DIR}/list-row-benchmark.cpp)
target_link_libraries(obsui-list-row-benchmark PRIVATE veltocast-frontend ${CMAKE_DL_LIBS})
add_dependencies(obsui-list-row-benchmark obsui-properties-test-plugin)
target_compile_definitions(obsui-list-row-benchmark PRIVATE
  OBSUI_PROPERTIES_TEST_PLUGIN_PATH="$<PATH:RELATIVE_PATH,$<TARGET_FILE:obsui-properties-test-plugin>,${VTO_TEST_BIN_DIR}>")
target_include_directories(obsui-list-row-benchmark PRIVATE ${CMAKE_SOURCE_DIR}/tests/harness/include)
set_target_properties(obsui-list-row-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
# A text-motion source's window, with the studio's text-template module.
vto_add_test(obsui_properties_text_motion_tests
  SOURCES ${VTO_PROPERTIES_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/text-motion-properties-test.cpp
    ${CMAKE_SOURCE_DIR}/tests/velto-ui/shipped-texts.hpp ${CMAKE_SOURCE_DIR}/tests/velto-ui/shipped-texts.cpp
  LIBS veltocast-frontend Qt6::Test ${CMAKE_DL_LIBS}
  PROGRAM obs-ui-properties-tests XVFB TIMEOUT 60)
add_dependencies(obsui_properties_text_motion_tests velto-text-template-source)
# The font, group, editable-list, frame-rate rows and the studio's small rows.
foreach(group font_group editable_list frame_rate small_rows camera_loading system_dialog)
  string(REPLACE "_" "-" file ${group})
  vto_add_test(obsui_properties_${group}_tests
    SOURCES ${VTO_PROPERTIES_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/properties-view-fixture.hpp
      ${CMAKE_CURRENT_LIST_DIR}/properties-${file}-test.cpp
    LIBS veltocast-frontend Qt6::Test ${CMAKE_DL_LIBS}
    PROGRAM obs-ui-properties-tests XVFB TIMEOUT 60)
endforeach()

# Run by hand on the X server named by DISPLAY: obsui-camera-properties-benchmark
add_executable(obsui-camera-properties-benchmark ${CMAKE_CURRENT_LIST_DIR}/camera-properties-benchmark.cpp)
target_link_libraries(obsui-camera-properties-benchmark PRIVATE veltocast-frontend ${CMAKE_DL_LIBS})
add_dependencies(obsui-camera-properties-benchmark obsui-properties-test-plugin)
target_compile_definitions(obsui-camera-properties-benchmark PRIVATE
  OBSUI_PROPERTIES_TEST_PLUGIN_PATH="$<PATH:RELATIVE_PATH,$<TARGET_FILE:obsui-properties-test-plugin>,${VTO_TEST_BIN_DIR}>")
target_include_directories(obsui-camera-properties-benchmark PRIVATE ${CMAKE_SOURCE_DIR}/tests/harness/include)
set_target_properties(obsui-camera-properties-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})

# Run by hand on the X server named by DISPLAY: obsui-chat-properties-benchmark
add_executable(obsui-chat-properties-benchmark ${CMAKE_CURRENT_LIST_DIR}/chat-properties-benchmark.cpp)
target_link_libraries(obsui-chat-properties-benchmark PRIVATE veltocast-frontend ${CMAKE_DL_LIBS})
add_dependencies(obsui-chat-properties-benchmark obsui-properties-test-plugin)
target_compile_definitions(obsui-chat-properties-benchmark PRIVATE
  OBSUI_PROPERTIES_TEST_PLUGIN_PATH="$<PATH:RELATIVE_PATH,$<TARGET_FILE:obsui-properties-test-plugin>,${VTO_TEST_BIN_DIR}>")
target_include_directories(obsui-chat-properties-benchmark PRIVATE ${CMAKE_SOURCE_DIR}/tests/harness/include)
set_target_properties(obsui-chat-properties-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})

# The chat box size following the preview, with a main window the application knows.
vto_add_test(obsui_properties_chat_resize_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/properties-chat-resize-test.cpp
  LIBS veltocast-frontend Qt6::Test
  PROGRAM obs-ui-chat-resize-tests XVFB TIMEOUT 60)

# The text-motion page rows over a template helper of the test's own.
vto_add_test(obsui_properties_text_motion_rows_tests
  SOURCES ${VTO_PROPERTIES_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/properties-view-fixture.hpp
    ${CMAKE_CURRENT_LIST_DIR}/properties-text-motion-rows-test.cpp
  LIBS veltocast-frontend Qt6::Test ${CMAKE_DL_LIBS}
  PROGRAM obs-ui-properties-tests XVFB TIMEOUT 60)

# The group rows over a test source that publishes every group kind.
vto_add_test(obsui_properties_group_rows_tests
  SOURCES ${VTO_PROPERTIES_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/properties-view-fixture.hpp
    ${CMAKE_CURRENT_LIST_DIR}/properties-group-rows-test.cpp
  LIBS veltocast-frontend Qt6::Test ${CMAKE_DL_LIBS}
  PROGRAM obs-ui-properties-tests XVFB TIMEOUT 60)

# The text-motion text rows.
vto_add_test(obsui_properties_text_rows_tests
  SOURCES ${VTO_PROPERTIES_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/properties-view-fixture.hpp
    ${CMAKE_CURRENT_LIST_DIR}/properties-text-rows-test.cpp
  LIBS veltocast-frontend Qt6::Test ${CMAKE_DL_LIBS}
  PROGRAM obs-ui-properties-tests XVFB TIMEOUT 60)

# The colour check-box, colour-with-opacity and simple font rows.
vto_add_test(obsui_properties_object_rows_tests
  SOURCES ${VTO_PROPERTIES_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/properties-view-fixture.hpp
    ${CMAKE_CURRENT_LIST_DIR}/properties-object-rows-test.cpp
  LIBS veltocast-frontend Qt6::Test Qt6::CorePrivate ${CMAKE_DL_LIBS}
  PROGRAM obs-ui-properties-tests XVFB TIMEOUT 60)

# The template-list row and its model.
vto_add_test(obsui_properties_template_list_tests
  SOURCES ${VTO_PROPERTIES_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/properties-view-fixture.hpp
    ${CMAKE_CURRENT_LIST_DIR}/properties-template-list-test.cpp
  LIBS veltocast-frontend Qt6::Test ${CMAKE_DL_LIBS}
  PROGRAM obs-ui-properties-tests XVFB TIMEOUT 60)

# The streaming service's sponsor row.
vto_add_test(obsui_properties_sponsor_row_tests
  SOURCES ${VTO_PROPERTIES_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/properties-view-fixture.hpp
    ${CMAKE_CURRENT_LIST_DIR}/properties-sponsor-row-test.cpp
  LIBS veltocast-frontend Qt6::Test ${CMAKE_DL_LIBS}
  PROGRAM obs-ui-properties-tests XVFB TIMEOUT 60)

# The camera sources' rows and the background-template page's picker.
vto_add_test(obsui_properties_camera_rows_tests
  SOURCES ${VTO_PROPERTIES_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/properties-view-fixture.hpp
    ${CMAKE_CURRENT_LIST_DIR}/properties-camera-rows-test.cpp
    ${CMAKE_SOURCE_DIR}/tests/velto-ui/shipped-texts.hpp ${CMAKE_SOURCE_DIR}/tests/velto-ui/shipped-texts.cpp
  LIBS veltocast-frontend Qt6::Test ${CMAKE_DL_LIBS}
  PROGRAM obs-ui-properties-tests XVFB TIMEOUT 60)
target_include_directories(obsui_properties_camera_rows_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/velto-ui)
