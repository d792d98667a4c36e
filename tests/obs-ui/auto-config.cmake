# The auto-configuration's encoder-test arithmetic: sizes, estimates, choices.
vto_add_test(obsui_auto_config_math_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/auto-config-math-test.cpp ${CMAKE_CURRENT_LIST_DIR}/auto-config-wait-test.cpp
  LIBS veltocast-frontend
  TIMEOUT 30)
