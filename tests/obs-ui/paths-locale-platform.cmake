# Configuration paths, user folders, locale and the platform helpers.
vto_add_test(obsui_paths_tests
  SOURCES config-paths-test.cpp user-dirs-test.cpp install-tree.cpp install-tree.hpp
  LIBS veltocast-frontend)
vto_add_test(obsui_locale_tests
  SOURCES locale-test.cpp obs-app-test.cpp shipped-locale-test.cpp install-tree.cpp install-tree.hpp
  LIBS veltocast-frontend)
vto_add_test(obsui_platform_helpers_tests
  # Isolated: the notices are said once a process, the first time.
  ISOLATED "Windows.UnsupportedFeaturesAreNoOpsLoggedOnce"
  SOURCES platform-helpers-test.cpp install-tree.cpp install-tree.hpp
  LIBS veltocast-frontend Qt6::Test)
