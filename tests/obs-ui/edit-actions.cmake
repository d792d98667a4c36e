# The Edit menu's transform actions and the window's source and filter
# clipboards, on the engine with a main window on the X server.
# The transform dialog shares the transform group's program.
set(VTO_EDIT_ACTIONS_EXTRA_transform ${CMAKE_CURRENT_LIST_DIR}/transform-dialog-test.cpp)
foreach(group transform clipboard)
  vto_add_test(obsui_${group}_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/collection-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/collection-fixture.cpp
      ${CMAKE_CURRENT_LIST_DIR}/edit-actions-fixture.hpp
      ${CMAKE_CURRENT_LIST_DIR}/${group}-actions-test.cpp ${VTO_EDIT_ACTIONS_EXTRA_${group}}
    LIBS veltocast-frontend Qt6::Test ${CMAKE_DL_LIBS}
    XVFB TIMEOUT 120)
endforeach()

# Filters pasted through the mixer strips' menus, on playing tones. The mixer
# fixture starts the engine its own way, so the group is a program of its own.
vto_add_test(obsui_mixer_clipboard_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame-app.hpp ${CMAKE_CURRENT_LIST_DIR}/frame-app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mixer-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/mixer-fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mixer-clipboard-test.cpp
  LIBS veltocast-frontend
  XVFB TIMEOUT 90
  PROGRAM obs-ui-mixer-clipboard-tests)

# The chat-template view, the text-motion canvas message and the audio
# visualizer's default source, with stand-ins of those source types. A
# shared engine keeps the first type registered for an id, and other groups
# register other stand-ins of these ids: the group is a program of its own.
vto_add_test(obsui_chat_template_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/collection-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/collection-fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/edit-actions-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/chat-template-view-test.cpp
  LIBS veltocast-frontend Qt6::Test ${CMAKE_DL_LIBS}
  XVFB TIMEOUT 120
  PROGRAM obs-ui-chat-template-tests)

# The chat overlay's view window with the studio's own chat source: a
# program of its own, since the group above registers a stand-in of its id.
vto_add_test(obsui_chat_overlay_view_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/collection-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/collection-fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/edit-actions-fixture.hpp ${CMAKE_CURRENT_LIST_DIR}/chat-overlay-view-test.cpp
  LIBS veltocast-frontend Qt6::Test ${CMAKE_DL_LIBS}
  XVFB TIMEOUT 120
  PROGRAM obs-ui-chat-overlay-view-tests)
add_dependencies(obsui_chat_overlay_view_tests velto-chatv2-source)
