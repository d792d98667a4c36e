# The application object: global configuration, hotkey focus, shortcut
# filter, update branches, output file names, pruning and the sentinel.
vto_add_test(obsui_app_config_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/global-config-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app-object-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/install-tree.cpp
    ${CMAKE_CURRENT_LIST_DIR}/install-tree.hpp
  LIBS veltocast-frontend velto-backend-core)
vto_add_test(obsui_app_input_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/shortcut-filter-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/install-tree.cpp
    ${CMAKE_CURRENT_LIST_DIR}/install-tree.hpp
  LIBS veltocast-frontend)
vto_add_test(obsui_app_files_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/log-pruning-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/encoder-json-upgrade-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/install-tree.cpp
    ${CMAKE_CURRENT_LIST_DIR}/install-tree.hpp
  LIBS veltocast-frontend)
vto_add_test(obsui_app_rtmp_connect_wait_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rtmp-connect-wait-test.cpp
  LIBS veltocast-frontend)
vto_add_test(obsui_app_cut_recordings_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cut-recordings-test.cpp
  LIBS veltocast-frontend)
# File names are formatted by the engine, which starts only on a display.
vto_add_test(obsui_app_output_names_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/output-file-names-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/install-tree.cpp
    ${CMAKE_CURRENT_LIST_DIR}/install-tree.hpp
  LIBS veltocast-frontend
  XVFB)
vto_add_test(obsui_app_sentinel_process_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sentinel-process-test.cpp
  LIBS veltocast-frontend
  TIMEOUT 180)
add_dependencies(obsui_app_sentinel_process_tests VeltoCast)
