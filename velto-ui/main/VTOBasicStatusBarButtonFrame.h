#pragma once
// A frame of labels that acts as a button, and the status bar's drop-state dot.

#include <QColor>
#include <QFrame>

class VTOBasicStatusBarButtonFrame : public QFrame {
	Q_OBJECT
public:
	explicit VTOBasicStatusBarButtonFrame(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

signals:
	void clicked();

protected:
	void enterEvent(QEnterEvent *event) override;
	void leaveEvent(QEvent *event) override;
	void mousePressEvent(QMouseEvent *event) override;
	void mouseMoveEvent(QMouseEvent *event) override;
	void mouseReleaseEvent(QMouseEvent *event) override;

private:
	void setState(const char *state);
	bool containsCursor(const QPointF &global) const;

	bool pressed = false;
};

class VTOBasicStatusBarFrameDropState : public QFrame {
	Q_OBJECT
	Q_PROPERTY(QColor stateColor READ stateColor WRITE setStateColor)
public:
	explicit VTOBasicStatusBarFrameDropState(QWidget *parent = nullptr);

	QColor stateColor() const { return colour; }
	void setStateColor(const QColor &colour);

	// The colour of a congestion level: green when clear, red when full.
	static QColor congestionColour(float congestion);
	// While the stream reconnects the dot says so, whatever colour is set.
	void setReconnecting(bool on);
	bool isReconnecting() const { return reconnecting; }
	static QColor reconnectingColour();

protected:
	void paintEvent(QPaintEvent *event) override;

private:
	QColor colour{1, 203, 6, 255};
	bool reconnecting = false;
};
