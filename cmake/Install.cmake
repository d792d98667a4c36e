# Installation: the run folder's layout below lib/veltocast/, so that every
# path the studio builds from its own folder (../../data/..., the module
# folders) stays as it is, with the data in share/veltocast/ and
# lib/veltocast/data a link to it:
#   bin/veltocast                       the launcher (local back end, studio)
#   lib/veltocast/bin/64bit/            the studio, its libraries and helpers
#   lib/veltocast/velto-plugins/64bit/  our libobs modules
#   share/veltocast/                    velto-studio, velto-plugins, velto-backend
set(VTO_INSTALL_LIB_DIR lib/veltocast)
set(VTO_INSTALL_DATA_DIR share/veltocast)
set(VTO_APP_ID org.veltocast.VeltoCast)

# Every program, library and module the build puts in the run folder, except
# what the tests put there (their benchmarks).
function(vto_collect_run_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(found)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(source ${target} SOURCE_DIR)
    if(source MATCHES "^${CMAKE_SOURCE_DIR}/tests(/|$)")
      continue()
    endif()
    if(type STREQUAL "EXECUTABLE")
      get_target_property(output ${target} RUNTIME_OUTPUT_DIRECTORY)
    elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      get_target_property(output ${target} LIBRARY_OUTPUT_DIRECTORY)
    else()
      continue()
    endif()
    if(output STREQUAL VTO_RUN_BIN_DIR OR output STREQUAL VTO_RUN_PLUGIN_BIN_DIR)
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    vto_collect_run_targets(${subdir} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(vto_install_product)
  vto_collect_run_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(output ${target} LIBRARY_OUTPUT_DIRECTORY)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "MODULE_LIBRARY" AND output STREQUAL VTO_RUN_PLUGIN_BIN_DIR)
      # A module finds our libraries in the program's folder.
      set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/../../bin/64bit")
      install(TARGETS ${target} LIBRARY DESTINATION ${VTO_INSTALL_LIB_DIR}/velto-plugins/64bit)
    else()
      set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
      install(TARGETS ${target} RUNTIME DESTINATION ${VTO_INSTALL_LIB_DIR}/bin/64bit
        LIBRARY DESTINATION ${VTO_INSTALL_LIB_DIR}/bin/64bit)
    endif()
  endforeach()
endfunction()

function(vto_install_data)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/velto-studio/ DESTINATION ${VTO_INSTALL_DATA_DIR}/velto-studio)
  # Generated at build time (backend/content).
  install(DIRECTORY ${VTO_RUN_DIR}/data/velto-backend/ DESTINATION ${VTO_INSTALL_DATA_DIR}/velto-backend)
  get_property(plugin_data GLOBAL PROPERTY VTO_PLUGIN_DATA)
  foreach(entry ${plugin_data})
    string(REPLACE "=" ";" pair ${entry})
    list(GET pair 0 name)
    list(GET pair 1 folder)
    install(DIRECTORY ${folder}/ DESTINATION ${VTO_INSTALL_DATA_DIR}/velto-plugins/${name})
  endforeach()
  # Files a module takes from elsewhere in the tree (the overlay's themes).
  get_property(plugin_files GLOBAL PROPERTY VTO_PLUGIN_DATA_FILES)
  foreach(entry ${plugin_files})
    string(REPLACE "=" ";" pair ${entry})
    list(GET pair 0 name)
    list(GET pair 1 file)
    install(FILES ${file} DESTINATION ${VTO_INSTALL_DATA_DIR}/velto-plugins/${name})
  endforeach()
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VTO_INSTALL_LIB_DIR}/data\")
    file(REMOVE_RECURSE \"\${link}\")
    file(CREATE_LINK ../../${VTO_INSTALL_DATA_DIR} \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link} -> ../../${VTO_INSTALL_DATA_DIR}\")")
  install(PROGRAMS ${CMAKE_SOURCE_DIR}/data/desktop/veltocast.sh DESTINATION bin RENAME veltocast)
endfunction()

# The desktop entry, AppStream data and the icon at the hicolor sizes,
# rendered from the studio's own mark.
function(vto_install_desktop)
  set(desktop ${CMAKE_SOURCE_DIR}/data/desktop)
  set(mark ${CMAKE_SOURCE_DIR}/obs-ui/resources/images/logo/app-mark.svg)
  install(FILES ${desktop}/${VTO_APP_ID}.desktop DESTINATION share/applications)
  configure_file(${desktop}/${VTO_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/package/${VTO_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/package/${VTO_APP_ID}.metainfo.xml DESTINATION share/metainfo)
  install(FILES ${mark} DESTINATION share/icons/hicolor/scalable/apps RENAME ${VTO_APP_ID}.svg)
  find_program(VTO_RSVG_CONVERT rsvg-convert)
  if(NOT VTO_RSVG_CONVERT)
    message(WARNING "rsvg-convert not found (scripts/setup installs librsvg2-bin): no PNG icons")
    return()
  endif()
  set(pngs)
  foreach(size 16 22 24 32 48 64 128 256 512)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${VTO_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${VTO_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${mark}
      DEPENDS ${mark} VERBATIM)
    list(APPEND pngs ${png})
    install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(vto-icons ALL DEPENDS ${pngs})
endfunction()

# What Debian's policy asks of every package: the copyright and a changelog.
function(vto_install_package_docs)
  set(changelog ${CMAKE_BINARY_DIR}/package/changelog)
  execute_process(COMMAND date -u -R -d ${VTO_RELEASE_DATE} OUTPUT_VARIABLE released
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  file(WRITE ${changelog} "veltocast (${PROJECT_VERSION}) stable; urgency=medium\n\n  * Release ${PROJECT_VERSION}.\n\n -- VeltoCast developers <dev@veltocast.org>  ${released}\n")
  install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/copyright DESTINATION share/doc/veltocast)
  install(CODE "
    set(doc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/doc/veltocast\")
    file(MAKE_DIRECTORY \"\${doc}\")
    execute_process(COMMAND gzip -9n -c ${changelog} OUTPUT_FILE \"\${doc}/changelog.gz\")
    set(man \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/man/man1\")
    file(MAKE_DIRECTORY \"\${man}\")
    execute_process(COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/data/desktop/veltocast.1 OUTPUT_FILE \"\${man}/veltocast.1.gz\")")
endfunction()

vto_install_product()
vto_install_package_docs()
vto_install_data()
vto_install_desktop()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltocast)
set(CPACK_PACKAGE_VENDOR "VeltoCast")
set(CPACK_PACKAGE_CONTACT "VeltoCast developers <dev@veltocast.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Live-broadcasting studio")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION "VeltoCast composes scenes from cameras, screens, pictures and\ntexts, mixes audio, and streams to several services at once or records,\nwith a vertical canvas beside the horizontal one. Its engine is libobs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://veltocast.org")
# The shared libraries the programs link, found by dpkg-shlibdeps; and what
# they load or start at run time by name: Debian's engine modules and their
# muxer helper (obs-studio), Qt WebEngine's page process, Qt's image formats,
# and the servers the local back end runs for a live on several channels
# (nginx with its RTMP module, the mosquitto broker).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "obs-studio (>= 29), libqt6webenginecore6-bin, libqt6svg6, qt6-image-formats-plugins, fonts-open-sans, nginx-light, libnginx-mod-rtmp, mosquitto")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, pulseaudio | pipewire-pulse")
include(CPack)
