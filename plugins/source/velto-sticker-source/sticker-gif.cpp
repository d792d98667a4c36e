/*
 * Shows one image file as a libobs source and plays it when it is an animated GIF. Settings
 * updates, becoming visible and a changed file time go through load, which frees the old image
 * before reading the file again. Ticks advance the animation by the time since the last frame, and
 * rendering draws the current texture. Unless the image is persistent, it is held only while the
 * source is showing.
 */
#include "sticker-gif.h"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>

#include <graphics/image-file.h>
#include <obs-module.h>
#include <util/platform.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <atomic>
#include <string>

namespace {

constexpr const char *k_module = "GIPHY_Sticker";
constexpr auto k_icon_giphy = static_cast<obs_icon_type>(0x38AF0006);

struct GifSticker {
	obs_source_t *source = nullptr;
	std::string file, id, type, title, rating, preview_url, original_url;
	int32_t preview_width = 0, preview_height = 0, original_width = 0, original_height = 0;
	// The inverse of the "unload" setting: true keeps the image loaded while the source is hidden.
	bool persistent = false;
	int64_t file_time = 0;
	float time_since_check = 0.0f;
	uint64_t last_frame_time = 0;
	bool started = false;
	gs_image_file2_t image = {};
	// The GIF name the file is read through, when it has none of its own.
	std::string link;
	// Turned false by the first failed draw, so the warning comes once per source and not every
	// frame.
	bool valid = true;
};

// libobs animates a GIF only when its name ends in ".gif", and the sticker
// cache names its files without a suffix: such a file is read through a
// link named as a GIF, in a folder of the process's own.
std::string readable_name(const std::string &file, std::string &link)
{
	const QString path = QString::fromStdString(file);
	if (path.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive))
		return file;
	QFile content(path);
	// Both GIF87a and GIF89a begin with these four bytes; a file of another kind keeps its own
	// name, as does one that cannot be opened.
	if (!content.open(QIODevice::ReadOnly) || !content.read(6).startsWith("GIF8"))
		return file;
	// Both statics live as long as the process: the folder goes at exit, and the counter gives
	// each link a new name, 1.gif, 2.gif and so on.
	static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/velto-gif-stickers-XXXXXX"));
	static std::atomic<int> made{0};
	const QString name = folder.filePath(QString::number(++made) + QStringLiteral(".gif"));
	// A relative link target would be resolved from the link's folder, so the path is made
	// absolute.
	if (!folder.isValid() || !QFile::link(QFileInfo(path).absoluteFilePath(), name))
		return file;
	link = name.toStdString();
	return link;
}

// Nanoseconds, so two writes within a second can still differ; -1 when the file cannot be
// examined, which makes a vanished file count as changed.
int64_t modification_time(const std::string &path)
{
	struct stat st = {};
	if (os_stat(path.c_str(), &st) != 0)
		return -1;
	return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The link stays until the image is freed and is then removed, so a sticker has at most one link.
void free_image(GifSticker *s)
{
	obs_enter_graphics();
	gs_image_file2_free(&s->image);
	obs_leave_graphics();
	if (!s->link.empty()) {
		QFile::remove(QString::fromStdString(s->link));
		s->link.clear();
	}
}

void load(GifSticker *s)
{
	free_image(s);
	if (s->file.empty())
		return;
	const QByteArray name = vto_get_path_file_name(QString::fromStdString(s->file)).toUtf8();
	vto_debug(false, k_module, __FILE__, __LINE__, 1, "loading texture '%s'", name.constData());
	// Read before the file itself, so a write during loading shows up as a change at a later
	// check.
	s->file_time = modification_time(s->file);
	// Decoding happens outside the graphics context, which is entered only to create the texture,
	// so a large file does not hold up drawing for as long.
	gs_image_file2_init(&s->image, readable_name(s->file, s->link).c_str());
	s->time_since_check = 0.0f;
	obs_enter_graphics();
	gs_image_file_init_texture(&s->image.image);
	obs_leave_graphics();
	if (!s->image.image.loaded)
		vto_warn(false, k_module, __FILE__, __LINE__, 1, "failed to load texture '%s'", "");
}

std::string text(obs_data_t *settings, const char *key)
{
	const char *value = obs_data_get_string(settings, key);
	return value ? value : "";
}

void gif_update(void *data, obs_data_t *settings)
{
	auto *s = static_cast<GifSticker *>(data);
	s->file = text(settings, "file");
	s->id = text(settings, "id");
	s->type = text(settings, "type");
	s->title = text(settings, "title");
	s->rating = text(settings, "rating");
	s->preview_url = text(settings, "preview_url");
	s->original_url = text(settings, "original_url");
	s->preview_width = int32_t(obs_data_get_int(settings, "preview_width"));
	s->preview_height = int32_t(obs_data_get_int(settings, "preview_height"));
	s->original_width = int32_t(obs_data_get_int(settings, "original_width"));
	s->original_height = int32_t(obs_data_get_int(settings, "original_height"));
	s->persistent = !obs_data_get_bool(settings, "unload");
	// A hidden source that is not persistent drops its image here and loads it in the show
	// callback.
	if (s->persistent || obs_source_showing(s->source))
		load(s);
	else
		free_image(s);
}

void *gif_create(obs_data_t *settings, obs_source_t *source)
{
	auto *s = new GifSticker;
	s->source = source;
	s->valid = true;
	gif_update(s, settings);
	return s;
}

void gif_destroy(void *data)
{
	auto *s = static_cast<GifSticker *>(data);
	free_image(s);
	delete s;
}

void gif_tick(void *data, float seconds)
{
	auto *s = static_cast<GifSticker *>(data);
	const uint64_t frame_time = obs_get_video_frame_time();
	s->time_since_check += seconds;
	if (s->time_since_check >= 1.0f) {
		const int64_t time = modification_time(s->file);
		s->time_since_check = 0.0f;
		// A hidden image that is freed while hidden stays freed: show loads
		// the file as it is then.
		if (time != s->file_time && (s->persistent || obs_source_showing(s->source)))
			load(s);
	}
	if (!s->started) {
		if (s->image.image.is_animated_gif)
			s->last_frame_time = frame_time;
		s->started = true;
	}
	if (s->last_frame_time && s->image.image.is_animated_gif) {
		// True when the GIF moved to another frame; only then is the texture uploaded.
		if (gs_image_file2_tick(&s->image, frame_time - s->last_frame_time)) {
			obs_enter_graphics();
			gs_image_file2_update_texture(&s->image);
			obs_leave_graphics();
		}
	}
	// Kept up to date for still or unloaded images too, so a GIF loaded later does not jump ahead
	// by the whole time before.
	s->last_frame_time = frame_time;
}

void gif_render(void *data, gs_effect_t *effect)
{
	auto *s = static_cast<GifSticker *>(data);
	gs_texture_t *texture = s->image.image.texture;
	if (!texture && !s->file.empty() && s->valid) {
		s->valid = false;
		vto_warn(false, k_module, __FILE__, __LINE__, 1, "giphy sticker source is invalid for: %s",
			 os_file_exists(s->file.c_str()) ? "unknown" : "not found");
	}
	if (!texture)
		return;
	gs_effect_set_texture(gs_effect_get_param_by_name(effect, "image"), texture);
	gs_draw_sprite(texture, 0, s->image.image.cx, s->image.image.cy);
}

} // namespace

void register_sticker_gif_source()
{
	obs_source_info info = {};
	info.id = "velto_sticker_source";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO;
	info.icon_type = k_icon_giphy;
	info.get_name = [](void *) { return obs_module_text("VELTOStickerSource"); };
	info.create = gif_create;
	info.destroy = gif_destroy;
	info.get_width = [](void *data) { return static_cast<GifSticker *>(data)->image.image.cx; };
	info.get_height = [](void *data) { return static_cast<GifSticker *>(data)->image.image.cy; };
	info.get_defaults = [](obs_data_t *settings) { obs_data_set_default_bool(settings, "unload", false); };
	info.update = gif_update;
	info.show = [](void *data) {
		auto *s = static_cast<GifSticker *>(data);
		if (!s->persistent)
			load(s);
	};
	info.hide = [](void *data) {
		auto *s = static_cast<GifSticker *>(data);
		if (!s->persistent)
			free_image(s);
	};
	info.video_tick = gif_tick;
	info.video_render = gif_render;
	obs_register_source(&info);
}
