# Scene collections: the quick reader against libobs' own, a collection
# file with its backup as a load and a listing read them, and the order
# file of the collection lists.
vto_fuzz_target(collection-json
  SOURCES ${VTO_FUZZ_DIR}/collection-json.cpp ${VTO_ROOT}/obs-ui/collection-json.cpp
  INCLUDES ${VTO_ROOT}/obs-ui
  LIBS OBS::libobs)

vto_fuzz_target(collection-file
  SOURCES ${VTO_FUZZ_DIR}/collection-file.cpp ${VTO_ROOT}/obs-ui/scene-collection-file.cpp
    ${VTO_ROOT}/obs-ui/collection-json.cpp
  INCLUDES ${VTO_ROOT}/obs-ui
  LIBS OBS::libobs nlohmann_json::nlohmann_json Qt6::Core)

vto_fuzz_target(collection-order
  SOURCES ${VTO_FUZZ_DIR}/collection-order.cpp ${VTO_ROOT}/velto-ui/scene-collection/scene-collection-order.cpp
  INCLUDES ${VTO_ROOT}/obs-ui ${VTO_ROOT}/velto-ui/scene-collection
  LIBS Qt6::Core)
