#pragma once
// What the controller's front-end event handlers read and send: state
// names for the host, chat-capable platforms, source probes and the
// messages for the studio's web pages.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Names of the channel store's live and record states; empty out of range.
QString stream_state_name(int state);
QString record_state_name(int state);

// Fixed names of the active chat-capable platforms, in channel display order.
QStringList chatPlatformNames();
int chatPlatformCount();
bool hasChatPlatform();

bool hasChatSource();
bool hasMonitoredAudioSource();

// The chat pages' settings: {"type": "setting", "data": {...}} as indented
// JSON. It carries the session cookie: only the studio's own pages get it.
QByteArray chat_setting_message(bool singlePlatform, int liveSeq, int verticalLiveSeq, const QByteArray &cookie);
// The same with the cookie masked, for the log.
QByteArray chat_setting_message_for_log(const QByteArray &message);
QByteArray live_start_message();
