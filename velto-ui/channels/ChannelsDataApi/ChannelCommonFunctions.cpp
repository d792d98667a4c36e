#include "ChannelCommonFunctions.h"

#include "VTOChannelDataAPI.h"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "log/log-wrappers.hpp"
#include "velto-login/VTOLoginDataHandler.h"

#include <host-api/channel-signin.h>
#include <host-api/host-api.h>
#include <libassetkit/assetkit.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOSvg.h>

#include <obs.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QMenu>
#include <QMutex>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>
#include <QUuid>
#include <QVersionNumber>
#include <QWidget>

#include <algorithm>
#include <memory>

using namespace channel_data;

std::atomic<bool> twitchServersFromIngests{false};

namespace {

constexpr const char *k_module = "Channels";
constexpr const char *k_policy_folder = "VeltoCast/resources/library/Library_Policy_PC/";

QVariantMap policy_entry(const QString &name)
{
	return VTOSyncServerManager::instance()->getSupportedPlatformsMap().value(name).toMap();
}

QString translated(const char *key)
{
	return QString::fromUtf8(vto_translate(key));
}

// A file name from the policy, joined to folder only when it names a file
// inside it: no absolute path, no "..", nothing that resolves elsewhere.
QString contained_path(const QString &folder, const QString &name)
{
	if (folder.isEmpty() || name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('\\')))
		return {};
	const QStringList parts = name.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
	if (parts.isEmpty() || parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral(".")))
		return {};
	const QString path = QDir(folder).filePath(parts.join(QLatin1Char('/')));
	const QFileInfo info(path);
	if (!info.exists())
		return {};
	const QString root = QFileInfo(folder).canonicalFilePath();
	const QString file = info.canonicalFilePath();
	if (root.isEmpty() || !file.startsWith(root + QLatin1Char('/')))
		return {};
	return path;
}

} // namespace

// ---- Platform names -----------------------------------------------------------

QString translatePlatformName(const QString &name)
{
	static const std::pair<const char *, const char *> table[] = {
		{"K MOVA", "Channels.kmova"},
		{"TORVU TV", "Channels.torvu_tv"},
		{"GAVO", "Channels.gavo"},
		{"Twitch", "Channels.twitch"},
		{"YouTube", "Channels.youtube"},
		{"Facebook", "Channels.facebook"},
		{"wumpa space", "Channels.wumpa_space"},
		{"afreecaTV", "Channels.afreeca_tv"},
		{"Torvu Shopping LIVE", "Channels.torvu_shopping_live"},
		{"ZIBBO", "Channels.zibbo"},
	};
	for (const auto &[text, key] : table) {
		if (name.contains(QLatin1String(text), Qt::CaseInsensitive))
			return translated(key);
	}
	return getPlatformDisplayName(name);
}

QString getPlatformDisplayName(const QString &name)
{
	const QVariant value = policy_entry(name).value(QStringLiteral("name"));
	QString text;
	if (value.typeId() == QMetaType::QString) {
		text = value.toString();
	} else if (value.canConvert<QVariantMap>()) {
		const QVariantMap names = value.toMap();
		text = names.value(vto_get_current_language_short_str().toUpper()).toString();
		if (text.isEmpty())
			text = names.value(QStringLiteral("EN")).toString();
	}
	return text.isEmpty() ? name : text;
}

QString getStandardPlatformName(const QString &name, bool keepUnknown)
{
	// Compiled once a thread: a store of many channels names each of them.
	static thread_local const QRegularExpression space(QStringLiteral("\\s"));
	const auto squeeze = [](QString text) { return text.remove(space).toUpper(); };
	const QString wanted = squeeze(name);
	for (const QString &platform : g_allPlatforms) {
		if (squeeze(platform) == wanted)
			return platform;
	}
	return keepUnknown ? name : QStringLiteral("Custom RTMP");
}

QString normalizePlatformName(const QString &text)
{
	static const QRegularExpression nonWord(QStringLiteral("\\W+"));
	return text.toLower().remove(nonWord);
}

bool isSamePlatformName(const QString &a, const QString &b)
{
	return normalizePlatformName(a) == normalizePlatformName(b);
}

QStringList getDefaultPlatforms()
{
	const QStringList list = VTOSyncServerManager::instance()->getSupportedPlatforms();
	return list.isEmpty() ? gDefaultPlatform : list;
}

bool isPlatformOrderLess(const QString &a, const QString &b)
{
	const QStringList list = getDefaultPlatforms();
	return list.indexOf(a) < list.indexOf(b);
}

QString relayReasonText(const QString &code, bool brief)
{
	static const std::pair<const char *, const char *> reasons[] = {
		{"REFUSED", "Refused"},
		{"NO_ANSWER", "NoAnswer"},
		{"UNREACHABLE", "Unreachable"},
		{"CLOSED", "Closed"},
		{"LOST", "Lost"},
		{"NOT_FOUND", "NotFound"},
		{"NOT_RELAYABLE", "NotRelayable"},
	};
	QByteArray key = brief ? "Channels.Relay.Brief." : "Channels.Relay.Reason.";
	const auto known = std::find_if(std::begin(reasons), std::end(reasons),
					[&code](const auto &reason) { return code == QLatin1String(reason.first); });
	key += known == std::end(reasons) ? "Other" : known->second;
	return QString::fromUtf8(vto_translate(key.constData()));
}

QString signInMissingText(const QString &name)
{
	return vto::signin::missingText(getPlatformNameOfService(name), translatePlatformName(name));
}

QString getPlatformNameOfService(const QString &name)
{
	const QString platform = policy_entry(name).value(QStringLiteral("platform")).toString();
	return platform.isEmpty() ? name : platform;
}

QString getChannelNameOfPlatform(const QString &platformName)
{
	if (platformName != QLatin1String("TORVU Cloud B2B"))
		return platformName;
	const QString service = VTOLoginUserInfo::instance()->getZORPServiceName();
	const QVariantMap map = VTOSyncServerManager::instance()->getSupportedPlatformsMap();
	for (auto it = map.cbegin(); it != map.cend(); ++it) {
		const QVariantMap entry = it.value().toMap();
		if (entry.value(QStringLiteral("platform")).toString() == platformName &&
		    entry.value(QStringLiteral("serviceName")).toString() == service)
			return it.key();
	}
	return platformName;
}

QStringList getChatPlatforms(bool withPrefix)
{
	static const QStringList chat = {QStringLiteral("ZIBBO"),
					 QStringLiteral("Twitch"),
					 QStringLiteral("YouTube"),
					 QStringLiteral("Facebook"),
					 QStringLiteral("Torvu Shopping LIVE"),
					 QStringLiteral("TORVU TV"),
					 QStringLiteral("afreecaTV")};
	static const QStringList custom = {QStringLiteral("Custom RTMP"), QStringLiteral("Custom SRT"),
					   QStringLiteral("Custom RIST")};
	QStringList result;
	for (const QString &name : VTOSyncServerManager::instance()->getSupportedPlatforms()) {
		if (chat.contains(name))
			result.append(name);
	}
	const QVariantMap map = VTOSyncServerManager::instance()->getSupportedPlatformsMap();
	for (auto it = map.cbegin(); it != map.cend(); ++it) {
		const QString platform = it.value().toMap().value(QStringLiteral("platform")).toString();
		if (platform.isEmpty() || custom.contains(platform))
			continue;
		result.prepend(withPrefix ? QStringLiteral("ZORP_") + it.key() : it.key());
	}
	return result;
}

// ---- Records and caches -------------------------------------------------------

QString createUUID()
{
	return QUuid::createUuid().toString(QUuid::WithBraces);
}

QVariantMap createErrorMap(const QString &channelName, const VTOErrorHandler::RetData &result)
{
	return {{g_errorRetdata, QVariant::fromValue(result)},
		{g_errorString, result.alertMsg},
		{QStringLiteral("channel_name"), channelName}};
}

QVariantMap createDefaultChannelInfo(const QString &platformName, int dataType, const QString &channelName)
{
	QVariantMap record;
	record.insert(g_channelUUID, createUUID());
	record.insert(QStringLiteral("fix_platform_name"),
		      platformName == QLatin1String("Select") ? QStringLiteral("Custom RTMP") : platformName);
	const QString name = channelName.isEmpty() ? platformName : channelName;
	record.insert(QStringLiteral("channel_name"), name);
	record.insert(g_nickName, name);
	record.insert(g_userName, name);
	record.insert(g_data_type, dataType);
	record.insert(g_channelStatus, static_cast<int>(WaitingActive));
	record.insert(g_channelUserStatus, static_cast<int>(Disabled));
	record.insert(g_createTime, QDateTime::currentDateTime());
	record.insert(g_isUpdated, false);
	record.insert(g_displayState, true);
	record.insert(g_isLeader, true);
	record.insert(g_displayOrder, dataType == ChannelType ? getDefaultPlatforms().indexOf(name) : -1);
	if (dataType >= RTMPType) {
		record.insert(g_rtmpUserID, QString());
		record.insert(g_password, QString());
		record.insert(QStringLiteral("channel_name"), QStringLiteral("CUSTOM"));
	}
	record.insert(g_channelDualOutput, static_cast<int>(NoSet));
	return record;
}

QString getChannelCacheDir()
{
	const QString path =
		vto_get_user_path(QStringLiteral("VeltoCast") + QLatin1Char('/') + QStringLiteral("Cache"));
	if (path.isEmpty())
		return {};
	QDir().mkpath(path);
	static QMutex mutex;
	static QString registered;
	{
		QMutexLocker locker(&mutex);
		if (registered != path) {
			QDir::addSearchPath(QStringLiteral("Cache"), path);
			registered = path;
		}
	}
	return QDir::toNativeSeparators(path);
}

QString getChannelCacheFilePath()
{
	const QString dir = getChannelCacheDir();
	return dir.isEmpty() ? QString() : dir + QDir::separator() + g_channelCacheFile;
}

QString getTmpCacheDir()
{
	static QTemporaryDir dir;
	return dir.isValid() ? dir.path() : QString();
}

// ---- Images -------------------------------------------------------------------

QString getDynamicImagePath(const QString &fileName)
{
	if (fileName.isEmpty())
		return {};
	const QString policy = vto_get_user_path(QString::fromLatin1(k_policy_folder));
	QString path = contained_path(policy, fileName);
	if (path.isEmpty())
		path = contained_path(vto_get_app_dir() + QStringLiteral("/../../data/velto-studio/DynamicChannelIcon"),
				      fileName);
	if (path.isEmpty())
		log_error(false, "channle", __FILE__, __LINE__, "image path is not exist %s",
			  fileName.toUtf8().constData());
	return path;
}

QString getPlatformImageFromName(const QString &platformName, int role, const QString &prefix, const QString &suffix)
{
	static const std::pair<const char *, const QString *> roles[] = {
		{"tagIcon", &g_tagIcon},
		{"dashboardButtonIcon", &g_dashboardButtonIcon},
		{"addChannelButtonIcon", &g_addChannelButtonIcon},
		{"addChannelButtonConnectedIcon", &g_addChannelButtonConnectedIcon},
		{"channelSettingBigIcon", &g_channelSettingBigIcon},
	};
	if (role < TagIcon || role > ChannelSettingBigIcon)
		return {};
	const QString file = policy_entry(platformName).value(QLatin1String(roles[role].first)).toString();
	const QString fallback = (role == TagIcon && file.isEmpty()) ? QString() : *roles[role].second;
	const QString dynamic = getDynamicImagePath(file);
	if (!dynamic.isEmpty())
		return dynamic;
	QString pattern = prefix + platformName + suffix;
	pattern.remove(QLatin1Char(' '));
	const QString found = findFileByRegex(QStringLiteral(":/channels/resource"), pattern);
	return found.isEmpty() ? fallback : found;
}

QString getChatIconPath(const QString &platformName, int role, const QString &fallbackPath)
{
	static const char *keys[] = {"offNormal", "offHover", "offClick", "offDisable",
				     "onNormal",  "onHover",  "onClick"};
	if (role < ChatOffNormal || role > ChatOnClick)
		return {};
	const QString file = policy_entry(platformName)
				     .value(QStringLiteral("chatIcon"))
				     .toMap()
				     .value(QLatin1String(keys[role - ChatOffNormal]))
				     .toString();
	if (!file.isEmpty())
		return getDynamicImagePath(file);
	return QFileInfo::exists(fallbackPath) ? fallbackPath : QString();
}

QString getPlatformChatIcon(const QString &displayName, int state, const QString &fallbackPath)
{
	return getChatIconPath(displayName, state, fallbackPath);
}

void getComplexImageOfChannel(const QString &uuid, int role, QString &avatarPath, QString &platformIconPath,
			      const QString &prefix, const QString &suffix)
{
	const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfoRef(uuid);
	if (record.isEmpty())
		return;
	const QString name = record.value(QStringLiteral("channel_name")).toString();
	if (VTOChannelDataAPI::readValue<int>(record, g_data_type, NoType) < RTMPType) {
		avatarPath = VTOChannelDataAPI::readValue<QString>(record, g_userIconCachePath, g_defaultHeaderIcon);
		platformIconPath = getPlatformImageFromName(name, role, prefix, suffix);
		return;
	}
	avatarPath = getPlatformImageFromName(name, role, QString(), QStringLiteral(".*profile"));
	if (avatarPath.isEmpty())
		avatarPath = g_defualtPlatformIcon;
	platformIconPath = g_defualtPlatformSmallIcon;
}

namespace {

QString find_file_by_regex(const QString &dir, const QRegularExpression &expression)
{
	const QFileInfoList entries =
		QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
	for (const QFileInfo &entry : entries) {
		if (expression.match(entry.fileName()).hasMatch())
			return entry.absoluteFilePath();
		if (entry.isDir()) {
			const QString found = find_file_by_regex(entry.absoluteFilePath(), expression);
			if (!found.isEmpty())
				return found;
		}
	}
	return {};
}

} // namespace

QString findFileByRegex(const QString &dir, const QString &pattern)
{
	// The tiles ask for their icons on every refresh. Built-in resources do
	// not move, so a found one is kept; a miss is asked again, since a
	// resource may be registered later.
	static QMutex mutex;
	static QHash<QString, QString> found_resources;
	const bool resource = dir.startsWith(QLatin1String(":/"));
	const QString key = dir + QLatin1Char('\n') + pattern;
	if (resource) {
		QMutexLocker locker(&mutex);
		const auto it = found_resources.constFind(key);
		if (it != found_resources.constEnd() && QFileInfo::exists(it.value()))
			return it.value();
	}
	const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
	if (!expression.isValid())
		return {};
	const QString found = find_file_by_regex(dir, expression);
	if (resource && !found.isEmpty()) {
		QMutexLocker locker(&mutex);
		found_resources.insert(key, found);
	}
	return found;
}

void loadImage(QImage &image, const QString &path, const QSize &size)
{
	image = QImage();
	if (path.isEmpty())
		return;
	if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
		image = vto_shared_paint_svg_image(path, size);
		return;
	}
	if (image.load(path))
		return;
	const QString note = QStringLiteral("error when load image: ") + path +
			     QStringLiteral(" , may be the image suffix is not right");
	log_info(false, k_module, __FILE__, __LINE__, "Channels :%s ", note.toUtf8().constData());
	image.load(path, "PNG");
}

// ---- RTMP services ------------------------------------------------------------

RtmpServerList getRtmpServiceServers(const QString &service)
{
	RtmpServerList servers;
	// libobs 29 reads its service table through a null core before start-up.
	if (!obs_initialized())
		return servers;
	obs_properties_t *props = obs_get_service_properties("rtmp_common");
	if (!props)
		return servers;
	obs_data_t *settings = obs_data_create();
	obs_data_set_string(settings, "service", service.toUtf8().constData());
	if (obs_property_t *serviceProperty = obs_properties_get(props, "service"))
		obs_property_modified(serviceProperty, settings);
	if (obs_property_t *list = obs_properties_get(props, "server")) {
		const size_t count = obs_property_list_item_count(list);
		for (size_t i = 0; i < count; ++i) {
			const QString name = QString::fromUtf8(obs_property_list_item_name(list, i));
			const QString url = QString::fromUtf8(obs_property_list_item_string(list, i));
			if (!name.isEmpty() && !url.isEmpty())
				servers.emplace_back(name, url);
		}
	}
	obs_data_release(settings);
	obs_properties_destroy(props);
	return servers;
}

QString getPlatformNameOfRtmpUrl(const QString &url)
{
	const QMap<QString, QString> presets = VTOChannelDataAPI::instance()->getPresetRtmpUrls();
	for (auto it = presets.cbegin(); it != presets.cend(); ++it) {
		if (it.value().compare(url, Qt::CaseInsensitive) == 0)
			return it.key();
	}
	const auto containsAny = [&url](const RtmpServerList &servers) {
		return std::any_of(servers.cbegin(), servers.cend(), [&url](const auto &server) {
			return !server.second.isEmpty() && url.contains(server.second);
		});
	};
	if (containsAny(VTOLoginDataHandler::instance()->getTwitchIngests()) ||
	    containsAny(getRtmpServiceServers(QStringLiteral("Twitch"))))
		return QStringLiteral("Twitch");
	if (containsAny(getRtmpServiceServers(QStringLiteral("YouTube - RTMPS"))))
		return QStringLiteral("YouTube");
	return QStringLiteral("Custom RTMP");
}

RtmpServerList getTwitchServerList()
{
	// The ingest list starts with its own automatic entry.
	RtmpServerList ingests = VTOLoginDataHandler::instance()->getTwitchIngests();
	if (!ingests.empty()) {
		twitchServersFromIngests = true;
		return ingests;
	}
	twitchServersFromIngests = false;
	RtmpServerList servers = getRtmpServiceServers(QStringLiteral("Twitch"));
	if (!servers.empty() && servers.front().second == QLatin1String("auto"))
		servers.front() = {translated("setting.output.server.auto"),
				   VTOChannelDataAPI::instance()->getPresetRtmpUrls().value(QStringLiteral("Twitch"))};
	return servers;
}

// ---- Other --------------------------------------------------------------------

bool isVersionLess(const QString &a, const QString &b)
{
	return QVersionNumber::compare(QVersionNumber::fromString(a), QVersionNumber::fromString(b)) < 0;
}

QString getElidedText(QWidget *widget, const QString &text, int width, Qt::TextElideMode mode, int flags)
{
	if (text.isEmpty() || !widget)
		return text;
	return QFontMetrics(widget->font()).elidedText(text, mode, width, flags);
}

void refreshStyle(QWidget *widget)
{
	if (!widget)
		return;
	widget->style()->unpolish(widget);
	widget->style()->polish(widget);
}

QSharedPointer<QMenu> createSharedMenu(QWidget *parent)
{
	auto *menu = new QMenu(parent);
	// The parent may be deleted first, and the menu with it.
	return QSharedPointer<QMenu>(menu, [guard = QPointer<QMenu>(menu)](QMenu *) {
		if (!guard)
			return;
		guard->setParent(nullptr);
		guard->deleteLater();
	});
}

void downloadByResourceManager(const QString &url, const QString &keyPrefix,
			       std::function<void(bool ok, const QString &path)> callback)
{
	vto::rsm::downloadFile(url, keyPrefix, VTOChannelDataAPI::instance(), std::move(callback));
}

namespace {

// The failure of a custom-destination request: an expired sign-in goes to
// the login, anything else waits in the store's error list.
void report_rtmp_failure(int status, int networkError, const QByteArray &body, const QString &methodAndPath)
{
	VTOErrorHandler::ExtraData extra;
	extra.urlPath = methodAndPath;
	const VTOErrorHandler::RetData data = VTOErrorHandler::instance()->getAlertString(
		{status, networkError, body}, QStringLiteral("Custom RTMP"), QString(), extra);
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	if (data.veltoCode == VTOErrorHandler::k_velto_token_expired) {
		emit store->veltoTokenExpired(data);
		return;
	}
	QVariantMap error;
	error.insert(g_errorRetdata, QVariant::fromValue(data));
	error.insert(g_errorString, data.alertMsg);
	store->addErrorInfo(error);
	emit store->networkInvalidOcurred();
}

QString operation_name(QNetworkAccessManager::Operation operation)
{
	switch (operation) {
	case QNetworkAccessManager::GetOperation:
		return QStringLiteral("GET");
	case QNetworkAccessManager::PostOperation:
		return QStringLiteral("POST");
	case QNetworkAccessManager::PutOperation:
		return QStringLiteral("PUT");
	case QNetworkAccessManager::DeleteOperation:
		return QStringLiteral("DELETE");
	default:
		return QStringLiteral("HEAD");
	}
}

} // namespace

void handleRtmpReplyError(QNetworkReply *reply, bool report)
{
	if (!report || !reply)
		return;
	report_rtmp_failure(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
			    static_cast<int>(reply->error()), reply->peek(reply->bytesAvailable()),
			    operation_name(reply->operation()) + QLatin1Char(' ') + reply->request().url().path());
}

void handleRtmpReplyError(const vto::http::Reply &reply, bool report)
{
	if (!report)
		return;
	report_rtmp_failure(reply.statusCode(), static_cast<int>(reply.error()), reply.data(),
			    QString::fromLatin1(reply.request().method()) + QLatin1Char(' ') +
				    reply.request().originalUrl().path());
}
