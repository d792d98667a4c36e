// A task for the runner's tests. Its attribute "behave" says what it does:
//   ok | fail        exit 0 or 3 through the child side
//   count            exit 0 with the exit attribute count = 3
//   plain            end with 0 without reporting
//   record           write what it was handed to the file "out", exit 0
//   progress         report 50 % "half way", exit 0
//   hang             wait for a close request (written to "out"), then end
//   translate        write its translations to "out", exit 0

#include <libjobline/jobline.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

void write_out(vto::task::subproc::Task &task, const QJsonObject &object)
{
	QFile file(task.attr("out", QString()).toString());
	if (file.open(QIODevice::WriteOnly | QIODevice::Append))
		file.write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

} // namespace

int main(int argc, char **argv)
{
	QCoreApplication app(argc, argv);
	vto::task::subproc::Params params;
	vto::task::subproc::Task task = vto::task::subproc::init(params);
	const QString behave = task.attr("behave", QString()).toString();

	if (behave == "ok" || behave == "fail") {
		const int code = behave == "ok" ? 0 : 3;
		task.exit(code, {}, behave);
		return code;
	}
	if (behave == "count") {
		task.exit(0, {{"count", 3}}, QString());
		return 0;
	}
	if (behave == "record") {
		write_out(task, {{"args", QJsonArray::fromStringList(task.args())},
				 {"attrs", QJsonObject::fromVariantHash(task.attrs())},
				 {"env", task.env("JOBLINE_TEST_ENV", "unset")},
				 {"missing", task.env("JOBLINE_TEST_MISSING", "fallback")}});
		task.exit(0, {}, QString());
		return 0;
	}
	if (behave == "progress") {
		task.progress(50, "half way");
		task.exit(0, {}, QString());
		return 0;
	}
	if (behave == "hang") {
		params.listen([](vto::task::subproc::Task child, vto::task::Event event, const vto::task::Attrs &) {
			if (event == vto::task::CloseRequested)
				write_out(child, {{"event", "close requested"}});
		});
		return app.exec();
	}
	if (behave == "translate") {
		write_out(task, {{"hello", task.tr("hello")},
				 {"menu/open", task.tr(QStringLiteral("menu/open"))},
				 {"open", task.tr("open")},
				 {"openIsNull", task.tr("open").isNull()},
				 {"qt", QCoreApplication::translate("any context", "menu/open")}});
		task.exit(0, {}, QString());
		return 0;
	}
	return 0;
}
