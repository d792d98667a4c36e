// The summary after a live, a rehearsal or a recording, on the real channel
// store and a main window reading the test's profile: the page kinds, the
// save line, the list's size by rows, and the result rows' counters, share
// address and tip button.

#include "outputs-fixture.hpp"

#include "journal-records.hpp"
#include "shipped-texts.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/ChannelDataBaseHandler.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/LiveEnd-Summary/VTOEndTipView.h"
#include "channels/LiveEnd-Summary/VTOLiveEndDialog.h"
#include "channels/LiveEnd-Summary/VTOLiveEndItem.h"
#include "common/VTOWebPageOpener.h"
#include "obs-app.hpp"

#include <harness/test-env.h>

#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOImageTextButton.h>
#include <libwidgetkit/VTOSvg.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <array>
#include <list>
#include <memory>
#include <optional>
#include <utility>

using namespace std::chrono_literals;
using namespace channel_data;

namespace outputs_test {
namespace {

// The save button's text carries these seven blanks after the folder, so the tests add them to the
// expected text and chop them off again before measuring its width.
const QString k_liveEndSpaces = QStringLiteral("       ");
const QString k_liveEndReplyIcon =
	QStringLiteral(":/channels/resource/images/ChannelsSource/statistics/reply-icon.svg");
// Matched against the start of journal messages, so it has to follow the logged wording letter for
// letter.
const std::string k_liveEndNoticeAsked =
	"sync server status: get torvu shopping notice on automatic extraction of product sectionss info finished";
const QString k_liveEndFbChatIcon =
	QStringLiteral(":/channels/resource/images/ChannelsSource/statistics/ic-liveend-chat-fb.svg");

// A service that reports end statistics of its own, as the streaming
// service's handler does.
class LiveEndStatisticsHandler : public ChannelDataBaseHandler {
public:
	LiveEndStatisticsHandler(QString name, QList<QPair<QString, QPixmap>> list)
		: name(std::move(name)), list(std::move(list))
	{
	}
	QString getPlatformName() const override { return name; }
	// With true here a row is expected to fill its counters from getLiveEndData instead of from
	// the channel's own keys.
	bool isShowLiveEndData() const override { return true; }
	// The channel's record is ignored, so what a row shows can come from the list given to the
	// constructor and from nothing else.
	QList<QPair<QString, QPixmap>> getLiveEndData(const QVariantMap &) override { return list; }
	QString name;
	QList<QPair<QString, QPixmap>> list;
};

// Takes the place of the desktop's handler of a scheme: the browser's
// setSource slot, kept from loading anything.
class LiveEndUrlCatcher : public QTextBrowser {
public:
	QList<QUrl> urls;

protected:
	// QDesktopServices invokes the public slot setSource by its name; that slot is not virtual and
	// hands over to this method, which makes it the place to note the address without loading the
	// page.
	void doSetSource(const QUrl &url, QTextDocument::ResourceType) override { urls << url; }
};

// Counts whole-message matches over the entire journal of the running test, so a caller that
// repeats an action has to compare with the count taken before it. A record without a message
// counts as an empty one.
int live_end_count(const std::string &message)
{
	int count = 0;
	for (const auto &record : vto::test::journalRecords())
		count += record.value("message", "") == message;
	return count;
}

// The application object lives for the whole suite, while the journal, the window and the
// translator are set up for each test. The channel store and the platform API are singletons that
// outlast a test, so TearDown has to empty what a test put into them.
class LiveEndTest : public OutputsEngineTest {
protected:
	static void SetUpTestSuite()
	{
		// QApplication keeps a reference to argc and the argv pointer for its whole life, so these
		// must outlive this function and are static.
		static int argc = 1;
		static char name[] = "veltoui-live-end-test";
		static char *argv[] = {name, nullptr};
		// Qt allows one application object at a time, so the harness's own has to go before OBSApp
		// is made.
		vto::test::releaseApp();
		app = std::make_unique<OBSApp>(argc, argv, nullptr);
		// The folder is made before the configuration is initialised. The path hangs on
		// XDG_CONFIG_HOME being set: without it the variable reads as empty and the path would be
		// /VeltoCast at the root.
		QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast");
		ASSERT_TRUE(app->InitGlobalConfig());
		ASSERT_TRUE(app->InitGlobalConfigDefaults());
	}
	static void TearDownTestSuite() { app.reset(); }

	void SetUp() override
	{
		// Started before the base makes the window, so that messages logged while it comes up are
		// in the journal too.
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		OutputsEngineTest::SetUp();
		// A failed ASSERT in the base's SetUp leaves only that function, so this check keeps the
		// rest from running on a half-made fixture. The store pointer then stays null, which
		// TearDown allows for.
		if (HasFatalFailure())
			return;
		// With no texts loaded, text() would give empty strings and a comparison with an equally
		// empty label would pass.
		ASSERT_FALSE(texts.isEmpty());
		QCoreApplication::installTranslator(&texts);
		store = VTOChannelDataAPI::instance();
		// The opener notes the address and reports success. It captures this fixture, so TearDown
		// has to replace it before the fixture goes.
		vto::setWebPageOpener([this](const QUrl &url) {
			opened << url;
			return true;
		});
		// Addresses of these schemes that are sent to the desktop end up in desktop.urls, so a
		// test can tell them from those handed to the web page opener.
		for (const char *scheme : {"file", "http", "https", "javascript"})
			QDesktopServices::setUrlHandler(scheme, &desktop, "setSource");
	}

	void TearDown() override
	{
		// Unregistered while the catcher still exists, since the handlers refer to a member of
		// this fixture.
		for (const char *scheme : {"file", "http", "https", "javascript"})
			QDesktopServices::unsetUrlHandler(scheme);
		vto::setWebPageOpener({});
		QCoreApplication::removeTranslator(&texts);
		// Null when SetUp stopped early.
		if (store) {
			store->clearAll();
			store->resetHandlers();
		}
		VTOPlatformApi::instance()->setLiveChannelUuidsForTesting({});
		// Removing the value, rather than writing false, lets the setting fall back to its default
		// for the next test.
		if (config_t *global = app ? app->GlobalConfig() : nullptr)
			config_remove_value(global, "BasicWindow", "RecordWhenStreaming");
		OutputsEngineTest::TearDown();
	}

	void setRecordWhenStreaming(bool on)
	{
		// Call it before making the dialog whose save line depends on it; the tests read that line
		// right after construction.
		config_set_bool(app->GlobalConfig(), "BasicWindow", "RecordWhenStreaming", on);
	}

	// A service channel of that name (data type 1) with these keys.
	QString addChannel(const QString &uuid, const QString &name, QVariantMap keys = {}, int type = 1)
	{
		// These inserts come after the caller's keys and replace equal ones, so uuid, type, name
		// and status are those of the arguments whatever the map holds. The uuid is returned so
		// that a call can stand directly as a row's argument.
		keys.insert(g_channelUUID, uuid);
		keys.insert(g_data_type, type);
		keys.insert(QStringLiteral("channel_name"), name);
		keys.insert(g_channelStatus, Valid);
		store->addChannelInfo(keys, false);
		return uuid;
	}

	// n channels of the live, in order.
	void liveChannels(int n)
	{
		// The uuids run from {row-0} and the titles from Live 0. For n = 0 an empty list is set,
		// which also drops the channels of an earlier call.
		std::list<QString> uuids;
		for (int i = 0; i < n; ++i)
			uuids.push_back(addChannel(QStringLiteral("{row-%1}").arg(i), QStringLiteral("YouTube"),
						   {{g_displayLine1, QStringLiteral("Live %1").arg(i)}}));
		VTOPlatformApi::instance()->setLiveChannelUuidsForTesting(uuids);
	}

	// At the width the summary gives its rows, titles cut to it.
	static void layOut(VTOLiveEndItem &row)
	{
		row.setFixedWidth(608);
		row.show();
		// The ASSERT is why this helper returns void. On a timeout it leaves the helper alone and
		// the calling test goes on.
		ASSERT_TRUE(vto::test::waitUntil([&] { return row.isVisible(); }, 5s));
		QCoreApplication::processEvents();
		// The room for the title follows from the laid-out width, so the title is cut again once
		// the row has been shown and its events handled.
		row.updateLiveTitle();
	}

	// An unknown key gives an empty string, not a failure, so some tests also check that the shown
	// text is not empty.
	QString text(const char *key) const { return texts.texts.value(QLatin1String(key)); }

	// Searches all levels below the parent. A missing child is reported but does not end the test,
	// because ASSERT cannot be used in a function that returns a value; a caller then gets null.
	template<typename T> static T *child(QWidget *parent, const char *name)
	{
		T *found = parent->findChild<T *>(QLatin1String(name));
		EXPECT_NE(found, nullptr) << name;
		return found;
	}

	static inline std::unique_ptr<OBSApp> app;
	vto::test::ShippedTexts texts;
	VTOChannelDataAPI *store = nullptr;
	QList<QUrl> opened;
	LiveEndUrlCatcher desktop;
};

TEST_F(LiveEndTest, TheLiveListIsSizedByItsRows)
{
	// A row is 70 high and a gap 5: three rows take 3 * 70 + 2 * 5 = 220, and from the fourth on
	// the list stays at 3 * 70 + 3 * 5 = 225 and scrolls. The page is 240 plus list plus gap, so
	// 240 + 220 + 5 and 240 + 225 + 0 both make 465. The -1 marks a height that is not checked.
	const struct {
		int rows;
		bool listShown;
		int listHeight;
		int gap;
		Qt::ScrollBarPolicy bar;
		bool barEnabled;
		int base;
	} cases[] = {
		{0, false, -1, 0, Qt::ScrollBarAlwaysOff, false, 240},
		{1, true, 70, 5, Qt::ScrollBarAlwaysOff, false, 315},
		{3, true, 220, 5, Qt::ScrollBarAlwaysOff, false, 465},
		{4, true, 225, 0, Qt::ScrollBarAlwaysOn, true, 465},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.rows);
		// The cases reuse the uuids from {row-0} on, so the channels of the case before are taken
		// out first.
		store->clearAll();
		liveChannels(c.rows);
		VTOLiveEndDialog dialog(VTOLiveEndDialog::Live, window.get());
		auto *list = child<QScrollArea>(&dialog, "channelScroll");
		auto *gap = child<QLabel>(&dialog, "placehoderLabel");
		ASSERT_TRUE(list && gap);
		EXPECT_EQ(list->widget()->findChildren<VTOLiveEndItem *>().size(), c.rows);
		// The dialog is not shown here, so isVisible() would be false for its children in any
		// case; isHidden() tells whether the widget itself was hidden.
		EXPECT_EQ(!list->isHidden(), c.listShown);
		if (c.listShown) {
			EXPECT_EQ(list->minimumHeight(), c.listHeight);
			EXPECT_EQ(list->maximumHeight(), c.listHeight);
			EXPECT_EQ(gap->minimumHeight(), c.gap);
			EXPECT_EQ(gap->maximumHeight(), c.gap);
			EXPECT_EQ(list->verticalScrollBarPolicy(), c.bar);
			EXPECT_EQ(list->verticalScrollBar()->isEnabled(), c.barEnabled);
		}
		EXPECT_EQ(dialog.initialSize(), QSize(720, c.base));
		EXPECT_EQ(child<QLabel>(dialog.content(), "titleLabel")->text(), text("broadcast.end.live"));
	}
}

TEST_F(LiveEndTest, FourRowsScrollInAListOfThree)
{
	liveChannels(4);
	VTOLiveEndDialog dialog(VTOLiveEndDialog::Live, window.get());
	// The bar's range comes from a real layout, so this test shows the dialog, unlike the one that
	// reads the fixed sizes.
	dialog.show();
	auto *list = child<QScrollArea>(&dialog, "channelScroll");
	// Until the viewport has a height, the bar's maximum says nothing about whether the rows fit.
	ASSERT_TRUE(vto::test::waitUntil([&] { return list->isVisible() && list->viewport()->height() > 0; }, 5s));
	QCoreApplication::processEvents();
	// Four rows of 70 with gaps of 5 do not fit into the list's 225 pixels.
	EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
	EXPECT_TRUE(list->verticalScrollBar()->isVisible());
	dialog.close();
}

TEST_F(LiveEndTest, PagesShowTheirTitleNoteAndSaveLine)
{
	// A recording shows the save line whatever the setting, while a live and a rehearsal show it
	// only when recording goes with streaming. The rehearsal page is 26 lower without the line
	// (261 against 235), the live page stays at 240 either way.
	const struct {
		int kind;
		bool recordWhenStreaming;
		const char *title;
		bool rehearsalNote;
		bool saveLine;
		int base;
	} cases[] = {
		{VTOLiveEndDialog::Record, false, "broadcast.end.record", false, true, 240},
		{VTOLiveEndDialog::Record, true, "broadcast.end.record", false, true, 240},
		{VTOLiveEndDialog::Rehearsal, true, "broadcast.endpage.rehearsal.title", true, true, 261},
		{VTOLiveEndDialog::Rehearsal, false, "broadcast.endpage.rehearsal.title", true, false, 235},
		{VTOLiveEndDialog::Live, true, "broadcast.end.live", false, true, 240},
		{VTOLiveEndDialog::Live, false, "broadcast.end.live", false, false, 240},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.kind) + (c.recordWhenStreaming ? " recording with the live" : ""));
		setRecordWhenStreaming(c.recordWhenStreaming);
		VTOLiveEndDialog dialog(c.kind, window.get());
		EXPECT_EQ(dialog.pageType(), c.kind);
		const QString title = child<QLabel>(dialog.content(), "titleLabel")->text();
		EXPECT_EQ(title, text(c.title));
		// Rules out that the title and the looked-up text agree merely because both are empty.
		EXPECT_FALSE(title.isEmpty());
		EXPECT_EQ(!child<QWidget>(&dialog, "Rehearsalwidget")->isHidden(), c.rehearsalNote);
		EXPECT_EQ(child<QLabel>(&dialog, "rehearsalLabel")->text(),
			  text("torvushopping.liveinfo.rehearsal.endpage.content"));
		EXPECT_EQ(!child<QWidget>(&dialog, "saveWidget")->isHidden(), c.saveLine);
		EXPECT_EQ(child<QLabel>(&dialog, "saveInLabel")->text(), text("Live.End.Saved.in"));
		// No channels were put into the live, so the list stays hidden and the sizes below contain
		// no rows.
		EXPECT_TRUE(child<QScrollArea>(&dialog, "channelScroll")->isHidden());
		EXPECT_EQ(dialog.initialSize(), QSize(720, c.base));
		auto *ok = child<QPushButton>(&dialog, "okButton");
		EXPECT_EQ(ok->text(), text("OK"));
		EXPECT_EQ(ok->property("UseFor").toString(), "Ok");
	}
}

TEST_F(LiveEndTest, AdvancedModeInAnyCaseReadsTheAdvancedFolder)
{
	set("AdvOut", "RecFilePath", "/videos/advanced");
	set("SimpleOutput", "FilePath", "/videos/simple");
	// Both folders are set and differ, so the one shown tells which key was read. The whole word
	// counts, not its start: Advanced2 falls to the simple folder, as does an empty mode.
	const struct {
		const char *mode;
		const char *folder;
	} cases[] = {
		{"Advanced", "/videos/advanced"}, {"advanced", "/videos/advanced"}, {"ADVANCED", "/videos/advanced"},
		{"Simple", "/videos/simple"},     {"", "/videos/simple"},           {"Advanced2", "/videos/simple"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.mode);
		set("Output", "Mode", c.mode);
		VTOLiveEndDialog dialog(VTOLiveEndDialog::Record, window.get());
		auto *save = child<QPushButton>(&dialog, "savePushButton");
		EXPECT_EQ(save->toolTip(), c.folder);
		EXPECT_EQ(save->text(), QString::fromUtf8(c.folder) + k_liveEndSpaces);
	}
}

TEST_F(LiveEndTest, AWideFolderIsCutAndStillEndsInSevenSpaces)
{
	// The path has 8 + 12 * 24 + 3 = 299 characters, and its last word occurs nowhere else in it,
	// so finding that word before the blanks would mean the tail was kept.
	const QString folder = "/videos/" + QString("a-very-long-folder-name-").repeated(12) + "end";
	set("Output", "Mode", "Simple");
	set("SimpleOutput", "FilePath", folder.toUtf8().constData());
	VTOLiveEndDialog dialog(VTOLiveEndDialog::Record, window.get());
	auto *save = child<QPushButton>(&dialog, "savePushButton");
	const QString shown = save->text();
	EXPECT_TRUE(shown.endsWith(k_liveEndSpaces)) << shown.toStdString();
	// An eighth blank would still pass the check for seven, so it is ruled out separately.
	EXPECT_FALSE(shown.endsWith(k_liveEndSpaces + " "));
	EXPECT_TRUE(shown.startsWith("/videos/a-very"));
	EXPECT_TRUE(shown.contains(QChar(0x2026))) << "cut on the right";
	EXPECT_FALSE(shown.contains("end" + k_liveEndSpaces));
	const QFontMetrics metrics(save->font());
	// The limit of 550 pixels holds for the folder's text without the blanks, measured in the
	// button's own font.
	EXPECT_LE(metrics.horizontalAdvance(shown.chopped(k_liveEndSpaces.size())), 550);
	// The tooltip keeps the uncut path, the one place where a user can still read all of it.
	EXPECT_EQ(save->toolTip(), folder);
}

TEST_F(LiveEndTest, TheSaveLineOpensTheFolderAsALocalFile)
{
	set("Output", "Mode", "Simple");
	set("SimpleOutput", "FilePath", recordFolder.toUtf8().constData());
	VTOLiveEndDialog dialog(VTOLiveEndDialog::Record, window.get());
	child<QPushButton>(&dialog, "savePushButton")->click();
	// The file scheme is routed to the catcher, so the click is seen here and no file manager
	// starts. Comparing the whole list also rules out a second opening.
	EXPECT_EQ(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(recordFolder)});
	EXPECT_EQ(live_end_count("openFileSavePath failed"), 0);
}

TEST_F(LiveEndTest, CountsAreGroupedByCommasAndAnythingElseIsZero)
{
	// The text has to be a whole signed 64-bit number. Both ends of the range are grouped, and the
	// lowest one has no positive counterpart, so flipping the sign first would not do. One above
	// the highest gives 0, as do trailing letters and an empty text. The sign takes no part in the
	// grouping: -1234567 becomes -1,234,567.
	const struct {
		const char *given;
		const char *shown;
	} cases[] = {
		{"1000", "1,000"},
		{"100", "100"},
		{"0", "0"},
		{"999", "999"},
		{"-1234", "-1,234"},
		{"-1234567", "-1,234,567"},
		{"9223372036854775807", "9,223,372,036,854,775,807"},
		{"-9223372036854775808", "-9,223,372,036,854,775,808"},
		{"9223372036854775808", "0"},
		{"12abc", "0"},
		{"1.5K", "0"},
		{"--", "0"},
		{"", "0"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(VTOLiveEndItem::formatCount(QString::fromUtf8(c.given)).toStdString(), c.shown)
			<< '"' << c.given << '"';
}

// What a row shows in its three places, where an empty optional is a hidden pair and differs from
// a shown 0. A struct of this namespace, not a bare std::array, lets GoogleTest find the output
// operator below for its failure messages.
struct LiveEndPairs {
	std::array<std::optional<std::string>, 3> pairs;
	bool operator==(const LiveEndPairs &other) const { return pairs == other.pairs; }
};
using LiveEndCount = std::optional<std::string>;
LiveEndPairs live_end_pairs_of(LiveEndCount first, LiveEndCount second, LiveEndCount third)
{
	LiveEndPairs shown;
	shown.pairs = {std::move(first), std::move(second), std::move(third)};
	return shown;
}
std::ostream &operator<<(std::ostream &out, const LiveEndPairs &shown)
{
	for (const auto &pair : shown.pairs)
		out << (pair ? *pair : std::string("<hidden>")) << " ";
	return out;
}

LiveEndPairs live_end_pairs(VTOLiveEndItem &row)
{
	LiveEndPairs shown;
	// The widgets are numbered from 1 and the array from 0, so k = 0 reads statusImage1 and
	// statusLabel1.
	for (int k = 0; k < 3; ++k) {
		auto *image = row.findChild<QLabel *>(QStringLiteral("statusImage%1").arg(k + 1));
		auto *label = row.findChild<QLabel *>(QStringLiteral("statusLabel%1").arg(k + 1));
		// A pair whose widgets do not exist is left empty and so reads as hidden.
		if (!image || !label)
			continue;
		// An icon must not stay behind without its number, nor a number without its icon.
		EXPECT_EQ(image->isHidden(), label->isHidden()) << "pair " << k + 1;
		if (!label->isHidden())
			shown.pairs[k] = label->text().toStdString();
	}
	return shown;
}

TEST_F(LiveEndTest, EachServiceShowsItsOwnCounters)
{
	// The values differ from each other, so the number in a label tells which key it came from:
	// 1,000 is the viewers, the 19-digit one the total viewers. The comments are no number and
	// show as 0 where a service has them.
	const QVariantMap all{{g_viewers, "1000"},
			      {g_likes, "-1234567"},
			      {g_comments, "12abc"},
			      {g_totalViewers, "9223372036854775807"},
			      {g_shareUrlTemp, "https://share.example/live"}};
	const auto keys = [&](QVariantMap extra) {
		QVariantMap merged = all;
		// Insert replaces an equal key, so a case can override a common value, as K MOVA does with
		// empty viewers that show as 0.
		for (auto it = extra.cbegin(); it != extra.cend(); ++it)
			merged.insert(it.key(), it.value());
		return merged;
	};
	// YouTube has its share address without the flag, and TORVU TV is given the flag. For Twitch,
	// GAVO and a YouTube record of type 3 the flag changes nothing: neither counters nor address
	// appear. Facebook leaves the first place hidden and keeps likes second and comments third.
	const struct {
		const char *name;
		int type;
		QVariantMap record;
		bool counters;
		LiveEndPairs pairs;
		bool share;
	} cases[] = {
		{"YouTube", 1, keys({}), true,
		 live_end_pairs_of(LiveEndCount("1,000"), LiveEndCount("-1,234,567"), LiveEndCount()), true},
		{"Torvu Shopping LIVE", 1, keys({}), true,
		 live_end_pairs_of(LiveEndCount("1,000"), LiveEndCount("-1,234,567"), LiveEndCount()), false},
		{"K MOVA", 1, keys({{g_viewers, ""}}), true,
		 live_end_pairs_of(LiveEndCount("0"), LiveEndCount("-1,234,567"), LiveEndCount("0")), false},
		{"TORVU TV", 1, keys({{g_showEndShare, true}}), true,
		 live_end_pairs_of(LiveEndCount("1,000"), LiveEndCount(), LiveEndCount()), true},
		{"afreecaTV", 1, keys({}), true,
		 live_end_pairs_of(LiveEndCount("9,223,372,036,854,775,807"), LiveEndCount(), LiveEndCount()), false},
		{"Facebook", 1, keys({{g_likes, "1.5K"}, {g_comments, "4321"}}), true,
		 live_end_pairs_of(LiveEndCount(), LiveEndCount("0"), LiveEndCount("4,321")), false},
		{"Twitch", 1, keys({{g_showEndShare, true}}), false, {}, false},
		{"GAVO", 1, keys({{g_showEndShare, true}}), false, {}, false},
		{"YouTube", 3, keys({{g_showEndShare, true}}), false, {}, false},
	};
	// Channels stay in the store until TearDown, so a running number gives each case a uuid of its
	// own.
	int n = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(c.type));
		const QString uuid = addChannel(QStringLiteral("{svc-%1}").arg(++n), c.name, c.record, c.type);
		VTOLiveEndItem row(uuid);
		auto *status = child<QWidget>(&row, "statusWidget");
		EXPECT_EQ(!status->isHidden(), c.counters);
		auto *share = child<VTOImageTextButton>(&row, "pushButton_share");
		EXPECT_EQ(!share->isContentHidden(), c.share);
		// With the whole status widget hidden, the state of the single pairs inside it is not laid
		// down.
		if (c.counters) {
			EXPECT_EQ(live_end_pairs(row), c.pairs);
		}
		if (c.share) {
			EXPECT_EQ(share->labelText(), "https://share.example/live");
			EXPECT_TRUE(share->isLeftAlign());
		}
	}
}

TEST_F(LiveEndTest, CommentIconsAreTheServicesOwn)
{
	// Rendered at 45 by 45 like the row's own icons, since images of different sizes would not
	// compare equal. QPixmap has no comparison, hence the images.
	const QImage reply = vto_shared_paint_svg(k_liveEndReplyIcon, QSize(45, 45)).toImage();
	const QImage chat = vto_shared_paint_svg(k_liveEndFbChatIcon, QSize(45, 45)).toImage();
	ASSERT_FALSE(reply.isNull());
	ASSERT_FALSE(chat.isNull());
	// If both files drew the same picture, the cases below could not tell a mixed-up icon.
	ASSERT_NE(reply, chat);
	const struct {
		const char *name;
		QImage icon;
	} cases[] = {{"Facebook", chat}, {"K MOVA", reply}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		VTOLiveEndItem row(addChannel(QStringLiteral("{icon-%1}").arg(c.name), c.name, {{g_comments, "7"}}));
		auto *image = child<QLabel>(&row, "statusImage3");
		EXPECT_FALSE(image->isHidden());
		EXPECT_EQ(image->pixmap().toImage(), c.icon);
	}
}

TEST_F(LiveEndTest, AServiceWithStatisticsOfItsOwnShowsItsList)
{
	const QPixmap viewers = vto_shared_paint_svg(g_defaultViewerIcon, QSize(45, 45));
	const QPixmap likes = vto_shared_paint_svg(g_defaultLikeIcon, QSize(45, 45));
	// An entry's place in the list is its place in the row. An empty number hides its pair without
	// moving the next one up, so 3,000 stays third, and a fourth entry has no place and is
	// dropped.
	const struct {
		const char *name;
		QList<QPair<QString, QPixmap>> list;
		LiveEndPairs pairs;
	} cases[] = {
		{"ZIBBO",
		 {{"1500", viewers}},
		 live_end_pairs_of(LiveEndCount("1,500"), LiveEndCount(), LiveEndCount())},
		{"TORVU Cloud B2B",
		 {{"12", viewers}, {"", likes}, {"3000", likes}},
		 live_end_pairs_of(LiveEndCount("12"), LiveEndCount(), LiveEndCount("3,000"))},
		{"TORVU Cloud B2B",
		 {{"1", viewers}, {"2", likes}, {"3", likes}, {"4", likes}},
		 live_end_pairs_of(LiveEndCount("1"), LiveEndCount("2"), LiveEndCount("3"))},
	};
	int n = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Registered under the channel's name before the row is made, because the row's counters
		// are read right after its construction.
		store->registerHandler(new LiveEndStatisticsHandler(c.name, c.list));
		VTOLiveEndItem row(addChannel(QStringLiteral("{own-%1}").arg(++n), c.name));
		EXPECT_FALSE(child<QWidget>(&row, "statusWidget")->isHidden());
		EXPECT_EQ(live_end_pairs(row), c.pairs);
		EXPECT_EQ(child<QLabel>(&row, "statusImage1")->pixmap().toImage(), viewers.toImage());
		// Two cases share a service name, so the handler of one must be gone before the next
		// registers its own.
		store->resetHandlers();
	}
}

TEST_F(LiveEndTest, AnUnknownChannelShowsDashesAndNothingElse)
{
	VTOLiveEndItem row(QStringLiteral("{gone}"));
	// Laying out also runs the cutting of the title, so the dashes have to survive that as well.
	layOut(row);
	EXPECT_EQ(child<QLabel>(&row, "channelLabel")->text(), "--");
	EXPECT_EQ(child<QLabel>(&row, "liveTitleLabel")->text(), "--");
	EXPECT_TRUE(child<QWidget>(&row, "statusWidget")->isHidden());
	EXPECT_TRUE(child<QWidget>(&row, "tipWidget")->isHidden());
	EXPECT_TRUE(child<VTOImageTextButton>(&row, "pushButton_share")->isContentHidden());
}

TEST_F(LiveEndTest, TheShoppingRowHasTheTipButtonAndANarrowerTitle)
{
	const QString title = QString("A live title that is much too long for one row ").repeated(4);
	const QString shopping = addChannel("{shop}", "Torvu Shopping LIVE", {{g_displayLine1, title}});
	const QString youtube = addChannel("{yt}", "YouTube", {{g_displayLine1, title}});
	// The same name with type 3 gets neither the tip button nor the narrower title: the name alone
	// does not make a shopping row.
	const QString rtmpShop = addChannel("{rtmp}", "Torvu Shopping LIVE", {{g_displayLine1, title}}, 3);

	for (const auto &[uuid, narrow] : {std::pair{shopping, 271}, std::pair{youtube, 86}, std::pair{rtmpShop, 86}}) {
		SCOPED_TRACE(uuid.toStdString());
		VTOLiveEndItem row(uuid);
		layOut(row);
		auto *content = child<QWidget>(&row, "contentwidget");
		auto *name = child<QLabel>(&row, "channelLabel");
		auto *label = child<QLabel>(&row, "liveTitleLabel");
		// Worked out from the fonts in use, so the check does not hang on what is installed. With
		// a content width of 600 and a name 100 wide, the shopping title would get 600 - 100 - 271
		// = 229 and the others 600 - 100 - 86 = 414.
		const int room = content->width() - QFontMetrics(name->font()).horizontalAdvance(name->text()) - narrow;
		EXPECT_EQ(label->text(), QFontMetrics(label->font()).elidedText(title, Qt::ElideRight, room));
		EXPECT_EQ(!child<QWidget>(&row, "tipWidget")->isHidden(), uuid == shopping);
		row.close();
	}
	VTOLiveEndItem row(shopping);
	auto *tip = child<VTOImageTextButton>(&row, "pushButton_tip");
	EXPECT_EQ(tip->labelText(), text("tshopping.end.item.button.text"));
	EXPECT_FALSE(tip->labelText().isEmpty());
	int asked = 0;
	QObject::connect(&row, &VTOLiveEndItem::tipButtonClick, [&] { ++asked; });
	tip->click();
	EXPECT_EQ(asked, 1);
}

TEST_F(LiveEndTest, TheTipButtonOpensTheNoticeWhichShowsOnlyItsTitleWithoutPanels)
{
	VTOPlatformApi::instance()->setLiveChannelUuidsForTesting({addChannel("{shop}", "Torvu Shopping LIVE")});
	VTOLiveEndDialog dialog(VTOLiveEndDialog::Live, window.get());
	auto *tip = child<VTOImageTextButton>(&dialog, "pushButton_tip");
	ASSERT_NE(tip, nullptr);
	// Turns null when the view is destroyed, which is how the test sees after the click that it
	// has gone.
	QPointer<VTOEndTipView> seen;
	QString title;
	// Starts as true so that the check at the end fails if the timer never reached the view.
	bool browser = true;
	QTimer poll;
	QObject::connect(&poll, &QTimer::timeout, [&] {
		auto *view = qobject_cast<VTOEndTipView *>(QApplication::activeModalWidget());
		// The notice is not up yet; the next tick looks again.
		if (!view)
			return;
		seen = view;
		// The view's timer has asked the policy for the page.
		if (vto::test::indexOfMessageStartingWith(vto::test::journalRecords(), k_liveEndNoticeAsked) < 0)
			return;
		// Copied out now, because the view no longer exists once the click below has ended its
		// run.
		title = view->findChild<QLabel *>("topTitle")->text();
		browser = view->browserWidget() != nullptr;
		view->findChild<QPushButton *>("pushButton_ok")->click();
	});
	poll.start(10);
	// If the notice never gets as far as the poll expects, this ends its run after ten seconds, so
	// the test fails instead of hanging. With the dialog as context, the shot is dropped when the
	// dialog goes first.
	QTimer::singleShot(10000, &dialog, [&] {
		if (auto *view = qobject_cast<VTOEndTipView *>(QApplication::activeModalWidget()))
			view->done(0);
	});
	// Does not return until the notice is closed, so the timers above have to be running before
	// it; they fire inside the notice's own event loop.
	tip->click();
	poll.stop();
	EXPECT_FALSE(seen) << "the view lives for its run only";
	EXPECT_EQ(title, text("tshopping.end.alert.title"));
	EXPECT_FALSE(browser);
	EXPECT_EQ(live_end_count("VTOEndTipView destroing"), 1);
}

TEST_F(LiveEndTest, OnlyWebPagesAreOpenedFromTheShareButton)
{
	// A web scheme alone is not enough: an https address without a host is refused like a file or
	// a script. An empty address is told apart by a message of its own.
	const struct {
		const char *url;
		bool opened;
		const char *logged;
	} cases[] = {
		{"https://youtu.be/live-1", true, nullptr},
		{"http://share.example/live", true, nullptr},
		{"file:///etc/passwd", false, "shareButtonClicked failed"},
		{"javascript:alert(1)", false, "shareButtonClicked failed"},
		{"https:///no-host", false, "shareButtonClicked failed"},
		{"", false, "VTOEnd Dialog shared url is empty"},
	};
	int n = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.url);
		opened.clear();
		desktop.urls.clear();
		// Three cases log the same message into one journal, so each is measured as one more than
		// before: 0 to 1, 1 to 2, 2 to 3.
		const int before = c.logged ? live_end_count(c.logged) : 0;
		VTOLiveEndItem row(addChannel(QStringLiteral("{share-%1}").arg(++n), "YouTube",
					      {{g_shareUrlTemp, QString::fromUtf8(c.url)}}));
		row.shareButtonClicked();
		EXPECT_EQ(opened, c.opened ? QList<QUrl>{QUrl(c.url)} : QList<QUrl>{});
		EXPECT_TRUE(desktop.urls.isEmpty()) << "never the desktop's own handler";
		if (c.logged) {
			EXPECT_EQ(live_end_count(c.logged), before + 1);
		}
	}
}

} // namespace
} // namespace outputs_test
