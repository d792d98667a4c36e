// A YouTube live on the engine for real: the service live's set-up with the
// fake YouTube, its one channel and its ingest, and a signed-in user.

#pragma once

#include "fake-youtube.h"
#include "service-live-fixture.hpp"

#include <utility>

namespace outputs_test {

class YoutubeEngineTest : public ServiceLiveTest {
protected:
	explicit YoutubeEngineTest(vto::services::YoutubeChannel channel) : channel(std::move(channel)) {}

	void startServices() override;
	void writeSettings() override;
	QJsonObject signedInUser() const override;
	void stopServices() override;

	const vto::services::YoutubeChannel channel;
	vto::services::FakeYoutube youtube;
};

} // namespace outputs_test
