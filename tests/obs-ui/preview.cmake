# The editing previews: the layout arithmetic alone, then selection, moving,
# handles, nudging and undo in a main window on the X server with the engine, and the
# dual-output pairs through a collection's save, clear and load.
vto_add_test(obsui_preview_layout_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/preview-layout-test.cpp ${CMAKE_SOURCE_DIR}/obs-ui/window-basic-preview-layout.cpp)
target_include_directories(obsui_preview_layout_tests PRIVATE ${CMAKE_SOURCE_DIR}/obs-ui)

foreach(group editing handles pairs overlay)
  # Hovers follow the shared pointer, which the groups that move it must
  # leave alone while these look at a hover.
  set(locks)
  if(group STREQUAL "editing" OR group STREQUAL "overlay")
    set(locks RESOURCE_LOCK x-pointer)
  endif()
  vto_add_test(obsui_preview_${group}_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/collection-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/collection-fixture.cpp
      ${CMAKE_CURRENT_LIST_DIR}/preview-fixture.hpp
      ${CMAKE_CURRENT_LIST_DIR}/preview-${group}-test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
    LIBS veltocast-frontend Qt6::Test ${CMAKE_DL_LIBS}
    XVFB TIMEOUT 120 ${locks})
endforeach()

# Run by hand on an X server: obsui-preview-benchmark [seconds] [rounds]
add_executable(obsui-preview-benchmark ${CMAKE_CURRENT_LIST_DIR}/preview-benchmark.cpp)
target_link_libraries(obsui-preview-benchmark PRIVATE veltocast-frontend vto-test-harness)
set_target_properties(obsui-preview-benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VTO_TEST_BIN_DIR})
