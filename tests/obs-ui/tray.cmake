# The main frame hiding and showing with its dialogs, and the tray icon
# through the desktop seam, with the real engine (and, for the outputs, the
# encoders and a local RTMP server) on the X server.
set(VTO_TRAY_FIXTURE
  ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tray-fixture.hpp)

vto_add_test(obsui_window_showing_tests
  SOURCES ${VTO_TRAY_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/window-showing-test.cpp
  LIBS veltocast-frontend
  XVFB TIMEOUT 120)

vto_add_test(obsui_system_tray_tests
  SOURCES ${VTO_TRAY_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/system-tray-test.cpp
  LIBS veltocast-frontend velto-backend-core
  XVFB ENCODERS TIMEOUT 180)

# The hidden status bar and the statistics view following a real stream.
vto_add_test(obsui_status_bar_stats_tests
  SOURCES ${VTO_TRAY_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/status-bar-stats-test.cpp
  LIBS veltocast-frontend velto-backend-core
  XVFB ENCODERS TIMEOUT 180)
