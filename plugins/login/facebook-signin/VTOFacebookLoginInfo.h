#pragma once
// Signs the user in to Facebook with the OAuth implicit grant of Facebook's
// web login dialog, in the host's login browser.

#include <host-api/login-info.h>

class VTOFacebookLoginInfo final : public VTOLoginInfo {
public:
	// The module's one object, made on first use.
	static VTOFacebookLoginInfo *instance();

	int loginType() const override { return 3; }
	int loginId() const override { return 2; }
	QString name() const override;
	QString icon(int kind) const override;
	int loginMode() const override { return 1; }
	// Writes "channel_name" on every real redirect, "access_token" when the
	// redirect carries this login's state and a token.
	bool loginWithAccount(QHash<QString, QVariant> &result, UseFor useFor, QWidget *parent) const override;
	QString description() const override { return {}; }

private:
	VTOFacebookLoginInfo() = default;
	~VTOFacebookLoginInfo() override = default;
};
