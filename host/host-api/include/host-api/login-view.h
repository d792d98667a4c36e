#pragma once
// What a login plug-in asks of the host around its browser sign-in: the
// cookie stores, the modal browser window (the front end's, through its
// callback table) and reading the OAuth answer out of a redirect URL.

#include "host-api/frontend-types.h"

#include <QHash>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <map>
#include <string>

class QWidget;

// Deletes the cookies kept under the cookie-store name; a plug-in calls it
// right before it opens its browser view with the same name.
void del_pannel_cookies(const QString &cookieStore);

// Shows the modal browser window on url with the cookie store of that name.
// checker sees every URL the page goes to (an application scheme's right
// after the web page that sent the browser there) with the store's cookies
// for that URL's host when readCookies is set: its Accept ends the window
// with true, its Reject with false; closing the window gives false. False at
// once without a front end.
bool vto_browser_view(QHash<QString, QVariant> &result, const QUrl &url,
		      const std::map<std::string, std::string> &headers, const QString &cookieStore,
		      const vto_result_checker &checker, QWidget *parent, bool readCookies);
// The same, with a script the page runs.
bool vto_browser_view(QHash<QString, QVariant> &result, const QUrl &url,
		      const std::map<std::string, std::string> &headers, const QString &cookieStore,
		      const std::string &script, const vto_result_checker &checker, QWidget *parent, bool readCookies);

// The authorization code of a redirect URL (its query's "code"), decoded;
// empty when there is none.
QString vto_get_code_from_url(const QString &url);
// The access token of an implicit-grant redirect URL (its fragment's
// "access_token"), decoded; empty when there is none. A secret: never log it.
QString vto_get_oauth_token_from_url(const QString &url);

// A random OAuth "state" (16 bytes, base64url): the redirect must bring it
// back, else the answer is a forged one (login CSRF, token injection). A
// secret of its login: never log it.
QString vto_oauth_random_state();
// Whether the browser reached the configured redirect itself: the same
// scheme, host, port and path (a prefix match would also take a look-alike
// host or another path on the redirect's host).
bool vto_is_oauth_redirect(const QUrl &seen, const QUrl &redirect);

// What an OAuth redirect brought back, read against the sign-in's state.
struct vto_oauth_outcome {
	enum Kind {
		// No redirect was reached: the window was closed.
		None,
		// Without this sign-in's state, or with another (login CSRF).
		WrongState,
		// The user said no.
		Denied,
		// The service named another error.
		Refused,
		// The state matched, the asked value is missing.
		Empty,
		Answered,
	};
	Kind kind = None;
	// The asked value (a code or a token): a secret, never log it.
	QString value;
	// The service's error description, else its error code.
	QString error;
};
// Reads the redirect's query and fragment (services answer in either): the
// state first, then an error, then the value of key.
vto_oauth_outcome vto_read_oauth_redirect(const QUrl &seen, const QString &state, const QString &key);
// The kind's name, for the log.
const char *vto_oauth_outcome_name(const vto_oauth_outcome &outcome);
// What the user reads when the sign-in of service ended with that outcome
// (empty for an answer): which service, why, and that no channel was added.
QString vto_oauth_failure_text(const vto_oauth_outcome &outcome, const QString &service);
