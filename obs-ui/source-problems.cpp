/*
 * Checks a source step by step and returns the text for the first problem found, so one message
 * comes back however many apply. The type is checked first, then missing files; the remaining
 * checks run for image sources alone.
 */
#include "source-problems.hpp"

#include "locale.hpp"
#include "picture-guard.hpp"

#include <obs.hpp>

#include <QFileInfo>

#include <cstring>

QString source_problem(obs_source_t *source)
{
	if (!source)
		return {};
	const char *id = obs_source_get_id(source);
	if (id && !obs_source_get_display_name(id))
		return lookup_text("Basic.Source.Problem.Unavailable").arg(QString::fromUtf8(id));

	obs_missing_files_t *missing = obs_source_get_missing_files(source);
	QString missingFile;
	if (obs_missing_files_count(missing) > 0)
		missingFile = QString::fromUtf8(obs_missing_file_get_path(obs_missing_files_get_file(missing, 0)));
	// The path belongs to the list, so it has been copied into missingFile before the list is
	// freed.
	obs_missing_files_destroy(missing);
	if (!missingFile.isEmpty())
		return lookup_text("Basic.Source.Problem.Missing").arg(missingFile);

	const char *type = obs_source_get_unversioned_id(source);
	if (!type || std::strcmp(type, "image_source") != 0)
		return {};
	if (const auto refused = PictureGuard::instance()->refusalOf(source))
		return lookup_text("Basic.Source.Problem.TooLarge")
			.arg(refused->file)
			.arg(refused->size.width())
			.arg(refused->size.height())
			.arg(k_max_picture_side)
			.arg(k_max_picture_pixels / 1000000);
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	const QString file = QString::fromUtf8(obs_data_get_string(settings, "file"));
	// The engine leaves a picture it could not decode without a size; one
	// let go of while hidden has none either.
	const bool letGo = obs_data_get_bool(settings, "unload") && !obs_source_showing(source);
	// A zero width counts as a failed decode only when the path names an existing regular file; an
	// empty path or a folder gives no message.
	if (!letGo && !file.isEmpty() && QFileInfo(file).isFile() && obs_source_get_width(source) == 0)
		return lookup_text("Basic.Source.Problem.Unreadable").arg(file);
	return {};
}
