#pragma once
// A ZIBBO channel's platform: the channel's broadcast information (as
// committed and as being saved), its step in going live, its items of the
// back end's start, chat-page and chat-send requests, the channel list read
// into channel records, and the saves of the live-information dialog.

#include "VTOPlatformApi/VTOPlatformBase.h"
#include "VTOPlatformApi/common/VTOSearchCombobox.h"
#include "VTOPlatformApi/zibbo/zibbo-replies.h"

#include <host-api/host-api.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace zibbo_data {
// Record keys of this service only: why the channel list could not be read
// (for the store's login log line), and the channel's "extraFields".
inline const QString g_channelSreLoginFailed = QStringLiteral("channelSreLoginFailed");
inline const QString g_zibboExtraData = QStringLiteral("zibboExtraData");
// The display name records and alerts name the service by.
inline const QString g_platformName = QStringLiteral("ZIBBO");
} // namespace zibbo_data

// One broadcast's information: the fields a reply carries, liveId the
// channel id until the service gave one.
struct VTOZibboLiveinfoData : zibbo_replies::LiveFields {
	// From the first ZIBBO channel of the store.
	VTOZibboLiveinfoData();
	// From the channel of that UUID (defaults when the store has none).
	explicit VTOZibboLiveinfoData(const QString &channelUUID);

	// Fills from a "channel" object (isChannel) or a "live" one.
	void fromJson(const QJsonObject &object, bool isChannel);
	// A field the service stores differs (not the ids, stream, links, thumbnail or description).
	bool isDifferent(const VTOZibboLiveinfoData &other) const;
	bool isNeedUploadImage(const QString &imagePath) const;
	bool isNeedDeleteImage(const QString &imagePath, bool deletePressed) const;
};

class VTOPlatformZibbo : public VTOPlatformBase {
	Q_OBJECT
public:
	using StepCallback = std::function<void(bool ok)>;
	using RecordsCallback = std::function<void(const QList<QVariantMap> &records)>;

	explicit VTOPlatformZibbo(QVariantMap channel = {});
	~VTOPlatformZibbo() override;

	int getServiceType() const override { return 10; }
	// The login session cookie.
	QString getChannelToken() const override;
	bool canSendWebChat() const override { return true; }
	void onPrepareLive(bool value) override;
	void onAllPrepareLive(bool) override {}
	void onAlLiveStarted(bool) override {}
	void onLiveEnded() override { liveEndedCallback(); }
	bool handleMqttMessage(int, const QJsonObject &) override { return true; }
	QString getShareUrl() const override { return getShareLink(false); }
	QString getServiceLiveLink() const override { return getShareLink(false); }
	QString getShareUrlMasked() const override { return getShareLink(true); }
	// What the chat page needs to show the channel; the chat window signs
	// the page's own requests, so no key or login cookie goes with it.
	QJsonObject getWebChatInitParams() const override;
	QJsonObject getWebChatSendParams() const override;
	QJsonObject getLiveStartParams() const override;

	static QString getChatGroupName(int index);
	static int getChatGroupIndex(const QString &name);

	VTOZibboLiveinfoData getLiveInfo() const { return m_liveInfo; }
	const VTOZibboLiveinfoData &getPrepareLiveInfo() const { return m_prepareLiveInfo; }
	// The channel store's sub-channel id of this channel.
	QString getSubChannelId() const;
	QString getShareLink(bool masked) const;
	// For the dialog being built: the channel's record when nothing is loaded yet.
	void initLiveInfo();
	void resetLiveInfo();
	// Commits the record, and its share link and category to the channel record.
	void setLiveInfo(const VTOZibboLiveinfoData &data);
	const QString &getLastErrorText() const { return m_lastErrorText; }
	void clearLastErrorText() { m_lastErrorText.clear(); }

	// ---- Channel refresh ----
	void requestChannelInfo(const QVariantMap &srcInfo, const RecordsCallback &finishedCall);
	void dealRequestChannelInfoSucceed(const QVariantMap &srcInfo, const QByteArray &body,
					   const RecordsCallback &finishedCall);

	// ---- The dialog's loads and saves (VTOPlatformZibbo-save.cpp) ----
	void requestLiveInfo(const QObject *receiver, const StepCallback &onNext);
	void requestCreateLive(const QObject *receiver, const VTOZibboLiveinfoData &data, const StepCallback &onNext);
	void requestUpdateInfo(const QObject *receiver, const VTOZibboLiveinfoData &data, const StepCallback &onNext);
	void requestUploadImage(const QObject *receiver, const VTOZibboLiveinfoData &data, const QString &imagePath,
				const StepCallback &onNext);
	void requestDeleteImage(const QObject *receiver, const VTOZibboLiveinfoData &data, const StepCallback &onNext);
	// Creates the broadcast while going live (else updates a changed one),
	// then uploads or deletes the thumbnail, then commits; one onNext.
	void saveSettings(const StepCallback &onNext, const VTOZibboLiveinfoData &data, const QString &imagePath,
			  const QObject *receiver, bool deletePressed);

public slots:
	void requestSearchCategory(const QWidget *receiver, const QString &query);

signals:
	void closeDialogByExpired();
	void onGetCategory(const std::vector<VTOSearchData> &datas, const QString &request,
			   const QString &emptyShowMsg = {});

private:
	bool dealLiveInfoSucceed(const QByteArray &body, const QString &requestName, bool toPrepare);
	// The alert of a failed request, and of a reply that cannot be used.
	void showRequestAlert(const QString &requestName, const char *customErrName, int statusCode,
			      const QByteArray &body, QNetworkReply::NetworkError error);
	void showCustomAlert(const QString &requestName, const char *customErrName, const QString &reason);
	void afterAlert(const VTOErrorHandler::RetData &result, const QString &requestName, const QString &reason);
	VTOErrorHandler::ExtraData alertExtra(const QString &requestName) const;
	void onChannelRemoved(const QVariantMap &info);
	void onLiveEndedSignal(bool apiPrepared, bool apiStarted);

	VTOZibboLiveinfoData m_liveInfo;
	VTOZibboLiveinfoData m_prepareLiveInfo;
	QString m_lastErrorText;
};
