# The shared widgets other windows are built from: undo history, name
# dialog, flow layout, toasts, wheel-guarded inputs, source labels.
vto_add_test(obsui_undo_stack_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/undo-stack-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/install-tree.cpp
    ${CMAKE_CURRENT_LIST_DIR}/install-tree.hpp
  LIBS veltocast-frontend
  TIMEOUT 60)

vto_add_test(obsui_undo_stack_clear_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/undo-stack-clear-test.cpp
  LIBS veltocast-frontend
  XVFB TIMEOUT 60)

vto_add_test(obsui_sliders_tests
  # Isolated: the notice is said once a process, the first time.
  ISOLATED "DoubleSlider.AMissingStepIsLoggedOnce"
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sliders-test.cpp
  LIBS veltocast-frontend Qt6::Test Qt6::GuiPrivate
  TIMEOUT 60)

vto_add_test(obsui_source_label_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/source-label-test.cpp
  LIBS veltocast-frontend Qt6::Test
  XVFB TIMEOUT 60)

vto_add_test(obsui_small_widgets_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/small-widgets-test.cpp
  LIBS veltocast-frontend Qt6::Test Qt6::GuiPrivate
  TIMEOUT 60)

vto_add_test(obsui_name_dialog_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/name-dialog-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/install-tree.cpp
    ${CMAKE_CURRENT_LIST_DIR}/install-tree.hpp
  LIBS veltocast-frontend Qt6::Test
  TIMEOUT 60)

vto_add_test(obsui_flow_layout_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/flow-layout-test.cpp
  LIBS veltocast-frontend Qt6::Test
  TIMEOUT 60)

vto_add_test(obsui_toast_frame_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/toast-frame-test.cpp
  LIBS veltocast-frontend Qt6::Test
  TIMEOUT 60)

# Not a test: a flow of 2,000 thumbnails against a grid of them, run by hand.
add_executable(obsui-flow-layout-benchmark ${CMAKE_CURRENT_LIST_DIR}/flow-layout-benchmark.cpp)
target_link_libraries(obsui-flow-layout-benchmark PRIVATE veltocast-frontend)
set_target_properties(obsui-flow-layout-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})

vto_add_test(obsui_bubble_tips_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bubble-tips-test.cpp
  LIBS veltocast-frontend Qt6::Test
  TIMEOUT 60)

vto_add_test(obsui_color_select_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/color-select-test.cpp
  LIBS veltocast-frontend Qt6::Test
  TIMEOUT 60)

vto_add_test(obsui_completer_popup_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/completer-popup-test.cpp
  LIBS veltocast-frontend Qt6::Test
  TIMEOUT 60)

vto_add_test(obsui_translation_tool_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/translation-tool-test.cpp
  LIBS veltocast-frontend Qt6::Test
  TIMEOUT 60)
