/*
 * Gives QRadioButton a type of its own and passes construction straight on.
 */
#include "libwidgetkit/VTORadioButton.h"

VTORadioButton::VTORadioButton(QWidget *parent) : QRadioButton(parent) {}

VTORadioButton::VTORadioButton(const QString &text, QWidget *parent) : QRadioButton(text, parent) {}

VTORadioButton::~VTORadioButton() = default;
