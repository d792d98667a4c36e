/*
 * A plain widget that adds no content or behaviour yet.
 */
#include "VTOChatDialog.h"

VTOChatDialog::VTOChatDialog(QWidget *parent) : QWidget(parent) {}

VTOChatDialog::~VTOChatDialog() = default;
