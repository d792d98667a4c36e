#pragma once
// An application object of its own for each engine test, with the run
// folder's data and a fresh journal.

#include "obs-app.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace obsui_test {

using Record = nlohmann::ordered_json;

class EngineTest : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// Runs the event loop until it quits; -1 when it is still running after
	// `bound`.
	int runLoop(std::chrono::milliseconds bound);

	std::unique_ptr<OBSApp> app;
};

// The records written so far, in order.
std::vector<Record> loggedRecords();
// The index of the first record whose message starts with `prefix`, -1 if none.
int recordIndex(const std::vector<Record> &records, const std::string &prefix);

} // namespace obsui_test
