/*
 * Keeps the logins that plug-ins register by name and starts them on request. The registry stores
 * plain pointers and never deletes them, so an object must be unregistered before it goes away. A
 * channel login looks for a plug-in first, then for a service the host can sign in itself, and
 * otherwise tells the user. The registry lock covers only the lookup, so a login may run long or
 * use the registry itself.
 */
#include "host-api/login-info.h"
#include "host-api/channel-signin.h"
#include "host-api/host-api.h"
#include "host-api/live-controls.h"

#include <libjournal/journal.h>

#include <QByteArray>
#include <QDialogButtonBox>

#include <map>
#include <mutex>

namespace {

constexpr const char *k_module = "host-api/login";

struct Registry {
	std::mutex mutex;
	std::map<QString, VTOLoginInfo *> byName;
};

// Never destroyed: a module may unregister while the process ends.
Registry &registry()
{
	static auto *instance = new Registry;
	return *instance;
}

} // namespace

VTOLoginInfo::~VTOLoginInfo() = default;

// A login is synchronous unless its class overrides this.
VTOLoginInfo::ImplementType VTOLoginInfo::loginWithAccountImplementType() const
{
	return ImplementSync;
}

// The default runs the blocking login and calls back before it returns, on the caller's thread. A
// class with a truly asynchronous login has to override it.
void VTOLoginInfo::loginWithAccountAsync(const LoginCallback &callback, UseFor useFor, QWidget *parent) const
{
	QHash<QString, QVariant> result;
	const bool ok = loginWithAccount(result, useFor, parent);
	if (callback)
		callback(ok, result);
}

bool VTOLoginInfo::rtmpView(QJsonObject &, UseFor, QWidget *) const
{
	return false;
}

bool vto_register_login_info(VTOLoginInfo *info)
{
	if (!info) {
		vto_warn(false, k_module, __FILE__, __LINE__, 0, "login registration refused: no login object");
		return false;
	}
	const QString name = info->name();
	const QByteArray text = name.toUtf8();
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	// The first login under a name stays; emplace leaves the map untouched for a second one.
	if (!r.byName.emplace(name, info).second) {
		vto_warn(false, k_module, __FILE__, __LINE__, 1,
			 "login registration refused: a login for \"%s\" is already registered", text.constData());
		return false;
	}
	vto_info(false, k_module, __FILE__, __LINE__, 1, "login registered for \"%s\"", text.constData());
	return true;
}

void vto_unregister_login_info(VTOLoginInfo *info)
{
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	for (auto it = r.byName.begin(); it != r.byName.end(); ++it) {
		// Searching by object and not by name means that a refused duplicate cannot remove the
		// login that holds its name.
		if (it->second == info) {
			r.byName.erase(it);
			return;
		}
	}
}

// The pointer is handed out after the lock is released, so the caller must not use it past the
// object's unregistration.
VTOLoginInfo *vto_get_login_info(const QString &name)
{
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	const auto it = r.byName.find(name);
	return it == r.byName.end() ? nullptr : it->second;
}

void vto_login_async(const VTOLoginInfo::LoginCallback &callback, const QString &name, QWidget *parent,
		     VTOLoginInfo::UseFor useFor)
{
	VTOLoginInfo *info = vto_get_login_info(name);
	if (!info) {
		const QByteArray text = name.toUtf8();
		vto_warn(false, k_module, __FILE__, __LINE__, 1, "login asked for \"%s\", which no plug-in registered",
			 text.constData());
		// The callback hears of the failure too, so a caller waiting for it does not hang.
		if (callback)
			callback(false, {});
		return;
	}
	info->loginWithAccountAsync(callback, useFor, parent);
}

void vto_channel_login_async(const VTOLoginInfo::LoginCallback &callback, const QString &name, QWidget *parent)
{
	// A plug-in's own login comes first; the host signs in the services it describes.
	if (!vto_get_login_info(name) && vto::signin::isKnown(name)) {
		vto::signin::run(callback, name, parent);
		return;
	}
	if (!vto_get_login_info(name)) {
		// The tile was pressed: a silent no would leave the user wondering.
		const QByteArray text = name.toUtf8();
		vto_warn(false, k_module, __FILE__, __LINE__, 1, "no channel sign-in for \"%s\" in this studio",
			 text.constData());
		vto_alert_error_message(parent, QString::fromUtf8(vto_translate("Alert.Title")),
					QString::fromUtf8(vto_translate("Channels.SignIn.NotBuilt")).arg(name),
					QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		if (callback)
			callback(false, {});
		return;
	}
	vto_login_async(callback, name, parent, VTOLoginInfo::UseForLogin);
}
