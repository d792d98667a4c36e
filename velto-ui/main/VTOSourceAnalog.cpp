/*
 * Builds a usage report from a source's settings before and after its properties dialog. The
 * source id picks a list of rules, each naming a value by path, the field it is reported under and
 * an optional converter; ids without rules send nothing. Values are read from nested settings
 * objects and compared raw, and one difference is enough to send the report with the fields of all
 * the rules. Chat sources can add their motion style, which by itself also triggers the report.
 */
#include "VTOSourceAnalog.h"

#include "log/action-log.hpp"
#include "log/log-wrappers.hpp"
#include "virtual-template/VTOChatMotionStyle.h"

#include <host-api/analog.h>

#include <obs.hpp>

#include <QJsonValue>

#include <cmath>

namespace {

constexpr const char *k_analog_module = "SourceAnalog";
constexpr uint32_t k_chat_icon_type = 0x38AF0012;

// Picks the n-th name; an n outside the list gives an empty string, so an unknown number is still
// reported, without a name.
QVariant name_from(const QVariant &value, std::initializer_list<const char *> names, int n)
{
	(void)value;
	if (n < 0 || n >= int(names.size()))
		return QString();
	return QString::fromLatin1(*(names.begin() + n));
}

QVariant chat_template_name(const QVariant &value)
{
	// Only the last decimal digit picks the name: 13 gives 3, "Neon", while 7 is past the list and
	// gives an empty name.
	const int n = value.toInt();
	// C++'s remainder keeps the sign: negative numbers name nothing.
	return name_from(value, {"Text", "Box", "Bubble", "Neon", "Dynamic"}, n % 10);
}

QVariant timer_template_name(const QVariant &value)
{
	// A key with neither a value nor a default reads as 0 and so is reported as "basic"; 4 gives
	// "tech".
	return name_from(value, {"basic", "round", "flip", "message", "tech", "second"}, value.toInt());
}

QVariant timer_type_name(const QVariant &value)
{
	return name_from(value, {"clock", "liveTimer", "flip", "countDown", "countUp"}, value.toInt());
}

} // namespace

const std::map<QString, std::vector<SourceAnalogRule>> &source_analog_rules()
{
	// Only "/" separates path levels; dots belong to the key, so "Chat.Font/chatFontFamily" is the
	// key chatFontFamily inside the object "Chat.Font". The order of the names in the converters
	// must match the numbers stored by the sources. The table is built on the first call and lives
	// until exit, so the returned reference stays valid.
	static const std::map<QString, std::vector<SourceAnalogRule>> rules{
		{QStringLiteral("velto_chatv2_source"),
		 {{2, QStringLiteral("Chat.Template.List"), QStringLiteral("templateName"), chat_template_name},
		  {1, QStringLiteral("Chat.Font/chatFontFamily"), QStringLiteral("fontFamily"), nullptr}}},
		{QStringLiteral("velto_text_motion_source"),
		 {{1, QStringLiteral("templateName"), QString(), nullptr},
		  {1, QStringLiteral("TextMotion.Text/font-family"), QStringLiteral("fontFamily"), nullptr}}},
		{QStringLiteral("velto_timer_source"),
		 {{2, QStringLiteral("template_list"), QStringLiteral("templateName"), timer_template_name},
		  {2, QStringLiteral("timer_type"), QStringLiteral("clockType"), timer_type_name},
		  // The source's own key, spelled so.
		  {1, QStringLiteral("font_famliy/font-family"), QStringLiteral("fontFamily"), nullptr}}},
	};
	return rules;
}

QVariant read_setting_value(obs_data_t *settings, const QString &key, int kind)
{
	const QByteArray name = key.toUtf8();
	switch (kind) {
	case 1:
		// The text is copied, so the result doesn't depend on the settings object staying alive.
		return QString::fromUtf8(obs_data_get_string(settings, name.constData()));
	case 2:
		return qlonglong(obs_data_get_int(settings, name.constData()));
	case 3:
		return obs_data_get_bool(settings, name.constData());
	case 4:
		return obs_data_get_double(settings, name.constData());
	default:
		// An unknown kind gives an invalid QVariant, which setting_values_equal in turn never
		// counts as a change.
		return QVariant();
	}
}

QVariant read_setting_by_path(obs_data_t *settings, const QStringList &parts, int kind, bool logIfMissing, int index)
{
	// Each call goes one level down, and the last part is read as the value. A missing object on
	// the way ends in the log and an invalid QVariant, but a missing last key doesn't: libobs then
	// returns its default, or an empty or zero value.
	if (!parts.isEmpty() && index < parts.size()) {
		if (index == parts.size() - 1)
			return read_setting_value(settings, parts[index], kind);
		// obs_data_get_obj adds a reference; the holder drops it only after the deeper call has
		// read its value.
		OBSDataAutoRelease object = obs_data_get_obj(settings, parts[index].toUtf8().constData());
		if (object)
			return read_setting_by_path(object, parts, kind, logIfMissing, index + 1);
	}
	if (logIfMissing)
		log_error(false, k_analog_module, __FILE__, __LINE__, "cannot find value,please check key, key = %s",
			  parts.join(QLatin1Char('/')).toUtf8().constData());
	return QVariant();
}

bool setting_values_equal(const QVariant &a, const QVariant &b, int kind)
{
	switch (kind) {
	case 1:
		// An invalid value converts to an empty string, so a missing old text equals an empty new
		// one.
		return a.toString() == b.toString();
	case 2:
		return a.toInt() == b.toInt();
	case 3:
		return a.toBool() == b.toBool();
	case 4:
		// Absorbs rounding noise: 0.1 + 0.2 against 0.3 counts as equal, 0.5 against 0.500001 does
		// not.
		return std::fabs(a.toDouble() - b.toDouble()) < 1e-9;
	default:
		return true;
	}
}

std::optional<QJsonObject> chat_motion_analog_detail(const char *sourceId, obs_data_t *oldSettings,
						     obs_data_t *newSettings)
{
	if (!sourceId || uint32_t(obs_source_get_icon_type(sourceId)) != k_chat_icon_type)
		return std::nullopt;
	const QStringList checkedPath{QStringLiteral("Chat.Motion"), QStringLiteral("isCheckChatMotion")};
	const QStringList stylePath{QStringLiteral("Chat.Motion"), QStringLiteral("chatMotionStyle")};
	// Motion that is off in the new settings is not reported, even if it has just been switched
	// off.
	if (!read_setting_by_path(newSettings, checkedPath, 3, true).toBool())
		return std::nullopt;
	const QVariant oldStyle = read_setting_by_path(oldSettings, stylePath, 2, false);
	const bool oldChecked = read_setting_by_path(oldSettings, checkedPath, 3, false).toBool();
	const int newStyle = read_setting_by_path(newSettings, stylePath, 2, true).toInt();
	// Switching motion on counts even with the same style: off with style 2 to on with style 2 is
	// reported.
	if (oldStyle.toInt() != newStyle || !oldChecked)
		return QJsonObject{{QStringLiteral("motionStyle"), chat_motion_style_name(newStyle)}};
	return std::nullopt;
}

void send_source_settings_analog(const char *sourceId, obs_data_t *oldSettings, obs_data_t *newSettings)
{
	// Held for the call, as the caller may let its own go.
	const OBSData oldHeld(oldSettings);
	const OBSData newHeld(newSettings);
	if (!sourceId)
		return;
	const auto &rules = source_analog_rules();
	const auto it = rules.find(QString::fromUtf8(sourceId));
	if (it == rules.end())
		return;
	const std::optional<QJsonObject> motion = chat_motion_analog_detail(sourceId, oldSettings, newSettings);
	QJsonObject detail = motion.value_or(QJsonObject());
	bool changed = motion.has_value();
	for (const SourceAnalogRule &rule : it->second) {
		// Keeping empty parts means the list has at least one entry, which parts.last() below
		// relies on.
		const QStringList parts = rule.path.split(QLatin1Char('/'), Qt::KeepEmptyParts);
		// The raw value is kept for the comparison, as converting can hide a change: chat
		// templates 3 and 13 are both "Neon" but still count as different.
		const QVariant newValue = read_setting_by_path(newSettings, parts, rule.kind, true);
		const QVariant reported = rule.converter ? rule.converter(newValue) : newValue;
		detail[rule.key.isEmpty() ? parts.last() : rule.key] = QJsonValue::fromVariant(reported);
		const QVariant oldValue = read_setting_by_path(oldSettings, parts, rule.kind, false);
		if (!setting_values_equal(oldValue, newValue, rule.kind))
			changed = true;
	}
	// The details were gathered for unchanged values too, so a change of font alone also reports
	// the current template.
	if (!changed)
		return;
	vto_send_analog(ANALOG_SOURCE, QVariantMap{{QStringLiteral("sourceType"), source_icon_type_name(sourceId)},
						   {QStringLiteral("detail"), detail}});
}
