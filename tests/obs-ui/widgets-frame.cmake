# Frame widgets of the front end: the docks' close warning, side-bar windows,
# the text fetch clients and image loading, under one application object.
find_package(ZLIB REQUIRED)
vto_add_test(obsui_widgets_frame_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dock-close-warning-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/remote-text-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/label-pixmap-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/side-bar-dialog-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/log-viewer-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/log-upload-test.cpp
  LIBS veltocast-frontend ZLIB::ZLIB Qt6::Test
  TIMEOUT 90)

# The same widgets where libobs must run: source-type icons and the
# questions asked before an output starts. Its environment starts libobs in
# every process of its program, so the program is its own.
vto_add_test(obsui_widgets_frame_engine_tests
  PROGRAM obs-ui-frame-engine-tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/frame-engine.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-engine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/source-icons-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui-validation-test.cpp
  LIBS veltocast-frontend Qt6::Test
  XVFB TIMEOUT 90)

# Run by hand: the log viewer on a large journal against setPlainText.
add_executable(obsui-log-viewer-benchmark ${CMAKE_CURRENT_LIST_DIR}/log-viewer-benchmark.cpp)
target_link_libraries(obsui-log-viewer-benchmark PRIVATE veltocast-frontend)
set_target_properties(obsui-log-viewer-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
