// The network hook and monitor tools against the real HTTP client and a
// local server: a hook answers in the server's place, the monitor lists what
// finished and shows it with its secrets masked.

#include "frame-app.hpp"

#include "developer-tools/VTONetworkHookTool.h"
#include "developer-tools/VTONetworkMonitorTool.h"
#include "developer-tools/developer-tools.h"
#include "window-basic-main.hpp"

#include <harness/events.h>
#include <harness/http-server.h>
#include <harness/process.h>
#include <harness/test-env.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/webfetch.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

using vto::http::Reply;
using vto::http::Request;

// Sends the request and waits on the main thread for its reply.
Reply net_tools_fetch(Request request)
{
	// Flag and reply are shared with the callback, so a reply that comes after the wait has given
	// up still writes to live memory. The reply is stored before the flag is set.
	auto done = std::make_shared<std::atomic<bool>>(false);
	auto reply = std::make_shared<Reply>();
	vto::http::request(request.workInMainThread().result([done, reply](const Reply &r) {
		*reply = r;
		*done = true;
	}));
	// A timeout is a non-fatal failure: the case goes on with a default-constructed Reply.
	EXPECT_TRUE(vto::test::waitUntil([&] { return done->load(); }, 10s));
	return *reply;
}

// Gives each case a server of its own and a fresh configuration. A case builds just the tools it
// needs, and TearDown destroys them and clears what is left in the HTTP client, whose hooks and
// monitors are not tied to the fixture.
class NetworkToolsTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(frame_test::freshGlobalConfig());
		ASSERT_GT(server.start(), 0);
		// Two pairs differ only in case, so a filter that ignored case would be noticed. The
		// encoded path is registered decoded, as "/a b".
		for (const char *path :
		     {"/api/live/start", "/api/Live/start", "/a%20b", "/user/api/list", "/user/API/list"})
			server.route(QUrl::fromPercentEncoding(path), [](const QHttpServerRequest &) {
				return QHttpServerResponse("text/plain", "from the server");
			});
	}
	void TearDown() override
	{
		// The tools go first, so they can drop their own hooks and monitors while the client still
		// knows them. The calls after that cover the general entry and each known id, and the
		// drain lets posted calls run before the next case starts.
		hook.reset();
		monitor.reset();
		vto::http::unhook({});
		vto::http::unmonitor({});
		for (const QString &id : vto::http::requestIds()) {
			vto::http::unhook(id);
			vto::http::unmonitor(id);
		}
		vto::test::drainEvents();
	}
	QUrl url(const QString &path) const { return QUrl(server.baseUrl() + path); }
	// Counts from the start of this case's server. Cases that send several requests compare
	// against an earlier count.
	int hits() const { return int(server.requests().size()); }
	// Finds a control by its object name, so renaming one in a tool breaks the cases here. A
	// missing control is recorded under its name.
	template<class T> T *in(QWidget *tool, const char *name)
	{
		auto *child = tool->findChild<T *>(name);
		EXPECT_NE(child, nullptr) << name;
		return child;
	}
	// A click on a disabled button does nothing in Qt, so the state is asserted first. The
	// assertion leaves only this helper; the case itself runs on.
	void press(QWidget *tool, const char *name)
	{
		auto *button = in<QPushButton>(tool, name);
		ASSERT_TRUE(button->isEnabled()) << name;
		button->click();
	}
	// Hook is disabled while hooked: a new hook takes an Unhook first.
	void rehook(QWidget *tool)
	{
		if (!in<QPushButton>(tool, "hookButton")->isEnabled())
			press(tool, "unhookButton");
		// This press also asserts that unhooking has enabled the Hook button again.
		press(tool, "hookButton");
	}

	vto::test::LocalHttpServer server;
	std::unique_ptr<VTONetworkHookTool> hook;
	std::unique_ptr<VTONetworkMonitorTool> monitor;
};

TEST_F(NetworkToolsTest, HookWithTheInitialContentsAnswersEveryRequestInTheServersPlace)
{
	hook = std::make_unique<VTONetworkHookTool>();
	EXPECT_FALSE(in<QPushButton>(hook.get(), "unhookButton")->isEnabled());
	EXPECT_EQ(in<QComboBox>(hook.get(), "requestID")->currentText(), "All");
	// The first error choice carries 0, the value of QNetworkReply::NoError, which is the error
	// the replies below report.
	EXPECT_EQ(in<QComboBox>(hook.get(), "qtError")->itemData(0).toInt(), 0);
	press(hook.get(), "hookButton");
	EXPECT_FALSE(in<QPushButton>(hook.get(), "hookButton")->isEnabled());
	EXPECT_TRUE(in<QPushButton>(hook.get(), "unhookButton")->isEnabled());

	// Two different ids show that "All" does not depend on the id.
	for (const QString id : {"", "some-id"}) {
		SCOPED_TRACE(id.toStdString());
		const Reply reply = net_tools_fetch(Request().url(url("/api/live/start")).id(id));
		EXPECT_TRUE(reply.isOk());
		EXPECT_EQ(reply.statusCode(), 200);
		EXPECT_EQ(reply.error(), QNetworkReply::NoError);
		EXPECT_EQ(reply.contentType(), "application/json");
		QByteArrayList names;
		for (const auto &[name, value] : reply.replyRawHeaders())
			names << name;
		EXPECT_TRUE(names.contains("Content-Type") && names.contains("name")) << names.join(',').toStdString();
		EXPECT_EQ(reply.rawHeader("name"), "value");
		// The tool's initial body. Later cases use it to tell the hook's answer from the server's
		// "from the server".
		EXPECT_EQ(reply.data(), "{\n}");
	}
	EXPECT_EQ(hits(), 0) << "the server sees nothing";

	press(hook.get(), "unhookButton");
	// The server's count goes from 0 to 1: the two hooked requests never arrived, this one did.
	EXPECT_EQ(net_tools_fetch(Request().url(url("/api/live/start"))).data(), "from the server");
	EXPECT_EQ(hits(), 1);
}

TEST_F(NetworkToolsTest, APathFilterMatchesTheDecodedPathCaseSensitively)
{
	hook = std::make_unique<VTONetworkHookTool>();
	// The filter may match anywhere in the path: "/live" is found inside "/api/live/start" but not
	// in "/api/Live/start". "a b" matches only once "%20" has been decoded, and an empty filter
	// lets any path through.
	const struct {
		const char *filter;
		const char *path;
		bool hooked;
	} cases[] = {
		{"/live", "/api/live/start", true},
		{"/live", "/api/Live/start", false},
		{"a b", "/a%20b", true},
		{"", "/user/API/list", true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.filter) + " " + c.path);
		in<QLineEdit>(hook.get(), "path")->setText(c.filter);
		rehook(hook.get());
		// The server's count carries over from row to row: the second row already adds one, so
		// only the difference says whether this request got through.
		const int before = hits();
		// Strict parsing takes the path as already encoded, so "%20" goes out as written.
		const Reply reply = net_tools_fetch(Request().url(QUrl(server.baseUrl() + c.path, QUrl::StrictMode)));
		EXPECT_EQ(reply.data(), c.hooked ? "{\n}" : "from the server");
		EXPECT_EQ(hits() - before, c.hooked ? 0 : 1);
	}
}

TEST_F(NetworkToolsTest, TheHooksStatusDelayAndIdReachTheCaller)
{
	hook = std::make_unique<VTONetworkHookTool>();
	auto *status = in<QComboBox>(hook.get(), "status");
	// Choices are looked up by their data, not their position, so reordering the list does not
	// matter. Data 3 is the one that ends as a timeout.
	status->setCurrentIndex(status->findData(3));
	press(hook.get(), "hookButton");
	// The 5000 ms limit is shorter than the 10 s that net_tools_fetch waits, so a hook that used
	// up the whole limit would still answer in time.
	const Reply timedOut = net_tools_fetch(Request().url(url("/api/live/start")).timeout(5000));
	EXPECT_TRUE(timedOut.isTimeout());
	EXPECT_EQ(timedOut.error(), QNetworkReply::TimeoutError);

	// The timeout hook is still in place while these boxes change; rehook below removes it and
	// installs one with the new values.
	status->setCurrentIndex(status->findData(1));
	in<QSpinBox>(hook.get(), "delay")->setValue(250);
	in<QSpinBox>(hook.get(), "statusCode")->setValue(503);
	in<QTextEdit>(hook.get(), "otherHeaders")->setPlainText(R"({"X-Number": 5})");
	in<QTextEdit>(hook.get(), "text")->clear();
	in<QComboBox>(hook.get(), "requestID")->setCurrentText("hooked-id");
	rehook(hook.get());
	QElapsedTimer clock;
	// Started before the request is sent, so the elapsed time includes the whole delay. There is
	// no upper bound, because a busy machine may take longer.
	clock.start();
	const Reply slow = net_tools_fetch(Request().url(url("/api/live/start")).id("hooked-id"));
	EXPECT_GE(clock.elapsed(), 250) << "no sooner than the delay";
	EXPECT_EQ(slow.statusCode(), 503);
	EXPECT_FALSE(slow.isOk());
	EXPECT_TRUE(slow.data().isEmpty()) << "an emptied text box sends no data";
	EXPECT_TRUE(slow.rawHeader("X-Number").isEmpty()) << "a number gives an empty value";
	// Checked before the next request, which is meant to reach the server and would raise the
	// count.
	EXPECT_EQ(hits(), 0);
	EXPECT_EQ(net_tools_fetch(Request().url(url("/api/live/start")).id("other-id")).data(), "from the server")
		<< "only the hooked id";
}

TEST_F(NetworkToolsTest, CloseKeepsTheHookAndAGoneToolHooksNothing)
{
	hook = std::make_unique<VTONetworkHookTool>();
	// Shown first, so that the later check for being hidden proves that Close did something.
	hook->show();
	press(hook.get(), "hookButton");
	press(hook.get(), "closeButton");
	EXPECT_FALSE(hook->isVisible());
	EXPECT_EQ(net_tools_fetch(Request().url(url("/api/live/start"))).data(), "{\n}");
	hook->show();
	// The hook outlived Close, and the same tool can still remove it after being shown again.
	press(hook.get(), "unhookButton");
	EXPECT_EQ(net_tools_fetch(Request().url(url("/api/live/start"))).data(), "from the server");

	press(hook.get(), "hookButton");
	// Destroyed with its hook still set: the next answer comes from the server only if the
	// destructor removes that hook.
	hook.reset();
	EXPECT_EQ(net_tools_fetch(Request().url(url("/api/live/start"))).data(), "from the server");
}

TEST_F(NetworkToolsTest, ABlankRequestIdHooksEveryRequestAndUnhookRemovesIt)
{
	hook = std::make_unique<VTONetworkHookTool>();
	in<QComboBox>(hook.get(), "requestID")->setCurrentText("");
	press(hook.get(), "hookButton");
	// A blank id is stored as "All". Unhook has to use the same id that the hook was set with,
	// which the last request checks.
	EXPECT_EQ(hook->hookedRequestId(), "All");
	EXPECT_EQ(net_tools_fetch(Request().url(url("/api/live/start")).id("any-id")).data(), "{\n}");
	press(hook.get(), "unhookButton");
	EXPECT_EQ(net_tools_fetch(Request().url(url("/api/live/start")).id("any-id")).data(), "from the server");
}

TEST_F(NetworkToolsTest, CancellingBrowseEmptiesTheFileBox)
{
	hook = std::make_unique<VTONetworkHookTool>();
	hook->show();
	// Text is put in beforehand, so that an empty box at the end can only come from cancelling.
	in<QLineEdit>(hook.get(), "filePath")->setText("/some/reply.json");
	QString caption;
	// The press below returns only when the file dialog has closed, so the dialog is closed from a
	// timer that fires inside its event loop. It looks every 20 ms, since the dialog may not be up
	// at the first tick.
	QTimer closer;
	closer.setInterval(20);
	QObject::connect(&closer, &QTimer::timeout, [&] {
		if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
			caption = dialog->windowTitle();
			dialog->reject();
		}
	});
	closer.start();
	press(hook.get(), "browseButton");
	closer.stop();
	EXPECT_EQ(caption, "Select File");
	EXPECT_TRUE(in<QLineEdit>(hook.get(), "filePath")->text().isEmpty());
}

// Adds a monitor tool to the fixture along with helpers that read its table. A request expected in
// the list goes through fetchListed, one expected to be left out through net_tools_fetch.
class NetworkMonitorTest : public NetworkToolsTest {
protected:
	void SetUp() override
	{
		NetworkToolsTest::SetUp();
		// A fatal assertion in the base SetUp only leaves that function, so it has to be asked for
		// here before building on its result.
		if (HasFatalFailure())
			return;
		monitor = std::make_unique<VTONetworkMonitorTool>();
		table = in<QTableWidget>(monitor.get(), "requests");
	}
	QStringList row(int index)
	{
		QStringList cells;
		// A missing cell becomes an empty string, so the index in the list stays the column
		// number.
		for (int column = 0; column < table->columnCount(); ++column)
			cells << (table->item(index, column) ? table->item(index, column)->text() : QString());
		return cells;
	}
	QStringList paths()
	{
		// Column 4 holds the path, after status, method, id and host.
		QStringList all;
		for (int i = 0; i < table->rowCount(); ++i)
			all << table->item(i, 4)->text();
		return all;
	}
	// The reply has reached this thread; the monitor's row is posted before it.
	Reply fetchListed(Request request)
	{
		// Waits on the count of kept requests, not on table rows, so it also works when the filter
		// hides the new row. A request the monitor does not list would run into the 5 s limit and
		// fail.
		const int before = monitor->requestCount();
		const Reply reply = net_tools_fetch(std::move(request));
		EXPECT_TRUE(vto::test::waitUntil([&] { return monitor->requestCount() > before; }, 5s));
		return reply;
	}
	void select(int index)
	{
		// Qt reports a current cell only when it changes. Clearing it first makes selecting row 0
		// again count as a change, so the details are filled anew.
		table->setCurrentCell(-1, -1);
		table->setCurrentCell(index, 0);
	}

	QTableWidget *table = nullptr;
};

TEST_F(NetworkMonitorTest, AllListsEveryRequestAndAnIdOnlyItsOwn)
{
	EXPECT_EQ(in<QPushButton>(monitor.get(), "startStopButton")->text(), "Start");
	press(monitor.get(), "startStopButton");
	EXPECT_EQ(in<QPushButton>(monitor.get(), "startStopButton")->text(), "Stop");
	const Reply first = fetchListed(Request().method(Request::Post).url(url("/api/live/start")).id("first-id"));
	// No route has this path, so the server answers 404, which gives the "Failed" row below.
	fetchListed(Request().url(url("/missing")).id("second-id"));
	ASSERT_EQ(table->rowCount(), 2);
	const QStringList cells = row(0);
	EXPECT_EQ(cells.mid(0, 5), QStringList({"200", "POST", "first-id", "127.0.0.1", "/api/live/start"}));
	// Times differ from run to run, so only their form is checked: cells 5 and 6 as hh:mm:ss.zzz,
	// cell 7 as whole milliseconds such as "12ms".
	const QRegularExpression clock(R"(^\d\d:\d\d:\d\d\.\d\d\d$)");
	EXPECT_TRUE(clock.match(cells[5]).hasMatch()) << cells[5].toStdString();
	EXPECT_TRUE(clock.match(cells[6]).hasMatch()) << cells[6].toStdString();
	EXPECT_TRUE(QRegularExpression(R"(^\d+ms$)").match(cells[7]).hasMatch()) << cells[7].toStdString();
	EXPECT_EQ(cells[8], "Ok");
	EXPECT_EQ(row(1)[0], "404");
	EXPECT_EQ(row(1)[8], "Failed");

	// Another id while monitoring: only its own requests from now on.
	in<QComboBox>(monitor.get(), "requestID")->setCurrentText("second-id");
	// Sent before the listed request, so if it were listed by mistake its row would make the count
	// 4 instead of 3.
	net_tools_fetch(Request().url(url("/api/live/start")).id("first-id"));
	fetchListed(Request().url(url("/user/api/list")).id("second-id"));
	vto::test::drainEvents();
	ASSERT_EQ(table->rowCount(), 3);
	EXPECT_EQ(row(2)[2], "second-id");

	press(monitor.get(), "startStopButton");
	EXPECT_FALSE(monitor->isMonitoring());
	net_tools_fetch(Request().url(url("/api/live/start")).id("second-id"));
	// Runs what is still posted before counting, so a late row cannot slip past the check.
	vto::test::drainEvents();
	EXPECT_EQ(table->rowCount(), 3) << "stopped";
}

TEST_F(NetworkMonitorTest, TheFilterShowsMatchingPathsFromTheKeptList)
{
	press(monitor.get(), "startStopButton");
	fetchListed(Request().url(url("/user/api/list")));
	fetchListed(Request().url(url("/user/API/list")));
	auto *filter = in<QLineEdit>(monitor.get(), "filter");
	filter->setText("/api");
	EXPECT_EQ(paths(), QStringList({"/user/api/list"}));
	// Hidden by the filter, yet the kept count still grows, and that is what fetchListed waits
	// for.
	fetchListed(Request().url(url("/user/API/list")));
	EXPECT_EQ(paths(), QStringList({"/user/api/list"})) << "a new row is filtered too";
	filter->clear();
	// Clearing the filter brings back all three in order of arrival, including the one that came
	// in while hidden.
	EXPECT_EQ(paths(), QStringList({"/user/api/list", "/user/API/list", "/user/API/list"}));
	press(monitor.get(), "clearButton");
	EXPECT_EQ(table->rowCount(), 0);
	// Clear empties the kept list too, not just the rows on show.
	EXPECT_EQ(monitor->requestCount(), 0);
}

TEST_F(NetworkMonitorTest, TheReplysTypeDecidesWhichBodyTabsAreFilled)
{
	// The hook supplies replies of a chosen type, and the monitor lists hooked replies like real
	// ones.
	hook = std::make_unique<VTONetworkHookTool>();
	press(monitor.get(), "startStopButton");
	auto *text = in<QTextEdit>(monitor.get(), "replyBodyText");
	auto *json = in<QTreeWidget>(monitor.get(), "replyBodyJson");
	const struct {
		const char *type;
		bool text, json;
	} cases[] = {
		{"image/png", false, false},
		{"text/html", true, false},
		{"application/json; charset=utf-8", true, true},
	};
	// The body is the same JSON in each row, so only the content type can decide which tabs are
	// filled.
	in<QTextEdit>(hook.get(), "text")->setPlainText(R"({"n": 0.1, "list": [true, null], "s": "x"})");
	for (const auto &c : cases) {
		SCOPED_TRACE(c.type);
		// Emptied first, so that row 0 is the reply of this pass.
		press(monitor.get(), "clearButton");
		in<QComboBox>(hook.get(), "contentType")->setCurrentText(c.type);
		rehook(hook.get());
		fetchListed(Request().url(url("/api/live/start")));
		select(0);
		EXPECT_EQ(!text->toPlainText().isEmpty(), c.text);
		EXPECT_EQ(json->topLevelItemCount() > 0, c.json);
	}
	// The tree still shows the last row's reply, the JSON one. Its single top item stands for the
	// whole object, with the members as children.
	ASSERT_EQ(json->topLevelItemCount(), 1);
	QTreeWidgetItem *top = json->topLevelItem(0);
	EXPECT_EQ(top->text(1), "Object");
	// Keyed by member name, so the checks do not depend on the order of the children.
	QMap<QString, QStringList> members;
	for (int i = 0; i < top->childCount(); ++i)
		members.insert(top->child(i)->text(0), {top->child(i)->text(1), top->child(i)->text(2)});
	// The number appears with the digits of the stored double, which is not exactly 0.1. The
	// array's own row has a type but no value.
	EXPECT_EQ(members.value("n"), QStringList({"Double", "0.100000000000000005551115123126"}));
	EXPECT_EQ(members.value("s"), QStringList({"String", "x"}));
	EXPECT_EQ(members.value("list"), QStringList({"Array", ""}));

	// The header map keeps the first hook's type; the table shows the later one once.
	auto *headers = in<QTableWidget>(monitor.get(), "replyHeaders");
	QStringList contentTypes;
	for (int i = 0; i < headers->rowCount(); ++i)
		if (headers->item(i, 0)->text() == "Content-Type")
			contentTypes << headers->item(i, 1)->text();
	EXPECT_EQ(contentTypes, QStringList({"application/json; charset=utf-8"}));
}

TEST_F(NetworkMonitorTest, AFailedRequestsOverviewNamesItsErrors)
{
	// Kept to the end of the case, so the port goes on refusing while the request is made.
	const vto::test::RefusingPort refusing;
	ASSERT_NE(refusing.port(), 0);
	press(monitor.get(), "startStopButton");
	const QUrl offline(QStringLiteral("http://127.0.0.1:%1/down").arg(refusing.port()));
	fetchListed(Request().url(offline));
	select(0);
	const QStringList lines = in<QTextEdit>(monitor.get(), "overview")->toPlainText().split('\n');
	// Stops here if the text is too short, since lines up to index 5 are read below.
	ASSERT_GE(lines.size(), 6);
	EXPECT_EQ(lines[0], "Method: GET");
	EXPECT_EQ(lines[1], "URL: " + offline.toString());
	// No HTTP response came back, so there is no status code to show and it stays 0.
	EXPECT_EQ(lines[2], "Status Code: 0");
	EXPECT_EQ(lines[3], "Status: Failed");
	EXPECT_EQ(lines[4], "Qt Error: ConnectionRefusedError");
	EXPECT_TRUE(lines[5].startsWith("Qt Errors: ")) << lines[5].toStdString();
}

TEST_F(NetworkMonitorTest, ScrolledUpTheTableStaysWhereItIs)
{
	// The table must be on screen to be laid out; the scroll bar's range depends on that.
	monitor->show();
	ASSERT_TRUE(vto::test::drainEvents());
	QScrollBar *bar = table->verticalScrollBar();
	// Hands records to the tool directly, with no network involved. Events are run after each one
	// so that layout and scrolling settle before the bar is read.
	const auto add = [&] {
		auto record = std::make_shared<VTONetworkMonitorTool::Request>();
		record->path = "/row";
		monitor->appendRequest(record);
		QCoreApplication::processEvents();
	};
	for (int i = 0; i < 80; ++i)
		add();
	// Without a range, value and maximum would both be 0 and the checks below would pass whatever
	// the table did.
	ASSERT_GT(bar->maximum(), 0);
	EXPECT_EQ(bar->value(), bar->maximum()) << "following the bottom";
	bar->setValue(0);
	add();
	EXPECT_EQ(bar->value(), 0) << "new rows do not move the view";
	// Being at the maximum when a row arrives is what makes the view follow, so going there by
	// hand turns following on again.
	bar->setValue(bar->maximum());
	add();
	EXPECT_EQ(bar->value(), bar->maximum()) << "back at the bottom it follows again";
}

TEST_F(NetworkMonitorTest, SecretsInTheUrlHeadersAndBodiesShowMasked)
{
	// Each place that can carry a secret gets a text of its own, so a failure says which one
	// showed through.
	server.route("/login", [](const QHttpServerRequest &) {
		QHttpServerResponse response("application/json", R"({"user":"ann","access_token":"reply-s3cret"})");
		response.addHeader("Set-Cookie", "sid=reply-cookie-s3cret");
		return response;
	});
	press(monitor.get(), "startStopButton");
	fetchListed(Request()
			    .method(Request::Post)
			    .url(url("/login"))
			    .urlParams({{"access_token", "url-s3cret"}, {"page", "2"}})
			    .cookie("session=cookie-s3cret")
			    .rawHeader("Authorization", "Bearer auth-s3cret")
			    .body(QJsonObject{{"user", "ann"}, {"password", "body-s3cret"}}));
	select(0);
	// Collects what the detail tabs show into one text: overview, bodies, headers and JSON trees,
	// for request and reply.
	QStringList shown = {in<QTextEdit>(monitor.get(), "overview")->toPlainText()};
	for (const char *name : {"requestBodyText", "replyBodyText"})
		shown << in<QTextEdit>(monitor.get(), name)->toPlainText();
	for (const char *name : {"requestHeaders", "replyHeaders"}) {
		auto *headers = in<QTableWidget>(monitor.get(), name);
		for (int i = 0; i < headers->rowCount(); ++i)
			shown << headers->item(i, 0)->text() + ": " + headers->item(i, 1)->text();
	}
	for (const char *name : {"requestBodyJson", "replyBodyJson"}) {
		auto *tree = in<QTreeWidget>(monitor.get(), name);
		// The iterator also visits nested items. Column 0 is the key and column 2 the value.
		for (QTreeWidgetItemIterator it(tree); *it; ++it)
			shown << (*it)->text(0) + " = " + (*it)->text(2);
	}
	const QString all = shown.join('\n');
	// The reply's Set-Cookie value contains "cookie-s3cret" as well, so that one entry covers the
	// cookies of both directions.
	for (const char *secret : {"url-s3cret", "cookie-s3cret", "auth-s3cret", "body-s3cret", "reply-s3cret"})
		EXPECT_FALSE(all.contains(secret)) << secret << " in:\n" << all.toStdString();
	// Empty tabs would pass the loop above, so these make sure that the masked entries and the
	// harmless ones are really shown.
	EXPECT_TRUE(all.contains("password = ****")) << all.toStdString();
	EXPECT_TRUE(all.contains("Cookie: ****")) << all.toStdString();
	EXPECT_TRUE(all.contains("page=2")) << "the rest stays readable";
	EXPECT_TRUE(all.contains("user = ann"));
}

void net_tools_set_test_tools(bool on)
{
	// QSettings writes its changes when it is destroyed at the end of this function, so the next
	// reader of the file finds them.
	QSettings settings(vto_get_app_data_dir("VeltoCast") + "/VeltoCast.ini", QSettings::IniFormat);
	if (on)
		settings.setValue("TestTools", true);
	else
		settings.remove("TestTools");
}

TEST_F(NetworkToolsTest, TheToolsMenuOpensOneHookAndOneMonitorWindow)
{
	auto window = std::make_unique<OBSBasic>();
	// add_developer_tools takes no window, so this one is made the app's main window before the
	// call.
	frame_test::frameApp().setMainWindow(window.get());
	auto *tools = window->findChild<QMenu *>("menuTools");
	ASSERT_NE(tools, nullptr);
	net_tools_set_test_tools(true);
	// Emptied so that the items found below can only come from this call.
	tools->clear();
	add_developer_tools();
	// Queued work is run while the setting is still on; only then is it removed, so it does not
	// stay on for later cases.
	frame_test::drainQueuedCalls();
	vto::test::drainEvents();
	net_tools_set_test_tools(false);
	QAction *hookItem = nullptr;
	QAction *monitorItem = nullptr;
	for (QAction *action : tools->actions()) {
		if (action->text() == "Network Hook Tool")
			hookItem = action;
		if (action->text() == "Network Monitor Tool")
			monitorItem = action;
	}
	ASSERT_TRUE(hookItem && monitorItem);
	hookItem->trigger();
	monitorItem->trigger();
	// QPointer turns null when its object is deleted, so a tool that went away on close would not
	// be mistaken for a living one.
	QPointer<VTONetworkHookTool> hookTool = VTONetworkHookTool::instance();
	QPointer<VTONetworkMonitorTool> monitorTool = VTONetworkMonitorTool::instance();
	ASSERT_TRUE(hookTool && monitorTool);
	EXPECT_TRUE(hookTool->isVisible());
	EXPECT_TRUE(monitorTool->isVisible());
	EXPECT_EQ(monitorTool->windowTitle(), "Network Monitor Tool");
	// Serves as a mark: finding it after closing and reopening shows that the window was kept with
	// its contents.
	in<QLineEdit>(hookTool, "path")->setText("/kept");
	hookTool->close();
	vto::test::drainEvents();
	EXPECT_FALSE(hookTool->isVisible());
	hookItem->trigger();
	EXPECT_EQ(VTONetworkHookTool::instance(), hookTool) << "the same window";
	EXPECT_EQ(in<QLineEdit>(hookTool, "path")->text(), "/kept");
	// The one window of each tool in this run; other cases make their own.
	delete hookTool.data();
	delete monitorTool.data();
	// Asking for the instance after the deletion must give null and must not create a new tool.
	EXPECT_TRUE(VTONetworkHookTool::instance().isNull()) << "no second window";
	// The app lets go of the window before it is destroyed.
	frame_test::frameApp().setMainWindow(nullptr);
	window.reset();
}

} // namespace
} // namespace obsui_test
