#pragma once
// A new user's first run: the local back end program as the run script
// starts it, and a user who signs up through the login window.

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

namespace vto::test {

// The local back end program as the run script starts it; its first line
// is its address. Stopped with the object.
class FirstRunBackend {
public:
	explicit FirstRunBackend(const QString &settings);
	~FirstRunBackend() { stop(); }
	QString address() const { return QString::fromUtf8(out.left(out.indexOf('\n'))); }
	// Everything it printed, once it is stopped.
	QByteArray stop();

private:
	QProcess process;
	QByteArray out;
};

struct FirstRunSeen {
	int termsShown = 0;
	bool typed = false;
};

// Plays the new user: from the platform page to the sign-up link, through
// the terms, then types the form and creates the account.
class FirstRunUser : public QObject {
public:
	FirstRunUser(FirstRunSeen &seen, const QString &email, const QString &password, QObject *parent);

private:
	void step();

	FirstRunSeen &seen;
	const QString email;
	const QString password;
	QTimer poll;
	bool linkClicked = false;
};

} // namespace vto::test
