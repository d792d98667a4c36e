#pragma once
// The add tile at the head of the user's own list: its icon follows the
// pointer (enter, leave, press).

#include <QPushButton>

class QLabel;
class QVBoxLayout;

class VTOMotionAddButton : public QPushButton {
	Q_OBJECT

public:
	explicit VTOMotionAddButton(QWidget *parent = nullptr);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	QVBoxLayout *verticalLayout_ = nullptr;
	QLabel *addLabel_ = nullptr;
};
