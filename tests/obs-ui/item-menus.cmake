# An item's render-mode and show/hide transition submenus on a studio main
# window over the engine, in the context menu's program.
vto_add_test(obsui_item_menus_tests
  PROGRAM obs-ui-context-menu-tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
    ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.hpp ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.cpp
    ${CMAKE_CURRENT_LIST_DIR}/item-menu-fixture.hpp
    ${CMAKE_CURRENT_LIST_DIR}/render-modes-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/visibility-transitions-test.cpp
  LIBS veltocast-frontend obs-host-api Qt6::Test
  XVFB TIMEOUT 180)
