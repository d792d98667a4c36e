vto_add_test(obsvto_vertical_tests
  # Isolated: calls made before libobs starts.
  ISOLATED "VerticalHotkeysWithoutEngine.*"
  SOURCES vertical-fixture.cpp vertical-canvas-test.cpp vertical-scenes-test.cpp vertical-save-test.cpp
    vertical-recording-test.cpp vertical-hotkeys-test.cpp recording-children-test.cpp
  LIBS libobs-vto libbasekit XVFB TIMEOUT 180)

# Run by hand under Xvfb (docs/vertical-canvas.md); not a ctest test.
add_executable(obsvto_vertical_benchmark vertical-benchmark.cpp)
set_target_properties(obsvto_vertical_benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
target_link_libraries(obsvto_vertical_benchmark PRIVATE libobs-vto Qt6::Gui X11)

# Defines libobs functions of its own (vertical-seams.cpp): kept apart, in a
# program of its own.
vto_add_test(obsvto_vertical_engine_tests PROGRAM host-libobs-vto-seams-tests
  # Isolated: the state before libobs starts, and libobs shut down and
  # started again.
  ISOLATED "VerticalBeforeTheEngine.*"
    "VerticalEngineLifeTest.AnEngineStartedAgainAtTheSameAddressStartsFromNothing"
  SOURCES vertical-fixture.cpp vertical-seams.cpp vertical-engine-test.cpp
  LIBS libobs-vto dl XVFB TIMEOUT 120)
