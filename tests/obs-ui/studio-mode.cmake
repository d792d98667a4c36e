# Studio mode and its program display in a main window on the X server, with
# the engine and the studio's global settings on disk.
vto_add_test(obsui_studio_mode_tests
  SOURCES ${VTO_COLLECTION_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/studio-mode-test.cpp
  LIBS veltocast-frontend
  XVFB TIMEOUT 120)
