/*
 * Shows animated text by running a private browser source and drawing its picture. create only
 * prepares the state; the page source follows on the source_create_finished signal, and once it
 * reports its page loaded, the settings are sent to it by force. Later updates go through
 * update_settings, which resizes the page source and dispatches the settings as JSON when they
 * differ from the last ones. Each tick renders the page into a texture, which video_render draws.
 * One recursive mutex per source guards state shared by the threads, and on_main_thread carries
 * the deferred work.
 */
#include "text-template-source.h"

#include "text-template-catalogue.h"
#include "text-template-json.h"

#include <libassetkit/assetkit.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libobs-vto/private-data.h>
#include <libobs-vto/text-motion-kinds.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QRandomGenerator>
#include <QUrl>

#include <obs-module.h>
#include <obs.hpp>

#include <memory>
#include <mutex>

namespace {

constexpr const char *k_module = "text-template";
constexpr auto k_icon_text_motion = static_cast<obs_icon_type>(0x38AF0003);
// The browser source's "page loaded" notice.
constexpr long long k_notify_loaded = 19;

// A QObject so that destroy can leave its deletion to the event loop of the thread it belongs to.
class TextTemplateSource : public QObject {
public:
	obs_source_t *source = nullptr;
	// Null until create_browser_source succeeds, so users of it check first. It holds one
	// reference, released in destroy.
	obs_source_t *browserSource = nullptr;
	gs_texrender_t *texture = nullptr;
	text_motion_fields fields;
	// The canvas size last seen, -1 while unknown; on_canvas_size uses it to ignore repeats.
	int64_t canvasWidth = -1, canvasHeight = -1;
	QString lastJson;
	int64_t width = 720, height = 210;
	// The id template_chosen last handled; a callback with the same id changes nothing.
	int64_t lastTemplateId = -1;
	// Set by this source's properties build: the template-list callback
	// that follows it only records the id. Per source, so building one
	// page never swallows another source's pick.
	bool propertiesBuilt = false;
	bool destroying = false;
	// The video thread's updates against the main thread's forced ones.
	std::recursive_mutex mutex;
};

QString page_url()
{
	const QString path = vto::rsm::getAppDataPath(QStringLiteral("textTemplatePC/web/index.html"));
	const QString locale = QString::fromUtf8(obs_get_locale() ? obs_get_locale() : "");
	const qsizetype dash = locale.indexOf(QLatin1Char('-'));
	// The part before the dash is the language: "ko-KR" gives "ko". A locale without a dash gives
	// "en".
	const QString lang = dash > 0 ? locale.left(dash).left(19) : QStringLiteral("en");
	const quint64 r = QRandomGenerator::global()->generate();
	// Scales the 32-bit random number to 0 to 9999, for example 2147483648 to 5000, in 64 bits so
	// that the product cannot overflow. The number makes the address differ from call to call,
	// save for a chance repeat.
	return QUrl::fromLocalFile(path).toString() + QStringLiteral("?lang=") + lang +
	       QStringLiteral("&timestamp=%1").arg(r * 10000 / (quint64(1) << 32));
}

// Runs fn on the main thread while the application and the source still
// exist, under the source's lock. The source is held while fn runs: its
// destruction, which may come on another thread, waits for fn, and a call
// that arrives after it began finds no source and does nothing.
void on_main_thread(TextTemplateSource *s, std::function<void(TextTemplateSource *)> fn)
{
	QCoreApplication *app = QCoreApplication::instance();
	if (!app)
		return;
	// The id is taken now and compared when the call runs, since the pointer alone cannot tell
	// whether the object behind it is still the same.
	const quint64 appId = vto_get_qobject_id(app);
	// A weak reference does not keep the source alive while the call waits. Shared ownership
	// releases it once, however often the callable is copied.
	const std::shared_ptr<obs_weak_source_t> weak(obs_source_get_weak_source(s->source), obs_weak_source_release);
	vto_async_invoke(app, [app, appId, s, weak, fn = std::move(fn)] {
		if (!vto_check_qobject_id(app, appId))
			return;
		// s may be touched only after this succeeds: without a strong reference its memory may
		// already be gone.
		const OBSSourceAutoRelease held = obs_weak_source_get_source(weak.get());
		if (!held)
			return;
		// Taking the lock first makes the test of destroying hold while fn runs, as destroy sets
		// the flag under the same lock.
		std::lock_guard lock(s->mutex);
		if (!s->destroying)
			fn(s);
	});
}

void dispatch_json(TextTemplateSource *s, const QByteArray &json)
{
	vto_info(false, k_module, "text-template-source", __LINE__, 1, "update text template info:%s",
		 json.constData());
	if (s->browserSource)
		vto_source_dispatch_cef_js(s->browserSource, "textMotion", json.constData());
}

QString to_json_once(TextTemplateSource *s, bool force)
{
	const QString json = text_template::to_json(s->fields);
	// Empty text means there is nothing to send; it cannot be mistaken for a result, since to_json
	// gives at least an object.
	if (!force && json == s->lastJson)
		return {};
	s->lastJson = json;
	return json;
}

void update_settings(TextTemplateSource *s, obs_data_t *settings, bool force)
{
	// Locked again when called through on_main_thread, which already holds it; a plain mutex would
	// deadlock there.
	std::lock_guard lock(s->mutex);
	// During create there is normally no page yet, so the call ends here and lastJson stays
	// untouched.
	if (vto_get_app_exiting() || !s->browserSource || s->destroying)
		return;
	text_template::load_text_templates();
	s->fields.isVertical = obs_data_get_bool(settings, "isVertical");
	const int64_t id = obs_data_get_int(settings, "textmotion.template.list");
	s->width = obs_data_get_int(settings, "width");
	s->height = obs_data_get_int(settings, "height");
	obs_data_t *child = obs_source_get_settings(s->browserSource);
	obs_data_set_int(child, "width", s->width);
	obs_data_set_int(child, "height", s->height);
	obs_source_update(s->browserSource, child);
	obs_data_release(child);
	// An id the catalogue does not know leaves the type from before in place.
	if (const std::optional<text_template_info> record = text_template::find_text_template(id))
		s->fields.type = record->title;
	text_template::read_fields(settings, s->fields);
	const QString json = to_json_once(s, force);
	if (!json.isEmpty())
		dispatch_json(s, json.toUtf8());
}

void source_notified(void *data, calldata_t *cd)
{
	auto *s = static_cast<TextTemplateSource *>(data);
	obs_source_t *from = static_cast<obs_source_t *>(calldata_ptr(cd, "source"));
	// The handler is the global one and reports other sources too, so the sender is compared with
	// the own page.
	if (!from || from != s->browserSource || calldata_int(cd, "message") != k_notify_loaded)
		return;
	// One reference, let go of by whichever copy of the call goes last.
	std::shared_ptr<obs_data_t> held(obs_source_get_settings(s->source), obs_data_release);
	// Forced, because a freshly loaded page has received nothing yet even when the JSON equals
	// lastJson.
	on_main_thread(s, [held](TextTemplateSource *t) { update_settings(t, held.get(), true); });
}

// The page source, which the main thread makes while the video thread ticks.
obs_source_t *page_source(TextTemplateSource *s)
{
	std::lock_guard lock(s->mutex);
	// The pointer is borrowed: no reference is added, and the one held by s ends in destroy.
	return s->browserSource;
}

void create_browser_source(TextTemplateSource *s)
{
	int64_t width = 0, height = 0;
	{
		std::lock_guard lock(s->mutex);
		// A second signal must not make a second page, and a source being destroyed must not get
		// one.
		if (s->browserSource || s->destroying)
			return;
		// Copied so that the lock is not held while libobs creates the page source.
		width = s->width;
		height = s->height;
	}
	// The browser module may be missing or have refused to load.
	if (!obs_source_get_display_name("browser_source"))
		return;
	obs_data_t *settings = obs_data_create();
	obs_data_set_string(settings, "url", page_url().toUtf8().constData());
	obs_data_set_bool(settings, "is_local_file", false);
	obs_data_set_bool(settings, "reroute_audio", true);
	obs_data_set_bool(settings, "ignore_reload", true);
	obs_data_set_int(settings, "width", width);
	obs_data_set_int(settings, "height", height);
	obs_source_t *page =
		obs_source_create_private("browser_source", "velto_text_template_browser_source", settings);
	obs_data_release(settings);
	if (!page)
		return;
	obs_source_inc_active(page);
	obs_source_inc_showing(page);
	{
		std::lock_guard lock(s->mutex);
		s->browserSource = page;
	}
	// Connected only once browserSource is set, because source_notified compares against it, and
	// destroy disconnects under the same condition.
	signal_handler_connect(obs_get_signal_handler(), "source_notify", source_notified, s);
}

void create_finished(void *data, calldata_t *cd)
{
	auto *s = static_cast<TextTemplateSource *>(data);
	const auto address = calldata_int(cd, "source_address");
	// The signal tells of other sources as well; the address, carried as an integer, picks out the
	// own one.
	if (address && reinterpret_cast<obs_source_t *>(address) == s->source)
		create_browser_source(s);
}

void on_canvas_size(TextTemplateSource *s, const QByteArray &json)
{
	const QJsonObject size = QJsonDocument::fromJson(json).object();
	const int64_t w = size.value(QLatin1String("width")).toInteger();
	const int64_t h = size.value(QLatin1String("height")).toInteger();
	if (w == s->canvasWidth && h == s->canvasHeight)
		return;
	s->canvasWidth = w;
	s->canvasHeight = h;
	obs_data_t *settings = obs_source_get_settings(s->source);
	// Only with template tab 1 and a page does the size follow the canvas; otherwise the new
	// canvas size is just remembered.
	if (obs_data_get_int(settings, "textmotion.template.tab") == 1 && s->browserSource) {
		// A 1080 by 1920 canvas is taller than wide and gives 720 by 1280; a square one counts as
		// horizontal and gives 1920 by 1080.
		const bool vertical = h > w;
		s->width = vertical ? 720 : 1920;
		s->height = vertical ? 1280 : 1080;
		obs_data_t *child = obs_source_get_settings(s->browserSource);
		// The own settings need the size as well, since update_settings reads it back from there
		// and would otherwise restore the old one.
		for (obs_data_t *target : {child, settings}) {
			obs_data_set_int(target, "width", s->width);
			obs_data_set_int(target, "height", s->height);
		}
		obs_data_set_bool(settings, "isVertical", vertical);
		obs_source_update(s->source, settings);
		obs_source_update(s->browserSource, child);
		obs_data_release(child);
	}
	obs_data_release(settings);
}

void update_extern_params(TextTemplateSource *s, const QByteArray &json, long long subCode)
{
	// Codes 0 to 2 pass the JSON on as it came, without touching lastJson; 3 carries a canvas
	// size, and other codes are ignored.
	if (subCode >= 0 && subCode <= 2)
		dispatch_json(s, json);
	else if (subCode == 3)
		on_canvas_size(s, json);
}

void render_browser(TextTemplateSource *s, obs_source_t *page)
{
	const uint32_t w = obs_source_get_width(page), h = obs_source_get_height(page);
	if (!w || !h) {
		if (s->texture) {
			obs_enter_graphics();
			gs_texrender_reset(s->texture);
			obs_leave_graphics();
		}
		return;
	}
	obs_enter_graphics();
	if (!s->texture)
		s->texture = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
	// gs_texrender_begin refuses a target already rendered to, so without this reset just the
	// first frame would be drawn.
	gs_texrender_reset(s->texture);
	if (gs_texrender_begin(s->texture, w, h)) {
		struct vec4 clear;
		// Transparent black, so that whatever the page leaves empty lets the sources below show
		// through.
		vec4_zero(&clear);
		gs_clear(GS_CLEAR_COLOR, &clear, 1.0f, 0);
		gs_enable_depth_test(false);
		gs_set_cull_mode(GS_NEITHER);
		gs_ortho(0.0f, float(w), 0.0f, float(h), -100.0f, 100.0f);
		obs_source_video_render(page);
		gs_texrender_end(s->texture);
	}
	obs_leave_graphics();
}

void *create(obs_data_t *settings, obs_source_t *source)
{
	auto *s = new TextTemplateSource;
	// Its deferred deletion needs an event loop: the main thread's.
	if (QCoreApplication *app = QCoreApplication::instance())
		s->moveToThread(app->thread());
	signal_handler_connect(obs_get_signal_handler(), "source_create_finished", create_finished, s);
	obs_video_info ovi = {};
	if (obs_get_video_info(&ovi)) {
		s->canvasWidth = ovi.base_width;
		s->canvasHeight = ovi.base_height;
	}
	s->source = source;
	s->width = obs_data_get_int(settings, "width");
	s->height = obs_data_get_int(settings, "height");
	update_settings(s, settings, false);
	return s;
}

void destroy(void *data)
{
	auto *s = static_cast<TextTemplateSource *>(data);
	vto_info(false, k_module, "text-template-source", __LINE__, 0, "start destory text template source");
	{
		std::lock_guard lock(s->mutex);
		// Must come first: taking the lock waits for a running call, and calls that come later see
		// the flag and leave.
		s->destroying = true;
	}
	// After this no signal can make a new page while the old one is being let go.
	signal_handler_disconnect(obs_get_signal_handler(), "source_create_finished", create_finished, s);
	if (s->browserSource) {
		signal_handler_disconnect(obs_get_signal_handler(), "source_notify", source_notified, s);
		obs_source_dec_active(s->browserSource);
		obs_source_release(s->browserSource);
		s->browserSource = nullptr;
	}
	if (s->texture) {
		obs_enter_graphics();
		gs_texrender_destroy(s->texture);
		obs_leave_graphics();
		s->texture = nullptr;
	}
	// create moved the object to the application's thread, whose event loop deletes it; s must not
	// be used after this line.
	s->deleteLater();
}

// Defaults writes the default layer, which a stored value overrides; Apply writes stored values
// over what is there.
enum class WriteMode { Defaults, Apply };

// An object setting of settings, fresh when there is none.
OBSDataAutoRelease current_object(obs_data_t *settings, const char *name)
{
	obs_data_t *object = obs_data_get_obj(settings, name);
	return object ? object : obs_data_create();
}

void put_object(obs_data_t *settings, const char *name, obs_data_t *object, WriteMode mode)
{
	// Both calls take their own reference to object, so the caller still releases its own.
	if (mode == WriteMode::Defaults)
		obs_data_set_default_obj(settings, name, object);
	else
		obs_data_set_obj(settings, name, object);
}

void write_content(obs_data_t *settings, const text_template_info &r, WriteMode mode)
{
	OBSDataAutoRelease object(obs_data_create());
	bool keep1 = false, keep2 = false;
	QByteArray text1 = r.defaultText1.toUtf8(), text2 = r.defaultText2.toUtf8();
	if (mode == WriteMode::Apply) {
		// A text flagged as changed survives a change of template: with flag 1 set and flag 2
		// clear, the first text stays and the second becomes the new template's.
		const OBSDataAutoRelease now = current_object(settings, "textmotion.text.content");
		keep1 = obs_data_get_bool(now.Get(), "text-content-change-1");
		keep2 = obs_data_get_bool(now.Get(), "text-content-change-2");
		if (keep1)
			text1 = obs_data_get_string(now.Get(), "text-content-1");
		if (keep2)
			text2 = obs_data_get_string(now.Get(), "text-content-2");
	}
	// The flags are written back because the new object replaces the old one whole.
	obs_data_set_bool(object.Get(), "text-content-change-1", keep1);
	obs_data_set_bool(object.Get(), "text-content-change-2", keep2);
	obs_data_set_int(object.Get(), "text-count", r.textCount);
	obs_data_set_string(object.Get(), "text-content-1", text1.constData());
	obs_data_set_string(object.Get(), "text-content-2", text2.constData());
	put_object(settings, "textmotion.text.content", object.Get(), mode);
}

void write_text(obs_data_t *settings, const text_template_info &r, WriteMode mode)
{
	OBSDataAutoRelease object(obs_data_create());
	obs_data_t *o = object.Get();
	obs_data_set_bool(o, "is-font", r.isFont);
	obs_data_set_string(o, "font-family", r.fontFamily.toUtf8().constData());
	obs_data_set_string(o, "font-weight", r.fontWeight.toUtf8().constData());
	obs_data_set_bool(o, "is-h-aligin", r.isHAlign);
	obs_data_set_int(o, "h-aligin", r.hAlign);
	obs_data_set_bool(o, "is-font-size", r.isFontSize);
	obs_data_set_int(o, "font-size", r.fontSize);
	obs_data_set_bool(o, "is-box-size", r.isBoxSize);
	obs_data_set_int(o, "letter", r.letter);
	obs_data_set_bool(o, "is-letter", r.isLetter);
	obs_data_set_bool(o, "is-font-settings", r.isFontSettings);
	// The default width is the canvas's, or 720 without video. On Apply the size is left to
	// resize_for_template.
	if (mode == WriteMode::Defaults) {
		obs_video_info ovi = {};
		obs_data_set_default_int(settings, "width", obs_get_video_info(&ovi) ? ovi.base_width : 720);
		obs_data_set_default_int(settings, "height", 210);
	}
	put_object(settings, "TextMotion.Text", o, mode);
}

void write_color(obs_data_t *settings, const text_template_info &r, WriteMode mode)
{
	OBSDataAutoRelease object(obs_data_create());
	obs_data_t *o = object.Get();
	obs_data_set_bool(o, "is-color", r.isTextColor);
	obs_data_set_bool(o, "is-text-color-alpha", r.hasTextColorAlpha);
	obs_data_set_string(o, "text-color-list", r.textColorList.toUtf8().constData());
	obs_data_set_bool(o, "is-bk-color-on", r.isBkColorOn);
	obs_data_set_bool(o, "is-bk-init-color-on", r.isBkColorOn);
	obs_data_set_bool(o, "is-bk-color", r.isBkColor);
	obs_data_set_int(o, "bk-color", r.bkColor);
	obs_data_set_bool(o, "is-bk-color-alpha", r.hasBkColorAlpha);
	obs_data_set_int(o, "bk-color-alpha", r.bkColorAlpha);
	obs_data_set_string(o, "bk-color-list", r.bkColorList.toUtf8().constData());
	obs_data_set_bool(o, "is-outline-color-on", r.isOutlineColorOn);
	obs_data_set_bool(o, "is-outline-init-color-on", r.isOutlineColorOn);
	obs_data_set_bool(o, "is-outline-color", r.isOutlineColor);
	obs_data_set_int(o, "outline-color", r.outlineColor);
	obs_data_set_int(o, "outline-color-line", r.outlineSize);
	obs_data_set_bool(o, "is-color-settings", r.isColorSettings);
	if (mode == WriteMode::Defaults) {
		obs_data_set_bool(o, "text-color-change", false);
		obs_data_set_int(o, "color-tab", 0);
		obs_data_set_int(o, "text-color", r.textColor);
		obs_data_set_int(o, "text-color-alpha", r.textColorAlpha);
	} else {
		const OBSDataAutoRelease now = current_object(settings, "textmotion.color");
		// A text colour marked as changed is kept together with its alpha; background, outline and
		// the colour lists are taken from the template each time.
		const bool changed = obs_data_get_bool(now.Get(), "text-color-change");
		obs_data_set_bool(o, "text-color-change", changed);
		obs_data_set_int(o, "text-color", changed ? obs_data_get_int(now.Get(), "text-color") : r.textColor);
		obs_data_set_int(o, "text-color-alpha",
				 changed ? obs_data_get_int(now.Get(), "text-color-alpha") : r.textColorAlpha);
	}
	put_object(settings, "textmotion.color", o, mode);
}

void write_motion(obs_data_t *settings, const text_template_info &r, WriteMode mode)
{
	OBSDataAutoRelease object(obs_data_create());
	// read_fields turns this round into isOnce, so a repeating template ends up with isOnce 0. A
	// speed set before is replaced.
	obs_data_set_int(object.Get(), "text-motion", r.isRepeat ? 1 : 0);
	obs_data_set_bool(object.Get(), "is-text-motion-speed", r.isMotionSpeed);
	obs_data_set_int(object.Get(), "text-motion-speed", r.motionSpeed);
	obs_data_set_bool(object.Get(), "is-motion-settings", r.isMotionSettings);
	put_object(settings, "textmotion.motion", object.Get(), mode);
}

void write_groups(obs_data_t *settings, const text_template_info &r, WriteMode mode)
{
	write_content(settings, r, mode);
	write_text(settings, r, mode);
	write_color(settings, r, mode);
	write_motion(settings, r, mode);
}

// The look a source starts with when no template list could be read: the
// default template's box with the module's own texts, so that a source added
// offline is seen and can be edited.
text_template_info builtin_record()
{
	text_template_info r;
	r.defaultText1 = QString::fromUtf8(obs_module_text("text.template.builtin.title"));
	r.defaultText2 = QString::fromUtf8(obs_module_text("text.template.builtin.subtitle"));
	r.textCount = 2;
	r.isFontSettings = r.isFont = r.isFontSize = r.isHAlign = r.isLetter = true;
	r.fontFamily = QStringLiteral("Open Sans");
	r.fontWeight = QStringLiteral("Bold");
	r.fontSize = 40;
	r.hAlign = 0;
	// No letter case is forced: to_json writes -1 as "none".
	r.letter = -1;
	r.isColorSettings = r.isTextColor = r.hasTextColorAlpha = true;
	r.textColor = text_template::color_of(QStringLiteral("#FFFFFF"));
	r.textColorAlpha = 100;
	// These, like the speed of 50 below, are the values record_of uses when an item leaves them
	// out.
	r.bkColorAlpha = 100;
	r.outlineSize = 1;
	r.isMotionSettings = r.isMotionSpeed = r.isRepeat = true;
	r.motionSpeed = 50;
	return r;
}

void get_defaults(obs_data_t *settings)
{
	text_template::load_text_templates();
	obs_data_set_default_int(settings, "textmotion.tab", 0);
	obs_data_set_default_int(settings, "textmotion.template.tab", 0);
	obs_data_set_default_bool(settings, "reroute_audio", false);
	if (!text_template::has_text_templates()) {
		write_groups(settings, builtin_record(), WriteMode::Defaults);
		return;
	}
	const int64_t id = text_template::default_text_template_id();
	obs_data_set_default_int(settings, "textmotion.template.list", id);
	// With no template of the default title the id is 0, and if nothing is filed under 0 an empty
	// record is written.
	const text_template_info record = text_template::find_text_template(id).value_or(text_template_info{});
	obs_data_set_default_string(settings, "templateName", record.title.toUtf8().constData());
	write_groups(settings, record, WriteMode::Defaults);
}

bool tab_changed(obs_properties_t *props, obs_property_t *, obs_data_t *settings)
{
	const int64_t tab = obs_data_get_int(settings, "textmotion.tab");
	static const char *const k_tab_pages[] = {"textmotion.template.tab", "textmotion.template.list",
						  "TextMotion.Text",         "textmotion.color",
						  "textmotion.motion",       "text.template.default.text"};
	// Hiding these pages first means a tab only has to show its own. The content field is not in
	// the list and stays visible in both.
	for (const char *name : k_tab_pages)
		obs_property_set_visible(obs_properties_get(props, name), false);
	if (tab == 0) {
		obs_property_set_visible(obs_properties_get(props, "textmotion.template.tab"), true);
		obs_property_set_visible(obs_properties_get(props, "textmotion.template.list"), true);
	} else if (tab == 1) {
		for (const char *name : {"TextMotion.Text", "textmotion.color", "textmotion.motion"})
			obs_property_set_visible(obs_properties_get(props, name), true);
		// This extra page is shown for one template, recognised by the title that template_chosen
		// or get_defaults stored.
		if (strcmp(obs_data_get_string(settings, "templateName"), "notice1") == 0)
			obs_property_set_visible(obs_properties_get(props, "text.template.default.text"), true);
	}
	return true;
}

void resize_for_template(TextTemplateSource *s, obs_data_t *child)
{
	OBSDataAutoRelease own = obs_source_get_settings(s->source);
	const int64_t id = obs_data_get_int(own, "textmotion.template.list");
	// Zeroed, so a failed query leaves 0 by 0, which counts as horizontal below.
	obs_video_info ovi = {};
	obs_get_video_info(&ovi);
	if (obs_data_get_int(own, "textmotion.template.tab") == 1) {
		const bool vertical = ovi.base_height > ovi.base_width;
		s->width = vertical ? 720 : 1920;
		s->height = vertical ? 1280 : 1080;
		obs_data_set_bool(own, "isVertical", vertical);
	} else {
		s->height = 210;
		// The default template spans the canvas width; others get 720, all at a height of 210.
		s->width = id == text_template::default_text_template_id() ? int64_t(ovi.base_width) : 720;
	}
	for (obs_data_t *target : {child, own.Get()}) {
		if (!target)
			continue;
		obs_data_set_int(target, "width", s->width);
		obs_data_set_int(target, "height", s->height);
	}
}

bool template_chosen(void *data, obs_properties_t *, obs_property_t *, obs_data_t *settings)
{
	text_template::load_text_templates();
	const int64_t id = obs_data_get_int(settings, "textmotion.template.list");
	auto *s = static_cast<TextTemplateSource *>(data);
	if (!s)
		return false;
	std::lock_guard lock(s->mutex);
	// Recording without writing keeps the user's edits: opening the properties reports the id that
	// is already chosen, and applying it again would reset the groups.
	if (id == s->lastTemplateId || s->propertiesBuilt) {
		s->lastTemplateId = id;
		s->propertiesBuilt = false;
		return true;
	}
	const std::optional<text_template_info> record = text_template::find_text_template(id);
	// lastTemplateId is left alone, so the same id is tried again once the catalogue has it.
	if (!record)
		return true;
	s->lastTemplateId = id;
	obs_data_set_string(settings, "templateName", record->title.toUtf8().constData());
	write_groups(settings, *record, WriteMode::Apply);
	// Without a page yet the source's own size is still written.
	OBSDataAutoRelease child = s->browserSource ? obs_source_get_settings(s->browserSource) : nullptr;
	// A new address is meant to load the page afresh, and its loaded notice then makes
	// source_notified send the new settings.
	if (child)
		obs_data_set_string(child, "url", page_url().toUtf8().constData());
	resize_for_template(s, child);
	if (child)
		obs_source_update(s->browserSource, child);
	return true;
}

obs_properties_t *get_properties(void *data)
{
	if (auto *s = static_cast<TextTemplateSource *>(data)) {
		std::lock_guard lock(s->mutex);
		s->propertiesBuilt = true;
	}
	obs_properties_t *props = obs_properties_create();
	vto_properties_tm_add_content(props, "textmotion.text.content", obs_module_text("textmotion.text.content"));
	obs_property_t *tab = vto_properties_tm_add_tab(props, "textmotion.tab");
	obs_property_set_modified_callback(tab, tab_changed);
	vto_properties_tm_add_template_tab(props, "textmotion.template.tab");
	obs_property_t *list = vto_properties_tm_add_template_list(props, "textmotion.template.list");
	obs_property_set_modified_callback2(list, template_chosen, data);
	// Font size in points, alpha in percent, and the motion's speed.
	vto_properties_tm_add_text(props, "TextMotion.Text", obs_module_text("TextMotion.Text"), 6, 72, 1);
	vto_properties_tm_add_color(props, "textmotion.color", obs_module_text("textmotion.color"), 0, 100, 1);
	vto_properties_tm_add_motion(props, "textmotion.motion", obs_module_text("textmotion.motion"), 1, 100, 1);
	vto_properties_tm_add_template_default_text(props, "text.template.default.text",
						    obs_module_text("text.template.default.text"));
	return props;
}

void video_render(void *data, gs_effect_t *effect)
{
	auto *s = static_cast<TextTemplateSource *>(data);
	// No texture exists until the first tick that finds a page with a size.
	if (!s->texture)
		return;
	gs_texture_t *texture = gs_texrender_get_texture(s->texture);
	if (!texture)
		return;
	const bool previous = gs_framebuffer_srgb_enabled();
	// On a target that is not plain sRGB the texture is sampled as sRGB and blended in linear
	// light; both settings must go together or colours shift.
	const bool linear = gs_get_color_space() != GS_CS_SRGB;
	gs_enable_framebuffer_srgb(linear);
	gs_blend_state_push();
	// The page's picture has its colour already multiplied by alpha, so it is added at full
	// weight; multiplying again would darken soft edges.
	gs_blend_function(GS_BLEND_ONE, GS_BLEND_INVSRCALPHA);
	gs_eparam_t *image = gs_effect_get_param_by_name(effect, "image");
	if (linear)
		gs_effect_set_texture_srgb(image, texture);
	else
		gs_effect_set_texture(image, texture);
	gs_draw_sprite(texture, 0, gs_texture_get_width(texture), gs_texture_get_height(texture));
	gs_blend_state_pop();
	gs_enable_framebuffer_srgb(previous);
}

} // namespace

void register_text_template_source()
{
	obs_source_info info = {};
	// Saved scenes refer to the source by this id, so changing it would orphan them.
	info.id = "velto_text_motion_source";
	info.type = OBS_SOURCE_TYPE_INPUT;
	// Without the custom draw flag libobs supplies the effect that video_render receives.
	info.output_flags = OBS_SOURCE_VIDEO;
	info.icon_type = k_icon_text_motion;
	info.get_name = [](void *) { return obs_module_text("text.template"); };
	info.create = create;
	info.destroy = destroy;
	info.get_width = [](void *data) { return uint32_t(static_cast<TextTemplateSource *>(data)->width); };
	info.get_height = [](void *data) { return uint32_t(static_cast<TextTemplateSource *>(data)->height); };
	info.get_defaults = get_defaults;
	info.get_properties = get_properties;
	info.update = [](void *data, obs_data_t *settings) {
		// Unforced, so settings that give the same JSON send nothing to the page.
		update_settings(static_cast<TextTemplateSource *>(data), settings, false);
	};
	info.activate = [](void *data) {
		if (obs_source_t *page = page_source(static_cast<TextTemplateSource *>(data)))
			obs_source_inc_active(page);
	};
	info.deactivate = [](void *data) {
		if (obs_source_t *page = page_source(static_cast<TextTemplateSource *>(data)))
			obs_source_dec_active(page);
	};
	info.video_tick = [](void *data, float) {
		auto *s = static_cast<TextTemplateSource *>(data);
		if (obs_source_t *page = page_source(s))
			render_browser(s, page);
	};
	info.video_render = video_render;

	vto_source_info_ext ext = {};
	ext.set_private_data = [](void *data, obs_data_t *priv) {
		auto *s = static_cast<TextTemplateSource *>(data);
		if (!s || !priv || strcmp(obs_data_get_string(priv, "method"), "default_properties") != 0)
			return;
		obs_source_t *page = page_source(s);
		if (!page)
			return;
		obs_data_t *child = obs_source_get_settings(page);
		obs_data_set_string(child, "url", page_url().toUtf8().constData());
		obs_data_release(child);
	};
	ext.request_state = [](void *data) {
		on_main_thread(static_cast<TextTemplateSource *>(data), [](TextTemplateSource *s) {
			// Forced, so the reply carries the state even when nothing has changed since the last
			// one.
			const QByteArray json = to_json_once(s, true).toUtf8();
			vto_source_update_extern_params_json(s->source, json.constData(), 1);
		});
	};
	ext.host_event = [](void *) {};
	ext.update_extern_params = [](void *data, calldata_t *params) {
		const char *text = calldata_string(params, "cjson");
		// Copied, because the call runs later on the main thread, when params may be gone.
		const QByteArray json(text ? text : "");
		const long long subCode = calldata_int(params, "sub_code");
		on_main_thread(static_cast<TextTemplateSource *>(data),
			       [json, subCode](TextTemplateSource *s) { update_extern_params(s, json, subCode); });
	};
	ext.dispatch_js_event = [](void *data, const char *event, const char *json) {
		if (obs_source_t *page = page_source(static_cast<TextTemplateSource *>(data)))
			vto_source_dispatch_cef_js(page, event, json);
	};
	register_vto_source_info(&info, &ext);
	obs_register_source(&info);
}
