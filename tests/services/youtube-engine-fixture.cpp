#include "youtube-engine-fixture.hpp"

#include "journal-records.hpp"

#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include <harness/test-env.h>

#include <host-api/settings.h>

#include <QJsonObject>

namespace outputs_test {

void YoutubeEngineTest::SetUp()
{
	vto::test::app();
	logs = vto::test::makeTempDir("logs");
	ASSERT_TRUE(vto::test::startJournal(logs));
	ingest = vto::services::Ingest::shared();
	ASSERT_TRUE(ingest) << "nginx-rtmp did not start";
	ingest->clearPublished();
	ASSERT_TRUE(youtube.start());
	youtube.setIngest(ingest);
	youtube.addChannel(channel);
	ASSERT_GT(backend.start(), 0);
	settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(backend.writeLiveServiceSettings(settingsPath, 5000));
	ASSERT_TRUE(youtube.writeSettings(settingsPath, true));
	useSettings();
	VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"QUIB_SES", "ses-yt"}, {"QUIB_CHK", "chk-yt"}});
	OutputsEngineTest::SetUp();
	window->DeferSaveEnd();
	window->ResetOutputs();
	// A lost server ends the stream at once rather than after minutes of retries.
	set("Output", "Reconnect", int64_t(0));
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) { return onAlert(request); });
	installSeams();
	if (HasFatalFailure())
		return;
	api = VTOPlatformApi::instance();
	store = VTOChannelDataAPI::instance();
	store->connectUIsignals();
	followOutputEventsWhile(window.get());
	panel = std::make_unique<GoLivePannel>();
	ASSERT_TRUE(api->initialize());
	driver = std::make_unique<vto::services::PlatformTestDriver>();
}

void YoutubeEngineTest::TearDown()
{
	if (driver && api && api->getLiveStatus() != VTOPlatformApi::Normal)
		driver->endLive();
	driver.reset();
	removeSeams();
	vto::alerts::clearHandler();
	panel.reset();
	OutputsEngineTest::TearDown();
	VTOLoginUserInfo::instance()->clear();
	vto::settings::useFile({});
	backend.stop();
	youtube.stop();
}

void YoutubeEngineTest::useSettings()
{
	vto::settings::useFile(settingsPath);
}

std::string YoutubeEngineTest::liveLog() const
{
	std::string text;
	for (const vto::test::Record &record : vto::test::journalRecords())
		text += record.value("module", "") + ": " + record.value("message", "") + "\n";
	return text;
}

} // namespace outputs_test
