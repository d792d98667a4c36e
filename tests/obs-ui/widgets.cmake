# Shared widgets: message boxes, the libobs display widget, blocking executors
# and Qt helpers, from the front-end library (whose compiled-in style sheets
# must survive static linking).
vto_add_test(obsui_widgets_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/message-boxes-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt-wrappers-test.cpp
  LIBS veltocast-frontend Qt6::Test)

vto_add_test(obsui_widgets_display
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/qt-display-test.cpp
  LIBS veltocast-frontend Qt6::Test
  XVFB TIMEOUT 90)
