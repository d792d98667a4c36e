// Making profiles (clean or as a copy of the current one) and switching to
// another one: the frame every change of the current profile follows.
#include "app-access.hpp"
#include "window-basic-main.hpp"

#include "config-paths.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/main-window-services.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "panel-cookies.hpp"
#include "profile-switch.hpp"
#include "studio-app.hpp"
#include "velto-login/auth-base.hpp"

#include <util/config-file.h>
#include <util/platform.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

constexpr const char *k_profile_separator = "------------------------------------------------";

void save_profile_global()
{
	// The "tmp" extension makes libobs write a temporary file first and then put it in place of
	// the old one. No backup is kept.
	if (config_t *global = global_config())
		config_save_safe(global, "tmp", nullptr);
}

std::string profile_global_string(const char *key)
{
	config_t *global = global_config();
	// A missing configuration or key becomes an empty string, since a std::string must not be
	// built from null.
	const char *value = global ? config_get_string(global, "Basic", key) : nullptr;
	return value ? value : "";
}

bool is_service_file(const QString &path)
{
	return QFileInfo(path).fileName() == QLatin1String("service.json");
}

} // namespace

bool OpenProfileIni(ConfigFile &config, const std::string &ini)
{
	// libobs reads whatever the path names; a folder of that name crashes it.
	const QFileInfo info(QString::fromStdString(ini));
	if (info.exists() && !info.isFile())
		return false;
	// A missing basic.ini is no failure: it is created empty, as a clean profile needs. The folder
	// itself must already exist.
	return config.Open(ini.c_str(), CONFIG_OPEN_ALWAYS) == CONFIG_SUCCESS;
}

// Opens the next profile before anything is announced, so on failure the current one stays in use
// and only the menu is rebuilt. On success the caller holds the opened file in config and still
// has to swap it in.
bool begin_profile_switch(OBSBasic *window, ConfigFile &config, const std::string &ini)
{
	if (!OpenProfileIni(config, ini)) {
		blog(LOG_ERROR, "ChangeProfile: Failed to load file '%s'", ini.c_str());
		window->RefreshProfiles();
		return false;
	}
	window->OnEvent(OBS_FRONTEND_EVENT_PROFILE_CHANGING);
	return true;
}

// Copies through a neighbouring ".tmp" file that only the owner may read or write from the moment
// it is created. The target name appears only after every byte has been written, so a failed read
// or write leaves an existing target as it was.
bool CopyPrivateFile(const QString &from, const QString &to)
{
	QFile source(from);
	if (!source.open(QIODevice::ReadOnly))
		return false;
	const QString temporary = to + QStringLiteral(".tmp");
	// NewOnly refuses an existing file, so a leftover from an interrupted copy has to go first.
	QFile::remove(temporary);
	QFile target(temporary);
	if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
		return false;
	bool written = true;
	while (written && !source.atEnd()) {
		const QByteArray chunk = source.read(64 * 1024);
		// An empty chunk is fine at the end of the file, but before the end it means the read
		// failed. An empty source skips the loop and gives an empty target.
		written = !chunk.isEmpty() || source.atEnd();
		written = written && target.write(chunk) == chunk.size();
	}
	// Flushing brings a late write error, such as a full disk, to light before the old target is
	// touched.
	written = written && target.flush();
	target.close();
	if (!written) {
		QFile::remove(temporary);
		return false;
	}
	// QFile::rename does not replace an existing file, so the old target is removed first.
	QFile::remove(to);
	if (!QFile::rename(temporary, to)) {
		QFile::remove(temporary);
		return false;
	}
	return true;
}

// Copies the files directly inside the profile folder and skips subfolders. The target folder must
// exist. A file that cannot be copied is only logged, so true means that the folder could be
// listed, not that each file arrived.
bool CopyProfile(const char *fromFolder, const char *toPath)
{
	const std::string root = config_path_string("VeltoCast/basic/profiles/");
	if (root.empty()) {
		blog(LOG_WARNING, "Failed to get profiles config path");
		return false;
	}
	const std::string pattern = root + (fromFolder ? fromFolder : "") + "/*";
	os_glob_t *glob = nullptr;
	if (os_glob(pattern.c_str(), 0, &glob) != 0) {
		blog(LOG_WARNING, "Failed to glob profile '%s'", fromFolder ? fromFolder : "");
		return false;
	}
	for (size_t i = 0; i < glob->gl_pathc; ++i) {
		if (glob->gl_pathv[i].directory)
			continue;
		const QString source = QString::fromUtf8(glob->gl_pathv[i].path);
		const QString target = QString::fromUtf8(toPath) + QLatin1Char('/') + QFileInfo(source).fileName();
		// The stream key is in service.json.
		const bool copied = is_service_file(source) ? CopyPrivateFile(source, target)
							    : os_copyfile(source.toUtf8().constData(),
									  target.toUtf8().constData()) == 0;
		if (!copied)
			blog(LOG_WARNING, "CopyProfile: Failed to copy file %s to %s", source.toUtf8().constData(),
			     target.toUtf8().constData());
	}
	os_globfree(glob);
	return true;
}

// Must run before the two configurations are swapped, while the old values can still be read.
// Channels or a rate missing on either side count as no difference. With "Stereo" in both and
// rates of 44100 and 48000, the result is true through the rate alone. The text in settings
// matters only when the result is true.
bool ProfileSwitchNeedsRestart(config_t *current, config_t *next, QString &settings)
{
	bool needed = false;
	const char *oldChannels = current ? config_get_string(current, "Audio", "ChannelSetup") : nullptr;
	const char *newChannels = next ? config_get_string(next, "Audio", "ChannelSetup") : nullptr;
	if (oldChannels && newChannels) {
		needed = std::strcmp(oldChannels, newChannels) != 0;
		settings += QLatin1Char('\n') + lookup_text("Basic.Settings.Audio.Channels");
	}
	const uint64_t oldRate = current ? config_get_uint(current, "Audio", "SampleRate") : 0;
	const uint64_t newRate = next ? config_get_uint(next, "Audio", "SampleRate") : 0;
	if (oldRate && newRate) {
		// The earlier result is kept, so an equal rate cannot cancel a channel difference.
		needed = needed || oldRate != newRate;
		settings += QLatin1Char('\n') + lookup_text("Basic.Settings.Audio.SampleRate");
	}
	return needed;
}

void OBSBasic::PromptProfileRestart(const QString &settings)
{
	const QMessageBox::StandardButton answer =
		message_box_question(this, lookup_text("Restart"), lookup_text("LoadProfileNeedsRestart").arg(settings),
				     QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
	if (answer != QMessageBox::Yes)
		return;
	// Set before the window is asked to close, so the flag already stands while it shuts down.
	restart_requested = true;
	close_main_view(MainFrame());
	studio_keep_restart_arguments(0, {});
}

// Brings the running engine in line with profileConfig, so the new configuration must be swapped
// in and its defaults set beforehand. Video is reset first, then the service is made, then the
// outputs.
void OBSBasic::ApplyProfileToEngine()
{
	ResetVideo();

	service = nullptr;
	InitService();
	ResetOutputs();

	ClearHotkeys();
	CreateHotkeys();

	if (obs_audio_monitoring_available()) {
		// Both strings belong to profileConfig and are used at once, before anything can change or
		// close it.
		const char *name = config_get_string(profileConfig, "Audio", "MonitoringDeviceName");
		const char *id = config_get_string(profileConfig, "Audio", "MonitoringDeviceId");
		obs_set_audio_monitoring_device(name, id);
		blog(LOG_INFO, "Audio monitoring device:\n\tname: %s\n\tid: %s", name, id);
	}
}

// The untitled name only seeds name and folder; AskProfileName receives both by reference and the
// results go on to MakeNewProfile. A refused dialog creates nothing.
bool OBSBasic::PromptNewProfile(bool clean, const QString &title, const QString &text, const QString &initialText)
{
	std::string name = lookup_text("Untitled").toStdString();
	std::string folder = name;
	config_t *global = global_config();
	const bool configOnNewProfile = global && config_get_bool(global, "Basic", "ConfigOnNewProfile");
	if (!AskProfileName(this, name, folder, title, text, initialText))
		return false;
	return MakeNewProfile(name, folder, clean, configOnNewProfile);
}

// Each step that can fail comes before the PROFILE_CHANGING event, so a listener that hears it
// also gets PROFILE_CHANGED. An early return leaves the current profile in use, though a new
// folder may already exist.
bool OBSBasic::MakeNewProfile(const std::string &name, const std::string &folder, bool clean, bool configOnNewProfile)
{
	config_t *global = global_config();
	if (!global)
		return false;
	if (clean)
		config_set_bool(global, "Basic", "ConfigOnNewProfile", configOnNewProfile);
	// Read now because ProfileDir is overwritten with the new folder further down, and the copy
	// needs the old one.
	const std::string source = profile_global_string("ProfileDir");

	const std::string root = config_path_string("VeltoCast/basic/profiles/");
	if (root.empty()) {
		blog(LOG_WARNING, "Failed to get profiles config path");
		return false;
	}
	const std::string path = root + folder;
	// Only a real error stops here; a folder that already exists is accepted.
	if (os_mkdir(path.c_str()) == MKDIR_ERROR) {
		blog(LOG_WARNING, "Failed to create profile directory '%s'", folder.c_str());
		return false;
	}
	if (!clean)
		CopyProfile(source.c_str(), path.c_str());

	// A duplicate finds the basic.ini just copied and keeps its settings, while a clean profile
	// starts from an empty file.
	ConfigFile config;
	if (!OpenProfileIni(config, path + "/basic.ini")) {
		blog(LOG_ERROR, "Failed to open new config file '%s'", folder.c_str());
		return false;
	}

	OnEvent(OBS_FRONTEND_EVENT_PROFILE_CHANGING);
	config_set_string(global, "Basic", "Profile", name.c_str());
	config_set_string(global, "Basic", "ProfileDir", folder.c_str());

	// Runs while profileConfig is still the old profile's; the matching LoadFromProfile comes
	// after the swap.
	Auth::SaveToProfile(this);
	if (clean) {
		SetAuth(nullptr);
		delete_cookie_manager();
	} else {
		clone_profile_cookies(config);
	}
	config_set_string(config, "General", "Name", name.c_str());
	// The old settings are saved before the swap, because afterwards they sit in the local config,
	// which is closed on return.
	config_save_safe(profileConfig, "tmp", nullptr);
	config_save_safe(config, "tmp", nullptr);

	profileConfig.Swap(config);
	InitBasicConfigDefaults();
	InitEncoderDefaults();
	RefreshProfiles();
	// A duplicate starts with the current profile's files, so the engine keeps running as it is. A
	// clean one has different settings to apply.
	if (clean)
		ApplyProfileToEngine();

	blog(LOG_INFO, "Created profile '%s' (%s, %s)", name.c_str(), clean ? "clean" : "duplicate", folder.c_str());
	blog(LOG_INFO, "%s", k_profile_separator);
	save_profile_global();

	UpdateTitleBar();
	UpdateVolumeControlsDecayRate();
	Auth::LoadFromProfile(this);

	OnEvent(OBS_FRONTEND_EVENT_PROFILE_LIST_CHANGED);
	OnEvent(OBS_FRONTEND_EVENT_PROFILE_CHANGED);
	return true;
}

// Creates a clean profile without a dialog. The final false is also stored as ConfigOnNewProfile,
// since a clean profile writes that value.
bool OBSBasic::NewProfile(const QString &name)
{
	std::string folder;
	const std::string text = name.toStdString();
	if (!MakeProfileDirName(text.c_str(), folder))
		return false;
	return MakeNewProfile(text, folder, true, false);
}

bool OBSBasic::DuplicateProfile(const QString &name)
{
	std::string folder;
	const std::string text = name.toStdString();
	if (!MakeProfileDirName(text.c_str(), folder))
		return false;
	// For a duplicate the last argument has no effect: MakeNewProfile stores it only for clean
	// profiles.
	return MakeNewProfile(text, folder, false, false);
}

void OBSBasic::on_actionNewProfile_triggered()
{
	PromptNewProfile(true, lookup_text("AddProfile.Title"), lookup_text("AddProfile.Text"), QString());
}

void OBSBasic::on_actionDupProfile_triggered()
{
	auto *action = qobject_cast<QAction *>(sender());
	if (!action || action->property("file_name").toString().isEmpty() ||
	    action->property("name").toString().isEmpty())
		return;
	// The menu entry supplies just the suggested name. The files come from the folder stored as
	// ProfileDir.
	PromptNewProfile(false, lookup_text("AddProfile.Title"), lookup_text("AddProfile.Text"),
			 action->property("name").toString());
}

// Works only as the slot of a menu action that carries the folder path and the name. The next
// configuration is opened and compared first, then sign-in and cookies are let go, and only then
// is it swapped in.
void OBSBasic::ChangeProfile()
{
	auto *action = qobject_cast<QAction *>(sender());
	if (!action)
		return;
	const QString path = action->property("file_name").toString();
	const QString nameText = action->property("name").toString();
	if (path.isEmpty() || nameText.isEmpty())
		return;
	config_t *global = global_config();
	if (!global)
		return;
	std::string name = nameText.toStdString();
	if (name == profile_global_string("Profile")) {
		// Clicking a checkable entry toggles it, so the entry of the current profile has to be
		// checked again.
		action->setChecked(true);
		return;
	}

	const std::string ini = path.toStdString() + "/basic.ini";
	ConfigFile config;
	if (!begin_profile_switch(this, config, ini))
		return;

	// The last path part is the folder: ".../profiles/Gaming" gives "Gaming". Without a slash
	// lastIndexOf returns -1, and the whole text is kept.
	const std::string folder = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toStdString();
	const char *stored = config_get_string(config, "General", "Name");
	QString settings;
	const bool needsRestart = ProfileSwitchNeedsRestart(profileConfig, config, settings);
	// The name in basic.ini wins over the menu text. A file without one takes its folder's name,
	// which stays in the configuration from then on.
	if (!stored) {
		config_set_string(config, "General", "Name", folder.c_str());
		name = folder;
	} else {
		name = stored;
	}
	config_set_string(global, "Basic", "Profile", name.c_str());
	config_set_string(global, "Basic", "ProfileDir", folder.c_str());

	Auth::SaveToProfile(this);
	SetAuth(nullptr);
	delete_cookie_manager();

	profileConfig.Swap(config);
	InitBasicConfigDefaults();
	InitEncoderDefaults();
	// Before the outputs are made: they must not ask for a missing encoder.
	CheckSimpleModeEncoderFallback();
	ApplyProfileToEngine();
	RefreshProfiles();
	save_profile_global();

	UpdateTitleBar();
	UpdateVolumeControlsDecayRate();
	Auth::LoadFromProfile(this);

	blog(LOG_INFO, "Switched to profile '%s' (%s)", name.c_str(), folder.c_str());
	blog(LOG_INFO, "%s", k_profile_separator);
	OnEvent(OBS_FRONTEND_EVENT_PROFILE_CHANGED);

	// Asked last, when the switch is complete and saved, so answering no leaves the new profile in
	// use.
	if (needsRestart)
		PromptProfileRestart(settings);
}
