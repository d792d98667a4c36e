target_sources(libobs-vto PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/vertical-activity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/vertical-canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/vertical-duplicate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/vertical-items.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/vertical-registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/vertical-render.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/vertical-scenes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/vertical-stack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/vertical-transforms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/vertical-hotkeys.cpp)
# Transform states carry the scene's uuid, which libobs 29 keeps through obs-compat.
target_link_libraries(libobs-vto PRIVATE obs-compat)
