/*
 * Starts the fake YouTube before giving it the ingest and the channel, adds its group to the
 * settings file, and stops it at the end.
 */
#include "youtube-engine-fixture.hpp"

namespace outputs_test {

void YoutubeEngineTest::startServices()
{
	ASSERT_TRUE(youtube.start());
	youtube.setIngest(ingest);
	youtube.addChannel(channel);
}

void YoutubeEngineTest::writeSettings()
{
	ASSERT_TRUE(youtube.writeSettings(settingsPath, true));
}

QJsonObject YoutubeEngineTest::signedInUser() const
{
	return QJsonObject{{"QUIB_SES", "ses-yt"}, {"QUIB_CHK", "chk-yt"}};
}

void YoutubeEngineTest::stopServices()
{
	youtube.stop();
}

} // namespace outputs_test
