/*
 * Plays a new user against the real widgets of the program, in the process that runs it, with the
 * local back end as a child process. FirstRunUser's timer calls step(), which looks at what is on
 * screen and takes at most one action. The lookups start from the application's top-level widgets
 * and give null until their target shows, so a step that finds nothing just leaves the work to a
 * later tick. Call prepareFirstRun() before the program entry runs, with the same settings path
 * the back end got.
 */
#include "first-run-user.hpp"
#include "../program-entry.hpp"

#include "frontend-api/VTONoticeView.h"
#include "velto-login/VTOLoginMainView.h"
#include "velto-login/ui/LoginBackgroundView.h"
#include "velto-login/ui/SignupWithEmailView.h"
#include "velto-login/ui/VTOLoginView.h"
#include "velto-login/ui/VTOSelectLoginPlatformView.h"
#include "velto-login/ui/VTOTermsOfAgreeView.h"

#include <harness/test-env.h>
#include <libbasekit/basekit.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace vto::test {

void prepareFirstRun(const QString &serviceSettings)
{
	useServiceSettings(serviceSettings);
	VTOLoginMainView::setAnswerForTesting(VTOLoginMainView::k_wait_for_user);
	// The program entry runs inside the test's own process, so the executable's folder would be
	// the test's, not the program's.
	vto_set_app_dir_override(runDir() + "/bin/64bit");
}

FirstRunBackend::FirstRunBackend(const QString &settings)
{
	process.setProgram(vto::test::buildPath(VELTO_BACKEND_PROGRAM));
	process.setArguments({"--settings", settings});
	process.start();
	// On failure out stays empty, and so does address(), which is what callers check.
	if (!process.waitForStarted(5000))
		return;
	// Output can arrive in pieces, so gather until the first line is whole, for at most 100 waits
	// of 100 ms, about ten seconds.
	for (int i = 0; i < 100 && !out.contains('\n'); ++i) {
		process.waitForReadyRead(100);
		out += process.readAllStandardOutput();
	}
}

QByteArray FirstRunBackend::stop()
{
	// A second call, such as the destructor's after a test's own, skips this and returns the same
	// bytes.
	if (process.state() != QProcess::NotRunning) {
		process.terminate();
		if (!process.waitForFinished(5000)) {
			process.kill();
			process.waitForFinished(5000);
		}
	}
	out += process.readAllStandardOutput();
	out += process.readAllStandardError();
	return out;
}

bool closeShownNotice()
{
	for (QWidget *widget : QApplication::topLevelWidgets()) {
		if (auto *notice = qobject_cast<VTONoticeView *>(widget); notice && notice->isVisible()) {
			notice->reject();
			return true;
		}
	}
	return false;
}

VTOLoginMainView *shownLoginWindow()
{
	for (QWidget *widget : QApplication::topLevelWidgets())
		if (auto *window = qobject_cast<VTOLoginMainView *>(widget);
		    window && window->isVisible() && window->loginView())
			return window;
	return nullptr;
}

VTOSelectLoginPlatformView *shownPlatformPage()
{
	VTOLoginMainView *window = shownLoginWindow();
	VTOSelectLoginPlatformView *page = window ? window->loginView()->backgroundPage()->selectPage() : nullptr;
	return page && page->isVisible() ? page : nullptr;
}

QToolButton *signUpLink()
{
	VTOSelectLoginPlatformView *page = shownPlatformPage();
	return page ? page->findChild<QToolButton *>("defaultSignupBtn") : nullptr;
}

SignupWithEmailView *shownSignupPage()
{
	VTOLoginMainView *window = shownLoginWindow();
	if (!window)
		return nullptr;
	QStackedWidget *stack = window->loginView()->pageStack();
	// The stack owns its hidden pages too, so finding the page is not enough: it must also be the
	// current one.
	auto *page = stack->findChild<SignupWithEmailView *>();
	return page && stack->currentWidget() == page ? page : nullptr;
}

void fillSignUpForm(SignupWithEmailView *page, const QString &email, const QString &nickname, const QString &password)
{
	QTest::keyClicks(page->findChild<QLineEdit *>("signEmailAddressLineEdit"), email);
	QTest::keyClicks(page->findChild<QLineEdit *>("signUsernameLineEdit"), nickname);
	QTest::keyClicks(page->findChild<QLineEdit *>("lineEdit"), password);
	QMetaObject::invokeMethod(page->findChild<QPushButton *>("createNewAccountBtn"), &QPushButton::click,
				  Qt::QueuedConnection);
}

FirstRunUser::FirstRunUser(FirstRunSeen &seen, const QString &email, const QString &password, QObject *parent)
	: QObject(parent), seen(seen), email(email), password(password)
{
	// This also fires in the event loop a dialog runs, which lets step() answer that dialog.
	connect(&poll, &QTimer::timeout, this, [this] { step(); });
	poll.start(50);
}

void FirstRunUser::step()
{
	// Notices and terms come first at every stage, even after the form is typed, since either can
	// open over a page.
	if (closeShownNotice())
		return;
	for (QWidget *widget : QApplication::topLevelWidgets()) {
		if (auto *terms = qobject_cast<VTOTermsOfAgreeView *>(widget); terms && terms->isVisible()) {
			++seen.termsShown;
			terms->done(1);
			return;
		}
	}
	if (!linkClicked) {
		QToolButton *link = signUpLink();
		if (!link)
			return;
		// Set before the queued click runs, or the next tick could queue a second one.
		linkClicked = true;
		// Its terms dialog runs a loop of its own: not inside this step.
		QMetaObject::invokeMethod(link, &QToolButton::click, Qt::QueuedConnection);
		return;
	}
	SignupWithEmailView *page = shownSignupPage();
	if (seen.typed || !page)
		return;
	// Says the form came up and is typed once, not that the account was created.
	seen.typed = true;
	fillSignUpForm(page, email, "First", password);
}

} // namespace vto::test
