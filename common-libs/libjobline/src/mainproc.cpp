#include "libjobline/jobline.h"

#include "catalogue.h"

#include <libbasekit/basekit-task.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libmsgbus/process-channel.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include <optional>

namespace vto::task::mainproc {

struct TaskImpl {
	int state = NotStarted;
	QString name;
	bool parallel = true;
	int timeout = -1;
	bool must = true;
	bool silent = true;
	int closeWay = 1;
	int closeTimeout = 1000;
	int closeExitCode = 0;
	QStringList dependencies;
	QString exe;
	QStringList params;
	Attrs attrs;
	QMap<QByteArray, QString> translations;
	bool finishReported = false;
	// Counts the starts: a time-out set by one start is void for the next.
	quint64 starts = 0;
	ipc::mainproc::Subproc subproc;
	bool normal = false;
	std::optional<int> exitCode;
	std::optional<Attrs> exitAttrs;
	QString msg;
};

namespace {

constexpr const char *k_module = "libjobline";
constexpr int k_close = 0;
constexpr int k_kill = 1;

using TaskPtr = std::shared_ptr<TaskImpl>;

struct TaskRegistry {
	QList<TaskPtr> tasks;
	Handler listener;
	QStringList runArgs;
	Attrs runAttrs;
	QList<TaskPtr> runTasks;
	// A pass is under way: results it records are checked once it is done.
	int passDepth = 0;
	bool checkAfterPass = false;
	bool completing = false;
};

TaskRegistry &registry()
{
	static TaskRegistry instance;
	return instance;
}

void debug_record(const char *format, const QString &name)
{
	const QByteArray text = name.toUtf8();
	vto_debug(false, k_module, __FILE__, __LINE__, 1, format, text.constData());
}

bool finished(const TaskImpl &task)
{
	return task.state == Ok || task.state == Failed || task.state == FailedWithDeps || task.state == Timeout;
}

TaskPtr find(const QString &name)
{
	for (const TaskPtr &task : registry().tasks) {
		if (task->name == name)
			return task;
	}
	return nullptr;
}

void end_by_close_way(const TaskPtr &task)
{
	if (task->closeWay == k_close)
		task->subproc.close();
	else
		task->subproc.kill(task->closeExitCode);
}

Attrs result_map(const TaskImpl &task)
{
	Attrs map{{"name", task.name}, {"normal", task.normal}};
	if (task.exitCode)
		map.insert("exitCode", *task.exitCode);
	if (task.exitAttrs)
		map.insert("exitAttrs", *task.exitAttrs);
	map.insert("msg", task.msg);
	return map;
}

void complete_run();
int pass();
void after_pass();

void completion_check()
{
	if (registry().runTasks.isEmpty())
		return;
	const int running = pass();
	if (running == 0)
		complete_run();
	else
		after_pass();
}

void record_result(const TaskPtr &task, bool normal, std::optional<int> exitCode, std::optional<Attrs> exitAttrs,
		   const QString &msg)
{
	TaskRegistry &r = registry();
	if (!task || task->finishReported)
		return;
	task->finishReported = true;
	if (!finished(*task))
		task->state = normal && exitCode.value_or(-1) == 0 ? Ok : Failed;
	task->normal = normal;
	task->exitCode = exitCode;
	task->exitAttrs = exitAttrs;
	task->msg = msg;
	if (r.listener) {
		r.listener(Task(task), TaskFinished,
			   {{"name", task->name},
			    {"normal", normal},
			    {"exitCode", exitCode.value_or(0)},
			    {"exitAttrs", exitAttrs.value_or(Attrs())},
			    {"msg", msg}});
	}
	if (r.completing)
		return;
	if (r.passDepth > 0) {
		r.checkAfterPass = true;
		return;
	}
	completion_check();
}

void time_out(const std::weak_ptr<TaskImpl> &weak, quint64 attempt)
{
	const TaskPtr task = weak.lock();
	if (!task || task->state != Running || task->starts != attempt)
		return;
	debug_record("%s task timeout and will be killed", task->name);
	task->state = Timeout;
	end_by_close_way(task);
}

// 1 when a start was tried, 0 when the dependencies hold the task back.
int start(const TaskPtr &task)
{
	TaskRegistry &r = registry();
	const ipc::mainproc::Params params = task->subproc.params();
	QList<TaskPtr> dependencies;
	for (const QString &name : params.attr("dependencies").toStringList()) {
		const TaskPtr dependency = find(name);
		if (!dependency || (dependency->must && dependency->state != Ok))
			return 0;
		dependencies.append(dependency);
	}

	task->subproc.resetArgs();
	params.args(params.args() + r.runArgs);
	task->subproc.resetAttrs();
	Attrs merged = params.attrs();
	for (auto it = task->attrs.cbegin(); it != task->attrs.cend(); ++it)
		merged.insert(it.key(), it.value());
	for (auto it = r.runAttrs.cbegin(); it != r.runAttrs.cend(); ++it)
		merged.insert(it.key(), it.value());
	for (const TaskPtr &dependency : dependencies) {
		if (dependency->state != Ok || !dependency->exitAttrs)
			continue;
		for (auto it = dependency->exitAttrs->cbegin(); it != dependency->exitAttrs->cend(); ++it)
			merged.insert(it.key(), it.value());
	}
	params.attrs(merged);

	if (task->subproc.open()) {
		task->state = Running;
		const quint64 attempt = ++task->starts;
		if (task->timeout >= 0) {
			std::weak_ptr<TaskImpl> weak = task;
			QTimer::singleShot(task->timeout, QCoreApplication::instance(),
					   [weak, attempt] { time_out(weak, attempt); });
		}
	} else {
		record_result(task, false, k_open_failed, Attrs(), QStringLiteral("open failed"));
	}
	return 1;
}

int pass_inner()
{
	TaskRegistry &r = registry();
	if (r.runTasks.isEmpty())
		return -1;
	int running = 0;
	// A copy: a start may record a result, and a listener may look around.
	const QList<TaskPtr> queued = r.runTasks;
	for (const TaskPtr &task : queued) {
		if (finished(*task))
			continue;
		if (task->state == Running) {
			++running;
			continue;
		}
		if (task->subproc.params().attr("parallel").toBool()) {
			running += start(task);
		} else if (running == 0) {
			return start(task);
		}
	}
	return running;
}

int pass()
{
	TaskRegistry &r = registry();
	++r.passDepth;
	const int running = pass_inner();
	--r.passDepth;
	return running;
}

void after_pass()
{
	TaskRegistry &r = registry();
	if (r.passDepth > 0 || !r.checkAfterPass)
		return;
	r.checkAfterPass = false;
	completion_check();
}

void complete_run()
{
	TaskRegistry &r = registry();
	r.checkAfterPass = false;
	bool ok = true;
	QVariantList results;
	r.completing = true;
	const QList<TaskPtr> queued = r.runTasks;
	for (const TaskPtr &task : queued) {
		if (!finished(*task)) {
			task->state = FailedWithDeps;
			debug_record("task failed with dependencies, name: %s", task->name);
			record_result(task, false, k_failed_with_dependencies, Attrs(),
				      QStringLiteral("failed with dependencies"));
		}
		if (task->state != Ok)
			ok = false;
		results.append(result_map(*task));
	}
	r.completing = false;
	r.runArgs.clear();
	r.runAttrs.clear();
	r.runTasks.clear();
	if (r.listener)
		r.listener(Task(), AllFinished, {{"ok", ok}, {"tasks", results}});
}

void on_event(const std::weak_ptr<TaskImpl> &weak, ipc::Event event, const Attrs &attrs)
{
	const TaskPtr task = weak.lock();
	switch (event) {
	case ipc::SubprocExiting:
		if (task)
			debug_record("task process Event::SubprocExiting, name: %s", task->name);
		record_result(task, true, attrs.value("exitCode").toInt(), attrs.value("exitAttrs").toHash(),
			      attrs.value("exitMsg").toString());
		break;
	case ipc::SubprocExited:
		if (!task)
			return;
		debug_record("task process Event::SubprocExited, name: %s", task->name);
		record_result(task, attrs.value("normal").toBool(), task->subproc.exitCode(), task->subproc.exitAttrs(),
			      task->subproc.exitMsg());
		break;
	case ipc::SubprocProgressChanged:
		if (!task)
			return;
		debug_record("task process Event::SubprocProgressChanged, name: %s", task->name);
		if (registry().listener)
			registry().listener(Task(task), ProgressChanged,
					    {{"name", task->name},
					     {"percent", attrs.value("percent").toInt()},
					     {"msg", attrs.value("msg").toString()}});
		break;
	default:
		break;
	}
}

void shut_down()
{
	close();
	for (const TaskPtr &task : registry().tasks) {
		if (task->state == Running)
			task->subproc.wait(task->closeTimeout);
	}
	registry().tasks.clear();
}

void register_shutdown()
{
	static const bool registered = [] {
		vto_qapp_deconstruct_add_cb(shut_down);
		return true;
	}();
	(void)registered;
}

bool bool_key(const QJsonObject &object, const char *key, bool defaultValue)
{
	const QJsonValue value = object.value(QLatin1String(key));
	return value.isBool() ? value.toBool() : defaultValue;
}

int int_value(const QJsonValue &value, int defaultValue)
{
	return value.isDouble() ? value.toInt(defaultValue) : defaultValue;
}

int close_way(const QJsonValue &close)
{
	const QJsonValue way = close.toObject().value(QLatin1String("way"));
	if (!close.isObject() || !way.isString())
		return k_kill;
	const QString word = way.toString().toLower();
	return word == QLatin1String("close") ? k_close : k_kill;
}

} // namespace

int load(const QString &dir, const QString &binDir, const QString &locale)
{
	if (!vto_current_is_main_thread())
		return -1;
	QJsonArray document;
	QJsonObject notAnArray;
	if (!vto_read_json(document, dir + QStringLiteral("/tasks.json"))) {
		// A document that holds no array reads, and adds nothing.
		if (!vto_read_json(notAnArray, dir + QStringLiteral("/tasks.json")))
			return -1;
	}
	register_shutdown();
	vto_env_add_path(binDir);
	int added = 0;
	for (const QJsonValue &element : document) {
		const QJsonObject object = element.toObject();
		const QString name = object.value(QLatin1String("name")).toString();
		if (find(name))
			continue;
		auto task = std::make_shared<TaskImpl>();
		task->name = name;
		task->parallel = bool_key(object, "parallel", true);
		task->timeout = int_value(object.value(QLatin1String("timeout")), -1);
		task->must = bool_key(object, "must", true);
		task->silent = bool_key(object, "silent", true);
		task->dependencies = vto_to_string_list(object.value(QLatin1String("dependencies")).toArray());
		task->exe = object.value(QLatin1String("exe")).toString();
		task->params = vto_to_string_list(object.value(QLatin1String("params")).toArray());
		task->attrs = object.value(QLatin1String("attrs")).toObject().toVariantHash();
		const QJsonValue close = object.value(QLatin1String("close"));
		const QJsonObject closeObject = close.toObject();
		task->closeWay = close_way(close);
		task->closeTimeout = int_value(closeObject.value(QLatin1String("timeout")), 1000);
		task->closeExitCode = int_value(closeObject.value(QLatin1String("exitCode")), 0);

		std::weak_ptr<TaskImpl> weak = task;
		ipc::mainproc::Params params;
		params.name(name)
			.program(binDir + QLatin1Char('/') + task->exe)
			.args(task->params)
			.attrs({{"parallel", task->parallel},
				{"timeout", task->timeout},
				{"must", task->must},
				{"silent", task->silent},
				{"dependencies", task->dependencies},
				{"params", task->params},
				{"localeDir", binDir + QLatin1Char('/') + name + QStringLiteral("/locale")},
				{"locale", locale}})
			.autoClose(false, 1, 1000, 0)
			.listen(QCoreApplication::instance(),
				[weak](ipc::mainproc::Subproc, ipc::Event event, const Attrs &attrs) {
					on_event(weak, event, attrs);
				});
		task->subproc = ipc::mainproc::create(params);
		task->subproc.saveDefaultProgram();
		task->subproc.saveDefaultArgs();
		task->subproc.saveDefaultAttrs();
		registry().tasks.append(task);
		++added;

		detail::readCatalogue(
			detail::cataloguePath(params.attr("localeDir").toString(), params.attr("locale").toString()),
			task->translations);
	}
	return added;
}

int load(const QString &dir, const QString &locale)
{
	return load(dir, dir, locale);
}

int run(const QStringList &names, const QStringList &args, const Attrs &attrs, bool skipFinished)
{
	if (!vto_current_is_main_thread())
		return -1;
	if (names.isEmpty())
		return 0;
	TaskRegistry &r = registry();
	if (!r.runTasks.isEmpty())
		return -2;
	QList<TaskPtr> queued;
	QStringList seen;
	for (const QString &name : names) {
		const TaskPtr task = find(name);
		if (!task || seen.contains(name))
			continue;
		seen.append(name);
		if (skipFinished && finished(*task))
			continue;
		queued.append(task);
	}
	if (queued.isEmpty())
		return 0;
	for (const TaskPtr &task : queued) {
		task->state = NotStarted;
		task->finishReported = false;
	}
	r.runTasks = queued;
	r.runArgs = args;
	r.runAttrs = attrs;
	const int running = pass();
	if (running == 0)
		complete_run();
	else
		after_pass();
	return running;
}

int run(const QStringList &args, const Attrs &attrs, bool skipFinished)
{
	if (!vto_current_is_main_thread())
		return -1;
	QStringList names;
	for (const TaskPtr &task : registry().tasks)
		names.append(task->name);
	return run(names, args, attrs, skipFinished);
}

bool listen(const Handler &handler)
{
	if (!vto_current_is_main_thread())
		return false;
	registry().listener = handler;
	return true;
}

void close()
{
	if (!vto_current_is_main_thread())
		return;
	for (const TaskPtr &task : registry().tasks) {
		if (task->state == Running)
			end_by_close_way(task);
	}
}

void wait(int ms)
{
	if (!vto_current_is_main_thread())
		return;
	const QList<TaskPtr> tasks = registry().tasks;
	if (ms < 0) {
		for (const TaskPtr &task : tasks) {
			if (task->state == Running)
				task->subproc.wait(-1);
		}
		return;
	}
	qint64 budget = ms;
	for (const TaskPtr &task : tasks) {
		if (task->state != Running)
			continue;
		QElapsedTimer clock;
		clock.start();
		task->subproc.wait(int(budget));
		budget -= clock.elapsed();
		if (budget <= 0)
			break;
	}
}

Task::Task() = default;
Task::Task(const Task &other) = default;
Task::Task(Task &&other) noexcept = default;
Task::Task(const std::shared_ptr<TaskImpl> &impl) : d(impl) {}
Task::~Task() = default;
Task &Task::operator=(const Task &other) = default;
Task &Task::operator=(Task &&other) noexcept = default;

Task Task::from(const QString &name)
{
	if (!vto_current_is_main_thread())
		return Task();
	return Task(find(name));
}

Task::operator bool() const
{
	return bool(d);
}

QString Task::name()
{
	return d->name;
}

QString Task::exe()
{
	return d->exe;
}

QStringList Task::params()
{
	return d->params;
}

QStringList Task::dependencies()
{
	return d->dependencies;
}

bool Task::parallel() const
{
	return d->parallel;
}

bool Task::must() const
{
	return d->must;
}

bool Task::silent() const
{
	return d->silent;
}

int Task::timeout() const
{
	return d->timeout;
}

bool Task::isRunning() const
{
	return d->state == Running;
}

bool Task::isOk() const
{
	return d->state == Ok;
}

bool Task::isFailed() const
{
	return d->state == Failed;
}

bool Task::isFailedWithDeps() const
{
	return d->state == FailedWithDeps;
}

bool Task::isTimeout() const
{
	return d->state == Timeout;
}

bool Task::isFinished() const
{
	return finished(*d);
}

bool Task::open(const QStringList &args, const Attrs &attrs) const
{
	if (!vto_current_is_main_thread())
		return false;
	if (d->state == Running)
		return true;
	return run({d->name}, args, attrs, false) == 1;
}

void Task::close() const
{
	if (d->state == Running)
		end_by_close_way(d);
}

void Task::wait(int ms) const
{
	if (d->state == Running)
		d->subproc.wait(ms);
}

QString Task::tr(const QString &text)
{
	return d->translations.value(text.toUtf8());
}

QString Task::tr(const char *text)
{
	return d->translations.value(QByteArray(text));
}

} // namespace vto::task::mainproc
