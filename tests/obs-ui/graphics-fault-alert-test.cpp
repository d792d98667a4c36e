// A graphics fault the engine logs while an output runs is told to the user
// once, in the shipped words; with no output running it is only logged.

#include "frame-app.hpp"
#include "outputs-fixture.hpp"

#include "journal-records.hpp"
#include "log/engine-log-handlers.hpp"
#include "shipped-texts.hpp"

#include "../harness/src/test-state.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <util/base.h>

#include <QDialogButtonBox>
#include <QStringList>

#include <algorithm>
#include <thread>

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

constexpr const char *k_bind_fault = "glBindTexture failed, glGetError returned GL_INVALID_OPERATION(0x502)";

class GraphicsFaultAlertTest : public OutputsEngineTest {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(frame_test::freshAppWithTexts());
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		OutputsEngineTest::SetUp();
		frame_test::frameApp().setMainWindow(window.get());
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			return int(QDialogButtonBox::Ok);
		});
		// The studio's engine log handler, as its start-up installs it; the
		// harness puts back its own after the case.
		base_set_log_handler(obs_log_handler, nullptr);
	}
	void TearDown() override
	{
		vto::alerts::clearHandler();
		OutputsEngineTest::TearDown();
		frame_test::frameApp().setMainWindow(nullptr);
	}

	// A line as the engine logs it from one of its own threads.
	void logFromEngineThread(int level, const char *text)
	{
		std::thread([level, text] { blog(level, "%s", text); }).join();
		if (is_graphics_fault(level, text))
			faultsLogged << QString::fromUtf8(text);
	}
	// What the window made of every line logged so far.
	static void settle() { frame_test::drainQueuedCalls(); }

	int count(const QString &event) const
	{
		return int(std::count_if(window->events.begin(), window->events.end(),
					 [&](const TestWindow::Event &e) { return e.name == event; }));
	}
	void startRecording()
	{
		const int before = count("RecordingStart");
		window->StartRecording();
		ASSERT_TRUE(vto::test::waitUntil([&] { return count("RecordingStart") > before; }, 10s));
		ASSERT_TRUE(vto::test::waitUntil([&] { return window->isOutputActive(); }, 5s));
	}
	void stopRecording()
	{
		const int before = count("RecordingStop");
		window->StopRecording();
		ASSERT_TRUE(vto::test::waitUntil([&] { return count("RecordingStop") > before; }, 15s));
		ASSERT_TRUE(vto::test::waitUntil([&] { return !window->isOutputActive(); }, 5s));
		// libobs ends the output on its own thread after the stop; a start
		// before then is refused.
		ASSERT_TRUE(vto::test::waitUntil([&] { return !window->OutputHandler()->RecordingActive(); }, 5s));
	}

	std::vector<vto::alerts::AlertRequest> alerts;
	QStringList faultsLogged;
};

TEST_F(GraphicsFaultAlertTest, AFaultWhileAnOutputRunsIsToldOnceUntilEveryOutputHasStopped)
{
	const vto::test::ShippedTexts shipped;
	window->ResetOutputs();

	logFromEngineThread(LOG_ERROR, k_bind_fault);
	settle();
	EXPECT_TRUE(alerts.empty()) << "nothing goes out";
	EXPECT_FALSE(vto::test::findMessage(vto::test::journalRecords(), k_bind_fault).is_null()) << "only logged";

	ASSERT_NO_FATAL_FAILURE(startRecording());
	logFromEngineThread(LOG_ERROR, k_bind_fault);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.empty(); }, 5s));
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].kind, "warning");
	ASSERT_TRUE(shipped.texts.contains("obs.graphics.error.content"));
	EXPECT_EQ(alerts[0].title, shipped.texts.value("obs.graphics.error.title"));
	EXPECT_EQ(alerts[0].message, shipped.texts.value("obs.graphics.error.content"));

	for (int round = 0; round < 50; ++round) {
		logFromEngineThread(LOG_ERROR, "device_draw (GL) failed");
		logFromEngineThread(LOG_WARNING, "eglMakeCurrent failed: EGL_BAD_ACCESS");
		logFromEngineThread(LOG_ERROR, "Failed to make context current.");
	}
	settle();
	EXPECT_EQ(alerts.size(), 1u) << "told once while the outputs run";

	ASSERT_NO_FATAL_FAILURE(stopRecording());
	logFromEngineThread(LOG_ERROR, "device_clear (GL) failed");
	settle();
	EXPECT_EQ(alerts.size(), 1u) << "no output runs";

	ASSERT_NO_FATAL_FAILURE(startRecording());
	logFromEngineThread(LOG_INFO, "glGetError returned GL_NO_ERROR(0x0)");
	logFromEngineThread(LOG_WARNING, "source 'color' has no video");
	settle();
	EXPECT_EQ(alerts.size(), 1u) << "not graphics faults";
	logFromEngineThread(LOG_WARNING, "Failed to reset current context.");
	ASSERT_TRUE(vto::test::waitUntil([&] { return alerts.size() == 2; }, 5s)) << "a later output, a new fault";
	EXPECT_EQ(alerts[1].message, shipped.texts.value("obs.graphics.error.content"));
	ASSERT_NO_FATAL_FAILURE(stopRecording());

	// The faults of this case were logged by the case itself, not by the
	// engine's drawing: taken here, so that the harness's check of the
	// engine log still fails the case for any other one.
	const QStringList taken =
		QString::fromStdString(vto::test::detail::takeGraphicsFaults()).split('\n', Qt::SkipEmptyParts);
	for (const QString &line : taken) {
		const QString text = line.trimmed();
		const bool ours =
			faultsLogged.contains(text) || text == QStringLiteral("... %1 in all").arg(faultsLogged.size());
		EXPECT_TRUE(ours) << text.toStdString();
	}
}

} // namespace
} // namespace outputs_test
