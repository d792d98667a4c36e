// The YouTube platform against the fake YouTube over real HTTP, without the
// engine: the fake with one channel, its settings file, YouTube's own
// platform class and every alert kept; with the channel seeded into the
// store and its platform built where a case needs one.

#pragma once

#include "fake-youtube.h"
#include "live-fixture.hpp"

#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"

#include <host-api/alert-sink.h>

#include <QString>

#include <utility>
#include <vector>

namespace live_test {

// A time as the Data API writes it.
QString iso(qint64 secs);

class YoutubeRestTest : public LiveTest {
protected:
	// backendLine: the file names a back end no one answers on, ahead of YouTube's part.
	YoutubeRestTest(vto::services::YoutubeChannel channel, bool backendLine)
		: channel(std::move(channel)), backendLine(backendLine)
	{
	}

	void SetUp() override;
	void TearDown() override;

	const vto::services::YoutubeChannel channel;
	const bool backendLine;
	vto::services::FakeYoutube youtube;
	std::vector<vto::alerts::AlertRequest> shownAlerts;
};

class YoutubeChannelTest : public YoutubeRestTest {
protected:
	using YoutubeRestTest::YoutubeRestTest;

	// The fake's channel, signed in with a fresh token, active, its platform in `platform`.
	void seedChannel(const QString &uuid);

	VTOPlatformYoutube *platform = nullptr;
};

} // namespace live_test
