/*
 * Builds the strings that style source rows: state values from visibility, selection and type, and
 * background rules from a colour choice. The choice is reduced to a style and a colour string,
 * which the sheet builder expands into three rules.
 */
#include "source-item-styles.hpp"

#include "source-icon-keys.hpp"

#include <cstring>

// A preset is passed around as its index in this list, so reordering the entries changes the
// colours of existing choices.
const QStringList itemColorPresets{
	QStringLiteral("rgba(158,55,55,55%)"),  QStringLiteral("rgba(158,158,55,55%)"),
	QStringLiteral("rgba(55,158,55,55%)"),  QStringLiteral("rgba(111,217,111,55%)"),
	QStringLiteral("rgba(55,158,158,55%)"), QStringLiteral("rgba(55,55,158,55%)"),
	QStringLiteral("rgba(55,55,55,55%)"),   QStringLiteral("rgba(99,103,111,55%)"),
};

QString source_row_state(bool visible, bool selected)
{
	return QString::fromLatin1(visible ? "visible." : "invisible.") +
	       QString::fromLatin1(selected ? "select" : "unselect");
}

QString source_name_status_value(bool visible, bool selected)
{
	return source_row_state(visible, selected);
}

// A visible, unselected scene gives "visible.unselect.scene", an image source
// "visible.valid.unselect.image". A null id takes the icon path.
QString source_icon_type_value(bool visible, bool selected, const char *sourceId, int iconType)
{
	const QString v = QString::fromLatin1(visible ? "visible" : "invisible");
	const QString s = QString::fromLatin1(selected ? "select" : "unselect");
	if (sourceId && std::strcmp(sourceId, "scene") == 0)
		return v + "." + s + ".scene";
	if (sourceId && std::strcmp(sourceId, "group") == 0)
		return v + "." + s + ".group";
	return v + ".valid." + s + "." + source_icon_key_for_type(iconType);
}

QString item_style_rule(const char *status, const QString &colour)
{
	return QString::asprintf("SourceTreeItem,SourceTreeItem[status=\"%s\"]{background-color: %s;}", status,
				 colour.toUtf8().constData());
}

QString item_color_style_sheet(int style, const QString &colour)
{
	QString chosen;
	if (style == int(ItemColorStyle::Custom) && !colour.isEmpty()) {
		chosen = colour;
	} else if (style == int(ItemColorStyle::Preset)) {
		bool ok = false;
		const int index = colour.toInt(&ok);
		// Text that is no number, or an index such as 8, leaves the colour empty and so ends in
		// the greys below.
		if (ok && index >= 0 && index < itemColorPresets.size())
			chosen = itemColorPresets[index];
	}
	if (chosen.isEmpty())
		return item_style_rule("normal", QStringLiteral("#272727")) +
		       item_style_rule("hover", QStringLiteral("#444444")) +
		       item_style_rule("pressed", QStringLiteral("#2d2d2d"));
	return item_style_rule("normal", chosen) + item_style_rule("hover", chosen) +
	       item_style_rule("pressed", chosen);
}

// Preset 1 takes the custom colour, and 2 to 9 become indexes 0 to 7: preset 5 gives "3", the
// fourth colour. Zero and negative numbers choose the default.
void item_color_choice(int preset, const QString &customColour, int &style, QString &colour)
{
	if (preset == 1) {
		style = int(ItemColorStyle::Custom);
		colour = customColour;
	} else if (preset > 1) {
		style = int(ItemColorStyle::Preset);
		colour = QString::number(preset - 2);
	} else {
		style = int(ItemColorStyle::Default);
		colour.clear();
	}
}
