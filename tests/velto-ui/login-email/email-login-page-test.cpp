// The e-mail login page against the fake back end, typed into as a user
// does: what the request carries, which answers sign in, which alert each
// failure shows, and what the page refuses to send.

#include "email-page-fixture.hpp"

#include "frontend-api/VTOLoginUserInfo.h"
#include "velto-login/VTOLoginMainView.h"
#include "velto-login/ui/LoginWithEmailView.h"

#include <harness/test-env.h>
#include <velto-backend/backend.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using email_test::EmailPageTest;
using email_test::k_email_login_path;
using vto::backend::ScriptedReply;

namespace {

ScriptedReply signed_in_reply()
{
	ScriptedReply reply{200, R"({"token":"tok-email-77aa","userCode":"u-5100","hashedUserCode":"h-5100",)"
				 R"("email":"ann@example.com","authType":"email"})"};
	reply.headers = {{"Set-Cookie", "QUIB_SES=ses-email-3c4d; Path=/; HttpOnly"}};
	return reply;
}

TEST_F(EmailPageTest, TheTypedAddressAndPasswordArePostedSignedAndA200SignsIn)
{
	backend.script(k_email_login_path, {signed_in_reply()});
	QSignalSpy finished(window.data(), &QDialog::finished);
	// A password of blanks is a password, sent as it is.
	typeInto(email, "ann@example.com");
	typeInto(password, " pass word ");
	ASSERT_TRUE(loginBtn->isEnabled());
	QTest::mouseClick(loginBtn, Qt::LeftButton);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !finished.isEmpty(); }, 10s));
	EXPECT_EQ(finished.first().first().toInt(), 1);

	const auto sent = backend.requestsTo(k_email_login_path);
	ASSERT_EQ(sent.size(), 1);
	EXPECT_EQ(sent[0].method, "POST");
	EXPECT_TRUE(sent[0].signatureOk) << sent[0].url.toStdString();
	EXPECT_EQ(sent[0].json, (QJsonObject{{"email", "ann@example.com"}, {"password", " pass word "}}));
	EXPECT_TRUE(sent[0].headers.value("content-type").startsWith("application/json"));
	EXPECT_FALSE(sent[0].headers.value("x-velto-cc").isEmpty()) << "the headers carry the country code";

	const QJsonObject record = login_test::userCacheOnDisk();
	EXPECT_EQ(record.value("login_name").toString(), "email");
	EXPECT_EQ(record.value("token").toString(), "tok-email-77aa");
	EXPECT_EQ(record.value("QUIB_SES").toString(), "QUIB_SES=ses-email-3c4d");
	EXPECT_EQ(login_test::fileMode(login_test::userCachePath()), 0600);
	EXPECT_TRUE(alerts.isEmpty());
	EXPECT_TRUE(login_test::hasMessage("login with eamil success"));
	EXPECT_EQ(login_test::journalText().find("pass word"), std::string::npos) << "the password is never logged";
}

TEST_F(EmailPageTest, EachFailureShowsItsAlertFromTheTableAndTheButtonWorksAgain)
{
	const QJsonObject fallback = email_test::defaultTableRow("VELTOLoginFailedAgain");
	ASSERT_EQ(fallback.value("veltoCode").toInt(), 10511);
	const struct {
		int status;
		QByteArray body;
		// The "Email" row the answer must meet; empty: the general login failure.
		QString rowCode;
	} cases[] = {
		{400, R"({"code":1110})", "1110"},
		{400, R"({"code":1120})", "1120"},
		{400, R"({"code":1210})", "1210"},
		{400, R"({"code":1220})", "1220"},
		{501, R"({"code":-1})", "-1"},
		// The unsupported method only with status 501.
		{400, R"({"code":-1})", {}},
		{500, R"({"code":9999})", {}},
		{404, "not json", {}},
		// Only 200 signs in.
		{201, R"({"token":"tok-201"})", {}},
		{204, {}, {}},
		// Nor does a 200 without the session's token.
		{200, "<html><body>welcome</body></html>", {}},
		{200, {}, {}},
		{200, R"({"userCode":"u-5100","authType":"email"})", {}},
		{200, R"({"token":""})", {}},
	};
	int sentBefore = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.status);
		SCOPED_TRACE(c.body.toStdString());
		backend.clearScripts();
		backend.script(k_email_login_path, {{c.status, c.body}});
		alerts.clear();
		typeInto(email, "bob@example.org");
		typeInto(password, "Secret-1");
		QTest::mouseClick(loginBtn, Qt::LeftButton);
		ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.isEmpty(); }, 10s));
		ASSERT_EQ(alerts.size(), 1);
		const QJsonObject row = c.rowCode.isEmpty() ? fallback : email_test::emailTableRow(c.rowCode);
		ASSERT_FALSE(row.isEmpty());
		EXPECT_EQ(alerts[0].message, row.value("msgText").toString());
		if (!c.rowCode.isEmpty())
			EXPECT_EQ(alerts[0].properties.value("errorCode").toInt(), row.value("veltoCode").toInt());
		else
			EXPECT_EQ(alerts[0].properties.value("errorCode").toInt(), VTOErrorHandler::k_no_error_code);
		EXPECT_EQ(loginRequests(), sentBefore + 1);
		sentBefore = loginRequests();
		EXPECT_TRUE(window && window->isVisible());
		EXPECT_FALSE(QFileInfo::exists(login_test::userCachePath()));
	}
	// The last alert freed the button: a click asks again.
	QTest::mouseClick(loginBtn, Qt::LeftButton);
	EXPECT_TRUE(vto::test::waitUntil([&] { return loginRequests() == sentBefore + 1; }, 10s));
}

TEST_F(EmailPageTest, ClicksAndEnterWhileARequestIsPendingSendNothing)
{
	backend.script(k_email_login_path, {{400, R"({"code":1210})", 1500}});
	typeInto(email, "bob@example.org");
	typeInto(password, "Secret-1");
	QTest::mouseClick(loginBtn, Qt::LeftButton);
	ASSERT_TRUE(vto::test::waitUntil([&] { return backend.heldCount() == 1; }, 10s));
	QTest::mouseClick(loginBtn, Qt::LeftButton);
	QTest::keyClick(password, Qt::Key_Return);
	QTest::keyClick(email, Qt::Key_Enter);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.isEmpty(); }, 10s));
	EXPECT_EQ(loginRequests(), 1);
	EXPECT_EQ(alerts.size(), 1);
}

TEST_F(EmailPageTest, AnAddressWithABlankAtAnEndShowsTheMessageAndSendsNothing)
{
	for (const QString &address :
	     {QStringLiteral(" ann@example.com"), QStringLiteral("ann@example.com "), QStringLiteral("ann@example")}) {
		SCOPED_TRACE(address.toStdString());
		tips->clear();
		typeInto(email, address);
		typeInto(password, "Secret-1");
		QTest::mouseClick(loginBtn, Qt::LeftButton);
		EXPECT_EQ(tips->text(), "login.velto.error.invalid.email");
	}
	// A valid address clears the line once it is sent.
	backend.script(k_email_login_path, {{400, R"({"code":1110})"}});
	typeInto(email, "ann@example.com");
	QTest::mouseClick(loginBtn, Qt::LeftButton);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.isEmpty(); }, 10s));
	EXPECT_TRUE(tips->text().isEmpty());
	EXPECT_EQ(loginRequests(), 1);
}

TEST_F(EmailPageTest, EnterWithAnEmptyPasswordDoesNothing)
{
	typeInto(email, "ann@example.com");
	EXPECT_FALSE(loginBtn->isEnabled()) << "an empty password leaves the button off";
	QTest::keyClick(password, Qt::Key_Return);
	QTest::keyClick(email, Qt::Key_Return);
	// A request that was sent would have reached the back end well within this.
	EXPECT_FALSE(vto::test::waitUntil([&] { return loginRequests() > 0; }, 500ms));
	EXPECT_TRUE(tips->text().isEmpty());
	EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(EmailPageTest, TheServiceNameModeClearsTheFirstFieldAndKeepsThePassword)
{
	typeInto(email, "ann@example.com");
	typeInto(password, "Secret-1");
	page->showZRB2BServiceInput();
	EXPECT_TRUE(page->isZRB2BMode());
	EXPECT_TRUE(email->text().isEmpty());
	EXPECT_TRUE(password->isHidden());
	typeInto(email, QString(21, QLatin1Char('a')));
	EXPECT_EQ(email->text().size(), 20) << "a 21st character cannot be typed";
	EXPECT_TRUE(loginBtn->isEnabled()) << "a service name alone enables the button";

	auto *back = page->findChild<QToolButton *>("loginListBtn");
	ASSERT_TRUE(back);
	back->click();
	EXPECT_FALSE(page->isZRB2BMode());
	page->initEmailLoginView();
	EXPECT_TRUE(email->text().isEmpty());
	EXPECT_EQ(password->text(), "Secret-1");
	EXPECT_FALSE(password->isHidden());
	EXPECT_FALSE(loginBtn->isEnabled());
}

// Names of the cloud service: only a well-formed one asks the gateway for
// its id, and every other one gets the not-found alert.
TEST_F(EmailPageTest, OnlyAWellFormedServiceNameAsksForItsId)
{
	struct Case {
		const char *name;
		bool asks;
	};
	const Case cases[] = {
		{"ab", false},      {"abc", true},
		{"Acme2024", true}, {"\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4", true}, // three Hangul syllables
		{"ac me", false},   {"acme!", false},
		{"ac.me", false},
	};
	const QString prefix = QStringLiteral("/velto_pc/velto-zorp-api/v1/services/names/");
	auto idRequests = [&] {
		int count = 0;
		for (const auto &request : backend.requests())
			count += request.path.startsWith(prefix) ? 1 : 0;
		return count;
	};
	// Enter in the field asks once, not also through the window's default button.
	page->showZRB2BServiceInput();
	typeInto(email, "ab");
	alerts.clear();
	QTest::keyClick(email, Qt::Key_Return);
	EXPECT_EQ(alerts.size(), 1);

	for (const Case &c : cases) {
		const QString name = QString::fromUtf8(c.name);
		SCOPED_TRACE(c.name);
		page->showZRB2BServiceInput();
		// Set rather than typed: the rule is under test, not what typing lets through.
		email->setText(name);
		emit email->textEdited(name);
		alerts.clear();
		const int before = idRequests();
		// A click rather than Enter: a window an earlier case's answer opened
		// may hold the keyboard.
		emit loginBtn->clicked();
		if (c.asks) {
			EXPECT_TRUE(vto::test::waitUntil([&] { return idRequests() == before + 1; }, 10s));
			// The back end knows no such service: its refusal comes back and
			// frees the button here, not in a later case.
			EXPECT_TRUE(vto::test::waitUntil([&] { return !loginBtn->signalsBlocked(); }, 10s));
		} else {
			// Refused at once, with its alert, and nothing asked.
			ASSERT_EQ(alerts.size(), 1);
			EXPECT_EQ(idRequests(), before);
		}
		alerts.clear();
	}
}

} // namespace
