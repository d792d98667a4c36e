#pragma once
// Tells when a widget is hidden, whoever hides it (a menu closing itself, a
// popup dismissed by a click elsewhere).

#include <QObject>

class QWidget;

class VTOHideWatcher : public QObject {
	Q_OBJECT

public:
	// Watches widget for as long as both live; parented to the widget.
	explicit VTOHideWatcher(QWidget *widget);
	~VTOHideWatcher() override;

signals:
	void signalHide();

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
};
