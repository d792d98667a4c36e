/*
 * Gives QLabel a type of its own and passes construction straight on.
 */
#include "libwidgetkit/VTOFormLabel.h"

VTOFormLabel::VTOFormLabel(QWidget *parent) : QLabel(parent) {}

VTOFormLabel::VTOFormLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

VTOFormLabel::~VTOFormLabel() = default;
