#include "first-run-user.hpp"

#include "velto-login/VTOLoginMainView.h"
#include "velto-login/ui/LoginBackgroundView.h"
#include "velto-login/ui/SignupWithEmailView.h"
#include "velto-login/ui/VTOLoginView.h"
#include "velto-login/ui/VTOSelectLoginPlatformView.h"
#include "velto-login/ui/VTOTermsOfAgreeView.h"

#include <harness/test-env.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace vto::test {

FirstRunBackend::FirstRunBackend(const QString &settings)
{
	process.setProgram(vto::test::buildPath(VELTO_BACKEND_PROGRAM));
	process.setArguments({"--settings", settings});
	process.start();
	if (!process.waitForStarted(5000))
		return;
	for (int i = 0; i < 100 && !out.contains('\n'); ++i) {
		process.waitForReadyRead(100);
		out += process.readAllStandardOutput();
	}
}

QByteArray FirstRunBackend::stop()
{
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

FirstRunUser::FirstRunUser(FirstRunSeen &seen, const QString &email, const QString &password, QObject *parent)
	: QObject(parent), seen(seen), email(email), password(password)
{
	connect(&poll, &QTimer::timeout, this, [this] { step(); });
	poll.start(50);
}

void FirstRunUser::step()
{
	for (QWidget *widget : QApplication::topLevelWidgets()) {
		if (auto *terms = qobject_cast<VTOTermsOfAgreeView *>(widget); terms && terms->isVisible()) {
			++seen.termsShown;
			terms->done(1);
			return;
		}
	}
	auto *window = qobject_cast<VTOLoginMainView *>([] {
		for (QWidget *widget : QApplication::topLevelWidgets())
			if (qobject_cast<VTOLoginMainView *>(widget) && widget->isVisible())
				return widget;
		return static_cast<QWidget *>(nullptr);
	}());
	if (!window || !window->loginView())
		return;
	QStackedWidget *stack = window->loginView()->pageStack();
	auto *page = stack->findChild<SignupWithEmailView *>();
	if (!linkClicked) {
		auto *link = window->loginView()->backgroundPage()->selectPage()->findChild<QToolButton *>(
			"defaultSignupBtn");
		if (!link)
			return;
		linkClicked = true;
		// Its terms dialog runs a loop of its own: not inside this step.
		QMetaObject::invokeMethod(link, &QToolButton::click, Qt::QueuedConnection);
		return;
	}
	if (seen.typed || !page || stack->currentWidget() != page)
		return;
	seen.typed = true;
	QTest::keyClicks(page->findChild<QLineEdit *>("signEmailAddressLineEdit"), email);
	QTest::keyClicks(page->findChild<QLineEdit *>("signUsernameLineEdit"), "First");
	QTest::keyClicks(page->findChild<QLineEdit *>("lineEdit"), password);
	auto *create = page->findChild<QPushButton *>("createNewAccountBtn");
	QMetaObject::invokeMethod(create, &QPushButton::click, Qt::QueuedConnection);
}

} // namespace vto::test
