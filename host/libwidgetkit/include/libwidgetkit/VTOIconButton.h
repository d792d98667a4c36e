#pragma once
// A push button drawn only by its style sheet's images (the side bar's
// feature buttons): no text, no frame of its own.

#include <QPushButton>

class VTOIconButton : public QPushButton {
	Q_OBJECT

public:
	explicit VTOIconButton(QWidget *parent = nullptr);
	~VTOIconButton() override;
};
