#pragma once
// Scrolls the vertical mixer strips, which line up sideways.

#include <QScrollArea>

class HScrollArea : public QScrollArea {
	Q_OBJECT

public:
	explicit HScrollArea(QWidget *parent = nullptr);
	~HScrollArea() override;
};
