# Recording and replay-buffer control of the main window, with the real
# encoders and muxer on the X server.
vto_add_test(obsui_recording_control_tests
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
