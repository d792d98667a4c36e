#pragma once
// The community service's platform, one object per group channel: the
// live's creation and end on the service, the shared token's renewal, and
// the user's groups as channel records (VTOPlatformGavo-channels.cpp).

#include "VTOPlatformApi/VTOPlatformBase.h"
#include "VTOPlatformApi/common/service-request.hpp"

#include <host-api/host-api.h>

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <string>

namespace vto::http {
class Reply;
class Request;
} // namespace vto::http

class VTOPlatformGavo : public VTOPlatformBase {
	Q_OBJECT
public:
	using RecordsCallback = std::function<void(const QList<QVariantMap> &records)>;
	using ResultCallback = std::function<void(const VTOErrorHandler::RetData &result)>;

	using VTOPlatformBase::VTOPlatformBase;
	~VTOPlatformGavo() override;

	int getServiceType() const override { return 6; }
	void onPrepareLive(bool value) override;
	void onAllPrepareLive(bool value) override;
	void onAlLiveStarted(bool value) override;
	void onLiveEnded() override;
	bool handleMqttMessage(int, const QJsonObject &) override { return true; }
	QString getShareUrl() const override { return {}; }
	QJsonObject getLiveStartParams() const override;

	// Renews the shared token when it has three minutes or less left, or
	// always with force; callback (may be empty) gets true after a renewal
	// that brought a token.
	void getGavoRefreshTokenInfo(const std::function<void(bool)> &callback, bool force);
	// Creates the live of the channel's group; the result's veltoCode is 0
	// on success. callback is required.
	void requestLiveStreamKey(const ResultCallback &callback);
	// true: every community-service platform forgets its description.
	void clearDescriptions(bool deleteLiveInfo);
	QString getLiveId() const { return m_liveId; }
	bool isLiveCreated() const { return m_isLiveCreated; }

	// The text the dialog shows again, and the one the live is created with.
	void setDescription(const std::string &text) { m_description = text; }
	const std::string &getDescription() const { return m_description; }
	std::string liveDescription;

	// ---- The channel list (VTOPlatformGavo-channels.cpp) ----
	// After a login: the code for a token, then the groups.
	void getGavoTokenInfo(const QVariantMap &record, const RecordsCallback &callback);
	// The user's groups that allow a live, one record each.
	void getGavoCategoryInfo(const QVariantMap &record, const RecordsCallback &callback);
	// The avatars of every stored community-service channel.
	static void getChannelEmblemAsync();
	void clearChannelResults() { m_channelResults.clear(); }

	// Sends a request of the service through the shared frame: token
	// requests carry the client's Basic credentials; nothing goes out over
	// plain http to another machine (the addresses carry the token or code),
	// and call's fail hears of it instead. throughExit: answered while the
	// studio exits too.
	static void sendRequest(vto::http::Request request, const vto::service::Call &call, bool basicAuth,
				bool throughExit = false);
	// The address as the log shows it: every query value masked, and the
	// last path segment with maskLastSegment.
	static QString maskedUrlText(const QUrl &url, bool maskLastSegment = false);

private:
	void responseRefreshTokenHandler(const std::function<void(bool)> &callback, const vto::http::Reply &reply);
	void responseStreamLiveKeyHandler(const ResultCallback &callback, const vto::http::Reply &reply);
	VTOErrorHandler::RetData startLiveError(int statusCode, const QByteArray &body, int networkError,
						const QString &urlPath) const;
	void requesetLiveEnd(const std::function<void()> &callback);
	void responseTokenHandler(const RecordsCallback &callback, const vto::http::Reply &reply);
	void responseGavoCategoryHandler(const RecordsCallback &callback, const vto::http::Reply &reply);
	void failChannelStep(const RecordsCallback &callback, int statusCode, const QByteArray &body, int networkError,
			     const QString &urlPath, const char *description);

	QString m_liveId;
	QList<QVariantMap> m_channelResults;
	QVariantMap m_workRecord;
	bool m_isLiveCreated = false;
	std::string m_description;
};
