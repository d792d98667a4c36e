#pragma once
// Which codecs a streaming service takes: the video codecs by service, and
// the audio codec (Opus for Twitch over WHIP, AAC elsewhere).

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The codec table's key for one selected channel: its platform, its data
// type (1 a signed-in service, above 2 custom RTMP) and the saved service.
QString codec_service_key(const QString &platform, int dataType, const QString &service);
// A channel record's data type; a record without one is custom RTMP (3).
int codec_record_data_type(const QVariantMap &record);
// False for a key the table lacks; codecs compare exactly.
bool service_accepts_codec(const QString &key, const QString &codec);
// The stream audio encoder's name holds "opus" over WHIP, else "aac" (case-sensitive).
bool audio_encoder_suits(const QString &encoder, bool twitchWhip);
// The question's text, with the empty service name and its quotes left out.
QString audio_codec_question(const QString &templateText, bool needOpus);
