# Recording and replay-buffer control of the main window, with the real
# encoders and muxer on the X server.
vto_add_test(obsui_recording_control_tests
  # Isolated: registers its own muxer before the engine's modules, in place
  # of theirs.
  ISOLATED "RecordingStopTest.*"
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recording-control-test.cpp
  LIBS veltocast-frontend velto-backend-core Qt6::Test
  XVFB ENCODERS TIMEOUT 180)

# The built program with --startrecording.
vto_add_test(obsui_recording_program_tests
  # Isolated: starts the whole program.
  ISOLATED "*"
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/recording-program-test.cpp
  LIBS Qt6::Core
  XVFB ENCODERS TIMEOUT 240)
add_dependencies(obsui_recording_program_tests VeltoCast)

# The graphics fault told to the user while a recording runs, with the main
# window, the shipped texts and the real encoders and muxer on the X server.
vto_add_test(obsui_graphics_fault_alert_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
    ${CMAKE_SOURCE_DIR}/tests/velto-ui/shipped-texts.hpp ${CMAKE_SOURCE_DIR}/tests/velto-ui/shipped-texts.cpp
    ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.hpp ${CMAKE_SOURCE_DIR}/tests/velto-ui/journal-records.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics-fault-alert-test.cpp
  LIBS veltocast-frontend
  XVFB ENCODERS TIMEOUT 120)

# A user's text motion in the studio against the local back end's content:
# the source added, a served template picked, and its look in a recording.
vto_add_test(obsui_text_motion_studio_tests
  PROGRAM obs-ui-text-motion-studio-tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text-motion-studio-test.cpp
  LIBS veltocast-frontend velto-backend-core
  XVFB ENCODERS TIMEOUT 120)
add_dependencies(obsui_text_motion_studio_tests velto-text-template-source velto-browser-source velto-backend-content)
