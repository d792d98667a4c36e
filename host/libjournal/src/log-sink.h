#pragma once
// Where records go: the session's log file once its folder is known, a
// bounded memory buffer before that, stderr when asked for, and the handler.

#include "log-record.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace vto::journal {

// What the handler is shown of a record.
struct HandlerView {
	bool personal;
	vto_log_level_t level;
	const char *module;
	const vto_datetime_t &time;
	unsigned thread;
	const char *file;
	int line;
	const char *message;
};

class LogSink {
public:
	static constexpr size_t kBufferLimit = 10000;

	static LogSink &instance();

	bool init(const char *version, const char *project, const char *session);
	void setGlobalField(const char *key, const char *value);
	void setHandler(vto_log_handler_t handler, void *param);

	bool setDirectory(const char *folder);
	void close();
	std::string filePath();
	size_t bufferedCount();

	// Writes (or buffers) the record, echoes it and hands it to the handler.
	void submit(Json body, const HandlerView &view);
	// The journal's own records: written and echoed, never handed to the
	// handler.
	void submitOwn(Json body, const HandlerView &view);
	// A record counted instead of written is still shown to the handler.
	void notifyHandler(const HandlerView &view);
	void resetForTesting();

private:
	struct Context {
		std::string version;
		std::string project;
		std::string session = "session";
		Json global = Json::object();
	};

	LogSink();
	std::shared_ptr<const Context> context();
	static std::string render(const Json &body, const Context &context);
	void writeLocked(const std::string &line);
	void write(Json body);
	void bufferLocked(Json body);
	void echo(const HandlerView &view);
	void callHandler(const HandlerView &view);

	std::mutex contextMutex_;
	std::shared_ptr<const Context> context_;
	bool initialised_ = false;

	std::mutex writeMutex_;
	int fd_ = -1;
	std::atomic<bool> open_ = false;
	std::string path_;
	std::deque<Json> buffer_;
	size_t dropped_ = 0;

	std::mutex handlerMutex_;
	vto_log_handler_t handler_ = nullptr;
	void *handlerParam_ = nullptr;
	// Held shared by each handler call: a change of handler waits for the
	// calls to the one before, whose parameter the caller may then free.
	std::shared_mutex handlerCalls_;

	std::atomic<bool> echoStderr_ = false;
};

} // namespace vto::journal
