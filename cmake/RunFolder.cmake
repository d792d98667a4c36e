# The build fills a run folder laid out like an installation:
#   run/bin/64bit/                 the program and our shared libraries
#   run/data/velto-studio/         the studio's data files
#   run/velto-plugins/64bit/       our libobs modules
#   run/data/velto-plugins/<name>/ their data
set(VTO_RUN_DIR ${CMAKE_BINARY_DIR}/run)
set(VTO_RUN_BIN_DIR ${VTO_RUN_DIR}/bin/64bit)
set(VTO_RUN_DATA_DIR ${VTO_RUN_DIR}/data/velto-studio)
set(VTO_RUN_PLUGIN_BIN_DIR ${VTO_RUN_DIR}/velto-plugins/64bit)
set(VTO_RUN_PLUGIN_DATA_DIR ${VTO_RUN_DIR}/data/velto-plugins)
file(MAKE_DIRECTORY ${VTO_RUN_BIN_DIR} ${VTO_RUN_DATA_DIR} ${VTO_RUN_PLUGIN_BIN_DIR} ${VTO_RUN_PLUGIN_DATA_DIR})

# Everything a run of the studio needs and nothing of the tests: the
# program with its data, the modules it loads, the local back end.
# scripts/run builds this target alone.
add_custom_target(veltocast-run)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${VTO_RUN_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${VTO_RUN_BIN_DIR})
# Our shared libraries sit beside the program; the absolute entry lets a copy
# of the program in a test tree still find them.
set(CMAKE_BUILD_RPATH "$ORIGIN;${VTO_RUN_BIN_DIR}")

# A host layer: a shared library so that the program and every module share
# one instance of its state.
# PRECOMPILE names the system headers most of its files include, parsed once
# for the library: worth it for a library of many files, each parsing Qt's
# headers again. Such a header must not change what a file that does not
# include it means.
function(vto_add_host_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;PRECOMPILE" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default)
  if(ARG_PRECOMPILE)
    target_precompile_headers(${name} PRIVATE ${ARG_PRECOMPILE})
    # The generated moc file would load the header for nothing.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# A libobs module of ours, placed where the module loader looks for it, with
# the module frame's entry points (plugins/common). DATA names the module's
# data folder (locale files and the like), copied at every build to
# run/data/velto-plugins/<name>/, where libobs looks for the module's files.
function(vto_add_plugin name)
  cmake_parse_arguments(ARG "" "DATA" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${VTO_RUN_PLUGIN_BIN_DIR})
  target_link_libraries(${name} PRIVATE OBS::libobs velto-plugin-frame ${ARG_LIBS})
  add_dependencies(veltocast-run ${name})
  if(ARG_DATA)
    get_filename_component(data ${ARG_DATA} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    add_custom_target(${name}-data
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${data} ${VTO_RUN_PLUGIN_DATA_DIR}/${name}
      COMMENT "Copying the data of ${name} into the run folder")
    add_dependencies(${name} ${name}-data)
    set_property(GLOBAL APPEND PROPERTY VTO_PLUGIN_DATA "${name}=${data}")
  endif()
endfunction()
