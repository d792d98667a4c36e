/*
 * The argument's enumeration picks the direction of each conversion, since both directions share
 * one overloaded name.
 */
#pragma once
// Conversions between the message-box and dialog-box button enumerations.

#include <QDialogButtonBox>
#include <QMessageBox>

QDialogButtonBox::StandardButton vto_to_standard_button(QMessageBox::StandardButton button);
QMessageBox::StandardButton vto_to_standard_button(QDialogButtonBox::StandardButton button);
// Buttons joined with | form a flag set, which the single-button overloads don't accept.
QDialogButtonBox::StandardButtons vto_to_standard_buttons(QMessageBox::StandardButtons buttons);
QMessageBox::StandardButtons vto_to_standard_buttons(QDialogButtonBox::StandardButtons buttons);
