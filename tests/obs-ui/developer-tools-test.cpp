// The developer tools: the Tools menu items behind "TestTools", one window
// per tool that the title bar's close only hides, and the error-code
// converter running a conversion script of the test's own.

#include "config-paths.hpp"
#include "frame-app.hpp"

#include "developer-tools/VTOErrorCodeTransformTool.h"
#include "developer-tools/developer-tools.h"
#include "window-basic-main.hpp"

#include <harness/events.h>
#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libassetkit/assetkit.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOTitleBar.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// An invalid QVariant removes the key, which lets a case tell "absent" from a stored false. Qt
// makes a value set here visible at once to other QSettings objects on the same file in this
// process, so the menu code sees it without a restart.
void set_test_tools(const QVariant &value)
{
	QSettings settings(vto_get_app_data_dir("VeltoCast") + "/VeltoCast.ini", QSettings::IniFormat);
	if (value.isValid())
		settings.setValue("TestTools", value);
	else
		settings.remove("TestTools");
}

class DeveloperToolsMenuTest : public ::testing::Test {
protected:
	// A failed ASSERT here skips the test body but still runs TearDown, which therefore has to
	// cope with a window that was not made.
	void SetUp() override
	{
		ASSERT_TRUE(frame_test::freshGlobalConfig());
		window = std::make_unique<OBSBasic>();
		frame_test::frameApp().setMainWindow(window.get());
		tools = window->findChild<QMenu *>("menuTools");
		ASSERT_NE(tools, nullptr);
	}
	void TearDown() override
	{
		set_test_tools({});
		// The application lets go of the window before it is destroyed, so it does not keep a
		// dangling pointer for the next test.
		frame_test::frameApp().setMainWindow(nullptr);
		window.reset();
	}

	// Empties the menu and puts in one separator, so the returned list starts with "--" and the
	// rest of it is what add_developer_tools() added. Queued calls and events run before the menu
	// is read, so an entry added late is listed too.
	QStringList afterSeparator()
	{
		tools->clear();
		tools->addSeparator();
		add_developer_tools();
		frame_test::drainQueuedCalls();
		vto::test::drainEvents();
		QStringList texts;
		for (QAction *action : tools->actions())
			texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
		return texts;
	}

	std::unique_ptr<OBSBasic> window;
	// Belongs to the window, so it dangles once the window is reset.
	QMenu *tools = nullptr;
};

TEST_F(DeveloperToolsMenuTest, TheThreeToolsFollowTheSeparatorOnlyWhenTurnedOn)
{
	const struct {
		const char *name;
		QVariant value;
		QStringList shown;
	} cases[] = {
		{"absent", QVariant(), {"--"}},
		{"false", QVariant(false), {"--"}},
		{"true",
		 QVariant(true),
		 {"--", "Network Hook Tool", "Network Monitor Tool", "Error Code Transform Tool"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		set_test_tools(c.value);
		EXPECT_EQ(afterSeparator(), c.shown);
	}
}

TEST_F(DeveloperToolsMenuTest, ChoosingAToolTwiceShowsOneWindowThatTheCloseButtonOnlyHides)
{
	set_test_tools(true);
	afterSeparator();
	// The converter is the third and last entry. The check of its text stops the test if the order
	// changes, before another tool is opened by mistake.
	QAction *item = tools->actions().last();
	ASSERT_EQ(item->text(), "Error Code Transform Tool");
	item->trigger();
	// A QPointer becomes null when its object dies, which is how the checks after close() tell a
	// hidden window from a destroyed one.
	QPointer<VTOErrorCodeTransformTool> tool = VTOErrorCodeTransformTool::instance();
	ASSERT_TRUE(tool);
	EXPECT_TRUE(tool->isVisible());
	auto *input = tool->findChild<QPlainTextEdit *>("plainTextEdit");
	// The text serves as a mark: finding it again after the second trigger shows that the same
	// widgets came back, not a rebuilt window.
	input->setPlainText("/kept/while/hidden.xlsx");
	tool->close();
	vto::test::drainEvents();
	EXPECT_FALSE(tool->isVisible());
	ASSERT_TRUE(tool) << "hidden, not destroyed";
	item->trigger();
	EXPECT_EQ(VTOErrorCodeTransformTool::instance(), tool);
	EXPECT_TRUE(tool->isVisible());
	EXPECT_EQ(input->toPlainText(), "/kept/while/hidden.xlsx");
	// The one window of the run; later cases make their own converters.
	delete tool.data();
	item->trigger();
	EXPECT_TRUE(VTOErrorCodeTransformTool::instance().isNull()) << "no second window";
}

// A conversion script standing in for the developers' one: it prints what
// the test asks and exits with the code it is told.
const char k_script[] = R"(import sys, time, os
args = sys.argv[1:]
out = args[args.index("-o") + 1]
with open(os.environ.get("SCRIPT_SEEN", "/dev/null"), "w") as seen:
    seen.write(out)
mode = open("mode.txt").read().strip()
if mode == "sleep":
    time.sleep(30)
print("  first line  ")
print("second line")
sys.stdout.flush()
print("\tthird line")
if mode == "ok":
    with open(out, "w") as f:
        f.write(open("table.json").read())
sys.exit(3 if mode == "fail" else 0)
)";

// Runs the converter against k_script. The script opens mode.txt and table.json by bare name, so
// it has to be started with root as its working folder. It copies its "-o" argument into the file
// named by SCRIPT_SEEN, which shows a test the output path that the tool really passed.
class ErrorCodeTransformTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(frame_test::freshGlobalConfig());
		// The case's own configuration folder, as the studio finds its own.
		vto_set_config_path(get_config_path);
		// Ten seconds leave the interpreter time to start on a busy machine; the case about a slow
		// script lowers the value for itself.
		config_set_int(App()->GlobalConfig(), "ErrorCodeTransform", "OutputWaitMs", 10000);
		root = QFileInfo(vto::rsm::getDataPath(QString())).absoluteFilePath();
		ASSERT_TRUE(QDir().mkpath(root));
		ASSERT_TRUE(vto::test::writeFile(root + "/errorExcel2Json.py", k_script));
		workbook = vto::test::makeTempDir("workbooks") + "/codes.xlsx";
		// The contents do not matter, since the script does not read the workbook; the file has to
		// exist and end in .xlsx.
		ASSERT_TRUE(vto::test::writeFile(workbook, "PK"));
		seen = vto::test::makeTempDir("script") + "/seen.txt";
		// Set in this process so that the script inherits it when the tool starts it.
		qputenv("SCRIPT_SEEN", seen.toUtf8());
		tool = std::make_unique<VTOErrorCodeTransformTool>();
	}
	// The order matters: the converted table is deleted before loadJson(), so that the shared
	// error handler forgets code 777001 and later tests do not find it.
	void TearDown() override
	{
		tool.reset();
		qunsetenv("SCRIPT_SEEN");
		QFile::remove(tool_default_output());
		VTOErrorHandler::instance()->loadJson();
		vto_set_config_path(nullptr);
	}
	// Works out the path without asking the tool, which TearDown has already destroyed when it
	// needs the path.
	QString tool_default_output() const
	{
		return vto::rsm::getItemPath("library", "library_Policy_PC", "Library_Policy_PC/errorCode.json");
	}
	// The script reads this file each time it starts, so the mode can change between runs of one
	// test. It has to be set before run().
	void mode(const char *what) { ASSERT_TRUE(vto::test::writeFile(root + "/mode.txt", what)); }
	// Fills both boxes, clears the log and returns what this one run wrote. The log is read
	// straight after startTransform(), so the tests count on that call returning after the script
	// has ended or been given up.
	QString run(const QString &input, const QString &output)
	{
		tool->findChild<QPlainTextEdit *>("plainTextEdit")->setPlainText(input);
		tool->findChild<QPlainTextEdit *>("plainTextEdit_2")->setPlainText(output);
		auto *log = tool->findChild<QTextEdit *>("textEdit");
		log->clear();
		tool->startTransform();
		return log->toPlainText();
	}
	// A missing value and an empty one both come back as an empty string, so isEmpty() in the
	// tests covers either.
	QString stored(const char *key) const
	{
		const char *value = config_get_string(App()->GlobalConfig(), "ErrorCodeTransform", key);
		return value ? QString::fromUtf8(value) : QString();
	}

	QString root;
	QString workbook;
	QString seen;
	std::unique_ptr<VTOErrorCodeTransformTool> tool;
};

TEST_F(ErrorCodeTransformTest, ASuccessfulRunToTheDefaultFileStoresThePathsAndReloadsTheTable)
{
	// A table whose one code the built-in table does not know.
	ASSERT_TRUE(vto::test::writeFile(
		root + "/table.json",
		R"({"Converted": {"data": [{"api": {"code": "777001"}, "err": {"msgKey": "Converted.Text"}}]}})"));
	mode("ok");
	// Asks the handler anew at each call, so the same lambda serves before and after the table is
	// replaced.
	const auto alertOf = [] {
		return VTOErrorHandler::instance()->getAlertStringByErrCode("777001", "Converted", {}, {}).alertMsg;
	};
	// Loads the table before the conversion, so that the check below proves 777001 unknown at the
	// start and its later text can come from this run alone.
	VTOErrorHandler::instance()->loadJson();
	EXPECT_NE(alertOf(), "Converted.Text");
	// Python's open() does not create folders, so the script could not write its table without
	// this one.
	ASSERT_TRUE(QDir().mkpath(QFileInfo(tool->defaultOutputPath()).path()));
	const QString log = run(workbook, QString());
	// The script prints "  first line  " and a tab before "third line"; the log shows both
	// trimmed. The reload message follows because the output is the default file.
	EXPECT_EQ(log.toStdString(),
		  "\nfirst line\nsecond line\nthird line\nexitCode: 0\ndone: succeed\nError Code Json Re-Load "
		  "succeed!\n---------\n");
	EXPECT_EQ(QString::fromUtf8(vto::test::readFile(seen)), tool->defaultOutputPath()) << "an empty box";
	EXPECT_EQ(stored("InputFile"), workbook);
	EXPECT_EQ(stored("OutputFile"), tool->defaultOutputPath());
	EXPECT_EQ(alertOf(), "Converted.Text") << "the new table was loaded";
}

TEST_F(ErrorCodeTransformTest, RefusedInputsAndFailedRunsStoreNothing)
{
	mode("fail");
	const QString folder = vto::test::makeTempDir("converted");
	// The file exists, so its refusal can come from nothing but the capital ending.
	const QString capitals = vto::test::makeTempDir("capitals") + "/codes.XLSX";
	ASSERT_TRUE(vto::test::writeFile(capitals, "PK"));
	const struct {
		const char *name;
		const char *mode;
		QString input;
		// Just the end of the log is compared, because a script that ran has printed its lines
		// before it.
		QString ending;
		// The last row waits 300 ms for a script that sleeps 30 s, so the run is given up long
		// before any exit code; its ending names none.
		int waitMs;
	} cases[] = {
		{"capital ending", "fail", capitals, "\ninput file must exists. and end with .xlsx", 10000},
		{"missing workbook", "fail", folder + "/none.xlsx", "\ninput file must exists. and end with .xlsx",
		 10000},
		{"exit code 3", "fail", workbook, "\nexitCode: 3\ndone: failed", 10000},
		{"a script past its wait", "sleep", workbook, "\ndone: failed", 300},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		mode(c.mode);
		config_set_int(App()->GlobalConfig(), "ErrorCodeTransform", "OutputWaitMs", c.waitMs);
		const QString log = run(c.input, folder);
		EXPECT_TRUE(log.endsWith(c.ending)) << log.toStdString();
		EXPECT_TRUE(stored("InputFile").isEmpty());
		EXPECT_TRUE(stored("OutputFile").isEmpty());
	}
	// A folder gets the table's file name, also in what is stored.
	config_set_int(App()->GlobalConfig(), "ErrorCodeTransform", "OutputWaitMs", 10000);
	// The script knows no mode "done": it prints its lines, writes no table and exits with 0. The
	// log ends without the reload message, as the output is not the default file.
	mode("done");
	EXPECT_TRUE(run(workbook, folder).endsWith("\ndone: succeed\n---------\n"));
	EXPECT_EQ(QString::fromUtf8(vto::test::readFile(seen)), folder + "/errorCode.json");
	EXPECT_EQ(stored("OutputFile"), folder + "/errorCode.json");
}

TEST_F(ErrorCodeTransformTest, WithoutItsInterpreterTheRunFails)
{
	mode("ok");
	// PATH belongs to the whole process, so it is put back right after the run and before the
	// checks. The folder it names meanwhile is empty, which leaves no interpreter to find.
	const QByteArray path = qgetenv("PATH");
	qputenv("PATH", vto::test::makeTempDir("no-python").toUtf8());
	const QString log = run(workbook, QString());
	qputenv("PATH", path);
	EXPECT_TRUE(log.endsWith("\ndone: failed")) << log.toStdString();
	EXPECT_TRUE(stored("InputFile").isEmpty());
}

} // namespace
} // namespace obsui_test
