#pragma once
// How the channel store and the channels strip meet the rest of the studio:
// the strip's creation, the front-end events that drive the store, the
// store's start-up, the version check before going live and the settings dialog.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

// The parent of the channel dialogs.
QWidget *getMainWindow();
// Once, from the main window's start-up work: false when the main frame has no place for the strip.
bool initChannelUI();
void onObsFrontendEvent(int event, void *data);
void onHostFrontendEvent(int event, const QList<QVariant> &params, void *data);
// Runs on the store's thread.
void initChannelsData();
// True when going live may continue.
bool checkPlatformVersionAndAlert(const QStringList &platforms, QWidget *parent);
void showChannelsSetting(int filterIndex);
void showChannelsSetting(const QString &platformName);
