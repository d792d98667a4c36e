// A YouTube live on the engine for real: the journal, the nginx ingest, the
// fake YouTube with one channel, the local back end, their settings file,
// a signed-in user, the main window with its outputs reset, the platform
// core, the channel store, the go-live panel and the going-live driver.

#pragma once

#include "fake-youtube.h"
#include "ingest.h"
#include "outputs-fixture.hpp"
#include "platform-driver.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <velto-backend/backend.h>

#include <host-api/alert-sink.h>

#include <QString>

#include <memory>
#include <string>
#include <utility>

namespace outputs_test {

class YoutubeEngineTest : public OutputsEngineTest {
protected:
	explicit YoutubeEngineTest(vto::services::YoutubeChannel channel) : channel(std::move(channel)) {}

	void SetUp() override;
	void TearDown() override;

	// Every alert of a case, answered with the button it returns.
	virtual int onAlert(const vto::alerts::AlertRequest &request) = 0;
	// The settings file is written: make it the one in use.
	virtual void useSettings();
	// The case's own seams, set after the alert handler and taken down before it.
	virtual void installSeams() {}
	virtual void removeSeams() {}

	// The studio's log, a line a record: module and message.
	std::string liveLog() const;

	const vto::services::YoutubeChannel channel;
	// The studio's own log (nginx keeps its log elsewhere, with the keys it was given).
	QString logs;
	QString settingsPath;
	vto::services::Ingest *ingest = nullptr;
	vto::services::FakeYoutube youtube;
	vto::backend::Backend backend;
	VTOPlatformApi *api = nullptr;
	VTOChannelDataAPI *store = nullptr;
	std::unique_ptr<GoLivePannel> panel;
	std::unique_ptr<vto::services::PlatformTestDriver> driver;
};

} // namespace outputs_test
