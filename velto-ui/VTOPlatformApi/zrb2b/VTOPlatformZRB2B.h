#pragma once
// A cloud B2B channel's platform: the broadcast the channel goes live with
// (a new one or one of its reserved broadcasts), its step in going live,
// its items of the back end's start, chat-page and chat-send requests, the
// channel list read into channel records, the two schedule lists, and the
// saves of the live-information dialog.

#include "VTOAPIZRB2B.h"

#include "VTOPlatformApi/VTOPlatformBase.h"

#include <host-api/host-api.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <utility>
#include <vector>

namespace zrb2b_data {
// The display name records and alerts name the service by.
inline const QString g_platformName = QStringLiteral("TORVU Cloud B2B");
// Why the channel list could not be read, for the store's login log line.
inline const QString g_channelSreLoginFailed = QStringLiteral("channelSreLoginFailed");
} // namespace zrb2b_data

class VTOPlatformZRB2B : public VTOPlatformBase {
	Q_OBJECT
public:
	using FinishedCallback = std::function<void(bool ok)>;
	using RecordsCallback = std::function<void(const QList<QVariantMap> &records)>;

	explicit VTOPlatformZRB2B(QVariantMap channel = {});
	~VTOPlatformZRB2B() override;
	VTOPlatformZRB2B(const VTOPlatformZRB2B &) = delete;
	VTOPlatformZRB2B &operator=(const VTOPlatformZRB2B &) = delete;

	int getServiceType() const override { return 11; }
	QString getChannelToken() const override;
	bool canSendWebChat() const override { return true; }
	void onPrepareLive(bool value) override;
	void onAlLiveStarted(bool) override {}
	void onLiveEnded() override { liveEndedCallback(); }
	bool handleMqttMessage(int, const QJsonObject &) override { return true; }
	QString getShareUrl() const override { return getShareUrl(false); }
	QString getServiceLiveLink() const override { return getShareUrl(); }
	QString getShareUrlMasked() const override { return getShareUrl(true); }
	// What the chat page needs to show the channel; the chat window signs
	// the page's own requests, so no key or login cookie goes with it.
	QJsonObject getWebChatInitParams() const override;
	QJsonObject getWebChatSendParams() const override;
	QJsonObject getLiveStartParams() const override;
	void fillScheduleList() override;

	// ---- The selection ----
	// The schedule entry of selectID, else newLiveData.
	VTOZRB2BLiveinfoData &getSelectData();
	void setSelectData(const VTOZRB2BLiveinfoData &data);
	// For the dialog being built.
	void initLiveInfo();
	// Back to a fresh new broadcast.
	void reInitLiveInfo();
	const VTOZRB2BLiveinfoData &getPrepareLiveData() const { return prepareLiveData; }
	QList<VTOZRB2BLiveinfoData> &getScheduleDatas() { return scheduleDatas; }
	static const std::vector<std::pair<QString, QString>> &getScopeList();
	QString getSubChannelId() const;
	QString getShareUrl(bool masked) const;

	// ---- Saves and loads (VTOPlatformZRB2B-save.cpp) ----
	void saveSettings(const FinishedCallback &callback, const VTOZRB2BLiveinfoData &data, const QObject *receiver);
	void requestCreateLive(const QObject *receiver, const VTOZRB2BLiveinfoData &data,
			       const FinishedCallback &callback);
	void requestCurrentSelectData(const FinishedCallback &callback, const QObject *receiver);

	// ---- Lists (VTOPlatformZRB2B-lists.cpp) ----
	void requestChannelInfo(const QVariantMap &srcInfo, const RecordsCallback &callback);
	void dealRequestChannelInfoSucceed(const QVariantMap &srcInfo, const QByteArray &body,
					   const RecordsCallback &callback);
	void requestScheduleList(const FinishedCallback &callback, const QObject *receiver);
	void dealScheduleListSucceed(const QByteArray &body, const FinishedCallback &callback, const QObject *receiver);

	QString startFailedReason;
	qint64 scheduleRequestSeq = 0;
	QList<VTOZRB2BLiveinfoData> scheduleDatas;
	QList<VTOZRB2BLiveinfoData> guideScheduleDatas;
	VTOZRB2BLiveinfoData savedNewLiveData;
	VTOZRB2BLiveinfoData newLiveData;
	VTOZRB2BLiveinfoData prepareLiveData;
	QString selectID;
	QMutex guideListMutex;

signals:
	void closeDialogByExpired();
	void selectIDChanged();

public slots:
	void updateScheduleList() override;

private:
	void updateLiveinfo(const QObject *receiver, const VTOZRB2BLiveinfoData &data,
			    const FinishedCallback &callback);
	bool parseLiveReply(const QByteArray &body, const QString &functionName);
	VTOErrorHandler::ExtraData getErrorExtraData(const QString &functionName) const;
	void showNetworkAlert(const VTOErrorHandler::NetworkData &data, const char *customErrName,
			      const QString &functionName, const QString &message);
	void showCustomAlert(const char *customErrName, const QString &functionName, const QString &message);
	void dealAlertResult(const VTOErrorHandler::RetData &result, const QString &message);
	void requestScheduleListByGuidePage(const FinishedCallback &callback, const QObject *receiver);
	void dealScheduleListGuidePageSucceed(const QByteArray &body, const FinishedCallback &callback);
	void onChannelRemoved(const QVariantMap &info);
	void onLiveEndedSignal(bool apiPrepared, bool apiStarted);
};
