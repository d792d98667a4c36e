/*
 * Turns a target folder, a container format and a name pattern into the path of a new recording.
 * build_output_filename() runs the chain: test the folder, expand the pattern, create the
 * sub-folders, then look for a free name. An empty result means the folder could not be opened and
 * that this has been reported. apply_filename_format() is not called in that chain, so a prefix or
 * suffix must already be in the pattern passed in.
 */
#include "output-file-names.hpp"

#include "locale.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"

#include "log/log-wrappers.hpp"

#include <platform/linux-platform.h>

#include <QMetaObject>
#include <QSystemTrayIcon>
#include <QWidget>

#include <util/bmem.h>
#include <util/platform.h>

#include <cstring>
#include <memory>

namespace {

// A visible main window gets a warning box and a hidden one a tray message. The tray method is
// called by name, so this code needs no main window type; its signature is looked up first because
// it may not exist.
void report_bad_folder()
{
	QWidget *main = App() ? App()->MainWindowWidget() : nullptr;
	if (main && main->isVisible()) {
		message_box_warning(main, lookup_text("Output.BadPath.Title"), lookup_text("Output.BadPath.Text"));
		return;
	}

	// The tray belongs to the main window; without one the log is all
	// that is left.
	const bool shown = main &&
			   main->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(
				   "ShowTrayMessage(QString,QSystemTrayIcon::MessageIcon)")) >= 0 &&
			   QMetaObject::invokeMethod(main, "ShowTrayMessage", Qt::DirectConnection,
						     Q_ARG(QString, lookup_text("Output.BadPath.Text")),
						     Q_ARG(QSystemTrayIcon::MessageIcon, QSystemTrayIcon::Warning));
	if (!shown)
		log_warn(false, "main/main-frame", __FILE__, __LINE__, "the recording folder cannot be opened");
}

bool is_openable_dir(const std::string &folder)
{
	os_dir_t *dir = os_opendir(folder.c_str());
	if (!dir)
		return false;
	os_closedir(dir);
	return true;
}

} // namespace

std::string recording_format_extension(const char *format)
{
	if (!format)
		return {};
	if (std::strcmp(format, "fragmented_mp4") == 0 || std::strcmp(format, "hybrid_mp4") == 0)
		return "mp4";
	if (std::strcmp(format, "fragmented_mov") == 0)
		return "mov";
	if (std::strcmp(format, "hls") == 0)
		return "m3u8";
	if (std::strcmp(format, "mpegts") == 0)
		return "ts";
	return format;
}

std::string apply_filename_format(std::string format, const std::string &prefix, const std::string &suffix)
{
	if (!prefix.empty()) {
		std::string spaced = prefix;
		if (spaced.back() != ' ')
			spaced += ' ';
		// Both separators are searched because backslashes are converted only further down. Prefix
		// "Live", suffix "HD" and format "2024\a:b" give "2024/Live a_b HD".
		const size_t slash = format.find_last_of("/\\");
		format.insert(slash == std::string::npos ? 0 : slash + 1, spaced);
	}
	if (!suffix.empty()) {
		if (suffix.front() != ' ')
			format += ' ';
		format += suffix;
	}
	// Runs last so that the prefix and suffix are cleaned too. '/' stays, as it separates
	// sub-folders.
	for (char &c : format) {
		if (c == '\\')
			c = '/';
		else if (std::strchr("*?\"|:<>", c))
			c = '_';
	}
	return format;
}

std::string generate_specified_filename(const char *extension, bool noSpace, const char *format)
{
	// libobs allocates the name with its own allocator, so bfree has to release it. Its flag means
	// "spaces allowed", hence the negation.
	std::unique_ptr<char, decltype(&bfree)> name(os_generate_formatted_filename(extension, !noSpace, format),
						     bfree);
	return name ? std::string(name.get()) : std::string();
}

void find_best_filename(std::string &path, bool noSpace)
{
	if (!os_file_exists(path.c_str()))
		return;
	// Only a dot of the file name counts; one in a folder name would number
	// the folder instead.
	const size_t dot = path.rfind('.');
	const size_t slash = path.find_last_of("/\\");
	if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
		return;

	const std::string stem = path.substr(0, dot);
	const std::string extension = path.substr(dot);
	// The taken name counts as the first, so numbering starts at 2: with "a.mkv" and "a (2).mkv"
	// present the result is "a (3).mkv".
	for (int n = 2;; ++n) {
		const std::string number = std::to_string(n);
		std::string candidate = stem + (noSpace ? "_" + number : " (" + number + ")") + extension;
		if (!os_file_exists(candidate.c_str())) {
			path = std::move(candidate);
			return;
		}
	}
}

void ensure_parent_dir(const std::string &path)
{
	std::string text = path;
	for (char &c : text)
		if (c == '\\')
			c = '/';
	// Without a slash, or with only a leading one, the parent is the current or the root folder
	// and there is nothing to create.
	const size_t slash = text.rfind('/');
	if (slash == std::string::npos || slash == 0)
		return;
	os_mkdirs(text.substr(0, slash).c_str());
}

std::string build_output_filename(const std::string &folder, const char *format, bool noSpace, bool overwrite,
				  const char *filenameFormat)
{
	vto::platform::makeVideosFolderIfNamed(folder);
	if (folder.empty() || !is_openable_dir(folder)) {
		report_bad_folder();
		return {};
	}

	std::string path = folder;
	// back() needs a non-empty string, which the folder test above guarantees.
	const char last = path.back();
	if (last != '/' && last != '\\')
		path += '/';
	path += generate_specified_filename(recording_format_extension(format).c_str(), noSpace, filenameFormat);
	// The file-name format may name sub-folders ("%CCYY/%MM/...").
	ensure_parent_dir(path);
	if (!overwrite)
		find_best_filename(path, noSpace);
	return path;
}
