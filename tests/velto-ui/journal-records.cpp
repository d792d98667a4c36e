#include "journal-records.hpp"

#include <libjournal/journal-testing.h>
#include <libjournal/journal.h>

#include <harness/test-env.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace vto::test {

bool startJournal(const QString &folder)
{
	vto_log_reset_for_testing();
	return vto_log_set_directory(folder.toUtf8().constData());
}

std::vector<Record> recordsOfFile(const QString &path)
{
	std::vector<Record> records;
	std::ifstream in(path.toStdString());
	const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
	// A program still running may be writing the last line: only lines with
	// their line end are records.
	for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
		if (end > start)
			records.push_back(Record::parse(text.substr(start, end - start)));
	}
	return records;
}

const std::vector<Record> &journalRecords()
{
	// Cases poll this while the journal grows: only what was added since the
	// last call is parsed. A new file (another path or inode) or a shorter
	// one is read from its start.
	static std::string path;
	static ino_t inode = 0;
	static std::streamoff parsed = 0;
	static std::string head;
	static std::vector<Record> records;
	const std::string now = vto_log_file_path();
	struct stat info {};
	if (now.empty() || ::stat(now.c_str(), &info) != 0) {
		path.clear();
		inode = 0;
		parsed = 0;
		head.clear();
		records = recordsOfFile(QString::fromStdString(now));
		return records;
	}
	std::ifstream in(now, std::ios::binary);
	// A file made again in the same place may get the same inode: its
	// first bytes tell it apart.
	std::string first(head.size(), '\0');
	in.read(first.data(), static_cast<std::streamsize>(first.size()));
	if (now != path || info.st_ino != inode || info.st_size < parsed || first != head) {
		path = now;
		inode = info.st_ino;
		parsed = 0;
		head.clear();
		records.clear();
	}
	in.clear();
	in.seekg(parsed);
	const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
	// A line still being written waits for its line end.
	size_t start = 0;
	for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
		if (end > start)
			records.push_back(Record::parse(text.substr(start, end - start)));
	}
	if (head.size() < 256 && parsed == 0)
		head = text.substr(0, std::min<size_t>(start, 256));
	parsed += static_cast<std::streamoff>(start);
	return records;
}

namespace {

// The record's message without a copy: cases poll these over the whole
// journal after every event.
const std::string *messageOf(const Record &record)
{
	const auto it = record.find("message");
	return it == record.end() ? nullptr : it->get_ptr<const std::string *>();
}

} // namespace

Record findMessage(const std::vector<Record> &records, const std::string &message)
{
	for (const Record &record : records) {
		if (const std::string *text = messageOf(record); text && *text == message)
			return record;
	}
	return nullptr;
}

std::vector<std::string> fieldKeys(const Record &record)
{
	std::vector<std::string> keys;
	if (record.contains("fields"))
		for (const auto &item : record["fields"].items())
			keys.push_back(item.key());
	return keys;
}

int indexOfMessage(const std::vector<Record> &records, const std::string &message)
{
	for (size_t i = 0; i < records.size(); ++i) {
		if (const std::string *text = messageOf(records[i]); text && *text == message)
			return static_cast<int>(i);
	}
	return -1;
}

int indexOfMessageStartingWith(const std::vector<Record> &records, const std::string &prefix)
{
	for (size_t i = 0; i < records.size(); ++i) {
		if (const std::string *text = messageOf(records[i]); text && text->starts_with(prefix))
			return static_cast<int>(i);
	}
	return -1;
}

std::vector<Record> runLogRecords()
{
	const QDir logs(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/logs");
	// The watchdog daemon the studio starts keeps a journal of its own there.
	std::vector<std::vector<Record>> studio;
	for (const QString &file : logs.entryList({"*.log"}, QDir::Files)) {
		std::vector<Record> records = recordsOfFile(logs.filePath(file));
		if (records.empty() || records.front().value("project", "") != "velto-daemon")
			studio.push_back(std::move(records));
	}
	return studio.size() == 1 ? std::move(studio.front()) : std::vector<Record>{};
}

std::vector<std::string> secretsInJournals(const std::vector<NamedSecret> &secrets, const QString &folder)
{
	QStringList files;
	QDirIterator it(folder.isEmpty() ? tempHome() : folder, {"*.log"}, QDir::Files | QDir::Hidden,
			QDirIterator::Subdirectories);
	while (it.hasNext())
		files << QFileInfo(it.next()).canonicalFilePath();
	const QString own = QFileInfo(QString::fromStdString(vto_log_file_path())).canonicalFilePath();
	if (!own.isEmpty() && !files.contains(own))
		files << own;

	std::vector<std::string> findings;
	for (const QString &file : files) {
		std::ifstream in(file.toStdString());
		std::string line;
		for (int number = 1; std::getline(in, line); ++number) {
			for (const NamedSecret &secret : secrets) {
				if (secret.value.empty())
					continue;
				const QByteArray encoded =
					QUrl::toPercentEncoding(QByteArray::fromStdString(secret.value));
				if (line.find(secret.value) != std::string::npos ||
				    line.find(encoded.toStdString()) != std::string::npos)
					findings.push_back(file.toStdString() + ":" + std::to_string(number) + ": " +
							   secret.name);
			}
		}
	}
	return findings;
}

} // namespace vto::test
