/*
 * Shows modal alerts by handing each call to VTOAlertView together with translated button labels.
 * The message_box functions forward to the alert functions, which make the actual calls;
 * message_box_question also converts the button flags on the way in and the pressed button on the
 * way out. Nothing is kept between calls.
 */
#include "message-boxes.hpp"

#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOStandardButton.h>

#include <QObject>

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace {

VTOAlertView::ButtonMap ok_only()
{
	return {{QDialogButtonBox::Ok, QObject::tr("OK")}};
}

} // namespace

void alert_critical(QWidget *parent, const QString &title, const QString &text)
{
	VTOAlertView::critical(parent, title, text, ok_only(), QDialogButtonBox::Ok, std::nullopt, QVariantMap());
}

void alert_information(QWidget *parent, const QString &title, const QString &text)
{
	VTOAlertView::information(parent, title, text, ok_only(), QDialogButtonBox::Ok, std::nullopt, QVariantMap());
}

void alert_warning(QWidget *parent, const QString &title, const QString &text, bool richText)
{
	// The view is built by hand here because the text format has to be set between construction
	// and exec().
	VTOAlertView view(parent, VTOAlertView::IconWarning, title, text, QString(), ok_only(), QDialogButtonBox::Ok,
			  QVariantMap());
	if (richText)
		view.setTextFormat(Qt::RichText);
	view.exec();
}

// A button reaches the map only if it is both requested and listed in the table, so Yes | No gives
// two entries and Help alone gives an empty map. The default button is passed on without a check
// that the map holds it.
QDialogButtonBox::StandardButton alert_question_with_buttons(QWidget *parent, const QString &title, const QString &text,
							     QDialogButtonBox::StandardButtons buttons,
							     QDialogButtonBox::StandardButton defaultButton)
{
	// Buttons missing here (SaveAll, YesToAll, NoToAll, Help, RestoreDefaults)
	// are not offered.
	const std::pair<QDialogButtonBox::StandardButton, QString> labels[] = {
		{QDialogButtonBox::Open, QObject::tr("Open")},       {QDialogButtonBox::Save, QObject::tr("Save")},
		{QDialogButtonBox::Cancel, QObject::tr("Cancel")},   {QDialogButtonBox::Close, QObject::tr("Close")},
		{QDialogButtonBox::Discard, QObject::tr("Discard")}, {QDialogButtonBox::Apply, QObject::tr("Apply")},
		{QDialogButtonBox::Reset, QObject::tr("Reset")},     {QDialogButtonBox::Yes, QObject::tr("Yes")},
		{QDialogButtonBox::No, QObject::tr("No")},           {QDialogButtonBox::Abort, QObject::tr("Abort")},
		{QDialogButtonBox::Retry, QObject::tr("Retry")},     {QDialogButtonBox::Ignore, QObject::tr("Ignore")},
		{QDialogButtonBox::Ok, QObject::tr("OK")},
	};
	VTOAlertView::ButtonMap map;
	for (const auto &[button, label] : labels) {
		if (buttons.testFlag(button))
			map.insert(button, label);
	}
	return VTOAlertView::question(parent, title, text, map, defaultButton, std::nullopt, QVariantMap());
}

// Hands over the bare button flags, not a label map, so the labels of the table above play no part
// here. The view takes its parent after the texts in this form.
QDialogButtonBox::StandardButton alert_question(QWidget *parent, const QString &title, const QString &first,
						const QString &second, QDialogButtonBox::StandardButtons buttons,
						QDialogButtonBox::StandardButton defaultButton)
{
	return VTOAlertView::question(title, first, second, parent, buttons, defaultButton, std::nullopt,
				      QVariantMap());
}

void alert_error_formatted(QWidget *parent, const char *format, ...)
{
	char text[8192];
	va_list args;
	va_start(args, format);
	// The write is bounded and always terminated: text beyond 8191 bytes is cut off. As format is
	// a printf format, a literal percent sign in it must be doubled.
	std::vsnprintf(text, sizeof(text), format, args);
	va_end(args);
	alert_critical(parent, QStringLiteral("Error"), QString::fromUtf8(text));
}

void message_box_critical(QWidget *parent, const QString &title, const QString &text)
{
	alert_critical(parent, title, text);
}

void message_box_information(QWidget *parent, const QString &title, const QString &text)
{
	alert_information(parent, title, text);
}

void message_box_warning(QWidget *parent, const QString &title, const QString &text, bool richText)
{
	alert_warning(parent, title, text, richText);
}

QMessageBox::StandardButton message_box_question(QWidget *parent, const QString &title, const QString &text,
						 QMessageBox::StandardButtons buttons,
						 QMessageBox::StandardButton defaultButton)
{
	const QDialogButtonBox::StandardButton pressed = alert_question_with_buttons(
		parent, title, text, vto_to_standard_buttons(buttons), vto_to_standard_button(defaultButton));
	return vto_to_standard_button(pressed);
}
