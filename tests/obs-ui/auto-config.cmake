# The auto-configuration's encoder-test arithmetic: sizes, estimates, choices.
vto_add_test(obsui_auto_config_math_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/auto-config-math-test.cpp ${CMAKE_CURRENT_LIST_DIR}/auto-config-wait-test.cpp
  LIBS veltocast-frontend
  TIMEOUT 30)
# The bandwidth test's attempt against a local nginx, with real encoders.
vto_add_test(obsui_auto_config_bandwidth_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/auto-config-bandwidth-test.cpp
  LIBS veltocast-frontend velto-backend-core Qt6::Test
  XVFB ENCODERS TIMEOUT 120)
# The wizard itself over real libobs: pages, the test page against nginx and
# the null output, and what Apply writes.
vto_add_test(obsui_auto_config_wizard_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/auto-config-wizard-test.cpp
  LIBS veltocast-frontend velto-backend-core Qt6::Test
  XVFB ENCODERS TIMEOUT 300)
# Benchmark of the wizard's streaming run: built, run by hand (see the
# comment at the top of the file).
add_executable(obsui_auto_config_benchmark ${CMAKE_CURRENT_LIST_DIR}/auto-config-benchmark.cpp)
target_link_libraries(obsui_auto_config_benchmark PRIVATE veltocast-frontend vto-test-harness)
set_target_properties(obsui_auto_config_benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
