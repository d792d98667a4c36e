#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QTimer;

// A "what's new" bubble pointing at one widget. It sits on the side of its
// target that keeps it inside a reference widget and follows the target's
// moves, resizes and visibility.
class VTOGuideTipsFrame : public QFrame {
	Q_OBJECT

public:
	enum WatchType { WidgetType = 0, ButtonType = 1, DockType = 2, InnerDock = 3 };
	Q_ENUM(WatchType)

	explicit VTOGuideTipsFrame(QWidget *parent = nullptr);
	~VTOGuideTipsFrame() override;

	void setAlignWidget(QWidget *widget);
	void setReferenceWidget(QWidget *widget);
	void setTriangleColor(const QColor &color) { triangleColor = color; }
	void addListenedWidgets(const QList<QPointer<QWidget>> &widgets);
	void setWatchType(int type) { watchType = type; }
	void setText(const QString &text);

	void showTip();
	void updateDirection();
	int calcDirection();
	void setDirection(int value);
	bool isLeftDockTarget() const;
	void updateLayout();
	void placeTip();
	void keepOffFloatingChat();
	void adjustTipSize();
	void drawTriangle();
	void maskClearPixels();

	int getDirection() const { return direction; }
	int getAngle() const { return angle; }
	bool getNearEdge() const { return nearEdge; }
	bool getIsFloat() const { return isFloat; }
	QString getText() const { return text; }

	// The target lies inside the visible part of its nearest scroll area
	// (true without one); a missing target is not visible.
	static bool isVisibleInScrollArea(QWidget *target);

public slots:
	void updateUI();
	void setIsFloat(bool value) { isFloat = value; }
	void onDockStateChanged(bool floating);

signals:
	void needToUpdate();

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void addListenedObject(QObject *object);
	void startPlaceTimer();

	QGridLayout *gridLayout = nullptr;
	QFrame *triangleFrame = nullptr;
	QHBoxLayout *triaLayout = nullptr;
	QLabel *triangleLabel = nullptr;
	QFrame *contentFrame = nullptr;
	QLabel *icon = nullptr;
	QLabel *textLabel = nullptr;

	int direction = 0;
	int angle = 0;
	bool isFloat = false;
	bool nearEdge = false;
	QPointer<QWidget> alignWidget;
	int watchType = 1;
	QList<QObject *> listenedObjects;
	QPointer<QWidget> referenceWidget;
	int tipMargin = 10;
	QColor triangleColor{QStringLiteral("#666666")};
	QTimer *placeTimer = nullptr;
	QString text;
};
