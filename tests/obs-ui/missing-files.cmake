# The missing-files dialog over what a real collection load finds missing.
vto_add_test(obsui_missing_files_tests
  SOURCES ${VTO_COLLECTION_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/missing-files-test.cpp
  LIBS veltocast-frontend
  XVFB TIMEOUT 90)
