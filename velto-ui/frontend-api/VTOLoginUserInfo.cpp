#include "VTOLoginUserInfo.h"

#include <libjournal/journal.h>

#include <QJsonValue>
#include <QVariant>

VTOLoginUserInfo *VTOLoginUserInfo::instance()
{
	static VTOLoginUserInfo store;
	return &store;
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

QString VTOLoginUserInfo::getAuthType() const
{
	return text("authType");
}

QString VTOLoginUserInfo::getEmail() const
{
	return text("email");
}

QString VTOLoginUserInfo::getNickname() const
{
	return text("nickname");
}

QString VTOLoginUserInfo::getLoginName() const
{
	return text("login_name");
}

QString VTOLoginUserInfo::getHashedUserCode() const
{
	return text("hashedUserCode");
}

QByteArray VTOLoginUserInfo::getSessionCookie() const
{
	return text("QUIB_SES").toUtf8();
}

QByteArray VTOLoginUserInfo::getSessionCheckCookie() const
{
	return text("QUIB_CHK").toUtf8();
}

bool VTOLoginUserInfo::hasOwnUserInfo() const
{
	std::lock_guard lock(mutex);
	return !info.isEmpty() && !info.value(QLatin1String("isCam")).toBool();
}

void VTOLoginUserInfo::getUserInfoFromCamApp()
{
	vto_info(false, "launcher/login", __FILE__, __LINE__, 0, "camera app user info requested; not available yet");
}

void VTOLoginUserInfo::setUserInfo(const QJsonObject &value)
{
	// The session cookie and any token the login stored never reach a log.
	for (auto it = value.begin(); it != value.end(); ++it) {
		if (it->isString() && (it.key() == QLatin1String("QUIB_SES") || it.key() == QLatin1String("QUIB_CHK") ||
				       vto_log_is_sensitive_key(it.key().toStdString())))
			vto_log_add_secret(it->toString().toStdString());
	}
	std::lock_guard lock(mutex);
	info = value;
}

void VTOLoginUserInfo::clear()
{
	std::lock_guard lock(mutex);
	info = {};
}

QString VTOLoginUserInfo::getZORPServiceName() const
{
	return text("ZORP_service_name");
}
