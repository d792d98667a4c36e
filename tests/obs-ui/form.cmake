# The main window's form, built on a plain window offscreen. The test compiles
# the form itself, with a rule of its own, so an edit of the form always
# rebuilds the test whichever front-end source includes it.
qt_wrap_ui(VTO_FORM_TEST_UI ${CMAKE_SOURCE_DIR}/obs-ui/OBSBasic.ui)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/form-test.cpp PROPERTIES SKIP_AUTOUIC ON)
vto_add_test(obsui_form_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/form-test.cpp ${VTO_FORM_TEST_UI}
  LIBS veltocast-frontend)
target_include_directories(obsui_form_tests PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
