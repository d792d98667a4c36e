#include "VTOLoginUserInfo.h"

#include "VTOLoginRecord.h"

#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <libbasekit/json-cbor.h>
#include <libbasekit/secret-file.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QList>
#include <QNetworkCookie>
#include <QSettings>

namespace {

constexpr const char *k_user_module = "UserInfo";
constexpr const char *k_login_module = "loginUserInfo";

const QString k_user_cache = QStringLiteral("VeltoCast/user/cache");
const QString k_cam_user_cache = QStringLiteral("VELTOLens/user/cache");
const QString k_old_config = QStringLiteral("VeltoCast/user/config.ini");

const char *k_session_cookie = "QUIB_SES";
const char *k_check_cookie = "QUIB_CHK";

// The earlier version hid its group and key names behind this mask.
constexpr char k_old_config_mask = 0x07;

QString scrambleOldConfigKey(const QString &name)
{
	QByteArray bytes = name.toUtf8();
	for (char &byte : bytes)
		byte = static_cast<char>(byte ^ k_old_config_mask);
	return QString::fromUtf8(bytes);
}

const char *success_text(bool ok)
{
	return ok ? "success" : "failed";
}

// The raw form "name=value" of the first cookie of that name.
QString first_cookie(const QVariant &cookies, const char *name)
{
	const QList<QNetworkCookie> list = cookies.value<QList<QNetworkCookie>>();
	for (const QNetworkCookie &cookie : list) {
		if (cookie.name() == name)
			return QString::fromUtf8(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
	}
	return {};
}

} // namespace

void VTOLoginUserInfo::importOldVersion()
{
	const QString old = vto_get_user_path(k_old_config);
	if (old.isEmpty() || !QFileInfo::exists(old)) {
		log_info(false, k_user_module, __FILE__, __LINE__, "old version have not login velto");
		return;
	}
	log_info(false, k_user_module, __FILE__, __LINE__, "start parse pre version user info");
	getUserInfoFromOldVersion(old);
	// It held the token and cookies in the clear; they now live in the cache.
	const bool removed = QFile::remove(old);
	log_info(false, k_user_module, __FILE__, __LINE__, "del pre version  user config file %s",
		 removed ? "Success" : "Failed");
}

VTOLoginUserInfo &VTOLoginUserInfo::storage()
{
	static VTOLoginUserInfo store;
	return store;
}

VTOLoginUserInfo *VTOLoginUserInfo::instance()
{
	VTOLoginUserInfo &store = storage();
	std::lock_guard lock(store.mutex);
	if (!store.started) {
		store.started = true;
		store.importOldVersion();
	}
	if (store.getToken().isEmpty())
		store.getUserInfoFromCamApp();
	return &store;
}

void VTOLoginUserInfo::getUserInfoFromOldVersion(const QString &path)
{
	log_info(false, k_login_module, __FILE__, __LINE__, "getUserInfoFromOldVersion");
	QSettings settings(path, QSettings::IniFormat);
	std::lock_guard lock(mutex);

	settings.beginGroup(scrambleOldConfigKey(QStringLiteral("login")));
	for (const char *key : {"email", "nickname", "userCode", "profileThumbnailUrl", "authType", "token",
				"authStatusCode", "hashedUserCode"}) {
		const QByteArray stored = settings.value(scrambleOldConfigKey(QLatin1String(key))).toByteArray();
		info.insert(QLatin1String(key), QString::fromUtf8(QByteArray::fromBase64(stored)));
	}
	settings.endGroup();

	settings.beginGroup(scrambleOldConfigKey(QStringLiteral("velto_cookie")));
	for (const char *name : {k_session_cookie, k_check_cookie}) {
		const QByteArray stored = settings.value(scrambleOldConfigKey(QLatin1String(name))).toByteArray();
		info.insert(QLatin1String(name), QString::fromUtf8(stored));
	}
	settings.endGroup();
	login_record::maskSecrets(info);

	log_info(false, k_login_module, __FILE__, __LINE__, "save old version login info %s", success_text(save()));
}

void VTOLoginUserInfo::getUserInfoFromCamApp()
{
	std::lock_guard lock(mutex);
	// A failed read leaves the record as it was: it is normally empty here,
	// and a record set in memory must not vanish with a missing file.
	const QString ownPath = vto_get_user_path(k_user_cache);
	QJsonObject own;
	QFile ownFile(ownPath);
	bool read =
		!ownPath.isEmpty() && ownFile.open(QIODevice::ReadOnly) && login_record::read(ownFile.readAll(), own);
	if (read) {
		info = own;
		keepDamagedRecord = false;
	} else if (!ownPath.isEmpty() && QFileInfo::exists(ownPath)) {
		// Kept for a later build or a hand to read: only a record that holds
		// a sign-in replaces it. Said once: every call reads it again while
		// nobody is signed in.
		if (!keepDamagedRecord)
			log_warn(false, k_user_module, __FILE__, __LINE__,
				 "user info cache cannot be read; starting without a signed-in user");
		keepDamagedRecord = true;
	}
	if (!read || info.value(QLatin1String("token")).isNull()) {
		log_info(false, k_user_module, __FILE__, __LINE__, "get user info from lens");
		// Another program's file: adopted only when nobody else could have
		// written or read it.
		QByteArray bytes;
		const vto_private_read_t check = vto_read_private_file(vto_get_user_path(k_cam_user_cache), bytes);
		QJsonObject cam;
		read = check == vto_private_read_t::ok && login_record::read(bytes, cam);
		if (read) {
			info = cam;
		} else if (check == vto_private_read_t::ok) {
			log_warn(false, k_user_module, __FILE__, __LINE__,
				 "user info of lens not adopted: it holds no user record");
		} else if (check != vto_private_read_t::missing) {
			log_warn(false, k_user_module, __FILE__, __LINE__, "user info of lens not adopted: %s",
				 vto_private_read_reason(check));
		}
		info.insert(QStringLiteral("isCam"), true);
		ownLogin = false;
	}
	log_info(false, k_user_module, __FILE__, __LINE__, "get user info is %s.", success_text(read));
}

void VTOLoginUserInfo::clearLoginInfo()
{
	std::lock_guard lock(mutex);
	info = QJsonObject();
	keepDamagedRecord = false;
	const QString path = vto_get_user_path(k_user_cache);
	const bool removed = !path.isEmpty() && QFile::remove(path);
	log_info(false, k_login_module, __FILE__, __LINE__, "delete user cache file is %s", success_text(removed));
}

bool VTOLoginUserInfo::isOwnLogin() const
{
	std::lock_guard lock(mutex);
	return ownLogin && !info.value(QLatin1String("isCam")).toBool();
}

bool VTOLoginUserInfo::isFromCamApp() const
{
	std::lock_guard lock(mutex);
	return info.value(QLatin1String("isCam")).toBool();
}

void VTOLoginUserInfo::setOwnLogin(bool own)
{
	std::lock_guard lock(mutex);
	ownLogin = own;
}

void VTOLoginUserInfo::updateSessionCookie(const QVariant &cookies)
{
	std::lock_guard lock(mutex);
	const QString session = first_cookie(cookies, k_session_cookie);
	if (!session.isEmpty())
		info.insert(QLatin1String(k_session_cookie), session);
	login_record::maskSecrets(info);
	save();
}

void VTOLoginUserInfo::updateTokenInfo(const QJsonObject &reply, const QVariant &cookies)
{
	std::lock_guard lock(mutex);
	const QString check = first_cookie(cookies, k_check_cookie);
	if (!check.isEmpty())
		info.insert(QLatin1String(k_check_cookie), check);
	// An absent token is undefined, and inserting undefined drops the key.
	info.insert(QStringLiteral("token"), reply.value(QLatin1String("token")));
	login_record::maskSecrets(info);
	save();
}

void VTOLoginUserInfo::setZRB2BTokenInfo(const QString &accessToken, const QString &refreshToken, qint64 expiresIn)
{
	std::lock_guard lock(mutex);
	info.insert(QStringLiteral("ZORP_access_token"), accessToken);
	info.insert(QStringLiteral("ZORP_refresh_token"), refreshToken);
	info.insert(QStringLiteral("ZORP_expires_in"), expiresIn);
	login_record::maskSecrets(info);
	log_info(false, k_login_module, __FILE__, __LINE__, "save zrb2b token is %s.", success_text(save()));
}

bool VTOLoginUserInfo::save()
{
	std::lock_guard lock(mutex);
	if (keepDamagedRecord && info.value(QLatin1String("token")).toString().isEmpty()) {
		log_info(false, k_login_module, __FILE__, __LINE__,
			 "the unreadable user info cache is kept until there is a sign-in to save");
		return false;
	}
	const bool written = vto_write_json_cbor(vto_get_user_path(k_user_cache), info);
	keepDamagedRecord = keepDamagedRecord && !written;
	return written;
}

QString VTOLoginUserInfo::text(const char *key) const
{
	std::lock_guard lock(mutex);
	return login_record::text(info, key);
}

QString VTOLoginUserInfo::getToken() const
{
	return text("token");
}

QString VTOLoginUserInfo::getUserCode() const
{
	return text("userCode");
}

QString VTOLoginUserInfo::getHashedUserCode() const
{
	return text("hashedUserCode");
}

QString VTOLoginUserInfo::getEmail() const
{
	return text("email");
}

QString VTOLoginUserInfo::getNickname() const
{
	return text("nickname");
}

QString VTOLoginUserInfo::getAuthType() const
{
	return text("authType");
}

QString VTOLoginUserInfo::getProfileThumbnailUrl() const
{
	return text("profileThumbnailUrl");
}

QString VTOLoginUserInfo::getLoginName() const
{
	return text("login_name");
}

QString VTOLoginUserInfo::getZORPAccessToken() const
{
	return text("ZORP_access_token");
}

QString VTOLoginUserInfo::getZORPRefreshToken() const
{
	return text("ZORP_refresh_token");
}

qint64 VTOLoginUserInfo::getZORPExpiresIn() const
{
	std::lock_guard lock(mutex);
	return info.value(QLatin1String("ZORP_expires_in")).toInteger();
}

QString VTOLoginUserInfo::getZORPServiceId() const
{
	return text("ZORP_service_id");
}

QString VTOLoginUserInfo::getZORPServiceName() const
{
	return text("ZORP_service_name");
}

QString VTOLoginUserInfo::getZORPServiceAuthUrl() const
{
	return text("ZORP_service_auth_url");
}

QByteArray VTOLoginUserInfo::getSessionCookie() const
{
	return text(k_session_cookie).toUtf8();
}

QByteArray VTOLoginUserInfo::getSessionCheckCookie() const
{
	return text(k_check_cookie).toUtf8();
}

void VTOLoginUserInfo::setUserInfo(const QJsonObject &value)
{
	login_record::maskSecrets(value);
	std::lock_guard lock(mutex);
	info = value;
	ownLogin = true;
}

void VTOLoginUserInfo::clear()
{
	std::lock_guard lock(mutex);
	info = QJsonObject();
	ownLogin = true;
}

void VTOLoginUserInfo::resetForTesting()
{
	VTOLoginUserInfo &store = storage();
	std::lock_guard lock(store.mutex);
	store.info = QJsonObject();
	store.ownLogin = true;
	store.started = false;
	store.keepDamagedRecord = false;
}
