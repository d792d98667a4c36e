// The channel tile on the real store, hosted in a scroll area as the channels
// strip hosts it: its views by status and data type, the counters and their
// timer, the second lines, the side badge and the hover that opens its panel.

#include "channel-store-fixture.hpp"

#include "channels/ChannelsDataApi/ChannelCapsule.h"
#include "channels/ChannelsDataApi/ChannelConfigPannel.h"
#include "channels/ChannelsDataApi/ChannelCounters.h"
#include "channels/ChannelsDataApi/ComplexHeaderIcon.h"

#include <libwidgetkit/VTOStyle.h>

#include <harness/events.h>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QHoverEvent>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTest>
#include <QTranslator>
#include <qpa/qwindowsysteminterface.h>

#include <optional>

namespace channel_test {
namespace {

const QString k_fixName = QStringLiteral("fix_platform_name");
const QChar k_dot(0x00B7);
const QString k_ellipsis(QChar(0x2026));

// Texts of our own, so that a translated line is told apart from the line it
// replaced.
class Texts : public QTranslator {
public:
	QString translate(const char *, const char *source, const char *, int) const override
	{
		static const QHash<QString, QString> texts{
			{"youtube.privacy.public", "YT public"},
			{"youtube.privacy.unlisted", "YT unlisted"},
			{"youtube.privacy.private", "YT private"},
			{"b2b.privacy.unlisted", "B2B unlisted"},
		};
		return texts.value(QLatin1String(source));
	}
	bool isEmpty() const override { return false; }
};

TEST(ChannelCounters, FormatsWholeNumbersFromAThousandUp)
{
	const struct {
		const char *given;
		const char *shown;
	} cases[] = {
		{"999", "999"},       {"1000", "1.00K"},    {"15234", "15.23K"},  {"999900", "999.90K"},
		{"1500000", "1.50M"}, {"1234567", "1.23M"}, {" 12 ", "12"},       {"", "0"},
		{"   ", "0"},         {"abc", "abc"},       {"12 345", "12 345"}, {"-5000", "-5000"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(formatChannelCounter(QString::fromUtf8(c.given)).toStdString(), c.shown)
			<< '"' << c.given << '"';
}

TEST(ChannelCounters, IconWithoutDisabledVariantKeepsItsPictureWhenDisabled)
{
	const QString path = g_defaultViewerIcon;
	EXPECT_EQ(channelCounterIconStyle(path).toStdString(),
		  ("QLabel{image: url(" + path + ");color:transparent;} QLabel:disabled{image: url(" + path +
		   ");color:transparent;} ")
			  .toStdString());
}

class ChannelCapsuleTest : public ChannelStoreTest {
protected:
	void SetUp() override
	{
		ChannelStoreTest::SetUp();
		if (HasFatalFailure())
			return;
		QCoreApplication::installTranslator(&texts);
		avatarFile = vto::test::makeTempDir("avatars") + "/avatar.png";
		QImage picture(8, 8, QImage::Format_ARGB32);
		picture.fill(Qt::red);
		ASSERT_TRUE(picture.save(avatarFile));

		// A strip of one tile between two gaps, so that it can be
		// scrolled out at either end.
		area = std::make_unique<QScrollArea>();
		area->setObjectName("ChannelScrollArea");
		area->setFrameShape(QFrame::NoFrame);
		area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
		area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
		auto *content = new QWidget;
		auto *layout = new QHBoxLayout(content);
		layout->setContentsMargins(0, 0, 0, 0);
		layout->setSpacing(0);
		layout->addSpacing(k_gap);
		capsule = new ChannelCapsule;
		layout->addWidget(capsule);
		layout->addSpacing(k_gap);
		area->setWidget(content);
		area->setFixedSize(k_areaWidth, 60);
		area->show();
		ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
		content->adjustSize();
		ASSERT_TRUE(vto::test::drainEvents());
		ASSERT_GT(content->width(), k_areaWidth);
	}
	void TearDown() override
	{
		area.reset();
		if (store) {
			while (!store->isLocked())
				store->releaseLocker();
			store->setLiving(false);
			store->forceStatesForTesting(LiveReady, RecordReady);
		}
		QCoreApplication::removeTranslator(&texts);
		ChannelStoreTest::TearDown();
	}

	QVariantMap channel(int status, int type, bool selected, QVariantMap extra = {})
	{
		QVariantMap r = record(uuid, type, type == ChannelType ? "YouTube" : "Custom RTMP",
				       {{g_channelStatus, status},
					{g_channelUserStatus, selected ? Enabled : Disabled},
					{g_displayLine1, "Morning Show"},
					{g_userIconCachePath, avatarFile}});
		for (auto it = extra.cbegin(); it != extra.cend(); ++it)
			r.insert(it.key(), it.value());
		return r;
	}
	// The record shown by the tile, as the channels area does it.
	void show(const QVariantMap &r)
	{
		if (store->isChannelInfoExists(uuid))
			store->setChannelInfo(r, false);
		else
			store->addChannelInfo(r, false);
		if (capsule->channelID() != uuid) {
			capsule->setChannelID(uuid);
			capsule->setScrollArea(area.get());
		}
		capsule->updateUi();
	}

	template<typename T = QWidget> T *part(const char *name) const
	{
		T *widget = capsule->findChild<T *>(QString::fromLatin1(name));
		EXPECT_NE(widget, nullptr) << name;
		return widget;
	}
	bool shown(const char *name) const { return !part(name)->isHidden(); }
	QString text(const char *name) const { return part<QLabel>(name)->text(); }
	bool checked() const { return part("StateActive")->property("Checked").toBool(); }

	void tickStatistics() { QMetaObject::invokeMethod(capsule->statisticsTimer(), "timeout"); }

	// Scrolls the strip so that the tile sticks out by `clip` px at the
	// left (negative) or the right (positive) end.
	void clipBy(int clip)
	{
		const int left = capsule->x();
		const int value = clip < 0 ? left - clip : left + capsule->width() - k_areaWidth - clip;
		area->horizontalScrollBar()->setValue(value);
		const int shownLeft = capsule->mapTo(area.get(), QPoint(0, 0)).x();
		if (clip < 0)
			ASSERT_EQ(shownLeft, clip);
		else
			ASSERT_EQ(shownLeft + capsule->width(), k_areaWidth + clip);
	}
	void hover()
	{
		const QPointF inside(capsule->width() / 2, capsule->height() / 2);
		QHoverEvent move(QEvent::HoverMove, inside, capsule->mapToGlobal(inside), inside - QPointF(1, 0));
		QCoreApplication::sendEvent(capsule, &move);
	}
	void leaveAt(const QPointF &position)
	{
		QHoverEvent leave(QEvent::HoverLeave, position, capsule->mapToGlobal(position), position);
		QCoreApplication::sendEvent(capsule, &leave);
	}
	void leave() { leaveAt(QPointF(-5, -5)); }
	bool panelOpen() const { return capsule->configPannel()->isVisible(); }

	static constexpr int k_gap = 400;
	static constexpr int k_areaWidth = 400;
	const QString uuid = QStringLiteral("capsule-1");
	Texts texts;
	QString avatarFile;
	std::unique_ptr<QScrollArea> area;
	ChannelCapsule *capsule = nullptr;
};

TEST_F(ChannelCapsuleTest, ViewsByStatusAndDataType)
{
	struct Case {
		const char *what;
		int status;
		int type;
		bool selected;
		bool living;
		QVariantMap extra;
		bool enabled;
		bool active;
		bool timer;
		bool counters;
		bool textFrame;
		std::optional<bool> badgeShown;
		bool badgeChecked;
		std::optional<bool> secondLine;
		bool errorFrame;
	};
	const QVariantMap line2{{g_displayLine2, "Gaming"}};
	const QVariantMap category{{g_catogry, "Just Chatting"}};
	const QVariantMap counters{{g_viewers, 15234}, {g_likes, 12}};
	const Case cases[] = {
		{"service, off, idle, second line", Valid, ChannelType, false, false, line2, false, false, false, false,
		 true, true, false, true, false},
		{"service, off, idle, category only", Valid, ChannelType, false, false, category, false, false, false,
		 false, true, true, false, true, false},
		{"service, off, idle, no second line",
		 Valid,
		 ChannelType,
		 false,
		 false,
		 {},
		 false,
		 false,
		 false,
		 false,
		 true,
		 true,
		 false,
		 false,
		 false},
		{"service, on, idle, counters", Valid, ChannelType, true, false, counters, true, false, false, false,
		 true, true, true, false, false},
		{"service, on, living, counters", Valid, ChannelType, true, true, counters, true, true, true, true,
		 true, false, false, false, false},
		{"service, on, living, no counters", Valid, ChannelType, true, true, line2, true, true, false, false,
		 true, false, false, false, false},
		{"service, off, living, counters", Valid, ChannelType, false, true, counters, false, false, false, true,
		 true, false, false, false, false},
		{"service expired, on, idle", Expired, ChannelType, true, false, line2, true, false, false, false, true,
		 true, true, true, false},
		{"custom, on, idle", Valid, RTMPType, true, false, line2, true, false, false, false, true, true, true,
		 false, false},
		{"custom SRT, on, living, counters", Valid, SRTType, true, true, counters, true, true, false, false,
		 true, false, false, false, false},
		{"error: uninitialized",
		 UnInitialized,
		 ChannelType,
		 true,
		 false,
		 {{g_errorString, "Sign in again"}},
		 false,
		 false,
		 false,
		 false,
		 false,
		 std::nullopt,
		 false,
		 std::nullopt,
		 true},
		{"error: empty channel", EmptyChannel, RTMPType, true, true, counters, false, false, false, false,
		 false, std::nullopt, false, std::nullopt, true},
		{"inactive: waiting, on, idle", WaitingActive, ChannelType, true, false, line2, false, false, false,
		 false, true, false, true, true, false},
		{"inactive: login expired, living, counters", LoginExpired, ChannelType, true, true, counters, false,
		 false, false, true, true, false, false, false, false},
		{"inactive: custom, living, counters", Error, RTMPType, true, true, counters, false, false, false,
		 false, true, false, false, false, false},
		{"inactive: unknown status", 42, ChannelType, false, false, line2, false, false, false, false, true,
		 false, false, true, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// A fresh tile each time: some views leave parts as they were.
		auto fresh = std::make_unique<ChannelCapsule>();
		capsule = fresh.get();
		store->setLiving(c.living);
		show(channel(c.status, c.type, c.selected, c.extra));
		EXPECT_EQ(part("HeaderPart")->isEnabled(), c.enabled);
		EXPECT_EQ(part("InfoPart")->isEnabled(), c.enabled);
		EXPECT_EQ(part<ComplexHeaderIcon>("UserIcon")->isActive(), c.active);
		EXPECT_EQ(capsule->statisticsTimer()->isActive(), c.timer);
		EXPECT_EQ(shown("ChannelInfo"), c.counters);
		EXPECT_EQ(shown("TextFrame"), c.textFrame);
		if (c.badgeShown) {
			EXPECT_EQ(shown("StateActive"), *c.badgeShown);
		}
		EXPECT_EQ(checked(), c.badgeChecked);
		EXPECT_EQ(capsule->isSelected(), c.badgeChecked);
		if (c.secondLine) {
			EXPECT_EQ(shown("CatogeryFrame"), *c.secondLine);
		}
		EXPECT_EQ(shown("ErrorFrame"), c.errorFrame);
		capsule = nullptr;
	}
}

TEST_F(ChannelCapsuleTest, ErrorViewShowsTheErrorAsTextAndTooltipAndTurnsTheBadgeOff)
{
	show(channel(Valid, ChannelType, true));
	ASSERT_TRUE(checked());
	show(channel(UnInitialized, ChannelType, true, {{g_errorString, "Sign in to YouTube again"}}));
	EXPECT_EQ(text("ErrorLabel"), "Sign in to YouTube again");
	EXPECT_EQ(part("ErrorLabel")->toolTip(), "Sign in to YouTube again");
	EXPECT_FALSE(shown("TextFrame"));
	EXPECT_TRUE(shown("ErrorFrame"));
	EXPECT_FALSE(checked());
}

TEST_F(ChannelCapsuleTest, DataTypeWithoutAViewChangesNothing)
{
	show(channel(UnAuthorized, ChannelType, true, {{g_errorString, "No access"}}));
	ASSERT_TRUE(shown("ErrorFrame"));
	show(channel(Valid, DownloadType, true, {{g_displayLine2, "Gaming"}}));
	EXPECT_TRUE(shown("ErrorFrame"));
	EXPECT_FALSE(shown("TextFrame"));
	EXPECT_EQ(text("ErrorLabel"), "No access");
}

TEST_F(ChannelCapsuleTest, AvatarAndServiceBadgeByStatus)
{
	const struct {
		const char *what;
		int status;
		int type;
		bool ownAvatar;
		const char *badge;
	} cases[] = {
		{"service, valid", Valid, ChannelType, true, nullptr},
		{"service, waiting", WaitingActive, ChannelType, false, ""},
		{"custom, valid", Valid, RTMPType, false, ":/channels/resource/images/platform-default-small.svg"},
		{"custom, error", EmptyChannel, RTMPType, false, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		show(channel(c.status, c.type, true));
		EXPECT_EQ(capsule->shownAvatarPath() == avatarFile, c.ownAvatar);
		if (c.badge) {
			EXPECT_EQ(capsule->shownBadgePath().toStdString(), c.badge);
		}
	}
}

TEST_F(ChannelCapsuleTest, CountersRefreshFromTheStoreEveryTick)
{
	store->setLiving(true);
	show(channel(Valid, ChannelType, true, {{g_viewers, 15234}, {g_likes, "999"}}));
	ASSERT_TRUE(shown("ChannelInfo"));
	EXPECT_EQ(text("ViewerNumberLabel"), "15.23K");
	EXPECT_EQ(text("LikeNumberLabel"), "999");
	EXPECT_TRUE(part("ViewerPicLabel")->styleSheet().contains("url(" + g_defaultViewerIcon + ")"));
	EXPECT_TRUE(part("LikePicLabel")->styleSheet().contains("url(" + g_defaultLikeIcon + ")"));
	QTimer *timer = capsule->statisticsTimer();
	EXPECT_TRUE(timer->isActive());
	EXPECT_EQ(timer->interval(), 5000);

	// The tick reads the store, not the record of the last refresh.
	ASSERT_TRUE(store->setChannelInfoValue(uuid, g_viewers, 1500000));
	ASSERT_TRUE(store->setChannelInfoValue(uuid, g_likesPix, QString(":/custom/like.svg")));
	tickStatistics();
	EXPECT_EQ(text("ViewerNumberLabel"), "1.50M");
	EXPECT_TRUE(part("LikePicLabel")->styleSheet().contains("url(:/custom/like.svg)"));

	QVariantMap without = store->getChannelInfo(uuid);
	without.remove(g_viewers);
	without.remove(g_likes);
	store->setChannelInfo(without, false);
	tickStatistics();
	EXPECT_FALSE(shown("ViewerFrame"));
	EXPECT_FALSE(shown("LikeInfo"));
	EXPECT_TRUE(timer->isActive()) << "only the next refresh stops it";

	capsule->updateUi();
	EXPECT_FALSE(timer->isActive());
	EXPECT_FALSE(shown("ChannelInfo"));
}

TEST_F(ChannelCapsuleTest, SecondLineTranslationsAndShoppingHalves)
{
	const QString sep(3, k_dot);
	const struct {
		const char *platform;
		QString line;
		QString shownLine;
	} cases[] = {
		{"YouTube", "UNLISTED", "YT unlisted"},
		{"YouTube", "public", "YT public"},
		{"YouTube", "Privacy.Private", "YT private"},
		{"YouTube", "Gaming", "Gaming"},
		{"YouTube", "A" + sep + "B", "A" + sep + "B"},
		{"YouTube Live", "Unlisted", "YT unlisted"},
		{"youtube", "unlisted", "unlisted"},
		{"TORVU Cloud B2B", "limited", "B2B unlisted"},
		{"TORVU Cloud B2B", "LIMITED", "B2B unlisted"},
		{"TORVU Cloud B2B", "Public", "YT public"},
		{"TORVU Cloud B2B", "unlisted", "unlisted"},
		{"Twitch", "unlisted", "unlisted"},
		{"Torvu Shopping LIVE", "A" + sep + "B", QString("A ") + k_dot + " B"},
		{"K MOVA", "Sale" + sep + "Now", QString("Sale ") + k_dot + " Now"},
		{"K MOVA", sep + "Now", QString(" ") + k_dot + " Now"},
		{"Torvu Shopping LIVE", "A" + sep + "B" + sep + "C", "A" + sep + "B" + sep + "C"},
		{"torvu shopping live", "A" + sep + "B", "A" + sep + "B"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.platform) + " / " + c.line.toStdString());
		show(channel(Valid, ChannelType, false, {{k_fixName, c.platform}, {g_displayLine2, c.line}}));
		EXPECT_EQ(text("CatogeryName").toStdString(), c.shownLine.toStdString());
	}
}

// A display line is text of the service, never a pattern.
TEST_F(ChannelCapsuleTest, DisplayLineIsNotTakenAsAPattern)
{
	for (const QString line : {"(a+)+", ".*", "[a-z]+", "(", "e|x"}) {
		SCOPED_TRACE(line.toStdString());
		show(channel(Valid, ChannelType, false, {{k_fixName, "YouTube"}, {g_displayLine2, line}}));
		EXPECT_EQ(text("CatogeryName").toStdString(), line.toStdString());
	}
}

TEST_F(ChannelCapsuleTest, ShoppingHalvesAreElidedEachToNearlyHalfTheLine)
{
	const QString first = "Spring sale on every single item in the whole store";
	const QString second = "Delivery free of charge for every order placed today";
	show(channel(Valid, ChannelType, false,
		     {{k_fixName, "Torvu Shopping LIVE"}, {g_displayLine2, first + QString(3, k_dot) + second}}));
	QLabel *label = part<QLabel>("CatogeryName");
	const QString joint = QString(" ") + k_dot + " ";
	// Checked once the tile's layout has settled and the text was redone.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return label->text().count(joint) == 1 && label->width() == part("TextFrame")->width(); }, 2s));
	ASSERT_TRUE(vto::test::drainEvents());
	const QStringList halves = label->text().split(joint);
	ASSERT_EQ(halves.size(), 2);
	const int limit = static_cast<int>(part("TextFrame")->width() * 0.45);
	const QFontMetrics metrics(label->font());
	for (int i = 0; i < 2; ++i) {
		const QString &whole = i == 0 ? first : second;
		SCOPED_TRACE(halves[i].toStdString());
		ASSERT_TRUE(halves[i].endsWith(k_ellipsis));
		EXPECT_TRUE(whole.startsWith(halves[i].chopped(1)));
		EXPECT_LE(metrics.horizontalAdvance(halves[i]), limit);
		EXPECT_GT(halves[i].size(), 1);
	}
}

TEST_F(ChannelCapsuleTest, SideBadgeInDualOutput)
{
	const struct {
		bool dualOutput;
		int side;
		bool shown;
		bool vertical;
	} cases[] = {
		{true, VerticalOutput, true, true},
		{true, HorizontalOutput, true, false},
		{true, NoSet, false, false},
		{false, VerticalOutput, false, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.dualOutput) + " side " + std::to_string(c.side));
		ASSERT_TRUE(vto_set_dual_output_on(c.dualOutput));
		show(channel(Valid, ChannelType, false, {{g_channelDualOutput, c.side}}));
		EXPECT_EQ(shown("OutputDirection"), c.shown);
		if (c.shown) {
			EXPECT_EQ(part("OutputDirection")->property("VerticalOutput").toBool(), c.vertical);
		}
	}
}

TEST_F(ChannelCapsuleTest, NameLeavesRoomForBothBadges)
{
	const QString name = "The longest channel name anybody has ever given";
	const auto nameShownWithin = [&](int width) {
		QLabel *label = part<QLabel>("UserName");
		return label->text() == QFontMetrics(label->font()).elidedText(name, Qt::ElideRight, width);
	};
	const auto frameWidth = [&] { return part("TextFrame")->width(); };

	ASSERT_TRUE(vto_set_dual_output_on(true));
	show(channel(Valid, ChannelType, false, {{g_channelDualOutput, VerticalOutput}, {g_displayLine1, name}}));
	ASSERT_TRUE(shown("OutputDirection"));
	ASSERT_TRUE(shown("StateActive"));
	const auto bothBadges = [&] {
		return frameWidth() - part("OutputDirection")->width() - part("StateActive")->width();
	};
	ASSERT_TRUE(vto::test::waitUntil([&] { return nameShownWithin(bothBadges()); }, 2s))
		<< text("UserName").toStdString();
	EXPECT_TRUE(text("UserName").endsWith(k_ellipsis));

	ASSERT_TRUE(vto_set_dual_output_on(false));
	capsule->updateUi();
	ASSERT_FALSE(shown("OutputDirection"));
	EXPECT_TRUE(
		vto::test::waitUntil([&] { return nameShownWithin(frameWidth() - part("StateActive")->width()); }, 2s))
		<< text("UserName").toStdString();

	QVariantMap nameless = store->getChannelInfo(uuid);
	nameless.remove(g_displayLine1);
	show(nameless);
	EXPECT_EQ(text("UserName"), "No Name");
}

TEST_F(ChannelCapsuleTest, SheetSizesTheTileAndItsPicturesAreResources)
{
	EXPECT_EQ(capsule->size(), vto_calc_size(capsule, QSize(200, 50)));
	const char *pictures[] = {"badge-channel-on.svg",           "badge-channel-off.svg",
				  "ic_badge_vertical.svg",          "ic_badge_horizontal.svg",
				  "statistics/ic-liveend-view.svg", "statistics/ic-liveend-like.svg"};
	for (const char *picture : pictures) {
		const QString path = QStringLiteral(":/channels/resource/images/ChannelsSource/") + picture;
		EXPECT_TRUE(QSvgRenderer(path).isValid()) << picture;
		EXPECT_TRUE(capsule->styleSheet().contains("url(" + path + ")")) << picture;
	}
}

TEST_F(ChannelCapsuleTest, QueriesOfTheChannelsArea)
{
	show(channel(Valid, ChannelType, true));
	EXPECT_TRUE(capsule->isYoutube());
	EXPECT_TRUE(capsule->isDisplayed());
	show(channel(Valid, ChannelType, true, {{g_displayState, false}}));
	EXPECT_FALSE(capsule->isDisplayed());
	show(channel(Valid, RTMPType, true));
	EXPECT_FALSE(capsule->isYoutube());
}

TEST_F(ChannelCapsuleTest, RemovedChannelHidesTheTile)
{
	show(channel(Valid, ChannelType, true));
	ASSERT_FALSE(capsule->isHidden());
	store->removeChannelInfo(uuid, false, false);
	capsule->updateUi();
	EXPECT_TRUE(capsule->isHidden());
}

// The panel may be running its own menu when its tile goes.
TEST_F(ChannelCapsuleTest, DestroyedTileReleasesItsPanelLater)
{
	show(channel(Valid, ChannelType, true));
	QPointer<ChannelConfigPannel> panel = capsule->configPannel();
	delete capsule;
	capsule = nullptr;
	ASSERT_FALSE(panel.isNull());
	EXPECT_FALSE(panel->isVisible());
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	EXPECT_TRUE(panel.isNull());
}

TEST_F(ChannelCapsuleTest, HoverOpensThePanelOnlyWhenTheTileIsWhollyInTheStrip)
{
	show(channel(Valid, ChannelType, true));
	const struct {
		int clip; // negative: at the left end
		bool opens;
	} cases[] = {
		{0, true}, {-15, true}, {15, true}, {-25, false}, {25, false}, {-120, false}, {120, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.clip);
		leave();
		ASSERT_FALSE(panelOpen());
		clipBy(c.clip);
		hover();
		EXPECT_EQ(panelOpen(), c.opens);
	}
}

TEST_F(ChannelCapsuleTest, HoverWaitsForOutstandingHoldsAndLiveStateChanges)
{
	show(channel(Valid, ChannelType, true));
	clipBy(0);

	store->holdLocker();
	hover();
	EXPECT_FALSE(panelOpen()) << "a hold is outstanding";
	store->releaseLocker();
	hover();
	EXPECT_TRUE(panelOpen());

	for (int state = LiveReady; state <= LiveEnded; ++state) {
		SCOPED_TRACE(state);
		leave();
		store->forceStatesForTesting(state, RecordReady);
		hover();
		const bool changing =
			state != LiveReady && state != LiveBroadcasting && state != LiveStopped && state != LiveEnded;
		EXPECT_EQ(panelOpen(), !changing);
	}
}

TEST_F(ChannelCapsuleTest, LeavingKeepsThePanelWhileItsMoreMenuRuns)
{
	show(channel(Valid, ChannelType, true));
	clipBy(0);
	const struct {
		const char *what;
		QPointF at;
		bool menu;
		bool stays;
	} cases[] = {
		{"out", QPointF(-5, 10), false, false},
		{"out with the menu", QPointF(-5, 10), true, true},
		{"out below", QPointF(10, 500), false, false},
		{"still inside", QPointF(10, 10), false, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		capsule->configPannel()->m_isMoreMenuShown = false;
		leave();
		hover();
		ASSERT_TRUE(panelOpen());
		capsule->configPannel()->m_isMoreMenuShown = c.menu;
		leaveAt(c.at);
		EXPECT_EQ(panelOpen(), c.stays);
	}
}

TEST_F(ChannelCapsuleTest, WheelOnThePanelClosesItAndStillScrollsTheStrip)
{
	show(channel(Valid, ChannelType, true));
	clipBy(0);
	hover();
	ASSERT_TRUE(panelOpen());
	QScrollBar *bar = area->horizontalScrollBar();
	const int before = bar->value();
	ASSERT_GT(before, bar->minimum());
	ASSERT_LT(before, bar->maximum());

	// Through the window, as the desktop delivers it: an ignored wheel
	// travels on to the parents.
	ChannelConfigPannel *panel = capsule->configPannel();
	const QPoint local = panel->mapTo(area.get(), panel->rect().center());
	QWidget *under = area->childAt(local);
	ASSERT_TRUE(under == panel || panel->isAncestorOf(under));
	QWindowSystemInterface::handleWheelEvent(area->windowHandle(), local, area->mapToGlobal(local), QPoint(),
						 QPoint(-120, 0));
	QWindowSystemInterface::flushWindowSystemEvents();
	ASSERT_TRUE(vto::test::drainEvents());
	EXPECT_FALSE(panelOpen());
	EXPECT_NE(bar->value(), before);
}

} // namespace
} // namespace channel_test
