#pragma once
// The studio's font picker: a modal QFontDialog. Tests answer it through a
// hook instead of the dialog.

#include <QFont>
#include <QFontDialog>
#include <QString>

#include <functional>

class QWidget;

class VTOFontDialogView {
public:
	// Sets *ok to whether the user accepted; the answer's font when so.
	using Answer = std::function<QFont(bool *ok, const QFont &initial, QWidget *parent, const QString &title,
					   QFontDialog::FontDialogOptions options)>;

	static QFont getFont(bool *ok, const QFont &initial, QWidget *parent, const QString &title,
			     QFontDialog::FontDialogOptions options = {});

	// Null restores the dialog.
	static void setAnswerForTests(Answer answer);
};
