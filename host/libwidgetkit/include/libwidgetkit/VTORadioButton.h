#pragma once

#include <QRadioButton>

// The studio's radio button; its looks come from the style sheets.
class VTORadioButton : public QRadioButton {
	Q_OBJECT

public:
	explicit VTORadioButton(QWidget *parent = nullptr);
	explicit VTORadioButton(const QString &text, QWidget *parent = nullptr);
	~VTORadioButton() override;
};
