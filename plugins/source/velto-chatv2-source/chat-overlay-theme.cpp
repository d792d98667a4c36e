/*
 * Turns chat theme JSON into obs_data settings. Two maps keyed by theme id, one for the loaded
 * list and one for the user's own themes, keep each theme's raw "properties" object; values are
 * converted when a theme is applied, not when it is loaded. Applying looks the id up, reads values
 * by path and writes them through a Writer into one nested object per section. An id resolves only
 * after its list has been handed in, and one mutex guards both maps and the first id.
 */
#include "chat-overlay-theme.h"

#include <libobs-vto/theme-fonts.h>

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

#include <mutex>

namespace {

std::mutex g_mutex;
QMap<int, QJsonObject> g_themes;
QMap<int, QJsonObject> g_custom;
// Id of the first valid theme in list order; 0 means none, which is why ids of 0 or less are
// refused.
int g_first = 0;

// Walks nested objects along a '/'-separated path. A missing key or a non-object on the way yields
// an undefined value instead of an error, so callers end up with false, an empty string or the
// fallback they pass to toInt().
QJsonValue at(const QJsonObject &root, const char *path)
{
	QJsonValue value = root;
	for (const QString &part : QString::fromLatin1(path).split(QLatin1Char('/')))
		value = value.toObject().value(part);
	return value;
}

// The page keeps colours as packed 0xAABBGGRR.
long long packed(const QJsonValue &value)
{
	// Alpha is fixed at 0xFF, so opacity has to travel in separate alpha settings. "#FF8000" has
	// red 0xFF, green 0x80 and blue 0x00 and becomes 0xFF0080FF. Missing or unreadable text
	// becomes opaque black.
	const QColor color(value.toString());
	if (!color.isValid())
		return 0xFF000000LL;
	return (0xFFLL << 24) | (static_cast<long long>(color.blue()) << 16) |
	       (static_cast<long long>(color.green()) << 8) | static_cast<long long>(color.red());
}

// Any name not matched here, including an empty one from a missing key, falls back to 0.
int motion_style(const QString &name)
{
	if (name == QLatin1String("random"))
		return 1;
	if (name == QLatin1String("wave"))
		return 2;
	return 0;
}

// Unlike motion_style(), an unknown or missing name gives -1, which keeps it distinct from
// "pastel" at 0.
int color_style(const QString &name)
{
	if (name == QLatin1String("bibid"))
		return 1;
	return name == QLatin1String("pastel") ? 0 : -1;
}

// Writes values either as user values or as defaults, chosen once at construction. It borrows the
// object and takes no reference, so the object must outlive the Writer's last call.
class Writer {
public:
	Writer(obs_data_t *object, bool defaults) : object(object), defaults(defaults) {}
	void flag(const char *key, const QJsonValue &value)
	{
		defaults ? obs_data_set_default_bool(object, key, value.toBool())
			 : obs_data_set_bool(object, key, value.toBool());
	}
	void number(const char *key, long long value)
	{
		defaults ? obs_data_set_default_int(object, key, value) : obs_data_set_int(object, key, value);
	}
	void text(const char *key, const QString &value)
	{
		// The named byte array keeps the UTF-8 buffer alive until the libobs call returns.
		const QByteArray utf8 = value.toUtf8();
		defaults ? obs_data_set_default_string(object, key, utf8.constData())
			 : obs_data_set_string(object, key, utf8.constData());
	}

private:
	obs_data_t *object;
	bool defaults;
};

// Attaches a finished section to settings and gives up the caller's reference. settings holds its
// own reference afterwards, so callers must not use the pointer again, and each obs_data_create()
// needs exactly one put().
void put(obs_data_t *settings, const char *name, obs_data_t *object, bool defaults)
{
	if (defaults)
		obs_data_set_default_obj(settings, name, object);
	else
		obs_data_set_obj(settings, name, object);
	obs_data_release(object);
}

} // namespace

bool load_chat_themes(const QByteArray &json)
{
	const QJsonArray list = QJsonDocument::fromJson(json).object().value("default_template").toArray();
	std::lock_guard lock(g_mutex);
	// The old list goes even when the new JSON is unreadable or empty: a failed load leaves no
	// listed themes and a first id of 0, while the user's themes stay.
	g_themes.clear();
	g_first = 0;
	for (const QJsonValue &value : list) {
		// An itemId that is missing or not a whole number reads as 0 and is skipped below.
		const int id = value.toObject().value("itemId").toInt();
		if (id <= 0)
			continue;
		// A repeated id replaces the earlier properties but leaves the first id alone.
		g_themes.insert(id, value.toObject().value("properties").toObject());
		// The map sorts by id, so list order has to be remembered here: ids 5 then 3 give 5, not
		// 3.
		if (!g_first)
			g_first = id;
	}
	return !g_themes.isEmpty();
}

int default_chat_theme()
{
	std::lock_guard lock(g_mutex);
	return g_first;
}

void set_custom_chat_themes(const QByteArray &json)
{
	// The new map is built before the lock is taken, so readers wait only for the swap. Unreadable
	// JSON gives an empty map and thereby clears the user's themes.
	QMap<int, QJsonObject> themes;
	for (const QJsonValue &value : QJsonDocument::fromJson(json).array()) {
		const int id = value.toObject().value("itemId").toInt();
		if (id > 0)
			themes.insert(id, value.toObject().value("properties").toObject());
	}
	std::lock_guard lock(g_mutex);
	g_custom = std::move(themes);
}

bool apply_chat_theme(obs_data_t *settings, int id, bool defaults)
{
	QJsonObject p;
	{
		// The theme is copied out so that the lock is not held during the libobs calls. A listed
		// theme wins over a user theme with the same id, and an unknown id returns before settings
		// is touched.
		std::lock_guard lock(g_mutex);
		if (g_themes.contains(id))
			p = g_themes.value(id);
		else if (g_custom.contains(id))
			p = g_custom.value(id);
		else
			return false;
	}
	const auto v = [&p](const char *path) { return at(p, path); };

	obs_data_t *display = obs_data_create();
	// Fields inside a section are written as plain values even when defaults is true; put()
	// decides whether the section as a whole becomes a value or a default. The same holds for the
	// sections below.
	Writer d(display, false);
	d.flag("isEnablePlatformType", v("chat_display_properties/platform_type/is_enable"));
	d.text("selectPlatformList", v("chat_display_properties/platform_type/platform_list").toString());
	d.flag("isEnablePlatformIconDisplay", v("chat_display_properties/platform_icon_display/is_enable"));
	d.flag("isCheckPlatformIcon", v("chat_display_properties/platform_icon_display/platform_icon/is_check"));
	d.flag("isEnablePlatformIcon", v("chat_display_properties/platform_icon_display/platform_icon/is_enable"));
	d.flag("isCheckLevelIcon", v("chat_display_properties/platform_icon_display/level_icon/is_check"));
	d.flag("isEnableLevelIcon", v("chat_display_properties/platform_icon_display/level_icon/is_enable"));
	d.flag("isCheckIdIcon", v("chat_display_properties/platform_icon_display/id_icon/is_check"));
	d.flag("isEnableIdIcon", v("chat_display_properties/platform_icon_display/id_icon/is_enable"));
	d.flag("isEnableChatDisplay", v("chat_display_properties/is_enable"));
	put(settings, "Chat.Display", display, defaults);

	obs_data_t *options = obs_data_create();
	Writer o(options, false);
	o.flag("isCheckChatWrap", v("chat_options_properties/chat_sort/chat_wrap/is_check"));
	o.flag("isEnableChatWrap", v("chat_options_properties/chat_sort/chat_wrap/is_enable"));
	o.flag("isCheckLeftChatAlign", v("chat_options_properties/chat_sort/chat_align/is_left"));
	o.flag("isEnableChatAlign", v("chat_options_properties/chat_sort/chat_align/is_enable"));
	// Not read from the theme: sorting is enabled for every theme.
	o.flag("isEnableChatSort", QJsonValue(true));
	o.flag("isCheckChatDisapperEffect", v("chat_options_properties/chat_disapper_effect/is_on"));
	o.flag("isEnableChatDisapperEffect", v("chat_options_properties/chat_disapper_effect/is_enable"));
	o.flag("isEnableChatBoxSize", v("chat_options_properties/chat_box_size/is_enable"));
	o.flag("isEnableChatOption", v("chat_options_properties/is_enable"));
	put(settings, "Chat.Options", options, defaults);

	obs_data_t *motion = obs_data_create();
	Writer m(motion, false);
	m.flag("isCheckChatMotion", v("chat_motion_properties/is_check"));
	m.flag("isEnableChatMotion", v("chat_motion_properties/is_enable"));
	m.number("chatMotionStyle", motion_style(v("chat_motion_properties/motion_style").toString()));
	put(settings, "Chat.Motion", motion, defaults);

	obs_data_t *font = obs_data_create();
	Writer f(font, false);
	const QString family = v("chat_font_properties/common_font/selected_font/family/en").toString();
	// The temporary UTF-8 buffer lives until the end of this statement, and fromUtf8() copies the
	// returned name.
	f.text("chatFontFamily", QString::fromUtf8(vto_theme_font_family(family.toUtf8().constData())));
	f.text("chatFontStyle", v("chat_font_properties/common_font/selected_font/style/en").toString());
	f.flag("isEnableChatCommonFont", v("chat_font_properties/common_font/is_enable"));
	// toInt() uses its fallback for a missing value and for a fractional one, so 14.5 also gives
	// 20.
	f.number("chatFontSize", v("chat_font_properties/font_size/size_pt").toInt(20));
	f.flag("isEnableChatFontSize", v("chat_font_properties/font_size/is_enable"));
	f.number("chatFontOutlineSize", v("chat_font_properties/font_outLine_color/outLine_size_pt").toInt());
	f.number("chatFontOutlineColor", packed(v("chat_font_properties/font_outLine_color/default_color_rgb_code")));
	f.flag("isEnableChatFontOutlineColor", v("chat_font_properties/font_outLine_color/is_color_enable"));
	f.flag("isEnableChatFontOutlineSize", v("chat_font_properties/font_outLine_color/is_size_enable"));
	f.flag("isEnableChatFont", v("chat_font_properties/is_enable"));
	put(settings, "Chat.Font", font, defaults);

	obs_data_t *text = obs_data_create();
	Writer t(text, false);
	t.flag("isCheckNickTextSingleColor", v("chat_text_color_properties/common_nick_text_color/is_single_color"));
	t.number("nickTextDefaultColor",
		 packed(v("chat_text_color_properties/common_nick_text_color/default_color_rgb_code")));
	t.flag("isEnableSingleNickTextColor", v("chat_text_color_properties/common_nick_text_color/is_single_enable"));
	t.flag("isEnableRadomNickTextColor", v("chat_text_color_properties/common_nick_text_color/is_radom_enable"));
	t.number("mgrNickTextColor",
		 packed(v("chat_text_color_properties/manager_nick_text_color/default_color_rgb_code")));
	t.flag("isEnableMgrNickTextColor", v("chat_text_color_properties/manager_nick_text_color/is_enable"));
	t.number("subcribeTextColor",
		 packed(v("chat_text_color_properties/subcribe_text_color/default_color_rgb_code")));
	t.flag("isEnableSubcribeTextColor", v("chat_text_color_properties/subcribe_text_color/is_enable"));
	t.number("messageTextColor", packed(v("chat_text_color_properties/message_text_color/default_color_rgb_code")));
	t.flag("isEnableMessageTextColor", v("chat_text_color_properties/message_text_color/is_enable"));
	t.flag("isEnableChatTextColor", v("chat_text_color_properties/is_enable"));
	put(settings, "Chat.Text.Color", text, defaults);

	obs_data_t *bk = obs_data_create();
	Writer b(bk, false);
	b.number("chatSingleBkColor",
		 packed(v("chat_background_color_properties/single_background_color/default_color_rgb_code")));
	b.number("chatSingleBkAlpha",
		 v("chat_background_color_properties/single_background_color/color_alpha").toInt());
	// Stores 1 for "bibid", 0 for "pastel" and -1 for anything else.
	b.number("chatSingleColorStyle",
		 color_style(v("chat_background_color_properties/single_background_color/color_style").toString()));
	b.flag("isCheckChatSingleBkColor", v("chat_background_color_properties/single_background_color/is_check"));
	b.flag("isEnableChatSingleBkColor", v("chat_background_color_properties/single_background_color/is_enable"));
	b.number("chatTotalBkColor",
		 packed(v("chat_background_color_properties/total_background_color/default_color_rgb_code")));
	b.number("chatTotalBkAlpha", v("chat_background_color_properties/total_background_color/color_alpha").toInt());
	b.flag("isCheckChatTotalBkColor", v("chat_background_color_properties/total_background_color/is_check"));
	b.flag("isEnableChatTotalBkColor", v("chat_background_color_properties/total_background_color/is_enable"));
	// A theme without this value gets 100, whereas the two background alphas above fall back to 0.
	b.number("chatWindowAlpha", v("chat_background_color_properties/chat_window_alpha").toInt(100));
	b.flag("isEnableChatBackgroundColor", v("chat_background_color_properties/is_enable"));
	put(settings, "Chat.Bk.Color", bk, defaults);

	// The box size sits directly in settings rather than in a section, so this Writer must honour
	// defaults itself.
	Writer top(settings, defaults);
	top.number("chatWidth", v("chat_options_properties/chat_box_size/width").toInt(330));
	top.number("chatHeight", v("chat_options_properties/chat_box_size/height").toInt(610));
	return true;
}
