#pragma once
// Signs the user in to the community service (GAVO) with the OAuth code
// flow in the host's login browser; the code is exchanged for a token later,
// by the channel refresh.

#include <host-api/login-info.h>

class VTOGavoLoginInfo final : public VTOLoginInfo {
public:
	// The module's one object, made on first use.
	static VTOGavoLoginInfo *instance();

	int loginType() const override { return 2; }
	int loginId() const override { return 9; }
	QString name() const override;
	// Kind 2: the module's picture file (empty when it is missing).
	QString icon(int kind) const override;
	int loginMode() const override { return 2; }
	// Writes "channel_code" when the browser reaches the configured redirect
	// with a code.
	bool loginWithAccount(QHash<QString, QVariant> &result, UseFor useFor, QWidget *parent) const override;
	QString description() const override { return {}; }

private:
	VTOGavoLoginInfo() = default;
	~VTOGavoLoginInfo() override = default;
};
