#pragma once
// Signs the user in to the shopping-live service, from the account login
// page or the quill-bay store's, in the host's login browser: the answer is
// a live-commerce token that the service's page hands to an application
// scheme, or the ID service's three login cookies.

#include <host-api/frontend-types.h>
#include <host-api/login-info.h>

#include <QString>
#include <QStringList>

class VTOTorvuShoppingLiveLoginInfo final : public VTOLoginInfo {
public:
	static VTOTorvuShoppingLiveLoginInfo *instance();

	int loginType() const override { return 6; }
	int loginId() const override { return 12; }
	QString name() const override;
	QString icon(int) const override { return {}; }
	int loginMode() const override { return 0; }
	// Only the ordinary sign-in (2) and the store sign-in (4).
	bool loginWithAccount(QHash<QString, QVariant> &result, UseFor useFor, QWidget *parent) const override;
	QString description() const override { return {}; }

	// What one browsing step trusts and what it found out.
	struct Browsing {
		// The page the sign-in opened.
		QString startPage;
		// Hosts whose pages may hand over a token: the account login page's,
		// the quill-bay page's and the start page's.
		QStringList pageHosts;
		// The ID service's cookie domain (leading dot), or empty: then only
		// the start page's host counts for the cookies.
		QString cookieDomain;
		// The last web page the browser showed.
		QString lastPage;
		// An application redirect came without a token.
		bool retry = false;
		// A page that is not the service's handed over a token.
		bool foreign = false;
	};
	static Browsing browsingFor(const QString &startPage);
	// The page check of the login browser.
	static VTOResultCheckingResult check(Browsing &browsing, QHash<QString, QVariant> &result, const QString &url,
					     const QMap<QString, QString> &cookies);

private:
	VTOTorvuShoppingLiveLoginInfo() = default;
	~VTOTorvuShoppingLiveLoginInfo() override = default;
};
