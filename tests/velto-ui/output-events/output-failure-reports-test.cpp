// What the user is told when an output stops with an error: alert or tray
// message by code, window state and last error.

#include "outputs-fixture.hpp"

#include "journal-records.hpp"
#include "main/output-failure-reports.hpp"

#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/host-api.h>

#include <cstring>

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

// Picks the reporting function in report(). Both stream kinds go to the same function and differ
// only in its vertical flag.
enum class Report { Record, Stream, VerticalStream, ReplayBuffer };

// Catches both ways of telling the user: alerts through a handler that stores them, tray messages
// through the journal, where they are read back by their prefix.
class FailureReportsTest : public OutputsEngineTest {
protected:
	// SetUp() shows the frame, so it has to exist.
	bool withMainFrame() const override { return true; }
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		OutputsEngineTest::SetUp();
		// Answers with the default button at once, so no dialog waits for a click. Only the
		// request's properties are kept, since they hold the code, the API key and the arguments.
		vto::alerts::setHandler(vto::alerts::Handler([this](const vto::alerts::AlertRequest &request) {
			alerts << request.properties;
			return request.defaultButton;
		}));
		window->ResetOutputs();
		frame->show();
	}
	void TearDown() override
	{
		// The handler captures this fixture, so it must be gone before the fixture is.
		vto::alerts::clearHandler();
		OutputsEngineTest::TearDown();
	}

	void report(Report kind, int code, const QString &lastError)
	{
		QWidget *main = window.get();
		switch (kind) {
		case Report::Record:
			showRecordOutputError(main, code, lastError, main);
			break;
		case Report::Stream:
			showStreamOutputError(main, code, lastError, false, main);
			break;
		case Report::VerticalStream:
			showStreamOutputError(main, code, lastError, true, main);
			break;
		case Report::ReplayBuffer:
			showReplayBufferError(main, code, lastError, main);
			break;
		}
	}

	// Returns every tray message since the journal was started, not just the latest; a caller that
	// wants the new ones has to skip those it has seen.
	QStringList trayMessages() const
	{
		QStringList texts;
		for (const vto::test::Record &record : vto::test::journalRecords()) {
			const QString message = QString::fromStdString(record.value("message", ""));
			if (message.startsWith("tray message (warning): "))
				texts << message.mid(int(strlen("tray message (warning): ")));
		}
		return texts;
	}

	// One entry per alert request, in order; emptied ahead of each case.
	QList<QVariantMap> alerts;
};

TEST_F(FailureReportsTest, EachCodeIsShownAsTheWindowAllows)
{
	struct Case {
		const char *name;
		Report kind;
		int code;
		bool visible;
		const char *lastError;
		// "alert", "tray" or "" (nothing told).
		const char *shown;
		// The arguments the message must be given. They serve twice: to build the expected text
		// and to compare with those of the alert.
		QMap<QString, QString> args;
	};
	using Args = QMap<QString, QString>;
	// A visible window gets an alert and a hidden one a tray message, except that stream code -8
	// alerts either way. The last error travels as "lastError", but for -8 as "arg_lastError"
	// together with "hasErrorCode". Where args is empty despite an error text, that text must not
	// reach the user, as with "x" for stream code -3.
	const Case cases[] = {
		{"stream -4 hidden: tray without the detail", Report::Stream, -4, false, "x", "tray", {}},
		{"stream -8 hidden: alert all the same", Report::Stream, -8, false, "", "alert", {}},
		{"stream -8 with text fills it in", Report::Stream, -8, false, "enc", "alert",
		 Args{{"hasErrorCode", "1"}, {"arg_lastError", "enc"}}},
		{"stream -3 visible: no detail for that code", Report::Stream, -3, true, "x", "alert", {}},
		{"stream -2 visible: the detail", Report::Stream, -2, true, "refused", "alert",
		 Args{{"lastError", "refused"}}},
		{"stream -5 visible, no text", Report::Stream, -5, true, "", "alert", {}},
		{"vertical stream -5 visible", Report::VerticalStream, -5, true, "gone", "alert",
		 Args{{"lastError", "gone"}}},
		{"record -7 visible: detail for any code", Report::Record, -7, true, "disk full", "alert",
		 Args{{"lastError", "disk full"}}},
		{"record -7 hidden: tray", Report::Record, -7, false, "disk full", "tray", {}},
		{"record -8 hidden: tray with the text filled in", Report::Record, -8, false, "enc", "tray",
		 Args{{"hasErrorCode", "1"}, {"arg_lastError", "enc"}}},
		{"replay buffer visible: its text is never used", Report::ReplayBuffer, -4, true, "x", "alert", {}},
		{"replay buffer hidden: tray", Report::ReplayBuffer, -4, false, "x", "tray", {}},
		{"code 0 tells nothing", Report::Stream, 0, true, "x", "", {}},
		{"code 0 of a recording tells nothing", Report::Record, 0, false, "x", "", {}},
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		window->setVisible(c.visible);
		// The expected way of telling depends on this state, so a window that did not follow would
		// make the rest of the case meaningless.
		ASSERT_EQ(window->isVisible(), c.visible);
		alerts.clear();
		// Tray messages pile up in the journal over all cases, so only those past the earlier
		// count belong to this one.
		const QStringList trayBefore = trayMessages();
		report(c.kind, c.code, QString::fromUtf8(c.lastError));
		const QStringList trayNew = trayMessages().mid(int(trayBefore.size()));

		const bool stream = c.kind == Report::Stream || c.kind == Report::VerticalStream;
		// The vertical stream shares the stream key, and the replay buffer shares the recording
		// key.
		const char *apiKey = stream ? VTOErrApiKey_OutputStream : VTOErrApiKey_OutputRecord;
		VTOErrorHandler::ExtraData extra;
		extra.args = c.args;
		// Taken from the same lookup as the real message, so the test does not depend on the
		// wording. A wrong or missing argument shows as a different text wherever the message uses
		// it.
		const QString expectedText =
			VTOErrorHandler::instance()
				->getAlertStringByErrCode(QString::number(c.code), apiKey, {}, extra)
				.alertMsg;

		if (QString(c.shown) == "alert") {
			// Fatal, because front() on an empty list is undefined.
			ASSERT_EQ(alerts.size(), 1);
			EXPECT_TRUE(trayNew.isEmpty());
			const QVariantMap &alert = alerts.front();
			EXPECT_EQ(alert.value("errorCode").toString(), QString::number(c.code));
			EXPECT_EQ(alert.value("apiKey").toString(), apiKey);
			// Recordings and the replay buffer name a custom error beside the code; for streams
			// the name must be empty.
			EXPECT_EQ(alert.value("customErrName").toString(),
				  stream ? QString() : QString(VTOErrCustomKey_OutputRecordFailed));
			// The alert carries its arguments as variants, so they are turned into strings before
			// the maps are compared.
			QMap<QString, QString> args;
			const QVariantMap given = alert.value("args").toMap();
			for (auto it = given.begin(); it != given.end(); ++it)
				args.insert(it.key(), it.value().toString());
			EXPECT_EQ(args, c.args);
		} else if (QString(c.shown) == "tray") {
			EXPECT_TRUE(alerts.isEmpty());
			// Compares the whole list, so a second tray message fails as well.
			EXPECT_EQ(trayNew, QStringList{expectedText});
		} else {
			EXPECT_TRUE(alerts.isEmpty());
			EXPECT_TRUE(trayNew.isEmpty());
		}
	}
	window->hide();
}

TEST_F(FailureReportsTest, StreamStopTextIsTheAlertTextShownNowhere)
{
	// A visible window is the state in which -2 carries its detail and would raise an alert, so
	// the text can be compared with that alert's while the lists at the end prove that none was
	// raised.
	window->show();
	// Code 0 is a normal stop and has no text.
	EXPECT_EQ(streamStopErrorText(window.get(), 0, "x"), QString());
	VTOErrorHandler::ExtraData extra;
	extra.args.insert("lastError", "refused");
	EXPECT_EQ(streamStopErrorText(window.get(), -2, "refused"),
		  VTOErrorHandler::instance()
			  ->getAlertStringByErrCode("-2", VTOErrApiKey_OutputStream, {}, extra)
			  .alertMsg);
	// Checked after both calls, so it covers the code with a text and the one without.
	EXPECT_TRUE(alerts.isEmpty());
	EXPECT_TRUE(trayMessages().isEmpty());
	window->hide();
}

} // namespace
} // namespace outputs_test
