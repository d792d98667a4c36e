#pragma once
// The platform of one YouTube channel: the broadcast records it keeps (the
// new-broadcast entry, the scheduled broadcasts, the one chosen for going
// live and the one being saved), the live-information dialog while
// preparing, and the start chains that insert or reuse a broadcast and its
// stream over the Data API client, bind them and hand the stream address
// and key to the platform core.

#include "VTOPlatformApi/VTOPlatformBase.h"

#include <host-api/host-api.h>

#include <QByteArray>
#include <QDataStream>
#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QNetworkReply>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

class QTimer;
class QWidget;

// The three start options of a broadcast.
struct VTOYoutubeStart {
	bool enableAutoStart = true;
	bool enableAutoStop = true;
	bool enableMonitorStream = false;

	bool operator==(const VTOYoutubeStart &other) const = default;
};

// One YouTube broadcast as the dialog, the platform and the client see it.
struct VTOYoutubeLiveinfoData {
	Q_GADGET
public:
	enum class Latency { Low = 0, Normal = 1, UltraLow = 2 };
	Q_ENUM(Latency)
	enum class IngestionType { Rtmps = 1, Hls = 2 };
	Q_ENUM(IngestionType)

	QString boundStreamId;
	// Empty for a new broadcast not inserted yet.
	QString id;
	QString title;
	QString description;
	QString startTimeOrigin;
	QString startTimeUTC;
	QString startTimeShort;
	QString liveChatId;
	// "public", "unlisted", "private" from YouTube, "Public"... when set
	// here; always compared without regard to case.
	QString privacyStatus;
	QString categoryID;
	QString streamKey;
	QString streamUrl;
	int timeStamp = 0;
	// The new-broadcast entry; false for a scheduled broadcast.
	bool isNormalLive = true;
	bool isForKids = false;
	bool isKidsChoiceMade = false;
	bool isCaptionsOn = false;
	VTOYoutubeStart startData;
	QJsonObject contentDetailsJson;
	QJsonObject streamJson;
	QJsonObject videoStatusJson;
	QJsonObject videoSnippetJson;
	Latency latency = Latency::Normal;
	QString thumbnailUrl;
	QPixmap pixmap;

	// ---- Reading YouTube's resources ----
	VTOYoutubeLiveinfoData() = default;
	// One item of a liveBroadcasts reply; what it lacks reads as empty or false.
	explicit VTOYoutubeLiveinfoData(const QJsonObject &item);
	// "thumbnails" / "medium" / "url" of a broadcast's snippet, when it has one.
	void readThumbnailUrl(const QJsonObject &snippet);
	// The video's extras that its update sends back unchanged (one item of
	// a videos reply); the category is the caller's.
	void readVideoDetails(const QJsonObject &item);
};

Q_DECLARE_METATYPE(VTOYoutubeLiveinfoData)

// The enumerations go to a stream as their numbers.
inline QDataStream &operator<<(QDataStream &stream, VTOYoutubeLiveinfoData::Latency value)
{
	return stream << qint32(value);
}

inline QDataStream &operator>>(QDataStream &stream, VTOYoutubeLiveinfoData::Latency &value)
{
	qint32 number = 0;
	stream >> number;
	value = VTOYoutubeLiveinfoData::Latency(number);
	return stream;
}

inline QDataStream &operator<<(QDataStream &stream, VTOYoutubeLiveinfoData::IngestionType value)
{
	return stream << qint32(value);
}

inline QDataStream &operator>>(QDataStream &stream, VTOYoutubeLiveinfoData::IngestionType &value)
{
	qint32 number = 0;
	stream >> number;
	value = VTOYoutubeLiveinfoData::IngestionType(number);
	return stream;
}

// The auto-start tip shown once a live has started.
struct VTOYoutubeAutoStartTip {
	// Empty: no tip.
	QString tipText;
	// An active YouTube channel named "YouTube".
	bool hasApiChannel = false;
	// An active custom RTMP channel named "YouTube".
	bool hasRtmpChannel = false;
	bool isRtmpTip = false;
	// YouTube Studio's page of the broadcast; empty when not needed.
	QString studioUrl;
	// The link text inside tipText.
	QString pressKeyText;
};

// The key name of an enumerator ("Normal", "Hls"), for log lines.
const char *youtube_enum_key(VTOYoutubeLiveinfoData::Latency value);
const char *youtube_enum_key(VTOYoutubeLiveinfoData::IngestionType value);
// The lower-case hexadecimal MD5 of a file's bytes; empty when it cannot be read.
QByteArray getFileMd5Hex(const QString &path);

class VTOPlatformYoutube : public VTOPlatformBase {
	Q_OBJECT
public:
	using Callback = std::function<void(bool)>;
	using CategoryList = std::vector<std::pair<QString, QString>>;

	VTOPlatformYoutube();
	~VTOPlatformYoutube() override;

	int getServiceType() const override { return 2; }
	bool canSendWebChat() const override { return true; }
	void onPrepareLive(bool value) override;
	void onAllPrepareLive(bool value) override;
	QString getShareUrl() const override;
	QString getShareUrlMasked() const override;
	QJsonObject getLiveStartParams() const override;

	// ---- The live (VTOPlatformYoutube-live.cpp) ----
	void onAlLiveStarted(bool value) override;
	void onLiveEnded() override;
	// Every message goes on to the platform core's own handling.
	bool handleMqttMessage(int kind, const QJsonObject &message) override;
	QJsonObject getWebChatInitParams() const override;
	// Asks YouTube to move the rehearsal's broadcast to testing.
	void requestStartTest();
	// The tip about YouTube's auto start, after the live has started.
	static void showAutoStartCheck();
	static VTOYoutubeAutoStartTip buildAutoStartTip();
	bool isRehearsalToLive() const { return m_isRehearsalToLive; }
	bool isTestStarted() const { return m_isTestStarted; }
	int getStatusTickCount() const { return m_statusTickCount; }
	bool isStatusTimerActive() const;
	int getStatusTimerInterval() const;
	// Tests: one tick of the status timer, with the timer itself stopped.
	void statusTickForTesting();
	void stopStatusTimerForTesting();

	// ---- Records ----
	const VTOYoutubeLiveinfoData &getSelectData() const { return m_selectData; }
	QString getSelectID() const { return m_selectData.id; }
	VTOYoutubeLiveinfoData::IngestionType getIngestionType() const { return m_ingestionType; }
	bool isForKids() const { return m_selectData.isForKids; }
	// The record being saved and started; the start chains fill its ids,
	// key and address.
	const VTOYoutubeLiveinfoData &getTrySaveData() const { return m_trySaveData; }
	const VTOYoutubeLiveinfoData &getNormalData() const { return m_normalData; }
	VTOYoutubeLiveinfoData &getTempNormalData() { return m_tempNormalData; }
	const QString &getTempSelectID() const { return m_tempSelectID; }
	// The upcoming broadcasts the dialog offers. Not getScheduleList: the
	// base's one answers the guide page's maps.
	const std::vector<VTOYoutubeLiveinfoData> &getYoutubeScheduleList() const { return m_scheduleList; }
	const CategoryList &getCategoryList() const { return m_categoryList; }
	std::vector<QString> getPrivacyNames() const { return m_privacyNames; }
	std::vector<QString> getPrivacyKeys() const { return m_privacyKeys; }
	bool isPrivateStatus() const;
	bool isRehearsal() const { return m_isRehearsal; }
	void setIsRehearsal(bool value) { m_isRehearsal.exchange(value); }
	bool isLiveStopped() const { return m_isLiveStopped; }
	const QString &getErrorText() const { return m_errorText; }
	void clearErrorText() { m_errorText.clear(); }
	bool isStreamChecked() const { return m_isStreamChecked; }
	bool isIgnoreAlert() const { return m_isIgnoreAlert; }
	void setIgnoreAlert(bool value) { m_isIgnoreAlert = value; }

	// The record the dialog edits: the scheduled broadcast of
	// m_tempSelectID, else the edited new-broadcast entry.
	const VTOYoutubeLiveinfoData &getTempSelectData() const;
	// The editing state as the dialog opens.
	void initTempData();
	void setSelectData(VTOYoutubeLiveinfoData data);
	void createNormalData();
	// Back to the new-broadcast entry, the choice and the edits dropped;
	// not while a live is prepared or runs. Main thread.
	void resetLiveInfo();
	void checkIngestionTypeBeforeLive();

	// ---- Start chains ----
	void requestStartToInsertLiveBroadcasts(const Callback &callback, const QObject *receiver);
	void requestStartToInsertLiveStreams(const Callback &callback, const QObject *receiver);
	void requestStartToBindTwo(const Callback &callback, const QObject *receiver);
	void requestUnBindStream(const Callback &callback, const QObject *receiver);

	// Saves the dialog's record (callback once with the outcome).
	void saveSettings(const Callback &callback, bool isNeedUpdate, const VTOYoutubeLiveinfoData &data,
			  const QObject *receiver);
	// Ends the selected broadcast on YouTube (no answer awaited), then callback.
	void requestStopLive(const std::function<void()> &callback);

	// ---- Thumbnails and statistics (VTOPlatformYoutube-save.cpp) ----
	// Downloads the edited broadcast's thumbnail into the cache; callback once
	// the latest download was handled, not at all when nothing is downloaded.
	// onlyRecordDigest: the picture is only marked as seen.
	void downloadThumImage(const std::function<void()> &callback, const QString &url, const QObject *receiver,
			       bool onlyRecordDigest);
	// The picture as the thumbnail of the record being saved; callback(ok).
	void requestUploadImage(const QPixmap &pixmap, const Callback &callback, const QObject *receiver);
	// The cached thumbnail of a broadcast; null when none.
	QPixmap getCachedThumbnail(const QString &broadcastId) const;
	// Tests: the digests seen for a broadcast; one poll of the counts.
	QString getThumbnailDigestsForTesting(const QString &broadcastId) const;
	void requestStatisticsInfoForTesting() const { requestStatisticsInfo(); }

	// Tests: the schedule list as the schedule reader would fill it.
	void setScheduleListForTesting(std::vector<VTOYoutubeLiveinfoData> list) { m_scheduleList = std::move(list); }
	void setTrySaveDataForTesting(const VTOYoutubeLiveinfoData &data) { m_trySaveData = data; }

	// ---- Schedules, categories and the selected broadcast ----
	// Rebuilds the dialog's schedule list; a reply superseded by a later
	// call calls nothing.
	void requestScheduleList(const Callback &callback, const QObject *receiver, bool isShowAlert);
	// Rebuilds the guide page's list, or records the failure in the
	// schedule error map (no alert).
	void requestScheduleListByGuidePage(const Callback &callback, const QObject *receiver);
	// The guide page's list as maps (convertScheduleListToMapList).
	void fillScheduleList() override;
	// Asks YouTube once per platform object; callback(list not empty).
	void requestCategoryList(const Callback &callback, const QWidget *receiver);
	// Category and video details of the records with that id (an empty id:
	// every scheduled broadcast's).
	void requestCategoryID(const Callback &callback, const QString &id, const QObject *receiver, bool isShowAlert);
	// Refreshes the selected broadcast from YouTube, then its category.
	void requestCurrentSelectData(const Callback &callback, const QWidget *receiver);
	// True when the dialog's choices differ from the edited record; uiData
	// then becomes that record with the choices merged in.
	bool isModifiedWithNewData(int categoryIndex, int privacyIndex, bool isKidsChecked, bool isNotKidsChecked,
				   VTOYoutubeLiveinfoData &uiData);
	void mergeSelectDataToScheduleList();

	// For the live-information dialog: the broadcast it edits (empty for
	// the new-broadcast entry).
	void setTempSelectID(const QString &id) { m_tempSelectID = id; }

	// The dialog registers itself while it runs, so that removing the
	// channel can close it.
	void setLiveInfoDialog(QDialog *dialog) { m_liveInfoDialog = dialog; }
	QDialog *getLiveInfoDialog() const { return m_liveInfoDialog; }

signals:
	void onGetTitleDescription();
	void selectIDChanged();
	void privateChangedToOther();
	void closeDialogByExpired();
	void toShowLoading(bool isShowLoading);
	void receiveLiveStop();
	void receiveVideoId(bool isNewCreate, const QString &sVideoId);

public slots:
	void refreshTokenSucceed();
	void updateScheduleList() override;

private:
	// Builds the reply handlers of the start chains' requests.
	friend struct YoutubeObjectReply;

	// ---- Saving, thumbnails and statistics (VTOPlatformYoutube-save.cpp) ----
	void saveTheScheduleSetting(const Callback &callback, bool isNeedUpdate, const QObject *receiver);
	bool isLatencyChanged(const VTOYoutubeLiveinfoData &data) const;
	void requestUpdateVideoData(const Callback &callback, const VTOYoutubeLiveinfoData &data,
				    const QObject *receiver);
	void dealThumbnailDownloaded(bool ok, const QString &path, bool onlyRecordDigest);
	bool canDownloadThumbnail(const QString &url) const;
	void requestStatisticsInfo() const;
	void requestLiveBroadcastsUpdate(const VTOYoutubeStart &start, const Callback &callback);
	void dealLiveBroadcastsUpdateSucceed(const QJsonObject &root, const Callback &callback);
	void checkDuplicateStreamKey(const Callback &callback, const QObject *receiver);
	void requestLiveStreamKey(const Callback &callback, const QObject *receiver);
	void dealStreamKeySucceed(const QJsonObject &root, const Callback &callback);
	void dealStreamKeyChecked(const Callback &callback, const QObject *receiver);
	bool isDuplicateBoundStreamId() const;
	// Completes on YouTube a broadcast inserted by a try that failed later.
	void completeOrphanBroadcast();
	void resetViewersAndLikes();
	void reInitLiveInfoData();

	// ---- The live (VTOPlatformYoutube-live.cpp) ----
	void onStatusTick();
	void requestLiveStreamStatus(bool isCheckHealth);
	void dealLiveStreamStatusSucceed(const QByteArray &body, bool isCheckHealth);
	void dealLiveStreamStatusFailed(int statusCode, const QByteArray &body, int networkError);
	void dealHealthStatus(const QString &status);
	void requestLiveBroadcastStatus();
	void dealLiveBroadcastStatusSucceed(const QByteArray &body);
	void dealLifeCycleStatus(const QString &status);
	void dealStartTestFailed(int statusCode, const QByteArray &body, int networkError);
	void switchRehearsalToLive();
	void showRehearsalSwitchedAlert();
	void reArmRehearsedBroadcast(const std::function<void()> &callback);
	void dealLiveEnded(bool apiPrepared, bool apiStarted);
	void reInitRehearsalData();
	void forceToRefreshToken(const std::function<void(bool)> &callback);
	QString buildShareUrl(bool isLiving, bool isMasked) const;

	QString getStartFailedErrName() const;
	VTOErrorHandler::ExtraData createAlertExtraData(const QString &requestName) const;
	bool isAlertAllowed() const;
	void showNetworkAlert(int statusCode, const QByteArray &body, int networkError, const QString &customErrName,
			      const QString &requestName, const QString &reason);
	// A failed request's handler: the alert shown, then callback(false);
	// nothing once the platform is gone.
	std::function<void(int, const QByteArray &, QNetworkReply::NetworkError)>
	alertThenFail(const QString &customErrName, const QString &requestName, const Callback &callback);
	void showCustomNameAlert(const QString &customErrName, const QString &requestName, const QString &reason);
	void showCodeAlert(int code, const QString &customErrName, const QString &requestName, const QString &reason);
	void dealAlertResult(const VTOErrorHandler::RetData &result, const QString &requestName, const QString &reason);
	QWidget *alertParent() const;
	// A reply's items; when the body is no JSON object, false after the log
	// line, the alert (none without a request name) and callback(false).
	bool readReplyItems(const QByteArray &data, const char *step, const QString &alertRequest,
			    const Callback &callback, QJsonArray &items);

	// ---- Schedules, categories and the selected broadcast ----
	void dealScheduleListSucceed(const QByteArray &data, const Callback &callback, bool isShowAlert);
	void dealScheduleListGuidePageSucceed(const QByteArray &data, const Callback &callback);
	void dealCategoriesSucceed(const QByteArray &data);
	void dealCategoriesRequestDatas(const Callback &callback, const QString &id, const QByteArray &data,
					bool isShowAlert);
	void dealCurrentSelectDataSucceed(const QByteArray &data, const Callback &callback, const QObject *receiver);
	void sortScheduleList();

	std::vector<QString> m_privacyNames;
	std::vector<QString> m_privacyKeys;
	CategoryList m_categoryList;
	std::vector<VTOYoutubeLiveinfoData> m_scheduleList;
	std::vector<VTOYoutubeLiveinfoData> m_guideScheduleList;
	VTOYoutubeLiveinfoData m_normalData;
	VTOYoutubeLiveinfoData m_tempNormalData;
	VTOYoutubeLiveinfoData m_selectData;
	QString m_tempSelectID;
	VTOYoutubeLiveinfoData m_trySaveData;
	QTimer *m_statusTimer = nullptr;
	int m_healthTickPeriod = 2;
	qint64 m_scheduleRequestCount = 0;
	struct ThumbnailEntry {
		QPixmap pixmap;
		QString digests;
	};
	std::map<QString, ThumbnailEntry> m_thumbnailCache;
	bool m_isUploadImage = false;
	bool m_isLiveStopped = false;
	QString m_healthStatus;
	int m_ignoreNoDataCount = 2;
	int m_statusTickCount = 0;
	VTOYoutubeLiveinfoData::IngestionType m_ingestionType = VTOYoutubeLiveinfoData::IngestionType::Rtmps;
	bool m_isTestStarted = false;
	std::atomic<bool> m_isRehearsal{false};
	VTOYoutubeStart m_savedStart;
	bool m_isIgnoreAlert = false;
	std::atomic<bool> m_isRehearsalToLive{false};
	QString m_errorText;
	std::mutex m_scheduleMutex;
	// Kept here rather than in the base: no other service uses it.
	bool m_isStreamChecked = false;
	QPointer<QDialog> m_liveInfoDialog;
	// The broadcast a try inserted before a later step failed; the next try
	// uses it again, a failed prepare completes it.
	VTOYoutubeLiveinfoData m_orphanBroadcast;
	mutable std::atomic<bool> m_refreshTokenWithheldLogged{false};
};
