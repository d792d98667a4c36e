#include "window-basic-status-bar.hpp"

OBSBasicStatusBar::OBSBasicStatusBar(QWidget *parent) : QStatusBar(parent) {}

OBSBasicStatusBar::~OBSBasicStatusBar() = default;
