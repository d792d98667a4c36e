#pragma once
// Scrolls the horizontal mixer strips, which stack downwards.

#include <QScrollArea>

class VScrollArea : public QScrollArea {
	Q_OBJECT

public:
	explicit VScrollArea(QWidget *parent = nullptr);
	~VScrollArea() override;
};
