#pragma once
// Runs a fixed set of programs, the tasks of a "tasks.json", as child
// processes with dependencies, time-outs, progress and exit results
// (vto::task::mainproc), and lets a program that runs as a task reach its
// controller (vto::task::subproc). Everything is used on the main thread.

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <QVariant>

#include <functional>
#include <memory>

namespace vto::task {

using Attrs = QHash<QString, QVariant>;

enum Event : int {
	ProgressChanged = 0,
	TaskFinished = 1,
	AllFinished = 2,
	CloseRequested = 3,
};

namespace mainproc {

enum TaskState : int {
	NotStarted = 0,
	Running = 1,
	Ok = 2,
	Failed = 3,
	FailedWithDeps = 4,
	Timeout = 5,
};

// Exit codes the runner itself gives.
constexpr int k_open_failed = 20000;
constexpr int k_failed_with_dependencies = 20001;

struct TaskImpl;

class Task {
public:
	Task();
	Task(const Task &other);
	Task(Task &&other) noexcept;
	Task(const std::shared_ptr<TaskImpl> &impl);
	~Task();
	Task &operator=(const Task &other);
	Task &operator=(Task &&other) noexcept;

	// The loaded task of exactly that name, or an empty handle.
	static Task from(const QString &name);

	explicit operator bool() const;
	QString name();
	QString exe();
	QStringList params();
	QStringList dependencies();
	bool parallel() const;
	bool must() const;
	bool silent() const;
	int timeout() const;
	bool isRunning() const;
	bool isOk() const;
	bool isFailed() const;
	bool isFailedWithDeps() const;
	bool isTimeout() const;
	bool isFinished() const;

	// A run of this task alone; true when it runs or its start was tried.
	bool open(const QStringList &args, const Attrs &attrs) const;
	void close() const;
	void wait(int ms) const;

	// The task's catalogue entry; a null string when there is none.
	QString tr(const QString &text);
	QString tr(const char *text);

private:
	std::shared_ptr<TaskImpl> d;
};

using Handler = std::function<void(Task, Event, const Attrs &)>;

// Reads dir/tasks.json; binDir joins PATH and is the base of each program
// and catalogue. The number of tasks added, -1 off the main thread or when
// the file cannot be read.
int load(const QString &dir, const QString &binDir, const QString &locale);
int load(const QString &dir, const QString &locale);

// Queues the named tasks (all loaded ones for the second form) and starts
// what may start: the number running after the first pass, 0 when nothing
// was queued or could start, -1 off the main thread, -2 while a run is open.
int run(const QStringList &names, const QStringList &args, const Attrs &attrs, bool skipFinished);
int run(const QStringList &args, const Attrs &attrs, bool skipFinished);
bool listen(const Handler &handler);
// Ends every running task by its close way.
void close();
// Waits for the running tasks, at most ms in all (-1: no limit).
void wait(int ms);

} // namespace mainproc

namespace subproc {

struct ParamsImpl;
struct TaskImpl;
class Task;

using Handler = std::function<void(Task, Event, const Attrs &)>;

class Params {
public:
	Params();
	Params(const Params &other);
	Params(Params &&other) noexcept;
	Params(const std::shared_ptr<ParamsImpl> &impl);
	~Params();
	Params &operator=(const Params &other);
	Params &operator=(Params &&other) noexcept;

	// The handler of close requests; copies share it.
	const Params &listen(const Handler &handler) const;

private:
	friend Task init(const Params &params);
	std::shared_ptr<ParamsImpl> d;
};

class Task {
public:
	Task(const Task &other);
	Task(Task &&other) noexcept;
	Task(const std::shared_ptr<TaskImpl> &impl);
	~Task();
	Task &operator=(const Task &other);
	Task &operator=(Task &&other) noexcept;

	explicit operator bool() const;
	QStringList args();
	Attrs attrs();
	QVariant attr(const QString &name, const QVariant &defaultValue);
	QString env(const char *name, const QString &defaultValue);
	bool progress(int percent, const QString &msg) const;
	void exit(int code, const Attrs &attrs, const QString &msg) const;
	QString tr(const QString &text);
	QString tr(const char *text);

private:
	std::shared_ptr<TaskImpl> d;
};

// Connects this process to its controller once; later calls return the same
// task. An empty task off the main thread.
Task init(const Params &params);

// Serves every Qt translation call of the child from the task's catalogue.
class Translator : public QTranslator {
	Q_OBJECT
public:
	using QTranslator::QTranslator;
	~Translator() override;
	QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
			  int n = -1) const override;
	bool isEmpty() const override;

	QMap<QByteArray, QString> translations;
};

} // namespace subproc

} // namespace vto::task
