#pragma once
// A small frameless tip pointing at a widget, with links in its text.

#include <QFrame>
#include <QPointer>

class QLabel;

class bubbletips : public QFrame {
	Q_OBJECT
public:
	bubbletips(const QString &text, int arrowX, QWidget *parent);

	// The tip follows this widget: it closes when the widget hides or moves away.
	void setWatchedWidget(QWidget *widget);
	QString text() const;

signals:
	void clickTextLink(const QString &link);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void paintEvent(QPaintEvent *event) override;

private:
	QLabel *label = nullptr;
	int arrowX = 0;
	QPointer<QWidget> watched;
};

namespace BubbleTips {

enum TipsType { Normal = 0, Mixer = 1 };
constexpr int k_no_timeout = -1;

// Null, showing nothing, when the anchor is not visible on screen. Otherwise a
// tip whose bottom-left corner is at the anchor's point offset, closed after
// durationMs unless that is k_no_timeout.
bubbletips *popTip(QWidget *anchor, QPoint offset, const QString &text, int arrowX, int durationMs, TipsType type);

} // namespace BubbleTips
