#pragma once
// The advanced output mode on the output tests' engine: x264 and AAC by id,
// the encoder settings as JSON files of the profile, and two encoders of the
// test's own ("jim_nvenc" with a look-ahead default, one that never opens).

#include "outputs-fixture.hpp"

#include <host-api/alert-sink.h>

#include <QJsonObject>

#include <vector>

namespace outputs_test {

constexpr const char *kFailingEncoder = "vto_test_unopenable_h264";

class AdvancedOutputTest : public OutputsEngineTest {
protected:
	void SetUp() override;
	void TearDown() override;
	void registerTypesBeforeModules() override;

	void writeJson(const char *file, const QJsonObject &object);
	AdvancedOutput *resetAdvanced();
	AdvancedOutput *vertical();
	// Sets up and starts the horizontal stream to the service, made the
	// main window's own first.
	bool startStream(obs_service_t *service);
	// The mixer of each audio encoder of the output, by index, when it is
	// one of the handler's track encoders (99 when it is another).
	static std::vector<size_t> audioMixers(obs_output_t *output, const OBSEncoder (&tracks)[6]);

	std::vector<vto::alerts::AlertRequest> alerts;
};

} // namespace outputs_test
