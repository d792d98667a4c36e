# Compiles the front end's resource files into one tree (velto-ui/CMakeLists.txt):
#   cmake -DRCC=rcc -DLIST=inputs.txt -DOUTPUT=out.cpp -DDEPFILE=out.d -P FrontendResources.cmake
# In one tree a path two files name would hold one picture for both, chosen
# by rcc: such a path fails the build instead.
file(STRINGS ${LIST} inputs)
execute_process(COMMAND ${RCC} --name veltocast_frontend --depfile ${DEPFILE} -o ${OUTPUT} ${inputs}
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR errors MATCHES "duplicate")
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "The front end's resources do not compile into one tree:\n${errors}")
endif()
