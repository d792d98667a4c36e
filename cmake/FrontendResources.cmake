# Compiles one front-end library's resource files into one tree
# (vto_frontend_resources, FrontendLibrary.cmake):
#   cmake -DRCC=rcc -DNAME=tree -DLIST=inputs.txt [-DOTHER=others.txt] -DOUTPUT=out.cpp -DDEPFILE=out.d
#     -P FrontendResources.cmake
# In one tree a path two files name would hold one picture for both, chosen
# by rcc: such a path fails the build instead. So does a path the other
# library's tree (OTHER) names too, which Qt would resolve to either.
cmake_policy(VERSION 3.25)
file(STRINGS ${LIST} inputs)
if(OTHER)
  file(STRINGS ${OTHER} others)
  execute_process(COMMAND ${RCC} --list-mapping ${inputs} OUTPUT_VARIABLE mine RESULT_VARIABLE result_mine)
  execute_process(COMMAND ${RCC} --list-mapping ${others} OUTPUT_VARIABLE theirs RESULT_VARIABLE result_theirs)
  if(NOT result_mine EQUAL 0 OR NOT result_theirs EQUAL 0)
    message(FATAL_ERROR "The front end's resource files could not be read")
  endif()
  # Each tree names a path once (rcc checks that): a path left out when
  # both lists go into one is in both. Looked for only then.
  set(paths)
  foreach(text mine theirs)
    string(REGEX REPLACE "\t[^\n]*" "" ${text} "${${text}}")
    string(REPLACE "\n" ";" ${text} "${${text}}")
    list(REMOVE_ITEM ${text} "")
    list(APPEND paths ${${text}})
  endforeach()
  list(LENGTH paths all)
  list(REMOVE_DUPLICATES paths)
  list(LENGTH paths distinct)
  set(shared)
  if(distinct LESS all)
    foreach(path ${mine})
      if(path IN_LIST theirs)
        list(APPEND shared "${path}")
      endif()
    endforeach()
  endif()
  if(shared)
    file(REMOVE ${OUTPUT})
    list(JOIN shared "\n  " shared)
    message(FATAL_ERROR "Both front-end libraries' resource trees name these paths:\n  ${shared}")
  endif()
endif()
execute_process(COMMAND ${RCC} --name ${NAME} --depfile ${DEPFILE} -o ${OUTPUT} ${inputs}
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR errors MATCHES "duplicate")
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "The front end's resources do not compile into one tree:\n${errors}")
endif()
