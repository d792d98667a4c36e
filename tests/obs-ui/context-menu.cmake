# The source context menu, the edit actions' states and the add-source slot
# on a studio main window over the engine. The engine starts per test, so the
# program is its own.
vto_add_test(obsui_context_menu_tests
  PROGRAM obs-ui-context-menu-tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
    ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.hpp ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.cpp
    ${CMAKE_CURRENT_LIST_DIR}/context-menu-test.cpp
  LIBS veltocast-frontend obs-host-api Qt6::Test
  XVFB TIMEOUT 180)
