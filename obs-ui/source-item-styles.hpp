#pragma once
// The values the source rows put on their dynamic properties, and the row
// background built from an item's colour choice. The "VTOSource" sheet turns
// them into pictures and colours.

#include <QString>
#include <QStringList>

// V "." S "." for the row's visible and selected state.
QString source_row_state(bool visible, bool selected);
// The icon label's "type": scenes and groups carry no "valid" part.
QString source_icon_type_value(bool visible, bool selected, const char *sourceId, int iconType);
// The name label's "status".
QString source_name_status_value(bool visible, bool selected);

// The eight preset colours, in index order.
extern const QStringList itemColorPresets;

// 0 none, 1 preset (colour carries the index), 2 custom colour string.
enum class ItemColorStyle { Default = 0, Preset = 1, Custom = 2 };
// One rule of the row's background for a status.
QString item_style_rule(const char *status, const QString &colour);
// The three rules (normal, hover, pressed); anything unusable gives the
// default greys.
QString item_color_style_sheet(int style, const QString &colour);
// The style and colour that an item's "color-preset" and "color" choose.
void item_color_choice(int preset, const QString &customColour, int &style, QString &colour);
