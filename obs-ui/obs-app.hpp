#pragma once
// The application object of the OBS-derived layer. What start-up needs of it
// so far: the user folders, the locale, text lookup with translation hooks,
// the main window pointer and the version.

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <string>

#include <util/profiler.h>
#include <util/text-lookup.h>

using VoidFunc = std::function<void()>;
Q_DECLARE_METATYPE(VoidFunc)

class OBSApp : public QApplication {
	Q_OBJECT
public:
	using TranslationHook = std::function<bool(const char *key, const char **out)>;

	OBSApp(int &argc, char **argv, profiler_name_store_t *store);
	~OBSApp() override;

	// Throws a VTOCode::init_exception_code when a start-up step fails.
	void AppInit();
	bool MakeUserDirs();
	bool MakeUserProfileDirs();

	bool InitLocale();
	const char *GetLocale() const { return localeTag.c_str(); }
	bool TranslateString(const char *key, const char **out) const;
	lookup_t *GetTextLookup() const { return localeTexts; }
	void PushTranslationHook(TranslationHook hook);
	void PopTranslationHook();

	QMainWindow *GetMainWindow() const { return mainWindow.data(); }
	bool IsPortableMode() const;
	profiler_name_store_t *GetProfilerNameStore() const { return profilerNameStore; }

	// "4.4.2.618-linux"-style version of the product, with or without the
	// platform suffix.
	static std::string VersionString(bool platform = true);

	QString startupSceneCollectionFile;

public slots:
	void Exec(VoidFunc func);

protected:
	std::string localeTag;
	lookup_t *localeTexts = nullptr;
	std::deque<TranslationHook> translationHooks;
	QPointer<QMainWindow> mainWindow;
	profiler_name_store_t *profilerNameStore = nullptr;
};

inline OBSApp *App()
{
	return static_cast<OBSApp *>(qApp);
}
