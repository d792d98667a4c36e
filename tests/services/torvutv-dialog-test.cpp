// The TORVU TV live-information dialog against the fake TORVU TV: the
// schedule menu (the chosen schedule never listed, "New" first once one is
// chosen, one inert item for an empty list), New and a schedule in turn
// keeping what the user had for the new live, a schedule that vanished at
// opening or before OK, and the thumbnail chooser's picture reaching the
// platform.

#include "torvutv-fixture.hpp"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOLiveInfoLauncher.h"
#include "VTOPlatformApi/common/VTOSelectImageButton.h"
#include "VTOPlatformApi/torvutv/VTOLiveInfoTorvuTV.h"
#include "shipped-texts.hpp"

#include <harness/events.h>
#include <harness/test-env.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;
using vto::services::TorvuFault;
namespace tv_route = vto::services::torvu_route;
using LiveInfo = VTOPlatformTorvuTV::LiveInfo;

namespace torvutv_test {
namespace {

// Two schedules of the channel, in the service's order.
const QByteArray k_two_schedules = R"({"meta":[
	{"oliveId":901,"title":"Morning show","startDate":1714568400000,"status":"READY","channelId":"ch-1001"},
	{"oliveId":903,"title":"Evening show","startDate":1714572000000,"status":"READY","channelId":"ch-1001"}]})";

// A copy of the fields the tests compare, so the rows stay valid after the dialog changes its
// menu. The type is kept as an int, which gtest can compare and print.
struct MenuRow {
	QString id;
	QString title;
	int type;
	QString timeText;
};

// Adds to the TORVU TV fixture the shipped texts as the application's translator, so that a test
// can compare labels with what a user reads, and a real picture file for the thumbnail.
class TorvuTVDialogTest : public TorvuTVTest {
protected:
	void SetUp() override
	{
		// The base is set up first and torn down last, so everything added here lives inside its
		// span.
		TorvuTVTest::SetUp();
		qApp->installTranslator(&texts);
		image = vto::test::makeTempDir("images") + "/typed.png";
		ASSERT_TRUE(vto::test::writeFile(image, vto::services::torvuPng()));
	}
	void TearDown() override
	{
		// The API object is a single instance that outlives the test, so the live status goes back
		// to Normal for whichever test runs next.
		VTOPlatformApi::instance()->setLiveStatusForTesting(VTOPlatformApi::Normal);
		qApp->removeTranslator(&texts);
		TorvuTVTest::TearDown();
	}

	// A key the texts don't have gives an empty string, which then fails against any label that
	// shows something.
	QString text(const char *key) const { return texts.texts.value(QString::fromLatin1(key)); }

	// Opens the drop-down and waits for the fetched rows.
	std::vector<MenuRow> openMenu(VTOLiveInfoTorvuTV &dialog)
	{
		// Taken before the press, as earlier openings have already asked for the list.
		const int before = int(fake.requests(tv_route::lives).size());
		// The menu counts as shown only when its first row is no longer the loading row. The
		// helper may press more than once, so the requests are checked against its count: 3 before
		// and 2 presses must give 5.
		const vto::test::PopupPress press = vto::test::pressUntilShown(
			dialog.scheduleCombox(), [&] { emit dialog.scheduleCombox()->pressed(); },
			[&] { return !dialog.menuItems().empty() && dialog.menuItems().front().type != LoadingItem; },
			[&] { return dialog.scheduleCombox()->isMenuHidden(); }, 10s);
		EXPECT_TRUE(press.shown) << press;
		// One list request a press.
		EXPECT_EQ(int(fake.requests(tv_route::lives).size()), before + press.presses);
		std::vector<MenuRow> rows;
		for (const VTOScheComboxItemData &item : dialog.menuItems())
			rows.push_back({item.id, item.title, int(item.type), item.timeText});
		return rows;
	}

	void choose(VTOLiveInfoTorvuTV &dialog, const QString &id)
	{
		// Sends the menu's signal directly instead of clicking a row, which also lets a test send
		// an id the menu never listed. No real click closes the menu then, so it is hidden by
		// hand; left open, the next press would not ask for the list again.
		emit dialog.scheduleCombox()->menuItemClicked(id);
		dialog.scheduleCombox()->menu()->hide();
		vto::test::drainEvents();
	}

	static QStringList ids(const std::vector<MenuRow> &rows)
	{
		QStringList list;
		for (const MenuRow &row : rows)
			list << row.id;
		return list;
	}

	vto::test::ShippedTexts texts;
	QString image;
};

TEST_F(TorvuTVDialogTest, TheMenuNeverListsTheChosenScheduleAndPutsNewFirstOnceOneIsChosen)
{
	// Set before the dialog opens, since each opening of the menu asks the service again.
	fake.setLivesReply(k_two_schedules);
	VTOPlatformTorvuTV *platform = makePlatform();
	ASSERT_NE(platform, nullptr);
	VTOLiveInfoTorvuTV dialog(platform);
	dialog.show();

	const std::vector<MenuRow> fresh = openMenu(dialog);
	EXPECT_EQ(ids(fresh), (QStringList{"901", "903"})) << "a new live shown: no New row";
	// Fatal, because the rows are read by index below.
	ASSERT_EQ(fresh.size(), 2u);
	EXPECT_EQ(fresh[0].title, "Morning show");
	EXPECT_EQ(fresh[0].type, int(ScheduleItem));
	// The service gives milliseconds and the label is made from seconds: 1714568400000 becomes
	// 1714568400.
	EXPECT_EQ(fresh[0].timeText, formatTimeWithUtcOffset(1714568400));
	// A second press while the drop-down shows asks nothing more.
	const int asked = int(fake.requests(tv_route::lives).size());
	// The menu is still open from openMenu, which doesn't hide it.
	emit dialog.scheduleCombox()->pressed();
	vto::test::drainEvents();
	EXPECT_EQ(int(fake.requests(tv_route::lives).size()), asked);

	choose(dialog, QStringLiteral("901"));
	EXPECT_EQ(dialog.selectedId(), 901);
	const std::vector<MenuRow> chosen = openMenu(dialog);
	// -1 is the id of the New row. The chosen 901 drops out, so only 903 follows it.
	EXPECT_EQ(ids(chosen), (QStringList{"-1", "903"}));
	ASSERT_FALSE(chosen.empty());
	EXPECT_EQ(chosen[0].title, text("New"));
	EXPECT_EQ(chosen[0].type, int(NormalItem));
	EXPECT_TRUE(chosen[0].timeText.isEmpty());
	dialog.scheduleCombox()->menu()->hide();
	EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(TorvuTVDialogTest, AnEmptyListShowsOneInertNewRow)
{
	VTOPlatformTorvuTV *platform = makePlatform();
	ASSERT_NE(platform, nullptr);
	VTOLiveInfoTorvuTV dialog(platform);
	dialog.show();
	// Gives the dialog something to lose, so the loop below can show that a click on the inert row
	// leaves the title alone.
	dialog.titleEdit()->setText(QStringLiteral("Typed"));
	vto::test::drainEvents();

	// No schedules are given to the fake in this test, and the menu then holds a single row whose
	// id is that of the immediate live.
	const std::vector<MenuRow> rows = openMenu(dialog);
	ASSERT_EQ(rows.size(), 1u);
	EXPECT_EQ(rows[0].id, QString::number(platform->getImmediateLiveInfo().oliveId));
	EXPECT_EQ(rows[0].title, text("New"));
	EXPECT_EQ(rows[0].type, int(NoScheduleItem));
	EXPECT_EQ(rows[0].timeText, text("LiveInfo.Youtube.no.scheduled"));
	// Clicking it changes nothing; nor does an id the menu never had.
	for (const QString &id : {rows[0].id, QStringLiteral("777")}) {
		// 777 stands for a row that was never there; the dialog must ignore it as it ignores the
		// inert one.
		choose(dialog, id);
		EXPECT_EQ(dialog.selectedId(), -1);
		EXPECT_EQ(dialog.titleEdit()->text(), "Typed");
		EXPECT_TRUE(dialog.titleEdit()->isEnabled());
	}
}

TEST_F(TorvuTVDialogTest, NewAfterAScheduleBringsBackTheTypedTitleAndPictureElseTheImmediateTitle)
{
	fake.setLivesReply(k_two_schedules);
	VTOPlatformTorvuTV *platform = makePlatform();
	ASSERT_NE(platform, nullptr);
	// Both rounds share one platform but use a new dialog, so what was typed in the first must not
	// turn up in the second.
	for (const bool typed : {true, false}) {
		SCOPED_TRACE(typed ? "typed" : "nothing typed");
		VTOLiveInfoTorvuTV dialog(platform);
		dialog.show();
		if (typed) {
			dialog.titleEdit()->setText(QStringLiteral("My own talk"));
			dialog.thumbnailButton()->setImagePath(image);
		} else {
			// With the title empty there is nothing to bring back, and New has to fall back to the
			// immediate live's title.
			dialog.titleEdit()->clear();
		}
		vto::test::drainEvents();

		openMenu(dialog);
		choose(dialog, QStringLiteral("903"));
		EXPECT_EQ(dialog.titleEdit()->text(), "Evening show");
		EXPECT_FALSE(dialog.titleEdit()->isEnabled());
		// The schedule has no picture here, so the typed one must be gone from the button, though
		// the dialog still has to remember it for New.
		EXPECT_TRUE(dialog.thumbnailButton()->getImagePath().isEmpty()) << "the schedule's picture";
		EXPECT_EQ(dialog.guideLabel()->text(), text("LiveInfo.thum.schedule.diabale.edit"));
		// From one schedule to the other: still what was typed for the new live.
		openMenu(dialog);
		// The second schedule is chosen while the first one's title is in the field. If the dialog
		// saved the field at every change, New would later bring back "Evening show" instead of
		// the typed title.
		choose(dialog, QStringLiteral("901"));
		EXPECT_EQ(dialog.titleEdit()->text(), "Morning show");

		openMenu(dialog);
		choose(dialog, QStringLiteral("-1"));
		EXPECT_EQ(dialog.selectedId(), -1);
		EXPECT_EQ(dialog.titleEdit()->text(),
			  typed ? QStringLiteral("My own talk") : platform->getImmediateLiveInfo().title);
		EXPECT_EQ(dialog.thumbnailButton()->getImagePath(), typed ? image : QString());
		EXPECT_TRUE(dialog.titleEdit()->isEnabled());
		EXPECT_TRUE(dialog.guideLabel()->text().isEmpty());
	}
	// Guards the untyped round: an empty immediate title would match a field that was simply left
	// empty.
	EXPECT_FALSE(platform->getImmediateLiveInfo().title.isEmpty());
}

TEST_F(TorvuTVDialogTest, APreparedScheduleTheServiceNoLongerListsFallsBackToANewLive)
{
	fake.setLivesReply(k_two_schedules);
	VTOPlatformTorvuTV *platform = makePlatform();
	ASSERT_NE(platform, nullptr);
	// 555 is not among the 901 and 903 that the service lists, so the check at opening can't find
	// it.
	LiveInfo gone;
	gone.isScheLive = true;
	gone.oliveId = 555;
	gone.title = QStringLiteral("Cancelled show");
	// The list and the selected id must both be in place before resetPrepareLiveInfo, which takes
	// the prepared live from them; the assertion below confirms that it did.
	platform->scheLiveInfos = {gone};
	platform->selectedScheLiveId = 555;
	platform->resetPrepareLiveInfo();
	ASSERT_TRUE(platform->getPrepareLiveInfo()->isScheLive);

	VTOLiveInfoTorvuTV dialog(platform);
	// Read before show(), so the field is already locked from the prepared live, without any
	// answer from the service.
	EXPECT_FALSE(dialog.titleEdit()->isEnabled()) << "a schedule's title is the service's";
	dialog.show();
	// The dialog compares the prepared schedule with the service's list by itself once shown;
	// nothing is clicked to cause the alert.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.isEmpty(); }, 10s));
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_EQ(alerts.first().message, text("broadcast.invalid.schedule"));
	EXPECT_FALSE(dialog.isLoading());
	EXPECT_EQ(dialog.selectedId(), -1);
	EXPECT_EQ(dialog.titleEdit()->text(), platform->getImmediateLiveInfo().title);
	EXPECT_TRUE(dialog.titleEdit()->isEnabled());
	EXPECT_TRUE(dialog.guideLabel()->text().isEmpty());

	// OK commits a new live.
	dialog.okButton()->click();
	// The user changed nothing, yet OK accepts, because the dialog now holds a new live while the
	// platform still has schedule 555 prepared.
	ASSERT_TRUE(vto::test::waitUntil([&] { return dialog.result() == QDialog::Accepted; }, 10s));
	EXPECT_EQ(platform->selectedScheLiveId, -1);
	EXPECT_FALSE(platform->getPrepareLiveInfo()->isScheLive);
	EXPECT_EQ(platform->getPrepareLiveInfo()->oliveId, platform->getImmediateLiveInfo().oliveId);
}

TEST_F(TorvuTVDialogTest, APreparedScheduleStillListedTakesTheServicesValuesAndAFailedListRejects)
{
	fake.setLivesReply(k_two_schedules);
	VTOPlatformTorvuTV *platform = makePlatform();
	ASSERT_NE(platform, nullptr);
	// Same id as a listed schedule but an old title, which shows that the match goes by id and
	// that the service's values win.
	LiveInfo stale;
	stale.isScheLive = true;
	stale.oliveId = 903;
	stale.title = QStringLiteral("Old name");
	platform->scheLiveInfos = {stale};
	platform->selectedScheLiveId = 903;
	platform->resetPrepareLiveInfo();
	{
		// In a scope of its own, so this dialog is gone before the next one opens on the same
		// platform.
		VTOLiveInfoTorvuTV dialog(platform);
		dialog.show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return dialog.titleEdit()->text() == "Evening show"; }, 10s));
		EXPECT_FALSE(dialog.isLoading());
		// The prepared live is updated at opening, without OK.
		EXPECT_EQ(platform->getPrepareLiveInfo()->title, "Evening show");
		EXPECT_EQ(dialog.selectedId(), 903);
		EXPECT_TRUE(alerts.isEmpty());
	}
	// 903 is still selected on the platform, so the next dialog has to ask for the list again and
	// meets the error.
	fake.fail(tv_route::lives, TorvuFault{500, "{}"});
	VTOLiveInfoTorvuTV dialog(platform);
	dialog.show();
	// The dialog has to close itself here. Its result is Rejected even before it closes, so the
	// visibility is what proves it.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !dialog.isVisible(); }, 10s));
	EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(TorvuTVDialogTest, AScheduleGoneBeforeOkAlertsAndKeepsTheDialogOpen)
{
	fake.setLivesReply(k_two_schedules);
	VTOPlatformTorvuTV *platform = makePlatform();
	ASSERT_NE(platform, nullptr);
	VTOLiveInfoTorvuTV dialog(platform);
	dialog.show();
	openMenu(dialog);
	choose(dialog, QStringLiteral("901"));
	dialog.scheduleCombox()->menu()->hide();

	// 901 was listed when it was chosen and is missing when OK asks again; only 903 is left.
	fake.setLivesReply(R"({"meta":[{"oliveId":903,"title":"Evening show"}]})");
	dialog.okButton()->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.isEmpty(); }, 10s));
	EXPECT_EQ(alerts.first().message, text("broadcast.invalid.schedule"));
	// Runs what is still queued, so a close that came late would be seen by the checks below.
	vto::test::drainEvents();
	EXPECT_TRUE(dialog.isVisible());
	EXPECT_FALSE(dialog.isLoading());
	EXPECT_EQ(platform->selectedScheLiveId, -1) << "nothing committed";

	// Still listed: the choice is committed.
	choose(dialog, QStringLiteral("-1"));
	// The failed OK left the dialog usable: the menu opens again, and 903, which the service still
	// lists, can be committed.
	openMenu(dialog);
	choose(dialog, QStringLiteral("903"));
	dialog.okButton()->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return dialog.result() == QDialog::Accepted; }, 10s));
	EXPECT_EQ(platform->selectedScheLiveId, 903);
	EXPECT_TRUE(platform->getPrepareLiveInfo()->isScheLive);
	// Still the one alert from the first OK; the second raised none.
	EXPECT_EQ(alerts.size(), 1);
}

TEST_F(TorvuTVDialogTest, TheChoosersPictureReachesThePlatformAndAnUnchangedOkAsksNothing)
{
	VTOPlatformTorvuTV *platform = makePlatform();
	ASSERT_NE(platform, nullptr);
	{
		VTOLiveInfoTorvuTV dialog(platform);
		dialog.show();
		const int before = int(fake.requests().size());
		dialog.okButton()->click();
		// Read straight after the click with no waiting, as an OK without changes needs no answer
		// from the service.
		EXPECT_EQ(dialog.result(), QDialog::Rejected) << "nothing changed";
		EXPECT_EQ(int(fake.requests().size()), before);
	}
	VTOLiveInfoTorvuTV dialog(platform);
	dialog.show();
	// The path and the signal are both given by hand, in place of the chooser: the button shows
	// the picture, and the signal tells the dialog of the choice.
	dialog.thumbnailButton()->setImagePath(image);
	emit dialog.thumbnailButton()->imageSelected(image);
	dialog.okButton()->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return dialog.result() == QDialog::Accepted; }, 10s));
	EXPECT_EQ(platform->getPrepareLiveInfo()->thumbnailPath, image);
	// Accepting only notes that the picture is still to be uploaded; the platform keeps the local
	// path.
	EXPECT_TRUE(platform->getPrepareLiveInfo()->needUploadThumbnail());
	// The picture is shown again the next time.
	VTOLiveInfoTorvuTV again(platform);
	// A new dialog is filled from the platform's prepared live, so the picture is there without
	// being shown or chosen again.
	EXPECT_EQ(again.thumbnailButton()->getImagePath(), image);
}

TEST_F(TorvuTVDialogTest, TheChannelLauncherOpensTheDialogOnTheChannelsPlatform)
{
	VTOPlatformTorvuTV *platform = makePlatform();
	ASSERT_NE(platform, nullptr);
	QPointer<VTOLiveInfoTorvuTV> shown;
	// execLiveInfoDialog doesn't return until its dialog closes, so the dialog has to be inspected
	// and cancelled from a timer that fires inside that loop.
	QTimer poll;
	QObject::connect(&poll, &QTimer::timeout, [&] {
		// The cast gives null while no modal widget is up, or if it is another kind, and the timer
		// then tries again after 10 ms.
		auto *dialog = qobject_cast<VTOLiveInfoTorvuTV *>(QApplication::activeModalWidget());
		if (!dialog)
			return;
		// Stopped before the click, so no further tick acts on a closing dialog. The stopped timer
		// also proves at the end that the dialog was really seen, which the 0 alone would not.
		poll.stop();
		shown = dialog;
		EXPECT_EQ(dialog->platform(), platform);
		dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
	});
	poll.start(10);
	EXPECT_EQ(execLiveInfoDialog(platform->syncChannelInfo(), nullptr), 0) << "cancelled";
	// The QPointer clears itself when the dialog is destroyed, so null here means that the
	// launcher left none behind.
	EXPECT_TRUE(shown.isNull()) << "lived on the launcher's stack";
	EXPECT_FALSE(poll.isActive()) << "the dialog was shown";
}

} // namespace
} // namespace torvutv_test
