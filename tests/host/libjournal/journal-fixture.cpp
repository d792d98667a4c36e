/*
 * Gives each journal test a clean journal and reads the written file back for its checks. The
 * journal is process-wide state, so it is reset both before and after a test. A test opens the
 * log, writes through the journal's functions, then parses the file into one JSON record a line.
 */
#include "journal-fixture.h"

#include <harness/test-env.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

void JournalTest::SetUp()
{
	vto_log_reset_for_testing();
	folder_ = vto::test::makeTempDir("journal").toStdString();
}

void JournalTest::TearDown()
{
	vto_log_reset_for_testing();
}

void JournalTest::openLog()
{
	// A failed ASSERT_TRUE returns from this helper only; the calling test carries on with the
	// failure recorded.
	ASSERT_TRUE(vto_log_set_directory(folder_.c_str())) << folder_;
}

std::string JournalTest::readText(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

std::vector<Record> JournalTest::readRecords(const std::string &path)
{
	std::vector<Record> records;
	std::istringstream lines(readText(path));
	std::string line;
	while (std::getline(lines, line)) {
		// With exceptions turned off, malformed text gives a discarded value, so one bad line is
		// reported and the lines after it are still read.
		Record record = Record::parse(line, nullptr, false);
		if (record.is_discarded() || !record.is_object()) {
			ADD_FAILURE() << "not a JSON record: " << line;
			continue;
		}
		records.push_back(std::move(record));
	}
	return records;
}

std::vector<std::string> JournalTest::messages(const std::vector<Record> &records)
{
	std::vector<std::string> result;
	for (const Record &record : records)
		result.push_back(record.value("message", std::string("<none>")));
	return result;
}

unsigned JournalTest::mode(const std::string &path)
{
	struct stat info = {};
	// A file that cannot be examined gives 0, the same as one with no permission bits.
	if (stat(path.c_str(), &info) != 0)
		return 0;
	// Drops the file type and keeps the permission bits with setuid, setgid and sticky.
	return info.st_mode & 07777;
}
