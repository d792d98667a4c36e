#pragma once
// The platform core with the real channel store and engine, fake platforms
// made through the registry's factory, and a fake main window whose slots
// the store's output checks and calls reach by name. Its stream and record
// calls answer with the front-end events a real window would raise.

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "channels/ChannelsDataApi/ChannelCommands.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>

#include <QDialogButtonBox>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace live_test {

using namespace std::chrono_literals;
using namespace channel_data;

// What every fake did, in order: "<name>:<step>".
inline std::vector<std::string> &journal()
{
	static std::vector<std::string> steps;
	return steps;
}

// How a fake platform answers.
struct Script {
	bool prepare = true;
	// 0 the base's own answer at once, 1 / 2 through the callback, -1 never.
	int start = 0;
};

class FakePlatform : public VTOPlatformBase {
public:
	FakePlatform(int type, const std::map<std::string, Script> *scripts) : type(type), scripts(scripts) {}
	Script script() const
	{
		auto it = scripts->find(getChannelName().toStdString());
		return it == scripts->end() ? Script{} : it->second;
	}
	int getServiceType() const override { return type; }
	void onPrepareLive(bool value) override
	{
		note("prepare");
		prepareLiveCallback(value && script().prepare);
	}
	void onLiveStarted() override
	{
		note("started");
		const int start = script().start;
		if (start == 0)
			VTOPlatformBase::onLiveStarted();
		else if (start > 0)
			liveStartedCallback(start == 1);
	}
	void onPrepareFinish() override
	{
		note("finish");
		VTOPlatformBase::onPrepareFinish();
	}
	void onLiveStopped() override
	{
		note("stopped");
		VTOPlatformBase::onLiveStopped();
	}
	void onLiveEnded() override
	{
		note("ended");
		VTOPlatformBase::onLiveEnded();
	}
	void note(const char *step) { journal().push_back(getChannelName().toStdString() + ":" + step); }
	QVariantList &getScheduleList() override
	{
		scheduleThreads.push_back(QThread::currentThread());
		return VTOPlatformBase::getScheduleList();
	}
	void fillScheduleList() override { scheduleList = schedule; }

	QVariantList schedule;
	std::vector<QThread *> scheduleThreads;

	int type;
	const std::map<std::string, Script> *scripts;
};

class FakeMainWindow : public QObject {
	Q_OBJECT
public:
	bool startCheck = true;
	bool stopCheck = true;
	bool recordCheck = true;
	bool streams = true;
	int markedRecord = 1;
	std::vector<std::string> calls;

public slots:
	bool startStreamingCheck()
	{
		calls.push_back("startStreamingCheck");
		return startCheck;
	}
	bool stopStreamingCheck()
	{
		calls.push_back("stopStreamingCheck");
		return stopCheck;
	}
	bool startRecordCheck()
	{
		calls.push_back("startRecordCheck");
		return recordCheck;
	}
	bool stopRecordCheck()
	{
		calls.push_back("stopRecordCheck");
		return recordCheck;
	}
	int GetMarkedState(int state) const { return state == 4 ? markedRecord : 0; }
	void StartStreaming();
	void StopStreaming();
	void StartRecording();
	void StopRecording();
};

class LiveTest : public testing::Test {
public:
	static QString &configFolder()
	{
		static QString folder;
		return folder;
	}
	static int configPath(char *buffer, size_t size, const char *name)
	{
		return std::snprintf(buffer, size, "%s/%s", configFolder().toUtf8().constData(), name);
	}

	void SetUp() override;
	void TearDown() override;

	// Everything queued to the store and back has run.
	bool settle();
	// Runs fn on the store's thread and waits, running this thread's events.
	bool onStore(const std::function<void()> &fn);
	void setLiveForTearDown();
	// A selected address channel on `output` (0 none, 1 horizontal, 2 vertical);
	// its stream key is its name unless one is given.
	void addChannel(const QString &uuid, const QString &name, int order, int output = 0,
			const QString &platform = QStringLiteral("Custom RTMP"), const QString &streamKey = {});
	std::vector<int> takeStatuses();
	std::vector<int> takeStates();

	VTOChannelDataAPI *store = nullptr;
	VTOPlatformApi *api = nullptr;
	std::unique_ptr<FakeMainWindow> window;
	std::map<std::string, Script> scripts;
	std::vector<int> statuses;
	std::vector<int> states;
	std::vector<int> recordStates;
	std::vector<QString> alerts;
	std::vector<int> hostEvents;
	int liveEndedCount = 0;
	int outputCount = 0;
	QList<QMetaObject::Connection> connections;
	bool started = false;
};

} // namespace live_test
