# The resources the sources name, against what the front end compiles in.
vto_add_test(obsui_resource_paths_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/resource-paths-test.cpp
  LIBS veltocast-frontend
  TIMEOUT 60)
