# The settings form on the content area of a bare dialog frame, offscreen:
# the tree against its tables, its own connections, texts and style sheet.
# The test compiles the form itself, so an edit of the form rebuilds it.
# Each page's cases are the files settings-form/*-test.cpp.
file(GLOB VTO_SETTINGS_FORM_CASES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/settings-form/*-test.cpp)
qt_wrap_ui(VTO_SETTINGS_FORM_TEST_UI ${CMAKE_SOURCE_DIR}/obs-ui/OBSBasicSettings.ui)
vto_add_test(obsui_settings_form_tests
  PROGRAM obs-ui-settings-form-tests
  SOURCES
    ${VTO_SETTINGS_FORM_TEST_UI}
    ${CMAKE_CURRENT_LIST_DIR}/settings-form/form-walk.hpp
    ${CMAKE_CURRENT_LIST_DIR}/settings-form/form-walk.cpp
    ${VTO_SETTINGS_FORM_CASES}
  LIBS veltocast-frontend Qt6::Test)
target_include_directories(obsui_settings_form_tests PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
set_target_properties(obsui_settings_form_tests PROPERTIES AUTOUIC OFF)

# Not a test: the form set up and first shown with its style sheet against
# the same without it, run by hand.
add_executable(obsui-settings-form-benchmark ${CMAKE_CURRENT_LIST_DIR}/settings-form/form-benchmark.cpp
  ${VTO_SETTINGS_FORM_TEST_UI})
target_link_libraries(obsui-settings-form-benchmark PRIVATE veltocast-frontend)
target_include_directories(obsui-settings-form-benchmark PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
set_target_properties(obsui-settings-form-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR}
  AUTOUIC OFF)
