#pragma once
// The add tile at the head of the user's own list.

#include <QPushButton>

class VTOMotionAddButton : public QPushButton {
	Q_OBJECT

public:
	explicit VTOMotionAddButton(QWidget *parent = nullptr);
};
