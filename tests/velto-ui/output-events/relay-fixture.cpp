/*
 * Sets up a relay whose output handlers are fakes that log each call and give canned answers
 * instead of streaming or recording. SetUp starts the engine, makes the window, hooks toasts and
 * alerts, and hands the relay a factory; makeHandlers then has the relay build its handlers, so a
 * test calls it before fake(). Handler calls land in one process-wide list that SetUp empties,
 * while output events and toasts share the window's list and so keep their order relative to each
 * other.
 */
#include "relay-fixture.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/toast.h>
#include <libobs-vto/vertical-canvas.h>

#include "VTOPlatformApi/VTOPlatformApi.h"

#include <cstdlib>
#include <new>

namespace relay_test {
namespace {

constexpr int kPlaces = 2;
alignas(std::max_align_t) unsigned char g_places[kPlaces][sizeof(FakeHandler) + 64];
bool g_taken[kPlaces] = {};

} // namespace

std::vector<std::string> &handlerCalls()
{
	static std::vector<std::string> calls;
	return calls;
}

FakeHandler::FakeHandler(OBSBasic *main, QObject *relay, bool vertical) : BasicOutputHandler(main, relay, vertical) {}

// With both places taken this throws, so at most two fakes can live at once.
void *FakeHandler::operator new(std::size_t size)
{
	for (int i = 0; i < kPlaces; i++) {
		if (!g_taken[i] && size <= sizeof(g_places[i])) {
			g_taken[i] = true;
			return g_places[i];
		}
	}
	throw std::bad_alloc();
}

void FakeHandler::operator delete(void *pointer)
{
	for (int i = 0; i < kPlaces; i++)
		if (pointer == g_places[i])
			g_taken[i] = false;
}

void FakeHandler::note(const std::string &call) const
{
	handlerCalls().push_back((vertical ? "V." : "H.") + call);
}

std::shared_future<void> FakeHandler::SetupStreaming(obs_service_t *, std::function<void(bool)> done)
{
	note("SetupStreaming");
	// The callback runs before this returns, so a caller sees its effects before it holds the
	// future, which is already ready.
	if (done)
		done(setupAnswer);
	return StartMultitrackVideoStreamingGuard::MakeReadyFuture();
}

bool FakeHandler::StartStreaming(obs_service_t *)
{
	note("StartStreaming");
	// A successful start leaves lastError as it was.
	if (!startAnswer)
		lastError = startError;
	return startAnswer;
}

bool FakeHandler::StartRecording()
{
	note("StartRecording");
	return true;
}

void FakeHandler::StopStreaming(bool force)
{
	note(force ? "StopStreaming(force)" : "StopStreaming");
}

void FakeHandler::StopRecording(bool force)
{
	note(force ? "StopRecording(force)" : "StopRecording");
}

RelayWindow::RelayWindow()
{
	profile.OpenString("");
	// Otherwise the handler asks the stream service, which it does not need here.
	config_set_bool(profile, "Stream1", "EnableMultitrackVideo", false);
	connect(this, &OBSBasic::OutputEventReceived, this, [this](const QString &name, const QVariantList &args) {
		QStringList texts;
		for (const QVariant &arg : args)
			texts << arg.toString();
		// An event "X" with arguments 1 and "a" is kept as "X(1,a)", and one without arguments as
		// plain "X".
		calls << (args.isEmpty() ? name : name + "(" + texts.join(",") + ")");
	});
}

void RelayTest::SetUp()
{
	vto::test::app();
	ASSERT_TRUE(vto::test::startEngineOnX11());
	engineStarted = true;
	handlerCalls().clear();
	window = std::make_unique<RelayWindow>();
	vto::toasts::setPresenter({[this](const vto::toasts::ToastRequest &request) {
					   window->calls << QString("toast(%1,%2,%3)")
								    .arg(request.type)
								    .arg(request.message)
								    .arg(request.autoCloseMs);
				   },
				   {},
				   {}});
	vto::alerts::setHandler(vto::alerts::Handler([this](const vto::alerts::AlertRequest &request) {
		alerts << request.properties;
		// Answering with the default button at once lets the code that asked carry on without a
		// user.
		return request.defaultButton;
	}));
	relay = std::make_unique<VTOOutputHandler>();
	relay->setHandlerFactory([](OBSBasic *main, VTOOutputHandler *target, bool vertical) {
		return std::make_unique<FakeHandler>(main, target, vertical);
	});
}

void RelayTest::TearDown()
{
	// The presenter writes into window, so it goes before the window does; the relay goes first
	// too, as its handlers were made with a pointer to that window.
	vto::toasts::clearPresenter();
	relay.reset();
	window.reset();
	VTOPlatformApi::instance()->setActivePlatformsForTesting({}, {});
	vto::alerts::clearHandler();
	// TearDown also runs after a failed SetUp, when the engine may never have started.
	if (engineStarted) {
		vto_set_dual_output_on(false);
		vto::test::shutdownEngine();
	}
}

void RelayTest::makeHandlers(bool dual)
{
	ASSERT_TRUE(vto_set_dual_output_on(dual, 0, 0));
	relay->resetOutputs(false, window.get());
	ASSERT_NE(relay->horizontalHandler(), nullptr);
	ASSERT_EQ(relay->verticalHandler() != nullptr, dual);
}

FakeHandler *RelayTest::fake(int index) const
{
	// The cast holds because the factory makes nothing but FakeHandler; with dual output off,
	// index 1 gives null.
	return static_cast<FakeHandler *>(index == 0 ? relay->horizontalHandler() : relay->verticalHandler());
}

} // namespace relay_test
