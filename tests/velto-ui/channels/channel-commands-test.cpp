// What the channel views ask of the channel commands: configuring a
// channel by its kind, selecting one channel of a multi-channel account and
// the share view of a channel.

#include "channel-store-fixture.hpp"

#include "../journal-records.hpp"

#include "VTOPlatformApi/common/VTOLiveInfoDualWidget.h"
#include "VTOPlatformApi/common/VTOLiveInfoLauncher.h"
#include "channels/ChannelsDataApi/ChannelCommands.h"
#include "channels/ChannelsDataApi/VTORtmpChannelView.h"
#include "channels/ShareView/VTOShareSourceItem.h"

#include <host-api/alert-sink.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include <map>

namespace channel_test {
namespace {

// Says yes for "Multi TV", the platform name two of the cases below use. SetUp registers no such
// handler for "Single TV", which therefore follows the rule of one channel per account.
class MultiChannelHandler : public ChannelDataBaseHandler {
public:
	QString getPlatformName() const override { return QStringLiteral("Multi TV"); }
	bool isMultiChannelAccount() const override { return true; }
};

// A function-local static, since the translate callback is a plain function pointer and has no
// other way to reach a test's table. A test fills it before hooking the callback up.
std::map<std::string, std::string> &translations()
{
	static std::map<std::string, std::string> table;
	return table;
}

// The returned pointer leads into the table's own string and holds until that entry changes, so
// TearDown unhooks the callback before it clears the table. A key without an entry comes back as
// itself, never as null.
const char *translate_from_table(const char *key)
{
	const auto it = translations().find(key);
	return it == translations().end() ? key : it->second.c_str();
}

class ChannelCommandsTest : public ChannelStoreTest {
protected:
	void SetUp() override
	{
		ChannelStoreTest::SetUp();
		// A failed ASSERT in the base SetUp leaves that function alone, so the failure has to be
		// asked for here before the store is used.
		if (HasFatalFailure())
			return;
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		// Paired with resetHandlers in TearDown, as the registration belongs to the store and not
		// to this fixture.
		store->registerHandler(new MultiChannelHandler);
	}
	void TearDown() override
	{
		// The handler a test sets holds references to its local variables, so it must go before
		// another alert can be raised.
		vto::alerts::clearHandler();
		vto_set_translate_cb(nullptr);
		translations().clear();
		// GoogleTest runs TearDown even after a fatal failure in SetUp, when there may be no
		// store.
		if (store)
			store->resetHandlers();
		ChannelStoreTest::TearDown();
	}

	int userStatus(const QString &uuid) const { return store->getChannelUserStatus(uuid); }
	// NoSet is handed over as the fallback for a record that carries no side, such as {second}
	// before it is selected.
	int side(const QString &uuid) const
	{
		return store->getChannelInfoValue<int>(uuid, g_channelDualOutput, NoSet);
	}

	static bool logged(const std::string &message)
	{
		return !vto::test::findMessage(vto::test::journalRecords(), message).is_null();
	}
};

// Two channels of one account, the first on the vertical side; beside them
// an address channel of the same platform and a channel of another one,
// both selected and both left alone.
TEST_F(ChannelCommandsTest, SelectingAChannelOfAMultiChannelAccountDeselectsItsSiblingAndTakesItsSide)
{
	struct Case {
		const char *name;
		const char *platform;
		bool dualOutput;
		int firstStatusAfter;
		int secondSideAfter;
		bool secondSideSignalled;
	};
	// {first} starts enabled on the vertical side. In row one it goes to Disabled and {second}
	// takes VerticalOutput with one signal; in row two it is deselected just the same, but no side
	// moves. In row three both stay as they were.
	const Case cases[] = {
		{"multi-channel account, dual output on", "Multi TV", true, Disabled, VerticalOutput, true},
		{"multi-channel account, dual output off", "Multi TV", false, Disabled, NoSet, false},
		{"one channel per account", "Single TV", true, Enabled, NoSet, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The mode is global and outlives a case, so each row sets it, also to turn it off after
		// the first one.
		ASSERT_TRUE(vto_set_dual_output_on(c.dualOutput, 720, 1280));
		store->clearAll();
		const QString platform = QString::fromLatin1(c.platform);
		store->addChannelInfo(
			record("{first}", ChannelType, platform,
			       {{g_channelUserStatus, Enabled}, {g_channelDualOutput, int(VerticalOutput)}}),
			false);
		store->addChannelInfo(record("{second}", ChannelType, platform, {{g_channelUserStatus, Disabled}}),
				      false);
		store->addChannelInfo(
			record("{rtmp}", RTMPType, platform,
			       {{g_channelUserStatus, Enabled}, {g_channelDualOutput, int(HorizontalOutput)}}),
			false);
		store->addChannelInfo(
			record("{other}", ChannelType, "Other TV",
			       {{g_channelUserStatus, Enabled}, {g_channelDualOutput, int(HorizontalOutput)}}),
			false);
		// The signals of the four additions are delivered and then thrown away, so the log holds
		// nothing but what the selection causes.
		ASSERT_TRUE(drain());
		log->take();

		activateSubChannel("{second}");
		// The second round picks up what handling the first one may have queued.
		ASSERT_TRUE(drainTwice());

		EXPECT_EQ(userStatus("{first}"), c.firstStatusAfter);
		EXPECT_EQ(side("{second}"), c.secondSideAfter);
		const std::vector<Heard> heard = log->take();
		// Name and joined arguments must both match, so a side given to another channel, or the
		// wrong side given to {second}, does not count.
		const Heard takeOver{"sigSetChannelDualOutput", "{second}," + std::to_string(VerticalOutput)};
		// Counted rather than searched for: a signal sent twice fails as much as a missing one.
		EXPECT_EQ(std::count(heard.begin(), heard.end(), takeOver), c.secondSideSignalled ? 1 : 0);
		EXPECT_EQ(userStatus("{rtmp}"), Enabled);
		EXPECT_EQ(userStatus("{other}"), Enabled);
		// Without dual output the store drops every side once one is deselected.
		if (c.dualOutput) {
			EXPECT_EQ(side("{rtmp}"), HorizontalOutput);
			EXPECT_EQ(side("{other}"), HorizontalOutput);
		}
	}
}

TEST_F(ChannelCommandsTest, ShareWithoutALinkNamesTheTranslatedPlatformInAnErrorAlert)
{
	translations() = {{"Alert.Title", "Notice"},
			  {"Channels.EmptyShareUrl", "%1 has no link to share"},
			  {"Channels.twitch", "Twitch (translated)"}};
	vto_set_translate_cb(translate_from_table);
	std::vector<vto::alerts::AlertRequest> alerts;
	// Answers in place of a dialog, which would otherwise wait for a user. Returning Ok is what
	// pressing the one expected button would give.
	vto::alerts::setHandler([&alerts](const vto::alerts::AlertRequest &request) {
		alerts.push_back(request);
		return int(QDialogButtonBox::Ok);
	});
	store->addChannelInfo(record("{bare}", ChannelType, "Twitch"), false);
	// {bare} lacks both link keys while {empty} has them with empty texts; the two must be treated
	// alike.
	store->addChannelInfo(record("{empty}", ChannelType, "Twitch", {{g_shareUrl, ""}, {g_shareUrlTemp, ""}}),
			      false);
	store->addChannelInfo(record("{linked}", ChannelType, "Twitch", {{g_shareUrl, "https://share.example/live/1"}}),
			      false);
	// A temporary link alone is enough: {pending} gets a window with live/2 and no alert.
	store->addChannelInfo(
		record("{pending}", ChannelType, "Twitch", {{g_shareUrlTemp, "https://share.example/live/2"}}), false);
	ASSERT_TRUE(drain());

	struct Case {
		const char *uuid;
		bool alerted;
	};
	// {unknown} is in no record and must end quietly, with neither an alert nor a share window.
	for (const Case &c : {Case{"{bare}", true}, Case{"{empty}", true}, Case{"{linked}", false},
			      Case{"{pending}", false}, Case{"{unknown}", false}}) {
		SCOPED_TRACE(c.uuid);
		alerts.clear();
		showChannelShare(c.uuid);
		if (!c.alerted) {
			EXPECT_TRUE(alerts.empty());
			continue;
		}
		ASSERT_EQ(alerts.size(), 1u);
		EXPECT_EQ(alerts[0].kind, QStringLiteral("critical"));
		EXPECT_EQ(alerts[0].title, QStringLiteral("Notice"));
		// Three lookups meet here: the message with its %1, and the platform name found under
		// "Channels.twitch" although the record says "Twitch".
		EXPECT_EQ(alerts[0].message, QStringLiteral("Twitch (translated) has no link to share"));
		EXPECT_EQ(alerts[0].buttons, int(QDialogButtonBox::Ok));
	}
	// The channels with a link got a share window each, showing their link.
	QStringList shown;
	for (QWidget *window : QApplication::topLevelWidgets())
		if (auto *share = qobject_cast<VTOShareSourceItem *>(window)) {
			shown << share->findChild<QPushButton *>("GotoBtn")->property(SHARE_URL_KEY).toString();
			share->close();
		}
	// Qt promises no order for its top-level widgets, so the links are sorted before they are
	// compared.
	shown.sort();
	EXPECT_EQ(shown, (QStringList{"https://share.example/live/1", "https://share.example/live/2"}));
	// Runs deletions that closing left pending; no event loop is running here that would do it,
	// and a leftover window could be counted by a later test.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ChannelCommandsTest, ConfiguringAChannelOpensWhatItsKindHas)
{
	struct Case {
		const char *uuid;
		int type;
		const char *logged;
	};
	const Case cases[] = {
		{"{service}", ChannelType, nullptr},
		{"{download}", DownloadType, nullptr},
		{"{rtmp}", RTMPType, nullptr},
		{"{srt}", SRTType, nullptr},
	};
	// An address channel's editor opens modally: noted by its channel and cancelled.
	QStringList edited;
	QTimer closer;
	// configureChannel does not return while the modal editor is open, so the timer has to be
	// running before the call and acts from within the editor's own event loop.
	QObject::connect(&closer, &QTimer::timeout, [&] {
		auto *editor = qobject_cast<VTORtmpChannelView *>(QApplication::activeModalWidget());
		if (!editor)
			return;
		// The channel is read before Cancel is clicked, because the editor may be gone afterwards.
		edited << editor->findChild<VTOLiveInfoDualWidget *>("CategoryLabel")->uuid();
		editor->findChild<QPushButton *>("CancelBtn")->click();
	});
	closer.start(10);
	// A service channel's own dialog: noted by its channel.
	QStringList serviceDialogs;
	// Chosen by the "fix_platform_name" that all four records share, so it is the type alone that
	// keeps the dialog from opening for the other three. It holds a reference to the local list
	// and is taken out again below.
	vto::liveinfo::setDialogRunnerForTesting("TORVU Cloud B2B",
						 [&](const QString &uuid, const QVariantMap &, QWidget *) {
							 serviceDialogs << uuid;
							 return 0;
						 });
	for (const Case &c : cases)
		store->addChannelInfo(record(c.uuid, c.type, "Some TV",
					     {{g_nickName, "new name"}, {"fix_platform_name", "TORVU Cloud B2B"}}),
				      false);
	ASSERT_TRUE(drain());
	log->take();

	for (const Case &c : cases)
		configureChannel(c.uuid);
	configureChannel("{unknown}");
	closer.stop();
	vto::liveinfo::setDialogRunnerForTesting("TORVU Cloud B2B", {});
	ASSERT_TRUE(drain());
	// Equal lists also prove the order of the calls and that each editor opened once.
	EXPECT_EQ(edited, QStringList({"{rtmp}", "{srt}"}));
	EXPECT_EQ(serviceDialogs, QStringList({"{service}"}));

	for (const Case &c : cases) {
		SCOPED_TRACE(c.uuid);
		if (c.logged) {
			EXPECT_TRUE(logged(c.logged));
		}
		// A cancelled edit leaves the record as it was and sends nothing.
		EXPECT_FALSE(store->getChannelInfo(c.uuid).contains(g_displayLine1));
	}
	// A download channel and an unknown one have nothing to configure, and neither may be named in
	// any journal record.
	for (const auto &entry : vto::test::journalRecords()) {
		const std::string message = entry.value("message", "");
		EXPECT_EQ(message.find("{download}"), std::string::npos) << message;
		EXPECT_EQ(message.find("{unknown}"), std::string::npos) << message;
	}
	EXPECT_TRUE(log->take().empty());
}

} // namespace
} // namespace channel_test
