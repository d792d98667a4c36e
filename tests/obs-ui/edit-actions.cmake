# The Edit menu's transform actions and the window's source and filter
# clipboards, on the engine with a main window on the X server.
foreach(group transform clipboard)
  vto_add_test(obsui_${group}_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/collection-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/collection-fixture.cpp
      ${CMAKE_CURRENT_LIST_DIR}/edit-actions-fixture.hpp
      ${CMAKE_CURRENT_LIST_DIR}/${group}-actions-test.cpp
    LIBS veltocast-frontend Qt6::Test ${CMAKE_DL_LIBS}
    XVFB TIMEOUT 120)
endforeach()
