#pragma once
// The stream-service account connected to the stream settings of a profile.
// No account type is registered, so every lookup answers "none" and the
// main window's account stays empty; the callers still branch on the flags.

#include <memory>
#include <string>
#include <utility>

class OBSBasic;
class QWidget;

struct AccountDefinition {
	// Matched as a part of a stream service's name.
	std::string service;
	// 0 none; 1 and 2 are the two kinds of account connection.
	int type = 0;
	// The service's login happens outside (the stream key is entered as usual).
	bool external = false;
	// Going live needs a broadcast set up on the service first.
	bool broadcastFlow = false;
};

class Auth {
public:
	explicit Auth(AccountDefinition definition) : def(std::move(definition)) {}
	virtual ~Auth() = default;

	const AccountDefinition &definition() const { return def; }
	bool external() const { return def.external; }
	bool broadcastFlow() const { return def.broadcastFlow; }

	// The first registered definition whose service text occurs in the name.
	static int TypeForService(const std::string &service);
	static bool IsExternalForService(const std::string &service);
	static std::shared_ptr<Auth> CreateForService(const std::string &service);

	// The account named by the profile's "Auth"/"Type" becomes the window's
	// (null: the application's main window).
	static void LoadFromProfile(OBSBasic *window = nullptr);
	// Stores the window's account into its profile; without one the stale
	// key is removed, and the profile written only when it held one.
	static void SaveToProfile(OBSBasic *window = nullptr);

private:
	AccountDefinition def;
};

class OAuth : public Auth {
public:
	using Auth::Auth;

	// No dialog is shown while no account type exists.
	static std::shared_ptr<Auth> StartLoginForService(QWidget *parent, const std::string &service);
	static void DeleteCookiesForService(const std::string &service);
};
