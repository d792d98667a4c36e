#pragma once
// Holds back closes of the main frame while its window starts up. The start-up
// runs nested event loops (the login window, the collection load), and a
// close they let through (a termination signal, a close button) would take the
// window away while its start-up is still on the stack. A close asked for
// meanwhile is asked again, queued, when the holder goes.

#include <QObject>
#include <QPointer>
#include <QWidget>

class FrameCloseDeferral : public QObject {
public:
	explicit FrameCloseDeferral(QWidget *frame);
	~FrameCloseDeferral() override;

	bool closeRequested() const { return requested; }

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	QPointer<QWidget> frame;
	bool requested = false;
};
