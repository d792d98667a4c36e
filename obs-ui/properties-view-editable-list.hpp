#pragma once
// The text dialog of the editable-list row: one entry, with a Browse button
// for lists that hold files.

#include <libwidgetkit/VTODialogView.h>

#include <QString>

class VTOLineEdit;

class EditableItemDialog : public VTODialogView {
	Q_OBJECT

public:
	EditableItemDialog(QWidget *parent, const QString &text, bool browse, const char *filter = nullptr,
			   const char *defaultPath = nullptr);

	QString GetText() const;
	VTOLineEdit *Edit() const { return edit; }

private slots:
	void BrowseForFile();

private:
	VTOLineEdit *edit;
	QString filter;
	QString defaultPath;
};
