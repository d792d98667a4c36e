# Unity batches for the product's libraries and programs (VTO_UNITY_BUILD):
# each file parses the same project headers and instantiates the same
# templates again, so a target's files compile a batch at a time. On in
# every build type, so a green CI means the default build builds too.
#
# CMake's own unity files include their sources by absolute path, which a
# clone in another folder never finds in the compiler cache. These batches
# name each file by its path below the source root, found through a quote
# include folder (not a system one, whose files give no warnings; no quoted
# include of the tree names a file there): its __FILE__ reads as it does in
# a compile of the file alone, and ccache makes the folder relative to the
# clone. The files stay sources of the target, marked header-only, so that
# moc still sees them.
#
# Nearly every file names its journal module k_module, in its anonymous
# namespace, and no header uses the name: in a batch each file's gets a name
# of its own, the same token renamed in that file alone. A target's property
# VTO_UNITY_FILE_NAMES adds names its files keep to themselves in the same
# way; a name goes there only if no header of the tree or the system
# headers the files include after the precompiled ones uses it.
set(VTO_UNITY_FILE_NAMES k_module g_mutex g_callbacks kMaxDepth)
set(VTO_UNITY_BATCH_SIZE 16 CACHE STRING "Product files a unity batch")

# A file including Xlib's headers compiles alone: their macros (None, Bool,
# Status, KeyPress) would change what the files after it in a batch mean.
function(vto_product_unity_uses_x11 file result)
  file(STRINGS ${file} x11 REGEX "^#[ \t]*include[ \t]*<(X11|xcb)/" LIMIT_COUNT 1)
  if(x11)
    set(${result} ON PARENT_SCOPE)
  else()
    set(${result} OFF PARENT_SCOPE)
  endif()
endfunction()

function(vto_product_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(names ${target} VTO_UNITY_FILE_NAMES)
  if(NOT names)
    set(names)
  endif()
  list(APPEND names ${VTO_UNITY_FILE_NAMES})
  set(dir ${CMAKE_BINARY_DIR}/unity/${target})
  set(files)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.(cpp|cc)$")
      continue()
    endif()
    get_filename_component(file ${source} ABSOLUTE BASE_DIR ${source_dir})
    # Generated files (moc, resources) and files outside the tree.
    file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${file})
    if(path MATCHES "^\\.\\./" OR file MATCHES "^${CMAKE_BINARY_DIR}/")
      continue()
    endif()
    vto_product_unity_uses_x11(${file} x11)
    if(NOT x11)
      list(APPEND files ${path})
    endif()
  endforeach()
  # A batch of one saves nothing.
  list(LENGTH files total)
  if(total LESS 2)
    return()
  endif()
  set(content)
  set(count 0)
  set(index 0)
  set(batches)
  foreach(path ${files})
    set(file ${CMAKE_SOURCE_DIR}/${path})
    set_source_files_properties(${file} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    set(renamed)
    foreach(name ${names})
      file(STRINGS ${file} uses REGEX "(^|[^A-Za-z0-9_])${name}([^A-Za-z0-9_]|$)" LIMIT_COUNT 1)
      if(uses)
        list(APPEND renamed ${name})
        string(APPEND content "#define ${name} ${name}_${count}\n")
      endif()
    endforeach()
    string(APPEND content "#include \"${path}\"\n")
    foreach(name ${renamed})
      string(APPEND content "#undef ${name}\n")
    endforeach()
    math(EXPR count "${count} + 1")
    if(count EQUAL VTO_UNITY_BATCH_SIZE)
      file(CONFIGURE OUTPUT ${dir}/batch-${index}.cxx CONTENT "${content}")
      list(APPEND batches ${dir}/batch-${index}.cxx)
      math(EXPR index "${index} + 1")
      set(content)
      set(count 0)
    endif()
  endforeach()
  if(count GREATER 0)
    file(CONFIGURE OUTPUT ${dir}/batch-${index}.cxx CONTENT "${content}")
    list(APPEND batches ${dir}/batch-${index}.cxx)
  endif()
  if(batches)
    target_sources(${target} PRIVATE ${batches})
    set_source_files_properties(${batches} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOGEN ON
      COMPILE_OPTIONS "-iquote;${CMAKE_SOURCE_DIR}")
  endif()
endfunction()

# Every target of the folders given and those below them, once all their
# sources are in.
function(vto_finish_product_unity)
  foreach(dir ${ARGN})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        vto_product_unity_batches(${target})
      endif()
    endforeach()
    get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    vto_finish_product_unity(${folders})
  endforeach()
endfunction()
