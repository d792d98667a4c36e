#pragma once
// The user's RTMP, SRT and RIST destinations kept in step with the back end:
// its list applied to the store, adds, changes and deletes sent to it, and
// the one-time move from its older list.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QRunnable>
#include <QSet>
#include <QString>
#include <QVariantMap>

void updateAllRtmps();
void updateAllRtmpsV1();
bool RTMPAddToVelto(const QString &uuid);
bool RTMPUpdateToVelto(const QString &uuid);
bool RTMPDeleteToVelto(const QString &uuid);
// A stored channel (isFlag false) or the record that marks the list as moved
// (isFlag true, uuid unused).
bool AddOrgDataToNewApi(const QString &uuid, bool isFlag);
void startRtmpRun(const QByteArray &body, bool isNewApi);
void finishChannelTask();
QJsonObject getRtmpRequestBody(const QString &uuid);
QVariantMap getRtmpRequestHeaders();
QNetworkCookie getBackendTokenCookie();

// Applies one list to the store on a pool thread; its end closes the
// operation the list request opened.
class RtmpRun : public QRunnable {
public:
	RtmpRun(const QByteArray &body, bool isNewApi);
	void run() override;
	~RtmpRun() override;

private:
	void applyNewApiRtmp(const QVariantMap &item);
	void applyOldApiRtmp(const QVariantMap &item, const QVariantMap &mapper);
	void removeStaleRtmps();

	QByteArray body;
	bool isNewApi;
	QMap<QString, QVariantMap> snapshot;
	// Sequence id -> the first snapshot key holding it, in key order: one
	// look-up an item instead of a pass over the snapshot.
	QHash<QString, QString> bySeq;
	QSet<QString> kept;
};
