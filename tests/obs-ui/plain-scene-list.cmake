# The scene list a base window has without the studio's: rows, switches,
# order, renames and the collection's transitions, against the real engine.
vto_add_test(obsui_plain_scene_list_tests
  SOURCES ${VTO_COLLECTION_FIXTURE} ${CMAKE_CURRENT_LIST_DIR}/plain-scene-list-test.cpp
  LIBS veltocast-frontend
  XVFB TIMEOUT 90)
