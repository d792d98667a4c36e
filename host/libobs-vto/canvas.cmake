# The per-scene pictures drawn over the main canvas (the drawing pen).
target_sources(libobs-vto PRIVATE ${CMAKE_CURRENT_LIST_DIR}/src/scene-canvas.cpp)
