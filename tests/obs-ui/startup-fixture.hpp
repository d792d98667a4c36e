#pragma once
// An application object for each start-up test, with the run folder's data,
// a fresh journal, and every alert answered and recorded.

#include "obs-app.hpp"
#include "window-basic-main.hpp"

#include <host-api/alert-sink.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace startup_test {

using Record = nlohmann::ordered_json;

// A profile's basic.ini with a small, slow canvas, for cases that do not
// look at video: the software renderer takes cores at the full default size.
inline constexpr const char *k_small_video = "[Video]\nBaseCX=320\nBaseCY=180\nOutputCX=320\nOutputCY=180\n"
					     "BaseCXV=180\nBaseCYV=320\nOutputCXV=180\nOutputCYV=320\n"
					     "FPSType=2\nFPSNum=10\nFPSDen=1\n";

class StartupTest : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// The global configuration read, before the window starts.
	void initApp();
	// initApp, then the engine and the main window's whole start-up; a
	// profile text given is the current profile's basic.ini before it.
	void startWindow(const char *profile = nullptr);
	// After initApp: the current profile's basic.ini, before the start.
	void writeProfile(const char *profile);
	OBSBasic *window() const { return app->GetMainWindow(); }
	// The current profile's folder.
	std::string profileDir() const;

	std::unique_ptr<OBSApp> app;
	std::vector<vto::alerts::AlertRequest> alerts;
};

std::vector<Record> loggedRecords();
// The first record whose message starts with `prefix`, or null.
Record findRecord(const std::vector<Record> &records, const std::string &prefix);
// Any record whose text (message or fields) contains `text`.
bool logContains(const std::string &text);

} // namespace startup_test
