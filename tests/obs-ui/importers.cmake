# The importer registry and its searches over files of other programs.
vto_add_test(obsui_importers_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/importers-test.cpp
  LIBS veltocast-frontend)
