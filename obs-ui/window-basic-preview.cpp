#include "window-basic-preview.hpp"

OBSBasicPreview::OBSBasicPreview(QWidget *parent, Qt::WindowFlags flags) : OBSQTDisplay(parent, flags) {}

OBSBasicPreview::~OBSBasicPreview() = default;
