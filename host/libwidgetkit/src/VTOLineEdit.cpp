/*
 * Gives QLineEdit a type of its own and passes construction straight on.
 */
#include "libwidgetkit/VTOLineEdit.h"

VTOLineEdit::VTOLineEdit(QWidget *parent) : QLineEdit(parent) {}

VTOLineEdit::VTOLineEdit(const QString &text, QWidget *parent) : QLineEdit(text, parent) {}

VTOLineEdit::~VTOLineEdit() = default;
