// Renaming, removing, importing and exporting profiles.
#include "profiles-fixture.hpp"

#include "../frame-app.hpp"

#include "common/VTONameDialog.h"

#include <host-api/alert-sink.h>
#include <libwidgetkit/VTODialogButtonBox.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <deque>
#include <optional>

namespace profiles_test {
namespace {

// Answers the name dialogs in turn: a text to confirm, or nullopt to cancel.
class ProfileNameAnswers : public QObject {
public:
	// The filter sits on the application, so it sees the events of dialogs that the code under
	// test creates itself. The object must exist before the action that opens the dialog is
	// triggered.
	explicit ProfileNameAnswers(std::deque<std::optional<QString>> queued) : answers(std::move(queued))
	{
		qApp->installEventFilter(this);
	}
	~ProfileNameAnswers() override { qApp->removeEventFilter(this); }
	// The text each dialog was pre-filled with, in the order they were shown.
	QStringList proposals;

protected:
	// Waits for the Show event of a name dialog, notes its text and queues the next answer. Other
	// objects and events pass through untouched.
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		auto *dialog = qobject_cast<VTONameDialog *>(watched);
		if (!dialog || event->type() != QEvent::Show)
			return false;
		proposals << dialog->userText->text();
		// With no answer left the dialog is cancelled, so one dialog more than expected ends
		// instead of waiting for input for ever.
		std::optional<QString> answer = answers.empty() ? std::nullopt : answers.front();
		if (!answers.empty())
			answers.pop_front();
		// The dialog may be destroyed before the queued call runs; the guarded pointer is then
		// null and the answer is dropped.
		QPointer<VTONameDialog> guarded = dialog;
		// Queued so that the dialog is answered after its Show event has been dealt with, not from
		// inside it.
		QMetaObject::invokeMethod(
			qApp,
			[guarded, answer] {
				if (!guarded)
					return;
				if (!answer) {
					guarded->reject();
					return;
				}
				guarded->userText->setText(*answer);
				// Clicking the button takes the same path as a user, including the dialog's
				// handling of OK, which calling accept() would pass by.
				guarded->buttonBox->button(QDialogButtonBox::Ok)->click();
			},
			Qt::QueuedConnection);
		return false;
	}

private:
	std::deque<std::optional<QString>> answers;
};

// Every alert recorded and answered with one button.
class ProfileAlerts {
public:
	// The handler captures this, so the object has to stay in place until its destructor removes
	// the handler. Later alerts then no longer reach it.
	explicit ProfileAlerts(QDialogButtonBox::StandardButton button)
	{
		vto::alerts::setHandler([this, button](const vto::alerts::AlertRequest &request) {
			requests.push_back(request);
			return int(button);
		});
	}
	~ProfileAlerts() { vto::alerts::clearHandler(); }
	std::vector<vto::alerts::AlertRequest> requests;
};

// Returned as bytes, so that copies can be compared with readFile exactly and any reformatting
// would show.
QByteArray service_key_json()
{
	return R"({"type":"rtmp_custom","settings":{"server":"rtmp://127.0.0.1/live","key":"secret-key"}})";
}

// Two sequences to tell apart: the first is for changes that leave the same profile in use, the
// second starts with CHANGING because the window moves to another one. They are compared as whole
// vectors, so order and number count.
const std::vector<int> k_changed_events = {OBS_FRONTEND_EVENT_PROFILE_LIST_CHANGED, OBS_FRONTEND_EVENT_PROFILE_CHANGED};
const std::vector<int> k_switched_events = {OBS_FRONTEND_EVENT_PROFILE_CHANGING,
					    OBS_FRONTEND_EVENT_PROFILE_LIST_CHANGED,
					    OBS_FRONTEND_EVENT_PROFILE_CHANGED};

class ProfileManageTest : public ProfilesTest {
protected:
	// Creation order is alpha, beta, gamma, which makes beta the next in line when alpha goes. The
	// widths 1280 and 640 show later which of the two the engine runs on.
	void writeThree()
	{
		writeProfile("alpha", "Alpha", {{"Video/BaseCX", "1280"}, {"Video/BaseCY", "720"}});
		QDir().mkpath(folderPath("beta"));
		waitForNewerBirth("beta", "alpha");
		writeProfile("beta", "Beta", {{"Video/BaseCX", "640"}, {"Video/BaseCY", "360"}});
		waitForNewerBirth("gamma", "beta");
		writeProfile("gamma", "Gamma");
		setCurrent("Alpha", "alpha");
	}
	// The profile's open configuration is saved where the file system shows it.
	std::string savedMarkerFolder()
	{
		// Shows which file the window's open configuration really belongs to: a marker is set
		// through the window, saved, and then searched for in each profile folder on disk. The
		// marker stays in the file, so the answer is clear only while no other folder carries one
		// from an earlier call.
		config_set_string(window->ProfileConfig(), "Test", "Marker", "written");
		config_save_safe(window->ProfileConfig(), "tmp", nullptr);
		for (const QString &folder : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
			if (onDisk(folder, "Test", "Marker") == "written")
				return folder.toStdString();
		// No folder has the marker, for example when the configuration was saved to a path outside
		// the profiles folder.
		return "";
	}
};

TEST_F(ProfileManageTest, RenamingTheCurrentProfileKeepsItCurrentInItsNewFolder)
{
	writeThree();
	openWindow();
	{
		// A cancelled dialog comes first, to show that it leaves the name alone while the event is
		// still sent.
		ProfileNameAnswers names({std::nullopt});
		entry("Alpha", "Rename")->trigger();
		EXPECT_EQ(names.proposals, QStringList{"Alpha"});
	}
	// Taking the events also empties the list, so the next check sees only what follows.
	EXPECT_EQ(plugin.takeEvents(), std::vector<int>{OBS_FRONTEND_EVENT_PROFILE_RENAMED}) << "also after Cancel";
	{
		ProfileAlerts alerts(QDialogButtonBox::Ok);
		// The first two answers are refused, blanks alone counting as empty and "Beta" being
		// listed, and each refusal brings the dialog back. The third one is accepted.
		ProfileNameAnswers names({QString("  "), QString("Beta"), QString("First Place")});
		entry("Alpha", "Rename")->trigger();
		ASSERT_EQ(alerts.requests.size(), 2u) << "an empty and a listed name are refused";
		EXPECT_EQ(alerts.requests[0].message, "Please enter a valid name.");
		EXPECT_EQ(alerts.requests[1].message, "The name is already in use.");
		EXPECT_EQ(names.proposals, (QStringList{"Alpha", "Alpha", "Alpha"})) << "asked again as before";
	}
	// The rename adds its own event after the two that any change to the list of profiles brings
	// here.
	std::vector<int> expected = k_changed_events;
	expected.push_back(OBS_FRONTEND_EVENT_PROFILE_RENAMED);
	EXPECT_EQ(plugin.takeEvents(), expected);
	EXPECT_FALSE(QFileInfo::exists(folderPath("alpha")));
	EXPECT_EQ(onDisk("First_Place", "General", "Name"), "First Place");
	// The width came along, so the profile was moved with its settings and not made anew under the
	// new name.
	EXPECT_EQ(onDisk("First_Place", "Video", "BaseCX"), "1280");
	EXPECT_EQ(global("Profile"), "First Place");
	EXPECT_EQ(global("ProfileDir"), "First_Place");
	EXPECT_EQ(savedMarkerFolder(), "First_Place") << "the open configuration followed the folder";
	EXPECT_TRUE(window->windowTitle().contains("Profile: First Place"));

	// Another profile's rename leaves the current one alone.
	{
		ProfileNameAnswers names({QString("Second")});
		// Gamma is not current, so its folder and name change while the global setting and the
		// open configuration stay with First_Place.
		entry("Gamma", "Rename")->trigger();
	}
	EXPECT_EQ(onDisk("Second", "General", "Name"), "Second");
	EXPECT_EQ(global("ProfileDir"), "First_Place");
	EXPECT_EQ(savedMarkerFolder(), "First_Place");
}

TEST_F(ProfileManageTest, RemovingTheCurrentProfileSwitchesToTheFirstOfAnotherNameFirst)
{
	struct Case {
		const char *locale;
		bool nameFirst;
	};
	// The locale only decides whether the profile's name stands before or after the question.
	// Everything else must come out the same in both rounds.
	for (const Case c : {Case{"en-US", false}, Case{"ko-KR", true}}) {
		SCOPED_TRACE(c.locale);
		// The round before removed alpha, so each one starts from an empty profiles folder.
		QDir(root).removeRecursively();
		QDir().mkpath(root);
		writeThree();
		openWindow();
		// Set before Delete is triggered, because the question is put together at that moment.
		frame_test::frameApp().setLocaleTag(c.locale);
		ProfileAlerts alerts(QDialogButtonBox::Ok);

		entry("Alpha", "Delete")->trigger();

		ASSERT_EQ(alerts.requests.size(), 1u);
		const QString text = "Are you sure you wish to remove this?";
		EXPECT_EQ(alerts.requests[0].message, c.nameFirst ? "Alpha\n" + text : text + "\nAlpha");
		EXPECT_EQ(plugin.takeEvents(), k_switched_events);
		EXPECT_FALSE(QFileInfo::exists(folderPath("alpha")));
		// Beta was created right after alpha and has a different name, so it is the one chosen.
		EXPECT_EQ(global("Profile"), "Beta");
		EXPECT_EQ(global("ProfileDir"), "beta");
		obs_video_info ovi = {};
		ASSERT_TRUE(obs_get_video_info(&ovi));
		// 640 is beta's width; alpha's 1280 would mean that video was not set up again.
		EXPECT_EQ(ovi.base_width, 640u) << "the engine follows the next profile";
		EXPECT_EQ(savedMarkerFolder(), "beta");
		EXPECT_EQ(profileSubmenus().size(), 2u);

		frame_test::frameApp().setLocaleTag("en-US");
		// Taken down in this order so that the plug-in hears nothing from the closing window and
		// the application holds no pointer to it once it is destroyed. The next round opens a new
		// one.
		plugin.listen(false);
		frame_test::frameApp().setMainWindow(nullptr);
		window.reset();
	}
}

TEST_F(ProfileManageTest, CancellingOrRemovingAnotherProfileLeavesTheCurrentOne)
{
	writeThree();
	openWindow();
	{
		ProfileAlerts alerts(QDialogButtonBox::Cancel);
		// Cancel must end the operation before anything is touched, so not even a list event may
		// come.
		entry("Gamma", "Delete")->trigger();
	}
	EXPECT_TRUE(plugin.takeEvents().empty());
	EXPECT_TRUE(QFileInfo::exists(folderPath("gamma") + "/basic.ini"));

	// One plain file beside a subfolder with content: removal takes the plain files and leaves the
	// subfolder, and with it the folder itself.
	vto::test::writeFile(folderPath("gamma") + "/sub/kept.txt", "x");
	vto::test::writeFile(folderPath("gamma") + "/extra.txt", "x");
	{
		ProfileAlerts alerts(QDialogButtonBox::Ok);
		entry("Gamma", "Delete")->trigger();
	}
	// There is no CHANGING event, because the window stays on alpha.
	EXPECT_EQ(plugin.takeEvents(), k_changed_events);
	EXPECT_FALSE(QFileInfo::exists(folderPath("gamma") + "/basic.ini"));
	EXPECT_FALSE(QFileInfo::exists(folderPath("gamma") + "/extra.txt"));
	EXPECT_TRUE(QFileInfo::exists(folderPath("gamma") + "/sub/kept.txt")) << "a folder with subfolders stays";
	EXPECT_EQ(global("ProfileDir"), "alpha");
	EXPECT_EQ(savedMarkerFolder(), "alpha");
}

// The next profile is looked for by a different display name. Here both folders are called "Same",
// so none is found and a new profile is created to switch to.
TEST_F(ProfileManageTest, TwoFoldersOfOneNameAloneGiveANewUntitledProfile)
{
	writeProfile("one", "Same");
	QDir().mkpath(folderPath("two"));
	waitForNewerBirth("two", "one");
	writeProfile("two", "Same");
	setCurrent("Same", "one");
	openWindow();
	{
		ProfileAlerts alerts(QDialogButtonBox::Ok);
		entry("Same", "Delete")->trigger();
	}
	EXPECT_TRUE(QFileInfo::exists(folderPath("one") + "/basic.ini")) << "nothing removed";
	EXPECT_TRUE(QFileInfo::exists(folderPath("two") + "/basic.ini"));
	EXPECT_EQ(onDisk("Untitled", "General", "Name"), "Untitled");
	EXPECT_EQ(global("ProfileDir"), "Untitled");
	// The window did move to the new profile, so the events are those of a full switch although no
	// folder was removed.
	EXPECT_EQ(plugin.takeEvents(), k_switched_events);
}

TEST_F(ProfileManageTest, ImportKeepsTheFolderNameAndCaseAndDoesNotSwitch)
{
	writeThree();
	openWindow();
	// A new profile of this name would get the folder "Studio_B". Import has to keep the blank and
	// the capitals as they are.
	const QString outside = vto::test::makeTempDir("import") + "/Studio B";
	// The display name repeats that of an existing profile on purpose; only the folder name
	// decides about a clash.
	ASSERT_TRUE(vto::test::writeFile(outside + "/basic.ini", "[General]\nName=Alpha\n"));
	ASSERT_TRUE(vto::test::writeFile(outside + "/service.json", service_key_json()));
	ASSERT_TRUE(vto::test::writeFile(outside + "/streamEncoder.json", "{}"));
	ASSERT_TRUE(vto::test::writeFile(outside + "/other.txt", "left"));
	// Stands in for the folder dialog. It refers to the local path, which has to outlive the calls
	// below.
	window->SetProfileFolderChooser([&](const QString &caption, const QString &) {
		EXPECT_EQ(caption, "Import Profile");
		return outside;
	});

	window->on_actionImportProfile_triggered();
	EXPECT_EQ(onDisk("Studio B", "General", "Name"), "Alpha") << "the display name may repeat";
	// The file holds the stream key, so the copy may be read and written by its owner only.
	EXPECT_EQ(fileMode(folderPath("Studio B") + "/service.json"), 0600);
	EXPECT_TRUE(QFileInfo::exists(folderPath("Studio B") + "/streamEncoder.json"));
	EXPECT_FALSE(QFileInfo::exists(folderPath("Studio B") + "/other.txt"));
	EXPECT_EQ(global("ProfileDir"), "alpha");
	// Three profiles and the imported one. Two of them are now titled "Alpha", so entries are
	// counted per folder and not per name.
	EXPECT_EQ(profileSubmenus().size(), 4u);

	ProfileAlerts alerts(QDialogButtonBox::Ok);
	// The same folder a second time: its name is taken now, so an alert comes and the number of
	// entries stays.
	window->on_actionImportProfile_triggered();
	ASSERT_EQ(alerts.requests.size(), 1u);
	EXPECT_EQ(alerts.requests[0].title, "Import Profile");
	EXPECT_EQ(alerts.requests[0].message, "A profile of this folder name already exists.");
	EXPECT_EQ(profileSubmenus().size(), 4u);
}

TEST_F(ProfileManageTest, ExportReplacesExactlyTheFourFilesAndRefusesTheProfilesFolder)
{
	writeThree();
	// Alpha gets a service and a recording encoder file but no streaming encoder file. That gap
	// shows below that an old file in the target is removed and not left over.
	ASSERT_TRUE(vto::test::writeFile(folderPath("alpha") + "/service.json", service_key_json()));
	ASSERT_TRUE(vto::test::writeFile(folderPath("alpha") + "/recordEncoder.json", "{\"rec\":1}"));
	ASSERT_TRUE(vto::test::writeFile(folderPath("alpha") + "/notes.txt", "not exported"));
	openWindow();

	// Into the profiles folder, or the current profile's own folder: refused,
	// and the profile keeps its files.
	for (const QString &target : {folderPath("alpha"), root, folderPath("new-inside"), QString("/")}) {
		// The targets are the current profile's own folder, the folder above it, a path inside
		// that does not exist yet, and the root of the file system. Each must bring one alert and
		// leave the sources as they were.
		SCOPED_TRACE(target.toStdString());
		ProfileAlerts alerts(QDialogButtonBox::Ok);
		// Refers to this round's target, so it is good for this round only; the chooser is set
		// again before the next export.
		window->SetProfileFolderChooser([&](const QString &, const QString &) { return target; });
		QString chosen;
		window->ExportProfileFolder(chosen);
		ASSERT_EQ(alerts.requests.size(), 1u);
		EXPECT_EQ(alerts.requests[0].title, "Export Profile");
		EXPECT_EQ(vto::test::readFile(folderPath("alpha") + "/service.json"), service_key_json());
		EXPECT_EQ(onDisk("alpha", "General", "Name"), "Alpha");
	}
	// The refusal comes before the target folder would be created.
	EXPECT_FALSE(QFileInfo::exists(folderPath("new-inside")));

	const QString target = vto::test::makeTempDir("export") + "/Exported";
	// The target already holds an older export and a foreign file, so replacing, removing and
	// leaving alone can each be seen.
	ASSERT_TRUE(vto::test::writeFile(target + "/basic.ini", "[General]\nName=Old\n"));
	ASSERT_TRUE(vto::test::writeFile(target + "/streamEncoder.json", "{\"old\":1}"));
	ASSERT_TRUE(vto::test::writeFile(target + "/keep.txt", "mine"));
	window->SetProfileFolderChooser([&](const QString &caption, const QString &) {
		EXPECT_EQ(caption, "Export Profile");
		return target;
	});
	QString chosen;
	// False means that no profile folder has the target's name. The clash further down returns
	// true, although the files are written in both cases.
	EXPECT_FALSE(window->ExportProfileFolder(chosen));
	EXPECT_EQ(chosen, target);
	EXPECT_EQ(vto::test::readFile(target + "/service.json"), service_key_json());
	EXPECT_EQ(fileMode(target + "/service.json"), 0600);
	EXPECT_EQ(vto::test::readFile(target + "/recordEncoder.json"), "{\"rec\":1}");
	EXPECT_FALSE(QFileInfo::exists(target + "/streamEncoder.json")) << "the profile has none, the old one goes";
	EXPECT_EQ(vto::test::readFile(target + "/keep.txt"), "mine");
	EXPECT_FALSE(QFileInfo::exists(target + "/notes.txt"));
	ConfigFile exported;
	// The target lies outside the profiles folder, so its basic.ini is opened directly.
	ASSERT_EQ(exported.Open((target + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
	// The exported name is taken from the target folder, neither "Alpha" from the source nor "Old"
	// from the file that was there. The remaining settings are the source's.
	EXPECT_EQ(std::string(config_get_string(exported, "General", "Name")), "Exported");
	EXPECT_EQ(std::string(config_get_string(exported, "Video", "BaseCX")), "1280");
	// The copy is also listed as a profile of that name.
	EXPECT_EQ(onDisk("Exported", "General", "Name"), "Exported");
	EXPECT_EQ(global("ProfileDir"), "alpha");

	// Named like the current profile's folder: written, then the alert.
	const QString sameName = vto::test::makeTempDir("export2") + "/alpha";
	ProfileAlerts alerts(QDialogButtonBox::Ok);
	window->SetProfileFolderChooser([&](const QString &, const QString &) { return sameName; });
	EXPECT_TRUE(window->ExportProfileFolder(chosen));
	ASSERT_EQ(alerts.requests.size(), 1u);
	EXPECT_EQ(alerts.requests[0].message, "A profile of this folder name already exists.");
	EXPECT_EQ(vto::test::readFile(sameName + "/service.json"), service_key_json());
}

TEST_F(ProfileManageTest, DeletingTheCurrentProfileByNameSwitchesFirst)
{
	writeThree();
	openWindow();

	// Here the request comes by display name through the plug-in and not from the menu, yet the
	// switch has to come before the removal just the same.
	plugin.deleteProfile("Alpha");
	EXPECT_EQ(plugin.takeEvents(), k_switched_events);
	EXPECT_FALSE(QFileInfo::exists(folderPath("alpha")));
	EXPECT_EQ(global("ProfileDir"), "beta");
	EXPECT_EQ(savedMarkerFolder(), "beta") << "the window no longer holds the removed profile";
	ConfigFile saved = frame_test::readGlobalConfigFile();
	// Read from disk again: the new current profile has been saved, not only set in memory.
	EXPECT_EQ(std::string(config_get_string(saved, "Basic", "ProfileDir")), "beta");

	plugin.deleteProfile("Gamma");
	// Only the list event comes, whereas deleting another profile from the menu also sends
	// PROFILE_CHANGED.
	EXPECT_EQ(plugin.takeEvents(), std::vector<int>{OBS_FRONTEND_EVENT_PROFILE_LIST_CHANGED});
	EXPECT_FALSE(QFileInfo::exists(folderPath("gamma")));

	plugin.deleteProfile("Nobody");
	// A name that is not listed still brings the list event, though nothing is removed.
	EXPECT_EQ(plugin.takeEvents(), std::vector<int>{OBS_FRONTEND_EVENT_PROFILE_LIST_CHANGED});
	EXPECT_TRUE(QFileInfo::exists(folderPath("beta") + "/basic.ini"));
}

} // namespace
} // namespace profiles_test
