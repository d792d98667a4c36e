# Modules loaded one at a time after start-up (the laboratory's plug-ins).
target_sources(libobs-vto PRIVATE src/load-plugin.cpp include/libobs-vto/load-plugin.h)
