/*
 * Converts dialog button values between QDialogButtonBox and QMessageBox, one at a time or as sets
 * of flags. All four functions walk the same table, so a pair added there works in both
 * directions.
 */
#include "libwidgetkit/VTOStandardButton.h"

#include <utility>

namespace {

// Spelled out rather than cast: the two enumerations only happen to agree.
constexpr std::pair<QDialogButtonBox::StandardButton, QMessageBox::StandardButton> k_button_map[] = {
	{QDialogButtonBox::Ok, QMessageBox::Ok},
	{QDialogButtonBox::Save, QMessageBox::Save},
	{QDialogButtonBox::SaveAll, QMessageBox::SaveAll},
	{QDialogButtonBox::Open, QMessageBox::Open},
	{QDialogButtonBox::Yes, QMessageBox::Yes},
	{QDialogButtonBox::YesToAll, QMessageBox::YesToAll},
	{QDialogButtonBox::No, QMessageBox::No},
	{QDialogButtonBox::NoToAll, QMessageBox::NoToAll},
	{QDialogButtonBox::Abort, QMessageBox::Abort},
	{QDialogButtonBox::Retry, QMessageBox::Retry},
	{QDialogButtonBox::Ignore, QMessageBox::Ignore},
	{QDialogButtonBox::Close, QMessageBox::Close},
	{QDialogButtonBox::Cancel, QMessageBox::Cancel},
	{QDialogButtonBox::Discard, QMessageBox::Discard},
	{QDialogButtonBox::Help, QMessageBox::Help},
	{QDialogButtonBox::Apply, QMessageBox::Apply},
	{QDialogButtonBox::Reset, QMessageBox::Reset},
	{QDialogButtonBox::RestoreDefaults, QMessageBox::RestoreDefaults},
};

} // namespace

// Searches the table by its second column. A value without a pair gives NoButton, so a caller who
// needs to tell the two apart has to check the input first.
QDialogButtonBox::StandardButton vto_to_standard_button(QMessageBox::StandardButton button)
{
	for (const auto &[box_button, message_button] : k_button_map) {
		if (message_button == button)
			return box_button;
	}
	return QDialogButtonBox::NoButton;
}

QMessageBox::StandardButton vto_to_standard_button(QDialogButtonBox::StandardButton button)
{
	for (const auto &[box_button, message_button] : k_button_map) {
		if (box_button == button)
			return message_button;
	}
	return QMessageBox::NoButton;
}

// Tests each pair against the flags and collects the partners, so Ok with Cancel gives Ok with
// Cancel in the other type. Flags without a pair drop out silently, and an empty set stays empty.
QDialogButtonBox::StandardButtons vto_to_standard_buttons(QMessageBox::StandardButtons buttons)
{
	QDialogButtonBox::StandardButtons result;
	for (const auto &[box_button, message_button] : k_button_map) {
		if (buttons.testFlag(message_button))
			result |= box_button;
	}
	return result;
}

QMessageBox::StandardButtons vto_to_standard_buttons(QDialogButtonBox::StandardButtons buttons)
{
	QMessageBox::StandardButtons result;
	for (const auto &[box_button, message_button] : k_button_map) {
		if (buttons.testFlag(box_button))
			result |= message_button;
	}
	return result;
}
