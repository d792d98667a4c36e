#pragma once
// The catalogue of source types the add-source dialog offers: general types,
// then the studio's own. Process-wide and only ever gains "available" flags,
// so opening the dialog again gives the same lists.

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

struct SourceTypeEntry {
	QString id;
	bool available = false;
	bool isNew = false;
	int descKind = 0; // 0 still picture, 1 animation
};

// Type ids listed apart from the table, in the order given, with whether
// libobs has them. Kept in insertion order: the screen capture must come
// before the region capture.
using SourceTypeFlags = std::vector<std::pair<QString, bool>>;

// The screen-capture pair the dialog lists through SourceTypeFlags.
inline constexpr const char *k_screen_capture_type = "xshm_input";
inline constexpr const char *k_region_capture_type = "velto_region_source";

// Sets the flag of every key of `extra` libobs has; marks table rows
// available; other installed types go to `others` in libobs order.
// Deprecated and disabled types are skipped.
void collect_input_types(SourceTypeFlags &extra, QStringList &others);
// False when no row has this id.
bool mark_source_type_available(const char *id);
// Every row unavailable again, as before the first collection. For test
// programs whose cases share a process.
void reset_source_type_availability_for_testing();
// The available ids of each table group that has any, in table order.
void get_grouped_source_types(QList<QStringList> &groups, QStringList &others, SourceTypeFlags &extra);
int source_type_desc_kind(const QString &id);
bool source_type_is_new(const QString &id);

// The table as it stands, for inspection.
const std::vector<std::vector<SourceTypeEntry>> &source_type_groups();

// "en_us", "ko_kr" or "id_id" for help and terms addresses, from the
// application's locale; "en_us" for any other locale.
QString vto_help_language_code();
// The same rule for a given locale ("ko-KR").
QString vto_help_language_code_for(const QString &locale);
