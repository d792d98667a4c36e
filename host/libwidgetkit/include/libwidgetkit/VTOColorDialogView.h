#pragma once
// The studio's colour picker: a modal QColorDialog. Tests answer it through
// a hook instead of the dialog.

#include <QColor>
#include <QColorDialog>
#include <QString>

#include <functional>

class QWidget;

class VTOColorDialogView {
public:
	using Answer = std::function<QColor(const QColor &initial, QWidget *parent, const QString &title,
					    QColorDialog::ColorDialogOptions options)>;

	// An invalid colour when the user cancels.
	static QColor getColor(const QColor &initial, QWidget *parent, const QString &title,
			       QColorDialog::ColorDialogOptions options = {});

	// Null restores the dialog.
	static void setAnswerForTests(Answer answer);
};
