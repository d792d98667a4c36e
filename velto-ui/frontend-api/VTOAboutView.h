#pragma once
// The about dialog: the product's name, version and a line on what it is,
// with a button that asks for an update check. Modal; exec returns 1
// (accepted) when that button ended it.

#include <libwidgetkit/VTODialogView.h>

class QLabel;
class QPushButton;

// TODO(VTOAboutView): the full about dialog (its links, supporters and page)
class VTOAboutView : public VTODialogView {
	Q_OBJECT

public:
	explicit VTOAboutView(QWidget *parent = nullptr);
	~VTOAboutView() override;

	QPushButton *checkUpdateButton() const { return m_checkUpdate; }

private:
	QLabel *m_version = nullptr;
	QPushButton *m_checkUpdate = nullptr;
	QPushButton *m_close = nullptr;
};
