#pragma once
// What the viewer-count and chat sources are told: the viewer counts of the
// selected channels, the chat settings, the live start and end.

#include <obs.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

// Returns at once; the push runs on the main thread while the platform core exists.
void updatePlatformViewerCount();
// The push itself: every viewer-count source gets the counts with code 1.
void update_viewer_count_sources();

// 1 listed (platformName set, or left for data types 0 and 2), 2 the
// community service ("GAVO"), 4 custom RTMP.
int chat_viewer_channel_kind(QString &platformName, const QVariantMap &channel);
// What the properties dialog tells of the channels' viewer counts: 0 for
// none; one channel's own kind; of several, 2 for community-service and 4
// for RTMP channels or'ed, plus 8192 when one is listed (8193 when all are).
int viewer_count_support_code(const QList<QVariantMap> &channels);
// {"type": "viewerCount", "data": {"visiable", "platforms"}}, indented.
QByteArray viewer_count_json();

struct ChatSettingInputs {
	bool v2 = false; // velto_chatv2_source
	int liveStatus = 0;
	int chatChannels = 0;
	int firstSeq = 0;
	int secondSeq = 0;
	bool loading = false;
	QString zorpServiceName;
	QString zorpLogo;
	QByteArray cookie;
	QString userCode;
};
// {"type": "setting", "data": {...}}, compact.
QByteArray chat_source_settings_json(const ChatSettingInputs &in);
// The inputs as the signed-in session has them now.
ChatSettingInputs current_chat_setting_inputs(bool v2);

bool is_chat_source(obs_source_t *source);
// A chat source's request: 0-2 its settings, 3 the live start while
// streaming, 4 the chat dock's size. Other sources get nothing.
void handle_chat_source_notify(obs_source_t *source, int code);
void send_chat_source_settings(obs_source_t *source, int code);
// {"type": "liveEnd"} to the chat and viewer-count pages.
void dispatch_live_end_event();
// The chat overlays draw the lines the chat dock's pages get (the "data" of
// their chat event: "message" holds the lines as JSON text).
void feed_chat_overlays(const QJsonObject &data);
// Live or not: the overlays drop or bring back their sample conversation.
void tell_chat_overlays_live(bool live);
