#pragma once
// What the channels area, the store and its state machines do to channels
// and to the main window: the add command, the rule that some platforms go
// live alone, and the checks and calls that start and stop the outputs.

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

// The object whose slots the output checks and calls reach by name (the
// main window); tests put a fake of their own in its place.
QObject *channel_commands_main_window();
void setChannelCommandsMainWindow(QObject *window);

void runCMD(const QString &cmd);
bool isExclusiveChannel(const QVariantMap &record);
bool isExclusiveChannel(const QString &uuid);
void deselectAllChannels();
void resolveExclusiveSelection(const QVariantMap &record);
QString getSelectedExclusiveChannel();
bool checkChannelsBeforeStreaming();

// Each runs the matching slot of the main window on its thread and waits
// for it; once the store is exiting they answer false without asking.
bool startStreamingCheck();
bool stopStreamingCheck();
bool startRecordCheck();
bool stopRecordCheck();
bool startStreaming();
bool stopStreaming();
bool startRecording();
bool stopRecording();

Qt::ConnectionType mainThreadConnectionType();
bool hasModalWindow();

// A channel message of the launcher sub-process: 3 refreshes the schedule
// lists, 4 opens a channel's live information with the chosen schedule.
// Dropped while a broadcast is live or changing, or a modal window is open.
void handleIpcChannelEvent(int type, const QJsonObject &msg);
void selectChannelSchedule(const QJsonObject &msg);
void showChannelLiveInfo(const QString &uuid);
// The live information of a service channel, the editor of an address channel.
void configureChannel(const QString &uuid);
void editRtmpChannel(const QString &uuid);
// Selecting one channel of a multi-channel account deselects its siblings
// and takes over their output side.
void activateSubChannel(const QString &uuid);
void showChannelShare(const QString &uuid);
