# Stream control of the main window against a local RTMP server and a local
# back end, on the X server.
vto_add_test(obsui_streaming_control_tests
  # Isolated: binds the studio's platform registry, which lives as long as
  # the process, to the channel store and the front-end events for good.
  ISOLATED "StreamingControlTest.AStreamStartedWithoutAChannelKeepsStreaming"
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/streaming-control-test.cpp
  LIBS veltocast-frontend velto-backend-core Qt6::Test
  XVFB ENCODERS TIMEOUT 180)

# The built program with --startstreaming.
vto_add_test(obsui_streaming_program_tests
  # Isolated: starts the whole program.
  ISOLATED "*"
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/streaming-program-test.cpp
  LIBS Qt6::Core
  XVFB ENCODERS TIMEOUT 210)
add_dependencies(obsui_streaming_program_tests VeltoCast)

# The outputs as plug-ins query them through the C front-end API.
vto_add_test(obsui_frontend_outputs_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/outputs-fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frontend-outputs-test.cpp
  LIBS veltocast-frontend velto-backend-core
  XVFB ENCODERS TIMEOUT 150)
