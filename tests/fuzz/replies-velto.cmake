# Readers of what the studio's own back end and login answer, and of the
# resource lists.

vto_fuzz_target(velto-resources
  SOURCES
    ${VTO_ROOT}/tests/fuzz/velto-resources.cpp
    ${VTO_ROOT}/host/libassetkit/src/resource-list.cpp
  LIBS Qt6::Core
  INCLUDES ${VTO_ROOT}/host/libassetkit/include)

vto_fuzz_target(velto-misc
  SOURCES
    ${VTO_ROOT}/tests/fuzz/velto-misc.cpp
    ${VTO_ROOT}/velto-ui/giphy/GiphyStickerReply.cpp
    ${VTO_ROOT}/velto-ui/giphy/GiphyTypes.cpp
    ${VTO_ROOT}/velto-ui/widzardView/VTOLaunchBannerList.cpp
    ${VTO_ROOT}/velto-ui/frontend-api/VTONoticeList.cpp
  LIBS Qt6::Core)

vto_fuzz_target(velto-platform
  SOURCES
    ${VTO_ROOT}/tests/fuzz/velto-platform.cpp
    ${VTO_ROOT}/velto-ui/VTOPlatformApi/velto/VTOVeltoLiveReply.cpp
  LIBS Qt6::Core)

vto_fuzz_target(velto-channels
  SOURCES
    ${VTO_ROOT}/tests/fuzz/velto-channels.cpp
    ${VTO_ROOT}/velto-ui/channels/ChannelsDataApi/ChannelReplyReaders.cpp
  LIBS Qt6::Core
  INCLUDES ${VTO_ROOT}/host/libwidgetkit/include)
# On the driver alone: an absolute path on the studio's own file would make a
# clone elsewhere compile it again instead of finding it in the compiler cache.
set_source_files_properties(${VTO_ROOT}/tests/fuzz/velto-channels.cpp PROPERTIES
  COMPILE_DEFINITIONS VTO_FUZZ_CHANNEL_CONFIGS="${VTO_ROOT}/velto-ui/channels/ChannelsDataApi/configs")

vto_fuzz_target(velto-login
  SOURCES
    ${VTO_ROOT}/tests/fuzz/velto-login.cpp
    ${VTO_ROOT}/velto-ui/velto-login/VTOUpdateInfoReply.cpp
    ${VTO_ROOT}/velto-ui/frontend-api/VTOGpopDocument.cpp
    ${VTO_ROOT}/host/libbasekit/src/folders.cpp
  LIBS Qt6::Core
  INCLUDES ${VTO_ROOT}/host/host-api/include ${VTO_ROOT}/host/libbasekit/include)

vto_fuzz_target(velto-mqtt
  SOURCES
    ${VTO_ROOT}/tests/fuzz/velto-mqtt.cpp
    ${VTO_ROOT}/velto-ui/VTOPlatformApi/mqtt/VTOMqttMessages.cpp
  LIBS Qt6::Core
  INCLUDES ${VTO_ROOT}/obs-ui ${VTO_ROOT}/velto-ui ${VTO_ROOT}/host/libwidgetkit/include)

vto_fuzz_target(velto-signin
  SOURCES
    ${VTO_ROOT}/tests/fuzz/velto-signin.cpp
    ${VTO_ROOT}/velto-ui/velto-login/VTOLoginReplies.cpp
  LIBS Qt6::Core)

vto_fuzz_target(velto-liveinfo
  SOURCES
    ${VTO_ROOT}/tests/fuzz/velto-liveinfo.cpp
    ${VTO_ROOT}/velto-ui/VTOPlatformApi/twitch/VTOLiveInfoTwitchPage.cpp
  LIBS Qt6::Core
  INCLUDES ${VTO_ROOT}/obs-ui ${VTO_ROOT}/velto-ui)
