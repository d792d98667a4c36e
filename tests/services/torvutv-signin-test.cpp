// The TORVU TV sign-in against the fake: the login pages' script redirects
// followed with the account's cookies (and only to the service's own
// origins, at most ten of them), the code read exactly, the exchange, the
// token kept in the 0600 cookies.ini and never in a log, and the fall-back
// to the saved token.

#include "torvutv-fixture.hpp"

#include "journal-records.hpp"
#include "server-thread.h"

#include <harness/test-env.h>
#include <libwidgetkit/ChannelDefines.h>

#include <sys/stat.h>

#include <chrono>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::TorvuChannel;
using vto::services::TorvuFault;
namespace tv_route = vto::services::torvu_route;

namespace torvutv_test {
namespace {

class TorvuTVSigninTest : public TorvuTVTest {
protected:
	void SetUp() override
	{
		TorvuTVTest::SetUp();
		fake.setChannels({{QStringLiteral("ch-1001"), QStringLiteral("Mina TV"), {}},
				  {QStringLiteral("ch-1002"), QStringLiteral("Mina Games"), {}}});
	}
};

TEST_F(TorvuTVSigninTest, LoginPagesLeadToTheTokenWhichIsSavedPrivatelyAndNeverLogged)
{
	// Both quote kinds, a redirect-URL target without a code, then the code
	// beside other parameters.
	fake.setPage("/oauth/authorize", "<script>location.replace('{base}/login/step1');</script>");
	fake.setPage("/login/step1", "<script>window.location.replace(\"{redirect}?state=s1\")</script>");
	fake.setPage("/oauth/callback",
		     "<script>location.replace(\"{redirect}?state=s1&code={code}&lang=ko\");</script>");
	VTOPlatformTorvuTV *platform = makePlatform();
	ASSERT_NE(platform, nullptr);

	// A umask that lets others read new files: the token file is made 0600
	// itself, not opened to them until a chmod.
	struct Umask {
		mode_t old = ::umask(022);
		~Umask() { ::umask(old); }
	} umask;
	const QList<QVariantMap> records = signIn(platform);

	ASSERT_EQ(records.size(), 2);
	EXPECT_EQ(records[0].value("access_token").toString(), fake.accessToken());
	EXPECT_EQ(records[0].value(g_channelStatus).toInt(), 7);
	EXPECT_TRUE(platform->isPrimary);
	const auto pages = fake.requests(tv_route::page);
	ASSERT_EQ(pages.size(), 3);
	EXPECT_EQ(pages[0].path, "/oauth/authorize");
	EXPECT_EQ(pages[0].query.queryItemValue("client_id"), fake.clientId());
	EXPECT_EQ(pages[0].query.queryItemValue("response_type"), "code");
	EXPECT_EQ(pages[0].query.queryItemValue("redirect_url", QUrl::FullyDecoded), fake.redirectUrl());
	EXPECT_EQ(pages[1].path, "/login/step1");
	EXPECT_EQ(pages[2].path, "/oauth/callback");
	for (const auto &page : pages) {
		EXPECT_TRUE(page.accountCookie) << page.path.toStdString();
		EXPECT_TRUE(page.signatureOk) << page.path.toStdString();
	}
	const auto exchange = fake.requests(tv_route::token);
	ASSERT_EQ(exchange.size(), 1);
	EXPECT_EQ(exchange[0].method, "GET");
	EXPECT_EQ(exchange[0].query.queryItemValue("code"), fake.code());
	EXPECT_EQ(exchange[0].status, 200);
	EXPECT_TRUE(exchange[0].signatureOk);

	EXPECT_EQ(savedValue("access_token"), fake.accessToken());
	EXPECT_EQ(savedValue("refresh_token"), "tv-refresh-1Hc");
	EXPECT_EQ(savedValue("token_type"), "bearer");
	EXPECT_EQ(savedValue("expires_in"), "3600");
	struct stat info {};
	ASSERT_EQ(::stat(cookiesPath().toUtf8().constData(), &info), 0);
	EXPECT_EQ(info.st_mode & 0777, 0600u);
	EXPECT_EQ(vto::test::secretsInJournals({{"access token", fake.accessToken().toStdString()},
						{"refresh token", "tv-refresh-1Hc"},
						{"client secret", fake.clientSecret().toStdString()},
						{"code", fake.code().toStdString()}}),
		  std::vector<std::string>());
}

TEST_F(TorvuTVSigninTest, ALifetimeSentAsANumberIsKeptAsNone)
{
	fake.setTokenReply(R"({"access_token":"numeric-life","expires_in":3600})");
	VTOPlatformTorvuTV *platform = makePlatform();
	ASSERT_NE(platform, nullptr);

	ASSERT_EQ(signIn(platform).size(), 2);

	EXPECT_EQ(platform->token.accessToken, "numeric-life");
	EXPECT_EQ(platform->token.expiresIn, 0);
	EXPECT_EQ(savedValue("expires_in"), "0");
	EXPECT_TRUE(savedValue("refresh_token").isEmpty());
}

TEST_F(TorvuTVSigninTest, ASavedTokenSurvivesAFailedExchange)
{
	saveToken("saved-access-71");
	fake.fail(tv_route::token, TorvuFault{500, "{}"});
	VTOPlatformTorvuTV *platform = makePlatform();
	ASSERT_NE(platform, nullptr);

	const QList<QVariantMap> records = signIn(platform);

	ASSERT_EQ(records.size(), 2);
	EXPECT_EQ(records[1].value("access_token").toString(), "saved-access-71");
	EXPECT_EQ(records[1].value(g_channelStatus).toInt(), 7);
	EXPECT_EQ(fake.requests(tv_route::channels).size(), 1);
	EXPECT_EQ(savedValue("access_token"), "saved-access-71");
}

// Without a saved token every failed step ends in one record naming it;
// the faulty replies and targets below save nothing and send nothing on.
TEST_F(TorvuTVSigninTest, FailedStepsWithNothingSavedReportTheStep)
{
	vto::services::ServerThread foreign;
	ASSERT_TRUE(foreign.start());
	int foreignHits = 0;
	foreign.route("/login", [&foreignHits](const QHttpServerRequest &) {
		++foreignHits;
		return QHttpServerResponse("<script>location.replace('/x?code=1')</script>");
	});
	struct Case {
		const char *name;
		std::function<void()> script;
		const char *step;
		int pages;
	};
	const QByteArray foreignPage =
		"<script>location.replace('" + foreign.baseUrl().toUtf8() + "/login?code=stolen')</script>";
	const Case cases[] = {
		{"authorize fails",
		 [this] {
			 fake.fail(tv_route::page, TorvuFault{500, "{}"});
		 },
		 "Get Code Failed", 1},
		{"no location", [this] { fake.setPage("/oauth/authorize", "<html>sign in first</html>"); },
		 "Get Code Failed", 1},
		{"exchange fails",
		 [this] {
			 fake.fail(tv_route::token, TorvuFault{502, "{}"});
		 },
		 "Get Token Failed", 1},
		{"token not json", [this] { fake.setTokenReply("access_token=plain"); }, "Get Token Failed", 1},
		{"token is an array", [this] { fake.setTokenReply("[{\"access_token\":\"in-array\"}]"); },
		 "Get Token Failed", 1},
		{"foreign host", [this, foreignPage] { fake.setPage("/oauth/authorize", foreignPage); },
		 "Get Code Failed", 1},
		{"eleventh page",
		 [this] {
			 fake.setPage("/oauth/authorize", "<script>location.replace('{base}/login/p1')</script>");
			 for (int i = 1; i <= 11; ++i)
				 fake.setPage(QStringLiteral("/login/p%1").arg(i),
					      QStringLiteral("<script>location.replace('{base}/login/p%1')</script>")
						      .arg(i + 1)
						      .toUtf8());
		 },
		 "Get Code Failed", 11},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		fake.clearRequests();
		fake.setTokenReply(QByteArray());
		fake.setPage("/oauth/authorize",
			     "<script>location.replace(\"{redirect}?code={code}&state=s1\");</script>");
		c.script();
		VTOPlatformTorvuTV *platform = makePlatform();
		ASSERT_NE(platform, nullptr);

		const QList<QVariantMap> records = signIn(platform);

		ASSERT_EQ(records.size(), 1);
		EXPECT_EQ(records[0].value(g_channelStatus).toInt(), 0);
		EXPECT_EQ(records[0].value("channelSreLoginFailed").toString(), c.step);
		EXPECT_EQ(records[0].value(g_channelUUID), source.value(g_channelUUID));
		EXPECT_TRUE(records[0].contains(g_errorRetdata));
		EXPECT_EQ(fake.requests(tv_route::page).size(), c.pages);
		EXPECT_TRUE(fake.requests(tv_route::channels).isEmpty());
		EXPECT_TRUE(savedValue("access_token").isEmpty());
		EXPECT_EQ(foreignHits, 0);
	}
	EXPECT_EQ(vto::test::secretsInJournals(
			  {{"client secret", fake.clientSecret().toStdString()}, {"code", fake.code().toStdString()}}),
		  std::vector<std::string>());
}

TEST_F(TorvuTVSigninTest, OnlyTheLastSignedInObjectIsPrimaryAndTheOthersTakeItsAccount)
{
	VTOPlatformTorvuTV *first = makePlatform();
	VTOPlatformTorvuTV *second = makePlatform();
	ASSERT_TRUE(first && second);
	ASSERT_EQ(signIn(first).size(), 2);
	first->selectedScheLiveId = 901;
	first->getPrepareLiveInfo();
	ASSERT_EQ(signIn(second).size(), 2);
	EXPECT_FALSE(first->isPrimary);
	EXPECT_TRUE(second->isPrimary);
	// A refresh that keeps the live information leaves the choice alone.
	EXPECT_EQ(first->selectedScheLiveId, 901);

	// The refresh that deletes the live information clears every object's choice.
	ASSERT_EQ(signIn(second, true).size(), 2);
	EXPECT_EQ(first->selectedScheLiveId, -1);
	EXPECT_FALSE(first->prepareLiveInfo);

	first->token = VTOPlatformTorvuTV::Token();
	first->nickName.clear();
	first->onChannelInfoUpdated();
	EXPECT_EQ(first->token.accessToken, fake.accessToken());
	EXPECT_EQ(first->token.expiresIn, 3600);
	EXPECT_EQ(first->nickName, "Mina Park");
	second->nickName = QStringLiteral("kept");
	second->onChannelInfoUpdated();
	EXPECT_EQ(second->nickName, "kept");
}

} // namespace
} // namespace torvutv_test
