#pragma once
// The game-tag field of the Facebook live-information dialog: a line edit
// with a clear button and a search icon inside its right end. It does not
// search; it announces every edit and the dialog runs the search.

#include <libwidgetkit/VTOLineEdit.h>

#include <QString>

#include <memory>

class QFocusEvent;

namespace Ui {
class VTOFacebookGameLineEdit;
}

class VTOFacebookGameLineEdit : public VTOLineEdit {
	Q_OBJECT

public:
	explicit VTOFacebookGameLineEdit(QWidget *parent = nullptr);
	~VTOFacebookGameLineEdit() override;

signals:
	// After every change that leaves text, typed or set by code.
	void searchKeyword(QString keyword);
	// After every change that leaves the field empty.
	void clearText();

protected:
	void focusInEvent(QFocusEvent *event) override;
	void focusOutEvent(QFocusEvent *event) override;

private:
	std::unique_ptr<Ui::VTOFacebookGameLineEdit> ui;
};
