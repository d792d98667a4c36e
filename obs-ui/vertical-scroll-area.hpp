#pragma once
// Scrolls content that stacks downwards (the horizontal mixer strips, the
// add-source columns): the content never grows wider than the area.

#include <QScrollArea>

class VScrollArea : public QScrollArea {
	Q_OBJECT

public:
	explicit VScrollArea(QWidget *parent = nullptr);
	~VScrollArea() override;

protected:
	void resizeEvent(QResizeEvent *event) override;
};
