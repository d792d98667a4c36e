#pragma once
// The log files the help menu offers: the journal being written, the newest
// earlier one beside it, and the newest crash note.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <string>

inline constexpr const char *k_log_folder = "VeltoCast/logs";
inline constexpr const char *k_crash_folder = "VeltoCast/crashes";

// Names within their folders; empty when there is none.
std::string current_log_file_name();
std::string last_log_file_name();
std::string last_crash_log_file_name();

// "<config folder>/<name>"; empty when the folder's path cannot be built or
// the name is empty.
std::string log_file_path(const char *folder, const std::string &name);

// One journal record as the viewer shows it: time, level, module and message
// on one line. A line that is no record comes back as it stands.
QString log_record_line(const QByteArray &line);
// The same in UTF-8, appended to out.
void log_record_append(QByteArrayView line, QByteArray &out);

// The text of a log for upload: records flagged personal left out, other
// lines kept as they are.
QByteArray log_text_without_personal(const QByteArray &text);

// The bound of one log upload, from the service settings.
int log_upload_timeout_ms();
