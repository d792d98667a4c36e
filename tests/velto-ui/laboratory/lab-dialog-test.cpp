// The laboratory window and its install view under Xvfb: the default page,
// the switch, the open and close flows with their restart questions and
// alerts (answered by the alert sink), the install view's result codes, and
// the detail page's messages.
#include "lab-fixture.hpp"

#include "laboratory/VTOLaboratory.h"
#include "laboratory/VTOLaboratoryInstallView.h"
#include "locale.hpp"

#include <harness/process.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/cancel.h>
#include <host-api/frontend-callbacks.h>
#include <libwidgetkit/VTOStyle.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace lab_test {
namespace {

struct HostCall {
	QString labId;
	bool open = false;
};

// What the window hands to the front end's callback table.
class CallbackSpy : public vto_frontend_callbacks {
public:
	void vto_laboratory_click_open_button(const QString &labId, bool checked) override
	{
		clicks.append({labId, checked});
	}
	void vto_laboratory_detail_page_js_event(const QString &page, const QString &action,
						 const QString &value) override
	{
		// The three strings are kept as one list, so a case can compare a whole event at once.
		pageEvents.append({page, action, value});
	}
	QList<HostCall> clicks;
	QList<QStringList> pageEvents;
};

// Fixture for the window's flows. Alerts go to a handler that records them and returns the preset
// answer, so no question waits for a user, and calls to the host land in the spy.
class LabDialog : public LabTest {
protected:
	void SetUp() override
	{
		LabTest::SetUp();
		vto_frontend_set_callbacks_internal(&spy);
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.append(request);
			return answer;
		});
	}
	void TearDown() override
	{
		// The window goes first, while the alert handler and the spy are still in place for
		// anything it reports as it closes. In a case that opened none, the pointer is null and
		// the delete does nothing.
		delete dialog;
		vto::alerts::clearHandler();
		// The spy is a member of the fixture, so the callback table must let go of it before the
		// fixture is destroyed.
		vto_frontend_set_callbacks_internal(nullptr);
		LabTest::TearDown();
	}

	VTOLaboratory *open()
	{
		dialog = new VTOLaboratory;
		// Closing must not delete the window: the cases go on using it, and TearDown deletes it.
		dialog->setAttribute(Qt::WA_DeleteOnClose, false);
		dialog->show();
		return dialog;
	}
	// Clicks the row of a lab.
	void select(const QString &id)
	{
		// An id that no row has clicks nothing and leaves the selection as it was.
		for (VTOLaboratoryItem *item : dialog->items()) {
			if (item->labId() == id)
				QTest::mouseClick(item, Qt::LeftButton);
		}
	}
	// mouseClick() delivers its events before it returns, so a flow that runs within the click,
	// even one with a modal exec(), is over when the caller goes on.
	void clickSwitch() { QTest::mouseClick(dialog->openButton(), Qt::LeftButton); }

	static QJsonObject labEntry(int id, bool needInstall, bool openRestart, bool closeRestart,
				    const QString &url = {})
	{
		QJsonObject item = entry(id, "ZIPType", "1.0.0", QJsonObject{{"downloadUrl", url}}, needInstall);
		item.insert("openRestart", openRestart);
		item.insert("closeRestart", closeRestart);
		return item;
	}

	CallbackSpy spy;
	QList<vto::alerts::AlertRequest> alerts;
	// No case changes this, so each restart question is declined.
	int answer = QDialogButtonBox::No;
	QPointer<VTOLaboratory> dialog;
};

TEST_F(LabDialog, OpensOnTheDefaultPageWithoutASwitch)
{
	useCatalogue({labEntry(1, false, false, false), labEntry(2, true, false, false, url("/pkg/2.zip"))});
	open();
	ASSERT_EQ(dialog->items().size(), 2);
	EXPECT_EQ(dialog->items()[1]->labTitle(), "Lab 2");
	EXPECT_EQ(dialog->pages()->currentIndex(), 0);
	EXPECT_EQ(dialog->titleLabel()->text(), lookup_text("laboratory.default.title"));
	EXPECT_FALSE(dialog->openButton()->isVisible());

	select("2");
	EXPECT_EQ(dialog->titleLabel()->text(), "Lab 2");
	EXPECT_TRUE(dialog->openButton()->isVisible());
	EXPECT_FALSE(dialog->isOpenButtonSelected());
	EXPECT_EQ(dialog->openLabel()->text(), lookup_text("laboratory.item.open.unused"));

	// Lab 2 is selected while the report is about lab 1. Neither the visible switch nor the stored
	// state of lab 1 moves.
	dialog->changeOpenButtonState("1", true);
	EXPECT_FALSE(dialog->isOpenButtonSelected()) << "another lab's state changes nothing";
	EXPECT_FALSE(lab()->getLabUsedState("1"));
}

TEST_F(LabDialog, ALabWithoutInstallationOnlyAsksTheHost)
{
	useCatalogue({labEntry(1, false, false, false)});
	lab()->createNoInstallLabCache("1");
	open();
	select("1");
	// The click passes on the wanted state, true while the switch is still off. The switch turns
	// only when changeOpenButtonState() brings the host's answer, and the second click then asks
	// for false in the same way.
	clickSwitch();
	ASSERT_EQ(spy.clicks.size(), 1);
	EXPECT_EQ(spy.clicks[0].labId, "1");
	EXPECT_TRUE(spy.clicks[0].open);
	EXPECT_FALSE(dialog->isOpenButtonSelected()) << "the switch waits for the host";

	dialog->changeOpenButtonState("1", true);
	EXPECT_TRUE(dialog->isOpenButtonSelected());
	EXPECT_EQ(dialog->openLabel()->text(), lookup_text("laboratory.item.open.using"));
	EXPECT_TRUE(lab()->getLabUsedState("1"));
	// The message for the detail page follows the switch: enableButton while the lab is on,
	// disableButton while it is off.
	EXPECT_EQ(dialog->buttonStateMessage(), (QJsonObject{{"data", QJsonObject{{"action", "enableButton"}}}}));

	clickSwitch();
	ASSERT_EQ(spy.clicks.size(), 2);
	EXPECT_FALSE(spy.clicks[1].open);
	EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(LabDialog, RestartQuestionsThatAreDeclinedChangeNothing)
{
	serve("/pkg/3.zip", makeZip({{"index.html", "page"}}));
	useCatalogue({labEntry(3, true, true, true, url("/pkg/3.zip"))});
	// The package is installed beforehand, so the click goes straight to the restart question
	// instead of the install view.
	ASSERT_TRUE(install("3").ok);
	open();
	select("3");

	clickSwitch();
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_EQ(alerts[0].kind, "question");
	EXPECT_EQ(alerts[0].message, lookup_text("laboratory.item.open.restart.text"));
	EXPECT_FALSE(dialog->isOpenButtonSelected());
	EXPECT_FALSE(lab()->getLabUsedState("3"));
	// A declined question ends the flow before the host hears of it.
	EXPECT_TRUE(spy.clicks.isEmpty());

	// The host reports it on; closing asks again.
	dialog->changeOpenButtonState("3", true);
	clickSwitch();
	ASSERT_EQ(alerts.size(), 2);
	EXPECT_EQ(alerts[1].message, lookup_text("laboratory.item.close.restart.text"));
	// Declining leaves things as they were, and this time that means on, both in the switch and in
	// the stored state.
	EXPECT_TRUE(dialog->isOpenButtonSelected());
	EXPECT_TRUE(lab()->getLabUsedState("3"));
}

TEST_F(LabDialog, ADownloadedLabWithoutRestartSwitchesOnAtOnce)
{
	serve("/pkg/4.zip", makeZip({{"index.html", "page"}}));
	useCatalogue({labEntry(4, true, false, false, url("/pkg/4.zip"))});
	open();
	select("4");
	// The real install view, answered by a click on its button.
	dialog->setInstallRunner([](const QString &id, QWidget *parent) {
		VTOLaboratoryInstallView view(id, parent);
		// exec() blocks in an event loop of its own, so the start has to be queued before it; the
		// timer fires once that loop runs.
		QTimer::singleShot(0, &view, [&view] { view.startInstall(); });
		return view.exec();
	});
	clickSwitch();
	EXPECT_TRUE(alerts.isEmpty());
	EXPECT_TRUE(dialog->isOpenButtonSelected());
	EXPECT_TRUE(lab()->getLabUsedState("4"));
	// Unlike a lab without installation, this one is switched on by the window itself, and the
	// host is told as well.
	ASSERT_EQ(spy.clicks.size(), 1);
	EXPECT_TRUE(spy.clicks[0].open);

	clickSwitch();
	EXPECT_FALSE(dialog->isOpenButtonSelected());
	EXPECT_FALSE(lab()->getLabUsedState("4"));
}

TEST_F(LabDialog, TheInstallSpinnerIsTheSmallOneAndStepsOnItsTimer)
{
	// Elsewhere the same sheet gives the spinner its full size.
	QWidget overlay;
	vto_add_css(&overlay, {QStringLiteral("VTOLoadingBtn")});
	auto *plain = new QPushButton(&overlay);
	plain->setObjectName(QStringLiteral("loadingBtn"));
	// ensurePolished() applies the style sheet without showing the widget, so the size limits can
	// be read at once.
	plain->ensurePolished();
	EXPECT_EQ(plain->maximumSize(), QSize(24, 24));

	VTOLaboratoryInstallView view(QStringLiteral("1"));
	auto *spinner = view.findChild<QPushButton *>(QStringLiteral("loadingBtn"));
	ASSERT_NE(spinner, nullptr);
	view.startLoading();
	spinner->ensurePolished();
	// The view holds its spinner at exactly 20 by 20, where the sheet alone allows up to 24 by 24.
	EXPECT_EQ(spinner->minimumSize(), QSize(20, 20));
	EXPECT_EQ(spinner->maximumSize(), QSize(20, 20));
	EXPECT_TRUE(vto::test::waitUntil([spinner] { return spinner->property("status").toInt() >= 2; }, 5s))
		<< "the timer steps the frames";
	view.stopLoading();
}

TEST_F(LabDialog, InstallOutcomesLeadToTheirAlerts)
{
	// The package is never served: the runner below replaces the install view, so only the
	// returned code matters. With openRestart set, even a finished installation leads to a
	// question.
	useCatalogue({labEntry(5, true, true, false, url("/pkg/5.zip"))});
	open();
	select("5");
	struct Case {
		int code;
		const char *kind; // empty: no alert
		const char *message;
	};
	const Case cases[] = {
		{VTOLaboratoryInstallView::Installed, "question",
		 "laboratory.item.install.finished.restartapp.content"},
		{VTOLaboratoryInstallView::NetworkFailed, "warning", "laboratory.item.open.network.failed.text"},
		{VTOLaboratoryInstallView::NotServed, "warning", "laboratory.item.open.not.served.text"},
		{VTOLaboratoryInstallView::OtherFailure, "critical", "laboratory.item.open.other.reason.failed.text"},
		{VTOLaboratoryInstallView::Closed, "", ""},
	};
	for (const Case &c : cases) {
		alerts.clear();
		// The runner captures c by reference, which holds because it is replaced in the next round
		// and no click comes after the loop.
		dialog->setInstallRunner([&c](const QString &, QWidget *) { return c.code; });
		clickSwitch();
		if (*c.kind) {
			ASSERT_EQ(alerts.size(), 1) << c.code;
			EXPECT_EQ(alerts[0].message, lookup_text(c.message)) << c.code;
		} else {
			EXPECT_TRUE(alerts.isEmpty());
		}
		// The lab stays off after each outcome, the declined restart included, so the next round's
		// click is again a request to open.
		EXPECT_FALSE(dialog->isOpenButtonSelected()) << c.code;
		EXPECT_FALSE(lab()->getLabUsedState("5")) << c.code;
	}
}

TEST_F(LabDialog, TheInstallViewEndsWithTheManagersOutcome)
{
	serve("/pkg/ok.zip", makeZip({{"index.html", "page"}}));
	serve("/pkg/bad.zip", "no zip");
	struct Case {
		QString url;
		int code;
	};
	// A loopback port meant to have no listener. The same failure to connect counts as
	// NetworkFailed when the address is the lab host itself, but as NotServed for port 1, which is
	// not the lab host. A file the host lacks is NotServed too, and one that arrives but is no zip
	// is OtherFailure.
	const int down = vto::test::freeLoopbackPort();
	const Case cases[] = {
		{url("/pkg/ok.zip"), VTOLaboratoryInstallView::Installed},
		{QStringLiteral("http://127.0.0.1:%1/pkg/x.zip").arg(down), VTOLaboratoryInstallView::NetworkFailed},
		{"http://127.0.0.1:1/pkg/x.zip", VTOLaboratoryInstallView::NotServed},
		{url("/pkg/gone.zip"), VTOLaboratoryInstallView::NotServed},
		{url("/pkg/bad.zip"), VTOLaboratoryInstallView::OtherFailure}};
	for (const Case &c : cases) {
		// The lab host is where the package's address points, or the server.
		writeSettings(QStringLiteral("127.0.0.1:%1").arg(QUrl(c.url).port() == down ? down : server.port()),
			      url("/lab/list"));
		useCatalogue({labEntry(6, true, false, false, c.url)});
		VTOLaboratoryInstallView view("6");
		// Both starts run in one go, so the second comes while the first is still under way.
		QTimer::singleShot(0, &view, [&view] {
			view.startInstall();
			view.startInstall();
		});
		EXPECT_EQ(view.exec(), c.code) << c.url.toStdString();
	}
	// One request each for ok.zip, gone.zip and bad.zip; the other two addresses do not point at
	// this server.
	const int fetched = int(server.requests().size());
	EXPECT_EQ(fetched, 3) << "a second click while installing fetches nothing more";
}

TEST_F(LabDialog, ClosingTheInstallViewReturnsZeroAndCancelsOnce)
{
	serve("/pkg/7.zip", makeZip({{"index.html", "page"}}));
	useCatalogue({labEntry(7, true, false, false, url("/pkg/7.zip"))});
	// On the heap, because the view has to be gone before the download's result comes in.
	auto *view = new VTOLaboratoryInstallView("7");
	QSignalSpy cancels(view->cancelToken(), &VTOCancel::cancelSignal);
	QTimer::singleShot(0, view, [view] {
		// Starting and rejecting in the same step closes the view while its download is still
		// running.
		view->startInstall();
		view->reject();
	});
	EXPECT_EQ(view->exec(), 0);
	EXPECT_EQ(cancels.size(), 1);
	delete view;
	// The late result finds no view: nothing is stored.
	ASSERT_TRUE(vto::test::waitUntil([this] { return server.requests().size() == 1; }, 5s));
	// This wait is meant to time out: it gives the late result a full second to be stored and
	// passes only when no record appears.
	EXPECT_FALSE(vto::test::waitUntil([this] { return !lab()->downloadRecord("7").isEmpty(); }, 1s));
}

TEST_F(LabDialog, PageMessagesReachTheHostAsTriples)
{
	useCatalogue({labEntry(1096, false, false, false)});
	open();
	select("1096");
	dialog->onDetailPageMessage(
		QJsonObject{{"page", "remoteChat"}, {"action", "clickButton"}, {"info", "openRemoteChat"}});
	// A page that is a number and an info that is absent both become empty strings, and the event
	// is still passed on.
	dialog->onDetailPageMessage(QJsonObject{{"page", 5}, {"action", "x"}});
	ASSERT_EQ(spy.pageEvents.size(), 2);
	EXPECT_EQ(spy.pageEvents[0], (QStringList{"remoteChat", "clickButton", "openRemoteChat"}));
	EXPECT_EQ(spy.pageEvents[1], (QStringList{"", "x", ""}));
	EXPECT_EQ(dialog->buttonStateMessage(), (QJsonObject{{"data", QJsonObject{{"action", "disableButton"}}}}));
}

} // namespace
} // namespace lab_test
