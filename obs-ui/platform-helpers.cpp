#include "platform-helpers.hpp"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <platform/linux-platform.h>

#include <util/base.h>
#include <util/platform.h>

#include <QApplication>
#include <QWidget>

#include <atomic>
#include <cstring>
#include <optional>

namespace {

constexpr const char *k_module = "main/platform";

// Windows-only features are accepted and ignored; saying so once is enough.
void log_unsupported_once(std::atomic<bool> &logged, const char *what)
{
	// exchange sets the flag and tells its old value in one step, so only one of several threads
	// logs.
	if (!logged.exchange(true))
		vto_info(false, k_module, __FILE__, __LINE__, 1, "%s is not available on Linux; ignored", what);
}

std::optional<vto::platform::Priority> priority_from_name(const char *name)
{
	using vto::platform::Priority;
	if (!name)
		return std::nullopt;

	static constexpr struct {
		const char *name;
		Priority priority;
	} names[] = {
		{"High", Priority::High},     {"AboveNormal", Priority::AboveNormal},
		{"Normal", Priority::Normal}, {"BelowNormal", Priority::BelowNormal},
		{"Idle", Priority::Idle},
	};
	// Exact, case-sensitive match: "high" is not found and gives no priority.
	for (const auto &entry : names) {
		if (std::strcmp(entry.name, name) == 0)
			return entry.priority;
	}
	return std::nullopt;
}

} // namespace

// Joins prefix and name as they are, so the prefix must end in a slash. Null counts as empty, and
// `path` is filled even when the file is missing.
bool check_data_path(const char *name, const char *prefix, std::string &path)
{
	path = prefix ? prefix : "";
	path += name ? name : "";
	blog(LOG_DEBUG, "Attempted path: %s", path.c_str());
	return os_file_exists(path.c_str());
}

bool get_data_file_path(const char *name, std::string &path)
{
	// Against the program's own folder, never the current one: the program
	// may be started from anywhere.
	const std::string app_dir = vto_get_app_dir().toStdString();
	// The folder beside the program wins over the one two levels up. If both fail, `path` holds
	// the second attempt, so go by the result and not by the path.
	if (check_data_path(name, (app_dir + "/data/velto-studio/").c_str(), path))
		return true;
	return check_data_path(name, (app_dir + "/../../data/velto-studio/").c_str(), path);
}

std::string get_default_video_save_path()
{
	return vto::platform::videosFolder();
}

uint32_t get_windows_version()
{
	return 0;
}

uint32_t get_windows_build()
{
	return 0;
}

bool is_build_19041_or_later(uint32_t version, uint32_t build)
{
	// Build 19040 of version 0x0A00 fails and 19041 passes; a higher version passes with any
	// build. The zeros returned above give false.
	return version > 0x0A00 || (version == 0x0A00 && build > 19040);
}

bool is_windows_build_19041_or_later()
{
	return is_build_19041_or_later(get_windows_version(), get_windows_build());
}

bool is_always_on_top(QWidget *window)
{
	return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void bring_window_to_front(QWidget *window)
{
	if (!window)
		return;
	window->raise();
	window->activateWindow();
}

void bring_window_and_its_dialog_to_front(QWidget *window)
{
	bring_window_to_front(window);
	QWidget *modal = QApplication::activeModalWidget();
	// An open modal dialog is raised last, so it ends up above the window it blocks.
	if (modal && modal != window && modal->isVisible())
		bring_window_to_front(modal);
}

void set_always_on_top(QWidget *window, bool enable)
{
	if (!window)
		return;

	bring_window_to_front(window);

	// Changing the flags hides the window: show it again if it was up.
	const bool visible = window->isVisible();
	// `visible` has to be read before this call, which hides the window; one that was hidden stays
	// hidden.
	window->setWindowFlag(Qt::WindowStaysOnTopHint, enable);
	if (visible)
		window->show();
}

void set_process_priority(const char *name)
{
	// An unknown or null name leaves the priority as it is.
	if (const auto priority = priority_from_name(name))
		vto::platform::setProcessPriority(*priority);
}

void set_window_accepts_drops(QWidget *window)
{
	if (window)
		window->setAcceptDrops(true);
}

// Shared by both taskbar functions, so the message appears once in all, whichever is called first.
std::atomic<bool> g_taskbar_logged{false};

void init_taskbar_overlay()
{
	log_unsupported_once(g_taskbar_logged, "The taskbar overlay icon");
}

void set_taskbar_overlay_icon(int status)
{
	log_unsupported_once(g_taskbar_logged, "The taskbar overlay icon");
}

bool set_audio_ducking_disabled(bool disable)
{
	// Nothing lowers other programs' sound here, so there is nothing to turn off.
	static std::atomic<bool> logged{false};
	log_unsupported_once(logged, "Audio ducking");
	// False whatever was asked: no setting was changed.
	return false;
}
