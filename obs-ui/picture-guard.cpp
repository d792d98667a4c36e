#include "picture-guard.hpp"

#include <QCoreApplication>
#include <QImageReader>

#include <obs.hpp>

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <dlfcn.h>

namespace {

constexpr const char *k_picture_type = "image_source";

// The picture source as its module registered it (again at each start of
// the engine in one process).
obs_source_info g_picture{};
std::atomic<bool> g_active{false};

std::mutex g_mutex;
std::unordered_map<void *, obs_source_t *> g_sources;
std::unordered_map<obs_source_t *, PictureGuard::Refusal> g_refusals;

// The settings to hand the module: these, or a copy without a file over the
// bounds (held by `copy`).
obs_data_t *settings_for_module(obs_source_t *source, obs_data_t *settings, OBSDataAutoRelease &copy)
{
	const QString file = QString::fromUtf8(obs_data_get_string(settings, "file"));
	const std::optional<QSize> over = file.isEmpty() ? std::nullopt : picture_over_bounds(file);
	{
		std::lock_guard lock(g_mutex);
		if (over)
			g_refusals[source] = {file, *over};
		else
			g_refusals.erase(source);
	}
	if (!over)
		return settings;
	blog(LOG_WARNING, "Picture source '%s': its picture is %dx%d pixels, over the bounds; it is not loaded",
	     obs_source_get_name(source), over->width(), over->height());
	// Defaults first: the module reads them as the source's own would give them.
	copy = obs_data_get_defaults(settings);
	obs_data_apply(copy, settings);
	obs_data_set_string(copy, "file", "");
	return copy;
}

void *guarded_create(obs_data_t *settings, obs_source_t *source)
{
	OBSDataAutoRelease copy;
	void *data = g_picture.create(settings_for_module(source, settings, copy), source);
	if (data) {
		std::lock_guard lock(g_mutex);
		g_sources[data] = source;
	}
	emit PictureGuard::instance()->sourceUpdated(quintptr(source));
	return data;
}

void guarded_update(void *data, obs_data_t *settings)
{
	obs_source_t *source = nullptr;
	{
		std::lock_guard lock(g_mutex);
		const auto it = g_sources.find(data);
		source = it == g_sources.end() ? nullptr : it->second;
	}
	OBSDataAutoRelease copy;
	g_picture.update(data, source ? settings_for_module(source, settings, copy) : settings);
	if (source)
		emit PictureGuard::instance()->sourceUpdated(quintptr(source));
}

void guarded_destroy(void *data)
{
	{
		std::lock_guard lock(g_mutex);
		const auto it = g_sources.find(data);
		if (it != g_sources.end()) {
			g_refusals.erase(it->second);
			g_sources.erase(it);
		}
	}
	g_picture.destroy(data);
}

} // namespace

std::optional<QSize> picture_over_bounds(const QString &file)
{
	// The header alone: the size is known without decoding the picture.
	QImageReader reader(file);
	const QSize size = reader.size();
	if (!size.isValid())
		return std::nullopt;
	const bool over = size.width() > k_max_picture_side || size.height() > k_max_picture_side ||
			  qint64(size.width()) * size.height() > k_max_picture_pixels;
	return over ? std::optional<QSize>(size) : std::nullopt;
}

PictureGuard *PictureGuard::instance()
{
	static PictureGuard *const guard = [] {
		auto *made = new PictureGuard;
		// Made where a picture first loads, maybe on an engine thread.
		if (QCoreApplication *app = QCoreApplication::instance())
			made->moveToThread(app->thread());
		return made;
	}();
	return guard;
}

std::optional<PictureGuard::Refusal> PictureGuard::refusalOf(obs_source_t *source) const
{
	std::lock_guard lock(g_mutex);
	const auto it = g_refusals.find(source);
	return it == g_refusals.end() ? std::nullopt : std::optional<Refusal>(it->second);
}

bool PictureGuard::active()
{
	return g_active.load();
}

// Modules register their source types here first; the picture source goes
// to the engine with the guard's create, update and destroy.
extern "C" void obs_register_source_s(const struct obs_source_info *info, size_t size)
{
	using Register = void (*)(const struct obs_source_info *, size_t);
	static const auto engine = reinterpret_cast<Register>(dlsym(RTLD_NEXT, "obs_register_source_s"));
	if (!engine)
		return;
	const bool picture = info && info->id && std::strcmp(info->id, k_picture_type) == 0 &&
			     size == sizeof(obs_source_info) && info->create && info->update && info->destroy;
	if (!picture) {
		engine(info, size);
		return;
	}
	g_picture = *info;
	obs_source_info guarded = *info;
	guarded.create = guarded_create;
	guarded.update = guarded_update;
	guarded.destroy = guarded_destroy;
	g_active = true;
	engine(&guarded, size);
}
