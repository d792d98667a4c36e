#pragma once
// The contract between a login plug-in and the host: each login module
// registers one object of a class derived from VTOLoginInfo, and the host
// runs its sign-in when a login for the service's name is asked for.

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

class VTOLoginInfo {
public:
	// Which of the two login operations the object carries out itself; the
	// host runs the asynchronous one, whose default wraps the other.
	enum ImplementType : int {
		ImplementSync = 0,
		ImplementAsync = 1,
	};
	// The purpose of a sign-in, handed on unchanged to loginWithAccount.
	enum UseFor : int {
		UseForLogin = 2,
		// The shopping-live store sign-in (a store access token).
		UseForStoreLogin = 4,
	};
	using LoginCallback = std::function<void(bool ok, const QHash<QString, QVariant> &result)>;

	VTOLoginInfo(const VTOLoginInfo &) = delete;
	VTOLoginInfo &operator=(const VTOLoginInfo &) = delete;

protected:
	VTOLoginInfo() = default;
	// The plug-in owns its object; the host never deletes it.
	virtual ~VTOLoginInfo();

public:
	virtual int loginType() const = 0;
	virtual int loginId() const = 0;
	// The name logins are asked for under, also the result's "channel_name".
	virtual QString name() const = 0;
	// Empty for a kind the service has no icon of.
	virtual QString icon(int kind) const = 0;
	virtual int loginMode() const = 0;
	virtual ImplementType loginWithAccountImplementType() const;
	// Runs the whole sign-in in front of the user (modal); writes its keys
	// into result and removes none.
	virtual bool loginWithAccount(QHash<QString, QVariant> &result, UseFor useFor, QWidget *parent) const = 0;
	// By default loginWithAccount on an empty hash, then the callback.
	virtual void loginWithAccountAsync(const LoginCallback &callback, UseFor useFor, QWidget *parent) const;
	virtual QString description() const = 0;
	// By default false: the service offers no RTMP set-up of its own.
	virtual bool rtmpView(QJsonObject &result, UseFor useFor, QWidget *parent) const;
};

// False for null and for a second object under a name already registered
// (the first one stays); the name is the object's name() at registration.
bool vto_register_login_info(VTOLoginInfo *info);
// Takes the object out of the registry; an object not in it changes nothing.
void vto_unregister_login_info(VTOLoginInfo *info);
// The object registered under name (for the service's values), or null.
VTOLoginInfo *vto_get_login_info(const QString &name);

// Runs the login of the service registered under name (its
// loginWithAccountAsync). A name nobody registered gets callback(false, {})
// and a log line. UI thread only.
void vto_login_async(const VTOLoginInfo::LoginCallback &callback, const QString &name, QWidget *parent,
		     VTOLoginInfo::UseFor useFor);
// A channel's login: a registered plug-in's (as vto_login_async with
// UseForLogin), else the host's own sign-in of the service
// (host-api/channel-signin.h), which says to the user why none ran.
void vto_channel_login_async(const VTOLoginInfo::LoginCallback &callback, const QString &name, QWidget *parent);
