# The main window's operations through the C front-end API, against the real
# engine. A program of its own: it brings its own application object.
vto_add_test(obsui_frontend_ops_tests
  PROGRAM obs-ui-frontend-ops-tests
  SOURCES
    ${VTO_COLLECTION_FIXTURE}
    ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frontend-ops-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/developer-tools-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/network-tools-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/about-window-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/interaction-window-test.cpp
  LIBS veltocast-frontend Qt6::Test
  XVFB TIMEOUT 90)
