// The update check against the local back end: the request, the judging of
// its reply, its failures and the per-user override.

#include "login-test-support.hpp"

#include "velto-login/VTOLoginDataHandler.h"
#include "velto-login/VTOUpdateInfoReply.h"

#include <harness/test-env.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>

using namespace std::chrono_literals;

namespace login_test {
namespace {

QJsonObject update_reply(const char *version, const char *fileName, const char *type = "NORMAL")
{
	return {{"version", version},
		{"fileUrl", QStringLiteral("https://download.invalid/release/%1").arg(QLatin1String(fileName))},
		{"updateType", type},
		{"updateInfoUrlList",
		 QJsonObject{{"kr", "https://notes.invalid/kr"}, {"en", "https://notes.invalid/en"}}}};
}

class UpdateCheckTest : public LoginTest {
protected:
	void SetUp() override
	{
		LoginTest::SetUp();
		// The check must sign with the back end's own key, not the gateway's.
		startBackend("not-the-" + vto::backend::testGatewayKey(), vto::backend::testGatewayKey(), 400);
	}

	void check()
	{
		bool done = false;
		handler()->checkAppUpdate([&] { done = true; });
		ASSERT_TRUE(vto::test::waitUntil([&] { return done; }, 10s));
	}

	static VTOLoginDataHandler *handler() { return VTOLoginDataHandler::instance(); }
};

TEST_F(UpdateCheckTest, TheRequestIsSignedWithTheBackEndKeyAndNamesThisProgram)
{
	check();
	const auto received = backend.requestsTo(vto::backend::Backend::updateCheckPath());
	ASSERT_EQ(received.size(), 1);
	EXPECT_EQ(received[0].method, "GET");
	EXPECT_TRUE(received[0].signatureOk);
	EXPECT_EQ(received[0].query.queryItemValue("platformType"), "LINUX64");
	EXPECT_EQ(received[0].query.queryItemValue("appType"), "VELTO_CAST");
	EXPECT_EQ(received[0].query.queryItemValue("version"), "4.4.2.618");
	EXPECT_EQ(handler()->getUpdateResult(), 2) << "the back end's default names the running version";
	// The signature never reaches the log.
	const QString md = QUrlQuery(QUrl::fromEncoded(received[0].url)).queryItemValue("md", QUrl::FullyDecoded);
	ASSERT_FALSE(md.isEmpty());
	for (const auto &record : vto::test::journalRecords())
		EXPECT_EQ(record.dump().find(md.toStdString()), std::string::npos) << record.dump();
}

struct JudgeCase {
	const char *name;
	const char *version;
	const char *file;
	const char *type;
	int result;
	bool force;
};

void PrintTo(const JudgeCase &c, std::ostream *out)
{
	*out << c.name;
}

class UpdateJudgeTest : public UpdateCheckTest, public testing::WithParamInterface<JudgeCase> {};

TEST_P(UpdateJudgeTest, ReplyGivesTheResult)
{
	const JudgeCase &c = GetParam();
	backend.setUpdateInfo(update_reply(c.version, c.file, c.type));
	check();
	EXPECT_EQ(handler()->getUpdateResult(), c.result);
	EXPECT_EQ(handler()->isForceUpdate(), c.force);
	EXPECT_EQ(handler()->getUpdateInfoUrl(), "https://notes.invalid/en") << "set whatever the result";
	if (c.result == 1) {
		EXPECT_EQ(handler()->getUpdateVersion(), c.version);
		EXPECT_EQ(handler()->getUpdateFileUrl(),
			  QStringLiteral("https://download.invalid/release/%1").arg(QLatin1String(c.file)));
	} else {
		EXPECT_TRUE(handler()->getUpdateFileUrl().isEmpty());
	}
}

INSTANTIATE_TEST_SUITE_P(
	Table, UpdateJudgeTest,
	testing::Values(JudgeCase{"Newer", "4.4.3", "VeltoCast-4.4.3.700.deb", "NORMAL", 1, false},
			JudgeCase{"Forced", "4.4.3", "VeltoCast-4.4.3.700.deb", "FORCE", 1, true},
			JudgeCase{"ForceInLowerCase", "4.4.3", "VeltoCast-4.4.3.700.deb", "force", 1, false},
			JudgeCase{"FileOfAnotherVersion", "4.4.3", "VeltoCast-4.4.4.100.deb", "NORMAL", 2, false},
			JudgeCase{"TheRunningVersion", "4.4.2", "VeltoCast-4.4.2.618.deb", "NORMAL", 2, false},
			JudgeCase{"NoFourPartNumber", "4.4.3", "VeltoCast-latest.deb", "NORMAL", 2, false},
			JudgeCase{"NoVersion", "", "VeltoCast-4.4.3.700.deb", "NORMAL", 2, false}),
	[](const testing::TestParamInfo<JudgeCase> &info) { return std::string(info.param.name); });

TEST_F(UpdateCheckTest, AMismatchOfVersionAndFileIsLoggedAsFalse)
{
	backend.setUpdateInfo(update_reply("4.4.3", "VeltoCast-4.4.4.100.deb"));
	check();
	const std::string expected =
		"remoteVersionFromApi = 4.4.3, remoteVersionFromFileUrl = 4.4.4.100 match is false";
	EXPECT_EQ(countMessages(expected), 1);
	EXPECT_TRUE(hasMessage("get update url file name = VeltoCast-4.4.4.100.deb"));
}

TEST_F(UpdateCheckTest, AReplyThatNamesNoInstallerOffersNoUpdateAndIsNoError)
{
	QJsonObject reply = update_reply("4.4.3", "VeltoCast-4.4.3.700.deb");
	reply.remove("fileUrl");
	backend.setUpdateInfo(reply);
	check();
	EXPECT_EQ(handler()->getUpdateResult(), 2);
	EXPECT_TRUE(handler()->getUpdateFileUrl().isEmpty());
	for (const auto &record : vto::test::journalRecords())
		EXPECT_NE(record.value("level", ""), "error") << record.dump();
}

TEST_F(UpdateCheckTest, TheLocalePicksTheReleaseNotes)
{
	const struct {
		const char *locale;
		const char *url;
	} cases[] = {{"ko-KR", "https://notes.invalid/kr"},
		     {"ko", "https://notes.invalid/en"},
		     {"en-US", "https://notes.invalid/en"}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.locale);
		setLanguage(c.locale);
		handler()->parseUpdateInfo(QJsonDocument(update_reply("4.4.3", "VeltoCast-4.4.3.700.deb")));
		EXPECT_EQ(handler()->getUpdateInfoUrl(), c.url);
	}
}

// The release notes open as a page and in the browser: only a web page is kept.
TEST_F(UpdateCheckTest, ReleaseNotesThatAreNoWebPageAreDropped)
{
	setLanguage("en-US");
	for (const auto &[notes, kept] :
	     std::initializer_list<std::pair<const char *, bool>>{{"https://notes.invalid/en", true},
								  {"http://127.0.0.1:8080/notes", true},
								  {"file:///etc/passwd", false},
								  {"javascript:alert(1)", false},
								  {"veltocast://open/settings", false},
								  {"/relative/notes", false}}) {
		SCOPED_TRACE(notes);
		QJsonObject reply = update_reply("4.4.3", "VeltoCast-4.4.3.700.deb");
		reply["updateInfoUrlList"] = QJsonObject{{"kr", notes}, {"en", notes}};
		handler()->parseUpdateInfo(QJsonDocument(reply));
		EXPECT_EQ(handler()->getUpdateInfoUrl(), kept ? QString(notes) : QString());
		EXPECT_EQ(handler()->getUpdateResult(), 1) << "the update itself stands";
	}
}

TEST_F(UpdateCheckTest, AnUnreadableReplyChangesNothing)
{
	backend.script(vto::backend::Backend::updateCheckPath(), {{200, "not json"}});
	check();
	EXPECT_EQ(handler()->getUpdateResult(), 3);
	EXPECT_TRUE(hasMessage("APP INIT STATUS: request app update lastest api json parse failed"));
}

struct FailureCase {
	const char *name;
	vto::backend::ScriptedReply reply;
	int result;
};

void PrintTo(const FailureCase &c, std::ostream *out)
{
	*out << c.name;
}

class UpdateFailureTest : public UpdateCheckTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(UpdateFailureTest, OnlyNoUpdateAvailableEndsTheCheck)
{
	backend.script(vto::backend::Backend::updateCheckPath(), {GetParam().reply});
	check();
	EXPECT_EQ(handler()->getUpdateResult(), GetParam().result);
	EXPECT_EQ(hasMessage("UPDATE STATUS: request appversion api no update available"), GetParam().result == 2);
}

INSTANTIATE_TEST_SUITE_P(
	Failures, UpdateFailureTest,
	testing::Values(FailureCase{"NoUpdate11505", {400, R"({"code":11505,"message":"no update"})"}, 2},
			FailureCase{"NoUpdateAsText", {404, R"({"code":"11505"})"}, 2},
			FailureCase{"OtherCode", {400, R"({"code":11504})"}, 3},
			FailureCase{"ServerError", {500, "oops"}, 3}, FailureCase{"NoAnswer", {200, {}, 0, true}, 3}),
	[](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

TEST_F(UpdateCheckTest, TheOverrideWinsOverTheServer)
{
	check();
	ASSERT_EQ(handler()->getUpdateResult(), 2);
	EXPECT_FALSE(handler()->applyUpdateOverride()) << "no override set";

	QSettings("TORVU Corporation", "Velto Cast")
		.setValue("UpdateSpecifyApi",
			  QString::fromUtf8(
				  QJsonDocument(update_reply("4.4.3", "VeltoCast-4.4.3.700.deb", "FORCE")).toJson()));
	EXPECT_EQ(VTOLoginDataHandler::getUpdateInfoFromRegistry().isEmpty(), false);
	EXPECT_TRUE(handler()->applyUpdateOverride());
	EXPECT_EQ(handler()->getUpdateResult(), 1);
	EXPECT_TRUE(handler()->isForceUpdate());
	EXPECT_TRUE(hasMessage("update info from register"));
}

TEST(UpdateVersionRule, PrefixThenNewerThanTheRunningVersion)
{
	const struct {
		const char *api;
		const char *file;
		bool newer;
	} cases[] = {{"4.4.3", "4.4.3.700", true}, {"4.4.2", "4.4.2.619", true},  {"4.4.2", "4.4.2.618", false},
		     {"4.4.2", "4.4.2.17", false}, {"4.4.3", "4.4.4.100", false}, {"4.4.3", "", false},
		     {"4.4", "4.4.9.1", true},     {"5.0.0", "5.0.0.1", true},    {"4.4.10", "4.4.10.0", true}};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.api) + " / " + c.file);
		EXPECT_EQ(VTOLoginDataHandler::isUpdateVersionNewer(c.api, c.file), c.newer);
	}
	EXPECT_EQ(VTOLoginDataHandler::getVersionFromFileUrl("https://h/a/VeltoCast%204.4.3.700%20setup.deb"),
		  "4.4.3.700");
	EXPECT_EQ(VTOLoginDataHandler::getVersionFromFileUrl("https://h/4.4.3.700/setup.deb"), "");
}

TEST(UpdateVersionRule, TheAnswerReadsIntoItsRecord)
{
	// Long runs of digits without four parts are no version; one after them is.
	const QString runs = QString(20000, QLatin1Char('7')) + "." + QString(20000, QLatin1Char('8')) + ".9";
	EXPECT_EQ(updateVersionFromFileUrl("https://h/" + runs + ".deb"), "");
	EXPECT_EQ(updateVersionFromFileUrl("https://h/" + runs + "x1.2.3.4.deb"), "1.2.3.4");

	const VTOUpdateInfo info =
		parseUpdateInfoReply(QJsonObject{{"version", "4.4.3"},
						 {"fileUrl", "https://h/VeltoCast-4.4.3.700.deb"},
						 {"updateType", "FORCE"},
						 {"updateInfoUrlList", QJsonObject{{"kr", "https://h/kr"}, {"en", 5}}}},
				     false);
	EXPECT_EQ(info.fileVersion, "4.4.3.700");
	EXPECT_TRUE(info.force);
	EXPECT_EQ(info.infoUrl, "") << "a number is no address";
	EXPECT_EQ(parseUpdateInfoReply({{"updateInfoUrlList", QJsonObject{{"kr", "https://h/kr"}}}}, true).infoUrl,
		  "https://h/kr");
}

} // namespace
} // namespace login_test
