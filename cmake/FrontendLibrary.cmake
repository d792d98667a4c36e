# What each of the front end's two libraries builds alike: the base
# (obs-ui/, veltocast-base) and the studio layer above it (velto-ui/,
# veltocast-frontend).

# Forms get rules of their own, run when a form changes. Under AUTOUIC their
# headers count as outputs of the library's autogen step, which runs at any
# edit of the library, and every file including one was compiled again. The
# headers go into `folder`, which the caller puts on an include path.
function(vto_frontend_forms target folder)
  file(GLOB_RECURSE forms CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  set_target_properties(${target} PROPERTIES AUTOUIC OFF)
  foreach(form ${forms})
    get_filename_component(form_name ${form} NAME_WE)
    set(form_header ${folder}/ui_${form_name}.h)
    add_custom_command(OUTPUT ${form_header}
      COMMAND Qt6::uic -o ${form_header} ${form}
      MAIN_DEPENDENCY ${form}
      COMMENT "Compiling the form ${form_name}.ui")
    target_sources(${target} PRIVATE ${form_header})
  endforeach()
endfunction()

# A library's resource files compile into one tree of its own: Qt looks a
# path up in every tree registered, and with a tree a file each a style
# sheet's pictures cost more to find than to read (FrontendResources.cmake).
# A path that a file of the tree and one of the trees given as NOT_IN both
# name fails the build: Qt would pick one picture for both.
#   vto_frontend_resources(target tree-name QRCS file... [NOT_IN file...])
function(vto_frontend_resources target tree)
  cmake_parse_arguments(ARG "" "" "QRCS;NOT_IN" ${ARGN})
  set(qrcs ${ARG_QRCS})
  list(SORT qrcs)
  set_target_properties(${target} PROPERTIES AUTORCC OFF)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${tree}-resources.txt)
  list(JOIN qrcs "\n" lines)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${lines}\n" @ONLY)
  set(other_args)
  set(other_depends)
  if(ARG_NOT_IN)
    set(others ${ARG_NOT_IN})
    list(SORT others)
    set(other_file ${CMAKE_CURRENT_BINARY_DIR}/${tree}-other-resources.txt)
    list(JOIN others "\n" lines)
    file(CONFIGURE OUTPUT ${other_file} CONTENT "${lines}\n" @ONLY)
    set(other_args -DOTHER=${other_file})
    set(other_depends ${others} ${other_file})
  endif()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/qrc_${tree}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DRCC=$<TARGET_FILE:Qt6::rcc> -DNAME=${tree} -DLIST=${list_file} ${other_args}
      -DOUTPUT=${output} -DDEPFILE=${output}.d -P ${CMAKE_SOURCE_DIR}/cmake/FrontendResources.cmake
    DEPENDS ${qrcs} ${list_file} ${other_depends} ${CMAKE_SOURCE_DIR}/cmake/FrontendResources.cmake
    DEPFILE ${output}.d
    COMMENT "Compiling the resources of ${target} into one tree"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
