#pragma once
// The resolution guide: the advice on the output resolution a service
// expects, opened from the channel dialogs, and the tip shown when the
// current output does not suit a channel.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

// TODO(ResolutionGuidePage): the guide page and the resolution tip; until then the requests are kept and logged.
class ResolutionGuidePage {
public:
	// Opens the guide modally; once the user changed the resolution it
	// closes widget.
	static void showResolutionGuideCloseAfterChange(QWidget *widget);
	// Checks the channel's service against the current output.
	static void checkResolutionForChannel(QWidget *parent, const QString &uuid);
	static void checkResolutionForPlatform(QWidget *parent, const QString &platform, int dataType, bool vertical);

	struct Request {
		QString call;
		QPointer<QWidget> widget;
		QString uuid;
		QString platform;
		int dataType = 0;
		bool vertical = false;
	};
	// What was asked so far, oldest first (main thread).
	static QList<Request> requests();
	static void clearRequests();
};
