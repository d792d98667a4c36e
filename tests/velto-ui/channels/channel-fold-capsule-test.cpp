// The folded channel tile on the real store, hosted in a scroll area as the
// channels strip hosts it: views by status and type, name, counters and the
// delayed second pass.

#include "channel-store-fixture.hpp"

#include "channels/ChannelsDataApi/ChannelFoldCapsule.h"

#include <libjournal/journal.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QResource>
#include <QScreen>
#include <QScrollArea>

#include <atomic>

namespace channel_test {
namespace {

// Has to equal the message the tile logs, letter for letter. Otherwise the count stays at zero and
// the test of the late icon runs into its timeout.
constexpr const char *k_secondPass = "singleShot delayUpdateTextAndIcons";

// Counts the second-pass records of the tile's module.
std::atomic<int> g_secondPasses{0};
// Log handler that recognises a second pass by module and message together, as the tile's delayed
// update gives the tests no other sign that it has run.
bool count_second_pass(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *, int,
		       const char *message, void *)
{
	// A std::string must not be built from a null pointer, so both are checked before they are
	// compared.
	if (module && message && std::string(module) == "ChannelFoldCapsule" && std::string(message) == k_secondPass)
		++g_secondPasses;
	return true;
}

// Hosts one tile and reads it through the object names of its child widgets, so renaming a child
// in the form breaks these tests at run time and not when they are built.
class ChannelFoldCapsuleTest : public ChannelStoreTest {
protected:
	void SetUp() override
	{
		ChannelStoreTest::SetUp();
		if (HasFatalFailure())
			return;
		// The counter is global and outlives a test, so it starts from zero here, before the tile
		// that may add to it exists.
		g_secondPasses = 0;
		vto_set_log_handler(count_second_pass, nullptr);
		area = std::make_unique<QScrollArea>();
		area->setWidgetResizable(true);
		capsule = new ChannelFoldCapsule;
		// The scroll area takes ownership of the tile; capsule is a plain view of it and must not
		// be deleted separately.
		area->setWidget(capsule);
		area->resize(420, 60);
		area->show();
	}
	void TearDown() override
	{
		// Deletes the tile with its area while the store is still there. From here on capsule
		// points to nothing usable.
		area.reset();
		vto_reset_log_handler();
		// TearDown also runs after a failed SetUp, so the store may be null here.
		if (store)
			store->setLiving(false);
		ChannelStoreTest::TearDown();
	}

	// Gives null for a name the tile does not have, and the tests use the result without a check.
	QLabel *label(const char *name) const { return capsule->findChild<QLabel *>(name); }
	QWidget *part(const char *name) const { return capsule->findChild<QWidget *>(name); }
	// Asks whether the part would be visible if the tile were, so the result does not depend on
	// the window being on screen. A part that does not exist counts as hidden.
	bool shown(const char *name) const { return part(name) && part(name)->isVisibleTo(capsule); }

	// Adds or replaces the record and shows it.
	void show(const QVariantMap &r)
	{
		const QString uuid = r.value(g_channelUUID).toString();
		if (store->isChannelInfoExists(uuid))
			store->setChannelInfo(r, false);
		else
			store->addChannelInfo(r, false);
		// updateUi draws the channel whose uuid the tile holds, so the uuid is set first and the
		// record is already in the store by then.
		capsule->setChannelUUID(uuid);
		capsule->updateUi();
	}

	// Builds a selected service channel. The uuid is the same each time, so one show after another
	// replaces a single record; the given status and Enabled overwrite the same keys in extra.
	static QVariantMap platform(const QString &name, int status, QVariantMap extra = {})
	{
		extra.insert(g_channelStatus, status);
		extra.insert(g_channelUserStatus, int(Enabled));
		return record("{fold}", ChannelType, name, extra);
	}

	std::unique_ptr<QScrollArea> area;
	ChannelFoldCapsule *capsule = nullptr;
};

TEST_F(ChannelFoldCapsuleTest, AnUnknownChannelLeavesTheTileAsItWas)
{
	// With no such record in the store the labels must keep the texts a new tile starts with.
	capsule->setChannelUUID("{nobody}");
	capsule->updateUi();
	EXPECT_EQ(label("UserName")->text(), "UserName");
	EXPECT_EQ(label("ErrorLabel")->text(), "error");
	EXPECT_EQ(label("ViewerNumberLabel")->text(), "ViewerNumber");

	// A channel shown once and then removed keeps its last view.
	show(platform("YouTube", UnInitialized, {{g_displayLine1, "Evening show"}, {g_errorString, "Sign in again"}}));
	store->removeChannelInfo("{fold}", false, false);
	// The removal has to be worked off before the tile is updated, or updateUi could still find
	// the record.
	ASSERT_TRUE(drain());
	ASSERT_FALSE(store->isChannelInfoExists("{fold}"));
	capsule->updateUi();
	EXPECT_EQ(label("UserName")->text(), "Evening show");
	EXPECT_EQ(label("ErrorLabel")->text(), "Sign in again");
	EXPECT_TRUE(shown("ErrorFrame"));
}

TEST_F(ChannelFoldCapsuleTest, TheNameIsElidedToEightyFourPixelsOrSaysNoName)
{
	show(platform("YouTube", Valid));
	// A record without a first display line gets this text in place of an empty label.
	EXPECT_EQ(label("UserName")->text(), "No Name");

	show(platform("YouTube", Valid, {{g_displayLine1, "Ann"}}));
	EXPECT_EQ(label("UserName")->text(), "Ann");

	// Filled before it is first shown, as the strip fills new tiles: the
	// name must still fit the font it is painted with.
	const QString full = "A rather long channel name that cannot fit in the folded strip";
	store->setChannelInfo(platform("YouTube", Valid, {{g_displayLine1, full}}), false);
	// Filled while it has no parent and has not been shown; the scroll area below then takes
	// ownership of it.
	ChannelFoldCapsule *unshown = new ChannelFoldCapsule;
	unshown->setChannelUUID("{fold}");
	unshown->updateUi();
	QScrollArea later;
	later.setWidget(unshown);
	later.show();
	ASSERT_TRUE(unshown->styleSheet().contains("#UserName")) << "the tile's sheet was not found";
	QLabel *name = unshown->findChild<QLabel *>("UserName");
	// The sheet's 11 pixels are expected at 96 dpi only. On other screens this check is left out,
	// and the width checks still hold because they measure with the label's own font.
	if (name->screen() && qFuzzyCompare(name->screen()->logicalDotsPerInch(), 96.0)) {
		EXPECT_EQ(name->font().pixelSize(), 11) << "the sheet's font is not the one measured";
	}
	const QString shownText = name->text();
	const QFontMetrics metrics(name->font());
	// Makes sure the full name is really too wide; otherwise the checks below would say nothing
	// about eliding.
	EXPECT_GT(metrics.horizontalAdvance(full), 84);
	EXPECT_LE(metrics.horizontalAdvance(shownText), 84) << shownText.toStdString();
	ASSERT_TRUE(shownText.endsWith(QChar(0x2026))) << shownText.toStdString();
	// Takes off the ellipsis, which is a single character, to leave the part of the name that was
	// kept.
	const QString kept = shownText.chopped(1);
	ASSERT_FALSE(kept.isEmpty());
	ASSERT_TRUE(full.startsWith(kept)) << shownText.toStdString();
	// Nothing is cut that would have fitted.
	EXPECT_GT(metrics.horizontalAdvance(full.left(kept.size() + 1) + QChar(0x2026)), 84) << shownText.toStdString();
}

TEST_F(ChannelFoldCapsuleTest, CountersAreShortenedWhileLivingAndZeroOtherwise)
{
	// Up to 999 the number stays as it is. 1000 becomes 1000 / 1000 = "1.00K" and 1500000 becomes
	// 1500000 / 1000000 = "1.50M", both with two decimals.
	const struct {
		const char *value;
		const char *living;
	} cases[] = {{"999", "999"}, {"1000", "1.00K"}, {"1500000", "1.50M"}};
	for (const auto &c : cases) {
		// The same tile goes from living to not living and on to the next value, so a counter left
		// over from the step before would be caught.
		for (const bool living : {true, false}) {
			SCOPED_TRACE(testing::Message() << c.value << (living ? " living" : " not living"));
			store->setLiving(living);
			show(platform("YouTube", Valid, {{g_viewers, c.value}, {g_likes, c.value}}));
			const QString expected = living ? c.living : "0";
			EXPECT_EQ(label("ViewerNumberLabel")->text(), expected);
			EXPECT_EQ(label("LikeNumberLabel")->text(), expected);
			EXPECT_TRUE(shown("ChannelInfo"));
			EXPECT_TRUE(shown("LikeInfo"));
			EXPECT_FALSE(shown("ErrorFrame"));
		}
	}
}

TEST_F(ChannelFoldCapsuleTest, OnlyASelectedChannelIsEnabledWhileLiving)
{
	store->setLiving(true);
	// The empty QVariant stands for a record without any user status, which has to count as not
	// selected.
	for (const QVariant &userStatus : {QVariant(int(Enabled)), QVariant(int(Disabled)), QVariant()}) {
		SCOPED_TRACE(userStatus.toString().toStdString());
		// platform() puts Enabled into the record, so the third case has to take the key out again
		// and not merely leave it unset.
		QVariantMap r = platform("YouTube", Valid, {{g_viewers, 15234}});
		if (userStatus.isValid())
			r.insert(g_channelUserStatus, userStatus);
		else
			r.remove(g_channelUserStatus);
		show(r);
		const bool selected = userStatus == QVariant(int(Enabled));
		EXPECT_EQ(part("HeaderPart")->isEnabled(), selected);
		EXPECT_EQ(part("InfoPart")->isEnabled(), selected);
		// A channel that is not selected is greyed out but keeps its count: 15234 / 1000 gives
		// "15.23K".
		EXPECT_EQ(label("ViewerNumberLabel")->text(), "15.23K");
	}
}

TEST_F(ChannelFoldCapsuleTest, CountersFollowTheStoreWhileASelectedChannelIsLive)
{
	store->setLiving(true);
	show(platform("YouTube", Valid, {{g_viewers, "10"}}));
	ASSERT_EQ(label("ViewerNumberLabel")->text(), "10");
	// Only the store is changed and updateUi is not called, so the tile has to pick up the new
	// number by itself within the time limit.
	ASSERT_TRUE(store->setChannelInfoValue<QString>("{fold}", g_viewers, "2500"));
	EXPECT_TRUE(vto::test::waitUntil([&] { return label("ViewerNumberLabel")->text() == "2.50K"; }, 8s))
		<< label("ViewerNumberLabel")->text().toStdString();
}

TEST_F(ChannelFoldCapsuleTest, ServicesWithoutLikesShowNoLikeCounter)
{
	store->setLiving(true);
	const struct {
		const char *name;
		bool likes;
	} cases[] = {{"Twitch", false}, {"TORVU TV", false}, {"afreecaTV", false},
		     {"ZIBBO", false},  {"YouTube", true},   {"Facebook", true}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// The rounds share one record and one tile, so the like counter must also come back for
		// YouTube after it was hidden for the services before it.
		show(platform(c.name, Valid, {{g_viewers, "12"}}));
		EXPECT_EQ(shown("LikeInfo"), c.likes);
		EXPECT_EQ(label("ViewerNumberLabel")->text(), "12");
		if (c.likes) {
			// The record holds no likes at all, which is shown as zero and not as an empty label.
			EXPECT_EQ(label("LikeNumberLabel")->text(), "0");
			EXPECT_TRUE(label("LikePicLabel")->styleSheet().contains(g_defaultLikeIcon));
		}
	}
}

TEST_F(ChannelFoldCapsuleTest, ErrorStatesShowTheErrorWithItsTooltip)
{
	for (const int status : {int(EmptyChannel), int(UnInitialized), int(UnAuthorized)}) {
		for (const bool withText : {true, false}) {
			SCOPED_TRACE(testing::Message() << "status " << status << (withText ? " with text" : ""));
			// Goes back to the working view first, so that the error frame seen below comes from
			// this state and not from the round before.
			show(platform("YouTube", Valid, {{g_viewers, "5"}}));
			ASSERT_FALSE(shown("ErrorFrame"));
			QVariantMap r = platform("YouTube", status);
			if (withText)
				r.insert(g_errorString, "The channel has no live");
			show(r);
			// Without an error text the frame still appears, and label and tooltip are both
			// emptied and do not keep the previous text.
			const QString expected = withText ? "The channel has no live" : "";
			EXPECT_EQ(label("ErrorLabel")->text(), expected);
			EXPECT_EQ(label("ErrorLabel")->toolTip(), expected);
			EXPECT_TRUE(shown("ErrorFrame"));
			EXPECT_FALSE(shown("ChannelInfo"));
			EXPECT_TRUE(shown("UserIcon"));
			EXPECT_FALSE(part("HeaderPart")->isEnabled());
			EXPECT_FALSE(part("InfoPart")->isEnabled());
		}
	}
}

TEST_F(ChannelFoldCapsuleTest, ACustomDestinationInAWorkingStateKeepsItsView)
{
	store->setLiving(true);
	for (const int status : {int(Expired), int(Valid)}) {
		SCOPED_TRACE(status);
		// Brings the tile into its error view, which the working state that follows is expected to
		// leave standing.
		show(record("{fold}", RTMPType, "Custom RTMP",
			    {{g_channelStatus, int(UnInitialized)}, {g_errorString, "Address refused"}}));
		ASSERT_TRUE(shown("ErrorFrame"));
		show(record(
			"{fold}", RTMPType, "Custom RTMP",
			{{g_channelStatus, status}, {g_channelUserStatus, int(Enabled)}, {g_displayLine1, "Mine"}}));
		EXPECT_TRUE(shown("ErrorFrame"));
		EXPECT_FALSE(shown("ChannelInfo"));
		// The new record has no error text, so this is the one left from the view before; the
		// name, in contrast, is updated.
		EXPECT_EQ(label("ErrorLabel")->text(), "Address refused");
		EXPECT_FALSE(part("InfoPart")->isEnabled());
		EXPECT_EQ(label("UserName")->text(), "Mine");

		// A service channel in the same state switches to its counters.
		show(platform("YouTube", UnInitialized, {{g_errorString, "x"}}));
		show(platform("YouTube", status, {{g_viewers, "7"}}));
		EXPECT_FALSE(shown("ErrorFrame"));
		EXPECT_TRUE(shown("ChannelInfo"));
		EXPECT_TRUE(part("InfoPart")->isEnabled());
		// The record is taken out and the removal worked off, so the next round adds its custom
		// destination anew and does not replace a service channel.
		store->removeChannelInfo("{fold}", false, false);
		ASSERT_TRUE(drain());
	}
}

TEST_F(ChannelFoldCapsuleTest, InactiveStatesHideTheCountersOfCustomDestinations)
{
	// For a service channel the counters depend on living alone. Both custom types are tried while
	// living, so it is their type that hides the counters.
	const struct {
		int type;
		bool living;
		bool counters;
	} cases[] = {
		{ChannelType, true, true},
		{ChannelType, false, false},
		{RTMPType, true, false},
		{SRTType, true, false},
	};
	for (const auto &c : cases) {
		for (const int status : {int(LoginError), int(Error), int(WaitingActive), int(LoginExpired)}) {
			SCOPED_TRACE(testing::Message()
				     << "type " << c.type << " status " << status << (c.living ? " living" : ""));
			store->setLiving(c.living);
			show(record(
				"{fold}", c.type, c.type == ChannelType ? "YouTube" : "Custom RTMP",
				{{g_channelStatus, status}, {g_channelUserStatus, int(Enabled)}, {g_viewers, "3"}}));
			EXPECT_EQ(shown("ChannelInfo"), c.counters);
			EXPECT_FALSE(shown("ErrorFrame"));
			// The user status is Enabled in these cases, so it is the channel's own state that
			// disables the header.
			EXPECT_FALSE(part("HeaderPart")->isEnabled());
			store->removeChannelInfo("{fold}", false, false);
			ASSERT_TRUE(drain());
		}
	}
}

TEST_F(ChannelFoldCapsuleTest, ALanguageChangeKeepsTheChannelShown)
{
	store->setLiving(true);
	show(platform("YouTube", Valid, {{g_displayLine1, "Ann"}, {g_viewers, "1000"}}));
	QEvent change(QEvent::LanguageChange);
	// sendEvent delivers the event before it returns, so the labels can be checked at once.
	// Putting back just the form's own texts would leave "UserName" here.
	QCoreApplication::sendEvent(capsule, &change);
	EXPECT_EQ(label("UserName")->text(), "Ann");
	EXPECT_EQ(label("ViewerNumberLabel")->text(), "1.00K");
}

// An icon that reaches the image cache shortly after the record is picked up
// by the second pass, about 100 ms later.
TEST_F(ChannelFoldCapsuleTest, TheSecondPassPicksUpAnIconThatArrivedLate)
{
	const QString bundle = QCoreApplication::applicationDirPath() + "/fold-late-icon.rcc";
	// The icon comes from a resource bundle beside the test program; without it there is nothing
	// that could arrive late.
	ASSERT_TRUE(QFileInfo::exists(bundle)) << bundle.toStdString();
	const QString root = "/channels/resource/fold-late-icon";

	// The icon of this platform is not registered yet, so the first pass finds none and the label
	// stays without a picture.
	show(platform("foldcheck", UnInitialized, {{g_displayLine1, "Late"}}));
	EXPECT_EQ(g_secondPasses.load(), 0) << "the second pass is not run at once";
	EXPECT_TRUE(label("UserIcon")->pixmap().isNull());

	ASSERT_TRUE(QResource::registerResource(bundle, root));
	// Takes the bundle out again on every way out of the test, including an assertion that returns
	// early.
	struct Unregister {
		QString bundle, root;
		~Unregister() { QResource::unregisterResource(bundle, root); }
	} unregister{bundle, root};
	// Spoils the name on purpose: finding "Late" again shows that the second pass redoes the texts
	// as well as the icon.
	label("UserName")->setText("overwritten");

	ASSERT_TRUE(vto::test::waitUntil([] { return g_secondPasses.load() >= 1; }, 3s));
	EXPECT_EQ(g_secondPasses.load(), 1);
	EXPECT_EQ(label("UserName")->text(), "Late");
	const QPixmap icon = label("UserIcon")->pixmap();
	ASSERT_FALSE(icon.isNull());
	const qreal ratio = capsule->devicePixelRatioF();
	// The icon is 14 logical pixels wide and high. At a ratio of 2 the pixmap has to be 28 x 28
	// and carry the ratio 2, or it would be drawn blurred or in the wrong size.
	EXPECT_EQ(icon.size(), QSize(qRound(14 * ratio), qRound(14 * ratio)));
	EXPECT_DOUBLE_EQ(icon.devicePixelRatio(), ratio);
	// The icon was read through the store's image cache; it is removed under its resource path so
	// that it does not outlast the bundle.
	store->removeImage(":" + root + "/foldcheck-profile.svg");
}

} // namespace
} // namespace channel_test
