// Which installed source types the add-source dialog lists, and where.

#include "add-source-fixture.hpp"

#include "main/source-type-table.hpp"

#include <gtest/gtest.h>

#include <obs.h>

namespace {

using addsource_test::EngineWithModules;

const QStringList k_windows_only{
	"dshow_input",  "wasapi_input_capture", "wasapi_output_capture", "wasapi_process_output_capture",
	"game_capture", "monitor_capture",      "window_capture",        "spout_capture",
	"text_gdiplus", "screen_capture",       "audio_capture",
};

const SourceTypeEntry *table_row(const QString &id)
{
	for (const auto &group : source_type_groups())
		for (const auto &entry : group)
			if (entry.id == id)
				return &entry;
	return nullptr;
}

class SourceTypeTable : public EngineWithModules {};

TEST_F(SourceTypeTable, DebianModulesFillTheLinuxRowsAndTheRestGoesToOthers)
{
	SourceTypeFlags extra{{"xshm_input", false}, {"velto_region_source", false}};
	QList<QStringList> groups;
	QStringList others;
	get_grouped_source_types(groups, others, extra);

	// No studio plug-in is installed: its group is dropped, not left empty.
	ASSERT_EQ(groups.size(), 1);
	EXPECT_EQ(groups[0], addsource_test::debianGeneralTypes());
	// Modules that register their types on any machine.
	for (const char *id : {"v4l2_input", "pulse_input_capture", "pulse_output_capture", "ffmpeg_source",
			       "image_source", "color_source", "text_ft2_source"})
		EXPECT_TRUE(groups[0].contains(id)) << id;

	// The screen capture is listed apart, and its row stays off.
	EXPECT_EQ(extra, (SourceTypeFlags{{"xshm_input", true}, {"velto_region_source", false}}));
	ASSERT_NE(table_row("xshm_input"), nullptr);
	EXPECT_FALSE(table_row("xshm_input")->available);

	for (const QString &id : k_windows_only)
		EXPECT_FALSE(table_row(id)->available) << id.toStdString();

	// Every usable type lands exactly once in one of the three lists.
	for (const QString &id : addsource_test::usableInputTypes()) {
		const int listed = int(groups[0].count(id)) + int(others.count(id)) + (id == "xshm_input" ? 1 : 0);
		EXPECT_EQ(listed, 1) << id.toStdString();
	}
	for (const QString &id : others)
		EXPECT_EQ(table_row(id), nullptr) << id.toStdString() << " has a row of its own";
}

TEST_F(SourceTypeTable, PluginTypesFindTheirGroupAndDeprecatedOnesAreSkipped)
{
	addsource_test::registerPluginTypes();
	SourceTypeFlags extra;
	QList<QStringList> groups;
	QStringList others;
	get_grouped_source_types(groups, others, extra);

	ASSERT_EQ(groups.size(), 2);
	EXPECT_EQ(groups[1], QStringList{"velto_timer_source"});
	EXPECT_TRUE(others.contains("velto_fancy_plugin"));
	EXPECT_TRUE(others.contains("acme_widget_source"));
	EXPECT_FALSE(others.contains("acme_old_source"));

	// Without the pair's key the screen capture takes its own row.
	EXPECT_TRUE(groups[0].contains("xshm_input"));

	// Flags only accumulate: asking again gives the same lists.
	QList<QStringList> again;
	QStringList othersAgain;
	get_grouped_source_types(again, othersAgain, extra);
	EXPECT_EQ(again, groups);
	EXPECT_EQ(othersAgain, others);
}

TEST(SourceTypeAttributes, DescriptionKindAndNewBadge)
{
	EXPECT_EQ(source_type_desc_kind("scene"), 0);
	EXPECT_EQ(source_type_desc_kind("velto_timer_source"), 1);
	EXPECT_EQ(source_type_desc_kind("velto_bgm_source"), 0);
	EXPECT_EQ(source_type_desc_kind("no_such_type"), 0);
	for (const auto &group : source_type_groups())
		for (const auto &entry : group)
			EXPECT_FALSE(source_type_is_new(entry.id)) << entry.id.toStdString();
	EXPECT_FALSE(mark_source_type_available("Scene")); // byte for byte
	EXPECT_FALSE(mark_source_type_available(nullptr));
}

TEST(HelpLanguageCode, KnownLocalesOnly)
{
	const struct {
		const char *locale;
		const char *code;
	} cases[] = {
		{"en-US", "en_us"}, {"ko-KR", "ko_kr"}, {"id-ID", "id_id"}, {"ko_KR", "ko_kr"},
		{"en-GB", "en_us"}, {"ko-kr", "en_us"}, {"de-DE", "en_us"}, {"", "en_us"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(vto_help_language_code_for(c.locale), QString::fromLatin1(c.code)) << c.locale;
	// No application locale: the English pages.
	EXPECT_EQ(vto_help_language_code(), QStringLiteral("en_us"));
}

} // namespace
