// Saving the stream destination: service.json owner-only, the channel's
// own server, and nothing of the destination when the page did not change
// or the channels leave no choice; the saved service then streams.

#include "stream-fixture.hpp"

#include <harness/ffprobe.h>
#include <harness/rtmp-server.h>

#include <QFileInfo>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace settings_dialog_test {
namespace {

// The helpers below open service.json anew at each call, so a test sees what is on disk at that
// moment and not what the dialog or the main window still holds in memory.
class StreamSaveTest : public StreamPageTest {
protected:
	QString servicePath() const { return folder + "/service.json"; }

	// A file that cannot be opened reads the same as an empty one. A test that compares two
	// readings must first make sure the earlier one is not empty, or two missing files would count
	// as unchanged.
	QByteArray serviceFile() const
	{
		QFile file(servicePath());
		return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
	}

	// A missing file, broken JSON or an absent "settings" object all end in an empty object.
	// Values taken from it are then empty strings or false, so a failed save shows up as a failed
	// comparison.
	QJsonObject savedSettings() const
	{
		return QJsonDocument::fromJson(serviceFile()).object().value("settings").toObject();
	}

	// Only the permission bits are kept: a regular file with st_mode 0100600 gives 0600. A failed
	// stat gives -1, which equals no mode.
	static int fileMode(const QString &path)
	{
		struct stat st {};
		return ::stat(path.toUtf8().constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
	}
};

TEST_F(StreamSaveTest, TheSavedServiceStreamsOnceItsChannelIsGone)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	const QString channel = addActiveChannel("YouTube", 1);
	installService("YouTube - RTMPS", server.url(), "before");

	{
		// The dialog lives only inside these braces, because outputs start only while no settings
		// dialog is open and the test streams further down.
		auto dialog = makeDialog();
		Ui::OBSBasicSettings *ui = dialog->form();
		// The save takes the server selected here. Were it another one, the stream below would not
		// reach the test server.
		ASSERT_EQ(ui->server->currentData().toString(), server.url());
		ui->key->setText("fromsettings");
		ASSERT_TRUE(dialog->stream1Changed);
		dialog->SaveStream1Settings();
	}

	ASSERT_TRUE(QFileInfo::exists(servicePath()));
	EXPECT_EQ(fileMode(servicePath()), 0600);
	const QJsonObject saved = QJsonDocument::fromJson(serviceFile()).object();
	EXPECT_EQ(saved.value("type").toString(), "rtmp_common");
	const QJsonObject settings = saved.value("settings").toObject();
	EXPECT_EQ(settings.value("service").toString(), "YouTube - RTMPS");
	EXPECT_EQ(settings.value("server").toString(), server.url());
	EXPECT_EQ(settings.value("key").toString(), "fromsettings");
	EXPECT_EQ(window->disableOutputsRef, 0);

	// Without a channel the main window streams through its own service,
	// read back from the file.
	deactivate(channel);
	ASSERT_EQ(api->activePlatformCount(), 0);
	ASSERT_TRUE(window->LoadService());
	window->ResetOutputs();
	window->StartStreaming();
	ASSERT_TRUE(vto::test::waitUntil([&] { return window->StreamingActive(); }, 15s));
	// The key tells the two states apart: the service was installed with "before", and the
	// recording is looked up under "fromsettings", so a stream sent with the old key does not end
	// the wait below.
	const QString recording = server.recordingPath("fromsettings");
	// Each poll makes a new QFileInfo, since one object may keep the size it read first.
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo(recording).size() > 0; }, 15s));
	window->StopStreaming(true);
	// The recording is probed only once the stream has ended, not while data is still being sent.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !window->StreamingActive(); }, 15s));

	auto probe = vto::test::ffprobe(recording);
	ASSERT_TRUE(probe);
	ASSERT_NE(probe->firstOf("video"), nullptr);
	EXPECT_EQ(probe->firstOf("video")->codec, "h264");
	EXPECT_EQ(probe->firstOf("video")->width, int(kCx));
}

TEST_F(StreamSaveTest, OnlyAChangedPageWithAChoiceWritesTheService)
{
	struct Case {
		const char *what;
		int channels;
		bool editKey;
		bool checkIgnore;
		bool serviceWritten;
	};
	const Case cases[] = {
		{"one channel, key edited", 1, true, false, true},
		{"one channel, nothing edited", 1, false, false, false},
		{"two channels, key edited", 2, true, false, false},
		{"two channels, the switch checked", 2, false, true, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// The loop walks a copy of the list, so deactivate may change channels meanwhile. Each row
		// starts without the channels of the row before.
		for (const QString &uuid : QStringList(channels))
			deactivate(uuid);
		config_remove_value(profile, "Stream1", "IgnoreRecommended");
		installService("YouTube - RTMPS", "rtmp://127.0.0.1:1935/kept", "kept-key");
		// The file is written before the dialog opens to give each row a known starting content,
		// against which the save is compared byte by byte.
		window->SaveService();
		const QByteArray before = serviceFile();
		ASSERT_FALSE(before.isEmpty());
		addActiveChannel("YouTube", 1);
		if (c.channels == 2)
			addActiveChannel("Twitch", 1);

		auto dialog = makeDialog();
		Ui::OBSBasicSettings *ui = dialog->form();
		if (c.editKey)
			ui->key->setText("edited-key");
		if (c.checkIgnore) {
			// The answer has to be in place before the click that asks for it, and the events are
			// drained so that the click has taken full effect before the save.
			answer = int(QDialogButtonBox::Yes);
			ui->ignoreRecommended->click();
			ASSERT_TRUE(vto::test::drainEvents());
		}
		dialog->SaveStream1Settings();

		if (c.serviceWritten) {
			EXPECT_NE(serviceFile(), before);
			EXPECT_EQ(savedSettings().value("key").toString(), "edited-key");
			EXPECT_EQ(fileMode(servicePath()), 0600);
		} else {
			EXPECT_EQ(serviceFile(), before) << "service.json as it was";
			// The service in memory must be as untouched as the file. obs_service_get_settings
			// hands out a reference of its own, which the auto-release wrapper gives back.
			OBSDataAutoRelease live = obs_service_get_settings(window->GetService());
			EXPECT_STREQ(obs_data_get_string(live, "key"), "kept-key");
		}
		// The switch belongs to the profile and not to the service, so it is saved even where the
		// service is not: in the last row checkIgnore is true while serviceWritten is false.
		EXPECT_EQ(config_has_user_value(profile, "Stream1", "IgnoreRecommended"), c.checkIgnore);
	}
}

TEST_F(StreamSaveTest, ACustomTwitchChannelKeepsTheServerPicked)
{
	const QString first = "rtmp://127.0.0.1:1935/first";
	const QString channel = addActiveChannel("Twitch", 3, first);
	// This server differs from the channel's, so the check below shows which of the two the page
	// prefers.
	installService("Twitch", "rtmp://127.0.0.1:1935/ignored", "twitch-key");

	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	ASSERT_EQ(itemTexts(ui->service), QStringList{"Twitch - RTMPS"});
	ASSERT_EQ(ui->server->currentData().toString(), first) << "the channel's own server, first";
	// With a single item the last one would also be the first, and picking it would prove nothing.
	ASSERT_GE(ui->server->count(), 2);
	ui->server->setCurrentIndex(ui->server->count() - 1);
	const QString picked = ui->server->currentData().toString();
	ASSERT_FALSE(picked.isEmpty());
	dialog->SaveStream1Settings();

	EXPECT_EQ(store->getChannelInfoValue<QString>(channel, channel_data::g_channelRtmpUrl, {}), picked);
	// The box shows "Twitch - RTMPS", yet the service is saved under the plain name "Twitch".
	EXPECT_EQ(savedSettings().value("service").toString(), "Twitch");
	EXPECT_EQ(savedSettings().value("server").toString(), picked);
}

TEST_F(StreamSaveTest, AServiceWithoutMultitrackVideoDropsItsSwitch)
{
	config_set_bool(profile, "Stream1", "EnableMultitrackVideo", true);
	addActiveChannel("YouTube", 1);
	installService("YouTube - RTMPS", "rtmp://127.0.0.1:1935/live", "key");
	auto dialog = makeDialog();
	EXPECT_FALSE(dialog->form()->enableMultitrackVideo->isChecked()) << "a destination without it unchecks it";
	// Unchecking while loading does not save anything by itself; the key edit marks the page as
	// changed so that the save goes through.
	dialog->form()->key->setText("edited");
	dialog->SaveStream1Settings();
	// This asks whether the profile holds a value at all, so a stored false would fail here too:
	// the entry has to be gone.
	EXPECT_FALSE(config_has_user_value(profile, "Stream1", "EnableMultitrackVideo"));
}

TEST_F(StreamSaveTest, ACustomServerIsSavedAndLoadedBack)
{
	addActiveChannel("YouTube", 1);
	usePolicyTable({{"YouTube", QJsonObject{{"name", QJsonArray{"Amazon IVS"}}}}});
	const QString mine = "rtmp://127.0.0.1:1935/mine";
	{
		auto dialog = makeDialog();
		Ui::OBSBasicSettings *ui = dialog->form();
		ASSERT_EQ(ui->service->currentText(), "Amazon IVS");
		// The custom server entry is the last item of the box, which the next line confirms.
		ui->server->setCurrentIndex(ui->server->count() - 1);
		ASSERT_TRUE(dialog->isCustomServerSelected());
		ui->serviceCustomServer->setText(mine);
		dialog->SaveStream1Settings();
	}
	const QJsonObject saved = savedSettings();
	EXPECT_TRUE(saved.value("using_custom_server").toBool());
	EXPECT_EQ(saved.value("server").toString(), mine);
	EXPECT_EQ(saved.value("service").toString(), "Amazon IVS");

	// The first dialog is gone, so the selection and the address seen here can only come from what
	// it saved.
	auto reloaded = makeDialog();
	EXPECT_TRUE(reloaded->isCustomServerSelected());
	EXPECT_EQ(reloaded->form()->serviceCustomServer->text(), mine);
	EXPECT_FALSE(reloaded->form()->serviceCustomServer->isHidden());
}

} // namespace
} // namespace settings_dialog_test
