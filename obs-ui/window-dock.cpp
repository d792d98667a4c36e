#include "window-dock.hpp"

OBSDock::OBSDock(QWidget *parent) : VTODock(parent) {}

OBSDock::~OBSDock() = default;
