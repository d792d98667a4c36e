/*
 * Bridges the engine's threads and the web page of a browser source. Settings and script events
 * are copied into calls queued on the UI thread, where a PageHolder makes and drives the
 * BrowserPage. Frames come back through SharedFrame: video_render takes a fresh one, uploads it to
 * a texture and draws it. On destruction the source is cleared from SharedFrame first, then the
 * holder is released for deletion on the UI thread.
 */
#include "browser-source.h"

#include "browser-page.h"

#include <libjournal/journal.h>
#include <libobs-vto/private-data.h>

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <obs-module.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <vector>

namespace vto_browser {
namespace {

constexpr const char *k_module = "browser-source";
// Beyond this the engine cannot make the texture.
constexpr int k_max_side = 8192;

// Lives on the UI thread. Its deferred deletion takes the page with it, and
// drops the calls still queued for it.
class PageHolder;

// The holders whose source is gone and whose deletion is still queued.
std::mutex g_released_mutex;
std::set<PageHolder *> g_released;

class PageHolder : public QObject {
public:
	~PageHolder() override
	{
		// The lock ends with this body, before the page member is destroyed, so the page goes down
		// without the mutex held. Erasing a holder that was never released does nothing.
		std::lock_guard lock(g_released_mutex);
		g_released.erase(this);
	}
	void release()
	{
		{
			// Listed before the deletion is queued: the other way round, the UI thread could
			// destroy the holder first and leave a dangling pointer in the set.
			std::lock_guard lock(g_released_mutex);
			g_released.insert(this);
		}
		deleteLater();
	}

	std::unique_ptr<BrowserPage> page;
};

// Lives from create to destroy as the engine's data pointer. The sizes are atomic because update
// writes them while the render and size callbacks may read them on another thread. The holder
// stays null when there was no application at creation.
struct BrowserSource {
	std::shared_ptr<SharedFrame> shared = std::make_shared<SharedFrame>();
	PageHolder *holder = nullptr;
	std::atomic<uint32_t> width{0}, height{0};
	gs_texture_t *texture = nullptr; // graphics thread
};

// Queued, never run in place: calls keep their order whatever thread made
// them, so an update never overtakes the page's creation.
void on_ui_thread(PageHolder *holder, std::function<void(PageHolder &)> fn)
{
	if (!holder)
		return;
	// The holder is also the context object, so Qt drops the call if the holder is destroyed
	// before it runs, and fn never gets a dead holder.
	QMetaObject::invokeMethod(
		holder, [holder, fn = std::move(fn)] { fn(*holder); }, Qt::QueuedConnection);
}

QUrl location_of(obs_data_t *settings)
{
	const bool local = obs_data_get_bool(settings, "is_local_file");
	QString location = QString::fromUtf8(obs_data_get_string(settings, local ? "local_file" : "url"));
	if (local && location.isEmpty())
		location = QString::fromUtf8(obs_data_get_string(settings, "url"));
	location = location.trimmed();
	if (location.isEmpty())
		return QUrl(QStringLiteral("about:blank"));
	if (local && !location.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
		return QUrl::fromLocalFile(location);
	return QUrl::fromUserInput(location);
}

PageSettings read_settings(obs_data_t *settings)
{
	PageSettings p;
	p.url = location_of(settings);
	// Clamped as a 64-bit value before narrowing to int, so a huge number cannot wrap: 10000 gives
	// 8192, and -5 gives 0, at which video_render draws nothing.
	p.width = int(std::clamp<long long>(obs_data_get_int(settings, "width"), 0, k_max_side));
	p.height = int(std::clamp<long long>(obs_data_get_int(settings, "height"), 0, k_max_side));
	p.muted = obs_data_get_bool(settings, "reroute_audio");
	p.ignoreReload = obs_data_get_bool(settings, "ignore_reload");
	return p;
}

void update(void *data, obs_data_t *settings)
{
	auto *s = static_cast<BrowserSource *>(data);
	const PageSettings next = read_settings(settings);
	s->width = uint32_t(next.width);
	s->height = uint32_t(next.height);
	on_ui_thread(s->holder, [next](PageHolder &h) {
		if (h.page)
			h.page->apply(next);
	});
}

void *create(obs_data_t *settings, obs_source_t *source)
{
	auto *s = new BrowserSource;
	s->shared->source = source;
	// Past the application's end (the engine may outlive it) there is no
	// page to show.
	if (QCoreApplication *app = QCoreApplication::instance()) {
		s->holder = new PageHolder;
		s->holder->moveToThread(app->thread());
	}
	// The queued call holds its own reference to the shared frame, because destroy may delete the
	// BrowserSource before it runs. The source is then null and no page is made.
	on_ui_thread(s->holder, [shared = s->shared](PageHolder &h) {
		std::lock_guard lock(shared->sourceMutex);
		if (shared->source)
			h.page = std::make_unique<BrowserPage>(shared);
	});
	update(s, settings);
	return s;
}

void destroy(void *data)
{
	auto *s = static_cast<BrowserSource *>(data);
	{
		// A thread using the source under this mutex finishes first; whoever takes the mutex later
		// finds null.
		std::lock_guard lock(s->shared->sourceMutex);
		s->shared->source = nullptr;
	}
	if (s->holder)
		s->holder->release();
	if (s->texture) {
		obs_enter_graphics();
		gs_texture_destroy(s->texture);
		obs_leave_graphics();
	}
	delete s;
}

void upload(BrowserSource *s, const QImage &frame)
{
	const auto w = uint32_t(frame.width()), h = uint32_t(frame.height());
	// A texture's size is fixed, so a frame of another size needs a new one. If creation fails the
	// pointer stays null and the next frame tries again.
	if (s->texture && (gs_texture_get_width(s->texture) != w || gs_texture_get_height(s->texture) != h)) {
		gs_texture_destroy(s->texture);
		s->texture = nullptr;
	}
	if (!s->texture)
		s->texture = gs_texture_create(w, h, GS_RGBA, 1, nullptr, GS_DYNAMIC);
	if (s->texture)
		gs_texture_set_image(s->texture, frame.constBits(), uint32_t(frame.bytesPerLine()), false);
}

void video_render(void *data, gs_effect_t *effect)
{
	auto *s = static_cast<BrowserSource *>(data);
	QImage frame;
	{
		std::lock_guard lock(s->shared->frameMutex);
		if (s->shared->fresh) {
			// Moved out under the lock and uploaded after it, so a thread handing over the next
			// frame never waits for the texture upload.
			frame = std::move(s->shared->frame);
			s->shared->fresh = false;
		}
	}
	if (!frame.isNull())
		upload(s, frame);
	const uint32_t cx = s->width, cy = s->height;
	if (!s->texture || !cx || !cy)
		return;
	const bool previous = gs_framebuffer_srgb_enabled();
	const bool linear = gs_get_color_space() != GS_CS_SRGB;
	gs_enable_framebuffer_srgb(linear);
	gs_blend_state_push();
	// The page's pixels come premultiplied.
	gs_blend_function(GS_BLEND_ONE, GS_BLEND_INVSRCALPHA);
	gs_eparam_t *image = gs_effect_get_param_by_name(effect, "image");
	if (linear)
		gs_effect_set_texture_srgb(image, s->texture);
	else
		gs_effect_set_texture(image, s->texture);
	// Drawn at the size in the settings, not the texture's: after a change from 800 to 1000 wide,
	// the last 800 pixel frame is stretched until a new one arrives.
	gs_draw_sprite(s->texture, 0, cx, cy);
	gs_blend_state_pop();
	gs_enable_framebuffer_srgb(previous);
}

void get_defaults(obs_data_t *settings)
{
	obs_data_set_default_string(settings, "url", "");
	obs_data_set_default_bool(settings, "is_local_file", false);
	obs_data_set_default_int(settings, "width", 800);
	obs_data_set_default_int(settings, "height", 600);
	obs_data_set_default_bool(settings, "reroute_audio", false);
	obs_data_set_default_bool(settings, "ignore_reload", false);
}

obs_properties_t *get_properties(void *)
{
	obs_properties_t *props = obs_properties_create();
	obs_properties_add_bool(props, "is_local_file", obs_module_text("browser.local_file"));
	obs_properties_add_path(props, "local_file", obs_module_text("browser.local_file.path"), OBS_PATH_FILE,
				"*.html *.htm", nullptr);
	obs_properties_add_text(props, "url", obs_module_text("browser.url"), OBS_TEXT_DEFAULT);
	obs_properties_add_int(props, "width", obs_module_text("browser.width"), 1, k_max_side, 1);
	obs_properties_add_int(props, "height", obs_module_text("browser.height"), 1, k_max_side, 1);
	return props;
}

} // namespace

void delete_released_pages()
{
	QCoreApplication *app = QCoreApplication::instance();
	if (!app || QThread::currentThread() != app->thread())
		return;
	std::vector<QPointer<PageHolder>> left;
	{
		std::lock_guard lock(g_released_mutex);
		// Copied out because each delete below runs ~PageHolder, which locks this same mutex and
		// erases from the set: deleting under the lock would deadlock.
		left.assign(g_released.begin(), g_released.end());
	}
	for (const QPointer<PageHolder> &holder : left)
		delete holder.data();
}

bool register_browser_source()
{
	if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
		vto_error(false, k_module, __FILE__, __LINE__, 0,
			  "browser_source is not available: this process has no Qt application to show pages in");
		return false;
	}
	if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
		vto_warn(false, k_module, __FILE__, __LINE__, 0,
			 "the application was made without shared OpenGL contexts: pages may not draw");

	obs_source_info info = {};
	info.id = "browser_source";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO;
	info.icon_type = OBS_ICON_TYPE_BROWSER;
	info.get_name = [](void *) { return obs_module_text("browser.source"); };
	info.create = create;
	info.destroy = destroy;
	info.update = update;
	info.get_width = [](void *data) { return uint32_t(static_cast<BrowserSource *>(data)->width); };
	info.get_height = [](void *data) { return uint32_t(static_cast<BrowserSource *>(data)->height); };
	info.get_defaults = get_defaults;
	info.get_properties = get_properties;
	info.video_render = video_render;

	vto_source_info_ext ext = {};
	ext.dispatch_js_event = [](void *data, const char *event, const char *json) {
		// Copied now, since the queued call runs later, when the caller's strings may be gone.
		const QString name = QString::fromUtf8(event);
		const QByteArray detail(json);
		on_ui_thread(static_cast<BrowserSource *>(data)->holder, [name, detail](PageHolder &h) {
			if (h.page)
				h.page->dispatchEvent(name, detail);
		});
	};
	register_vto_source_info(&info, &ext);
	obs_register_source(&info);
	return true;
}

} // namespace vto_browser
