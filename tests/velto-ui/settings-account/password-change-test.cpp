// The change-password dialog against an HTTPS server on 127.0.0.1 with a
// test certificate the cases trust: what it sends, how it ends, what it
// refuses to send, and what never reaches the log.

#include "account-test-support.hpp"

#include "main/VTOChangePasswordView.h"
#include "main/VTOSettingGeneralView.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libwebfetch/webfetch.h>
#include <velto-backend/backend.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>

namespace {

using namespace std::chrono_literals;
using account_test::AccountDialogTest;
using account_test::AccountSectionTest;
using account_test::AlertRecorder;

// Written to the settings as pc_hmac_key and used again to check the signature of the received
// URL, so both sides have to take it from here.
const QByteArray pwd_key = "pwd-test-signing-key-3f9a";
const QString pwd_path = QStringLiteral("/account/v1/password");
const QString pwd_token = QStringLiteral("tok-pwd-6Hq2ZxY7");
const QString pwd_old = QStringLiteral("Old#pass1x");
const QString pwd_new = QStringLiteral("New#pass2y");

// A key and a self-signed certificate for 127.0.0.1, made once per run.
struct PwdCertificate {
	QSslCertificate certificate;
	QSslKey key;
};

// The static local runs openssl on the first call and keeps the result, even a failed one. On
// failure the certificate or key stays null, which callers test before they use it.
const PwdCertificate &pwd_certificate()
{
	static const PwdCertificate made = [] {
		PwdCertificate result;
		const QString dir = vto::test::makeTempDir("pwd_tls");
		QProcess openssl;
		openssl.start("/usr/bin/openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
						   dir + "/key.pem", "-out", dir + "/cert.pem", "-days", "2", "-subj",
						   "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
		if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
			return result;
		QFile certFile(dir + "/cert.pem");
		QFile keyFile(dir + "/key.pem");
		if (certFile.open(QIODevice::ReadOnly))
			result.certificate = QSslCertificate(&certFile, QSsl::Pem);
		if (keyFile.open(QIODevice::ReadOnly))
			result.key = QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem);
		return result;
	}();
	return made;
}

struct PwdReceived {
	QString method;
	QString path;
	QByteArray signedUrl; // as the client built it: https, host, path, query
	QMap<QString, QByteArray> headers;
	QByteArray body;
};

// What the server answers: a status and body, or nothing until released.
struct PwdAnswer {
	int status = 200;
	QByteArray body = R"({"code":0})";
	QByteArray type = "application/json";
	bool hold = false;
};

// A small HTTPS server: one request per connection, answered as the case
// says or held. A held client that went away is simply not answered.
class PwdHttpsServer {
public:
	// Returns the port, or 0 when the certificate is missing or listening fails. Port 0 in
	// listen() lets the system choose a free one, so base() gives a usable address only after
	// this.
	int start()
	{
		const PwdCertificate &tls = pwd_certificate();
		if (tls.certificate.isNull() || tls.key.isNull())
			return 0;
		QSslConfiguration config = QSslConfiguration::defaultConfiguration();
		config.setLocalCertificate(tls.certificate);
		config.setPrivateKey(tls.key);
		// Only the server's demand for a client certificate is off; the client still checks the
		// server's, which the untrusted case relies on.
		config.setPeerVerifyMode(QSslSocket::VerifyNone);
		server.setSslConfiguration(config);
		QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [this] {
			while (server.hasPendingConnections()) {
				QTcpSocket *socket = server.nextPendingConnection();
				// A request can arrive in several pieces. Each connection has its own buffer,
				// shared with its handler, and take() looks at everything received so far each
				// time.
				auto buffer = std::make_shared<QByteArray>();
				QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
					buffer->append(socket->readAll());
					take(socket, *buffer);
				});
				QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
			}
		});
		if (!server.listen(QHostAddress::LocalHost, 0))
			return 0;
		return server.serverPort();
	}
	// Answers, in turn; the last one repeats.
	void answer(const QList<PwdAnswer> &list) { answers = list; }
	// Answers every held request that is still connected with 200 and JSON.
	void release()
	{
		// A held socket deletes itself once disconnected, which turns its QPointer null; the state
		// check covers one that is closing but not deleted yet.
		for (const QPointer<QTcpSocket> &socket : held)
			if (socket && socket->state() == QAbstractSocket::ConnectedState)
				respond(socket, PwdAnswer{});
		held.clear();
	}
	QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(server.serverPort()); }

	QList<PwdReceived> received;

private:
	// A whole request in buffer: recorded and answered once.
	void take(QTcpSocket *socket, const QByteArray &buffer)
	{
		const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
		// Returns until the head is complete. The property marks a socket whose request is already
		// recorded, so further bytes on it can't record the request twice.
		if (headEnd < 0 || socket->property("pwdTaken").toBool())
			return;
		const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
		PwdReceived r;
		const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
		r.method = QString::fromLatin1(requestLine.value(0));
		const QByteArray target = requestLine.value(1);
		for (qsizetype i = 1; i < lines.size(); ++i) {
			const QByteArray line = lines[i].trimmed();
			const qsizetype colon = line.indexOf(':');
			// Names are stored in lower case, so the lookups work however the client writes them.
			// A repeated header keeps its last value.
			if (colon > 0)
				r.headers.insert(QString::fromLatin1(line.left(colon)).toLower(),
						 line.mid(colon + 1).trimmed());
		}
		// A missing header reads as 0, a request without a body. The 4 is the blank line's
		// "\r\n\r\n": with headEnd at 200 and a length of 50, the request is whole at 254 bytes.
		const qsizetype length = r.headers.value("content-length").toLongLong();
		if (buffer.size() < headEnd + 4 + length)
			return;
		socket->setProperty("pwdTaken", true);
		r.body = buffer.mid(headEnd + 4, length);
		r.path =
			QString::fromLatin1(target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')));
		// The request line has only the path and query, while the signature is checked over the
		// full URL, so the scheme, host and port are put back in front.
		r.signedUrl = QByteArray("https://127.0.0.1:") + QByteArray::number(server.serverPort()) + target;
		received.append(r);
		// Takes answers off the list until one is left: with A and B set, three requests get A, B
		// and B. An empty list gives a default answer, 200 with code 0.
		const PwdAnswer answer = answers.size() > 1 ? answers.takeFirst() : answers.value(0);
		if (answer.hold)
			held.append(QPointer<QTcpSocket>(socket));
		else
			respond(socket, answer);
	}

	static void respond(QTcpSocket *socket, const PwdAnswer &answer)
	{
		QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) +
				   " Answer\r\nContent-Type: " + answer.type +
				   "\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
				   "\r\nConnection: close\r\n\r\n" + answer.body;
		socket->write(reply);
		// Closes only after the pending bytes are written, so the reply still goes out whole.
		socket->disconnectFromHost();
	}

	QSslServer server;
	QList<PwdAnswer> answers{PwdAnswer{}};
	QList<QPointer<QTcpSocket>> held;
};

// The service settings of a case: the back end at base, our signing key,
// another as the gateway's, the template with the test path.
void pwd_use_backend(const QString &base, int timeoutMs = 5000)
{
	const QString path = vto::test::makeTempDir("pwd_settings") + "/service-settings.ini";
	QFile file(path);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	// The first arg() fills %1 and %2 together, the next ones %3 and then %4. The text for %4
	// itself contains "%1" and goes in last, so that marker survives and the file reads
	// change_password_url=%1/account/v1/password. Filled in any earlier, a later arg() would
	// replace it.
	file.write(QStringLiteral("[backend]\nbase_url=%1\ngateway_key=not-the-signing-key\npc_hmac_key=%2\n"
				  "net_request_timeout_ms=%3\nchange_password_url=%4\n")
			   .arg(base, QString::fromLatin1(pwd_key))
			   .arg(timeoutMs)
			   .arg(QStringLiteral("%1") + pwd_path)
			   .toUtf8());
	// Closed first, so the whole text is in the file before the settings are pointed at it.
	file.close();
	vto::settings::useFile(path);
}

QJsonObject pwd_email_user()
{
	return {{"token", pwd_token}, {"authType", "email"},   {"email", "ines.ortega@example.com"},
		{"nickname", "Ines"}, {"userCode", "U-70021"}, {"login_name", "email"}};
}

// Replaces the field's text through key events, as a user would. An empty text needs the
// Backspace, because typing nothing would leave the selected text in place. The assertion ends
// only this helper, not the calling case.
void pwd_type(QWidget *dialog, const char *field, const QString &text)
{
	auto *edit = dialog->findChild<QLineEdit *>(field);
	ASSERT_NE(edit, nullptr);
	edit->selectAll();
	if (text.isEmpty())
		QTest::keyClick(edit, Qt::Key_Backspace);
	else
		QTest::keyClicks(edit, text);
}

QPushButton *pwd_ok(QWidget *dialog)
{
	return dialog->findChild<QPushButton *>("okBtn");
}

class PasswordChangeTest : public AccountSectionTest {
protected:
	void SetUp() override
	{
		AccountSectionTest::SetUp();
		if (HasFatalFailure())
			return;
		account_test::signIn(pwd_email_user());
		// The default TLS configuration belongs to the whole process, so the one found here is
		// kept for TearDown to put back; otherwise later cases would trust the test certificate
		// too.
		untrusted = QSslConfiguration::defaultConfiguration();
		QSslConfiguration trusting = untrusted;
		ASSERT_FALSE(pwd_certificate().certificate.isNull()) << "openssl made no certificate";
		// The certificate is self-signed, so it has to be added as its own authority before the
		// client accepts the server.
		trusting.addCaCertificate(pwd_certificate().certificate);
		QSslConfiguration::setDefaultConfiguration(trusting);
		ASSERT_GT(server.start(), 0);
		pwd_use_backend(server.base());
	}
	void TearDown() override
	{
		QSslConfiguration::setDefaultConfiguration(untrusted);
		vto::settings::useFile({});
		AccountSectionTest::TearDown();
	}

	PwdHttpsServer server;
	QSslConfiguration untrusted;
};

TEST_F(PasswordChangeTest, OkFollowsBothFieldsAndTheFormIsAsBuilt)
{
	VTOChangePasswordView dialog;
	dialog.show();
	QPushButton *ok = pwd_ok(&dialog);
	ASSERT_NE(ok, nullptr);
	EXPECT_TRUE(ok->isDefault());
	EXPECT_EQ(dialog.windowTitle(), "");
	EXPECT_FALSE(dialog.isResizeEnabled());
	EXPECT_EQ(dialog.findChild<QLineEdit *>("currentPasswordLineEdit")->placeholderText(),
		  QCoreApplication::translate("VTOChangePasswordView", "login.old.password"));
	EXPECT_EQ(dialog.findChild<QLineEdit *>("newPasswordLineEdit")->placeholderText(),
		  QCoreApplication::translate("VTOChangePasswordView", "login.new.password"));
	EXPECT_EQ(dialog.findChild<QLineEdit *>("newPasswordLineEdit")->echoMode(), QLineEdit::Password);

	struct Step {
		const char *field;
		QString text;
		bool enabled;
	};
	// The steps build on each other, since the fields keep their text. One character in each field
	// is enough for OK; the fourth step empties the current password and turns it off, the fifth
	// turns it on again.
	const Step steps[] = {
		{nullptr, {}, false},
		{"currentPasswordLineEdit", pwd_old, false},
		{"newPasswordLineEdit", "x", true},
		{"currentPasswordLineEdit", {}, false},
		{"currentPasswordLineEdit", "y", true},
	};
	for (const Step &s : steps) {
		SCOPED_TRACE(s.field ? s.field : "as opened");
		if (s.field)
			pwd_type(&dialog, s.field, s.text);
		EXPECT_EQ(ok->isEnabled(), s.enabled);
		EXPECT_EQ(ok->property("status").toBool(), s.enabled);
	}
	EXPECT_TRUE(dialog.findChild<QLabel *>("changepasswordTipsLabel")->text().isEmpty());
}

// 8 to 20 characters with a digit, a letter and a symbol go out; the rest
// show the error line and send nothing.
TEST_F(PasswordChangeTest, TheNewPasswordRuleDecidesWhatIsSent)
{
	// A refused change leaves the dialog open, so one dialog can go through all the cases. As the
	// only answer, it is repeated for every request.
	server.answer({PwdAnswer{401, R"({"code":9011})"}});
	struct Case {
		const char *what;
		QString password;
		bool sent;
	};
	// "Ab1!" already has a letter, a digit and a symbol, so with 3, 4, 16 or 17 letters after it
	// only the length decides: 7, 8, 20 and 21. The last three are 9 long, so only the missing
	// kind of character can refuse them.
	const Case cases[] = {
		{"7 characters", "Ab1!xyz", false},
		{"8 characters", "Ab1!wxyz", true},
		{"20 characters", "Ab1!abcdefghijklmnop", true},
		{"21 characters", "Ab1!abcdefghijklmnopq", false},
		{"no digit", "Abcdefg!h", false},
		{"no letter", "1234567!9", false},
		{"no special character", "Abcdefg12", false},
	};
	AlertRecorder recorder(QDialogButtonBox::Ok);
	QStringList expectedSent;
	VTOChangePasswordView dialog;
	size_t next = 0;
	int sentSoFar = 0;
	const int result = account_test::runModal(
		&dialog, [&] { return dialog.exec(); },
		[&] {
			// Each call first judges the case typed by the call before it, then types the next.
			// After a password that is sent, it waits until there are as many alerts as sent
			// passwords; a refused one has to show its error line by the next call.
			if (next > 0) {
				const Case &last = cases[next - 1];
				if (last.sent && recorder.count() < sentSoFar)
					return false; // its answer is still on its way
				if (!last.sent) {
					EXPECT_EQ(dialog.findChild<QLabel *>("changepasswordTipsLabel")->text(),
						  QCoreApplication::translate("VTOChangePasswordView",
									      "login.velto.error.invalid.password"))
						<< last.what;
				}
			}
			// All cases are judged by now, and Cancel ends the dialog with the 0 expected below.
			if (next == std::size(cases)) {
				dialog.findChild<QPushButton *>("cancelBtn")->click();
				return true;
			}
			const Case &c = cases[next++];
			pwd_type(&dialog, "currentPasswordLineEdit", pwd_old);
			pwd_type(&dialog, "newPasswordLineEdit", c.password);
			if (c.sent) {
				expectedSent.append(c.password);
				++sentSoFar;
			}
			pwd_ok(&dialog)->click();
			return false;
		});
	EXPECT_EQ(result, 0);
	QStringList sent;
	for (const PwdReceived &r : server.received)
		sent.append(QJsonDocument::fromJson(r.body).object().value("newPw").toString());
	EXPECT_EQ(sent, expectedSent);
	EXPECT_EQ(recorder.count(), int(expectedSent.size())) << "one error alert per 401";
}

// The whole path from the account section: the request as the back end
// sees it, the dialog ending with 1 and the settings dialog with 3, and a
// log without the passwords or the session cookie.
class PasswordDialogTest : public AccountDialogTest {
protected:
	void SetUp() override
	{
		AccountDialogTest::SetUp();
		if (HasFatalFailure())
			return;
		account_test::signIn(pwd_email_user());
		untrusted = QSslConfiguration::defaultConfiguration();
		QSslConfiguration trusting = untrusted;
		ASSERT_FALSE(pwd_certificate().certificate.isNull());
		trusting.addCaCertificate(pwd_certificate().certificate);
		QSslConfiguration::setDefaultConfiguration(trusting);
		ASSERT_GT(server.start(), 0);
		pwd_use_backend(server.base());
	}
	void TearDown() override
	{
		// Undoes the process-wide trust and the settings file before the base class takes its own
		// environment down.
		QSslConfiguration::setDefaultConfiguration(untrusted);
		vto::settings::useFile({});
		AccountDialogTest::TearDown();
	}

	PwdHttpsServer server;
	QSslConfiguration untrusted;
};

TEST_F(PasswordDialogTest, AnAcceptedChangeEndsItWith1AndTheSettingsDialogWith3)
{
	VTOSettingGeneralView *section = nullptr;
	auto dialog = makeAccountDialog(&section);
	AlertRecorder recorder(QDialogButtonBox::Ok);
	int phase = 0;
	const int result = account_test::runModal(
		dialog.get(), [&] { return dialog->exec(); },
		[&] {
			// The innermost modal dialog. It tells the second phase when the password dialog has
			// opened over the settings dialog.
			QWidget *modal = QApplication::activeModalWidget();
			if (phase == 0) {
				// Set before the click, because the click can stay inside the new dialog's event
				// loop until that dialog ends. Steps called meanwhile have to find the new phase,
				// or they would click again.
				phase = 1;
				section->findChild<QPushButton *>("pushButton_change_pwd")->click();
			} else if (phase == 1 && qobject_cast<VTOChangePasswordView *>(modal)) {
				phase = 2;
				pwd_type(modal, "currentPasswordLineEdit", pwd_old);
				pwd_type(modal, "newPasswordLineEdit", pwd_new);
				// Two quick presses: one request.
				QTest::mouseClick(pwd_ok(modal), Qt::LeftButton);
				QTest::mouseClick(pwd_ok(modal), Qt::LeftButton);
				return true;
			}
			return false;
		});
	// No step closes either dialog, so the 3 comes from the accepted answer passing through both;
	// the time-out would give -1.
	EXPECT_EQ(result, 3);
	EXPECT_EQ(recorder.count(), 0);

	ASSERT_EQ(server.received.size(), 1);
	const PwdReceived &r = server.received.first();
	EXPECT_EQ(r.method, "PUT");
	EXPECT_EQ(r.path, pwd_path);
	// The settings hold two keys. Checking the URL against both shows that the signing key was
	// used and not the gateway's.
	EXPECT_TRUE(vto::backend::signatureValid(r.signedUrl, pwd_key)) << r.signedUrl.toStdString();
	EXPECT_FALSE(vto::backend::signatureValid(r.signedUrl, "not-the-signing-key"));
	EXPECT_EQ(r.headers.value("cookie"), ("QUIB_SES=" + pwd_token).toUtf8());
	EXPECT_TRUE(r.headers.value("content-type").startsWith("application/json"));
	const QJsonObject body = QJsonDocument::fromJson(r.body).object();
	// Compares the whole object, so an additional field fails the case as well.
	EXPECT_EQ(body, (QJsonObject{{"oldPw", pwd_old}, {"newPw", pwd_new}}));

	EXPECT_EQ(account_test::countMessages("change password success."), 1);
	const std::string journal = account_test::journalText();
	// None of these texts has a character that JSON must escape, so a plain search finds them in
	// the dumped records if they are there.
	for (const QString &secret : {pwd_old, pwd_new, pwd_token}) {
		SCOPED_TRACE(secret.toStdString());
		EXPECT_EQ(journal.find(secret.toStdString()), std::string::npos);
	}
	EXPECT_EQ(journal.find(pwd_key.toStdString()), std::string::npos);
}

TEST_F(PasswordDialogTest, AResetDialogEndingWith1EndsItWith1AndTheSettingsDialogWith3)
{
	VTOSettingGeneralView *section = nullptr;
	auto dialog = makeAccountDialog(&section);
	int phase = 0;
	const int result = account_test::runModal(
		dialog.get(), [&] { return dialog->exec(); },
		[&] {
			QWidget *modal = QApplication::activeModalWidget();
			if (phase == 0) {
				phase = 1;
				section->findChild<QPushButton *>("pushButton_change_pwd")->click();
			} else if (phase == 1 && qobject_cast<VTOChangePasswordView *>(modal)) {
				phase = 2;
				modal->findChild<QPushButton *>("forgotPasswordBtn")->click();
			} else if (phase == 2 && modal && modal->objectName() == "VTOResetPasswordEmailView") {
				// The reset dialog has to be a child of the password dialog, not of the settings
				// dialog beneath it.
				EXPECT_EQ(modal->parentWidget()->metaObject()->className(),
					  std::string("VTOChangePasswordView"));
				// Stands for a finished reset. Only this dialog is ended by the case; the two
				// below it have to follow by themselves.
				static_cast<QDialog *>(modal)->done(1);
				return true;
			}
			return false;
		});
	EXPECT_EQ(result, 3);
	EXPECT_TRUE(server.received.isEmpty());
}

// Every failure shows the error alert, keeps both fields and leaves OK
// working: the second press sends again and alerts again.
TEST_F(PasswordChangeTest, AFailureShowsTheErrorAlertAndKeepsTheDialogWithOkWorking)
{
	struct Case {
		const char *what;
		PwdAnswer answer;
		int expectedRequests; // per press
		enum { Own, Refused, Untrusted, PlainHttpElsewhere } backend;
	};
	// The held answer reaches the server but never comes back, so it counts as one request and
	// ends at the client's time-out. The last three never get a request through to this case's
	// server, hence 0.
	const Case cases[] = {
		{"401", PwdAnswer{401, R"({"code":9011})"}, 1, Case::Own},
		{"200 without JSON", PwdAnswer{200, "password changed", "text/plain"}, 1, Case::Own},
		{"time-out", PwdAnswer{200, {}, "application/json", true}, 1, Case::Own},
		{"refused connection", PwdAnswer{}, 0, Case::Refused},
		{"certificate not trusted", PwdAnswer{}, 0, Case::Untrusted},
		{"plain http to another host", PwdAnswer{}, 0, Case::PlainHttpElsewhere},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// A new server for each case, so the number of received requests starts at zero.
		PwdHttpsServer own;
		ASSERT_GT(own.start(), 0);
		own.answer({c.answer});
		if (c.backend == Case::Own) {
			pwd_use_backend(own.base(), 1500);
		} else if (c.backend == Case::Refused) {
			// Listening for a moment yields a port that was free; once it is closed, nobody
			// accepts connections there.
			QTcpServer closed;
			ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
			const quint16 port = closed.serverPort();
			closed.close();
			pwd_use_backend(QStringLiteral("https://127.0.0.1:%1").arg(port));
		} else if (c.backend == Case::Untrusted) {
			QSslConfiguration::setDefaultConfiguration(untrusted);
			pwd_use_backend(own.base());
		} else {
			// An address from a range reserved for documentation, outside the loopback, so plain
			// http has to fail here.
			pwd_use_backend(QStringLiteral("http://198.51.100.7:9"));
		}

		AlertRecorder recorder(QDialogButtonBox::Ok);
		VTOChangePasswordView dialog;
		int presses = 0;
		const int result = account_test::runModal(
			&dialog, [&] { return dialog.exec(); },
			[&] {
				if (presses == 0) {
					pwd_type(&dialog, "currentPasswordLineEdit", pwd_old);
					pwd_type(&dialog, "newPasswordLineEdit", pwd_new);
				}
				// Each press has to bring one alert. The first call types and presses; when alert
				// 1 is there, the fields are checked and OK is pressed again; at alert 2 they are
				// checked once more and the dialog is cancelled.
				if (recorder.count() < presses)
					return false;
				if (presses > 0) {
					EXPECT_TRUE(dialog.isVisible());
					EXPECT_EQ(dialog.findChild<QLineEdit *>("currentPasswordLineEdit")->text(),
						  pwd_old);
					EXPECT_EQ(dialog.findChild<QLineEdit *>("newPasswordLineEdit")->text(),
						  pwd_new);
				}
				if (presses == 2) {
					dialog.findChild<QPushButton *>("cancelBtn")->click();
					return true;
				}
				++presses;
				QTest::mouseClick(pwd_ok(&dialog), Qt::LeftButton);
				return false;
			});
		EXPECT_EQ(result, 0);
		EXPECT_EQ(recorder.count(), 2);
		// Two presses each: 2 requests where one per press gets through, 0 where none does.
		EXPECT_EQ(own.received.size(), 2 * c.expectedRequests);
		EXPECT_EQ(account_test::countMessages("change password success."), 0);
		if (c.backend == Case::Untrusted) {
			// The untrusted case took the test certificate out of the default configuration; the
			// cases after it need it back.
			QSslConfiguration trusting = untrusted;
			trusting.addCaCertificate(pwd_certificate().certificate);
			QSslConfiguration::setDefaultConfiguration(trusting);
		}
		own.release();
	}
}

// Closed while its request runs, the dialog gets nothing of the answer:
// neither once it is gone nor while it still exists.
TEST_F(PasswordChangeTest, ClosedMidRequestItDeliversNothing)
{
	for (const bool destroyed : {true, false}) {
		SCOPED_TRACE(destroyed ? "destroyed" : "kept");
		// Held, so the request is still open when the dialog closes.
		server.answer({PwdAnswer{200, {}, "application/json", true}});
		// Both rounds use the same server, so its list keeps growing; a new request shows as a
		// size other than this one.
		const int before = int(server.received.size());
		std::atomic<int> finished{0};
		// Any end of the transfer: answered, or ended by the dialog.
		vto::http::monitor({},
				   [&finished](const vto::http::Request &, const vto::http::Reply &) { ++finished; });
		AlertRecorder recorder(QDialogButtonBox::Ok);
		auto dialog = std::make_unique<VTOChangePasswordView>();
		const int result = account_test::runModal(
			dialog.get(), [&] { return dialog->exec(); },
			[&] {
				if (server.received.size() == before) {
					if (!pwd_ok(dialog.get())->isEnabled()) {
						pwd_type(dialog.get(), "currentPasswordLineEdit", pwd_old);
						pwd_type(dialog.get(), "newPasswordLineEdit", pwd_new);
						pwd_ok(dialog.get())->click();
					}
					return false;
				}
				// Pressed only once the server has the request, so the dialog surely closes in the
				// middle of the transfer.
				dialog->findChild<QPushButton *>("cancelBtn")->click();
				return true;
			});
		EXPECT_EQ(result, 0);
		// The first round deletes the dialog before the answer is released. The second keeps it
		// closed but alive, so a late delivery would still find a receiver.
		if (destroyed)
			dialog.reset();
		server.release();
		ASSERT_TRUE(vto::test::waitUntil([&] { return finished.load() > 0; }, 10s));
		// Whatever was queued for the dialog has run by now.
		for (int i = 0; i < 5; ++i)
			QCoreApplication::processEvents();
		// The monitor's callback refers to `finished`, which ends with this round, so it is taken
		// off before that.
		vto::http::unmonitor({});
		EXPECT_EQ(account_test::countMessages("change password success."), 0);
		EXPECT_EQ(recorder.count(), 0);
		if (dialog) {
			// An accepted change ends the dialog with 1, so a 0 here means that the late answer
			// did not touch it.
			EXPECT_EQ(dialog->result(), 0);
		}
	}
}

} // namespace

namespace {

// Plain http is taken on the loopback alone, where nothing leaves the machine.
TEST_F(PasswordChangeTest, PlainHttpToTheLoopbackIsSent)
{
	vto::test::LocalHttpServer plain;
	ASSERT_GT(plain.start(), 0);
	plain.route(pwd_path, [](const QHttpServerRequest &) {
		return QHttpServerResponse("application/json", QByteArray(R"({"code":0})"));
	});
	pwd_use_backend(plain.baseUrl());
	AlertRecorder recorder(QDialogButtonBox::Ok);
	VTOChangePasswordView dialog;
	bool pressed = false;
	const int result = account_test::runModal(
		&dialog, [&] { return dialog.exec(); },
		[&] {
			if (!pressed) {
				pressed = true;
				pwd_type(&dialog, "currentPasswordLineEdit", pwd_old);
				pwd_type(&dialog, "newPasswordLineEdit", pwd_new);
				pwd_ok(&dialog)->click();
			}
			// One call is enough: the dialog has to end itself on the answer, and if it does not,
			// runModal ends it with -1.
			return true;
		});
	EXPECT_EQ(result, 1);
	EXPECT_EQ(recorder.count(), 0);
	const auto requests = plain.requests();
	// Stops the case here if nothing arrived, since the lines below read the first request.
	ASSERT_EQ(requests.size(), 1);
	EXPECT_EQ(requests[0].method.toUpper(), "PUT");
	EXPECT_EQ(QJsonDocument::fromJson(requests[0].body).object().value("newPw").toString(), pwd_new);
}

} // namespace
