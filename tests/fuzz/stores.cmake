# The stores the studio keeps between runs: the channel cache, the login
# record and the policy files. Their readers log through the journal, whose
# few sources come along.
set(vto_fuzz_stores_libs Qt6::Core Threads::Threads nlohmann_json::nlohmann_json)

vto_fuzz_target(channel-cache
  SOURCES ${VTO_FUZZ_DIR}/channel-cache.cpp
    ${VTO_ROOT}/velto-ui/channels/ChannelsDataApi/ChannelCacheStream.cpp
    ${VTO_FUZZ_JOURNAL_SOURCES}
  LIBS ${vto_fuzz_stores_libs}
  INCLUDES ${VTO_ROOT}/obs-ui ${VTO_ROOT}/velto-ui ${VTO_ROOT}/host/libjournal/include)

vto_fuzz_target(login-record
  SOURCES ${VTO_FUZZ_DIR}/login-record.cpp
    ${VTO_ROOT}/obs-ui/frontend-api/VTOLoginRecord.cpp
    ${VTO_ROOT}/host/libbasekit/src/json-cbor.cpp
    ${VTO_ROOT}/host/libbasekit/src/secret-file.cpp
    ${VTO_FUZZ_JOURNAL_SOURCES}
  LIBS ${vto_fuzz_stores_libs}
  INCLUDES ${VTO_ROOT}/obs-ui ${VTO_ROOT}/velto-ui ${VTO_ROOT}/host/libbasekit/include ${VTO_ROOT}/host/libjournal/include)

vto_fuzz_target(policy-files
  SOURCES ${VTO_FUZZ_DIR}/policy-files.cpp
    ${VTO_ROOT}/velto-ui/VTOPlatformApi/VTOSyncServerPolicy.cpp
    ${VTO_FUZZ_JOURNAL_SOURCES}
  LIBS ${vto_fuzz_stores_libs}
  INCLUDES ${VTO_ROOT}/obs-ui ${VTO_ROOT}/velto-ui ${VTO_ROOT}/host/libjournal/include)
