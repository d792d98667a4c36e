#include "log-files.hpp"

#include "config-paths.hpp"
#include "obs-app.hpp"

#include <host-api/settings.h>
#include <libjournal/journal.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

std::string log_files_newest(const char *folder, const std::string &except)
{
	const std::string path = config_path_string(folder);
	if (path.empty())
		return {};
	const QFileInfoList files = QDir(QString::fromStdString(path)).entryInfoList(QDir::Files, QDir::Time);
	for (const QFileInfo &file : files) {
		const std::string name = file.fileName().toStdString();
		if (name != except)
			return name;
	}
	return {};
}

} // namespace

std::string current_log_file_name()
{
	const std::string path = vto_log_file_path();
	return path.empty() ? std::string() : QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

std::string last_log_file_name()
{
	return log_files_newest(k_log_folder, current_log_file_name());
}

std::string last_crash_log_file_name()
{
	return log_files_newest(k_crash_folder, {});
}

std::string log_file_path(const char *folder, const std::string &name)
{
	const std::string base = config_path_string(folder);
	if (base.empty() || name.empty())
		return {};
	return base + "/" + name;
}

namespace {

// The string value of a top-level key of a journal line, found without a
// full parse: inside a JSON string every quote is escaped, so `"key":"`
// only matches a key. False when the key is missing or the value holds an
// escape, which the full parse then reads.
bool log_files_plain_value(QByteArrayView line, QByteArrayView pattern, QByteArrayView &value)
{
	const qsizetype at = line.indexOf(pattern);
	if (at < 0)
		return false;
	const qsizetype begin = at + pattern.size();
	for (qsizetype i = begin; i < line.size(); ++i) {
		if (line[i] == '\\')
			return false;
		if (line[i] == '"') {
			value = line.sliced(begin, i - begin);
			return true;
		}
	}
	return false;
}

} // namespace

void log_record_append(QByteArrayView line, QByteArray &out)
{
	if (!line.startsWith('{')) {
		out += line;
		return;
	}
	// Most records need no parse: a log of many megabytes opens in about
	// the time of its display.
	QByteArrayView time, level, module, message;
	if (log_files_plain_value(line, "\"time\":\"", time) && log_files_plain_value(line, "\"level\":\"", level) &&
	    log_files_plain_value(line, "\"module\":\"", module) &&
	    log_files_plain_value(line, "\"message\":\"", message)) {
		out += time;
		out += ' ';
		out += level;
		out += ' ';
		out += module;
		out += ' ';
		out += message;
		return;
	}
	const QJsonObject record = QJsonDocument::fromJson(line.toByteArray()).object();
	if (record.isEmpty() || !record.contains("message")) {
		out += line;
		return;
	}
	QString said = record["message"].toString();
	// One record, one line.
	said.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
	out += (record["time"].toString() + " " + record["level"].toString() + " " + record["module"].toString() + " " +
		said)
		       .toUtf8();
}

QString log_record_line(const QByteArray &line)
{
	QByteArray out;
	log_record_append(line, out);
	return QString::fromUtf8(out);
}

QByteArray log_text_without_personal(const QByteArray &text)
{
	QByteArray kept;
	kept.reserve(text.size());
	qsizetype start = 0;
	while (start < text.size()) {
		qsizetype end = text.indexOf('\n', start);
		if (end < 0)
			end = text.size();
		const QByteArray line = text.mid(start, end - start);
		bool personal = false;
		// The flag sits among the first members; a quick look spares the parse.
		if (line.startsWith('{') && line.contains("\"personal\":true"))
			personal = QJsonDocument::fromJson(line).object().value("personal").toBool();
		if (!personal) {
			kept += line;
			if (end < text.size())
				kept += '\n';
		}
		start = end + 1;
	}
	return kept;
}

int log_upload_timeout_ms()
{
	bool ok = false;
	const int ms = vto::settings::value(vto::settings::k_log_upload_timeout_ms).toInt(&ok);
	return ok && ms > 0 ? ms : 30000;
}

std::string OBSApp::CurrentLogFile() const
{
	return current_log_file_name();
}

std::string OBSApp::LastLogFile() const
{
	return last_log_file_name();
}

std::string OBSApp::LastCrashLogFile() const
{
	return last_crash_log_file_name();
}
