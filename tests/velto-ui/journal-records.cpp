#include "journal-records.hpp"

#include <libjournal/journal-testing.h>
#include <libjournal/journal.h>

#include <QDir>

#include <fstream>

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
	for (std::string line; std::getline(in, line);) {
		if (!line.empty())
			records.push_back(Record::parse(line));
	}
	return records;
}

std::vector<Record> journalRecords()
{
	return recordsOfFile(QString::fromStdString(vto_log_file_path()));
}

Record findMessage(const std::vector<Record> &records, const std::string &message)
{
	for (const Record &record : records) {
		if (record.value("message", "") == message)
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
		if (records[i].value("message", "") == message)
			return static_cast<int>(i);
	}
	return -1;
}

std::vector<Record> runLogRecords()
{
	const QDir logs(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/logs");
	const QStringList files = logs.entryList({"*.log"}, QDir::Files);
	return files.size() == 1 ? recordsOfFile(logs.filePath(files.first())) : std::vector<Record>{};
}

} // namespace vto::test
