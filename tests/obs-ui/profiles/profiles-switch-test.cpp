// Creating, duplicating and switching profiles with the engine running: the
// events plug-ins hear, the files, the engine rebuilt from the new profile,
// the restart prompt and the encoder fall-back.
#include "profiles-fixture.hpp"

#include "../frame-app.hpp"

#include "main/VTOOutputHandler.h"
#include "main/restart-app.hpp"
#include "window-basic-main-outputs.hpp"

#include "common/VTONameDialog.h"

#include <host-api/alert-sink.h>
#include <libwidgetkit/VTODialogButtonBox.h>
#include <libwidgetkit/VTOViews.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <cstring>

namespace profiles_test {
namespace {

// A plain switch leaves the list alone, while creating or duplicating reports the new list between
// the start and the end of the switch.
const std::vector<int> k_switch_events = {OBS_FRONTEND_EVENT_PROFILE_CHANGING, OBS_FRONTEND_EVENT_PROFILE_CHANGED};
const std::vector<int> k_create_events = {OBS_FRONTEND_EVENT_PROFILE_CHANGING, OBS_FRONTEND_EVENT_PROFILE_LIST_CHANGED,
					  OBS_FRONTEND_EVENT_PROFILE_CHANGED};

// The server address tells the profiles apart once a service has been loaded from the file.
QString service_json(const char *server)
{
	return QStringLiteral(R"({"type":"rtmp_custom","settings":{"server":"%1","key":"live-secret"}})")
		.arg(QString::fromUtf8(server));
}

// Answers the name dialogs in turn with the given texts.
class ProfileNameAnswer : public QObject {
public:
	// An empty text in the queue stands for Cancel, and so does a queue that has run out.
	explicit ProfileNameAnswer(QStringList queued) : answers(std::move(queued)) { qApp->installEventFilter(this); }
	~ProfileNameAnswer() override { qApp->removeEventFilter(this); }
	QStringList proposals;

protected:
	// Only the Show event of a name dialog is acted on. Its text is noted first, because the
	// answer replaces it.
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		auto *dialog = qobject_cast<VTONameDialog *>(watched);
		if (!dialog || event->type() != QEvent::Show)
			return false;
		proposals << dialog->userText->text();
		// An exhausted queue yields an empty text, which rejects the dialog, so the test does not
		// hang on an unexpected one.
		const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
		QPointer<VTONameDialog> guarded = dialog;
		// The answer is queued to run after the Show event. By then the dialog may be gone, which
		// is why the lambda checks the guarded pointer.
		QMetaObject::invokeMethod(
			qApp,
			[guarded, answer] {
				if (!guarded)
					return;
				if (answer.isEmpty()) {
					guarded->reject();
					return;
				}
				guarded->userText->setText(answer);
				guarded->buttonBox->button(QDialogButtonBox::Ok)->click();
			},
			Qt::QueuedConnection);
		return false;
	}

private:
	QStringList answers;
};

class ProfileSwitchTest : public ProfilesTest {
protected:
	// "Home" (current, 1280x720) and "Away" (640x360, its own server).
	void writeTwoProfiles(const IniValues &homeExtra = {}, const IniValues &awayExtra = {})
	{
		// The two profiles differ in every value here, so a leftover from the previous profile can
		// be recognised after a switch.
		IniValues home = {{"Video/BaseCX", "1280"},
				  {"Video/BaseCY", "720"},
				  {"Video/OutputCX", "1280"},
				  {"Video/OutputCY", "720"},
				  {"SimpleOutput/VBitrate", "2500"}};
		IniValues away = {{"Video/BaseCX", "640"},
				  {"Video/BaseCY", "360"},
				  {"Video/OutputCX", "640"},
				  {"Video/OutputCY", "360"},
				  {"SimpleOutput/VBitrate", "1234"}};
		// Extra values win over the defaults of the same key and are added otherwise.
		for (auto it = homeExtra.begin(); it != homeExtra.end(); ++it)
			home[it.key()] = it.value();
		for (auto it = awayExtra.begin(); it != awayExtra.end(); ++it)
			away[it.key()] = it.value();
		writeProfile("home", "Home", home);
		QDir().mkpath(folderPath("away"));
		writeProfile("away", "Away", away);
		vto::test::writeFile(folderPath("home") + "/service.json",
				     service_json("rtmp://127.0.0.1/home").toUtf8());
		vto::test::writeFile(folderPath("away") + "/service.json",
				     service_json("rtmp://127.0.0.1/away").toUtf8());
		setCurrent("Home", "home");
	}

	std::string serviceServer()
	{
		// The settings come with a reference of their own, which the wrapper releases. The text is
		// copied into the result before that happens.
		OBSDataAutoRelease settings = obs_service_get_settings(window->GetService());
		return obs_data_get_string(settings, "server");
	}
};

TEST_F(ProfileSwitchTest, ApplySwitchesTheEngineToTheNewProfile)
{
	writeTwoProfiles();
	openWindow();
	ASSERT_EQ(serviceServer(), "rtmp://127.0.0.1/home");
	// The old outputs' encoder and the old service must go.
	OBSEncoderAutoRelease oldEncoder = obs_get_encoder_by_name("simple_video_stream");
	ASSERT_NE(oldEncoder.Get(), nullptr);
	// Looking up the encoder by name took a strong reference, which would keep it alive through
	// the switch. Only a weak one is kept, and the next line drops the strong one.
	OBSWeakEncoderAutoRelease oldStream = obs_encoder_get_weak_encoder(oldEncoder);
	oldEncoder = nullptr;
	// Held weakly for the same reason: the test must be able to see the old service disappear.
	OBSWeakServiceAutoRelease oldService = obs_service_get_weak_service(window->GetService());

	QAction *apply = entry("Away", "Apply");
	ASSERT_NE(apply, nullptr);
	apply->trigger();

	EXPECT_EQ(plugin.takeEvents(), k_switch_events);
	obs_video_info ovi = {};
	ASSERT_TRUE(obs_get_video_info(&ovi));
	EXPECT_EQ(ovi.base_width, 640u);
	EXPECT_EQ(ovi.base_height, 360u);
	EXPECT_EQ(serviceServer(), "rtmp://127.0.0.1/away");
	// A weak reference yields null once the last strong one is gone, so the old encoder was
	// destroyed and not reused. The check after it finds a new one under the same name.
	EXPECT_EQ(OBSEncoderAutoRelease(obs_weak_encoder_get_encoder(oldStream)).Get(), nullptr)
		<< "the outputs are made again";
	EXPECT_NE(OBSEncoderAutoRelease(obs_get_encoder_by_name("simple_video_stream")).Get(), nullptr);
	EXPECT_EQ(OBSServiceAutoRelease(obs_weak_service_get_service(oldService)).Get(), nullptr);
	EXPECT_EQ(global("Profile"), "Away");
	EXPECT_EQ(global("ProfileDir"), "away");
	EXPECT_EQ(std::string(config_get_string(window->ProfileConfig(), "General", "Name")), "Away");
	EXPECT_TRUE(window->windowTitle().contains("Profile: Away")) << window->windowTitle().toStdString();
	// Read back from disk, because the values in memory would look right even without a save.
	ConfigFile saved = frame_test::readGlobalConfigFile();
	EXPECT_EQ(std::string(config_get_string(saved, "Basic", "ProfileDir")), "away") << "saved after a switch";
	EXPECT_TRUE(entry("Away", "Apply")) << "the menu is rebuilt";

	// Apply on the current profile changes nothing.
	entry("Away", "Apply")->trigger();
	// The profile is current already, so not even the CHANGING event is sent.
	EXPECT_TRUE(plugin.takeEvents().empty());
	EXPECT_EQ(global("ProfileDir"), "away");
}

TEST_F(ProfileSwitchTest, AProfileThatNoLongerOpensKeepsTheCurrentOne)
{
	writeTwoProfiles();
	openWindow();
	// The action is fetched while the profile still opens, so the switch itself has to cope with
	// the bad file and not the building of the menu.
	QAction *apply = entry("Away", "Apply");
	ASSERT_NE(apply, nullptr);
	// Listed before, unreadable now: its basic.ini became a folder.
	ASSERT_TRUE(QFile::remove(folderPath("away") + "/basic.ini"));
	ASSERT_TRUE(QDir().mkpath(folderPath("away") + "/basic.ini"));

	apply->trigger();
	// No CHANGING event either: plug-ins must not be told of a switch that cannot be carried out.
	EXPECT_TRUE(plugin.takeEvents().empty());
	EXPECT_EQ(global("ProfileDir"), "home");
	EXPECT_EQ(serviceServer(), "rtmp://127.0.0.1/home");
	EXPECT_EQ(entry("Away", "Apply"), nullptr) << "the menu is rebuilt without it";
}

TEST_F(ProfileSwitchTest, CreateMakesACleanCurrentProfileAndDuplicateCopiesThePlainFiles)
{
	writeTwoProfiles();
	vto::test::writeFile(folderPath("home") + "/notes.txt", "kept");
	vto::test::writeFile(folderPath("home") + "/sub/inner.txt", "not copied");
	// The source is made readable for others. A copy that merely took over the permissions would
	// then fail the 0600 check below.
	QFile::setPermissions(folderPath("home") + "/service.json",
			      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
	openWindow();

	ASSERT_TRUE(window->DuplicateProfile("Home Copy"));
	EXPECT_EQ(plugin.takeEvents(), k_create_events);
	const QString copy = folderPath("Home_Copy");
	EXPECT_EQ(vto::test::readFile(copy + "/notes.txt"), "kept");
	EXPECT_FALSE(QFileInfo::exists(copy + "/sub")) << "subfolders stay behind";
	EXPECT_EQ(vto::test::readFile(copy + "/service.json"), service_json("rtmp://127.0.0.1/home").toUtf8());
	EXPECT_EQ(fileMode(copy + "/service.json"), 0600) << "the stream key stays private";
	// Only the name is rewritten in the copied basic.ini; the video size below it is still that of
	// "Home".
	EXPECT_EQ(onDisk("Home_Copy", "General", "Name"), "Home Copy");
	EXPECT_EQ(onDisk("Home_Copy", "Video", "BaseCX"), "1280");
	EXPECT_EQ(global("Profile"), "Home Copy");
	EXPECT_EQ(global("ProfileDir"), "Home_Copy");
	EXPECT_TRUE(window->windowTitle().contains("Profile: Home Copy"));

	// The current profile is now "Home Copy", which has a notes.txt. Its absence from the new
	// folder shows that nothing was copied.
	ASSERT_TRUE(window->NewProfile("Fresh"));
	EXPECT_EQ(plugin.takeEvents(), k_create_events);
	EXPECT_EQ(onDisk("Fresh", "General", "Name"), "Fresh");
	EXPECT_FALSE(QFileInfo::exists(folderPath("Fresh") + "/notes.txt"));
	EXPECT_EQ(global("ProfileDir"), "Fresh");
	EXPECT_TRUE(window->windowTitle().contains("Profile: Fresh"));
	// Home, Away, Home Copy and Fresh.
	EXPECT_EQ(profileSubmenus().size(), 4u);

	// A listed name is refused, and nothing happens.
	EXPECT_FALSE(window->NewProfile("Away"));
	EXPECT_TRUE(plugin.takeEvents().empty());
	EXPECT_EQ(global("ProfileDir"), "Fresh");
}

TEST_F(ProfileSwitchTest, DuplicateInAnotherProfilesMenuCopiesTheCurrentOne)
{
	writeTwoProfiles();
	openWindow();
	std::vector<vto::alerts::AlertRequest> warned;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		warned.push_back(request);
		return int(QDialogButtonBox::Ok);
	});
	// The first answer repeats the pre-filled name and is refused, so the dialog comes a second
	// time and takes "From Home".
	ProfileNameAnswer answers({QString("Away"), QString("From Home")});
	entry("Away", "Duplicate")->trigger();

	EXPECT_EQ(answers.proposals.value(0), "Away") << "pre-filled with the entry's name";
	ASSERT_EQ(warned.size(), 1u) << "which is in use";
	EXPECT_EQ(plugin.takeEvents(), k_create_events);
	// Server and width are those of "Home": the entry's menu supplies only the proposed name,
	// while the files come from the profile in use.
	EXPECT_EQ(vto::test::readFile(folderPath("From_Home") + "/service.json"),
		  service_json("rtmp://127.0.0.1/home").toUtf8());
	EXPECT_EQ(onDisk("From_Home", "Video", "BaseCX"), "1280");
	EXPECT_EQ(global("ProfileDir"), "From_Home");
}

TEST_F(ProfileSwitchTest, TheRestartPromptFollowsTheAudioSettingsAndTheAnswer)
{
	// "asked" tells whether a prompt is due, "named" which settings its message has to list.
	struct Case {
		const char *what;
		IniValues home;
		IniValues away;
		bool asked;
		QStringList named;
	};
	const IniValues stereo48 = {{"Audio/ChannelSetup", "Stereo"}, {"Audio/SampleRate", "48000"}};
	// When one value differs, the message names each setting that was compared and not just the
	// one that changed. So "rate differs" also lists the channels, while the case without a sample
	// rate on either side lists the channels alone.
	const Case cases[] = {
		{"channels differ",
		 stereo48,
		 {{"Audio/ChannelSetup", "Mono"}, {"Audio/SampleRate", "48000"}},
		 true,
		 {"Channels", "Sample Rate"}},
		{"rate differs",
		 stereo48,
		 {{"Audio/ChannelSetup", "Stereo"}, {"Audio/SampleRate", "44100"}},
		 true,
		 {"Channels", "Sample Rate"}},
		{"both differ",
		 stereo48,
		 {{"Audio/ChannelSetup", "5.1"}, {"Audio/SampleRate", "44100"}},
		 true,
		 {"Channels", "Sample Rate"}},
		{"only the channels compared",
		 {{"Audio/ChannelSetup", "Stereo"}},
		 {{"Audio/ChannelSetup", "Mono"}},
		 true,
		 {"Channels"}},
		{"neither differs", stereo48, stereo48, false, {}},
	};
	for (const Case &c : cases) {
		for (const bool yes : {true, false}) {
			SCOPED_TRACE(std::string(c.what) + (yes ? ", Yes" : ", No"));
			// Both profiles read their audio from disk only.
			ConfigFile current;
			// An empty configuration in memory, without a file behind it, so the comparison sees
			// just the keys this case sets.
			current.OpenString("");
			for (auto it = c.home.begin(); it != c.home.end(); ++it) {
				// Keys are written as section and name: "Audio/SampleRate" becomes section "Audio"
				// and key "SampleRate".
				const QStringList parts = it.key().split('/');
				config_set_string(current, qPrintable(parts[0]), qPrintable(parts[1]),
						  qPrintable(it.value()));
			}
			ConfigFile next;
			next.OpenString("");
			for (auto it = c.away.begin(); it != c.away.end(); ++it) {
				const QStringList parts = it.key().split('/');
				config_set_string(next, qPrintable(parts[0]), qPrintable(parts[1]),
						  qPrintable(it.value()));
			}
			QString settings;
			// The decision is checked on its own first, then through the menu with real profiles
			// and a window.
			EXPECT_EQ(ProfileSwitchNeedsRestart(current, next, settings), c.asked);

			// The round before left its profiles on disk and may have changed them, so all are
			// written anew.
			QDir(root).removeRecursively();
			QDir().mkpath(root);
			writeTwoProfiles(c.home, c.away);
			openWindow();

			std::vector<vto::alerts::AlertRequest> asked;
			vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
				asked.push_back(request);
				return int(yes ? QDialogButtonBox::Yes : QDialogButtonBox::No);
			});
			std::vector<QStringList> launched;
			// Takes the place of the real launcher, so that no process is started, and reports
			// success. Whatever would have been started is recorded.
			set_restart_launcher([&](const QString &, const QStringList &arguments) {
				launched.push_back(arguments);
				return true;
			});

			entry("Away", "Apply")->trigger();
			// Holds for Yes and No alike: the answer decides only about the restart, and the
			// switch is not taken back.
			EXPECT_EQ(global("ProfileDir"), "away") << "the new profile stays current";
			EXPECT_EQ(plugin.takeEvents(), k_switch_events);
			if (!c.asked) {
				EXPECT_TRUE(asked.empty());
				EXPECT_FALSE(restart_pending());
			} else {
				ASSERT_EQ(asked.size(), 1u);
				EXPECT_EQ(asked[0].title, "Restart");
				// Each setting stands on a line of its own, hence the line break in front of the
				// name.
				for (const QString &name : c.named)
					EXPECT_TRUE(asked[0].message.contains("\n" + name))
						<< asked[0].message.toStdString();
				// Also catches a setting that is named although it was not compared.
				EXPECT_EQ(asked[0].message.contains("Sample Rate"), c.named.contains("Sample Rate"));
				EXPECT_EQ(restart_pending(), yes);
				// Answering No must leave both the pending restart and the request flag unset.
				EXPECT_EQ(restart_requested, yes);
				if (yes) {
					EXPECT_TRUE(pending_restart_arguments().isEmpty()) << "type 0 adds nothing";
				}
			}
			EXPECT_TRUE(launched.empty()) << "nothing starts while the application lives";

			// The handler refers to variables of this round, so it goes before they do. The
			// restart state lies outside the fixture: without resetting it, a Yes would still be
			// pending in the following No round.
			vto::alerts::clearHandler();
			cancel_restart();
			restart_requested = false;
			vto_set_main_window_closing(false);
			plugin.listen(false);
			// The application's pointer is cleared before the window is destroyed, and the plug-in
			// has stopped listening by then.
			frame_test::frameApp().setMainWindow(nullptr);
			window.reset();
		}
	}
}

TEST(SimpleEncoderFallback, EachHardwareEncoderNeedsItsEngineType)
{
	// From the table of encoder needs: simple-mode name -> index of the
	// engine type in EncoderAvailability (the order FromEngine fills).
	const std::pair<const char *, int> needs[] = {
		{"qsv", 0},        {"qsv_av1", 1}, {"nvenc", 2},   {"nvenc_av1", 2},  {"amd_hevc", 3},
		{"nvenc_hevc", 4}, {"amd", 5},     {"amd_av1", 6}, {"apple_h264", 7}, {"apple_hevc", 8},
	};
	// Each name is tried twice: with nothing available it must fall back, and with its one type
	// available it must be kept. So nvenc and nvenc_av1 are both content with entry 2, while
	// nvenc_hevc needs entry 4.
	for (const auto &[name, type] : needs) {
		SCOPED_TRACE(name);
		EncoderAvailability none;
		std::string id = name;
		// On a fall-back the name is rewritten in place and "changed" is set, which records that
		// the profile's value was replaced.
		EXPECT_FALSE(ResolveSimpleEncoder(none, id));
		EXPECT_EQ(id, "x264");
		EXPECT_TRUE(none.changed);

		EncoderAvailability only;
		// Only the one entry is set, so a name tied to a different type would fall back and fail
		// here.
		only.available[type] = true;
		id = name;
		EXPECT_TRUE(ResolveSimpleEncoder(only, id));
		EXPECT_EQ(id, name);
		EXPECT_FALSE(only.changed);
	}
	// These are not names from the table, as the match is exact: other capitals, a trailing blank
	// or an empty text do not count. They stay as they are even with no hardware encoder at all.
	for (const char *kept : {"x264", "NVENC", "nvenc ", "obs_x264", ""}) {
		SCOPED_TRACE(kept);
		EncoderAvailability none;
		std::string id = kept;
		EXPECT_TRUE(ResolveSimpleEncoder(none, id));
		EXPECT_EQ(id, kept);
		EXPECT_FALSE(none.changed);
	}
}

// An encoder type under the id the NVENC names need; it never encodes.
const char *fake_nvenc_name(void *)
{
	return "Test NVENC";
}
void *fake_nvenc_create(obs_data_t *, obs_encoder_t *)
{
	// Null tells libobs that creating failed. The type only has to be registered so that it is
	// found in the list of types.
	return nullptr;
}
void fake_nvenc_destroy(void *) {}
bool fake_nvenc_encode(void *, encoder_frame *, encoder_packet *, bool *)
{
	return false;
}

// Walks the registered encoder types until libobs reports the end of the list. It tells whether a
// type is known, not whether an encoder of it could run.
bool engine_has_encoder_type(const char *id)
{
	const char *type = nullptr;
	for (size_t i = 0; obs_enum_encoder_types(i, &type); ++i)
		if (std::strcmp(type, id) == 0)
			return true;
	return false;
}

TEST_F(ProfileSwitchTest, SwitchingReplacesMissingHardwareEncodersAndSavesTheProfile)
{
	// With that type present, "nvenc_hevc" would be kept and there would be no fall-back to
	// observe, so the test stops here.
	ASSERT_FALSE(engine_has_encoder_type("ffmpeg_hevc_nvenc")) << "this machine has HEVC NVENC";
	// Registered only where the engine does not have the type already, and before the window opens
	// and the profile is applied, so that the switch finds it.
	if (!engine_has_encoder_type("ffmpeg_nvenc")) {
		obs_encoder_info info = {};
		info.id = "ffmpeg_nvenc";
		info.type = OBS_ENCODER_VIDEO;
		info.codec = "h264";
		info.get_name = fake_nvenc_name;
		info.create = fake_nvenc_create;
		info.destroy = fake_nvenc_destroy;
		info.encode = fake_nvenc_encode;
		// libobs copies the structure, so the local may go out of scope; the strings and functions
		// it points to last as long as the program.
		obs_register_encoder(&info);
	}
	ASSERT_TRUE(engine_has_encoder_type("ffmpeg_nvenc"));
	// Home encodes with x264 itself; the test type cannot encode.
	writeTwoProfiles({{"SimpleOutput/StreamEncoder", "x264"}, {"SimpleOutput/RecEncoder", "x264"}},
			 {{"SimpleOutput/StreamEncoder", "nvenc_hevc"}, {"SimpleOutput/RecEncoder", "nvenc_av1"}});
	openWindow();

	entry("Away", "Apply")->trigger();
	EXPECT_EQ(onDisk("away", "SimpleOutput", "StreamEncoder"), "x264") << "replaced and saved";
	// This one stays, because it needs the same engine type as "nvenc", which is registered. Each
	// of the two settings is judged on its own.
	EXPECT_EQ(onDisk("away", "SimpleOutput", "RecEncoder"), "nvenc_av1");
	EXPECT_EQ(std::string(config_get_string(window->ProfileConfig(), "SimpleOutput", "StreamEncoder")), "x264");
	OBSEncoderAutoRelease stream = obs_get_encoder_by_name("simple_video_stream");
	ASSERT_NE(stream.Get(), nullptr);
	// "x264" in the profile corresponds to the engine's "obs_x264". Outputs built before the
	// replacement would have worked from the old "nvenc_hevc" setting.
	EXPECT_STREQ(obs_encoder_get_id(stream), "obs_x264") << "the outputs are made after the fall-back";
}

} // namespace
} // namespace profiles_test
