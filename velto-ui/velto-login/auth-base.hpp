#pragma once
// The stream-service account connected to the stream settings of a profile.
// No account type is registered yet, so the main window's account stays
// empty; the callers still branch on the two flags below.

#include <string>
#include <utility>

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

private:
	AccountDefinition def;
};
