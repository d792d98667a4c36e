#pragma once
// Web pages in dialogs and embedded widgets for the studio's own windows
// (login, update tips, notices): one call makes the page from a parameter
// object, and the page reports its navigation through a browser handle.

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QNetworkCookie>
#include <QSize>
#include <QString>

#include <functional>
#include <string>

class QDialog;
class QWidget;

namespace vto::browser {

// A cookie of the page's store as the page's callbacks see it.
struct Cookie {
	QString name;
	QString value;
	QString domain;
	QString path;
	bool secure = false;
	bool httpOnly = false;
};
using Cookies = QList<Cookie>;

// The page behind a dialog or widget, handed to the callbacks. Valid until
// the page's owner is destroyed.
class IBrowser {
public:
	virtual ~IBrowser() = default;

	// Ends the page: a dialog finishes with the result (0 or 1), a widget
	// stops its page. The done callback runs first, once.
	virtual void done(int result) = 0;
	// Hands a message to the page's script as a "vto-message" event whose
	// detail is {type, message}; nothing is sent while type is empty.
	virtual void sendMessage(const QString &type, const QString &message) = 0;
	// Closes the page (a dialog is rejected unless done ran before).
	virtual void close() = 0;

	virtual void load(const QString &url) = 0;
	virtual QString url() const = 0;
	// The dialog or widget that shows the page.
	virtual QWidget *widget() const = 0;
};

using UrlChanged = std::function<void(IBrowser *browser, const QString &url, const Cookies &cookies)>;
using BrowserDone = std::function<void(IBrowser *browser)>;
// A message of the page's script: window.sendToCpp(type, object) or
// window.sendToVelto(type, object).
using MessageReceived = std::function<void(IBrowser *browser, const QString &type, const QJsonObject &message)>;

struct Params {
	// The page's cookie store, a relative path below the cookie root
	// (persistent cookies on disk); empty: a store that lives in memory only.
	QString cookieStoragePath;
	QString url;
	// Dialog size; an empty size keeps the default 800 x 600.
	QSize size;
	// The dialog's title follows the page's title.
	bool autoSetTitle = true;
	QString title;
	QWidget *parent = nullptr;
	// The dialog or widget stays hidden until the first load has ended.
	bool showAtLoadEnded = false;
	// Painted behind the page until it has drawn (and behind a transparent one).
	QColor backgroundColor = QColor(255, 255, 255);
	// Extra style sheet put into every page that loads.
	QString css;
	// Extra request headers of every request of the page.
	QMap<std::string, std::string> headers;
	// Runs in every page that loads, before the page's own scripts.
	QString script;
	// After every URL change, with the cookies of the page's store as they
	// are once the change's own cookie events have arrived.
	UrlChanged urlChanged;
	// Once, when the page ends (done, close or the owner's destruction).
	BrowserDone browserDone;
	// Every message of the page's script, until the page ends.
	MessageReceived messageReceived;
};

// A modal dialog showing the page, for exec(); null when the page cannot be
// made (no URL, or a cookie path that leaves the cookie root).
QDialog *newBrowserDialog(const Params &params);
// A widget showing the page, a child of params.parent; done (when given)
// replaces params.browserDone. Null when the page cannot be made.
QWidget *newBrowserWidget(const Params &params, const BrowserDone &done = {});
// The handle of a dialog or widget made above; null for any other widget.
IBrowser *browserOf(QWidget *widget);

QList<QNetworkCookie> toNetworkCookieList(const Cookies &cookies);

} // namespace vto::browser
