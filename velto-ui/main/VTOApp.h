#pragma once
// The studio's application object: start-up around the engine and the main
// window, one instance per user, the start-up reports, a hand cursor over
// clickable widgets, and the mapping of start-up failures to exit codes.

#include <obs-app.hpp>
#include <profiling-scope.hpp>

#include <util/util.hpp>

#include <memory>
#include <string>

class SingleInstance;
class VTOMainView;

class VTOApp : public OBSApp {
	Q_OBJECT
public:
	VTOApp(int &argc, char **argv, profiler_name_store_t *store);
	~VTOApp() override;

	// Runs the application; the event loop's result or a start-up code.
	static int runProgram(VTOApp &app, int argc, char **argv, ProfilingScope &startupScope);

	// OBSApp::AppInit plus the extra configuration files, singletons and
	// fonts; start-up codes pass through.
	void appInit();
	// False when no main window could be made.
	bool obsInit();

	// Discards the shopping-live settings and opens them again, empty.
	void resetShoppingLiveConfig();

	// The main frame while it exists; null before and once it is gone.
	static VTOMainView *getMainView();

	bool event(QEvent *e) override;
	bool eventFilter(QObject *watched, QEvent *e) override;
	bool notify(QObject *receiver, QEvent *e) override;

	config_t *cookieConfigFile() const { return cookieConfig; }
	config_t *shoppingConfigFile() const { return shoppingConfig; }

	// Logs a failed start ("launchFailed"), marks the process as exiting and
	// gives the code back. Reports nothing.
	static unsigned reportInitFailure(unsigned code);
	// The whole failed-start path: blocked software turns 0x1002 into
	// 0x100E; logs, reports the failure to the back end and marks the
	// process exiting. Returns the final code.
	static unsigned handleInitFailure(unsigned code);
	// A start-up that threw something else; text is what it said, if
	// anything. The caller ends the process with 0x100D.
	static void reportUnknownFailure(const std::string &text);

	// Set once the main window exists and wake-ups are watched.
	bool started = false;

signals:
	bool AppNotify(QObject *obj, QEvent *evt);

public slots:
	void sessionExpiredhandler();

protected:
	// Tests stand in for a main window here.
	virtual bool mainWindowExists() const;

private:
	int runStarted(ProfilingScope &startupScope);
	void claimSingleInstance();
	void wakeupMainWindow();

	ConfigFile cookieConfig;
	ConfigFile shoppingConfig;
	std::unique_ptr<SingleInstance> singleInstance;
};
