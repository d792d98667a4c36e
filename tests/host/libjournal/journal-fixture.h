#pragma once
// Every journal test starts from a journal with no set-up, no file and an
// empty buffer, and gets a folder of its own.

#include <libjournal/journal-testing.h>
#include <libjournal/journal.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using Record = nlohmann::ordered_json;

class JournalTest : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	const std::string &folder() const { return folder_; }
	// Opens the log in folder(); fails the test when it cannot.
	void openLog();

public:
	static std::string readText(const std::string &path);
	// One record a line; a line that is not a JSON object fails the test.
	static std::vector<Record> readRecords(const std::string &path);
	static std::vector<std::string> messages(const std::vector<Record> &records);
	static unsigned mode(const std::string &path);

private:
	std::string folder_;
};
