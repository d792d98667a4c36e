#pragma once
// What the page of a text-motion source receives: the source's settings
// made into one flat JSON object.

#include <QString>

#include <obs.h>

#include <cstdint>

struct text_motion_fields {
	bool isVertical = false;
	QString type;
	int64_t isOnce = 0;
	double animateRate = 0;
	int64_t align = -1;
	int64_t textTransform = -1;
	QString fontColor;
	QString fontFamily;
	QString fontStyle;
	QString fontSize;
	QString background;
	QString textLineColor;
	QString textLineSize;
	QString content;
	QString subContent;
};

namespace text_template {

// "#rrggbb" of a colour integer 0xAABBGGRR (its top byte left out).
QString hex_color(int64_t color);
// Two hex digits of a percentage (100 "ff", 50 "7f").
QString alpha_digits(int64_t percent);
// The fields of settings; type is left to the caller (the template's title).
void read_fields(obs_data_t *settings, text_motion_fields &fields);
// Compact, members sorted; line feeds in the texts as backslash and "n".
QString to_json(const text_motion_fields &fields);

} // namespace text_template
