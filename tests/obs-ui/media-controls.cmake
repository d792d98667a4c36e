# The context bar's media transport over Debian's media and slide-show
# sources and clips made by ffmpeg, and the chooser that gives it out.
vto_add_test(obsui_media_controls_tests
  PROGRAM obs-ui-media-controls-tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/media-controls-test.cpp
  LIBS veltocast-frontend Qt6::Test
  XVFB TIMEOUT 180)
