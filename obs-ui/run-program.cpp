/*
 * Takes the process from its arguments to an exit code. run_program sets up the version, config
 * path, profiler and Qt's early settings, then either hands over to run_application or reports
 * that there is no display. run_application creates the application object, applies the launcher
 * arguments, installs the translator, fonts, colours and accessibility factory, and lets the
 * studio run. The profiler's results are printed once the application object and the startup scope
 * are gone.
 */
#include "run-program.hpp"

#include "config-paths.hpp"
#include "launch-switches.hpp"
#include "locale.hpp"
#include "obs-app.hpp"
#include "profiling-scope.hpp"
#include "studio-app.hpp"
#include "volume-accessible-interface.hpp"

#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/vto-obs.h>
#include <libwebview/webview-process.h>

#include <QAccessible>
#include <QDir>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

#include <util/profiler.h>

namespace {

constexpr const char *k_main_frame = "main/main-frame";
// Names both the registered profiler root and the scope opened under it, so the two must stay the
// same string.
constexpr const char *k_startup_root = "run_program_init";

// Rows are tried in order; the first that fits is taken.
void scan_one(const QString &arg, const QString &base_dir, LauncherArguments &result)
{
	static const QString running_path = QStringLiteral("--running-path=");
	QString path;
	if (arg.startsWith(running_path)) {
		path = arg.mid(arg.lastIndexOf(QLatin1Char('=')) + 1);
	} else if (arg.endsWith(QStringLiteral(".psc"), Qt::CaseInsensitive)) {
		// A bare path holds no '=', so lastIndexOf gives -1 and mid(0) keeps the whole argument;
		// "--open=/a/b.psc" leaves "/a/b.psc".
		path = arg.mid(arg.lastIndexOf(QLatin1Char('=')) + 1);
	} else if (arg == shared_values::k_launcher_command_type + shared_values::k_launcher_command_daemon) {
		result.started_by_daemon = true;
		return;
	} else if (arg.startsWith(shared_values::k_launcher_command_log_velto_session)) {
		result.daemon_session = arg.mid(shared_values::k_launcher_command_log_velto_session.size());
		return;
	} else if (arg.startsWith(shared_values::k_daemon_limit_retry_count)) {
		result.retry_limit = arg.mid(shared_values::k_daemon_limit_retry_count.size());
		return;
	} else {
		return;
	}

	// With base_dir "/home/u", "shows\a.psc" becomes "/home/u/shows/a.psc". An empty path returns
	// early and leaves a file found in an earlier argument in place.
	path.replace(QLatin1Char('\\'), QLatin1Char('/'));
	if (path.isEmpty())
		return;
	// The application object changes the current directory later on.
	result.scene_collection_file = QDir::cleanPath(QDir(base_dir).absoluteFilePath(path));
}

void register_fonts()
{
	for (const char *font :
	     {":/fonts/OpenSans-Regular.ttf", ":/fonts/OpenSans-Bold.ttf", ":/fonts/OpenSans-Italic.ttf"})
		QFontDatabase::addApplicationFont(QString::fromLatin1(font));
}

void set_link_colours()
{
	// Starts from the current palette so that the other colours stay; only the Active group's link
	// brushes are replaced.
	QPalette palette = QGuiApplication::palette();
	const QBrush link(QColor(37, 142, 221, 255));
	palette.setBrush(QPalette::Active, QPalette::Link, link);
	palette.setBrush(QPalette::Active, QPalette::LinkVisited, link);
	QGuiApplication::setPalette(palette);
}

void print_profiler_results()
{
	// Profiling stops before the snapshot is taken. The snapshot is an object of its own and needs
	// its own free besides profiler_free.
	profiler_stop();
	profiler_snapshot_t *snapshot = profile_snapshot_create();
	profiler_print(snapshot);
	profiler_print_time_between_calls(snapshot);
	profiler_free();
	profile_snapshot_free(snapshot);
}

int run_application(int argc, char **argv, profiler_name_store_t *store, ProfilingScope &startup_scope)
{
	OBSStudioApp *studio = StudioApp();
	if (!studio) {
		log_error(false, k_main_frame, __FILE__, __LINE__, "no application to run: the studio is not loaded");
		return static_cast<int>(VTOCode::common);
	}
	vto_webview_prepare_process();
	const std::unique_ptr<OBSApp> app = studio->createApp(argc, argv, store);
	OBSApp &program = *app;
	VTOErrorHandler::instance();

	log_flow(false, VTO_LOG_INFO, k_main_frame, "AppInit", __FILE__, __LINE__, "install language translator");
	// installTranslator does not take ownership. The translator is declared after the application,
	// so it is destroyed first, and is removed below before that happens.
	OBSTranslator translator;
	program.installTranslator(&translator);

	const QString base_dir = QString::fromStdString(launch_switches::start_directory);
	const LauncherArguments launcher = scan_launcher_arguments(vto_cmdline_args(), base_dir);
	if (!launcher.scene_collection_file.isEmpty()) {
		const QByteArray name = vto_get_path_file_name(launcher.scene_collection_file).toUtf8();
		log_flow(true, VTO_LOG_INFO, k_main_frame, "AppInit", __FILE__, __LINE__, "set psc path: %s",
			 name.constData());
		program.startupSceneCollectionFile = launcher.scene_collection_file;
	}
	// Only ever raises the flag, so a value set to true elsewhere is not cleared when the argument
	// is absent.
	if (launcher.started_by_daemon)
		launch_switches::started_by_daemon = true;

	const QByteArray daemon_session = launcher.daemon_session.toUtf8();
	const QByteArray retry_limit = launcher.retry_limit.toUtf8();
	log_flow(false, VTO_LOG_INFO, k_main_frame, "AppInit", __FILE__, __LINE__,
		 "velto is started by daemon process:%d, the daemon velto session is: %s, limit retry count:%s",
		 launch_switches::started_by_daemon ? 1 : 0, daemon_session.constData(), retry_limit.constData());

	// The factory, fonts and palette are in place before runProgram. Fonts can be added only once
	// the application object exists.
	QAccessible::installFactory(volume_slider_accessible_factory);
	register_fonts();
	set_link_colours();

	const int result = studio->runProgram(program, argc, argv, startup_scope);
	program.removeTranslator(&translator);
	return result;
}

} // namespace

// Arguments are read in order into one result, so when a kind is repeated the last usable one
// wins.
LauncherArguments scan_launcher_arguments(const QStringList &args, const QString &base_dir)
{
	LauncherArguments result;
	for (const QString &arg : args)
		scan_one(arg, base_dir, result);
	return result;
}

QAccessibleInterface *volume_slider_accessible_factory(const QString &class_name, QObject *object)
{
	// Null tells Qt that this factory has nothing for the class, and Qt goes on looking. The
	// widget check is what makes the static_cast below valid.
	if (class_name != QLatin1String("VolumeSlider") || !object || !object->isWidgetType())
		return nullptr;
	return new VolumeAccessibleInterface(static_cast<QWidget *>(object));
}

bool display_available()
{
	const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
	const bool has_x = !qEnvironmentVariable("DISPLAY").isEmpty();
	const bool has_wayland = !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
	// With no platform chosen, either display server will do. A chosen one needs its own: "xcb"
	// with only WAYLAND_DISPLAY set gives false.
	if (platform.isEmpty())
		return has_x || has_wayland;
	if (platform.startsWith(QLatin1String("xcb")))
		return has_x;
	if (platform.startsWith(QLatin1String("wayland")))
		return has_wayland;
	// offscreen, minimal, vnc, ... need no display server.
	return true;
}

int run_program(int argc, char **argv)
{
	vto_update_velto_version(4, 4, 2, 618);
	vto_set_config_path(get_config_path);

	profiler_name_store_t *store = profiler_name_store_create();
	profiler_start();
	profile_register_root(k_startup_root, 0);

	int result = 0;
	{
		// The inner block closes this scope before the results are printed, so the startup root is
		// complete in them.
		ProfilingScope startup_scope(k_startup_root);

		// Qt requires the rounding policy to be set before the application object is created,
		// which run_application does.
		QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
		QCoreApplication::addLibraryPath(vto_get_app_dir());
		qputenv("QT_NO_SUBTRACTOPAQUESIBLINGS", "1");

		if (display_available()) {
			result = run_application(argc, argv, store, startup_scope);
		} else {
			log_error(false, k_main_frame, __FILE__, __LINE__,
				  "no display to open: DISPLAY and WAYLAND_DISPLAY are unset");
			// No application object exists on this path, so the studio reports the failure itself;
			// without a studio the plain code is returned.
			OBSStudioApp *studio = StudioApp();
			result =
				static_cast<int>(studio ? studio->reportInitFailure(VTOCode::common) : VTOCode::common);
		}
	}

	print_profiler_results();
	// The store goes last because names it handed out may still be read while the results are
	// printed.
	profiler_name_store_free(store);
	return result;
}
