// The shopping-live live-information dialog against the fake service, read
// by its request journal: the schedule menu (order, bounds, the selected
// entry, a pending menu), switching and asking before edits are dropped, a
// schedule gone on refresh, and what OK and Rehearsal send: nothing for a
// new broadcast outside going live, only the create for an uploaded
// picture, the update before the create for a changed schedule, and the
// alerts of a failed list, update or create.

#include "liveinfo-torvushopping-dialog-fixture.hpp"

#include "journal-records.hpp"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <harness/test-env.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDialogButtonBox>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vto::services::ShoppingFault;

namespace shopping_test {
namespace {

// In seconds, to be added to the epoch seconds of nowSecs().
constexpr qint64 k_day = 86400;

// Adds what the flow tests need beyond pickSchedule(): the menu's entries without a pick, and a
// count of log records.
class ShoppingDialogFlowTest : public ShoppingDialogTest {
protected:
	// The menu's entries once its list arrived.
	std::vector<VTOScheComboxItemData> openMenu()
	{
		emit form()->scheCombox->pressed();
		EXPECT_TRUE(vto::test::waitUntil(
			[this] {
				// A loading entry stands in front until the answer comes, so a list that is merely
				// not empty is not enough. An account without schedules also ends the wait,
				// through its no-schedule entry.
				return !dialog->scheduleItems().empty() &&
				       dialog->scheduleItems().front().type != LoadingItem;
			},
			10s));
		return dialog->scheduleItems();
	}

	// Turns the entry for a new broadcast into "new", so that one list comparison covers both the
	// order and the kind of the entries.
	static QStringList ids(const std::vector<VTOScheComboxItemData> &items)
	{
		QStringList list;
		for (const auto &item : items)
			list << (item.type == NormalItem ? QStringLiteral("new") : item.id);
		return list;
	}

	// Matches the whole message and counts over the complete journal. Tests that loop over cases
	// therefore take the count beforehand and expect one more.
	int logged(const char *message) const
	{
		int count = 0;
		for (const vto::test::Record &record : vto::test::journalRecords())
			if (record.value("message", "") == message)
				++count;
		return count;
	}
};

// ---- The menu ----------------------------------------------------------------------------------

TEST_F(ShoppingDialogFlowTest, AnAccountWithoutSchedulesShowsOneNoScheduleEntry)
{
	fake.setSchedules({});
	open();
	const auto items = openMenu();
	ASSERT_EQ(items.size(), 1u);
	EXPECT_EQ(items.front().type, NoScheduleItem);
	EXPECT_EQ(items.front().title, text("New"));
	EXPECT_EQ(items.front().timeText, text("LiveInfo.Youtube.no.scheduled"));
	// Picking it does nothing.
	fake.clearSeen();
	// An empty id is also what the entry for a new broadcast reports, so the dialog gets a
	// valid-looking pick while it is already on the new broadcast.
	emit form()->scheCombox->menuItemClicked(QString());
	ASSERT_TRUE(idle());
	EXPECT_TRUE(journal().isEmpty());
	EXPECT_TRUE(dialog->prepareInfo().isNowLiving);
}

TEST_F(ShoppingDialogFlowTest, UpcomingComeFirstSoonestFirstThenPastLatestFirstWithinFourteenDays)
{
	// The offsets lie close to the nine hours of the service's time zone. If the start dates were
	// read as UTC, the schedule of eight hours ago would seem one hour ahead and move up among the
	// upcoming ones.
	const qint64 now = nowSecs();
	fake.setSchedules(
		{scheduleAt("7010", now + 10 * 3600, "REAL", false), scheduleAt("7009", now + 9 * 3600, "REAL", false),
		 scheduleAt("7008", now - 8 * 3600, "REAL", false), scheduleAt("7007", now - 9 * 3600, "REAL", false),
		 scheduleAt("7013", now - 13 * k_day, "REAL", false),
		 scheduleAt("7015", now - 15 * k_day, "REAL", false)});
	open();
	// Upcoming starts rise from +9 h to +10 h, past ones fall from -8 h over -9 h to -13 days, and
	// the one 15 days back is dropped. The fake was given the upcoming pair in the opposite order,
	// so the dialog has to sort them.
	EXPECT_EQ(ids(openMenu()), (QStringList{"7009", "7010", "7008", "7007", "7013"}));
}

TEST_F(ShoppingDialogFlowTest, TheSelectedScheduleIsLeftOutWithNewInFront)
{
	fake.setSchedules({scheduleAt("7101", nowSecs() + k_day), scheduleAt("7102", nowSecs() + 2 * k_day)});
	platform->setPrepareLiveInfo(readyNewBroadcast());
	open();
	// Selecting 7101 is what takes it out of the next list and brings the "new" entry in as the
	// way back.
	ASSERT_TRUE(pickSchedule("7101"));
	const auto items = openMenu();
	EXPECT_EQ(ids(items), (QStringList{"new", "7102"}));
	EXPECT_EQ(items.front().title, text("New"));
}

TEST_F(ShoppingDialogFlowTest, PressingTheComboWhileItsMenuIsOpenSendsNoSecondRequest)
{
	fake.setSchedules({scheduleAt("7201", nowSecs() + k_day)});
	// The delay keeps the first list unanswered while the second press comes; with a quick answer
	// the menu would no longer be pending.
	fake.delayNextSchedulePage(1, 400);
	open();
	fake.clearSeen();
	emit form()->scheCombox->pressed();
	// The second press has to meet an open menu, so the test waits for the popup and not for the
	// list.
	ASSERT_TRUE(vto::test::waitUntil([this] { return !form()->scheCombox->isMenuHidden(); }, 5s));
	emit form()->scheCombox->pressed();
	ASSERT_TRUE(vto::test::waitUntil([this] { return dialog->scheduleItems().front().type != LoadingItem; }, 10s));
	ASSERT_TRUE(idle());
	// Counts this one path, so other requests do not matter. A second press that asked again would
	// give 2.
	EXPECT_EQ(journal().count(QStringLiteral("GET /v1/broadcasts/schedules")), 1)
		<< journal().join(", ").toStdString();
}

TEST_F(ShoppingDialogFlowTest, AFailedListShowsItsAlertAndKeepsTheLoadingEntry)
{
	// An answer the client cannot read reaches the dialog as a plain failure.
	fake.fail(QStringLiteral("schedules"), {200, "not json", -1});
	open();
	// Pressed directly, because openMenu() waits for the loading entry to go away, which does not
	// happen here.
	emit form()->scheCombox->pressed();
	ASSERT_TRUE(vto::test::waitUntil([this] { return serviceCodes().contains(30016); }, 10s))
		<< alertMessages().join("; ").toStdString();
	// The single loading entry shows that a failed list is kept apart from an empty one, which
	// would give a no-schedule entry.
	ASSERT_EQ(dialog->scheduleItems().size(), 1u);
	EXPECT_EQ(dialog->scheduleItems().front().type, LoadingItem);
}

// ---- Switching ---------------------------------------------------------------------------------

TEST_F(ShoppingDialogFlowTest, SwitchingToAScheduleAndBackRestoresTheNewBroadcastsFields)
{
	fake.setSchedules({scheduleAt("7301", nowSecs() + k_day)});
	platform->setPrepareLiveInfo(readyNewBroadcast());
	open();
	// All four values differ from the stored record, so the checks after the way back can tell the
	// typed state from a reload of that record.
	form()->lineEditTitle->setText(QStringLiteral("Typed title"));
	form()->summaryLineEdit->setText(QStringLiteral("Typed sum"));
	form()->radioButton_disallow->setChecked(true);
	form()->notSendRadioButton->setChecked(true);
	ASSERT_TRUE(pickSchedule("7301"));
	// isNowLiving is true for a new broadcast and turns false once a schedule is selected.
	ASSERT_FALSE(dialog->prepareInfo().isNowLiving);
	// The schedule brings its own picture, so finding the first thumbnail again later means it was
	// restored and not merely left in place.
	EXPECT_NE(form()->thumbnailButton->getImagePath(), thumbnail);

	openMenu();
	form()->scheCombox->menu()->hide();
	// The empty id selects the new broadcast again. The menu is hidden first, in the order of a
	// real click.
	emit form()->scheCombox->menuItemClicked(QString());
	ASSERT_TRUE(idle());
	EXPECT_TRUE(dialog->prepareInfo().isNowLiving);
	EXPECT_EQ(form()->lineEditTitle->text(), QStringLiteral("Typed title"));
	EXPECT_EQ(form()->summaryLineEdit->text(), QStringLiteral("Typed sum"));
	EXPECT_EQ(form()->thumbnailButton->getImagePath(), thumbnail);
	EXPECT_TRUE(form()->radioButton_disallow->isChecked());
	EXPECT_TRUE(form()->notSendRadioButton->isChecked());
	// The product was not typed but came with the prepared record, so restoring covers the product
	// list as well as the edited fields.
	const auto products = form()->productWidget->allProducts();
	ASSERT_EQ(products.size(), 1);
	EXPECT_EQ(products.first().key, QStringLiteral("prod-11"));
}

TEST_F(ShoppingDialogFlowTest, AChangedScheduleAsksBeforeSwitching)
{
	fake.setSchedules({scheduleAt("7401", nowSecs() + k_day), scheduleAt("7402", nowSecs() + 2 * k_day)});
	open();
	ASSERT_TRUE(pickSchedule("7401"));
	// The same picture bytes under another path; the new path alone makes the schedule count as
	// changed.
	const QString other = vto::test::makeTempDir("other") + "/other.png";
	ASSERT_TRUE(vto::test::writeFile(other, vto::services::shopping_png()));

	// No: the change is dropped and the switch goes on.
	form()->thumbnailButton->setImagePath(other);
	// Sets the button that the following alerts answer with, so it has to be in place before the
	// pick that raises the question.
	alertAnswer = int(QDialogButtonBox::No);
	shownAlerts.clear();
	ASSERT_TRUE(pickSchedule("7402"));
	// Compared as a whole list, so any further alert after the question would fail here too.
	ASSERT_EQ(alertMessages(), QStringList{text("torvushopping.liveinfo.schedule.switch.tip")});
	EXPECT_EQ(dialog->prepareInfo().scheduleId, QStringLiteral("7402"));

	// Yes while the rule fails (a changed planning schedule without main products): the tip, no switch.
	form()->thumbnailButton->setImagePath(other);
	alertAnswer = int(QDialogButtonBox::Yes);
	shownAlerts.clear();
	fake.clearSeen();
	// pickSchedule() reports that the entry was found and the requests settled, not that the
	// selection moved, so it is true for a refused switch as well.
	ASSERT_TRUE(pickSchedule("7401"));
	EXPECT_EQ(alertMessages(), (QStringList{text("torvushopping.liveinfo.schedule.switch.tip"),
						text("torvushopping.liveinfo.schedule.info.empty.tip")}));
	EXPECT_EQ(dialog->prepareInfo().scheduleId, QStringLiteral("7402"));
	// The picked broadcast is not even fetched: the rule is checked before the switch sends its
	// first request.
	EXPECT_FALSE(journal().contains(QStringLiteral("GET /v1/broadcasts/7401")));
}

TEST_F(ShoppingDialogFlowTest, AConfirmedSwitchUploadsAChangedPictureAndSwitchesWithoutAnUpdate)
{
	Platform::UserInfo user = platform->userInfo();
	// The id becomes part of the path that opens an upload session, here
	// /v1/broadcaster/bc-7/image-session.
	user.broadcasterId = QStringLiteral("bc-7");
	platform->setUserInfo(user);
	fake.setUploadDomains(QString(), QStringLiteral("https://images.shop.example"));
	fake.setSchedules({scheduleAt("7801", nowSecs() + k_day), scheduleAt("7802", nowSecs() + 2 * k_day)});
	open();
	ASSERT_TRUE(pickSchedule("7801"));
	const QString other = vto::test::makeTempDir("other") + "/other.png";
	ASSERT_TRUE(vto::test::writeFile(other, vto::services::shopping_png()));
	form()->thumbnailButton->setImagePath(other);
	// A changed schedule needs a main product before it passes the rule. Without one, Yes would
	// end in the tip and the selection would stay on 7801.
	form()->productWidget->setProducts({product("prod-51")}, false);
	emit form()->productWidget->productChangedOrUpdated(true);
	alertAnswer = int(QDialogButtonBox::Yes);
	fake.clearSeen();
	ASSERT_TRUE(pickSchedule("7802"));
	EXPECT_EQ(dialog->prepareInfo().scheduleId, QStringLiteral("7802"));
	const QStringList sent = journal();
	// After the menu's list: the upload, then the picked broadcast.
	const qsizetype session = sent.indexOf("GET /v1/broadcaster/bc-7/image-session");
	const qsizetype upload = sent.indexOf("POST /upload/session-key-71/simpleUpload/0");
	// indexOf gives -1 for a missing line. With session at 0 or more, each later "greater than"
	// also proves that its line is present.
	ASSERT_GE(session, 0) << sent.join(", ").toStdString();
	EXPECT_GT(upload, session);
	EXPECT_GT(sent.indexOf("GET /v1/broadcasts/7802"), upload);
	// A PUT would be the update of the edited schedule. Confirming uploads the picture but leaves
	// the broadcast at the service as it was.
	for (const QString &line : sent)
		EXPECT_FALSE(line.startsWith(QLatin1String("PUT "))) << line.toStdString();
}

TEST_F(ShoppingDialogFlowTest, AScheduleGoneFromTheServiceFallsBackToANewBroadcast)
{
	// The stored record points to 7501 while the service lists only 7502, so the refresh during
	// open() cannot find the selection.
	Prepared prepared = readyNewBroadcast();
	prepared.isNowLiving = false;
	prepared.scheduleId = QStringLiteral("7501");
	platform->setPrepareLiveInfo(prepared);
	fake.setSchedules({scheduleAt("7502", nowSecs() + k_day)});
	open();
	EXPECT_TRUE(journal().contains(QStringLiteral("GET /v1/broadcasts/schedules")));
	EXPECT_TRUE(dialog->prepareInfo().isNowLiving);
	// The platform's record is reset along with the dialog's copy; otherwise the next opening
	// would start from the vanished schedule again.
	EXPECT_TRUE(platform->prepareLiveInfo().isNowLiving);
	EXPECT_TRUE(platform->prepareLiveInfo().scheduleId.isEmpty());
	// The dialog has not been shown, so isVisible() would be false in any case; isVisibleTo()
	// tells whether the item itself is hidden.
	EXPECT_FALSE(form()->dateItemWidget->isVisibleTo(dialog.get()));
}

// ---- Requests ----------------------------------------------------------------------------------

TEST_F(ShoppingDialogFlowTest, OkOnANewBroadcastOutsideGoingLiveSendsNothingAndClearsTheLink)
{
	// Plants a link from an earlier broadcast, so that the empty value at the end is a change made
	// by OK.
	store->setChannelInfoValue<QString>(QLatin1String(k_uuid), channel_data::g_shareUrl,
					    QStringLiteral("https://shop.example/old"));
	// Lets the store take the value in before the dialog opens.
	ASSERT_TRUE(settle());
	platform->setPrepareLiveInfo(readyNewBroadcast());
	open();
	// Drops the requests of opening, so the journal holds what the edit and OK cause.
	fake.clearSeen();
	form()->lineEditTitle->setText(QStringLiteral("Kept title"));
	ASSERT_TRUE(idle());
	form()->okButton->click();
	ASSERT_TRUE(idle());
	ASSERT_TRUE(settle());
	EXPECT_EQ(dialog->result(), QDialog::Accepted);
	EXPECT_TRUE(journal().isEmpty()) << journal().join(", ").toStdString();
	EXPECT_TRUE(store->getChannelInfo(QLatin1String(k_uuid)).value(channel_data::g_shareUrl).toString().isEmpty());
	// Nothing goes to the service, yet the edit is kept: OK writes the form back to the platform's
	// record.
	EXPECT_EQ(platform->prepareLiveInfo().title, QStringLiteral("Kept title"));
}

TEST_F(ShoppingDialogFlowTest, GoingLiveWithAnUploadedUnchangedPictureSendsOnlyTheCreate)
{
	// The prepared record already has a stand-by image for its unchanged thumbnail, which is why
	// no upload comes before the create.
	platform->setPrepareLiveInfo(readyNewBroadcast());
	open(VTOPlatformApi::PrepareLive);
	fake.clearSeen();
	form()->okButton->click();
	ASSERT_TRUE(vto::test::waitUntil([this] { return dialog->result() == QDialog::Accepted; }, 10s))
		<< alertMessages().join("; ").toStdString();
	const QStringList sent = journal();
	ASSERT_FALSE(sent.isEmpty());
	// The create has to lead; the loop below then allows nothing but GET lines beside it, so an
	// upload or an update would be caught.
	EXPECT_EQ(sent.first(), QStringLiteral("POST /v1/broadcasts"));
	EXPECT_EQ(sent.count(QStringLiteral("POST /v1/broadcasts")), 1);
	for (const QString &line : sent)
		EXPECT_TRUE(line == QLatin1String("POST /v1/broadcasts") || line.startsWith(QLatin1String("GET ")))
			<< line.toStdString();
	const auto creates = fake.seenOf(QStringLiteral("POST"), QStringLiteral("/v1/broadcasts"));
	// The stored address goes into the create unchanged, which shows that the earlier upload was
	// reused.
	EXPECT_EQ(creates.first().json.value("standByImage").toString(),
		  QStringLiteral("https://img.example/stand-by.png"));
	EXPECT_EQ(creates.first().json.value("releaseLevel").toString(), QStringLiteral("REAL"));
	// OK stores live type 1; a rehearsal stores 2.
	EXPECT_EQ(platform->prepareLiveInfo().liveType, 1);
	// The consent asked once while "NONE"; its decline continues as "NOT_AGREED".
	EXPECT_EQ(hostChannelAsked, 1);
	EXPECT_EQ(platform->prepareLiveInfo().externalExposeAgreementStatus, QStringLiteral("NOT_AGREED"));
	EXPECT_EQ(logged("torvushopping start live success"), 1);
	// After the create: the followers' notification, then the copyright warning.
	const QString push = QStringLiteral("GET /v1/broadcasts/%1/push").arg(platform->livingInfo().id);
	// The create is known to be in the journal, so a push that was not sent (-1) fails this
	// comparison as well.
	EXPECT_GT(sent.indexOf(push), sent.indexOf(QStringLiteral("POST /v1/broadcasts")))
		<< sent.join(", ").toStdString();
	EXPECT_EQ(alertMessages().last(), text("torvushopping.copyright.alert.title"));
}

TEST_F(ShoppingDialogFlowTest, AgreeingToTheHostChannelGoesLiveAsAgreed)
{
	// Read when the question shows, so it has to be set before OK is clicked.
	hostChannelAgrees = true;
	platform->setPrepareLiveInfo(readyNewBroadcast());
	open(VTOPlatformApi::PrepareLive);
	fake.clearSeen();
	form()->okButton->click();
	ASSERT_TRUE(vto::test::waitUntil([this] { return dialog->result() == QDialog::Accepted; }, 10s))
		<< alertMessages().join("; ").toStdString();
	EXPECT_EQ(hostChannelAsked, 1);
	EXPECT_EQ(platform->prepareLiveInfo().externalExposeAgreementStatus, QStringLiteral("AGREED"));
	const auto creates = fake.seenOf(QStringLiteral("POST"), QStringLiteral("/v1/broadcasts"));
	ASSERT_EQ(creates.size(), 1);
	// The answer has to reach the request itself and not just the platform's record.
	EXPECT_EQ(creates.first().json.value("externalExposeAgreementStatus").toString(), QStringLiteral("AGREED"));
}

TEST_F(ShoppingDialogFlowTest, ANewPictureIsUploadedBeforeTheCreateAndAPlainHttpUploaderGetsNothing)
{
	Platform::UserInfo user = platform->userInfo();
	user.broadcasterId = QStringLiteral("bc-7");
	platform->setUserInfo(user);
	// Two uploader addresses with opposite results: one lets the create through, the other stops
	// after the session request.
	struct Case {
		const char *uploader;
		bool created;
	} cases[] = {{"", true}, {"http://uploads.shop.example", false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.uploader);
		fake.setUploadDomains(QLatin1String(c.uploader), QStringLiteral("https://images.shop.example"));
		Prepared prepared = readyNewBroadcast();
		// Never uploaded.
		prepared.standByImage.clear();
		platform->setPrepareLiveInfo(prepared);
		open(VTOPlatformApi::PrepareLive);
		fake.clearSeen();
		shownAlerts.clear();
		// The journal runs on across the cases, so the failure is measured against the count
		// before the click.
		const int failures = logged("torvushopping start live failed");
		form()->okButton->click();
		ASSERT_TRUE(idle());
		const QStringList sent = journal();
		// value(0) gives an empty string for an empty list, so a missing request fails the
		// comparison and does not end in an invalid access.
		EXPECT_EQ(sent.value(0), QStringLiteral("GET /v1/broadcaster/bc-7/image-session"))
			<< sent.join(", ").toStdString();
		if (!c.created) {
			// The session answer names the plain http uploader. The flow ends there, before any
			// picture data or create is sent.
			EXPECT_EQ(sent, QStringList{"GET /v1/broadcaster/bc-7/image-session"});
			EXPECT_TRUE(fake.seenOf(QStringLiteral("POST"), QStringLiteral("/upload/")).isEmpty());
			EXPECT_EQ(serviceCodes(), QList<int>{30018});
			EXPECT_NE(dialog->result(), QDialog::Accepted);
			EXPECT_EQ(logged("torvushopping start live failed"), failures + 1);
			// The next press uploads again.
			EXPECT_TRUE(platform->prepareLiveInfo().standByImage.isEmpty());
			// The checks below describe the successful case: session, upload, then create.
			continue;
		}
		EXPECT_EQ(sent.value(1), QStringLiteral("POST /upload/session-key-71/simpleUpload/0"));
		EXPECT_EQ(sent.value(2), QStringLiteral("POST /v1/broadcasts"));
		const auto creates = fake.seenOf(QStringLiteral("POST"), QStringLiteral("/v1/broadcasts"));
		ASSERT_EQ(creates.size(), 1);
		// The address is the image domain set above followed by the path of the uploaded picture,
		// and the create has to carry this new one.
		EXPECT_EQ(creates.first().json.value("standByImage").toString(),
			  QStringLiteral("https://images.shop.example/stand-by/1.png"));
		EXPECT_EQ(dialog->result(), QDialog::Accepted);
	}
}

TEST_F(ShoppingDialogFlowTest, AChangedScheduleIsUpdatedBeforeTheCreateAndAFailedUpdateSendsNothingMore)
{
	// A start one day ahead keeps the schedule in the menu and clear of the fourteen-day limit.
	QJsonObject real = scheduleAt("7601", nowSecs() + k_day);
	real.insert("broadcastType", "NORMAL");
	fake.setSchedules({real});
	Prepared prepared = readyNewBroadcast();
	platform->setPrepareLiveInfo(prepared);
	open(VTOPlatformApi::PrepareLive);
	ASSERT_TRUE(pickSchedule("7601"));
	// Products make the changed schedule valid; the change is the product list.
	form()->productWidget->setProducts({product("prod-41")}, false);
	// Announces the change by hand, since the list is set from code and not through the product
	// picker.
	emit form()->productWidget->productChangedOrUpdated(true);
	ASSERT_TRUE(idle());
	// A disabled button ignores click(), and the test would then wait for requests that cannot
	// come.
	ASSERT_TRUE(form()->okButton->isEnabled());

	// The unreadable answer meets the first press; the second press further down sends the same
	// update and gets through.
	fake.fail(QStringLiteral("update"), {200, "not json"});
	fake.clearSeen();
	shownAlerts.clear();
	form()->okButton->click();
	ASSERT_TRUE(idle());
	// The update stands alone in the journal: its failure stops the flow before the broadcast is
	// put on air.
	EXPECT_EQ(journal(), QStringList{"PUT /v1/broadcasts/7601"});
	EXPECT_TRUE(serviceCodes().contains(30013)) << alertMessages().join("; ").toStdString();
	EXPECT_NE(dialog->result(), QDialog::Accepted);
	EXPECT_EQ(logged("torvushopping start live failed"), 1);

	fake.clearSeen();
	// The PUT is sent again because the failed update left the schedule marked as changed.
	form()->okButton->click();
	ASSERT_TRUE(vto::test::waitUntil([this] { return dialog->result() == QDialog::Accepted; }, 10s))
		<< alertMessages().join("; ").toStdString();
	const QStringList sent = journal();
	ASSERT_GE(sent.size(), 2);
	EXPECT_EQ(sent[0], QStringLiteral("PUT /v1/broadcasts/7601"));
	// OK starts a schedule through its own onair path, not through POST /v1/broadcasts. The
	// leading space ties the match to the start of the path and leaves the method open.
	EXPECT_TRUE(sent[1].endsWith(QLatin1String(" /v1/broadcasts/7601/onair"))) << sent[1].toStdString();
}

TEST_F(ShoppingDialogFlowTest, AFailedCreateShowsItsCodeByTheProductsAndLogsTheFailure)
{
	// Both cases get the same unreadable answer. The attachable flag of the first product alone
	// decides between code 30015 and 30021.
	struct Case {
		const char *name;
		bool attachable;
		int code;
	} cases[] = {{"every product attachable", true, 30015}, {"a product that cannot be attached", false, 30021}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Prepared prepared = readyNewBroadcast();
		prepared.shoppingProducts.first().attachable = c.attachable;
		platform->setPrepareLiveInfo(prepared);
		open(VTOPlatformApi::PrepareLive);
		// Set after open(), so the dialog loads normally and the failure meets the create.
		fake.fail(QStringLiteral("create"), {200, "not json"});
		shownAlerts.clear();
		const int failuresBefore = logged("torvushopping start live failed");
		form()->okButton->click();
		ASSERT_TRUE(idle());
		// An exact list, so a second alert for the same failure would be noticed.
		EXPECT_EQ(serviceCodes(), QList<int>{c.code});
		EXPECT_NE(dialog->result(), QDialog::Accepted);
		EXPECT_EQ(logged("torvushopping start live failed"), failuresBefore + 1);
		bool named = false;
		// find() == 0 asks for a prefix, so the logged text may go on with details of the failure.
		// Records without fields are skipped before that lookup.
		for (const vto::test::Record &record : vto::test::journalRecords())
			if (record.contains("fields") &&
			    record["fields"].value("startLiveFailed", "")
					    .find("torvushopping create live api request failed") == 0)
				named = true;
		EXPECT_TRUE(named);
	}
}

TEST_F(ShoppingDialogFlowTest, AStartMoreThanFourteenDaysBackIsRefused)
{
	// One day to either side of the fourteen-day limit: 15 days back is refused, 13 days back goes
	// through.
	struct Case {
		int daysBack;
		bool refused;
	} cases[] = {{15, true}, {13, false}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.daysBack);
		fake.setSchedules({scheduleAt("7701", nowSecs() - c.daysBack * k_day)});
		// Opened on the schedule: the menu lists none that old.
		Prepared prepared = readyNewBroadcast();
		prepared.isNowLiving = false;
		prepared.scheduleId = QStringLiteral("7701");
		platform->setPrepareLiveInfo(prepared);
		open(VTOPlatformApi::PrepareLive);
		// Makes sure that the dialog stayed on the old schedule. Had it fallen back to a new
		// broadcast, the date rule would not be put to the test.
		ASSERT_EQ(dialog->prepareInfo().scheduleId, QStringLiteral("7701"));
		// Needed because the signal is emitted directly further down, which would reach the
		// handler even from a disabled button.
		ASSERT_TRUE(form()->rehearsalButton->isEnabled());
		shownAlerts.clear();
		fake.clearSeen();
		emit form()->rehearsalButton->clicked();
		ASSERT_TRUE(idle());
		// The date tip and the create exclude each other, so both checks turn on the same flag. A
		// rehearsal of a schedule goes through POST /v1/broadcasts.
		EXPECT_EQ(alertMessages().contains(text("torvushopping.liveinfo.set.invalid.date")), c.refused);
		EXPECT_EQ(journal().contains(QStringLiteral("POST /v1/broadcasts")), !c.refused)
			<< journal().join(", ").toStdString();
	}
}

} // namespace
} // namespace shopping_test
