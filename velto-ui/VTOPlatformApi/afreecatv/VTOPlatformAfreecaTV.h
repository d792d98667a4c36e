#pragma once
// An AfreecaTV channel's platform: its broadcast settings read from the
// dashboard, the stream key and password read from its pages with the
// channel's login cookie, the category tree, the title saved back, and its
// items of the back end's start and chat parameters.

#include "VTOPlatformApi/VTOPlatformBase.h"
#include "VTOPlatformApi/afreecatv/afreecatv-replies.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

class VTOPlatformAfreecaTV : public VTOPlatformBase {
	Q_OBJECT
public:
	int getServiceType() const override { return 7; }

	// ---- State (read and written by VTOAPIAfreecaTV and the dialog) ----
	AfreecaTVBroadcastInfo &getLiveInfo() { return m_liveInfo; }
	const AfreecaTVBroadcastInfo &getLiveInfo() const { return m_liveInfo; }

	AfreecaTVBroadcastInfo m_liveInfo;
	// Loaded once on demand, then reused for the life of the object.
	std::vector<AfreecaTVCategory> m_categories;
	// The service closed the chat of the running broadcast.
	bool m_IsChatDisabled = false;
	// What the last failure alert described; the dialog shows it after a failed save.
	QString m_failedText;

	// ---- Operations ----
	// A step's outcome; an empty one is never called.
	using StepCallback = std::function<void(bool ok)>;
	// Always one record: the caller's, completed with the results or the error fields.
	using RecordsCallback = std::function<void(const QList<QVariantMap> &records)>;

	explicit VTOPlatformAfreecaTV(QVariantMap channel = {});
	~VTOPlatformAfreecaTV() override;

	bool canSendWebChat() const override { return true; }
	// Runs the live-information dialog, then copies key, address and title into the base.
	void onPrepareLive(bool value) override;
	void onAlLiveStarted(bool value) override;
	void onLiveEnded() override;
	bool handleMqttMessage(int kind, const QJsonObject &message) override;
	QString getShareUrl() const override;
	QString getServiceLiveLink() const override;
	QString getShareUrlMasked() const override;
	QJsonObject getWebChatInitParams() const override;
	// The login cookie goes to the back end only over https (or plain http
	// to this machine); otherwise the key is absent.
	QJsonObject getWebChatSendParams() const override;
	QJsonObject getLiveStartParams() const override;

	// ---- Channel refresh ----
	void requestChannelInfo(const QVariantMap &srcInfo, const RecordsCallback &finishedCall) const;
	void dealRequestChannelInfoSucceed(const QVariantMap &srcInfo, const QByteArray &body,
					   const RecordsCallback &finishedCall) const;
	void requestUserNickName(const QVariantMap &srcInfo, const RecordsCallback &finishedCall) const;

	// ---- The dialog's requests ----
	// The dashboard's broadcast settings and the category name; the title
	// only when isUpdate is false.
	void requestDashborad(const StepCallback &onNext, const QObject *receiver, bool isUpdate);
	// The stream key and password while preparing (or for a changed title),
	// then a changed title written back; the title is kept only on success.
	void saveSettings(const StepCallback &onNext, const QString &title);
	// The service closed chat, or the broadcast has a password.
	bool getIsChatDisabled() const;
	// true: forget the broadcast settings.
	void reInitLiveInfo(bool reset);

private:
	void requestCategories(const StepCallback &onNext, const QObject *receiver);
	void requestStreamKeyAndPassword(const StepCallback &onNext, const QObject *receiver);
	void updateLiveinfo(const StepCallback &onNext, const QObject *receiver, const QString &title);
	void dealRequestDashborad(const QByteArray &body, const StepCallback &onNext, const QObject *receiver,
				  bool isUpdate);
	void dealUserNickNameSucceed(const QVariantMap &srcInfo, const QByteArray &body,
				     QList<QVariantMap> &records) const;
	void dealUpdateLiveinfoSucceed(const QByteArray &body, const StepCallback &onNext);
	void showFailedAlert(const QString &url, const QString &apiName, const QString &customErrName, int statusCode,
			     const QByteArray &body, int networkError, bool isLoginPage);
	QString buildShareUrl(const QString &userId, bool isLiving) const;
	// The channel store's user id of this channel.
	QString storeUserId() const;
	void onChannelRemoved(const QVariantMap &info);

signals:
	// The user confirmed an expired-login alert: the open dialog rejects itself.
	void closeDialogByExpired();
};
