#include "libwidgetkit/VTOAlertView.h"

#include <host-api/alert-sink.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace {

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

QMessageBox::StandardButtons to_message_buttons(VTOAlertView::Buttons buttons)
{
	QMessageBox::StandardButtons result;
	for (const auto &[box_button, message_button] : k_button_map) {
		if (buttons.testFlag(box_button))
			result |= message_button;
	}
	return result;
}

QMessageBox::StandardButton to_message_button(VTOAlertView::Button button)
{
	for (const auto &[box_button, message_button] : k_button_map) {
		if (box_button == button)
			return message_button;
	}
	return QMessageBox::NoButton;
}

VTOAlertView::Button to_box_button(QMessageBox::StandardButton button)
{
	for (const auto &[box_button, message_button] : k_button_map) {
		if (message_button == button)
			return box_button;
	}
	return QDialogButtonBox::NoButton;
}

QMessageBox::Icon icon_for_kind(const QString &kind)
{
	if (kind == QLatin1String("question"))
		return QMessageBox::Question;
	if (kind == QLatin1String("warning"))
		return QMessageBox::Warning;
	if (kind == QLatin1String("critical"))
		return QMessageBox::Critical;
	return QMessageBox::Information;
}

} // namespace

VTOAlertView::Button VTOAlertView::show(const QString &kind, QWidget *parent, const QString &title,
					const QString &message, Buttons buttons, Button defaultButton,
					const std::optional<int> &timeoutMs, const QVariantMap &properties)
{
	vto::alerts::AlertRequest request;
	request.kind = kind;
	request.title = title;
	request.message = message;
	request.buttons = static_cast<int>(buttons.toInt());
	request.defaultButton = static_cast<int>(defaultButton);
	request.timeoutMs = timeoutMs;
	request.properties = properties;
	if (const std::optional<int> answered = vto::alerts::answer(request))
		return static_cast<Button>(*answered);

	// The standard buttons' labels come translated by Qt's own catalogue.
	QMessageBox box(icon_for_kind(kind), title, message, to_message_buttons(buttons), parent);
	if (defaultButton != QDialogButtonBox::NoButton)
		box.setDefaultButton(to_message_button(defaultButton));

	bool timed_out = false;
	if (timeoutMs) {
		QTimer::singleShot(std::max(0, *timeoutMs), &box, [&box, &timed_out]() {
			timed_out = true;
			// close() is refused by a box without an escape button.
			box.done(0);
		});
	}

	box.exec();
	if (timed_out)
		return defaultButton;
	return to_box_button(box.standardButton(box.clickedButton()));
}

VTOAlertView::Button VTOAlertView::information(QWidget *parent, const QString &title, const QString &message,
					       Buttons buttons, Button defaultButton,
					       const std::optional<int> &timeoutMs, const QVariantMap &properties)
{
	return show(QStringLiteral("information"), parent, title, message, buttons, defaultButton, timeoutMs,
		    properties);
}

VTOAlertView::Button VTOAlertView::question(QWidget *parent, const QString &title, const QString &message,
					    Buttons buttons, Button defaultButton,
					    const std::optional<int> &timeoutMs, const QVariantMap &properties)
{
	return show(QStringLiteral("question"), parent, title, message, buttons, defaultButton, timeoutMs,
		    properties);
}

VTOAlertView::Button VTOAlertView::warning(QWidget *parent, const QString &title, const QString &message,
					   Buttons buttons, Button defaultButton,
					   const std::optional<int> &timeoutMs, const QVariantMap &properties)
{
	return show(QStringLiteral("warning"), parent, title, message, buttons, defaultButton, timeoutMs,
		    properties);
}

VTOAlertView::Button VTOAlertView::critical(QWidget *parent, const QString &title, const QString &message,
					    Buttons buttons, Button defaultButton,
					    const std::optional<int> &timeoutMs, const QVariantMap &properties)
{
	return show(QStringLiteral("critical"), parent, title, message, buttons, defaultButton, timeoutMs,
		    properties);
}
