# Archives and the local back end: unzip of downloaded resources, and what
# the back end reads of a request (query, cookies, body).
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTO_FUZZ_LIBZIP REQUIRED IMPORTED_TARGET libzip)

# unzip logs its refusals through the journal.

vto_fuzz_target(unzip
  SOURCES ${VTO_FUZZ_DIR}/unzip.cpp ${VTO_ROOT}/host/libassetkit/src/unzip.cpp ${VTO_FUZZ_JOURNAL_SOURCES}
  LIBS Qt6::Core PkgConfig::VTO_FUZZ_LIBZIP Threads::Threads nlohmann_json::nlohmann_json
  INCLUDES ${VTO_ROOT}/host/libassetkit/include ${VTO_ROOT}/host/libjournal/include)

find_package(OpenSSL REQUIRED COMPONENTS Crypto)
pkg_check_modules(VTO_FUZZ_MOSQUITTO REQUIRED IMPORTED_TARGET libmosquitto)
vto_fuzz_target(backend-requests
  SOURCES ${VTO_FUZZ_DIR}/backend-requests.cpp
    ${VTO_ROOT}/backend/src/backend.cpp
    ${VTO_ROOT}/backend/src/email-accounts.cpp
    ${VTO_ROOT}/backend/src/output-quality.cpp
    ${VTO_ROOT}/backend/src/destinations.cpp
    ${VTO_ROOT}/backend/src/data-folder.cpp
    ${VTO_ROOT}/backend/src/web-chat.cpp
    ${VTO_ROOT}/backend/src/zibbo.cpp
    ${VTO_ROOT}/backend/src/zrb2b.cpp
    ${VTO_ROOT}/backend/src/zrb2b-pictures.cpp
    ${VTO_ROOT}/backend/src/lab-catalogue.cpp
    ${VTO_ROOT}/backend/src/content.cpp
    ${VTO_ROOT}/backend/src/giphy.cpp
    ${VTO_ROOT}/backend/src/startup-answers.cpp
    ${VTO_ROOT}/backend/src/logout.cpp
    ${VTO_ROOT}/backend/src/contact.cpp
    ${VTO_ROOT}/backend/src/request-gate.cpp
    ${VTO_ROOT}/backend/src/request-reading.cpp
    ${VTO_ROOT}/backend/src/relay.cpp ${VTO_ROOT}/backend/src/relay.h
    ${VTO_ROOT}/backend/src/live-broker.cpp
  LIBS Qt6::Core Qt6::Network Qt6::HttpServer OpenSSL::Crypto PkgConfig::VTO_FUZZ_MOSQUITTO
  INCLUDES ${VTO_ROOT}/backend/include ${VTO_ROOT}/backend/src)
