#pragma once
// The signed-in user's account record and its file, the user cache. Read
// from any thread (the request-header factory runs on the network thread),
// so every access takes the store's lock.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <mutex>

class VTOLoginUserInfo {
public:
	// While nobody is signed in (no token), every call reads the user cache
	// again, and the camera app's when ours has nothing.
	static VTOLoginUserInfo *instance();

	// Reloads the record from the user cache; when that cache is missing or
	// holds a null token, adopts the camera app's record instead (only from a
	// file of this user with mode 0600) and marks the record "isCam".
	void getUserInfoFromCamApp();
	// Sign-out: empties the record and deletes the user cache.
	void clearLoginInfo();
	// Signed in by this program, not adopted from the camera app.
	bool isOwnLogin() const;
	void setOwnLogin(bool own);
	// The record came from the camera app ("isCam"), whatever the flag says.
	bool isFromCamApp() const;
	// The first "QUIB_SES" cookie of a QList<QNetworkCookie>, then saved.
	void updateSessionCookie(const QVariant &cookies);
	// The reply's "token" and the first "QUIB_CHK" Set-Cookie, then saved.
	void updateTokenInfo(const QJsonObject &reply, const QVariant &cookies);
	// The cloud-B2B tokens; expiresIn is an absolute time in epoch seconds.
	void setZRB2BTokenInfo(const QString &accessToken, const QString &refreshToken, qint64 expiresIn);

	// The session token, the cookies and the cloud-B2B tokens are secrets:
	// never log them.
	QString getToken() const;
	QString getUserCode() const;
	// "hashedUserCode" as text, empty when nobody is signed in.
	QString getHashedUserCode() const;
	QString getEmail() const;
	QString getNickname() const;
	// "authType", empty when there is none.
	QString getAuthType() const;
	QString getProfileThumbnailUrl() const;
	// "login_name", the name of the login path used; empty when absent.
	QString getLoginName() const;
	QString getZORPAccessToken() const;
	QString getZORPRefreshToken() const;
	qint64 getZORPExpiresIn() const;
	QString getZORPServiceId() const;
	// The cloud-B2B service the user signed in through, empty for any other
	// login.
	QString getZORPServiceName() const;
	QString getZORPServiceAuthUrl() const;
	// "QUIB_SES=<value>", the login-session cookie.
	QByteArray getSessionCookie() const;
	// "QUIB_CHK=<value>", the session-check cookie.
	QByteArray getSessionCheckCookie() const;

	// Memory only: the record is replaced or emptied and the own-login flag
	// is as after start-up; no file is written or deleted.
	void setUserInfo(const QJsonObject &info);
	void clear();
	// As before the first instance(): the next one imports the earlier
	// version's settings again. For test programs whose cases share a process.
	static void resetForTesting();

private:
	VTOLoginUserInfo() = default;
	static VTOLoginUserInfo &storage();
	VTOLoginUserInfo(const VTOLoginUserInfo &) = delete;
	VTOLoginUserInfo &operator=(const VTOLoginUserInfo &) = delete;

	// Once, at the first instance(): the earlier version's settings, if any.
	void importOldVersion();
	void getUserInfoFromOldVersion(const QString &path);
	bool save();
	QString text(const char *key) const;

	// Recursive: the public operations call each other under the lock, and
	// a log handler may read the store while a reload is logging.
	mutable std::recursive_mutex mutex;
	QJsonObject info;
	bool ownLogin = true;
	bool started = false;
	// The user cache could not be read: it is not replaced by a record that
	// holds no sign-in.
	bool keepDamagedRecord = false;
};
