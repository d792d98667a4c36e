# Readers of what the studio's own back end and login answer, and of the
# resource lists.

vto_fuzz_target(velto-resources
  SOURCES
    ${VTO_ROOT}/tests/fuzz/velto-resources.cpp
    ${VTO_ROOT}/host/libassetkit/src/resource-list.cpp
  LIBS Qt6::Core
  INCLUDES ${VTO_ROOT}/host/libassetkit/include)
