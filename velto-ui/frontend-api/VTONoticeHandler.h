#pragma once
// The back end's notices (announcements): fetched on request, kept by
// sequence number, and handed out newest first, each at most once across
// runs. What was handed out or passed over as expired is recorded in
// "notice.bin" in the user folder. Main thread only.

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>

class VTONoticeHandler : public QObject {
	Q_OBJECT
public:
	using NoticeCallback = std::function<void(const QVariantMap &)>;

	static VTONoticeHandler *instance();
	// No notice known or shown, as in a fresh process. For test programs
	// whose cases share a process.
	static void resetForTesting();

	// Asks url (signed with hmacKey) for the notices; then, whatever the
	// outcome, calls callback once on the application's thread with
	// getNewNotice()'s answer, unless receiver is gone by then.
	void getNoticeInfoFromRemote(const QObject *receiver, const QString &url, const QString &hmacKey,
				     NoticeCallback callback);
	// Adds the notices of a reply body (a JSON array); anything else adds nothing.
	void parseNotices(const QByteArray &body);
	// The newest notice neither shown nor expired, else an empty map. It and
	// the expired ones newer than it count as shown from now on.
	QVariantMap getNewNotice();

	// Where the shown notices are recorded.
	static QString noticeCachePath();

private:
	VTONoticeHandler() = default;

	void readNoticeCache();

	QMap<int, QVariantMap> notices;
	QSet<int> shown;
};
