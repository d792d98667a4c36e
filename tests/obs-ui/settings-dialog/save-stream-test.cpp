// Saving the stream destination along with the other pages: only while no
// broadcast is being prepared, runs or ends.

#include "stream-fixture.hpp"

#include <obs.hpp>

namespace savestream_test {

using settings_dialog_test::StreamPageTest;

class SaveStreamTest : public StreamPageTest {
protected:
	std::string liveKey() const
	{
		OBSDataAutoRelease settings = obs_service_get_settings(window->GetService());
		return obs_data_get_string(settings, "key");
	}
};

TEST_F(SaveStreamTest, TheDestinationIsSavedOnlyWhileNotLive)
{
	const struct {
		int liveStatus;
		bool saved;
	} cases[] = {{0, true}, {1, false}, {4, false}, {8, false}};
	addActiveChannel("YouTube", 1);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.liveStatus);
		installService("YouTube - RTMPS", "rtmp://127.0.0.1:1935/live", "stored-key");
		auto dialog = makeDialog();
		dialog->form()->key->setText("edited-key");
		ASSERT_TRUE(dialog->stream1Changed);
		api->setLiveStatusForTesting(c.liveStatus);
		dialog->saveSettings();
		api->setLiveStatusForTesting(0);
		EXPECT_EQ(liveKey(), c.saved ? "edited-key" : "stored-key");
	}
}

} // namespace savestream_test
