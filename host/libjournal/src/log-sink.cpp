/*
 * Turns records into JSON lines and routes them to a file, to memory while no file is open, to
 * stderr and to a callback. submit passes a record through write, echo and callHandler in that
 * order; setDirectory opens the file and replays what was buffered. Project, version, session and
 * global fields sit in a context that is replaced whole, so rendering needs no lock. init belongs
 * before setDirectory, because the session known at that point names the file.
 */
#include "log-sink.h"

#include "log-folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vto::journal {

namespace {

bool echoRequested()
{
	const char *value = getenv("VELTOCAST_LOG_STDERR");
	return value && strcmp(value, "1") == 0;
}

// The whole line or nothing more can be done; short writes are retried so a
// line is never left half-written for the next one to run into.
void writeFully(int fd, const char *data, size_t size)
{
	while (size > 0) {
		const ssize_t written = ::write(fd, data, size);
		if (written < 0) {
			if (errno == EINTR)
				continue;
			// Other errors, such as a full disk, end the attempt without telling the caller, and
			// the rest of the data is lost.
			return;
		}
		data += written;
		size -= size_t(written);
	}
}

// Per thread, so a record logged from within a handler skips the handler while other threads still
// reach it.
thread_local bool insideHandler = false;

} // namespace

LogSink &LogSink::instance()
{
	// Never destroyed: records logged by static destructors at exit still
	// find a sink.
	static LogSink *sink = new LogSink;
	return *sink;
}

LogSink::LogSink() : context_(std::make_shared<Context>()), echoStderr_(echoRequested()) {}

// The caller gets a shared snapshot that init and setGlobalField replace but never alter, so it
// can be read after the lock is gone.
std::shared_ptr<const LogSink::Context> LogSink::context()
{
	std::lock_guard lock(contextMutex_);
	return context_;
}

// Only the first call counts; a later one returns false and changes nothing. Global fields set
// earlier survive because the new context starts as a copy.
bool LogSink::init(const char *version, const char *project, const char *session)
{
	std::lock_guard lock(contextMutex_);
	if (initialised_)
		return false;
	initialised_ = true;
	auto next = std::make_shared<Context>(*context_);
	next->version = version ? version : "";
	next->project = project ? project : "";
	next->session = session && *session ? session : "session";
	context_ = std::move(next);
	return true;
}

void LogSink::setGlobalField(const char *key, const char *value)
{
	if (!key || !*key)
		return;
	std::lock_guard lock(contextMutex_);
	auto next = std::make_shared<Context>(*context_);
	if (value)
		next->global[key] = censoredValue(key, value);
	else
		next->global.erase(key);
	context_ = std::move(next);
}

void LogSink::setHandler(vto_log_handler_t handler, void *param)
{
	{
		std::lock_guard lock(handlerMutex_);
		handler_ = handler;
		handlerParam_ = param;
	}
	// A handler that changes the handler would wait for itself.
	if (!insideHandler) {
		// Waits for running handler calls. handlerMutex_ is released first: a call holds
		// handlerCalls_ while it takes handlerMutex_, so keeping both here could deadlock.
		const std::unique_lock calls(handlerCalls_);
	}
}

std::string LogSink::render(const Json &body, const Context &context)
{
	Json record = body;
	record["project"] = context.project;
	record["version"] = context.version;
	record["session"] = context.session;
	record["global"] = context.global;
	// Invalid UTF-8 is replaced instead of throwing, and JSON escapes line breaks within strings,
	// so a record stays on one line.
	std::string line = record.dump(-1, ' ', false, Json::error_handler_t::replace);
	line += '\n';
	return line;
}

bool LogSink::setDirectory(const char *folder)
{
	if (!folder || !*folder)
		return false;
	std::string folderPath = folder;
	// "/tmp/log//" becomes "/tmp/log", while a lone "/" is kept.
	while (folderPath.size() > 1 && folderPath.back() == '/')
		folderPath.pop_back();
	if (!makePrivateFolders(folderPath))
		return false;

	const auto ctx = context();
	const std::string path = folderPath + "/" + logFileName(ctx->session);
	const int fd = ::open(path.c_str(), O_CREAT | O_APPEND | O_WRONLY | O_CLOEXEC, 0600);
	if (fd < 0)
		return false;
	// The file may be left from an earlier run with looser rights.
	if (fchmod(fd, 0600) != 0) {
		::close(fd);
		return false;
	}

	// Up to here a failure leaves the current file in use. Swap and replay share one lock, so new
	// records land after the buffered ones.
	std::lock_guard lock(writeMutex_);
	if (fd_ >= 0)
		::close(fd_);
	fd_ = fd;
	path_ = path;

	std::string chunk;
	auto flushChunk = [&] {
		writeFully(fd_, chunk.data(), chunk.size());
		chunk.clear();
	};
	// With a limit of 10000, 10003 early records leave 10000 in the buffer and dropped_ at 3; the
	// notice goes ahead of the survivors.
	if (dropped_ > 0) {
		const std::string message =
			std::to_string(dropped_) + " earlier records were dropped before the log folder was known";
		const RecordSource source = {"journal", false, VTO_LOG_WARN, "journal", nullptr, 0};
		chunk += render(makeBody(source, currentTime(), currentThreadId(), message, Json::object()), *ctx);
	}
	for (const Json &body : buffer_) {
		// Buffered bodies get the context of now, not the one from when they were logged.
		chunk += render(body, *ctx);
		if (chunk.size() >= 64 * 1024)
			flushChunk();
	}
	flushChunk();
	buffer_.clear();
	dropped_ = 0;
	open_ = true;
	return true;
}

void LogSink::close()
{
	std::lock_guard lock(writeMutex_);
	if (fd_ >= 0) {
		fdatasync(fd_);
		::close(fd_);
	}
	fd_ = -1;
	path_.clear();
	open_ = false;
}

std::string LogSink::filePath()
{
	std::lock_guard lock(writeMutex_);
	return path_;
}

size_t LogSink::bufferedCount()
{
	std::lock_guard lock(writeMutex_);
	return buffer_.size();
}

void LogSink::writeLocked(const std::string &line)
{
	writeFully(fd_, line.data(), line.size());
}

void LogSink::bufferLocked(Json body)
{
	if (buffer_.size() >= kBufferLimit) {
		buffer_.pop_front();
		++dropped_;
	}
	buffer_.push_back(std::move(body));
}

void LogSink::write(Json body)
{
	// Rendered before taking the lock; a file closed meanwhile gets the
	// record buffered instead, a file opened meanwhile gets it rendered late.
	std::string line;
	// open_ is only a hint read without the lock; fd_ decides below.
	if (open_)
		line = render(body, *context());
	std::unique_lock lock(writeMutex_);
	if (fd_ >= 0) {
		if (line.empty()) {
			lock.unlock();
			line = render(body, *context());
			lock.lock();
		}
		// close may have run while the lock was released, so fd_ is tested again. body is still
		// whole, since render only read it.
		if (fd_ >= 0)
			writeLocked(line);
		else
			bufferLocked(std::move(body));
	} else {
		bufferLocked(std::move(body));
	}
}

// view must not point into body, which is moved away before echo and callHandler use view.
void LogSink::submit(Json body, const HandlerView &view)
{
	write(std::move(body));
	if (echoStderr_)
		echo(view);
	callHandler(view);
}

void LogSink::submitOwn(Json body, const HandlerView &view)
{
	write(std::move(body));
	if (echoStderr_)
		echo(view);
}

void LogSink::notifyHandler(const HandlerView &view)
{
	callHandler(view);
}

void LogSink::echo(const HandlerView &view)
{
	const vto_datetime_t &t = view.time;
	char time[32];
	snprintf(time, sizeof(time), "%02d:%02d:%02d.%03d", t.hour, t.minute, t.second, t.millisecond);
	std::string text = time;
	text += ' ';
	text += levelName(view.level);
	text += " [";
	text += view.module ? view.module : "";
	text += "] ";
	text += view.message;
	text += '\n';
	writeFully(STDERR_FILENO, text.data(), text.size());
}

void LogSink::callHandler(const HandlerView &view)
{
	// Stops endless recursion, and also a second shared lock by the same thread, which
	// std::shared_mutex does not allow.
	if (insideHandler)
		return;
	std::shared_lock calls(handlerCalls_);
	vto_log_handler_t handler;
	void *param;
	{
		std::lock_guard lock(handlerMutex_);
		handler = handler_;
		param = handlerParam_;
	}
	if (!handler)
		return;
	insideHandler = true;
	handler(view.personal, view.level, view.module, view.time, view.thread, view.file, view.line, view.message,
		param);
	insideHandler = false;
}

void LogSink::resetForTesting()
{
	// close takes writeMutex_ itself, so it has to stay outside the block that locks it next.
	close();
	{
		std::lock_guard lock(writeMutex_);
		buffer_.clear();
		dropped_ = 0;
	}
	{
		std::lock_guard lock(contextMutex_);
		context_ = std::make_shared<Context>();
		initialised_ = false;
	}
	setHandler(nullptr, nullptr);
	echoStderr_ = echoRequested();
}

} // namespace vto::journal
