/*
 * Turns the resource library's text template items into plain records and serves them by id from
 * one map. A load gathers the items of the groups, compares their attributes with those of the
 * last read, and only on a difference empties the map and fills it again through record_of. The
 * small JSON readers give an empty or zero value for what is missing, so an incomplete item still
 * yields a record. One mutex guards the map and the remembered default id and entries, and lookups
 * hand out copies.
 */
#include "text-template-catalogue.h"

#include <libassetkit/assetkit.h>
#include <libbasekit/basekit.h>

#include <QColor>
#include <QJsonArray>

#include <map>
#include <mutex>

namespace text_template {
namespace {

// Reached from the UI thread and the video thread.
std::recursive_mutex g_mutex;
std::map<int64_t, text_template_info> g_catalogue;
int64_t g_default_id = 0;
// The library's entries the catalogue was last read from: a list the library
// replaced (the downloaded one after the built-in copy) is read again.
QList<QJsonObject> g_library_entries;

QJsonObject object(const QJsonObject &parent, const char *key)
{
	// A missing key or a value of another type gives an empty object, so nested lookups can be
	// chained without checks.
	return parent.value(QLatin1String(key)).toObject();
}

QString text(const QJsonObject &parent, const char *key)
{
	return parent.value(QLatin1String(key)).toVariant().toString();
}

bool flag(const QJsonObject &parent, const char *key)
{
	// Through a variant the texts "true" and "1" count as set too, while "false", "0" and an empty
	// text do not.
	return parent.value(QLatin1String(key)).toVariant().toBool();
}

int64_t number(const QJsonObject &parent, const char *key, int64_t absent = 0)
{
	const QJsonValue value = parent.value(QLatin1String(key));
	// The fallback is for a missing or null value only; a text that is no number gives 0.
	if (value.isNull() || value.isUndefined())
		return absent;
	return value.toVariant().toLongLong();
}

} // namespace

int64_t alignment_code(const QString &text)
{
	const QString lower = text.toLower();
	if (lower == QLatin1String("left"))
		return 0;
	if (lower == QLatin1String("center"))
		return 1;
	if (lower == QLatin1String("right"))
		return 2;
	return -1;
}

int64_t letter_code(const QString &text)
{
	const QString lower = text.toLower();
	if (lower == QLatin1String("up"))
		return 0;
	if (lower == QLatin1String("down"))
		return 1;
	return -1;
}

uint32_t color_of(const QString &text)
{
	const QString trimmed = text.trimmed();
	if (trimmed.isEmpty() || trimmed == QLatin1String("#000000"))
		return 0;
	const QColor color = QColor::fromString(trimmed);
	if (!color.isValid())
		return 0xFF000000u;
	// Red goes in the lowest byte: "#FF8000" becomes 0xFF0080FF, with alpha 0xFF on top because
	// the text names none.
	return uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16 |
	       uint32_t(color.alpha()) << 24;
}

QString color_list_of(const QJsonValue &list)
{
	QStringList numbers;
	for (const QJsonValue &entry : list.toArray()) {
		// An entry that is not a string reads as empty and is skipped, so ["#FFFFFF", " ",
		// "#000000"] gives "4294967295,0".
		const QString trimmed = entry.toString().trimmed();
		if (!trimmed.isEmpty())
			numbers.append(QString::number(color_of(trimmed)));
	}
	return numbers.join(QLatin1Char(','));
}

int64_t template_id_of(const QString &itemId)
{
	if (!itemId.contains(QLatin1Char('_')))
		return 0;
	bool ok = false;
	const int64_t id = itemId.split(QLatin1Char('_')).last().toLongLong(&ok, 10);
	return ok ? id : 0;
}

text_template_info record_of(const QJsonObject &props, const QString &title, const QString &language)
{
	const QByteArray lang = language.toUtf8();
	text_template_info r;
	r.title = title;
	const QJsonObject texts = object(props, "diaplayDefaultText");
	r.defaultText1 = text(object(texts, "defaultText1"), lang.constData());
	r.defaultText2 = text(object(texts, "defaultText2"), lang.constData());
	// The count follows the chosen language: a second text that is missing in it leaves 1.
	r.textCount = r.defaultText2.isEmpty() ? 1 : 2;

	const QJsonObject character = object(props, "characterProperties");
	const QJsonObject font = object(character, "font");
	const QJsonObject size = object(character, "fontSize");
	const QJsonObject align = object(character, "horizontalAlignment");
	const QJsonObject upCase = object(character, "upCase");
	r.isFontSettings = flag(character, "isDisplay");
	r.isFont = flag(font, "isDisplay");
	r.isFontSize = flag(size, "isDisplay");
	r.fontFamily = text(object(font, "family"), lang.constData()).simplified();
	r.fontWeight = text(object(font, "style"), lang.constData()).simplified();
	r.fontSize = number(size, "defaultSizePt");
	r.isBoxSize = flag(object(character, "boxSize"), "isDisplay");
	r.isHAlign = flag(align, "isDisplay");
	r.isLetter = flag(upCase, "isDisplay");
	r.hAlign = alignment_code(text(align, "alignmentStyle"));
	r.letter = letter_code(text(upCase, "style"));

	const QJsonObject colors = object(props, "colorProperties");
	const QJsonObject textColor = object(colors, "textColor");
	const QJsonObject background = object(colors, "BackgroudColor");
	const QJsonObject outline = object(colors, "outLineColor");
	r.isColorSettings = flag(colors, "isDisplay");
	r.isTextColor = flag(textColor, "isDisplay");
	r.textColor = color_of(text(textColor, "defaultColorRGBCode"));
	r.textColorList = color_list_of(textColor.value(QLatin1String("defaultColorRGBCodeList")));
	r.hasTextColorAlpha = flag(textColor, "hasColorAplha");
	r.textColorAlpha = number(textColor, "colorAlpha");
	r.isBkColorOn = flag(background, "isCheck");
	r.isBkColor = flag(background, "isDisplay");
	r.bkColor = color_of(text(background, "defaultColorRGBCode"));
	r.bkColorList = color_list_of(background.value(QLatin1String("defaultColorRGBCodeList")));
	r.hasBkColorAlpha = flag(background, "hasColorAplha");
	r.bkColorAlpha = number(background, "colorAlpha", 100);
	r.isOutlineColorOn = flag(outline, "isCheck");
	r.isOutlineColor = flag(outline, "isDisplay");
	r.outlineColor = color_of(text(outline, "defaultColorRGBCode"));
	r.outlineSize = number(outline, "outLineSizePt", 1);

	const QJsonObject motion = object(props, "motionProperties");
	r.isMotionSettings = flag(motion, "isDisplay");
	r.isRepeat = flag(motion, "isRepeat");
	// Speed has no display flag of its own here and follows that of the motion group.
	r.isMotionSpeed = r.isMotionSettings;
	r.motionSpeed = number(motion, "defaultmotionSpeed", 50);
	return r;
}

void load_text_templates_from(const QList<vto::rsm::Item> &items, const QString &language)
{
	std::lock_guard lock(g_mutex);
	// A filled catalogue is left as it is, so a caller who wants new content must clear it first.
	if (!g_catalogue.empty())
		return;
	for (const vto::rsm::Item &item : items) {
		const text_template_info record = record_of(item.attr(QStringLiteral("properties")).toObject(),
							    item.attrText(QStringLiteral("title")), language);
		// Of two items with the same id the later one wins, and items whose itemId has no number
		// share key 0.
		g_catalogue[template_id_of(item.attrText(QStringLiteral("itemId")))] = record;
	}
}

void load_text_templates()
{
	// Held through the nested load_text_templates_from, which locks again; this needs the mutex to
	// be recursive.
	std::lock_guard lock(g_mutex);
	const QString language =
		vto_velto_get_locale() == QLatin1String("ko-KR") ? QStringLiteral("ko") : QStringLiteral("en");
	QList<vto::rsm::Item> items;
	QList<QJsonObject> entries;
	for (const vto::rsm::Group &group :
	     vto::rsm::getResourceManager()->getGroups(QStringLiteral("textTemplatePC"))) {
		items.append(group.items);
		for (const vto::rsm::Item &item : group.items)
			entries.append(item.attrs);
	}
	// Comparing the raw attributes keeps repeated calls cheap: no record is rebuilt while the list
	// stays the same.
	if (entries == g_library_entries)
		return;
	g_library_entries = entries;
	// Without this load_text_templates_from would return at once. The default id goes too, as it
	// may name a template that is no longer listed.
	g_catalogue.clear();
	g_default_id = 0;
	load_text_templates_from(items, language);
}

bool has_text_templates()
{
	std::lock_guard lock(g_mutex);
	return !g_catalogue.empty();
}

std::optional<text_template_info> find_text_template(int64_t id)
{
	std::lock_guard lock(g_mutex);
	const auto it = g_catalogue.find(id);
	if (it == g_catalogue.end())
		return std::nullopt;
	return it->second;
}

int64_t default_text_template_id()
{
	std::lock_guard lock(g_mutex);
	if (g_default_id != 0)
		return g_default_id;
	// The map runs in ascending id order, so the first match is the lowest. A failed search leaves
	// 0, and the next call searches again.
	for (const auto &[id, record] : g_catalogue) {
		if (record.title == QLatin1String("AflowingTitle")) {
			g_default_id = id;
			break;
		}
	}
	return g_default_id;
}

void reset_text_templates()
{
	std::lock_guard lock(g_mutex);
	g_catalogue.clear();
	g_default_id = 0;
	// Forgetting the entries makes the next load read the list again even if the library has not
	// changed.
	g_library_entries.clear();
}

} // namespace text_template
