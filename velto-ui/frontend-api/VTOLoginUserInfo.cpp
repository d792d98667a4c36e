#include "VTOLoginUserInfo.h"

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

bool is_secret_key(const QString &key)
{
	// Sign-in kinds such as "email" would otherwise be masked in every line.
	if (key == QLatin1String("authType") || key == QLatin1String("authStatusCode"))
		return false;
	return key == QLatin1String(k_session_cookie) || key == QLatin1String(k_check_cookie) ||
	       vto_log_is_sensitive_key(key.toStdString());
}

// Whatever a record holds of tokens and cookies is masked in every log from
// the moment it is known, the bare cookie value as well as "name=value".
void add_log_secrets(const QJsonObject &record)
{
	for (auto it = record.begin(); it != record.end(); ++it) {
		if (!it->isString() || !is_secret_key(it.key()))
			continue;
		const QString value = it->toString();
		vto_log_add_secret(value.toStdString());
		const qsizetype equals = value.indexOf(QLatin1Char('='));
		if (equals >= 0)
			vto_log_add_secret(value.mid(equals + 1).toStdString());
	}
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
	add_log_secrets(info);

	log_info(false, k_login_module, __FILE__, __LINE__, "save old version login info %s", success_text(save()));
}

void VTOLoginUserInfo::getUserInfoFromCamApp()
{
	std::lock_guard lock(mutex);
	// A failed read leaves the record as it was: it is normally empty here,
	// and a record set in memory must not vanish with a missing file.
	QJsonObject own;
	bool read = vto_read_json_cbor(own, vto_get_user_path(k_user_cache));
	if (read) {
		info = own;
		add_log_secrets(info);
	}
	if (!read || info.value(QLatin1String("token")).isNull()) {
		log_info(false, k_user_module, __FILE__, __LINE__, "get user info from lens");
		// Another program's file: adopted only when nobody else could have
		// written or read it.
		QByteArray bytes;
		const vto_private_read_t check = vto_read_private_file(vto_get_user_path(k_cam_user_cache), bytes);
		QJsonObject cam;
		read = check == vto_private_read_t::ok && vto_json_from_cbor(cam, bytes);
		if (read) {
			info = cam;
			add_log_secrets(info);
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
	add_log_secrets(info);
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
	add_log_secrets(info);
	save();
}

void VTOLoginUserInfo::setZRB2BTokenInfo(const QString &accessToken, const QString &refreshToken, qint64 expiresIn)
{
	std::lock_guard lock(mutex);
	info.insert(QStringLiteral("ZORP_access_token"), accessToken);
	info.insert(QStringLiteral("ZORP_refresh_token"), refreshToken);
	info.insert(QStringLiteral("ZORP_expires_in"), expiresIn);
	add_log_secrets(info);
	log_info(false, k_login_module, __FILE__, __LINE__, "save zrb2b token is %s.", success_text(save()));
}

bool VTOLoginUserInfo::save()
{
	std::lock_guard lock(mutex);
	return vto_write_json_cbor(vto_get_user_path(k_user_cache), info);
}

QString VTOLoginUserInfo::text(const char *key) const
{
	std::lock_guard lock(mutex);
	const QJsonValue value = info.value(QLatin1String(key));
	// A numeric code must read as its digits, not as "1e+06".
	if (value.isDouble())
		return QString::number(value.toInteger());
	return value.toVariant().toString();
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
	add_log_secrets(value);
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
}
