// The icon keys and style values the source rows are drawn with.

#include "source-icon-keys.hpp"
#include "source-item-styles.hpp"

#include <gtest/gtest.h>

namespace {

TEST(SourceIconKeys, BothTablesAndTheirFallbacks)
{
	// Both tables are checked at their edges: 14 is the last known key of the first, and 15 and -1
	// fall back to plugin. The second gives keys from 950992897 to 950992916, with the neighbour
	// on either side falling back as well.
	const std::pair<int, const char *> cases[] = {
		{0, "plugin"},
		{1, "image"},
		{2, "color"},
		{3, "slideshow"},
		{4, "audioinput"},
		{5, "audiooutput"},
		{6, "monitor"},
		{7, "window"},
		{8, "game"},
		{9, "camera"},
		{10, "text"},
		{11, "media"},
		{12, "browser"},
		{13, "plugin"},
		{14, "appAudio"},
		{15, "plugin"},
		{-1, "plugin"},
		{950992896, "plugin"},
		{950992897, "bgm"},
		{950992898, "ndi"},
		{950992899, "textmotion"},
		{950992900, "chat"},
		{950992901, "monitor"},
		{950992902, "giphy"},
		{950992903, "audiov"},
		{950992904, "virtualbackground"},
		{950992905, "veltoMobile"},
		{950992906, "veltoSticker"},
		{950992907, "timer"},
		{950992908, "obscamera"},
		{950992909, "appAudio"},
		{950992910, "viewercount"},
		{950992911, "decklinkinput"},
		{950992912, "veltolens"},
		{950992913, "spout2"},
		{950992914, "chat"},
		{950992915, "zibbosponsor"},
		{950992916, "capturecard"},
		{950992917, "plugin"},
		{2147483647, "plugin"},
	};
	for (const auto &[type, key] : cases)
		EXPECT_EQ(source_icon_key_for_type(type), QString::fromLatin1(key)) << type;
	// The second table does not look into the first one: 5 is audiooutput in the joint lookup
	// above but only the fallback here.
	EXPECT_EQ(extended_icon_key_for_type(5), "plugin");
	EXPECT_EQ(extended_icon_key_for_type(950992916), "capturecard");
}

TEST(SourceItemStyles, TypeAndStatusValues)
{
	struct Case {
		bool visible;
		bool selected;
		const char *id;
		int iconType;
		const char *type;
	};
	// The id is looked at before the icon type. A group or scene ends in its own word and has no
	// valid part, so group with icon type 0 gives visible.unselect.group and not a plugin key.
	const Case cases[] = {
		{true, false, "image_source", 1, "visible.valid.unselect.image"},
		{false, true, "image_source", 1, "invisible.valid.select.image"},
		{true, false, "group", 0, "visible.unselect.group"},
		{false, true, "group", 0, "invisible.select.group"},
		{true, true, "scene", 0, "visible.select.scene"},
		{true, false, "some_plugin", 13, "visible.valid.unselect.plugin"},
		{false, false, "bgm_source", 950992897, "invisible.valid.unselect.bgm"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(source_icon_type_value(c.visible, c.selected, c.id, c.iconType), QString::fromLatin1(c.type))
			<< c.type;

	EXPECT_EQ(source_name_status_value(true, false), "visible.unselect");
	EXPECT_EQ(source_name_status_value(true, true), "visible.select");
	EXPECT_EQ(source_name_status_value(false, false), "invisible.unselect");
	EXPECT_EQ(source_name_status_value(false, true), "invisible.select");
}

// Builds the expected sheet, which is compared as text, so spacing and order have to match
// exactly. The three colours are filled in by one call.
QString rules(const char *normal, const char *hover, const char *pressed)
{
	return QStringLiteral("SourceTreeItem,SourceTreeItem[status=\"normal\"]{background-color: %1;}"
			      "SourceTreeItem,SourceTreeItem[status=\"hover\"]{background-color: %2;}"
			      "SourceTreeItem,SourceTreeItem[status=\"pressed\"]{background-color: %3;}")
		.arg(normal, hover, pressed);
}

TEST(SourceItemStyles, ColourChoiceGivesTheRowBackground)
{
	const QString defaults = rules("#272727", "#444444", "#2d2d2d");
	struct Case {
		int preset;
		const char *custom;
		QString sheet;
	};
	// Preset 1 takes the custom colour, or the defaults when there is none. Presets 2 to 9 are the
	// fixed colours, tested at both ends, and numbers outside, such as 10 and -3, give the
	// defaults. A chosen colour is used for all three states, so hovering does not change it.
	const Case cases[] = {
		{0, "", defaults},
		{1, "#12ab34", rules("#12ab34", "#12ab34", "#12ab34")},
		{1, "", defaults},
		{2, "", rules("rgba(158,55,55,55%)", "rgba(158,55,55,55%)", "rgba(158,55,55,55%)")},
		{9, "", rules("rgba(99,103,111,55%)", "rgba(99,103,111,55%)", "rgba(99,103,111,55%)")},
		{10, "", defaults},
		{-3, "", defaults},
	};
	for (const Case &c : cases) {
		int style = -1;
		QString colour;
		item_color_choice(c.preset, QString::fromLatin1(c.custom), style, colour);
		EXPECT_EQ(item_color_style_sheet(style, colour), c.sheet) << "color-preset " << c.preset;
	}
	// The eight entries match presets 2 to 9.
	EXPECT_EQ(itemColorPresets.size(), 8);
}

} // namespace
