#pragma once
// The engine with the encoder, output and service modules, a profiles
// folder written by the test, and a main window opened on one of them, as
// the program starts. A test plug-in hears the front-end events.

#include "window-basic-main.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QMap>
#include <QString>
#include <QStringList>

#include <dlfcn.h>

#include <memory>
#include <string>
#include <vector>

namespace profiles_test {

class ProfilesPlugin {
public:
	ProfilesPlugin();
	~ProfilesPlugin();
	ProfilesPlugin(const ProfilesPlugin &) = delete;
	ProfilesPlugin &operator=(const ProfilesPlugin &) = delete;

	bool loaded() const { return handle != nullptr; }
	void listen(bool on);
	// What it heard since the last call.
	std::vector<int> takeEvents();
	QStringList profiles();
	QString currentProfile();
	void setCurrentProfile(const char *name);
	void createProfile(const char *name);
	void duplicateProfile(const char *name);
	void deleteProfile(const char *name);

private:
	template<typename Fn> Fn call(const char *name) { return reinterpret_cast<Fn>(dlsym(handle, name)); }
	void *handle;
};

class ProfilesWindow : public OBSBasic {
public:
	using OBSBasic::EndStartupDeferral;
};

// "Section/Key" -> value.
using IniValues = QMap<QString, QString>;

class ProfilesTest : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// A profile folder with a basic.ini; no Name line when name is null.
	void writeProfile(const QString &folder, const char *name, const IniValues &values = {});
	// [Basic] Profile and ProfileDir of the global configuration.
	void setCurrent(const char *name, const char *folder);
	// The window, as start-up leaves it, on the current profile.
	void openWindow();
	std::string global(const char *key) const;
	// A profile's basic.ini as another reader finds it on disk.
	std::string onDisk(const QString &folder, const char *section, const char *key) const;
	QString folderPath(const QString &folder) const { return root + folder; }
	// The profile submenus of the menu, in order.
	std::vector<QMenu *> profileSubmenus() const;
	QAction *entry(const QString &profile, const char *text) const;
	// Waits (bounded) until the folder's birth time differs from the last one's.
	void waitForNewerBirth(const QString &folder, const QString &previous);

	QString root;
	std::unique_ptr<ProfilesWindow> window;
	ProfilesPlugin plugin;
	bool started = false;
};

// File mode bits as the file system keeps them.
int fileMode(const QString &path);

} // namespace profiles_test
