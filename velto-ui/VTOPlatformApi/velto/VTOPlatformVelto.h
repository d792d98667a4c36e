#pragma once
// The back-end session client: status and analytics requests.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <libwebfetch/request.h>

class VTOPlatformVelto : public QObject {
	Q_OBJECT
public:
	// Never null: made on first use (again after the application quit).
	static VTOPlatformVelto *instance();

	// A signed back-end POST for the path, with the session cookie; not sent.
	static vto::http::Request makeStatusRequest(const QString &path);
	// Posts body to the path without waiting. Nothing is sent while no back
	// end is configured.
	void sendAnalog(const QString &path, const QByteArray &body, bool log);
	// Runs the event loop until every report sent so far was answered, for
	// at most ms; a failed start ends right after its report. True when none
	// is left.
	bool waitForPendingAnalogs(int ms);

signals:
	void analogFinished();

private:
	VTOPlatformVelto();

	int pending = 0;
};
