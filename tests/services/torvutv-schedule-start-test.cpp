// The start of a scheduled TORVU TV live against the fake's live endpoints,
// with the platform core and the channel store on a stand-in main window:
// the publishing check and its pauses (made short here), the open, the
// comment options and what their failure closes, and the channel a failed
// start marks when other channels go live with it.

#include "fake-torvutv-live.h"
#include "fake-torvutv.h"
#include "journal-records.hpp"
#include "live-fixture.hpp"
#include "shipped-texts.hpp"

#include "VTOPlatformApi/torvutv/VTOLiveInfoTorvuTV.h"
#include "VTOPlatformApi/torvutv/VTOPlatformTorvuTV.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include <velto-backend/backend.h>

#include <harness/events.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libjournal/journal.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string_view>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FakeTorvuTV;
using vto::services::FakeTorvuTVLive;
using vto::services::TorvuFault;
using vto::services::TorvuLiveChannel;
using vto::services::TorvuLiveRequest;
namespace live_route = vto::services::torvu_live_route;
namespace tv_route = vto::services::torvu_route;

namespace torvutv_schedule_test {
namespace {

constexpr const char *k_uuid = "{torvutv-schedule}";
constexpr const char *k_nick = "Mina Park";
constexpr int k_schedule_id = 9200;
constexpr int k_pause_ms = 40;

QByteArray schedule_settings(const FakeTorvuTV &tv, const FakeTorvuTVLive &live)
{
	const QByteArray liveText = live.settingsText();
	QSet<QByteArray> liveKeys;
	for (const QByteArray &line : liveText.split('\n'))
		if (line.contains('='))
			liveKeys.insert(line.left(line.indexOf('=')));
	QByteArray text;
	bool inGroup = false;
	for (const QByteArray &line : tv.settingsText().split('\n')) {
		if (line.startsWith('[')) {
			inGroup = line == "[torvutv]";
			continue;
		}
		if (inGroup && line.contains('=') && !liveKeys.contains(line.left(line.indexOf('='))) &&
		    !line.startsWith("lives_url="))
			text += line + "\n";
	}
	// The schedules from the fake TORVU TV, not from the back end the API base names.
	text += "lives_url=" + tv.baseUrl().toUtf8() + "/tv/lives?api=%1&channelId=%2\n";
	return liveText + text;
}

struct Started {
	std::optional<bool> ok;
	int code = 0;
	int calls = 0;
};

class TorvuScheduleStartTest : public live_test::LiveTest {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_GT(backend.start(), 0);
		ASSERT_TRUE(tv.start());
		ASSERT_TRUE(live.start());
		channel = {QStringLiteral("tv-sub-402"), QStringLiteral("tvkey-402-xYz"),
			   QStringLiteral("rtmp://127.0.0.1:1/live")};
		live.addChannel(channel);
		live.addScheduledLive(k_schedule_id, channel.subChannelId, 17);
		const QString settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeLiveServiceSettings(settingsPath, 3000));
		QByteArray text = vto::test::readFile(settingsPath);
		text += "\n" + schedule_settings(tv, live);
		ASSERT_TRUE(vto::test::writeFile(settingsPath, text));
		vto::settings::useFile(settingsPath);
		VTOLoginUserInfo::instance()->setUserInfo(
			QJsonObject{{"QUIB_SES", "ses-tvs"}, {"QUIB_CHK", "chk-tvs"}});
		ASSERT_TRUE(backend.signInAs("torvu-user@example.com", "ses-tvs"));
		LiveTest::SetUp();
		if (HasFatalFailure())
			return;
		api->setPlatformFactory([this](int type) -> VTOPlatformBase * {
			if (type == 5)
				return new VTOPlatformTorvuTV;
			if (type == 4 || type == 9)
				return nullptr;
			return new live_test::FakePlatform(type, &scripts);
		});
		VTOPlatformTorvuTV::setCheckPublishingPauseMs(k_pause_ms);
		qApp->installEventFilter(&dialogs);
	}

	void TearDown() override
	{
		qApp->removeEventFilter(&dialogs);
		if (api && api->getLiveStatus() != VTOPlatformApi::Normal) {
			emit store->sigTrySetBroadcastState(LiveStopGo);
			// A live left running would start the next case of this process.
			if (!vto::test::waitUntil([this] { return api->getLiveStatus() == VTOPlatformApi::Normal; },
						  30s))
				ADD_FAILURE() << "the live did not end: status " << api->getLiveStatus();
		}
		LiveTest::TearDown();
		VTOPlatformTorvuTV::setCheckPublishingPauseMs(0);
		VTOLoginUserInfo::instance()->clear();
		vto::settings::useFile({});
		live.stop();
		tv.stop();
		backend.stop();
	}

	// Presses OK on every TORVU TV dialog once it shows and has its schedules.
	struct OkPresser : QObject {
		bool eventFilter(QObject *watched, QEvent *event) override
		{
			auto *dialog = qobject_cast<VTOLiveInfoTorvuTV *>(watched);
			if (event->type() == QEvent::Show && dialog && dialog->isWindow())
				QTimer::singleShot(0, dialog, [dialog] { pressWhenLoaded(dialog); });
			return false;
		}
		static void pressWhenLoaded(VTOLiveInfoTorvuTV *dialog)
		{
			if (dialog->isLoading()) {
				QTimer::singleShot(20, dialog, [dialog] { pressWhenLoaded(dialog); });
				return;
			}
			dialog->okButton()->click();
		}
	} dialogs;

	void seed()
	{
		const QVariantMap record{
			{g_channelUUID, k_uuid},
			{g_data_type, ChannelType},
			{QStringLiteral("channel_name"), QStringLiteral("TORVU TV")},
			{QStringLiteral("fix_platform_name"), QStringLiteral("TORVU TV")},
			{g_channelStatus, Valid},
			{g_channelUserStatus, Enabled},
			{g_displayOrder, 0},
			{g_channelDualOutput, NoSet},
			{g_subChannelId, channel.subChannelId},
			{g_nickName, QString::fromLatin1(k_nick)},
			{QStringLiteral("cookie"), tv.cookieHeader().split(QStringLiteral("; ")).join('\n')}};
		store->addChannelInfo(record, true);
		ASSERT_TRUE(settle());
		store->setChannelInfoValue<int>(k_uuid, g_channelDualOutput, NoSet);
		api->onActive(k_uuid);
		platform = qobject_cast<VTOPlatformTorvuTV *>(api->getExistedPlatformById(k_uuid));
		ASSERT_NE(platform, nullptr);
		// The schedules the fake lists would otherwise bring up the modal notice.
		platform->scheLiveNoticeShown = true;
	}

	// The schedule chosen as the dialog stores it outside of preparing, and
	// its id as preparing leaves it.
	void chooseSchedule()
	{
		VTOPlatformTorvuTV::LiveInfo schedule;
		schedule.isScheLive = true;
		schedule.oliveId = k_schedule_id;
		schedule.title = QStringLiteral("Planned");
		std::optional<bool> stored;
		platform->updateLiveInfo(
			{schedule}, k_schedule_id, false, QStringLiteral("Planned"), QString(),
			[&](bool ok, int) { stored = ok; }, QString());
		ASSERT_EQ(stored, true) << "outside of preparing it answers at once";
		ASSERT_TRUE(live.requests().isEmpty()) << "and sends nothing";
		platform->getCurrentLive()->liveId = k_schedule_id;
	}

	std::shared_ptr<Started> startSchedule()
	{
		auto started = std::make_shared<Started>();
		platform->scheduleStartWithCheck([started](bool ok, int code) {
			started->ok = ok;
			started->code = code;
			++started->calls;
		});
		EXPECT_TRUE(vto::test::waitUntil([&] { return started->calls > 0; }, 20s));
		// Nothing further comes after the one answer.
		EXPECT_TRUE(vto::test::drainEvents(4, 5s));
		EXPECT_EQ(started->calls, 1);
		return started;
	}

	int countMessages(const std::string &message) const
	{
		int count = 0;
		for (const vto::test::Record &record : vto::test::journalRecords())
			if (record.value("message", "").rfind(message, 0) == 0)
				++count;
		return count;
	}

	// The structured start-failure records' reasons, in order.
	std::vector<std::string> startFailures() const
	{
		std::vector<std::string> reasons;
		for (const vto::test::Record &record : vto::test::journalRecords()) {
			const vto::test::Record fields = record.value("fields", vto::test::Record::object());
			if (fields.value("startLiveStatus", "") == "Failed" &&
			    fields.value("platformName", "") == "TORVU TV")
				reasons.push_back(fields.value("startLiveFailed", ""));
		}
		return reasons;
	}

	QString stored(const QString &key) const { return store->getChannelInfo(k_uuid).value(key).toString(); }

	TorvuLiveChannel channel;
	vto::backend::Backend backend;
	FakeTorvuTV tv;
	FakeTorvuTVLive live;
	VTOPlatformTorvuTV *platform = nullptr;
};

TEST_F(TorvuScheduleStartTest, AStreamPublishingAtTheFirstCheckIsOpenedAtOnce)
{
	ASSERT_NO_FATAL_FAILURE(seed());
	ASSERT_NO_FATAL_FAILURE(chooseSchedule());
	live.setPublishing(channel.subChannelId, true);
	tv.setCommentOptionsReply(R"({"groupId": "g-9", "ticketId": "t-9", "objectId": "o-9", "templateId": "tp-9",)"
				  R"( "idNo": "id-9", "manager": true})");
	const std::shared_ptr<Started> started = startSchedule();
	EXPECT_EQ(started->ok, true);
	EXPECT_EQ(started->code, 0);
	EXPECT_EQ(live.requests(live_route::streamInfo).size(), 1);
	EXPECT_EQ(countMessages("Torvu TV stream is not publishing"), 0);
	const QList<TorvuLiveRequest> opens = live.requests(live_route::open);
	ASSERT_EQ(opens.size(), 1);
	EXPECT_EQ(opens.first().query.queryItemValue("liveId"), QString::number(k_schedule_id));
	EXPECT_EQ(opens.first().json, QJsonObject());
	EXPECT_EQ(tv.requests(tv_route::commentOptions).size(), 1);
	const VTOPlatformTorvuTV::CurrentLiveInfo *current = platform->getCurrentLive();
	EXPECT_EQ(current->liveId, k_schedule_id);
	EXPECT_EQ(current->pv, 17);
	EXPECT_EQ(current->pcLiveUrl, live.pcLiveUrl(k_schedule_id));
	EXPECT_EQ(current->mobileLiveUrl, live.mobileLiveUrl(k_schedule_id));
	EXPECT_EQ(current->ticketId, "t-9");
	EXPECT_TRUE(current->manager);
	ASSERT_TRUE(settle());
	EXPECT_EQ(stored(g_shareUrl), live.pcLiveUrl(k_schedule_id));
	EXPECT_TRUE(startFailures().empty());
}

TEST_F(TorvuScheduleStartTest, AStreamThatNeverPublishesGivesUpAfterSixteenChecksAndFifteenPauses)
{
	ASSERT_NO_FATAL_FAILURE(seed());
	ASSERT_NO_FATAL_FAILURE(chooseSchedule());
	live.setPublishing(channel.subChannelId, false);
	// Every copy of the retry line: the journal writes a line repeated this
	// often only a few times, and counts the rest.
	std::atomic<int> retries = 0;
	vto_set_log_handler(
		[](bool, vto_log_level_t, const char *, const vto_datetime_t &, unsigned, const char *, int,
		   const char *message, void *param) {
			if (std::string_view(message).starts_with(
				    "Torvu TV stream is not publishing, wait 5s and retry"))
				++*static_cast<std::atomic<int> *>(param);
			return true;
		},
		&retries);
	QElapsedTimer clock;
	clock.start();
	const std::shared_ptr<Started> started = startSchedule();
	vto_reset_log_handler();
	EXPECT_EQ(started->ok, false);
	EXPECT_EQ(started->code, -10000);
	EXPECT_EQ(live.requests(live_route::streamInfo).size(), 16);
	EXPECT_EQ(retries, 15 * 2) << "each line twice: in clear and masked";
	// Fifteen pauses of the scaled length at least.
	EXPECT_GE(clock.elapsed(), 15 * k_pause_ms);
	EXPECT_TRUE(live.requests(live_route::open).isEmpty());
	EXPECT_TRUE(tv.requests(tv_route::commentOptions).isEmpty());
	EXPECT_EQ(startFailures(), std::vector<std::string>{"Schedule Start Failed, Check Stream Publishing Timeout"});
	EXPECT_EQ(platform->checkPublishingCount, 15);

	// A new start counts from nothing again.
	live.clearRequests();
	live.setPublishing(channel.subChannelId, true);
	const std::shared_ptr<Started> again = startSchedule();
	EXPECT_EQ(again->ok, true);
	EXPECT_EQ(live.requests(live_route::streamInfo).size(), 1);
	EXPECT_EQ(platform->checkPublishingCount, 0);
}

TEST_F(TorvuScheduleStartTest, FailingCommentOptionsCloseTheOpenedLive)
{
	ASSERT_NO_FATAL_FAILURE(seed());
	ASSERT_NO_FATAL_FAILURE(chooseSchedule());
	live.setPublishing(channel.subChannelId, true);
	// The service's "no channel" code, which the error table passes on as it is.
	tv.fail(tv_route::commentOptions, TorvuFault{400, R"({"code": 32001, "message": "no channel"})"});
	const std::shared_ptr<Started> started = startSchedule();
	EXPECT_EQ(started->ok, false);
	EXPECT_EQ(started->code, 32001);
	EXPECT_EQ(live.requests(live_route::open).size(), 1);
	const QList<TorvuLiveRequest> closes = live.requests(live_route::close);
	ASSERT_EQ(closes.size(), 1);
	EXPECT_EQ(closes.first().query.queryItemValue("liveId"), QString::number(k_schedule_id));
	EXPECT_EQ(live.live(k_schedule_id).status, "CLOSED");
	ASSERT_TRUE(settle());
	EXPECT_EQ(stored(g_shareUrl), "");
	EXPECT_EQ(platform->checkPublishingCount, 0);
	EXPECT_EQ(platform->checkPublishingTimer, nullptr);
	// Closed: nothing remains of the live.
	EXPECT_EQ(platform->currentLive, nullptr);
}

TEST_F(TorvuScheduleStartTest, WithoutALiveTheCallsThatNeedOneSendNothing)
{
	ASSERT_NO_FATAL_FAILURE(seed());
	std::optional<bool> closed;
	platform->liveClose([&](bool ok) { closed = ok; });
	EXPECT_EQ(closed, true) << "nothing to close is no failure";
	std::optional<bool> polled;
	platform->liveStatus([&](bool ok, qint64 pv, qint64, qint64, bool ended) { polled = ok || pv || ended; });
	EXPECT_EQ(polled, false);
	std::optional<int> openCode;
	platform->liveOpen([&](bool ok, int code) { openCode = ok ? 1 : code; });
	EXPECT_EQ(openCode, 0);
	EXPECT_EQ(startFailures(), std::vector<std::string>{"Schedule Start Failed, Invalid Schedule"});
	ASSERT_TRUE(vto::test::drainEvents(4, 5s));
	EXPECT_TRUE(live.requests().isEmpty());
	// The back end's item says so too.
	const QJsonObject item = platform->getLiveStartParams();
	EXPECT_EQ(item.value("liveId"), QJsonValue(-1));
	EXPECT_EQ(item.value("isRehearsal"), QJsonValue(false));
	EXPECT_EQ(item.value("channelId").toString(), channel.subChannelId);
	EXPECT_EQ(item.value("simulcastChannel").toString(), k_nick);
	EXPECT_EQ(platform->getLiveLinkInfo(), (QVariantMap{{"serviceLiveLink", QString()}}));
}

TEST_F(TorvuScheduleStartTest, TheSameScheduleChosenAgainKeepsItsListAndABlankTitleIsTheDefault)
{
	vto::test::ShippedTexts texts;
	qApp->installTranslator(&texts);
	ASSERT_NO_FATAL_FAILURE(seed());
	ASSERT_NO_FATAL_FAILURE(chooseSchedule());
	VTOPlatformTorvuTV::LiveInfo other;
	other.isScheLive = true;
	other.oliveId = k_schedule_id;
	other.title = QStringLiteral("Other list");
	VTOPlatformTorvuTV::LiveInfo extra = other;
	extra.oliveId = k_schedule_id + 1;
	std::optional<bool> stored;
	platform->updateLiveInfo(
		{other, extra}, k_schedule_id, false, QStringLiteral(" \t "), QString(),
		[&](bool ok, int) { stored = ok; }, QString());
	EXPECT_EQ(stored, true);
	ASSERT_EQ(platform->scheLiveInfos.size(), 1);
	EXPECT_EQ(platform->scheLiveInfos.first().title, "Planned");
	EXPECT_TRUE(platform->isScheduled);
	const QString title = texts.texts.value("LiveInfo.live.title.suffix").arg(k_nick);
	EXPECT_EQ(platform->prepareLiveInfo->title, title);
	EXPECT_EQ(platform->getLiveTitle(), title.toStdString());
	qApp->removeTranslator(&texts);
}

TEST_F(TorvuScheduleStartTest, AChangedTitleAndThumbnailComeBackAsTheServiceKeptThem)
{
	ASSERT_NO_FATAL_FAILURE(seed());
	ASSERT_NO_FATAL_FAILURE(chooseSchedule());
	std::optional<bool> changed;
	platform->liveModify(QStringLiteral("Late show"), tv.baseUrl() + "/images/9.png",
			     [&](bool ok) { changed = ok; });
	ASSERT_TRUE(vto::test::waitUntil([&] { return changed.has_value(); }, 10s));
	EXPECT_EQ(changed, true);
	const QList<TorvuLiveRequest> modifies = live.requests(live_route::modify);
	ASSERT_EQ(modifies.size(), 1);
	EXPECT_EQ(modifies.first().query.queryItemValue("liveId"), QString::number(k_schedule_id));
	EXPECT_EQ(modifies.first().json,
		  (QJsonObject{{"title", "Late show"}, {"thumbnailImageUrl", tv.baseUrl() + "/images/9.png"}}));
	EXPECT_EQ(platform->prepareLiveInfo->title, "Late show");
	EXPECT_EQ(platform->prepareLiveInfo->thumbnailImageUrl, tv.baseUrl() + "/images/9.png");
}

// A scheduled start that fails while going live: with other channels taking
// part the TORVU TV channel is marked failed and the live goes on without
// it; alone, the live is given up and the channel left as it was.
struct SelectedCase {
	const char *name;
	bool withNeighbour;
	int status;
	int liveStatus;
};

class TorvuScheduleSelectedTest : public TorvuScheduleStartTest, public testing::WithParamInterface<SelectedCase> {};

TEST_P(TorvuScheduleSelectedTest, AFailedStartMarksTheChannelOnlyWhenOthersGoLiveWithIt)
{
	ASSERT_NO_FATAL_FAILURE(seed());
	if (GetParam().withNeighbour)
		addChannel(QStringLiteral("{torvutv-neighbour}"), QStringLiteral("Neighbour"), 1);
	ASSERT_EQ(store->currentSelectedChannelsCount(), GetParam().withNeighbour ? 2 : 1);
	VTOPlatformTorvuTV::LiveInfo schedule;
	schedule.isScheLive = true;
	schedule.oliveId = k_schedule_id;
	platform->scheLiveInfos = {schedule};
	platform->selectedScheLiveId = k_schedule_id;
	platform->resetPrepareLiveInfo();
	// The dialog finds the prepared schedule still listed.
	tv.setLivesReply(QByteArray("{\"meta\":[{\"oliveId\":") + QByteArray::number(k_schedule_id) + "}]}");
	live.setPublishing(channel.subChannelId, false);

	emit store->sigTrySetBroadcastState(LiveGo);
	ASSERT_TRUE(vto::test::waitUntil([&] { return platform->getLiveStartResult() != 0; }, 20s))
		<< "status " << api->getLiveStatus();
	EXPECT_EQ(platform->getLiveStartResult(), 2);
	ASSERT_TRUE(settle());
	// Ending a live that was given up asks the platform to end it, which
	// answers over the network, later than the events settle on a busy machine.
	EXPECT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == GetParam().liveStatus; }, 10s));
	EXPECT_EQ(store->getChannelInfo(k_uuid).value(g_channelStatus).toInt(), GetParam().status);
	EXPECT_EQ(api->getLiveStatus(), GetParam().liveStatus);
	EXPECT_EQ(live.requests(live_route::streamInfo).size(), 1 + 16) << "preparing, then the checks";
	EXPECT_EQ(platform->currentLive, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Channels, TorvuScheduleSelectedTest,
			 testing::Values(SelectedCase{"Alone", false, Valid, VTOPlatformApi::Normal},
					 SelectedCase{"WithAnother", true, LoginError, VTOPlatformApi::Living}),
			 [](const testing::TestParamInfo<SelectedCase> &info) { return std::string(info.param.name); });

TEST_F(TorvuScheduleStartTest, TheDialogCutsTheTitleAt75OffersTheRehearsalAloneAndAnUnchangedOkAsksNothing)
{
	ASSERT_NO_FATAL_FAILURE(seed());
	qApp->removeEventFilter(&dialogs);
	std::vector<vto::alerts::AlertRequest> shown;
	vto::alerts::setHandler([&shown](const vto::alerts::AlertRequest &request) {
		shown.push_back(request);
		return int(QDialogButtonBox::Ok);
	});
	{
		VTOLiveInfoTorvuTV dialog(platform);
		dialog.show();
		EXPECT_FALSE(dialog.rehearsalButton()->isVisible()) << "no rehearsal outside going live";
		const QString emoji = QString::fromUtf8("\xF0\x9F\x93\xBA");
		for (const auto &[typed, kept, warned] : std::vector<std::tuple<QString, QString, bool>>{
			     {QString(76, 'a'), QString(75, 'a'), true},
			     {QString(75, 'b'), QString(75, 'b'), false},
			     {QString(74, 'c') + emoji, QString(74, 'c'), true}}) {
			shown.clear();
			dialog.titleEdit()->setText(typed);
			vto::test::drainEvents();
			EXPECT_EQ(dialog.titleEdit()->text(), kept);
			EXPECT_EQ(shown.size(), warned ? 1u : 0u);
		}
		// Back to what the platform holds: OK closes rejected and asks the service nothing.
		dialog.titleEdit()->setText(platform->getPrepareLiveInfo()->title);
		vto::test::drainEvents();
		const int before = int(live.requests().size());
		dialog.okButton()->click();
		EXPECT_FALSE(dialog.isVisible());
		EXPECT_EQ(dialog.result(), QDialog::Rejected);
		EXPECT_EQ(int(live.requests().size()), before);
	}
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	{
		VTOLiveInfoTorvuTV alone(platform);
		alone.show();
		EXPECT_TRUE(alone.rehearsalButton()->isVisible());
	}
	// A second channel selected for the live: no rehearsal.
	addChannel(QStringLiteral("{tv-second}"), QStringLiteral("Second"), 1);
	ASSERT_TRUE(settle());
	{
		VTOLiveInfoTorvuTV beside(platform);
		beside.show();
		EXPECT_FALSE(beside.rehearsalButton()->isVisible());
	}
	api->setLiveStatusForTesting(VTOPlatformApi::Normal);
	vto::alerts::clearHandler();
	qApp->installEventFilter(&dialogs);
}

} // namespace
} // namespace torvutv_schedule_test
