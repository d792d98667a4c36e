# The settings dialog over a real main window and libobs on the X server.
# Each area's cases are the files settings-dialog/<area>-*-test.cpp: the
# construction and change tracking (core), the Output page (output), the
# stream destination (stream), the other pages by their names and saving
# with the buttons and closing (save); all share one fixture.
vto_add_test_fixture(obsui-test-settings-dialog-fixture
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/settings-dialog/settings-dialog-fixture.hpp
    ${CMAKE_CURRENT_LIST_DIR}/settings-dialog/settings-dialog-fixture.cpp
  LIBS veltocast-frontend)

# Isolated: the audio capture types another case registers never go, and
# the audio bit rates are probed once a process, before the test's encoders.
set(VTO_SETTINGS_DIALOG_ISOLATED_audio "AudioLoadTest.MissingCaptureTypesLeaveTheDeviceBoxesEmpty")
set(VTO_SETTINGS_DIALOG_ISOLATED_output "OutputLoadTest.StereoCutsTheListsAt320ButSurroundDoesNot"
  "OutputSimpleTest.HevcStreamEncoderIsWarnedAbout"
  "OutputLoadTest.TrackBitratesMapOntoTheOfferedList")
foreach(area core output stream general audio video advanced hotkeys save)
  file(GLOB VTO_SETTINGS_DIALOG_CASES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/settings-dialog/${area}-*-test.cpp)
  if(NOT VTO_SETTINGS_DIALOG_CASES)
    continue()
  endif()
  # The Output page's cases register encoders of their own that never go:
  # in a process of theirs, so that no other case's recording picks one.
  set(program obs-ui-settings-dialog-tests)
  if(area STREQUAL "output")
    set(program obs-ui-settings-dialog-output-tests)
  endif()
  vto_add_test(obsui_settings_dialog_${area}_tests
    ISOLATED ${VTO_SETTINGS_DIALOG_ISOLATED_${area}}
    PROGRAM ${program}
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/settings-dialog/settings-dialog-fixture.cpp
      ${VTO_SETTINGS_DIALOG_CASES}
    LIBS veltocast-frontend vto-test-shipped-texts
    XVFB ENCODERS TIMEOUT 120)
endforeach()

# Not a test: opening the dialog against the bare form shown (the floor),
# run by hand.
add_executable(obsui-settings-dialog-benchmark ${CMAKE_CURRENT_LIST_DIR}/settings-dialog/dialog-benchmark.cpp)
target_link_libraries(obsui-settings-dialog-benchmark PRIVATE veltocast-frontend)
set_target_properties(obsui-settings-dialog-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR}
  AUTOUIC OFF)

# Not a test: building the Hotkeys page for 2,000 hotkeys against
# enumerating them and their bindings through libobs (the floor), run by hand.
add_executable(obsui-settings-hotkeys-benchmark ${CMAKE_CURRENT_LIST_DIR}/settings-dialog/hotkeys-benchmark.cpp)
target_link_libraries(obsui-settings-hotkeys-benchmark PRIVATE veltocast-frontend)
set_target_properties(obsui-settings-hotkeys-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR}
  AUTOUIC OFF)
