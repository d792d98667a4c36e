/*
 * Brings up the real login window on its e-mail page for each test, with the gateway on the fake
 * back end, and takes it down again. Alert texts come from the shipped locale file through a
 * translation callback, while the expected rows are read separately from the error table's JSON.
 * The page can only be fetched once the window exists and shows its login view, and the widget
 * pointers are looked up after the page is set up.
 */
#include "email-page-fixture.hpp"

#include "main/main-window-services.hpp"
#include "velto-login/VTOLoginMainView.h"
#include "velto-login/ui/LoginWithEmailView.h"
#include "velto-login/ui/VTOLoginView.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libbasekit/network-state.h>

#include <util/text-lookup.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace email_test {

namespace {

lookup_t *g_email_texts = nullptr;

const char *email_shipped_text(const char *key)
{
	const char *text = nullptr;
	return g_email_texts && text_lookup_getstr(g_email_texts, key, &text) ? text : nullptr;
}

QJsonObject table_section_row(const char *section, const char *apiKey, const QString &value)
{
	const QJsonObject table =
		QJsonDocument::fromJson(
			vto::test::readFile(vto::test::sourcePath("host/host-api/resources/errorCode.json")))
			.object();
	// Compares the key as a string: a number in the JSON gives an empty string from toString() and
	// would not match a code such as "1210". No match, or a table that cannot be parsed, gives an
	// empty object.
	for (const QJsonValue &row : table.value(QLatin1String(section)).toObject().value("data").toArray()) {
		const QJsonValue key = row.toObject().value("api").toObject().value(QLatin1String(apiKey));
		if (key.toString() == value)
			return row.toObject().value("err").toObject();
	}
	return {};
}

} // namespace

QJsonObject emailTableRow(const QString &code)
{
	return table_section_row("Email", "code", code);
}

QJsonObject defaultTableRow(const QString &defaultKey)
{
	return table_section_row("default", "defaultKey", defaultKey);
}

void useShippedTexts()
{
	// Loaded once and kept for later tests; dropping the texts only removes the callback.
	if (!g_email_texts)
		g_email_texts = text_lookup_create(
			vto::test::sourcePath("data/velto-studio/locale/en-US.ini").toUtf8().constData());
	ASSERT_NE(g_email_texts, nullptr);
	vto_set_translate_cb(email_shipped_text);
}

void dropShippedTexts()
{
	vto_set_translate_cb(nullptr);
}

void EmailPageTest::SetUp()
{
	SessionTest::SetUp();
	// A fatal assertion in the base SetUp() returns from that function only, so the failure has to
	// be checked here.
	if (HasFatalFailure())
		return;
	useBackend(5000);
	useShippedTexts();
	vto::NetworkState::instance()->reportAvailability(true);
	VTOLoginMainView::setAnswerForTesting(VTOLoginMainView::k_wait_for_user);
	window = VTOLoginMainView::instance();
	window->changeView(VTOLoginMainView::k_login);
	window->show();
	QStackedWidget *stack = window->loginView()->pageStack();
	page = qobject_cast<LoginWithEmailView *>(set_current_stacked_page(stack, "LoginWithEmailView"));
	ASSERT_TRUE(page);
	page->initEmailLoginView();
	email = page->findChild<QLineEdit *>("loginEmailAddressLineEdit");
	password = page->findChild<QLineEdit *>("loginPasswordLineEdit");
	loginBtn = page->findChild<QPushButton *>("loginBtn");
	tips = page->findChild<QLabel *>("loginTipsLabel");
	ASSERT_TRUE(email && password && loginBtn && tips);
}

void EmailPageTest::TearDown()
{
	if (window)
		delete window.data();
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
	dropShippedTexts();
	SessionTest::TearDown();
}

void EmailPageTest::typeInto(QLineEdit *field, const QString &text)
{
	field->setFocus();
	field->selectAll();
	QTest::keyClick(field, Qt::Key_Backspace);
	QTest::keyClicks(field, text);
}

int EmailPageTest::loginRequests() const
{
	return backend.requestsTo(k_email_login_path).size();
}

} // namespace email_test
