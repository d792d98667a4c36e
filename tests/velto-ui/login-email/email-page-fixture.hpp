#pragma once
// The e-mail tests' fixture: the login window on its e-mail page, the
// gateway on the fake back end, the shipped English texts for the alerts,
// and the error table read straight from its resource file.

#include "session-test-support.hpp"

#include <QJsonObject>
#include <QPointer>
#include <QString>

class LoginWithEmailView;
class QLabel;
class QLineEdit;
class QPushButton;
class VTOLoginMainView;

namespace email_test {

// Paths of the two e-mail requests at the gateway.
inline const QString k_email_login_path = QStringLiteral("/velto_pc/velto-auth-api/auth/email/v2/simple/login");
inline const QString k_email_reset_path = QStringLiteral("/velto_pc/velto-auth-api/auth/email/reset/pw");

// The "err" object of an error table row: of section "Email" by its "code",
// or of section "default" by its "defaultKey".
QJsonObject emailTableRow(const QString &code);
QJsonObject defaultTableRow(const QString &defaultKey);

// Installs and removes the shipped en-US texts as the host's translations.
void useShippedTexts();
void dropShippedTexts();

class EmailPageTest : public login_test::SessionTest {
protected:
	void SetUp() override;
	void TearDown() override;

	// Types into a field as a user does (the text is replaced).
	static void typeInto(QLineEdit *field, const QString &text);
	// The requests the back end received at the login path.
	int loginRequests() const;

	QPointer<VTOLoginMainView> window;
	QPointer<LoginWithEmailView> page;
	QLineEdit *email = nullptr;
	QLineEdit *password = nullptr;
	QPushButton *loginBtn = nullptr;
	QLabel *tips = nullptr;
};

} // namespace email_test
