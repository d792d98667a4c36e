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
