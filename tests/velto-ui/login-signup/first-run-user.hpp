#pragma once
// A new user's first run: the local back end program as the run script
// starts it, the login window's pages as the user finds them, and a user
// who signs up through the login window.

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

class QToolButton;
class SignupWithEmailView;
class VTOLoginMainView;
class VTOSelectLoginPlatformView;

namespace vto::test {

// The local back end program as the run script starts it; its first line
// is its address. Stopped with the object.
class FirstRunBackend {
public:
	explicit FirstRunBackend(const QString &settings);
	~FirstRunBackend() { stop(); }
	QString address() const { return QString::fromUtf8(out.left(out.indexOf('\n'))); }
	qint64 processId() const { return process.processId(); }
	// Everything it printed, once it is stopped.
	QByteArray stop();

private:
	QProcess process;
	QByteArray out;
};

// Where a new user's first run starts: the program reads the back end's
// service settings and finds its own folder, and the login window waits for
// the user.
void prepareFirstRun(const QString &serviceSettings);

// Closes the notice a back end greets a new user with before the login
// window, as the user would; true when one was shown.
bool closeShownNotice();

// The login window while it shows its pages, else null.
VTOLoginMainView *shownLoginWindow();
// The platform page while it shows, else null.
VTOSelectLoginPlatformView *shownPlatformPage();
// The platform page's sign-up link while the page shows, else null.
QToolButton *signUpLink();
// The sign-up page while it is the login window's current page, else null.
SignupWithEmailView *shownSignupPage();
// Types the form as the user does, then presses the create button from the
// event loop: what it opens runs a loop of its own.
void fillSignUpForm(SignupWithEmailView *page, const QString &email, const QString &nickname, const QString &password);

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
