# The streaming services' reply readers, one target a service (or two small
# ones): each feeds its bytes to every reader of that service.
set(vto_fuzz_services_api ${VTO_ROOT}/velto-ui/VTOPlatformApi)

vto_fuzz_target(replies-torvutv
  SOURCES ${VTO_FUZZ_DIR}/replies-torvutv.cpp ${vto_fuzz_services_api}/torvutv/torvutv-replies.cpp
  INCLUDES ${VTO_ROOT}/obs-ui ${VTO_ROOT}/velto-ui
  LIBS Qt6::Core)

vto_fuzz_target(replies-zibbo-zrb2b
  SOURCES ${VTO_FUZZ_DIR}/replies-zibbo-zrb2b.cpp ${vto_fuzz_services_api}/zibbo/zibbo-replies.cpp
    ${vto_fuzz_services_api}/zrb2b/zrb2b-replies.cpp ${vto_fuzz_services_api}/common/VTOJsonReaders.cpp
  INCLUDES ${VTO_ROOT}/obs-ui ${VTO_ROOT}/velto-ui
  LIBS Qt6::Core)

vto_fuzz_target(replies-afreecatv
  SOURCES ${VTO_FUZZ_DIR}/replies-afreecatv.cpp ${vto_fuzz_services_api}/afreecatv/afreecatv-replies.cpp
  INCLUDES ${VTO_ROOT}/obs-ui ${VTO_ROOT}/velto-ui
  LIBS Qt6::Core)

vto_fuzz_target(replies-youtube
  SOURCES ${VTO_FUZZ_DIR}/replies-youtube.cpp ${vto_fuzz_services_api}/youtube/youtube-replies.cpp
  INCLUDES ${VTO_ROOT}/obs-ui ${VTO_ROOT}/velto-ui
  LIBS Qt6::Core)

vto_fuzz_target(replies-twitch-gavo
  SOURCES ${VTO_FUZZ_DIR}/replies-twitch-gavo.cpp ${vto_fuzz_services_api}/twitch/twitch-replies.cpp
    ${vto_fuzz_services_api}/gavo/gavo-replies.cpp
  INCLUDES ${VTO_ROOT}/obs-ui ${VTO_ROOT}/velto-ui
  LIBS Qt6::Core)

vto_fuzz_target(replies-torvushopping
  SOURCES ${VTO_FUZZ_DIR}/replies-torvushopping.cpp
    ${vto_fuzz_services_api}/torvu-shopping-live/VTOTorvuShoppingLIVEAPI-records.cpp
    ${vto_fuzz_services_api}/torvu-shopping-live/VTOTorvuShoppingLIVEAPI-readers.cpp
  INCLUDES ${VTO_ROOT}/obs-ui ${VTO_ROOT}/velto-ui ${VTO_ROOT}/host/host-api/include ${VTO_ROOT}/host/libwebfetch/include
  LIBS Qt6::Core Qt6::Network)

vto_fuzz_target(replies-facebook
  SOURCES ${VTO_FUZZ_DIR}/replies-facebook.cpp ${vto_fuzz_services_api}/facebook/facebook-replies.cpp
    ${vto_fuzz_services_api}/torvu-shopping-live/VTOTorvuShoppingLIVEAPI-readers.cpp
    ${VTO_ROOT}/host/libbasekit/src/folders.cpp
  INCLUDES ${VTO_ROOT}/obs-ui ${VTO_ROOT}/velto-ui ${VTO_ROOT}/host/host-api/include ${VTO_ROOT}/host/libwebfetch/include
    ${VTO_ROOT}/host/libbasekit/include
  LIBS Qt6::Core Qt6::Network)
