# Frame widgets of the front end: the docks' close warning, side-bar windows,
# the text fetch clients and image loading, under one application object.
vto_add_test(obsui_widgets_frame_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dock-close-warning-test.cpp
  LIBS veltocast-frontend
  TIMEOUT 90)
