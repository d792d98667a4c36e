#pragma once
// The about dialog: the logo, the running version and a button that asks
// for an update check. It decides nothing: the button accepts, and the
// caller runs the check; any other way out is Rejected.

#include <libwidgetkit/VTODialogView.h>

class QLabel;
class QPushButton;

class VTOAboutView : public VTODialogView {
	Q_OBJECT

public:
	explicit VTOAboutView(QWidget *parent = nullptr);
	~VTOAboutView() override;

public slots:
	void on_checkUpdateButton_clicked();

private:
	struct Form;
	Form *ui = nullptr;
};
