#pragma once

#include "libwidgetkit/VTOToplevelView.h"

#include <QDialog>

// How a dialog view opens, for callers that set it up in one go.
struct DialogInfo {
	QString title;
	QSize size;          // initial size; invalid keeps the form's size
	bool frameless = false;
	bool resizable = true;
	bool moveInContent = false;
	bool hasHelpButton = false;
	QString helpToolTip;
	bool hasMinButton = false;
	bool hasMaxResButton = false;
	Qt::WindowFlags flags;
};

// The studio's dialog base: subclasses build their form in content().
class VTODialogView : public VTOToplevelView<QDialog> {
	Q_OBJECT

public:
	explicit VTODialogView(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
	explicit VTODialogView(const DialogInfo &info, QWidget *parent = nullptr);
	~VTODialogView() override;

	// Counted as a modal loop while it runs, so a closing main frame can end it.
	int exec() override;

signals:
	void resizing(const QSize &size);
	void helpClicked();

protected:
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;
	void closeEvent(QCloseEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
	bool eventFilter(QObject *watched, QEvent *event) override;
};
