#pragma once
// Keys and values of a channel record, the platform lists and the keys of
// the channel store's transaction map. Every part of the studio that reads
// or writes a channel record uses these names.

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace channel_data {

// ---- Record keys ----
inline const QString g_channelUUID = QStringLiteral("channelUUID");
inline const QString g_data_type = QStringLiteral("dataType");
inline const QString g_channelStatus = QStringLiteral("channelStatus");
inline const QString g_channelUserStatus = QStringLiteral("channelUserStatus");
inline const QString g_channelDualOutput = QStringLiteral("channelDualOutput");
inline const QString g_isLeader = QStringLiteral("isLeader");
inline const QString g_displayState = QStringLiteral("displayState");
inline const QString g_displayOrder = QStringLiteral("displayOrder");
inline const QString g_displayLine1 = QStringLiteral("displayLine1");
inline const QString g_displayLine2 = QStringLiteral("displayLine2");
inline const QString g_userIconCachePath = QStringLiteral("userIconCachePath");
// The address of a channel's profile image; g_userIconCachePath is its file.
inline const QString g_userProfileImg = QStringLiteral("userProfileImg");
// The avatar address a handler's own download fetches.
inline const QString g_profileThumbnailUrl = QStringLiteral("profileThumbnailUrl");
// What the channels area sorts a platform's channels by.
inline const QString g_sortString = QStringLiteral("sortString");
inline const QString g_channelRtmpUrl = QStringLiteral("channelRtmpUrl");
inline const QString g_streamKey = QStringLiteral("streamKey");
inline const QString g_isPresetRTMP = QStringLiteral("isPresetRTMP");
inline const QString g_shareUrlTemp = QStringLiteral("shareUrlTemp");
// The dynamic property the share window's buttons keep their link in.
inline constexpr const char *SHARE_URL_KEY = "vtoShareUrl";
inline const QString g_errorRetdata = QStringLiteral("errorRetdata");
inline const QString g_errorString = QStringLiteral("errorString");
// What the back end's relay did with the channel in the last relayed live:
// RelayReached, RelayNotReached, or RelayLost when it reached it and then no
// more (absent or 0: nothing said), with the relay's reason code
// ("REFUSED", ...) when it does not reach it; and whether the channel was
// set aside during the live for that reason.
inline const QString g_relayResult = QStringLiteral("relayResult");
inline const QString g_relayReason = QStringLiteral("relayReason");
inline const QString g_relaySetAside = QStringLiteral("relaySetAside");
inline constexpr int RelayReached = 1;
inline constexpr int RelayNotReached = 2;
inline constexpr int RelayLost = 3;
inline const QString g_viewers = QStringLiteral("viewers");
inline const QString g_viewersPix = QStringLiteral("viewersPix");
inline const QString g_likes = QStringLiteral("likes");
inline const QString g_likesPix = QStringLiteral("likesPix");
inline const QString g_comments = QStringLiteral("comments");
inline const QString g_commentsPix = QStringLiteral("commentsPix");
// The viewers of the whole live, where the service counts them apart.
inline const QString g_totalViewers = QStringLiteral("totalViewers");
// The end summary shows the share address (YouTube's always).
inline const QString g_showEndShare = QStringLiteral("showEndShare");
inline const QString g_catogry = QStringLiteral("catogry");
inline const QString g_shareUrl = QStringLiteral("shareUrl");
inline const QString g_timeStamp = QStringLiteral("timeStamp");
inline const QString g_createTime = QStringLiteral("createTime");
inline const QString g_subChannelId = QStringLiteral("subChannelId");
inline const QString g_nickName = QStringLiteral("nickName");
inline const QString g_userName = QStringLiteral("userName");
inline const QString g_isUpdated = QStringLiteral("isUpdated");
inline const QString g_rtmpUserID = QStringLiteral("rtmpUserID");
inline const QString g_password = QStringLiteral("password");
inline const QString g_isTwitchRtmpServerAuto = QStringLiteral("isTwitchRtmpServerAuto");
inline const QString g_displayPlatformName = QStringLiteral("displayPlatformName");
inline const QString g_channelToken = QStringLiteral("access_token");
inline const QString g_refreshToken = QStringLiteral("refresh_token");
inline const QString g_veltoState = QStringLiteral("veltoState");
// Seconds the stored token lives from g_createTime.
inline const QString g_expires_in = QStringLiteral("expires_in");
// The lifetime assumed when a record has no g_expires_in.
inline constexpr int g_defaultExpiresSeconds = 3600;
// The service's broadcast the channel goes live on.
inline const QString g_broadcastID = QStringLiteral("broadcastID");
// YouTube's latency choice (int, 1 when not set).
inline const QString g_youtube_latency = QStringLiteral("youtube_latency");
// JSON object: the broadcast schedule chosen in the launcher, passed once.
inline const QString g_selectedSchedule = QStringLiteral("selectedSchedule");

// ---- Channel refresh and the back end's destination list ----
// The back end's id of an address channel; empty until it has one.
inline const QString g_customUserDataSeq = QStringLiteral("customUserDataSeq");
// The id of the back end's older destination list.
inline const QString g_rtmpSeq = QStringLiteral("rtmpSeq");
// What a destination travels under, in requests and replies.
inline const QString g_customData = QStringLiteral("customData");
// The only key of the record that marks the list as moved to its new form.
inline const QString g_isUseNewAPI = QStringLiteral("isUseNewAPI");
inline const QString g_tokenType = QStringLiteral("token_type");
// Why the service refused the channel's refresh (text).
inline const QString g_channelSreLoginFailed = QStringLiteral("channelSreLoginFailed");
// The channel's set-up alert was shown since it was last valid.
inline const QString g_isUserAsked = QStringLiteral("isUserAsked");

// The channel cache file, in the channel cache folder.
inline const QString g_channelCacheFile = QStringLiteral("ChannelsCache.dat");

// ---- Platform lists ----
// Every platform a channel record may name, as the records spell them.
inline const QStringList g_allPlatforms = {
	QStringLiteral("ZIBBO"),
	QStringLiteral("Twitch"),
	QStringLiteral("YouTube"),
	QStringLiteral("Facebook"),
	QStringLiteral("afreecaTV"),
	QStringLiteral("TORVU TV"),
	QStringLiteral("GAVO"),
	QStringLiteral("K MOVA"),
	QStringLiteral("wumpa space"),
	QStringLiteral("Torvu Shopping LIVE"),
	QStringLiteral("TORVU Cloud B2B"),
	QStringLiteral("Custom RTMP"),
	QStringLiteral("Custom SRT"),
	QStringLiteral("Custom RIST"),
};
// The platforms in display order when the policy names none.
inline const QStringList gDefaultPlatform = {
	QStringLiteral("ZIBBO"),     QStringLiteral("Twitch"),
	QStringLiteral("YouTube"),   QStringLiteral("Facebook"),
	QStringLiteral("afreecaTV"), QStringLiteral("TORVU TV"),
	QStringLiteral("GAVO"),      QStringLiteral("Torvu Shopping LIVE"),
};
// Platforms that go live alone: selecting one deselects every other channel.
inline const QStringList g_exclusivePlatform = {
	QStringLiteral("Torvu Shopping LIVE"),
};
// During a rehearsal only these channels' panels stay usable.
inline const QStringList g_rehearsalingConfigEnabledList = {
	QStringLiteral("Torvu Shopping LIVE"),
};
// How many channels may be selected for going live at once.
inline constexpr int g_maxActiveChannels = 6;

// ---- Icons ----
inline const QString g_tagIcon = QStringLiteral(":/channels/resource/images/tag-default.svg");
inline const QString g_dashboardButtonIcon = QStringLiteral(":/channels/resource/images/dashboard-default.svg");
inline const QString g_addChannelButtonIcon = QStringLiteral(":/channels/resource/images/add-channel-default.svg");
inline const QString g_addChannelButtonConnectedIcon =
	QStringLiteral(":/channels/resource/images/add-channel-connected-default.svg");
inline const QString g_channelSettingBigIcon = QStringLiteral(":/channels/resource/images/channel-setting-default.svg");
inline const QString g_defaultHeaderIcon = QStringLiteral(":/channels/resource/images/header-default.svg");
inline const QString g_defualtPlatformIcon = QStringLiteral(":/channels/resource/images/platform-default.svg");
inline const QString g_defualtPlatformSmallIcon =
	QStringLiteral(":/channels/resource/images/platform-default-small.svg");
inline const QString g_defaultViewerIcon =
	QStringLiteral(":/channels/resource/images/ChannelsSource/statistics/ic-liveend-view.svg");
inline const QString g_defaultLikeIcon =
	QStringLiteral(":/channels/resource/images/ChannelsSource/statistics/ic-liveend-like.svg");
// Frames of the busy spinners: %1 is the frame number, 1 to 8.
inline const QString g_goliveLoadingPixPath =
	QStringLiteral(":/channels/resource/images/ChannelsSource/golive-loading/loading-%1.svg");
inline const QString g_defaultRTMPAddButtonIcon =
	QStringLiteral(":/channels/resource/images/DefaultChannels/btn-mych-rtmp-normal.svg");
// Services whose live information a refresh of all channels throws away.
inline const QStringList g_platformsToClearData = {QStringLiteral("afreecaTV"), QStringLiteral("TORVU TV")};
inline const QString g_loadingPixPath =
	QStringLiteral(":/channels/resource/images/ChannelsSource/loading/loading-%1.svg");

// ---- Values ----
enum ChannelStatus : int {
	LoginError = 0,
	Error = 1,
	EmptyChannel = 2,
	UnInitialized = 3,
	UnAuthorized = 4,
	Expired = 5,
	WaitingActive = 6,
	Valid = 7,
	LoginExpired = 8,
};

enum ChannelUserStatus : int {
	NotExist = -1,
	Disabled = 0,
	Enabled = 1,
};

enum ChannelDataType : int {
	NoType = 0,
	ChannelType = 1,
	DownloadType = 2,
	RTMPType = 3,
	SRTType = 4,
	RISTType = 5,
	CustomType = 6,
};

enum ChannelDualOutput : int {
	NoSet = 0,
	HorizontalOutput = 1,
	VerticalOutput = 2,
};

enum LiveState : int {
	LiveReady = 0,
	LiveGo,
	LiveCanBroadcast,
	LiveToBeBroadcasting,
	LiveBroadcasting,
	LiveStopGo,
	LiveToStop,
	LiveStopping,
	LiveStopped,
	LiveEnded,
};

enum RecordState : int {
	RecordReady = 0,
	RecordCanRecord,
	RecordStarting,
	RecordStarted,
	RecordStopGo,
	RecordStopping,
	RecordStopped,
};

// State names for the logs.
inline const QMap<int, QString> LiveStatesMap = {
	{LiveReady, QStringLiteral("readyState")},
	{LiveGo, QStringLiteral("broadcastGo")},
	{LiveCanBroadcast, QStringLiteral("canBroadcastState")},
	{LiveToBeBroadcasting, QStringLiteral("streamStarting")},
	{LiveBroadcasting, QStringLiteral("streamStarted")},
	{LiveStopGo, QStringLiteral("stopBroadcastGo")},
	{LiveToStop, QStringLiteral("canBroadcastStop")},
	{LiveStopping, QStringLiteral("streamStopping")},
	{LiveStopped, QStringLiteral("streamStopped")},
	{LiveEnded, QStringLiteral("streamEnd")},
};
inline const QMap<int, QString> RecordStatesMap = {
	{RecordReady, QStringLiteral("recordReady")},       {RecordCanRecord, QStringLiteral("canRecord")},
	{RecordStarting, QStringLiteral("recordStarting")}, {RecordStarted, QStringLiteral("recordStarted")},
	{RecordStopGo, QStringLiteral("recordStopGo")},     {RecordStopping, QStringLiteral("recordStopping")},
	{RecordStopped, QStringLiteral("recordStopped")},
};

// A unit of work queued for the end of a batch of channel operations.
using TaskFun = std::function<void(const QVariant &)>;

} // namespace channel_data

namespace channel_transactions_keys {

inline const QString g_taskQueue = QStringLiteral("taskQueue");
inline const QString g_CMDType = QStringLiteral("CMDType");
inline const QString g_functions = QStringLiteral("functions");
inline const QString g_context = QStringLiteral("context");
inline const QString g_taskParameters = QStringLiteral("taskParameters");
inline const QString g_taskName = QStringLiteral("taskName");

// The command that started a batch of channel operations.
enum CMDTypeValue : int {
	NoneType = 0,
	AddChannel,
	RefreshChannel,
	RemoveChannel,
	UpdateChannel,
	RefreshAll,
	GoLive,
};

} // namespace channel_transactions_keys

Q_DECLARE_METATYPE(channel_data::ChannelStatus)
Q_DECLARE_METATYPE(channel_data::ChannelUserStatus)
Q_DECLARE_METATYPE(channel_data::ChannelDataType)
Q_DECLARE_METATYPE(channel_data::ChannelDualOutput)
Q_DECLARE_METATYPE(channel_data::LiveState)
Q_DECLARE_METATYPE(channel_data::RecordState)
Q_DECLARE_METATYPE(channel_data::TaskFun)
Q_DECLARE_METATYPE(channel_transactions_keys::CMDTypeValue)
