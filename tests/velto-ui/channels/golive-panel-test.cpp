// The go-live panel of the status bar on the real channel store, with a fake
// main window: what each click and each store request asks of the store in
// each live and record state, how the buttons follow the states, the busy
// alerts of a shared encoder and the force stop of a stop that hangs.

#include "channels/ChannelsDataApi/ChannelCommands.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOAddingFrame.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "main/VTOBasicStatusBar.h"
#include "main/VTOMainView.h"

#include <harness/events.h>
#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/live-controls.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace std::chrono_literals;
using namespace channel_data;

namespace golive_test {
namespace {

using Ints = std::vector<int>;

// Marks the panel's own texts, so a test sees they went through translation.
class MarkingTranslator : public QTranslator {
public:
	// QTranslator reports itself empty until translation data is loaded, and installTranslator
	// then returns without sending LanguageChange. Reporting false keeps this data-less translator
	// a full member of the lookup.
	bool isEmpty() const override { return false; }
	QString translate(const char *context, const char *sourceText, const char *, int) const override
	{
		// The null string returned for a foreign context makes Qt go on to the next translator and
		// finally to the source text, so only texts looked up under GoLivePannel carry the mark.
		if (qstrcmp(context, "GoLivePannel") != 0)
			return {};
		// For example "Channels.REC" comes back as "T:Channels.REC", so a text that was set
		// without a lookup can be told from one that was looked up.
		return QStringLiteral("T:") + QString::fromUtf8(sourceText);
	}
};

// What the panel reaches of the main window, by name.
class FakeMainWindow : public QObject {
	Q_OBJECT
public:
	bool sharesEncoder = false;
	int forceStops = 0;
	Ints outputStops;

public slots:
	// Being slots puts these three into the meta-object, where a lookup by name can find them. The
	// name and the argument list are therefore part of the contract, and a rename here is not
	// noticed by the compiler.
	bool checkRecEncoder() const { return sharesEncoder; }
	void ForceStopStreaming() { ++forceStops; }
	void StopStreamingOutput(int outputType) { outputStops.push_back(outputType); }
};

QString t(const char *key)
{
	// Builds the same mark as MarkingTranslator::translate, so the two prefixes have to change
	// together.
	return QStringLiteral("T:") + QString::fromUtf8(key);
}

// Drives the panel by forced states and real clicks. Requests, alerts and pending signals are
// collected in the members below, and a test empties them with clearHeard just before the step it
// wants to judge.
class GoLivePanelTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		// Installed before the frame is built, so that texts the panel sets during construction go
		// through it as well.
		QCoreApplication::installTranslator(&translator);
		store = VTOChannelDataAPI::instance();
		setChannelCommandsMainWindow(&window);
		// Stands in for the dialog and returns at once. The request is stored before the answer
		// runs, so an answer that re-enters the panel adds its alerts after this one. Without an
		// answer set, the request's own default button is the reply.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			return answer ? answer(request) : request.defaultButton;
		});
		frame = std::make_unique<VTOMainView>();
		panel = frame->getStatusBar()->goLivePanel();
		// A failed assertion here skips the test body, but TearDown still runs, so TearDown must
		// cope with members that were not set yet.
		ASSERT_NE(panel, nullptr);
		goLive = panel->findChild<QPushButton *>(QStringLiteral("GoLiveShift"));
		record = panel->findChild<QPushButton *>(QStringLiteral("Record"));
		loading = panel->findChild<VTOAddingFrame *>(QStringLiteral("LoadingFrame"));
		ASSERT_NE(goLive, nullptr);
		ASSERT_NE(record, nullptr);
		ASSERT_NE(loading, nullptr);
		// Nothing runs the store's state machines here: the requests are only heard.
		const auto d = Qt::DirectConnection;
		// The direct connection runs the lambda inside the emit, so a test can read the vectors on
		// the line after a click without turning the event loop.
		connections << QObject::connect(
			store, &VTOChannelDataAPI::sigTrySetBroadcastState, store,
			[this](int state) { liveRequests.push_back(state); }, d);
		connections << QObject::connect(
			store, &VTOChannelDataAPI::sigTrySetRecordState, store,
			[this](int state) {
				recordRequests.push_back(state);
				// The flag is sampled at the moment of the request and not after the click. That
				// is what lets a test prove the flag was set before the stop was asked for.
				clickedStopAtRequest.push_back(store->isClickToStopRecord.load());
			},
			d);
		pending = std::make_unique<QSignalSpy>(frame.get(), &VTOMainView::onGolivePending);
		setStates(LiveReady, RecordReady);
	}
	void TearDown() override
	{
		// The store is a shared instance that outlives the fixture and these lambdas capture it,
		// so a connection left behind would write into a destroyed object at the next request.
		for (const auto &c : connections)
			QObject::disconnect(c);
		vto::alerts::clearHandler();
		setChannelCommandsMainWindow(nullptr);
		// The states, the rehearsal flag and the stop flag live in the shared store and would
		// otherwise carry over into the next test.
		store->forceStatesForTesting(LiveReady, RecordReady);
		store->setRehearsal(false);
		store->isClickToStopRecord = false;
		// The spy watches the frame and is dropped before it. The frame in turn goes before the
		// translator is removed, because the removal sends another LanguageChange to the
		// application.
		pending.reset();
		frame.reset();
		QCoreApplication::removeTranslator(&translator);
	}

	// The states as the store would have them, with the buttons brought in line.
	void setStates(int live, int recordState)
	{
		// Both values are stored before either signal goes out, so a slot that reads the other
		// state back from the store already finds the new one.
		store->forceStatesForTesting(live, recordState);
		emit store->liveStateChanged(live);
		emit store->recordingChanged(recordState);
	}
	static void setChecked(QPushButton *button, bool checked)
	{
		// setChecked emits toggled when the value changes. Blocking it means that arranging the
		// button can set nothing off, and only the click that follows is measured.
		const QSignalBlocker blocker(button);
		button->setChecked(checked);
	}
	void clearHeard()
	{
		liveRequests.clear();
		recordRequests.clear();
		clickedStopAtRequest.clear();
		alerts.clear();
		pending->clear();
	}
	// The host's control source now.
	static ControlSrcType currentControl() { return vto_previous_broadcast_control_by(); }
	// Tells "no signal since clearHeard" (nullopt) from a signal that carried false. When several
	// came, the last one counts.
	std::optional<bool> lastPending() const
	{
		if (pending->isEmpty())
			return std::nullopt;
		return pending->last().at(0).toBool();
	}

	MarkingTranslator translator;
	FakeMainWindow window;
	VTOChannelDataAPI *store = nullptr;
	// Declared after the translator and the window, so even without TearDown the frame would be
	// destroyed before both of them.
	std::unique_ptr<VTOMainView> frame;
	GoLivePannel *panel = nullptr;
	QPushButton *goLive = nullptr;
	QPushButton *record = nullptr;
	VTOAddingFrame *loading = nullptr;
	std::unique_ptr<QSignalSpy> pending;
	std::vector<vto::alerts::AlertRequest> alerts;
	// A test's lambda may capture its locals by reference. TearDown clears the alert handler
	// before it destroys the frame, so the lambda is not called once the test body has ended.
	std::function<int(const vto::alerts::AlertRequest &)> answer;
	Ints liveRequests;
	Ints recordRequests;
	// Runs parallel to recordRequests: entry n is the value of isClickToStopRecord when request n
	// was made.
	std::vector<bool> clickedStopAtRequest;
	QList<QMetaObject::Connection> connections;
};

TEST_F(GoLivePanelTest, TheStatusBarHoldsThePanelWhoseIndicatorFollowsTheStoreHoldQueued)
{
	EXPECT_EQ(panel->parentWidget(), frame->getStatusBar());
	EXPECT_GE(frame->getStatusBar()->layout()->indexOf(panel), 0);
	EXPECT_TRUE(goLive->isCheckable());
	EXPECT_TRUE(record->isCheckable());
	EXPECT_EQ(goLive->focusPolicy(), Qt::NoFocus);
	EXPECT_EQ(record->focusPolicy(), Qt::NoFocus);
	EXPECT_EQ(goLive->text(), t("Channels.GoLive"));
	EXPECT_EQ(loading->parentWidget(), goLive);
	// The sheet of its own sizes both buttons.
	panel->ensurePolished();
	// Polishing applies the style sheet now, although the widgets have not been shown. The size
	// limits compared below would not be set yet without it.
	goLive->ensurePolished();
	record->ensurePolished();
	// The expected size goes through the same scaling helper, so the comparison does not depend on
	// the display scale of the machine.
	const QSize size = vto_calc_size(panel, QSize(122, 32));
	EXPECT_EQ(goLive->minimumSize(), size);
	EXPECT_EQ(goLive->maximumSize(), size);
	EXPECT_EQ(record->maximumSize(), size);

	// A language change puts the form's texts back.
	goLive->setText(QString());
	record->setText(QString());
	QEvent languageChange(QEvent::LanguageChange);
	// sendEvent delivers synchronously. The texts were emptied first, so finding them filled again
	// shows that this event restored them.
	QCoreApplication::sendEvent(panel, &languageChange);
	EXPECT_EQ(goLive->text(), t("Channels.GoLive"));
	EXPECT_EQ(record->text(), t("Channels.REC"));
	EXPECT_EQ(panel->windowTitle(), t("Frame"));

	EXPECT_TRUE(loading->isHidden());
	emit store->holdOnGolive(true);
	EXPECT_TRUE(loading->isHidden()) << "delivered queued, as from the store's thread";
	ASSERT_TRUE(vto::test::drainEvents(4));
	EXPECT_FALSE(loading->isHidden());
	// Visibility and timer are checked apart, because a hidden indicator whose timer still ran
	// would look right and keep working in the background.
	EXPECT_TRUE(loading->isTimerActive());
	emit store->holdOnGolive(false);
	ASSERT_TRUE(vto::test::drainEvents(4));
	EXPECT_TRUE(loading->isHidden());
	EXPECT_FALSE(loading->isTimerActive());
}

TEST_F(GoLivePanelTest, AGoLiveClickAsksTheNextStateOnlyFromRestOrFromLive)
{
	// Steps through the enumerators by number, which relies on the live states being consecutive
	// from LiveReady to LiveToStop.
	for (int state = LiveReady; state <= LiveToStop; ++state) {
		for (bool start : {true, false}) {
			SCOPED_TRACE(testing::Message() << "state " << state << (start ? " start" : " end"));
			setStates(state, RecordReady);
			// Drawing some of the states disables the button, and QAbstractButton::click does
			// nothing on a disabled one. Without this line those cases would pass without testing
			// anything.
			goLive->setEnabled(true);
			// A click toggles a checkable button before clicked is emitted, so the button is set
			// to the opposite of what is asked. For a start it is unchecked here and checked when
			// the panel handles the click.
			setChecked(goLive, !start);
			clearHeard();
			// A source other than nobody is set first, otherwise ControlSrcNone after the click
			// would prove nothing.
			vto_set_broadcast_control(ControlSrcHotkey);

			goLive->click();

			// Stays empty for every pair but two: a start from LiveReady gives {LiveGo} and an end
			// from LiveBroadcasting gives {LiveStopGo}.
			Ints expected;
			if (start && state == LiveReady)
				expected = {LiveGo};
			if (!start && state == LiveBroadcasting)
				expected = {LiveStopGo};
			EXPECT_EQ(liveRequests, expected);
			EXPECT_TRUE(alerts.empty());
			EXPECT_EQ(currentControl(), ControlSrcNone) << "the request leaves the source at nobody";
			if (!expected.empty()) {
				EXPECT_FALSE(goLive->isEnabled()) << "waits for the store's answer";
				EXPECT_FALSE(loading->isHidden());
			}
		}
	}
}

TEST_F(GoLivePanelTest, TheStoreRequestsGoThroughThePanelAndAStopOfOneOutputLeavesItAlone)
{
	setStates(LiveReady, RecordReady);
	clearHeard();
	emit store->toStartBroadcast();
	EXPECT_EQ(liveRequests, (Ints{LiveGo}));

	setStates(LiveBroadcasting, RecordReady);
	// Stopping one output is passed to the main window with the output as a plain int. No live
	// state is requested, so the broadcast and its button carry on.
	for (DualOutputType output : {DualOutputHorizontal, DualOutputVertical}) {
		SCOPED_TRACE(int(output));
		clearHeard();
		window.outputStops.clear();
		vto_set_broadcast_control(ControlSrcHotkey);
		emit store->toStopBroadcast(output);
		EXPECT_EQ(window.outputStops, (Ints{int(output)}));
		EXPECT_TRUE(liveRequests.empty());
		EXPECT_TRUE(goLive->isChecked());
		EXPECT_TRUE(goLive->isEnabled());
		EXPECT_EQ(goLive->text(), t("Channels.FinishLive"));
		EXPECT_TRUE(loading->isHidden());
		EXPECT_EQ(currentControl(), ControlSrcHotkey) << "not a request of the panel's";
	}
	clearHeard();
	window.outputStops.clear();
	emit store->toStopBroadcast(DualOutputBoth);
	EXPECT_EQ(liveRequests, (Ints{LiveStopGo})) << "both outputs: the end of the broadcast";
	EXPECT_TRUE(window.outputStops.empty());

	setStates(LiveReady, RecordReady);
	clearHeard();
	emit store->toStartRecord();
	EXPECT_EQ(recordRequests, (Ints{RecordCanRecord}));
	setStates(LiveReady, RecordStarted);
	clearHeard();
	emit store->toStopRecord();
	EXPECT_EQ(recordRequests, (Ints{RecordStopGo}));
}

TEST_F(GoLivePanelTest, TheGoLiveButtonFollowsEveryLiveState)
{
	struct Case {
		int state;
		bool rehearsal;
		bool checked;
		bool enabled;
		const char *text; // null: the text it had
		// nullopt expects that onGolivePending is not emitted at all, as for states 8 and 9, which
		// differs from expecting false.
		std::optional<bool> pending;
	};
	// Each state is drawn over state 1 (disabled, unchecked, "Go Live").
	const Case cases[] = {
		{0, false, false, true, "Channels.GoLive", false},
		{1, false, false, false, nullptr, true},
		{2, false, false, false, nullptr, true},
		{3, false, false, false, nullptr, true},
		{4, false, true, true, "Channels.FinishLive", false},
		{4, true, true, true, "Channels.FinishRehearsal", false},
		{5, false, false, false, nullptr, true},
		{6, false, false, false, nullptr, true},
		{7, false, false, true, nullptr, true},
		{8, false, false, false, nullptr, std::nullopt},
		{9, false, false, false, nullptr, std::nullopt},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "state " << c.state << (c.rehearsal ? " rehearsal" : ""));
		// LiveReady brings back the "Go Live" text and the unchecked button, and LiveGo then
		// disables it. Without the pair a row would inherit whatever the row before it left
		// behind.
		setStates(LiveReady, RecordReady);
		setStates(LiveGo, RecordReady);
		// Has to come before the text is remembered, since changing the live type redraws the
		// button by itself.
		store->setRehaersaling(c.rehearsal);
		const QString before = goLive->text();
		// The two base states emit pending signals of their own, which must not be taken for the
		// answer to the state under test.
		clearHeard();
		// Only the signal is sent while the store still holds LiveGo, so the button is judged by
		// the state the signal carries.
		emit store->liveStateChanged(c.state);
		EXPECT_EQ(goLive->isChecked(), c.checked);
		EXPECT_EQ(goLive->isEnabled(), c.enabled);
		EXPECT_EQ(goLive->text(), c.text ? t(c.text) : before);
		EXPECT_EQ(lastPending(), c.pending);
		EXPECT_TRUE(liveRequests.empty()) << "a redraw asks nothing";
	}
	// A state the button is in stays as it is past 7: checked and "End Live".
	store->setRehaersaling(false);
	setStates(LiveBroadcasting, RecordReady);
	for (int state : {8, 9}) {
		emit store->liveStateChanged(state);
		EXPECT_TRUE(goLive->isChecked()) << state;
		EXPECT_EQ(goLive->text(), t("Channels.FinishLive")) << state;
	}
	// A change of the live type redraws at once.
	store->setRehaersaling(true);
	EXPECT_EQ(goLive->text(), t("Channels.FinishRehearsal"));
}

TEST_F(GoLivePanelTest, TheRecordButtonFollowsEveryRecordState)
{
	struct Case {
		int state;
		bool shared;
		bool checked;
		bool enabled;
		const char *text;    // null: the text it had
		const char *toolTip; // null: the tool tip it had
	};
	// Each state is drawn over state 2 (disabled, unchecked, "REC").
	const Case cases[] = {
		{0, false, false, true, "Channels.REC", ""},
		{0, true, false, true, "Channels.REC", "Channels.pauseRec.tooltip"},
		{1, false, false, true, "Channels.REC", ""},
		{2, false, false, false, nullptr, nullptr},
		{3, false, true, true, "Channels.STOP", "Channels.stopRec.tooltip"},
		{4, false, false, false, nullptr, nullptr},
		{5, false, false, false, nullptr, nullptr},
		{6, true, false, true, "Channels.REC", "Channels.pauseRec.tooltip"},
		{7, false, false, false, nullptr, nullptr},
		{8, false, false, false, nullptr, nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "state " << c.state << (c.shared ? " shared" : ""));
		// Set before the states are drawn, because the tool tip depends on it: state 0 has no tip
		// when the encoder is not shared and the pause tip when it is.
		window.sharesEncoder = c.shared;
		setStates(LiveReady, RecordReady);
		setStates(LiveReady, RecordStarting);
		const QString text = record->text();
		const QString tip = record->toolTip();
		clearHeard();
		store->forceStatesForTesting(LiveReady, c.state);
		emit store->recordingChanged(c.state);
		EXPECT_EQ(record->isChecked(), c.checked);
		EXPECT_EQ(record->isEnabled(), c.enabled);
		// The record texts are the application's lookups: keys without a studio.
		EXPECT_EQ(record->text(), c.text ? QString::fromUtf8(c.text) : text);
		// The null check is on the pointer, so "" expects the tip to have been cleared while null
		// expects the tip of the base state to remain.
		EXPECT_EQ(record->toolTip(), c.toolTip ? QString::fromUtf8(c.toolTip) : tip);
		EXPECT_TRUE(recordRequests.empty());
	}
}

TEST_F(GoLivePanelTest, ARecordClickStartsFromRestOrStoppedAndMarksAStopAsTheUsers)
{
	struct Case {
		int state;
		bool start;
		Ints requests;
	};
	// The check state after the click has to fit the record state. RecordReady with a stop and
	// RecordStarted with a start are contradictions and must ask for nothing.
	const Case cases[] = {
		{RecordReady, true, {RecordCanRecord}},
		{RecordStopped, true, {RecordCanRecord}},
		{RecordStarted, false, {RecordStopGo}},
		{RecordCanRecord, true, {}},
		{RecordStarting, false, {}},
		{RecordStopGo, true, {}},
		{RecordStopping, false, {}},
		{RecordReady, false, {}},
		{RecordStarted, true, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "state " << c.state << (c.start ? " start" : " stop"));
		setStates(LiveReady, c.state);
		record->setEnabled(true);
		setChecked(record, !c.start);
		store->isClickToStopRecord = false;
		clearHeard();

		record->click();

		EXPECT_EQ(recordRequests, c.requests);
		const bool stop = c.requests == Ints{RecordStopGo};
		// Builds one flag per expected request: {RecordStopGo} gives {true}, {RecordCanRecord}
		// gives {false}, and no request gives an empty list.
		EXPECT_EQ(clickedStopAtRequest, std::vector<bool>(c.requests.size(), stop))
			<< "marked before the stop is asked";
		EXPECT_TRUE(alerts.empty());
		if (!c.requests.empty()) {
			EXPECT_FALSE(record->isEnabled()) << "waits for the store's answer";
		}
	}
}

TEST_F(GoLivePanelTest, AGoLiveClickWhileASharedEncoderRecordingChangesIsPutBack)
{
	window.sharesEncoder = true;
	struct Case {
		int recordState;
		const char *alert; // null: none
	};
	const Case cases[] = {
		{RecordStarting, "StartingRec.RECBtnIsBusy.Text"},
		{RecordStopGo, "EndingRec.RECBtnIsBusy.Text"},
		{RecordStopping, "EndingRec.RECBtnIsBusy.Text"},
		{RecordCanRecord, nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.recordState);
		setStates(LiveReady, c.recordState);
		// Gives the rows the same disabled record button, whatever setStates has just drawn for
		// their record state.
		record->setEnabled(false);
		clearHeard();
		vto_set_broadcast_control(ControlSrcHotkey);

		goLive->click();

		EXPECT_TRUE(liveRequests.empty());
		// RecordCanRecord is the silent row: the click is refused and put back like the others,
		// but no alert is shown.
		if (c.alert) {
			ASSERT_EQ(alerts.size(), 1u);
			EXPECT_EQ(alerts[0].kind, "warning");
			EXPECT_EQ(alerts[0].title, t("Alert.Title"));
			EXPECT_EQ(alerts[0].message, t(c.alert));
			EXPECT_EQ(alerts[0].buttons, int(QDialogButtonBox::Ok));
		} else {
			EXPECT_TRUE(alerts.empty());
		}
		EXPECT_TRUE(goLive->isEnabled());
		EXPECT_FALSE(goLive->isChecked()) << "back as before the click";
		EXPECT_TRUE(loading->isHidden());
		EXPECT_EQ(currentControl(), ControlSrcNone);
	}

	// Not sharing the encoder, the click goes through.
	window.sharesEncoder = false;
	setStates(LiveReady, RecordStarting);
	record->setEnabled(false);
	clearHeard();
	goLive->click();
	EXPECT_EQ(liveRequests, (Ints{LiveGo}));
	EXPECT_TRUE(alerts.empty());
}

TEST_F(GoLivePanelTest, ARecordRequestWhileASharedEncoderLiveChangesIsPutBack)
{
	window.sharesEncoder = true;
	struct Case {
		int liveState;
		bool rehearsal;
		const char *alert; // null: none
	};
	const Case cases[] = {
		{LiveGo, false, "StartingStream.GoLiveBtnIsBusy.Text"},
		{LiveToBeBroadcasting, false, "StartingStream.GoLiveBtnIsBusy.Text"},
		{LiveStopGo, false, "EndingStream.GoLiveBtnIsBusy.Text"},
		{LiveStopped, false, "EndingStream.GoLiveBtnIsBusy.Text"},
		{LiveCanBroadcast, true, "StartingRehearsal.GoLiveBtnIsBusy.Text"},
		{LiveStopping, true, "EndingRehearsal.GoLiveBtnIsBusy.Text"},
		{LiveBroadcasting, false, nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "state " << c.liveState << (c.rehearsal ? " rehearsal" : ""));
		// A click has already toggled the button to checked when the panel sees it, while a store
		// request has not touched it. Both ways have to end unchecked and enabled.
		for (bool byClick : {true, false}) {
			SCOPED_TRACE(byClick ? "click" : "store request");
			setStates(c.liveState, RecordReady);
			store->setRehaersaling(c.rehearsal);
			// Puts the panel into the look of a live change under way. With it even
			// LiveBroadcasting refuses the recording, only without an alert.
			panel->setLoadingVisible(true);
			record->setEnabled(true);
			setChecked(record, false);
			clearHeard();

			if (byClick)
				record->click();
			else
				emit store->toStartRecord();

			EXPECT_TRUE(recordRequests.empty());
			if (c.alert) {
				ASSERT_EQ(alerts.size(), 1u);
				EXPECT_EQ(alerts[0].kind, "warning");
				EXPECT_EQ(alerts[0].title, t("Alert.Title"));
				EXPECT_EQ(alerts[0].message, t(c.alert));
				EXPECT_EQ(alerts[0].defaultButton, int(QDialogButtonBox::Ok));
			} else {
				EXPECT_TRUE(alerts.empty());
			}
			EXPECT_TRUE(record->isEnabled());
			EXPECT_FALSE(record->isChecked()) << "the recording has not started";
		}
	}
}

TEST_F(GoLivePanelTest, AClickWhileTheStreamStopsOffersTheForceStop)
{
	struct Case {
		const char *name;
		int answer;
		bool leavesStoppingFirst;
		int forceStops;
	};
	const Case cases[] = {
		{"cancelled", QDialogButtonBox::Cancel, false, 0},
		{"agreed", QDialogButtonBox::Yes, false, 1},
		{"agreed after the stop ended", QDialogButtonBox::Yes, true, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		setStates(LiveBroadcasting, RecordReady);
		// LiveStopping keeps the check mark it finds. Passing through LiveBroadcasting first gives
		// the checked button a user would see, and the click below then unchecks it.
		setStates(LiveStopping, RecordReady);
		ASSERT_TRUE(goLive->isEnabled());
		ASSERT_TRUE(goLive->isChecked());
		window.forceStops = 0;
		clearHeard();
		// Can end the stop while the question is still open. A Yes given then must not force
		// anything, so the panel has to look at the live state again after the answer.
		answer = [&](const vto::alerts::AlertRequest &) {
			if (c.leavesStoppingFirst)
				store->forceStatesForTesting(LiveStopped, RecordReady);
			return c.answer;
		};

		goLive->click();

		ASSERT_EQ(alerts.size(), 1u);
		EXPECT_EQ(alerts[0].kind, "question");
		EXPECT_EQ(alerts[0].title, t("Channels.Confirm"));
		EXPECT_EQ(alerts[0].message, t("Channels.NeedForceStop"));
		EXPECT_EQ(alerts[0].defaultButton, int(QDialogButtonBox::Cancel));
		EXPECT_EQ(alerts[0].buttonLabels.value(QDialogButtonBox::Yes), t("OK"));
		EXPECT_EQ(alerts[0].buttonLabels.value(QDialogButtonBox::Cancel), t("Cancel"));
		EXPECT_EQ(window.forceStops, c.forceStops);
		EXPECT_TRUE(goLive->isEnabled());
		if (c.answer == QDialogButtonBox::Cancel) {
			EXPECT_FALSE(goLive->isChecked()) << "as the click left it";
		}
		EXPECT_TRUE(liveRequests.empty());
	}
}

TEST_F(GoLivePanelTest, ARequestWhileOneIsHandedOverIsDroppedAndStillResetsTheSource)
{
	setStates(LiveBroadcasting, RecordReady);
	setStates(LiveStopping, RecordReady);
	std::optional<ControlSrcType> duringReentry;
	answer = [&](const vto::alerts::AlertRequest &) {
		// The question's loop runs a request of the store meanwhile.
		vto_set_broadcast_control(ControlSrcHotkey);
		// From LiveReady a start would normally ask for LiveGo, so with the state moved here only
		// the request still in progress can be the reason for the drop.
		store->forceStatesForTesting(LiveReady, RecordReady);
		emit store->toStartBroadcast();
		// Read inside the answer, because the outer request resets the source too and a later look
		// could not tell which of the two did it.
		duringReentry = currentControl();
		return int(QDialogButtonBox::Cancel);
	};
	clearHeard();
	goLive->click();
	ASSERT_TRUE(duringReentry.has_value());
	EXPECT_EQ(*duringReentry, ControlSrcNone);
	EXPECT_TRUE(liveRequests.empty()) << "the start waited for nothing and was dropped";
	EXPECT_EQ(alerts.size(), 1u);

	// Once the first has returned, a request goes through again.
	answer = nullptr;
	// The store still holds the LiveReady set inside the answer, and nothing was heard since, so
	// exactly one LiveGo is expected.
	emit store->toStartBroadcast();
	EXPECT_EQ(liveRequests, (Ints{LiveGo}));
}

} // namespace
} // namespace golive_test

#include "golive-panel-test.moc"
