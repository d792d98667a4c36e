#pragma once

#include <QDialogButtonBox>

// The studio's button row: centred buttons by default, OK-style buttons
// first whatever the desktop's convention.
class VTODialogButtonBox : public QDialogButtonBox {
	Q_OBJECT

public:
	explicit VTODialogButtonBox(QWidget *parent = nullptr);
	explicit VTODialogButtonBox(StandardButtons buttons, QWidget *parent = nullptr);
	~VTODialogButtonBox() override;
};
