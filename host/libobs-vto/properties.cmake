target_sources(libobs-vto PRIVATE ${CMAKE_CURRENT_LIST_DIR}/src/property-kinds.cpp)
target_sources(libobs-vto PRIVATE ${CMAKE_CURRENT_LIST_DIR}/src/enum-timeout.cpp)
target_sources(libobs-vto PRIVATE ${CMAKE_CURRENT_LIST_DIR}/src/text-motion-kinds.cpp)
target_sources(libobs-vto PRIVATE ${CMAKE_CURRENT_LIST_DIR}/src/group-kinds.cpp)
