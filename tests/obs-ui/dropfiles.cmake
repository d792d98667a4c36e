# Drops onto the main window on libobs with Debian's source modules; its
# environment starts libobs in every process of its program.
vto_add_test(obsui_dropfiles_tests
  # Isolated: needs the browser source type that another case registers,
  # for good, never to have been registered.
  ISOLATED "DropTest.WithoutABrowserSourceTypeLinksAndPagesAddNothingAndAskNothing"
  PROGRAM obs-ui-dropfiles-tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dropfiles-test.cpp
  LIBS veltocast-frontend
  # Moves the X pointer or drags through the X server, which every test
  # program on the display shares.
  XVFB TIMEOUT 90 RESOURCE_LOCK x-pointer)
