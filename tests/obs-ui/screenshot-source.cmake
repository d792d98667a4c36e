# The selected-source screenshot on a studio main window with a sources list,
# in the context menu's program (its fixture brings the application object).
vto_add_test(obsui_screenshot_source_tests
  PROGRAM obs-ui-context-menu-tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
    ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.hpp ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.cpp
    ${CMAKE_CURRENT_LIST_DIR}/item-menu-fixture.hpp
    ${CMAKE_CURRENT_LIST_DIR}/screenshot-source-test.cpp
  LIBS veltocast-frontend obs-host-api Qt6::Test
  XVFB TIMEOUT 120)
