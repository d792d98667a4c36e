#pragma once
// Steps the "status" property (1 to 8) of a loading overlay's button so that
// its style sheet shows the next spinner frame.

#include <QObject>
#include <QPointer>

class QPushButton;
class QString;
class QTimerEvent;
class QWidget;

class VTOLoadingEvent : public QObject {
	Q_OBJECT
public:
	using QObject::QObject;
	~VTOLoadingEvent() override;

	// A running timer keeps running; only the target changes.
	void startLoadingTimer(QObject *target, int intervalMs);
	void stopLoadingTimer();
	bool isLoading() const { return timerId != 0; }

signals:
	void startLoading();
	void stopLoading();

public slots:
	void handleVTOLoadingEvent();

protected:
	void timerEvent(QTimerEvent *event) override;

private:
	int timerId = 0;
	int step = 0;
	QPointer<QObject> target;
};

// Lays out a loading overlay: the spinner button above the wrapped tip,
// centred; the caller starts its loading event on the button returned.
QPushButton *fill_loading_overlay(QWidget *overlay, const QString &tips);
