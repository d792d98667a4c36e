#pragma once
// Helpers the service platforms, their live-information dialogs and the
// channel code share: image downloads into the image cache, channel profile
// images, masking of secrets in request logs, time texts, and two layout
// helpers. No state; every call is made on the main thread.

#include <libwebfetch/request.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <utility>
#include <vector>

class QFormLayout;

class QLabel;

class VTOAPICommon {
public:
	// How a service request treats its token first: 0 not at all, 1 only
	// when it is no longer valid (isTokenStillValid), anything else always.
	enum RefreshType : int { NotRefresh = 0, ValidRefresh = 1, ForceRefresh = 2 };

	using DownloadCallback = std::function<void(bool ok, const QString &path)>;

	// The callback runs later on the main thread, or at once (false, "") for
	// an empty url. Without saveFilePath the file goes to the image cache.
	static void downloadImageAsync(const QObject *receiver, const QString &url, const DownloadCallback &callback,
				       bool forceRefresh = false, const QString &saveFilePath = {});
	// Waits in a nested event loop for the reply.
	static std::pair<bool, QString> downloadImageSync(const QObject *receiver, const QString &url);
	// Fetches each channel's profile image that is not cached yet and stores
	// its path in the channel record.
	static void downloadChannelImageAsync(const QString &platformName);

	// Makes the request's log lines show each of texts masked.
	static void maskingUrlKeys(vto::http::Request &request, const QStringList &texts);
	static void maskingAfterUrlKeys(vto::http::Request &request, const QStringList &texts);

	// Tests: the clock behind getCurrentSecsSinceEpoch; empty restores the real one.
	static void setClockForTesting(std::function<qint64()> secsSinceEpoch);
	// The download time-out in ms.
	static int downloadTimeoutMs();
};

// The image cache's file for a URL: the cache folder + "/" + the MD5 of the URL.
QString getMd5ImagePath(const QString &url);
// text with every occurrence of each of texts (in list order) masked.
QString maskValuesInText(const QString &text, const QStringList &texts);

int getCurrentSecsSinceEpoch();
// More than 180 seconds of the token are left.
bool isTokenStillValid(int expiresAtSecs);
// 0 for an empty text or one that does not parse.
int isoTextToSecs(const QString &text);
// "yyyy-MM-ddTHH:mm:ss[.fraction]" read as the wall clock of Korea (UTC+9).
int kstTextToSecs(const QString &text);
// "yyyy-MM-ddTHH:mm:ss[.fraction]Z".
int utcTextToSecs(const QString &text);
// Empty for secs <= 0.
QString formatShortTime(int secs);
QString formatTimeWithUtcOffset(qint64 secs);
QString formatUtcIsoTime(int secs);

// The other element of the first pair whose first (matchFirst) or second
// element equals text; empty when none does.
QString getPairedValue(const std::vector<std::pair<QString, QString>> &pairs, const QString &text, bool matchFirst,
		       bool caseInsensitive);
// The row of the form whose label is label; -1 when none.
int getFormRowIndex(QLabel *label, QFormLayout *layout);
// The widest line of the label's text wrapped at the label's width.
int getWrappedTextWidth(QLabel *label);
