#pragma once
// What the user is told when an output stops with an error: an alert over
// the main window while it is shown, a tray message while it is hidden (a
// stream's encoder error always alerts). Code 0 tells nothing.

#include <QString>

class QWidget;

void showRecordOutputError(QWidget *mainWindow, int code, const QString &lastError, QWidget *parent);
// Called for each stream output with its own code and text.
void showStreamOutputError(QWidget *mainWindow, int code, const QString &lastError, bool vertical, QWidget *parent);
void showReplayBufferError(QWidget *mainWindow, int code, const QString &lastError, QWidget *parent);
// The alert text of a stream stop, shown nowhere; empty for code 0.
QString streamStopErrorText(QWidget *mainWindow, int code, const QString &lastError);
