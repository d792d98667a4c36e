#pragma once
// A Twitch channel's platform: the stream key, ingest and category over the
// Helix API while going live, the latest video after a direct live, and its
// items of the back end's start and chat parameters.

#include "VTOPlatformApi/VTOPlatformBase.h"

#include <host-api/host-api.h>

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <string>

class QWidget;

// Carried by signals other platforms' dialogs know; nothing here fills it.
struct VTOPlatformApiResult {
	int code = 0;
	QString message;
};

class VTOPlatformTwitch : public VTOPlatformBase {
	Q_OBJECT
public:
	using VTOPlatformBase::VTOPlatformBase;
	~VTOPlatformTwitch() override;

	int getServiceType() const override { return 1; }
	// The token is the user's own Twitch login.
	bool tokenNeedsSafeBackend() const override { return true; }
	void onPrepareLive(bool value) override;
	void onAlLiveStarted(bool) override {}
	// A relayed live goes on at once; a direct one asks for its video first.
	void onLiveEnded() override;
	// Every message goes on to the platform core's own handling.
	bool handleMqttMessage(int, const QJsonObject &) override { return true; }
	QString getShareUrl() const override;
	QString getServiceLiveLink() const override { return m_latestVideoUrl; }
	QString getShareUrlMasked() const override;
	QString getServiceLiveLinkMasked() const override;
	QJsonObject getWebChatInitParams() const override;
	QJsonObject getLiveStartParams() const override;

	// The channel's category from Helix into its record; callback(true) after
	// a good answer, (false) after a failed one, on the main thread.
	void getChannelInfo(const std::function<void(bool)> &callback);
	// The stream key, then the ingest and the category (getChannelInfo);
	// callback with the whole result. showFailure: a failed request alerts.
	void requestStreamKey(bool showFailure, const std::function<void(bool)> &callback);

	// The Twitch broadcaster id the last stream-key request used.
	const std::string &getBroadcasterId() const { return m_broadcasterId; }

signals:
	void onGetChannel(const VTOPlatformApiResult &result);
	void onGetServer(const VTOPlatformApiResult &result);
	void onUpdateChannel(const VTOPlatformApiResult &result);
	void onGetCategory(const QJsonObject &content, const QString &request);
	// The user confirmed an expired-login alert: the open dialog rejects itself.
	void closeDialogByExpired();

private:
	void requestVideos();
	QVariantMap getHeader() const;
	void selectIngestServer();
	// The open dialog while it lives, else the main frame window.
	QWidget *getAlertParent() const;
	void handleStreamKeyError(const VTOErrorHandler::RetData &data);
	// The stream-key reply, on the main thread.
	void dealStreamKeySucceed(int statusCode, const QByteArray &body, const std::function<void(bool)> &callback);

	// Kept here rather than in the base: no other service reads it.
	std::string m_broadcasterId;
	// "url" of the first video the last lookup found; empty when it found none.
	QString m_latestVideoUrl;
};
