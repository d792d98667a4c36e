#pragma once
// Reads back what libjournal wrote, in the order the records were written.

#include <nlohmann/json.hpp>

#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace vto::test {

using Record = nlohmann::ordered_json;

// A fresh journal writing into a new folder; false when it cannot.
bool startJournal(const QString &folder);
// The records read so far, kept between calls (cases poll this while the
// journal grows); a later call may add to them or start them afresh.
const std::vector<Record> &journalRecords();
std::vector<Record> recordsOfFile(const QString &path);
// The first record whose message equals the text; null when there is none.
Record findMessage(const std::vector<Record> &records, const std::string &message);
std::vector<std::string> fieldKeys(const Record &record);
// The position of the first record whose message equals the text; -1 when
// there is none.
int indexOfMessage(const std::vector<Record> &records, const std::string &message);
// The same for the first record whose message begins with prefix.
int indexOfMessageStartingWith(const std::vector<Record> &records, const std::string &prefix);
// The records of the one log file a program run wrote below
// $XDG_CONFIG_HOME/VeltoCast/logs (the daemon's own journal aside); empty
// when there is not exactly one.
std::vector<Record> runLogRecords();

// A secret a case used, with the name a finding calls it by.
struct NamedSecret {
	std::string name;
	std::string value;
};
// Every line of every journal file ("*.log") below the folder (the case's
// HOME when empty), and of the journal this process writes, that holds one
// of the secrets as it is or percent-encoded: "<file>:<line>: <name>" each.
// Empty when no journal holds any.
std::vector<std::string> secretsInJournals(const std::vector<NamedSecret> &secrets, const QString &folder = {});

} // namespace vto::test
