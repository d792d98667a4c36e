# The multiview drawn into a display on the X server with the engine, read back.
vto_add_test(obsui_multiview_tests
  SOURCES ${VTO_COLLECTION_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/multiview-test.cpp
  LIBS veltocast-frontend
  XVFB TIMEOUT 120)
