#include "libjobline/jobline.h"

#include "catalogue.h"

#include <libbasekit/basekit-task.h>
#include <libbasekit/basekit.h>
#include <libmsgbus/process-channel.h>

#include <QCoreApplication>

namespace vto::task::subproc {

struct ParamsImpl {
	Handler listener;
};

struct TaskImpl {
	~TaskImpl()
	{
		if (translator)
			QCoreApplication::removeTranslator(translator.get());
	}
	std::shared_ptr<ParamsImpl> startParams;
	ipc::subproc::Subproc subproc;
	std::unique_ptr<Translator> translator = std::make_unique<Translator>();
};

namespace {

std::shared_ptr<TaskImpl> g_child;

void register_shutdown()
{
	static const bool registered = [] {
		vto_qapp_deconstruct_add_cb([] { g_child.reset(); });
		return true;
	}();
	(void)registered;
}

void create_child(const Params &params, const std::shared_ptr<ParamsImpl> &impl)
{
	std::lock_guard lock(vto_global_mutex());
	if (g_child)
		return;
	ipc::subproc::Params ipcParams;
	ipcParams.listen(QCoreApplication::instance(),
			 [impl](ipc::subproc::Subproc subproc, ipc::Event event, const Attrs &) {
				 if (event == ipc::SubprocQuit) {
					 QCoreApplication::quit();
				 } else if (event == ipc::SubprocCloseRequested) {
					 subproc.allowClose(true);
					 if (impl->listener && g_child)
						 impl->listener(Task(g_child), CloseRequested, {});
				 }
			 });
	auto task = std::make_shared<TaskImpl>();
	task->startParams = impl;
	task->subproc = ipc::subproc::init(ipcParams);
	g_child = task;
	register_shutdown();
	(void)params;

	const QString path = detail::cataloguePath(task->subproc.attr("localeDir", QString()).toString(),
						   task->subproc.attr("locale", QString()).toString());
	if (detail::readCatalogue(path, task->translator->translations))
		QCoreApplication::installTranslator(task->translator.get());
}

} // namespace

Translator::~Translator() = default;

QString Translator::translate(const char *, const char *sourceText, const char *, int) const
{
	return sourceText ? translations.value(QByteArray(sourceText)) : QString();
}

bool Translator::isEmpty() const
{
	return translations.isEmpty();
}

Params::Params() : d(std::make_shared<ParamsImpl>()) {}
Params::Params(const Params &other) = default;
Params::Params(Params &&other) noexcept = default;
Params::Params(const std::shared_ptr<ParamsImpl> &impl) : d(impl) {}
Params::~Params() = default;
Params &Params::operator=(const Params &other) = default;
Params &Params::operator=(Params &&other) noexcept = default;

const Params &Params::listen(const Handler &handler) const
{
	d->listener = handler;
	return *this;
}

Task init(const Params &params)
{
	if (!vto_current_is_main_thread())
		return Task(std::shared_ptr<TaskImpl>());
	if (!g_child)
		create_child(params, params.d);
	return Task(g_child);
}

Task::Task(const Task &other) = default;
Task::Task(Task &&other) noexcept = default;
Task::Task(const std::shared_ptr<TaskImpl> &impl) : d(impl) {}
Task::~Task() = default;
Task &Task::operator=(const Task &other) = default;
Task &Task::operator=(Task &&other) noexcept = default;

Task::operator bool() const
{
	return bool(d);
}

QStringList Task::args()
{
	return d->subproc.args();
}

Attrs Task::attrs()
{
	return d->subproc.attrs();
}

QVariant Task::attr(const QString &name, const QVariant &defaultValue)
{
	return d->subproc.attr(name, defaultValue);
}

QString Task::env(const char *name, const QString &defaultValue)
{
	return d->subproc.env(name, defaultValue);
}

bool Task::progress(int percent, const QString &msg) const
{
	return d->subproc.progress(0, percent, msg);
}

void Task::exit(int code, const Attrs &attrs, const QString &msg) const
{
	d->subproc.exit(code, attrs, msg);
}

QString Task::tr(const QString &text)
{
	return d->translator->translations.value(text.toUtf8());
}

QString Task::tr(const char *text)
{
	return d->translator->translations.value(QByteArray(text));
}

} // namespace vto::task::subproc
