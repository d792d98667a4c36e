#include "libwidgetkit/VTOUiApp.h"

VTOUiApp::VTOUiApp(int &argc, char **argv) : vto::Application<QApplication>(argc, argv) {}

VTOUiApp::~VTOUiApp() = default;
