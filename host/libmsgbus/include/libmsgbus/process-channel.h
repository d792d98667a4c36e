#pragma once
// A parent and its child programs, over one local socket per controller:
// the parent starts each child with arguments and attributes, the child
// reports progress and its exit, the parent asks it to close.
//
// The controller's server has a random name, is open to this user only and
// reaches the child in an environment variable with a one-time token for
// that start. Each message is a 32-bit big-endian length, then JSON.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace vto::ipc {

using Attrs = QHash<QString, QVariant>;

enum Event : int {
	// To the child: end the event loop.
	SubprocQuit = 0,
	// To the parent: the child reported its exit ("exitCode", "exitAttrs", "exitMsg").
	SubprocExiting = 3,
	// To the parent: the process ended ("normal").
	SubprocExited = 4,
	// To the parent: the child reported progress ("percent", "msg").
	SubprocProgressChanged = 6,
	// To the child: the parent asks it to end.
	SubprocCloseRequested = 7,
};

namespace mainproc {

class Subproc;
struct ParamsData;
struct SubprocData;
using Handler = std::function<void(Subproc, Event, const Attrs &)>;

// Start parameters; copies share one state.
class Params {
public:
	Params();
	QString name() const;
	const Params &name(const QString &name) const;
	QString program() const;
	const Params &program(const QString &program) const;
	QStringList args() const;
	const Params &args(const QStringList &args) const;
	Attrs attrs() const;
	const Params &attrs(const Attrs &attrs) const;
	QVariant attr(const QString &name, const QVariant &defaultValue = {}) const;
	const Params &setAttr(const QString &name, const QVariant &value) const;
	// How the channel would end the child by itself when the parent goes
	// (way 0 close, 1 kill with exitCode, after timeout milliseconds). Kept
	// with the parameters; the task runner, its only user, turns it off.
	const Params &autoClose(bool enabled, int way, int timeout, int exitCode) const;
	// The handler runs on context's thread; dropped with context.
	const Params &listen(QObject *context, const Handler &handler) const;

private:
	friend struct SubprocData;
	std::shared_ptr<ParamsData> d;
};

// A child program; starts nothing until open.
Subproc create(const Params &params);

class Subproc {
public:
	Subproc() = default;
	explicit operator bool() const { return bool(d); }
	// The parameters the next open uses, shared with this handle.
	Params params() const;
	void saveDefaultProgram() const;
	void saveDefaultArgs() const;
	void saveDefaultAttrs() const;
	void resetProgram() const;
	void resetArgs() const;
	void resetAttrs() const;
	// Starts the child; false when it could not be run or runs already.
	bool open() const;
	bool isRunning() const;
	// Asks the child to end.
	void close() const;
	// Ends the child at once; exitCode is what its exit records, since a
	// killed process has none of its own.
	void kill(int exitCode) const;
	// Until the child ended or ms passed (-1: no limit); true once it ended.
	bool wait(int ms) const;
	std::optional<int> exitCode() const;
	std::optional<Attrs> exitAttrs() const;
	QString exitMsg() const;

private:
	friend Subproc create(const Params &params);
	friend struct SubprocData;
	explicit Subproc(std::shared_ptr<SubprocData> data) : d(std::move(data)) {}
	std::shared_ptr<SubprocData> d;
};

} // namespace mainproc

namespace subproc {

class Subproc;
struct ParamsData;
struct SubprocData;
using Handler = std::function<void(Subproc, Event, const Attrs &)>;

class Params {
public:
	Params();
	const Params &listen(QObject *context, const Handler &handler) const;

private:
	friend struct SubprocData;
	friend Subproc init(const Params &params);
	std::shared_ptr<ParamsData> d;
};

// Connects this process to the parent that started it (once; later calls
// return the same handle). A program started by nobody gets its own
// command line and no attributes, and its reports go nowhere.
Subproc init(const Params &params);

class Subproc {
public:
	Subproc() = default;
	explicit operator bool() const { return bool(d); }
	QStringList args() const;
	Attrs attrs() const;
	QVariant attr(const QString &name, const QVariant &defaultValue) const;
	QString env(const char *name, const QString &defaultValue) const;
	// False when the parent cannot be told.
	bool progress(int step, int percent, const QString &msg) const;
	// Reports the result; the parent has it once this returns.
	void exit(int code, const Attrs &attrs, const QString &msg) const;
	// The answer to a close request: true lets the parent end this child.
	void allowClose(bool allow) const;

private:
	friend Subproc init(const Params &params);
	friend struct SubprocData;
	explicit Subproc(std::shared_ptr<SubprocData> data) : d(std::move(data)) {}
	std::shared_ptr<SubprocData> d;
};

} // namespace subproc

} // namespace vto::ipc
