#pragma once
// The studio's colour picker, a QColorDialog: asked in one call (getColor),
// or as a dialog object whose signals follow the user's choice. Tests answer
// the call through a hook, and play the user of a dialog object through
// another, instead of showing the dialog.

#include <QColor>
#include <QColorDialog>
#include <QString>

#include <functional>

class QWidget;

class VTOColorDialogView : public QColorDialog {
	Q_OBJECT

public:
	using Answer = std::function<QColor(const QColor &initial, QWidget *parent, const QString &title,
					    QColorDialog::ColorDialogOptions options)>;
	// Plays the user of a dialog object being run: setCurrentColor, accept,
	// reject. A dialog the hook leaves open is rejected.
	using Player = std::function<void(VTOColorDialogView *dialog)>;

	explicit VTOColorDialogView(QWidget *parent = nullptr);

	// Modal; deletes the dialog on return when Qt::WA_DeleteOnClose is set.
	int exec() override;

	// An invalid colour when the user cancels.
	static QColor getColor(const QColor &initial, QWidget *parent, const QString &title,
			       QColorDialog::ColorDialogOptions options = {});

	// Null restores the dialog.
	static void setAnswerForTests(Answer answer);
	static void setPlayerForTests(Player player);
};
