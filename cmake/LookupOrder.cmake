# The dynamic loader looks every symbol up library by library, in load
# order, and most of Debian's libraries bind all their calls when loaded, so a
# program linking the front end makes some 45,000 lookups before main and
# 20,000 more while its modules load. With the libraries those lookups end in
# listed first they end after a few steps instead of after dozens: the front
# end reached main 11 ms sooner and its first show about 25 ms sooner.
# Ordered by how many lookups end in each (LD_DEBUG=bindings, a fresh start up
# to its first preview frame); our own are named by target. Only the order
# changes: each is loaded anyway, and one that is not installed is left out.
set(VTO_LOOKUP_ORDER
  libc.so.6 libQt6Core.so.6 libQt6Gui.so.6 veltocast-base veltocast-frontend libcrypto.so.3 libstdc++.so.6
  libQt6Widgets.so.6 libsrt-gnutls.so.1.5 libglib-2.0.so.0 libicuuc.so.72
  libavutil.so.57 libm.so.6 libgnutls.so.30 libmbedcrypto.so.7 libgio-2.0.so.0
  libnettle.so.8 libobs.so.0 libdbus-1.so.3 libX11.so.6 libcodec2.so.1.0
  libunistring.so.2 libharfbuzz.so.0 libgobject-2.0.so.0 libpango-1.0.so.0
  libxml2.so.2 libQt6Network.so.6 libcairo.so.2 libpulse.so.0
  libldap-2.5.so.0 libQt6DBus.so.6 libpng16.so.16 libxcb.so.1
  libfreetype.so.6 liblcms2.so.2 libhogweed.so.6 libzvbi.so.0 libmount.so.1
  libicui18n.so.72 libssl.so.3 libsystemd.so.0)

# A program's own list is loaded first, a library's after its program's: the
# front end's order serves every program linking it, a program's own serves it
# best. A target of ours counts once it is made: the base, made before the
# studio library above it, never names that one.
function(vto_link_in_lookup_order target)
  set(files)
  foreach(name IN LISTS VTO_LOOKUP_ORDER)
    if(TARGET ${name})
      if(NOT name STREQUAL target)
        list(APPEND files "$<TARGET_LINKER_FILE:${name}>")
      endif()
      continue()
    elseif(NOT name MATCHES "\\.so")
      continue()
    endif()
    find_library(path NAMES ${name} NO_CACHE)
    if(path)
      list(APPEND files "${path}")
    endif()
    unset(path)
  endforeach()
  if(files)
    target_link_options(${target} PRIVATE LINKER:--push-state,--no-as-needed ${files} LINKER:--pop-state)
  endif()
endfunction()
