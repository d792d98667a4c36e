// Gateway values per environment, the version and language texts, the
// update message file, the action report and the loading overlay.

#include "login-test-support.hpp"

#include "velto-login/VTOLoginCommon.h"
#include "velto-login/VTOLoginDataHandler.h"

#include "common/VTOLoadingEvent.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace login_test {
namespace {

const QByteArray k_two_environments =
	"[backend]\n"
	"base_url=https://gw.prod.invalid/\n"
	"gateway_key=prodKey0123456789prodKey0123456789prodKey0123456789prodKey0123\n"
	"dev_server=%1\n"
	"[dev]\n"
	"backend/base_url=https://gw.dev.invalid\n"
	"backend/gateway_key=devKey0123456789devKey0123456789devKey0123456789devKey0123456\n";

void use_environment(bool dev)
{
	useSettings(QByteArray(k_two_environments).replace("%1", dev ? "true" : "false"));
}

TEST_F(LoginTest, GatewayValuesFollowTheEnvironmentAtEveryCall)
{
	use_environment(false);
	EXPECT_EQ(gatewayHost(), "https://gw.prod.invalid");
	EXPECT_EQ(gatewayHmacKey(), "prodKey0123456789prodKey0123456789prodKey0123456789prodKey0123");
	EXPECT_EQ(gatewayRootUrl(), "https://gw.prod.invalid/velto_pc");
	EXPECT_EQ(gatewayAuthUrl(), "https://gw.prod.invalid/velto_pc/velto-auth-api");
	EXPECT_EQ(gatewaySyncUrl(), "https://gw.prod.invalid/velto_pc/velto-sync-api");
	EXPECT_EQ(gpopConnectionsUrl(), "https://gw.prod.invalid/gpop/v1/connections.json");

	use_environment(true);
	EXPECT_EQ(gatewayHost(), "https://gw.dev.invalid");
	EXPECT_EQ(gatewayHmacKey(), "devKey0123456789devKey0123456789devKey0123456789devKey0123456");
	EXPECT_EQ(gatewayRootUrl(), "https://gw.dev.invalid/velto_pc");
	EXPECT_EQ(gatewayAuthUrl(), "https://gw.dev.invalid/velto_pc/auth-api");
	EXPECT_EQ(gatewaySyncUrl(), "https://gw.dev.invalid/velto_pc/sync-api");
	EXPECT_EQ(gpopConnectionsUrl(), "https://gw.dev.invalid/gpop/v1/connections.json");

	use_environment(false);
	EXPECT_EQ(gatewayAuthUrl(), "https://gw.prod.invalid/velto_pc/velto-auth-api") << "switched back at once";
}

TEST_F(LoginTest, VersionTextsAreTheProgramsVersion)
{
	EXPECT_EQ(appVersionFullText(), "4.4.2.618");
	EXPECT_EQ(appVersionText(), "4.4.2");
}

TEST_F(LoginTest, LocaleLanguageIsTheTextBeforeTheFirstSeparator)
{
	const struct {
		const char *locale;
		const char *language;
	} cases[] = {{"ko-KR", "ko"}, {"en-US", "en"}, {"ko", "ko"}, {"zh_Hans-CN", "zh_Hans"}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.locale);
		setLanguage(c.locale);
		EXPECT_EQ(localeLanguage(), c.language);
	}
}

TEST_F(LoginTest, TheNetRequestTimeoutIsOneSettingWithA15000Default)
{
	EXPECT_EQ(veltoNetRequestTimeout(), 15000);
	useSettings("[backend]\nnet_request_timeout_ms=700\n");
	EXPECT_EQ(veltoNetRequestTimeout(), 700);
}

TEST_F(LoginTest, UpdateMessageFileLivesInTheUpdatesFolder)
{
	const QVariantMap fresh = readUpdateMessageInfo({"UpdateNextVersionInfo"});
	ASSERT_EQ(fresh.size(), 1);
	EXPECT_FALSE(fresh.value("UpdateNextVersionInfo").isValid());
	EXPECT_TRUE(QFileInfo(dataRoot() + "/updates").isDir()) << "the folder is made by the call";

	writeUpdateMessageInfo({{"UpdateNextVersionInfo", "4.4.3"}, {"UpdateVersion", "4.4.3"}});
	const QString ini = dataRoot() + "/updates/update.ini";
	ASSERT_TRUE(QFileInfo(ini).isFile());
	EXPECT_TRUE(vto::test::readFile(ini).contains("[UpdateMessageInfo]"));
	const QVariantMap back = readUpdateMessageInfo({"UpdateNextVersionInfo", "UpdateVersion", "Other"});
	EXPECT_EQ(back.value("UpdateNextVersionInfo").toString(), "4.4.3");
	EXPECT_EQ(back.value("UpdateVersion").toString(), "4.4.3");
	EXPECT_FALSE(back.value("Other").isValid());
	EXPECT_TRUE(dataSubPathExists("updates"));
	EXPECT_EQ(dataSubPath("updates", "a.bin"), dataRoot() + "/updates/a.bin");
}

TEST_F(LoginTest, ActionReportPostsTheBodySignedToTheLogService)
{
	startBackend(vto::backend::testGatewayKey(), "not-the-gateway-key");
	const QByteArray body = R"([{"event1":"app","event2":"init","event3":"success","targetId":""}])";
	VTOLoginFunc::sendAction(body);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return !backend.requestsTo(vto::backend::Backend::gatewayActionPath()).isEmpty(); }, 10s));
	const auto received = backend.requestsTo("/velto_pc/velto-log-api/log/action");
	ASSERT_EQ(received.size(), 1);
	EXPECT_EQ(received[0].method, "POST");
	EXPECT_TRUE(received[0].signatureOk) << "signed with the gateway key";
	EXPECT_EQ(received[0].body, body) << "sent unchanged";
	const QJsonDocument document = QJsonDocument::fromJson(received[0].body);
	EXPECT_TRUE(document.isArray());
	EXPECT_EQ(document.array().size(), 1);
	EXPECT_EQ(received[0].headers.value("content-type"), "application/json");
	EXPECT_EQ(countMessages("send action log failed error = 4"), 0);
}

TEST_F(LoginTest, AnActionReportThatTimesOutLogsOnce)
{
	startBackend(vto::backend::testGatewayKey(), vto::backend::testGatewayKey(), 300);
	backend.script(vto::backend::Backend::gatewayActionPath(), {vto::backend::ScriptedReply{200, {}, 0, true}});
	VTOLoginFunc::sendAction("[{}]");
	const std::string line = "send action log failed error = " + std::to_string(int(QNetworkReply::TimeoutError));
	ASSERT_TRUE(vto::test::waitUntil([&] { return hasMessage(line); }, 10s));
	// Once a later request has come back, any second line would be there too.
	bool done = false;
	VTOLoginDataHandler::instance()->checkAppUpdate([&] { done = true; });
	ASSERT_TRUE(vto::test::waitUntil([&] { return done; }, 10s));
	EXPECT_EQ(countMessages(line), 1);
	EXPECT_EQ(backend.requestsTo(vto::backend::Backend::gatewayActionPath()).size(), 1) << "not retried";
}

TEST_F(LoginTest, LoadingOverlayCoversItsParentAndFollowsItsSize)
{
	EXPECT_EQ(VTOUIFunc::showLoadingView(nullptr, "tips"), nullptr) << "no parent and no main frame";

	QWidget parent;
	parent.resize(300, 200);
	parent.show();
	QPointer<QWidget> overlay = VTOUIFunc::showLoadingView(&parent, "Please wait");
	ASSERT_TRUE(overlay);
	EXPECT_EQ(overlay->objectName(), "loadingBG");
	EXPECT_EQ(overlay->geometry(), QRect(0, 0, 300, 200));
	EXPECT_TRUE(overlay->isVisible());
	auto *label = overlay->findChild<QLabel *>("loadingTipsLabel");
	ASSERT_NE(label, nullptr);
	EXPECT_EQ(label->text(), "Please wait");
	auto *button = overlay->findChild<QPushButton *>("loadingBtn");
	ASSERT_NE(button, nullptr);
	ASSERT_TRUE(vto::test::waitUntil([&] { return button->property("status").toInt() >= 2; }, 5s))
		<< "the spinner steps";

	parent.resize(500, 400);
	ASSERT_TRUE(vto::test::waitUntil([&] { return overlay->geometry() == QRect(0, 0, 500, 400); }, 5s));
	delete overlay.data();
	parent.resize(320, 240);
	EXPECT_EQ(parent.size(), QSize(320, 240)) << "a resize after the overlay went is harmless";
}

TEST_F(LoginTest, TheSpinnerStepsThroughEightFramesWithOneTimer)
{
	QPushButton button;
	VTOLoadingEvent loading;
	QSignalSpy started(&loading, &VTOLoadingEvent::startLoading);
	QSignalSpy stopped(&loading, &VTOLoadingEvent::stopLoading);
	loading.stopLoadingTimer();
	EXPECT_EQ(stopped.size(), 1) << "stopping an idle spinner still says so";

	loading.startLoadingTimer(&button, 1000);
	loading.startLoadingTimer(&button, 1000);
	EXPECT_EQ(started.size(), 1);
	QList<int> frames;
	for (int i = 0; i < 9; ++i) {
		loading.handleVTOLoadingEvent();
		frames.append(button.property("status").toInt());
	}
	EXPECT_EQ(frames, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 1}));
	loading.stopLoadingTimer();
	EXPECT_FALSE(loading.isLoading());
	loading.handleVTOLoadingEvent();
	EXPECT_EQ(button.property("status").toInt(), 2) << "a restart goes on after the last frame";
}

TEST_F(LoginTest, ASpinnerWhoseButtonWentStepsNothingAndGoesOnWithTheNextOne)
{
	VTOLoadingEvent loading;
	auto first = std::make_unique<QPushButton>();
	loading.startLoadingTimer(first.get(), 1000);
	loading.handleVTOLoadingEvent();
	loading.handleVTOLoadingEvent();
	ASSERT_EQ(first->property("status").toInt(), 2);
	first.reset();
	loading.handleVTOLoadingEvent();
	EXPECT_TRUE(loading.isLoading()) << "the timer runs on without its button";

	QPushButton second;
	loading.startLoadingTimer(&second, 1000);
	loading.handleVTOLoadingEvent();
	EXPECT_EQ(second.property("status").toInt(), 3) << "a step without a button is not counted";
	loading.stopLoadingTimer();
}

TEST_F(LoginTest, ADeviceListingTimeOutIsLoggedWithTheDeviceAndShown)
{
	QList<vto::alerts::AlertRequest> alerts;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		alerts.append(request);
		return request.defaultButton;
	});
	showEnumDeviceTimeoutAlert("USB Camera");
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_EQ(alerts[0].kind, "warning");
	EXPECT_EQ(alerts[0].buttons, int(QDialogButtonBox::Ok));
	bool found = false;
	for (const auto &record : vto::test::journalRecords()) {
		if (record.value("message", "") != "Enumerate device 'USB Camera' timeout.")
			continue;
		found = true;
		EXPECT_EQ(record.value("module", ""), "main/main-frame");
		EXPECT_NE(record.dump().find("\"enumTimeOut\":\"USB Camera\""), std::string::npos) << record.dump();
	}
	EXPECT_TRUE(found);
}

} // namespace
} // namespace login_test
