#pragma once
// How the channel store and the channels strip meet the rest of the studio:
// the strip's creation, the front-end events that drive the store, the
// store's start-up, the version check before going live and the settings dialog.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QObject;
class QWidget;

// The parent of the channel dialogs.
QWidget *getMainWindow();
// Once, from the main window's start-up work: false when the main frame has no place for the strip.
bool initChannelUI();
// The launcher sub-process's channel messages reach the channel commands.
void registerLauncherMessageHandler();
// Once per process, before the launch switches start any output: the store
// takes its live and record states from the outputs' front-end events, and
// the studio's exit ends it. The strip's start-up does it too.
void followOutputEvents();
// Tests that make a main window without its start-up work: the store takes
// its live and record states from the outputs' front-end events while
// context lives (the exit event is not passed on).
void followOutputEventsWhile(QObject *context);
void onObsFrontendEvent(int event, void *data);
void onHostFrontendEvent(int event, const QList<QVariant> &params, void *data);
// Runs on the store's thread.
void initChannelsData();
// True when going live may continue.
bool checkPlatformVersionAndAlert(const QStringList &platforms, QWidget *parent);
void showChannelsSetting(int filterIndex);
void showChannelsSetting(const QString &platformName);
