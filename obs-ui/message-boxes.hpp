/*
 * Offers the same alerts in two families: the message_box functions use QMessageBox's button
 * types, the alert functions QDialogButtonBox's, and the first forward to the second.
 */
#pragma once
// Simple modal alerts over the host alert view, with translated button labels.

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QString>

class QWidget;

void message_box_critical(QWidget *parent, const QString &title, const QString &text);
void message_box_information(QWidget *parent, const QString &title, const QString &text);
void message_box_warning(QWidget *parent, const QString &title, const QString &text, bool richText = false);
// Left to its defaults it offers Yes and No and passes NoButton as the default button.
QMessageBox::StandardButton message_box_question(QWidget *parent, const QString &title, const QString &text,
						 QMessageBox::StandardButtons buttons = QMessageBox::Yes |
											QMessageBox::No,
						 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// Takes a printf format and matching arguments, under the fixed title "Error".
void alert_error_formatted(QWidget *parent, const char *format, ...);
void alert_critical(QWidget *parent, const QString &title, const QString &text);
void alert_information(QWidget *parent, const QString &title, const QString &text);
void alert_warning(QWidget *parent, const QString &title, const QString &text, bool richText = false);
// Labels come from a fixed table; a requested button that is not in it is dropped.
QDialogButtonBox::StandardButton alert_question_with_buttons(QWidget *parent, const QString &title, const QString &text,
							     QDialogButtonBox::StandardButtons buttons,
							     QDialogButtonBox::StandardButton defaultButton);
// Takes two texts, and passes the buttons on without labels.
QDialogButtonBox::StandardButton alert_question(QWidget *parent, const QString &title, const QString &first,
						const QString &second, QDialogButtonBox::StandardButtons buttons,
						QDialogButtonBox::StandardButton defaultButton);
