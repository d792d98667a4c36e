#pragma once
// The settings dialog over a real main window and libobs on the X server:
// the engine with the encoder, muxer, RTMP and service modules, an OBSApp
// with its global configuration, and a main window whose profile is a
// basic.ini in a temporary folder.

#include "main/VTOBasic.h"
#include "window-basic-settings.hpp"

// The form's header as the front end compiled it. Named through a macro:
// the test targets' automatic form compiler would otherwise look for the
// form beside each file that includes it.
#define VTO_SETTINGS_DIALOG_FORM_HEADER <ui_OBSBasicSettings.h>
#include VTO_SETTINGS_DIALOG_FORM_HEADER
#undef VTO_SETTINGS_DIALOG_FORM_HEADER

#include <gtest/gtest.h>

#include <obs.hpp>
#include <util/config-file.h>

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>

class OBSApp;

namespace settings_dialog_test {

// The process's OBSApp, made on first use (before any other application
// object), with its global configuration opened.
OBSApp &settingsApp();

// A main window whose profile folder is the test's: it opens basic.ini there
// with the defaults the program registers.
class SettingsTestWindow : public VTOBasic {
public:
	explicit SettingsTestWindow(QString folder);
	int ProfileFilePath(char *path, size_t size, const char *file) const override;
	const QString &profileFolder() const { return folder; }

private:
	QString folder;
};

class SettingsDialogTest : public testing::Test {
protected:
	static constexpr uint32_t kCx = 320;
	static constexpr uint32_t kCy = 180;

	void SetUp() override;
	void TearDown() override;
	// Profile keys written (with set) before the main window opens the file.
	virtual void writeProfile() {}

	// A new dialog over the main window, as the controller opens it.
	std::unique_ptr<OBSBasicSettings> makeDialog();

	// Into the profile above; saveProfile writes it to basic.ini.
	void set(const char *section, const char *key, const char *value);
	void set(const char *section, const char *key, int64_t value);
	// Saves basic.ini, for tests that compare the profile's files.
	void saveProfile();
	// Every file of the profile folder with its bytes.
	std::map<QString, QByteArray> profileFiles() const;

	bool started = false;
	QString folder;
	// The profile the main window and the dialog read: basic.ini as written
	// before the window was made, then the window's own, with its defaults.
	config_t *profile = nullptr;
	std::unique_ptr<SettingsTestWindow> window;
	OBSSceneAutoRelease scene;

private:
	ConfigFile initialProfile;
};

} // namespace settings_dialog_test
