// The community login end to end: the module from the run folder loaded
// into the engine, the host's login run, the front end's login browser
// (Chromium) and the fake community service's sign-in page on 127.0.0.1,
// which sends the browser to the redirect with a code.

#include "../plugin-modules.h"
#include "browser-test-app.hpp"
#include "fake-community.h"
#include "frontend-api/RUZOriravAPI.h"
#include "journal-records.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <host-api/frontend-callbacks.h>
#include <host-api/login-info.h>
#include <host-api/settings.h>

#include <obs-module.h>
#include <obs.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QJsonValue>
#include <QTimer>
#include <QUrlQuery>

#include <optional>

using namespace std::chrono_literals;
using vto::services::FakeCommunity;
namespace groute = vto::services::gavo_route;

namespace {

const QString k_code = QStringLiteral("gavo-code-41aa");

void close_dialogs()
{
	for (QWidget *widget : QApplication::topLevelWidgets()) {
		if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
			dialog->close();
	}
}

class GavoLoginBrowser : public testing::Test {
protected:
	void SetUp() override
	{
		browser_test::prepare();
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(obs_initialized() || vto::test::startEngineOnX11()) << "needs the X server";
		ASSERT_TRUE(fake.start());
		fake.setLoginCode(k_code);
		const QString settings = vto::test::makeTempDir("gavo-settings") + "/service-settings.ini";
		ASSERT_TRUE(fake.writeSettings(settings, {}, false));
		browser_test::useServiceSettings(vto::test::readFile(settings));
		browser_test::setPanel();
		ASSERT_NE(vto::test::loadStudioModule("gavo-login"), nullptr);
		table.emplace(nullptr);
		vto_frontend_set_callbacks_internal(&*table);
	}

	void TearDown() override
	{
		vto_frontend_set_callbacks_internal(nullptr);
		table.reset();
		browser_test::releasePanel();
		vto::settings::useFile({});
		fake.stop();
	}

	struct Outcome {
		bool ok = false;
		QHash<QString, QVariant> result;
		bool timedOut = false;
	};

	Outcome login(const std::function<bool()> &closeWhen = [] { return false; })
	{
		Outcome outcome;
		QTimer poll;
		QObject::connect(&poll, &QTimer::timeout, [&] {
			if (closeWhen())
				close_dialogs();
		});
		poll.start(20);
		QTimer bound;
		bound.setSingleShot(true);
		QObject::connect(&bound, &QTimer::timeout, [&] {
			outcome.timedOut = true;
			close_dialogs();
		});
		bound.start(30000);
		int answers = 0;
		vto_login_async(
			[&](bool ok, const QHash<QString, QVariant> &result) {
				++answers;
				outcome.ok = ok;
				outcome.result = result;
			},
			"GAVO", nullptr, VTOLoginInfo::UseForLogin);
		EXPECT_EQ(answers, 1);
		EXPECT_FALSE(outcome.timedOut);
		return outcome;
	}

	FakeCommunity fake{QStringLiteral("gavo-client-31"), QByteArray("gavo-secret-9f8e7d")};
	std::optional<RUZOriravAPI> table;
};

TEST_F(GavoLoginBrowser, TheRedirectWithACodeSignsInWithTheCodeAlone)
{
	const Outcome outcome = login();
	EXPECT_TRUE(outcome.ok);
	EXPECT_EQ(outcome.result.value("channel_code").metaType(), QMetaType::fromType<QJsonValue>());
	EXPECT_EQ(outcome.result.value("channel_code").toJsonValue().toString(), k_code);
	const auto pages = fake.requests(groute::authorize);
	ASSERT_EQ(pages.size(), 1);
	EXPECT_EQ(pages.first().query.queryItemValue("client_id"), "gavo-client-31");
	EXPECT_EQ(pages.first().query.queryItemValue("redirect_uri", QUrl::FullyDecoded), fake.baseUrl() + "/callback");
	EXPECT_TRUE(fake.requests(groute::token).isEmpty()) << "the exchange is the refresh's";
	EXPECT_EQ(vto::test::secretsInJournals({{"code", k_code.toStdString()}}), std::vector<std::string>{});
}

TEST_F(GavoLoginBrowser, ALookAlikeOfTheRedirectIsBrowsedOnAndItsCodeNotTaken)
{
	fake.setLookAlikeFirst(true);
	const Outcome outcome = login();
	EXPECT_TRUE(outcome.ok);
	EXPECT_EQ(outcome.result.value("channel_code").toJsonValue().toString(), k_code)
		<< "the look-alike's code is someone else's";
	EXPECT_EQ(fake.requests(QStringLiteral("lookalike")).size(), 1) << "the browser did reach the look-alike";
}

// Without a translator the reason reads as its text's key.
TEST_F(GavoLoginBrowser, ARefusedForgedCodelessOrClosedSignInEndsFalseAndSaysWhy)
{
	const struct {
		const char *what;
		FakeCommunity::SignIn answer;
		const char *reason;
	} cases[] = {
		{"refused", FakeCommunity::SignIn::Deny, "Channels.SignIn.Denied"},
		{"another sign-in's state", FakeCommunity::SignIn::ForgedState, "Channels.SignIn.WrongState"},
		{"no state", FakeCommunity::SignIn::NoState, "Channels.SignIn.WrongState"},
		{"no code", FakeCommunity::SignIn::NoCode, "Channels.SignIn.NoToken"},
		{"window closed", FakeCommunity::SignIn::Stay, "Channels.SignIn.Closed"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		fake.setSignIn(c.answer);
		const qsizetype before = fake.requests(groute::authorize).size();
		const Outcome outcome = login([&] {
			return c.answer == FakeCommunity::SignIn::Stay &&
			       fake.requests(groute::authorize).size() > before;
		});
		EXPECT_FALSE(outcome.ok);
		EXPECT_FALSE(outcome.result.contains("channel_code"));
		EXPECT_EQ(outcome.result.value("errorString").toString(), c.reason);
	}
	EXPECT_TRUE(fake.requests(groute::token).isEmpty());
}

TEST_F(GavoLoginBrowser, EachSignInSendsItsOwnState)
{
	login();
	login();
	const auto pages = fake.requests(groute::authorize);
	ASSERT_EQ(pages.size(), 2);
	const QString first = pages.first().query.queryItemValue("state", QUrl::FullyDecoded);
	EXPECT_GE(first.size(), 16);
	EXPECT_NE(first, pages.last().query.queryItemValue("state", QUrl::FullyDecoded));
	EXPECT_EQ(pages.first().query.queryItemValue("response_type"), "code");
	EXPECT_EQ(vto::test::secretsInJournals({{"state", first.toStdString()}}), std::vector<std::string>{});
}

TEST_F(GavoLoginBrowser, TheLoginNamesItselfAndItsPicture)
{
	const VTOLoginInfo *info = vto_get_login_info(QStringLiteral("GAVO"));
	ASSERT_NE(info, nullptr);
	EXPECT_EQ(info->loginType(), 2);
	EXPECT_EQ(info->loginId(), 9);
	EXPECT_EQ(info->loginMode(), 2);
	EXPECT_TRUE(info->description().isEmpty());
	EXPECT_TRUE(QFileInfo(info->icon(2)).isFile()) << info->icon(2).toStdString();
	EXPECT_TRUE(info->icon(1).isEmpty());
}

} // namespace
