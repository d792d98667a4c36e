#include "VTOApp.h"

#include "init-failure-text.hpp"
#include "log/log-setup.hpp"
#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>
#include <libobs-vto/vto-obs.h>

#include <QDir>

namespace {

constexpr const char *k_main_frame = "main/main-frame";

std::string launch_failed_detail(unsigned code)
{
	return QStringLiteral("0x%1%2")
		.arg(code, 0, 16)
		.arg(vto_get_init_exit_code_str(code))
		.toStdString();
}

void mark_exiting()
{
	vto_set_app_exiting(true);
	vto_set_obs_exiting(true);
}

} // namespace

VTOApp::VTOApp(int &argc, char **argv, profiler_name_store_t *store) : OBSApp(argc, argv, store)
{
	// Relative data paths of the engine and the studio start at the program.
	QDir::setCurrent(vto_get_app_dir());
	qInstallMessageHandler(qt_message_handler);
}

VTOApp::~VTOApp()
{
	mark_exiting();
}

void VTOApp::appInit()
{
	OBSApp::AppInit();
}

bool VTOApp::obsInit()
{
	// The engine and the main window are made here once they exist.
	return GetMainWindow() != nullptr;
}

unsigned VTOApp::reportInitFailure(unsigned code)
{
	const std::string text = init_failure_text(code).toStdString();
	const std::string detail = launch_failed_detail(code);
	const vto_log_fields_t fields{{"launchFailed", detail.c_str()}};
	log_ex(false, VTO_LOG_ERROR, k_main_frame, __FILE__, __LINE__, fields, "failed to initialize, %s", text.c_str());
	mark_exiting();
	return code;
}

int VTOApp::runProgram(VTOApp &app, int, char **, ScopeProfiler &startupScope)
{
	try {
		app.appInit();
		log_flow(false, VTO_LOG_INFO, k_main_frame, "AppInit", __FILE__, __LINE__, "init program");

		if (!app.obsInit()) {
			log_error(false, k_main_frame, __FILE__, __LINE__, "init mainView failed");
			// Without a main view nothing would ever end the event loop.
			return static_cast<int>(reportInitFailure(VTOCode::common));
		}

		startupScope.stop();
		app.started = true;
		return app.exec();
	} catch (VTOCode::init_exception_code code) {
		return static_cast<int>(reportInitFailure(code));
	} catch (...) {
		const std::string detail = launch_failed_detail(VTOCode::unknown_exception);
		const vto_log_fields_t fields{{"launchFailed", detail.c_str()}};
		log_ex(false, VTO_LOG_ERROR, k_main_frame, __FILE__, __LINE__, fields,
		       "failed to initialize, unknown exception catched");
		mark_exiting();
		vto_process_terminate(VTOCode::unknown_exception);
	}
}
