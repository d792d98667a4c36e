#pragma once
// A main window whose profile lives in memory, output handlers that only
// answer as a test tells them, and a relay between the two, with the
// engine started (no video) so that the canvases can be switched.

#include "main/VTOBasic.h"
#include "main/VTOOutputHandler.h"

#include <gtest/gtest.h>

#include <util/util.hpp>

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace relay_test {

// Every call a fake handler received, over all of them, in order.
std::vector<std::string> &handlerCalls();

class FakeHandler : public BasicOutputHandler {
public:
	FakeHandler(OBSBasic *main, QObject *relay, bool vertical);

	// Two places only, taken first-free: a handler made right after one was
	// deleted gets its address, as an allocator may well do.
	static void *operator new(std::size_t size);
	static void operator delete(void *pointer);

	bool setupAnswer = true;
	bool startAnswer = true;
	// The output's last error after a refused start.
	std::string startError;

	std::shared_future<void> SetupStreaming(obs_service_t *service, std::function<void(bool)> done) override;
	bool StartStreaming(obs_service_t *service) override;
	bool StartRecording() override;
	void StopStreaming(bool force) override;
	void StopRecording(bool force) override;
	bool StreamingActive() const override { return streamingActive; }
	bool RecordingActive() const override { return recordingActive; }
	void Update() override {}
	void SetupOutputs() override {}

private:
	void note(const std::string &call) const;
};

// The main window; every output event it gets is kept as "Name(arg,...)",
// and every toast, in order, as "toast(kind,text,ms)".
class RelayWindow : public VTOBasic {
public:
	RelayWindow();
	config_t *ProfileConfig() const override { return profile; }
	int ProfileFilePath(char *, size_t, const char *) const override { return 0; }

	QStringList calls;

private:
	ConfigFile profile;
};

class RelayTest : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// Dual output on (both handlers) or off (the horizontal one only).
	void makeHandlers(bool dual);
	FakeHandler *fake(int index) const;

	bool engineStarted = false;
	std::unique_ptr<RelayWindow> window;
	std::unique_ptr<VTOOutputHandler> relay;
	// The properties of every alert asked (code, output label, arguments).
	QList<QVariantMap> alerts;
};

} // namespace relay_test
