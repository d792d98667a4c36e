#pragma once
// The application object of the OBS-derived layer: the global configuration,
// the locale and text lookup, hotkey focus, sleep inhibition, update branches
// and the engine's lifetime.

#include "engine-start-ahead.hpp"
#include "engine-x11-connection.hpp"
#include "sleep-inhibition.hpp"
#include "update-branches.hpp"

#include <libbasekit/network-hosts.h>
#include <libwidgetkit/VTOUiApp.h>

#include <QApplication>
#include <QMainWindow>
#include <QPalette>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <util/platform.h>
#include <util/profiler.h>
#include <util/text-lookup.h>
#include <util/util.hpp>

using VoidFunc = std::function<void()>;
Q_DECLARE_METATYPE(VoidFunc)

class OBSBasic;

class OBSApp : public VTOUiApp {
	Q_OBJECT
public:
	using TranslationHook = std::function<bool(const char *key, const char **out)>;

	OBSApp(int &argc, char **argv, profiler_name_store_t *store);
	~OBSApp() override;

	// Throws a VTOCode::init_exception_code when a start-up step fails.
	void AppInit();
	bool InitGlobalConfig();
	bool InitGlobalConfigDefaults();
	bool SetMultiviewLayoutFromText(const char *layout);
	config_t *GlobalConfig() const { return globalConfigFile; }
	bool MakeUserDirs();
	bool MakeUserProfileDirs();

	bool InitLocale();
	const char *GetLocale() const { return localeTag.c_str(); }
	void SetLocaleTagForTesting(const std::string &tag) { localeTag = tag; }
	bool TranslateString(const char *key, const char **out) const;
	lookup_t *GetTextLookup() const { return localeTexts; }
	void PushTranslationHook(TranslationHook hook);
	void PopTranslationHook();

	// Null before the main window exists and once it is gone.
	OBSBasic *GetMainWindow() const;
	bool IsPortableMode() const;
	profiler_name_store_t *GetProfilerNameStore() const { return profilerNameStore; }

	// The engine's version, with " (64-bit, linux)" when asked.
	static std::string VersionString(bool platform = true);
	bool IsUpdaterDisabled() const;
	bool IsMissingFilesCheckDisabled() const;
	static std::string InputAudioSourceId();
	static std::string OutputAudioSourceId();
	// File names only, empty when there is none (log-files.hpp).
	std::string CurrentLogFile() const;
	std::string LastLogFile() const;
	std::string LastCrashLogFile() const;
	const char *RendererModule() const;

	std::vector<UpdateBranch> UpdateBranches();

	void RaiseSleepInhibition();
	void LowerSleepInhibition();
	int SleepInhibitionHolders() const { return sleepInhibition.holders(); }

	bool HotkeysEnabled() const { return hotkeysOn; }
	bool HotkeysEnabledInFocus() const { return hotkeysInFocus; }
	bool HotkeysEnabledOutOfFocus() const { return hotkeysOutOfFocus; }

	// The main window as a widget (null when there is none).
	QWidget *MainWindowWidget() const;

	bool notify(QObject *receiver, QEvent *event) override;

	QString startupSceneCollectionFile;

	// --- engine start and main-window creation (obs-app-engine.cpp) ---
	// Starts the engine and makes the main frame with the main window in it.
	// Throws VTOCode::failed_main_view (0x100F) when the engine does not
	// start; false when the main window cannot be made or fails its own start.
	bool OBSInit();
	bool StartEngine(const char *locale, profiler_name_store_t *store);
	// Fills mainFrame and mainWindowPtr; null when no main window was made.
	OBSBasic *CreateMainWindow();
	// The frame the main window sits in (the studio's implements OBSMainFrame).
	QWidget *GetMainFrame() const;
	// The first audio and video reset, made while the main window is built.
	EngineStartAhead &EngineAhead() { return engineAhead; }
	// --- end engine start and main-window creation ---

signals:
	void HotKeyEnabled(bool enabled);

public slots:
	void Exec(VoidFunc func);
	void ProcessSigInt();
	void UpdateHotkeyFocusSetting(bool reset = true);
	void DisableHotkeys();

protected:
	std::string localeTag;
	ConfigFile globalConfigFile;
	lookup_t *localeTexts = nullptr;
	std::deque<TranslationHook> translationHooks;
	QPointer<QWidget> mainFrame;
	QPointer<OBSBasic> mainWindowPtr;
	profiler_name_store_t *profilerNameStore = nullptr;
	std::vector<UpdateBranch> branchList;
	bool branchListRead = false;
	// Closed after the destructor has shut the engine down.
	EngineX11Connection engineX11;
	// Set once by OBSInit; the destructor shuts the engine down only then.
	bool engineStarted = false;
	// Done before OBSInit returns, so before the engine shuts down.
	EngineStartAhead engineAhead;
	os_inhibit_t *sleepInhibitHandle = nullptr;
	SleepInhibition sleepInhibition;
	VTODesktopOpener desktopOpener;
	bool hotkeysInFocus = true;
	bool hotkeysOutOfFocus = true;
	bool hotkeysOn = true;
	QPalette palette;
};

// Null when the application of the moment is not ours (a plain
// QApplication, as in tests): a blind cast would hand out a foreign object.
inline OBSApp *App()
{
	return qobject_cast<OBSApp *>(qApp);
}

// Set by a settings or profile change that needs a restart; a refused close
// clears it, and with it the relaunch (restart-app.hpp). Main thread only.
extern bool restart_requested;

// True for the show event of a window, dialog or tool window with a native
// window, which the main window's capture exclusion applies to.
bool is_capture_exclusion_candidate(QObject *receiver, QEvent *event);
