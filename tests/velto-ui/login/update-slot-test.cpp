// The host library's update check (slot 138) against the local back end:
// its results, what it writes into the caller's variables, its failures
// and the per-user override.

#include "login-test-support.hpp"

#include "frontend-api/RUZOriravAPI.h"
#include "velto-login/VTOLoginDataHandler.h"

#include <host-api/frontend-types.h>
#include <host-api/host-api.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace login_test {
namespace {

using vto::backend::Backend;
using vto::backend::ScriptedReply;

QJsonObject slot_reply(const char *version, const char *fileName, const char *type = "NORMAL")
{
	return {{"version", version},
		{"fileUrl", QStringLiteral("https://download.invalid/release/%1").arg(QLatin1String(fileName))},
		{"updateType", type},
		{"updateInfoUrlList",
		 QJsonObject{{"kr", "https://notes.invalid/kr"}, {"en", "https://notes.invalid/en"}}}};
}

// What the caller had before the check; a failed one must leave it.
struct SlotOutcome {
	bool force = true;
	QString version = "caller-version";
	QString fileUrl = "caller-file";
	QString infoUrl = "caller-info";
	VTOErrorHandler::RetData error;
	int result = -1;
};

class UpdateSlotTest : public LoginTest {
protected:
	void SetUp() override
	{
		LoginTest::SetUp();
		startBackend("not-the-" + vto::backend::testGatewayKey(), vto::backend::testGatewayKey(), 3000);
		setLanguage("en-US");
	}

	SlotOutcome check()
	{
		SlotOutcome out;
		out.result = api.vto_check_app_update(out.force, out.version, out.fileUrl, out.infoUrl, out.error);
		return out;
	}

	int requests() const { return int(backend.requestsTo(Backend::updateCheckPath()).size()); }

	RUZOriravAPI api{nullptr};
};

TEST_F(UpdateSlotTest, TheAnswerGivesTheResultAndTheCallersVariables)
{
	const struct {
		const char *name;
		const char *version;
		const char *file;
		const char *type;
		int result;
		bool force;
	} cases[] = {
		{"newer", "4.4.3", "VeltoCast-4.4.3.700.deb", "NORMAL", VTO_CHECK_UPDATE_AVAILABLE, false},
		{"forced", "4.4.3", "VeltoCast-4.4.3.700.deb", "FORCE", VTO_CHECK_UPDATE_AVAILABLE, true},
		{"force in lower case", "4.4.3", "VeltoCast-4.4.3.700.deb", "force", VTO_CHECK_UPDATE_AVAILABLE, false},
		{"package of another version", "4.4.3", "VeltoCast-4.4.4.100.deb", "NORMAL", VTO_CHECK_UPDATE_NONE,
		 false},
		{"the running version", "4.4.2.618", "VeltoCast-4.4.2.618.deb", "NORMAL", VTO_CHECK_UPDATE_NONE, false},
		{"forced but not newer", "4.4.2", "VeltoCast-4.4.2.618.deb", "FORCE", VTO_CHECK_UPDATE_NONE, false},
		{"no version", "", "VeltoCast-4.4.3.700.deb", "NORMAL", VTO_CHECK_UPDATE_NONE, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		backend.setUpdateInfo(slot_reply(c.version, c.file, c.type));
		const SlotOutcome out = check();
		EXPECT_EQ(out.result, c.result);
		EXPECT_EQ(out.force, c.force);
		EXPECT_EQ(out.version, c.version);
		EXPECT_EQ(out.fileUrl, QStringLiteral("https://download.invalid/release/%1").arg(c.file));
		EXPECT_EQ(out.infoUrl, "https://notes.invalid/en");
		EXPECT_TRUE(out.error.alertMsg.isEmpty());
	}
	const auto received = backend.requestsTo(Backend::updateCheckPath());
	ASSERT_EQ(received.size(), int(std::size(cases)));
	EXPECT_TRUE(received.last().signatureOk);
	EXPECT_EQ(received.last().query.queryItemValue("version"), "4.4.2.618");
	EXPECT_TRUE(hasMessage("UPDATE STATUS: check update appversion api request start"));
	EXPECT_TRUE(hasMessage("UPDATE STATUS: update available, isForceUpdate: true, version: 4.4.3, fileUrl: "
			       "https://download.invalid/release/VeltoCast-4.4.3.700.deb, updateInfoUrl: "
			       "https://notes.invalid/en"));
	EXPECT_EQ(countMessages("remoteVersionFromApi = 4.4.3, remoteVersionFromFileUrl = 4.4.4.100 match is false"),
		  1);
}

TEST_F(UpdateSlotTest, OnlyTheKoreanLocaleTakesTheKoreanPage)
{
	backend.setUpdateInfo(slot_reply("4.4.3", "VeltoCast-4.4.3.700.deb"));
	for (const auto &[locale, page] :
	     std::initializer_list<std::pair<const char *, const char *>>{{"ko-KR", "https://notes.invalid/kr"},
									  {"ko", "https://notes.invalid/en"},
									  {"en-US", "https://notes.invalid/en"}}) {
		SCOPED_TRACE(locale);
		setLanguage(locale);
		const SlotOutcome out = check();
		EXPECT_EQ(out.result, VTO_CHECK_UPDATE_AVAILABLE);
		EXPECT_EQ(out.infoUrl, page);
	}
}

TEST_F(UpdateSlotTest, FailuresLeaveTheCallersVariablesAndOnlyNoUpdateCountsAsAnAnswer)
{
	const struct {
		const char *name;
		ScriptedReply reply;
		int result;
		bool alert;
	} cases[] = {
		{"no update", {400, R"({"code":11505,"message":"no update"})"}, VTO_CHECK_UPDATE_NONE, true},
		{"another code", {400, R"({"code":11504})"}, VTO_CHECK_UPDATE_FAILED, true},
		{"server error", {500, "oops"}, VTO_CHECK_UPDATE_FAILED, true},
		{"not json", {200, "not json"}, VTO_CHECK_UPDATE_FAILED, false},
		{"no object", {200, "[1,2]"}, VTO_CHECK_UPDATE_FAILED, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		backend.clearScripts();
		backend.script(Backend::updateCheckPath(), {c.reply});
		const SlotOutcome out = check();
		EXPECT_EQ(out.result, c.result);
		EXPECT_EQ(!out.error.alertMsg.isEmpty(), c.alert);
		if (c.alert) {
			EXPECT_EQ(out.error.statusCode, c.reply.status);
		}
		const SlotOutcome untouched;
		EXPECT_EQ(out.force, untouched.force);
		EXPECT_EQ(out.version, untouched.version);
		EXPECT_EQ(out.fileUrl, untouched.fileUrl);
		EXPECT_EQ(out.infoUrl, untouched.infoUrl);
	}
	EXPECT_EQ(countMessages("UPDATE STATUS: request appversion api no update available"), 1);
	EXPECT_TRUE(hasMessage("UPDATE STATUS: request update appversion api failed, json parse failed, reason: "
			       "[illegal value][not json]"));
}

TEST_F(UpdateSlotTest, TheOverrideIsTheAnswerAndNoRequestIsSent)
{
	QSettings registry("TORVU Corporation", "Velto Cast");
	registry.setValue(
		"UpdateSpecifyApi",
		QString::fromUtf8(QJsonDocument(slot_reply("4.4.3", "VeltoCast-4.4.3.700.deb", "FORCE")).toJson()));
	registry.sync();
	SlotOutcome out = check();
	EXPECT_EQ(out.result, VTO_CHECK_UPDATE_AVAILABLE);
	EXPECT_TRUE(out.force);
	EXPECT_TRUE(hasMessage("update info from register"));

	registry.setValue("UpdateSpecifyApi", "{not json");
	registry.sync();
	out = check();
	EXPECT_EQ(out.result, VTO_CHECK_UPDATE_FAILED);
	EXPECT_EQ(out.version, SlotOutcome().version);
	EXPECT_TRUE(out.error.alertMsg.isEmpty());
	EXPECT_EQ(requests(), 0) << "an override sends nothing";
}

TEST_F(UpdateSlotTest, TheEndpointIsAServiceSetting)
{
	useSettings("[backend]\nbase_url=" + backend.baseUrl().toUtf8() +
		    "\npc_hmac_key=" + vto::backend::testGatewayKey() +
		    "\nnet_request_timeout_ms=3000\napp_update_url=%1/app/update/elsewhere\n");
	const SlotOutcome out = check();
	EXPECT_EQ(requests(), 0);
	const QString elsewhere = QString(Backend::updateCheckPath()).replace("/latest", "/elsewhere");
	EXPECT_EQ(backend.requestsTo(elsewhere).size(), 1);
	EXPECT_EQ(out.result, VTO_CHECK_UPDATE_FAILED) << "the local back end knows no such path";
}

} // namespace
} // namespace login_test
