#pragma once
// The signed-in user's information as the login code stored it. Read from
// any thread (the request-header factory runs on the network thread).

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <mutex>

class VTOLoginUserInfo {
public:
	static VTOLoginUserInfo *instance();

	// "authType", empty when there is none.
	QString getAuthType() const;
	// "email" and "nickname", empty when absent.
	QString getEmail() const;
	QString getNickname() const;
	// "hashedUserCode" as text, empty when nobody is signed in.
	QString getHashedUserCode() const;
	// "login_name", the name of the login path used; empty when absent.
	QString getLoginName() const;
	// The cloud-B2B service the user signed in through ("ZORP_service_name"),
	// empty for any other login.
	QString getZORPServiceName() const;
	// The login-session cookie ("QUIB_SES"); a secret, never log it.
	QByteArray getSessionCookie() const;
	// The session-check cookie ("QUIB_CHK"); a secret as well.
	QByteArray getSessionCheckCookie() const;

	// A user info is stored and was not taken from the camera app ("isCam").
	bool hasOwnUserInfo() const;
	// Adopts the camera app's signed-in user, when it has one.
	void getUserInfoFromCamApp();

	void setUserInfo(const QJsonObject &info);
	void clear();

private:
	VTOLoginUserInfo() = default;
	QString text(const char *key) const;

	mutable std::mutex mutex;
	QJsonObject info;
};
