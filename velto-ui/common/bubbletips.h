#pragma once
// A small frameless tip pointing at a spot of a widget. It follows the widget
// and its window, and closes itself: after its time-out, on its close button,
// on a link, on a press on its close trigger, or when a dock around the
// widget floats or docks. Closing deletes it. While another window of the
// studio covers its place it stays hidden.

#include <QBasicTimer>
#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QSet>

namespace Ui {
class bubbletips;
}

class bubbletips : public QFrame {
	Q_OBJECT
public:
	// timeoutMs -1: no automatic close.
	bubbletips(QWidget *target, const QString &text, int arrowX, int timeoutMs);
	~bubbletips() override;

	// offset is in the target's coordinates; the arrow's tip sits there.
	void moveTo(const QPoint &offset);
	// A left-button press on object, or on a widget inside it, closes the tip.
	void setCloseTrigger(QObject *object);
	QString text() const;

signals:
	void clickTextLink(const QString &link);

public slots:
	void onLinkActivated(const QString &link);
	void on_bubbleCloseButton_clicked();
	void onTopLevelChanged(bool topLevel);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void paintEvent(QPaintEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void timerEvent(QTimerEvent *event) override;

private:
	bool pressedOnTrigger(QObject *object) const;
	bool coveredByAnotherWindow() const;
	void showUnlessCovered();
	void placeAt(const QPoint &global);
	void placeAtOffset();
	void updateSize();
	void watchAncestors();

	Ui::bubbletips *ui = nullptr;
	QPixmap arrow;
	QPointer<QWidget> target;
	int timeout = -1;
	int arrowX = 0;
	QBasicTimer closeTimer;
	QPoint offset;
	QSet<QObject *> watched;
	QPointer<QObject> closeTrigger;
	// Placed and meant to show; hidden only while another window covers it.
	bool wanted = false;
	bool timerStarted = false;
};

// Null, showing nothing, when target is null or not on screen; otherwise the
// tip, shown with its arrow at the target's point offset.
bubbletips *showBubbleTips(QWidget *target, const QPoint &offset, const QString &text, int arrowX, int timeoutMs);
