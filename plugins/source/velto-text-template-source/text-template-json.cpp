/*
 * Reads a source's settings into a flat record of texts and numbers and writes that record as JSON
 * for the page. read_fields does the conversions, such as colour integers to hex text and the
 * speed to a rate; to_json then names the choices and escapes line feeds. Settings objects that
 * are missing read as zero, false or empty text, so both steps run on incomplete settings.
 */
#include "text-template-json.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdlib>

namespace text_template {
namespace {

// Lets go of the reference that obs_data_get_obj hands out; libobs accepts null here.
struct DataRelease {
	obs_data_t *data;
	~DataRelease() { obs_data_release(data); }
};

QString line_feeds_escaped(QString text)
{
	// The JSON writer escapes the added backslash once more, so the page still finds backslash and
	// "n" after parsing.
	return text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

} // namespace

QString hex_color(int64_t color)
{
	const auto c = uint32_t(color);
	return QStringLiteral("#%1%2%3")
		.arg(c & 0xFF, 2, 16, QLatin1Char('0'))
		.arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
		.arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

QString alpha_digits(int64_t percent)
{
	// The fraction is cut, not rounded: 50 gives 127.5 and so 127.
	const auto value = int64_t(double(percent) * 0.01 * 255);
	return QString::asprintf("%02x", unsigned(value));
}

void read_fields(obs_data_t *settings, text_motion_fields &f)
{
	f.isVertical = obs_data_get_bool(settings, "isVertical");
	DataRelease text{obs_data_get_obj(settings, "TextMotion.Text")};
	DataRelease content{obs_data_get_obj(settings, "textmotion.text.content")};
	DataRelease color{obs_data_get_obj(settings, "textmotion.color")};
	DataRelease motion{obs_data_get_obj(settings, "textmotion.motion")};

	f.fontColor = hex_color(obs_data_get_int(color.data, "text-color")) +
		      alpha_digits(obs_data_get_int(color.data, "text-color-alpha"));
	f.fontFamily = QString::fromUtf8(obs_data_get_string(text.data, "font-family"));
	f.fontStyle = QString::fromUtf8(obs_data_get_string(text.data, "font-weight"));
	f.fontSize = QStringLiteral("%1pt").arg(obs_data_get_int(text.data, "font-size"));
	f.background = obs_data_get_bool(color.data, "is-bk-color-on")
			       ? hex_color(obs_data_get_int(color.data, "bk-color")) +
					 alpha_digits(obs_data_get_int(color.data, "bk-color-alpha"))
			       : QString();
	if (obs_data_get_bool(color.data, "is-outline-color-on")) {
		f.textLineColor = hex_color(obs_data_get_int(color.data, "outline-color"));
		f.textLineSize = QString::number(obs_data_get_int(color.data, "outline-color-line"));
	} else {
		f.textLineColor.clear();
		f.textLineSize.clear();
	}
	f.content = QString::fromUtf8(obs_data_get_string(content.data, "text-content-1"));
	f.subContent = QString::fromUtf8(obs_data_get_string(content.data, "text-content-2"));
	f.align = obs_data_get_int(text.data, "h-aligin");
	f.textTransform = obs_data_get_int(text.data, "letter");
	// Turns the repeat setting round: 1 (repeat) gives 0 and 0 gives 1.
	f.isOnce = std::llabs(obs_data_get_int(motion.data, "text-motion") - 1);
	const int64_t speed = obs_data_get_int(motion.data, "text-motion-speed");
	// The factor doubles above 50: 50 gives 1.0, 51 gives 2.04 and 100 gives 4.0.
	f.animateRate = speed <= 50 ? double(speed) * 0.02 : double(speed) * 0.04;
}

QString to_json(const text_motion_fields &f)
{
	static const char *const aligns[] = {"left", "center", "right"};
	// The range check keeps -1, the code for an unknown alignment, out of the array; it becomes an
	// empty text.
	const QString align = f.align >= 0 && f.align <= 2 ? QString::fromLatin1(aligns[f.align]) : QString();
	const QString transform = f.textTransform == 0   ? QStringLiteral("uppercase")
				  : f.textTransform == 1 ? QStringLiteral("lowercase")
							 : QStringLiteral("none");
	const QJsonObject json{
		{"isVertical", f.isVertical},
		{"type", f.type},
		{"isOnce", qint64(f.isOnce)},
		{"animateRate", f.animateRate},
		{"align", align},
		{"textTransform", transform},
		{"fontColor", f.fontColor},
		{"background", f.background},
		{"fontFamily", f.fontFamily},
		{"fontStyle", f.fontStyle},
		{"fontSize", f.fontSize},
		{"textLineColor", f.textLineColor},
		{"textLineSize", f.textLineSize},
		{"content", line_feeds_escaped(f.content)},
		{"subContent", line_feeds_escaped(f.subContent)},
	};
	return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

} // namespace text_template
