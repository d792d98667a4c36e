#pragma once
// A scroll area that only scrolls downwards: the mixer strips and the
// add-source dialog's columns.

#include <QScrollArea>

class VScrollArea : public QScrollArea {
	Q_OBJECT

public:
	explicit VScrollArea(QWidget *parent = nullptr);
	~VScrollArea() override;

protected:
	// The content never grows wider than the area, so nothing hides
	// behind the missing horizontal bar.
	void resizeEvent(QResizeEvent *event) override;
};
