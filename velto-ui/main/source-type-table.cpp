/*
 * Keeps a process-wide table of source types in two groups and marks the rows whose types libobs
 * has. collect_input_types sends each usable type to one of three places: the caller's extra list,
 * a table row or the list of others. get_grouped_source_types runs it first and then reads the
 * marked ids group by group, while the small lookups read the same rows. The help language code is
 * worked out apart from the table.
 */
#include "source-type-table.hpp"

#include "obs-app.hpp"

#include <obs.h>

#include <QCoreApplication>

#include <algorithm>

namespace {

SourceTypeEntry row(const char *id, int descKind = 0, bool available = false)
{
	return {QString::fromLatin1(id), available, false, descKind};
}

// Windows types keep their rows so collections and menus agree across
// systems; Debian's stand-ins follow the row they replace.
std::vector<std::vector<SourceTypeEntry>> initial_table()
{
	return {
		{
			row("dshow_input"),
			row("v4l2_input"),
			row("wasapi_input_capture"),
			row("pulse_input_capture"),
			row("wasapi_output_capture"),
			row("pulse_output_capture"),
			row("audio_capture"),
			row("wasapi_process_output_capture"),
			row("ndi_source"),
			row("game_capture"),
			row("velto_region_source"),
			row("monitor_capture"),
			row("xshm_input"),
			row("screen_capture"),
			row("window_capture"),
			row("xcomposite_input"),
			row("spout_capture"),
			row("browser_source"),
			row("ffmpeg_source"),
			row("image_source"),
			row("slideshow"),
			row("color_source"),
			row("text_gdiplus"),
			row("text_ft2_source"),
			row("input-overlay"),
			row("input-history"),
			row("decklink-input"),
			row("scene", 0, true), // not a libobs input type
		},
		{
			row("velto_lens", 1),
			row("velto_lens_mobile", 1),
			row("velto_mobile"),
			row("velto_text_motion_source", 1),
			row("velto_chatv2_source", 1),
			row("velto_zibbo_sponsor", 1),
			row("velto_viewer_count_source", 1),
			row("velto_sticker_reaction", 1),
			row("velto_sticker_source", 1),
			row("velto_bgm_source"),
			row("velto_audio_visualizer_source", 1),
			row("velto_background_template_source", 1),
			row("velto_timer_source", 1),
		},
	};
}

// Built at the first call; marks set through the reference last until the reset.
std::vector<std::vector<SourceTypeEntry>> &table()
{
	static std::vector<std::vector<SourceTypeEntry>> groups = initial_table();
	return groups;
}

// The pointer leads into the table itself and holds only until the reset replaces the rows.
const SourceTypeEntry *find_entry(const QString &id)
{
	for (const auto &group : table())
		for (const auto &entry : group)
			if (entry.id == id)
				return &entry;
	return nullptr;
}

} // namespace

const std::vector<std::vector<SourceTypeEntry>> &source_type_groups()
{
	return table();
}

bool mark_source_type_available(const char *id)
{
	if (!id)
		return false;
	const QString wanted = QString::fromUtf8(id);
	for (auto &group : table()) {
		for (auto &entry : group) {
			if (entry.id == wanted) {
				entry.available = true;
				return true;
			}
		}
	}
	return false;
}

void reset_source_type_availability_for_testing()
{
	table() = initial_table();
}

void collect_input_types(SourceTypeFlags &extra, QStringList &others)
{
	const char *id = nullptr;
	const char *unversioned = nullptr;
	for (size_t i = 0; obs_enum_input_types2(i, &id, &unversioned); ++i) {
		// The flags are asked for by the full id, but the lists and the table go by the
		// unversioned one: "text_ft2_source_v2" is looked up as "text_ft2_source".
		if (obs_get_source_output_flags(id) & (OBS_SOURCE_DEPRECATED | OBS_SOURCE_CAP_DISABLED))
			continue;
		if (!unversioned || !*unversioned)
			continue;
		const QString name = QString::fromUtf8(unversioned);
		// Keys of the extra list come first, so their table rows stay off.
		auto key =
			std::find_if(extra.begin(), extra.end(), [&](const auto &flag) { return flag.first == name; });
		if (key != extra.end()) {
			key->second = true;
			continue;
		}
		// Appends to what the caller's list already holds, and only ids without a row get there.
		if (!mark_source_type_available(unversioned))
			others.append(name);
	}
}

void get_grouped_source_types(QList<QStringList> &groups, QStringList &others, SourceTypeFlags &extra)
{
	// Must run before the loop, which reads the marks it sets.
	collect_input_types(extra, others);
	for (const auto &group : table()) {
		QStringList ids;
		for (const auto &entry : group)
			if (entry.available)
				ids.append(entry.id);
		// The first group always comes out, since "scene" starts available; the second is left out
		// until one of its types is marked.
		if (!ids.isEmpty())
			groups.append(ids);
	}
}

int source_type_desc_kind(const QString &id)
{
	const SourceTypeEntry *entry = find_entry(id);
	// An id without a row gets 0, the same answer as a still picture.
	return entry ? entry->descKind : 0;
}

bool source_type_is_new(const QString &id)
{
	const SourceTypeEntry *entry = find_entry(id);
	return entry && entry->isNew;
}

QString vto_help_language_code_for(const QString &locale)
{
	QString code = locale;
	// "ko-KR" becomes "ko_KR", matches and returns "ko_kr". The comparison minds case and length,
	// so "ko-kr" or plain "ko" ends at "en_us".
	code.replace(QLatin1Char('-'), QLatin1Char('_'));
	for (const char *known : {"en_US", "ko_KR", "id_ID"})
		if (code == QLatin1String(known))
			return code.toLower();
	return QStringLiteral("en_us");
}

QString vto_help_language_code()
{
	auto *app = App();
	// Without an application object the empty locale matches no known code, which gives "en_us".
	return vto_help_language_code_for(app ? QString::fromUtf8(app->GetLocale()) : QString());
}
