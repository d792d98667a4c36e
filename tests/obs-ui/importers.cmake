# The importer registry, the four converters over samples the tests write,
# and the converted collections loaded into libobs with Debian's modules; its
# environment starts libobs in every process of its program.
vto_add_test(obsui_importers_tests
  PROGRAM obs-ui-importers-tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/importers-test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/importers-conversion-test.cpp
  LIBS veltocast-frontend
  XVFB TIMEOUT 90)

# Not a test, run by hand: a Streamlabs import of 5,000 sources against
# parsing and writing its JSON alone.
add_executable(obsui-importers-benchmark ${CMAKE_CURRENT_LIST_DIR}/importers-benchmark.cpp)
target_link_libraries(obsui-importers-benchmark PRIVATE veltocast-frontend)
set_target_properties(obsui-importers-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
