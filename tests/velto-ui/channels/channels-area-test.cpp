// The channels strip in the studio's main frame on the engine, made by the
// start-up function as the studio makes it, fed by the real channel store:
// what it shows for an empty store, hidden channels and capsules, the order
// of the capsules, the changes it mirrors, the loading cover and folding.

#include "outputs-fixture.hpp"

#include "channels/ChannelsDataApi/ChannelCapsule.h"
#include "channels/ChannelsDataApi/ChannelFoldCapsule.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "channels/ChannelsDataApi/ChannelsAddWin.h"
#include "channels/ChannelsDataApi/DefaultPlatformsAddList.h"
#include "channels/ChannelsDataApi/VTOAddingFrame.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/ChannelsDataApi/VTOChannelsArea.h"

#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QApplication>
#include <QBoxLayout>
#include <QColor>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

using namespace std::chrono_literals;
using namespace channel_data;

namespace outputs_test {
namespace channels_area_test {
namespace {

// Marks text from the strip's two translation contexts with "T:", so a test can tell that a label
// went through translation: "Channels.AddChannels" comes out as "T:Channels.AddChannels".
class MarkingTranslator : public QTranslator {
public:
	// A QTranslator without a loaded file reports itself empty, and installTranslator() then
	// returns false and sends no language change. Saying false here makes it count as a real one.
	bool isEmpty() const override { return false; }
	QString translate(const char *context, const char *sourceText, const char *, int) const override
	{
		// A null string tells Qt that this translator has no entry, so other contexts go on to the
		// next translator or keep their source text.
		if (qstrcmp(context, "VTOChannelsArea") != 0 && qstrcmp(context, "ChannelsArea") != 0)
			return {};
		return QStringLiteral("T:") + QString::fromUtf8(sourceText);
	}
};

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
	int shows = 0;
	bool eventFilter(QObject *, QEvent *event) override
	{
		if (event->type() == QEvent::Show)
			++shows;
		// False lets the event go on to the watched widget; true would swallow it and change the
		// behaviour being counted.
		return false;
	}
};

// Builds the least a channel needs in these tests: identity, type, platform name and a first
// display line derived from the uuid, so "a" shows "a line".
QVariantMap record(const QString &uuid, int type, const QString &name, const QVariantMap &extra = {})
{
	QVariantMap r{{g_channelUUID, uuid},
		      {g_data_type, type},
		      {QStringLiteral("channel_name"), name},
		      {g_displayLine1, uuid + QStringLiteral(" line")}};
	// The extras go in last and replace a default with the same key, so a test can override even
	// the type or the display line.
	for (auto it = extra.cbegin(); it != extra.cend(); ++it)
		r.insert(it.key(), it.value());
	return r;
}

QVariantMap rtmp(const QString &uuid, qint64 created, const QVariantMap &extra = {})
{
	QVariantMap r = record(uuid, RTMPType, QStringLiteral("Custom RTMP"), extra);
	// Set after the extras, so the created argument wins over a creation time passed there. It is
	// in seconds, and a larger value means a newer channel, which stands further left in the row.
	r.insert(g_createTime, QDateTime::fromSecsSinceEpoch(created));
	return r;
}

// Builds a fresh strip for each test around the one shared store. Tests usually fill the store
// first, then call initialize(), then change the store or press the strip's own widgets and look
// at the result.
class ChannelsAreaTest : public OutputsEngineTest {
protected:
	bool withMainFrame() const override { return true; }
	// The order matters: the application must exist before a translator is installed, and the
	// translator and the settings file must be in place before initChannelUI() makes the strip.
	void SetUp() override
	{
		vto::test::app();
		QCoreApplication::installTranslator(&translator);
		OutputsEngineTest::SetUp();
		// A fatal assertion in the base SetUp only leaves that function, so without this check the
		// code below would go on with a frame that may not exist.
		if (HasFatalFailure())
			return;
		store = VTOChannelDataAPI::instance();
		// The first service (Twitch) can be added: its sign-in has an app registration.
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(settings, "[twitch]\nclient_id=twitch-app\n"));
		vto::settings::useFile(settings);
		frame->resize(1280, 720);
		frame->show();
		// The shared display server maps windows slowly while the whole suite draws.
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return frame->windowHandle() && frame->windowHandle()->isExposed(); }, 30s));
		ASSERT_TRUE(initChannelUI());
		area = frame->getChannelsArea()->findChild<VTOChannelsArea *>();
		ASSERT_NE(area, nullptr);
		// Shortens the strip's debounce to 60 ms, so tests that wait for a refresh or for the
		// cover to go finish quickly.
		area->setDelayIntervalForTesting(k_delayMs);
	}
	void TearDown() override
	{
		// The refresh test installs a handler that captures its own local variables by reference.
		// They are gone by now, so the handler must not outlive the test.
		vto::alerts::clearHandler();
		// Null when SetUp stopped early. The store is a shared instance, so its channels and its
		// forced live and record states would otherwise leak into the next test.
		if (store) {
			store->clearAll();
			store->forceStatesForTesting(LiveReady, RecordReady);
		}
		// The capsules go while the engine still runs.
		delete area;
		// Deferred deletions normally wait for an event loop. They are delivered here so that
		// widgets released with deleteLater() are gone before the base TearDown runs.
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		OutputsEngineTest::TearDown();
		vto::settings::useFile({});
		QCoreApplication::removeTranslator(&translator);
	}

	static constexpr int k_delayMs = 60;

	// Searches the whole strip by object name on each call, at any depth. The result is null when
	// no widget has both the name and the type.
	template<class T = QWidget> T *part(const char *name) const
	{
		return area->findChild<T *>(QString::fromLatin1(name));
	}
	// The row of default services' buttons, null when the strip has none.
	QFrame *defaultServices() const
	{
		auto *platforms = area->findChild<DefaultPlatformsAddList *>();
		return platforms ? platforms->findChild<QFrame *>(QStringLiteral("ContentFrame")) : nullptr;
	}
	// False stands for a missing widget as well as one not on screen. isVisible() also needs every
	// ancestor to be visible, unlike isHidden(), which tests use for a capsule hidden itself.
	bool shown(const char *name) const
	{
		QWidget *widget = part(name);
		return widget && widget->isVisible();
	}
	// Emits what the store emits once its records are loaded, and waits for the strip.
	bool initialize()
	{
		// The spy must exist before the signal goes out, or an end announced at once would be
		// missed. The count has to be exactly 1, so a start that ends twice fails too.
		QSignalSpy done(store, &VTOChannelDataAPI::sigChannelAreaInialized);
		emit store->toDoinitialize();
		return vto::test::waitUntil([&] { return done.count() == 1; }, 10s) && settled();
	}
	// The start's cover is gone, the strip enabled again and its refresh over.
	bool settled()
	{
		// A strip without this timer can never count as settled. While the timer runs, a refresh
		// is still due and could change what is visible after the wait.
		auto *refresh = area->findChild<QTimer *>(QStringLiteral("RefreshTimer"));
		return vto::test::waitUntil(
			[&] {
				return !loadingShown() && part<QFrame>("MidFrame")->isEnabled() && refresh &&
				       !refresh->isActive();
			},
			10s);
	}
	// The channel capsules in the row, left to right.
	QStringList capsuleOrder() const
	{
		QStringList uuids;
		auto *layout = part<QFrame>("CapsulesFrame")->layout();
		// The layout may also hold spacers and other widgets; the cast gives null for these and
		// they are skipped. Hidden capsules stay in the list, since the layout still holds them.
		for (int i = 0; i < layout->count(); ++i)
			if (auto *capsule = qobject_cast<ChannelCapsule *>(layout->itemAt(i)->widget()))
				uuids << capsule->channelID();
		return uuids;
	}
	// Looks through the whole strip rather than the row's layout, and gives null when no capsule
	// has this uuid. The pointer is good only until the strip removes or replaces that capsule.
	ChannelCapsule *capsule(const QString &uuid) const
	{
		for (auto *c : area->findChildren<ChannelCapsule *>())
			if (c->channelID() == uuid && c->parentWidget())
				return c;
		return nullptr;
	}
	// The folded view has its own capsule for a channel, apart from the one in the row, so tests
	// check that both come and go together.
	ChannelFoldCapsule *foldCapsule(const QString &uuid) const
	{
		for (auto *c : area->findChildren<ChannelFoldCapsule *>())
			if (c->channelUUID() == uuid && c->parentWidget())
				return c;
		return nullptr;
	}
	QScrollBar *scrollBar() const { return part<QScrollArea>("ChannelScrollArea")->horizontalScrollBar(); }
	// Turns the wheel over the middle of the strip. In Qt's units 120 is one notch, and a negative
	// delta moves the row to the right. sendEvent() returns after the handling, so the scroll bar
	// can be read at once.
	void wheel(int delta)
	{
		const QPointF at(area->width() / 2.0, area->height() / 2.0);
		QWheelEvent event(at, area->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
				  Qt::NoScrollPhase, false);
		QApplication::sendEvent(area, &event);
	}
	bool loadingShown() const { return part<VTOAddingFrame>("LoadingFrame")->isVisible(); }

	MarkingTranslator translator;
	VTOChannelDataAPI *store = nullptr;
	VTOChannelsArea *area = nullptr;
};

TEST_F(ChannelsAreaTest, AnEmptyStoreShowsTheDefaultServicesScrolledByNinetyPixels)
{
	// The strip stays disabled from its making until the store's records are announced as loaded.
	EXPECT_FALSE(area->isEnabled());
	ASSERT_TRUE(initialize());
	EXPECT_TRUE(area->isEnabled());
	EXPECT_TRUE(shown("AddFrame"));
	for (const char *hidden : {"NormalDisFrame", "AddFrameInvisible", "FoldDisPlay"})
		EXPECT_FALSE(shown(hidden)) << hidden;

	// Wider than the strip, as a long list of services is.
	auto *platforms = area->findChild<DefaultPlatformsAddList *>();
	ASSERT_NE(platforms, nullptr);
	platforms->setMinimumWidth(4000);
	// The new width only posts a layout request. Delivering it now updates the scroll range;
	// otherwise the first turns could be cut short by the old one.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

	struct Step {
		int delta;
		int value;
	};
	// Wheel deltas over 50 rounded half away from zero; any non-zero count is one step.
	const Step steps[] = {{-120, 90}, {-24, 90}, {-120, 180}, {24, 180}, {120, 90}, {-25, 180}, {25, 90}, {240, 0}};
	ASSERT_EQ(scrollBar()->value(), 0);
	// The steps share one scroll position. -24 / 50 is -0.48 and rounds to 0, so 90 stays; -25 /
	// 50 is -0.5 and rounds to -1, so 90 becomes 180; 240 / 50 rounds to 5 but still moves only
	// 90.
	for (const Step &step : steps) {
		SCOPED_TRACE(step.delta);
		wheel(step.delta);
		EXPECT_EQ(scrollBar()->value(), step.value);
		EXPECT_TRUE(shown("LeftButton"));
		EXPECT_TRUE(shown("RightButton"));
		// At the start the left button stays in view but is disabled, so reaching 0 must not hide
		// it.
		EXPECT_EQ(part<QPushButton>("LeftButton")->isEnabled(), step.value > 0);
	}
}

// What a service button of the default list paints, in its own pixels: the
// columns of its capsule, and the right end of the name's light ink.
struct PaintedCapsule {
	QString name;
	// -1 means nothing was found, which the test checks before it compares any edges.
	int left = -1;
	int right = -1;
	int inkRight = -1;
};

// Scans the button's rectangle column by column. The columns are those of the frame the strip was
// drawn from, so the results of two neighbouring buttons can be compared directly.
PaintedCapsule painted_capsule(const QImage &strip, QToolButton *button, QWidget *frame)
{
	PaintedCapsule painted{button->objectName()};
	const QRect box(button->mapTo(frame, QPoint(0, 0)), button->size());
	const int middle = box.top() + box.height() / 2;
	for (int x = box.left(); x <= box.right(); ++x) {
		for (int y = box.top(); y <= box.bottom(); ++y) {
			// Pixels less than half opaque count as unpainted, so the faint edge of a smoothed
			// outline does not widen the capsule.
			const QColor colour = strip.pixelColor(x, y);
			if (colour.alpha() < 128)
				continue;
			// Columns are visited from left to right, so the first painted one is the left edge
			// and must not be overwritten later.
			if (painted.left < 0)
				painted.left = x;
			painted.right = std::max(painted.right, x);
			// The outline and the fill are dark; the name is drawn light on them.
			if (std::abs(y - middle) <= 6 &&
			    std::max({colour.red(), colour.green(), colour.blue()}) >= 0x90)
				painted.inkRight = std::max(painted.inkRight, x);
		}
	}
	return painted;
}

TEST_F(ChannelsAreaTest, TheDefaultServicesStandApartWithWholeNamesAndTheHeaderLabelFits)
{
	ASSERT_TRUE(initialize());
	QFrame *content = defaultServices();
	ASSERT_NE(content, nullptr);

	// What the buttons paint, without the strip's background behind them.
	QImage strip(content->size(), QImage::Format_ARGB32);
	strip.fill(Qt::transparent);
	// Drawing only the children leaves out the frame's own background. With it, the gaps between
	// buttons could count as painted and the capsules would seem to touch.
	content->render(&strip, QPoint(), QRegion(), QWidget::DrawChildren);

	std::vector<PaintedCapsule> capsules;
	QLayout *row = content->layout();
	// The row's layout can hold items that are no buttons, and hidden buttons paint nothing worth
	// measuring, so both are left out. What remains is in left-to-right order, which the gap check
	// needs.
	for (int i = 0; i < row->count(); ++i)
		if (auto *button = qobject_cast<QToolButton *>(row->itemAt(i)->widget()); button && button->isVisible())
			capsules.push_back(painted_capsule(strip, button, content));
	ASSERT_GE(capsules.size(), 5u) << "the built-in services";

	for (size_t i = 0; i < capsules.size(); ++i) {
		const PaintedCapsule &capsule = capsules[i];
		SCOPED_TRACE(capsule.name.toStdString());
		ASSERT_GE(capsule.left, 0) << "paints nothing";
		ASSERT_GE(capsule.inkRight, 0) << "no name is drawn";
		// A name cut at the edge of its drawing runs into the outline.
		EXPECT_LE(capsule.inkRight, capsule.right - 4) << "the name reaches the capsule's edge";
		if (i + 1 < capsules.size()) {
			// With one capsule ending at column 100 the next must start at 104 or later, which
			// leaves at least three clear columns between them.
			EXPECT_GE(capsules[i + 1].left - capsule.right, 4)
				<< "touches " << capsules[i + 1].name.toStdString();
		}
	}

	// The label keeps the room its text needs, beside the menu button.
	auto *label = part<QPushButton>("MyChannelsTxtBtn");
	auto *menuButton = part<QToolButton>("MyChannelsIconBtn");
	ASSERT_TRUE(label && menuButton);
	// The size hint is what the label asks for with its present text, so a narrower label would
	// cut the text off.
	EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
	EXPECT_FALSE(label->geometry().intersects(menuButton->geometry()));
	EXPECT_TRUE(part("HeaderFrame")->rect().contains(menuButton->geometry()));
}

TEST_F(ChannelsAreaTest, AServiceButtonShowsItsAddImageWhileThePointerIsOverIt)
{
	ASSERT_TRUE(initialize());
	QFrame *content = defaultServices();
	ASSERT_NE(content, nullptr);
	auto *button = qobject_cast<QToolButton *>(content->layout()->itemAt(0)->widget());
	ASSERT_NE(button, nullptr);

	// The event is sent straight to the button, so the test does not depend on where the real
	// pointer is.
	QEvent enter(QEvent::Enter);
	QCoreApplication::sendEvent(button, &enter);
	auto *hover = button->findChild<QToolButton *>(QStringLiteral("hoverBtn"));
	ASSERT_NE(hover, nullptr);
	EXPECT_TRUE(hover->isVisible());
	EXPECT_FALSE(hover->property("channel_name").toString().isEmpty());
	// More than a quarter of the button's area must be painted; an empty image would leave it
	// visible but nearly blank.
	EXPECT_GT(vto::test::paintedPixels(hover), hover->width() * hover->height() / 4)
		<< "the add image is not drawn";

	QEvent leave(QEvent::Leave);
	QCoreApplication::sendEvent(button, &leave);
	EXPECT_FALSE(hover->isVisible());
	QCoreApplication::sendEvent(button, &enter);
	// Entering again must reuse the first hover button. A new one on each entry would pile up
	// under the service button.
	EXPECT_EQ(button->findChildren<QToolButton *>().size(), 1) << "one hover button a service";
	EXPECT_TRUE(hover->isVisible());
	QCoreApplication::sendEvent(button, &leave);
}

TEST_F(ChannelsAreaTest, CapsulesArriveOnePerTurnInTheStoresOrderAndNewOnesByTheirOrder)
{
	// The store puts service channels first, then address channels newest first.
	store->addChannelInfo(record("svc", ChannelType, "Twitch"), false);
	for (int i = 0; i < 5; ++i)
		store->addChannelInfo(rtmp(QStringLiteral("r%1").arg(i), 1000 + i), false);

	// Sampled once per turn of the event loop while the strip builds.
	std::vector<int> samples;
	QTimer sampler;
	// A zero interval makes the timer fire on each pass of the event loop, so two neighbouring
	// samples show how many capsules were built between them.
	sampler.setInterval(0);
	QObject::connect(&sampler, &QTimer::timeout,
			 [&] { samples.push_back(static_cast<int>(area->findChildren<ChannelCapsule *>().size())); });
	sampler.start();
	ASSERT_TRUE(initialize());
	sampler.stop();

	EXPECT_EQ(capsuleOrder(), QStringList({"svc", "r4", "r3", "r2", "r1", "r0"}));
	ASSERT_GE(samples.size(), 6u);
	// A jump of 2 would mean two capsules were built in one turn, holding up the event loop for
	// longer.
	for (size_t i = 1; i < samples.size(); ++i)
		EXPECT_LE(samples[i] - samples[i - 1], 1) << "turn " << i;

	// New channels: no order goes first, an equal order after those already there.
	const struct {
		const char *uuid;
		QVariantMap extra;
	} added[] = {{"x", {}}, {"y", {{g_displayOrder, 2}}}, {"z", {{g_displayOrder, 2}}}};
	for (const auto &a : added) {
		store->addChannelInfo(rtmp(QString::fromLatin1(a.uuid), 5000, a.extra), true);
		// Each capsule must be in the row before the next channel is added, because where z lands
		// depends on y being there.
		ASSERT_TRUE(vto::test::waitUntil([&] { return capsuleOrder().contains(a.uuid); }, 5s)) << a.uuid;
	}
	// Orders count from 0. "x" has none and goes to the front. "y" asks for 2, the place of r3
	// after svc and r4, and lands behind r3; "z" asks for 2 as well and lands behind y. Their
	// newer creation time plays no part.
	EXPECT_EQ(capsuleOrder(), QStringList({"x", "svc", "r4", "r3", "y", "z", "r2", "r1", "r0"}));
}

TEST_F(ChannelsAreaTest, AStoreEndingDuringTheStartLeavesTheStripDisabledAndUnheld)
{
	for (int i = 0; i < 4; ++i)
		store->addChannelInfo(rtmp(QStringLiteral("e%1").arg(i), i), false);
	bool ended = false;
	// Ends the store in the middle of the build, right after the first capsule exists. The flag
	// keeps later signals from ending it a second time.
	QObject::connect(area, &VTOChannelsArea::sigNextInitialize, area, [&] {
		if (!ended && !area->findChildren<ChannelCapsule *>().isEmpty()) {
			ended = true;
			store->exitApi();
		}
	});
	// The signal is emitted directly because initialize() waits for an end that this start must
	// not reach.
	emit store->toDoinitialize();
	ASSERT_TRUE(vto::test::waitUntil([&] { return ended && store->isLocked(); }, 10s));
	const qsizetype built = area->findChildren<ChannelCapsule *>().size();
	// Four channels were stored, so a count of 1 shows that the remaining steps were dropped once
	// the store had ended.
	EXPECT_EQ(built, 1);
	EXPECT_FALSE(area->isEnabled());
	EXPECT_FALSE(area->isInitialized());
}

TEST_F(ChannelsAreaTest, HiddenChannelsLeaveOnlyTheAddButtonOnceInitialised)
{
	store->addChannelInfo(rtmp("a", 1, {{g_displayState, false}}), false);
	store->addChannelInfo(record("b", ChannelType, "Twitch", {{g_displayState, false}}), false);
	store->addChannelInfo(record("yt", ChannelType, "YouTube", {{g_displayState, false}}), false);

	bool rowBeforeEnd = false;
	// Remembers whether, at some point of the start, the row was shown without the lone add
	// button. The state is gone by the end, so it has to be caught on the way.
	QObject::connect(area, &VTOChannelsArea::sigNextInitialize, area, [&] {
		rowBeforeEnd = rowBeforeEnd || (shown("NormalDisFrame") && !shown("AddFrameInvisible"));
	});
	ASSERT_TRUE(initialize());
	EXPECT_TRUE(rowBeforeEnd);

	ASSERT_TRUE(vto::test::waitUntil([&] { return shown("AddFrameInvisible"); }, 5s));
	EXPECT_TRUE(shown("GotoAddWinButton"));
	EXPECT_EQ(part<QRadioButton>("GotoAddWinButton")->text(), "T:Channels.GotoAddWin");
	for (const char *hidden : {"NormalDisFrame", "AddFrame", "FoldDisPlay"})
		EXPECT_FALSE(shown(hidden)) << hidden;
	// Only the YouTube channel keeps a capsule, hidden, for its dock.
	EXPECT_EQ(capsuleOrder(), QStringList({"yt"}));
	EXPECT_TRUE(capsule("yt")->isHidden());
}

TEST_F(ChannelsAreaTest, AddedModifiedAndRemovedChannelsAreMirrored)
{
	store->addChannelInfo(rtmp("a", 1), false);
	ASSERT_TRUE(initialize());
	// Taken while nothing is held. The cover adds to this count while it is up, so returning to
	// the same number shows that the removal let go of it.
	const int outputs = window->countedOutputCount();

	store->addChannelInfo(rtmp("b", 2), true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return capsule("b") && capsule("b")->isVisible(); }, 5s));
	EXPECT_NE(foldCapsule("b"), nullptr);

	QVariantMap changed = store->getChannelInfo("b");
	changed.insert(g_displayLine1, QStringLiteral("Evening show"));
	store->setChannelInfo(changed, true);
	// The label is looked up once and then watched, which relies on a change updating the capsule
	// in place instead of replacing it.
	auto *name = capsule("b")->findChild<QLabel *>(QStringLiteral("UserName"));
	ASSERT_NE(name, nullptr);
	EXPECT_TRUE(vto::test::waitUntil([&] { return name->text() == "Evening show"; }, 5s))
		<< name->text().toStdString();

	changed.insert(g_displayState, false);
	store->setChannelInfo(changed, true);
	EXPECT_TRUE(vto::test::waitUntil([&] { return capsule("b")->isHidden(); }, 5s));
	changed.insert(g_displayState, true);
	store->setChannelInfo(changed, true);
	EXPECT_TRUE(vto::test::waitUntil([&] { return capsule("b")->isVisible(); }, 5s));

	// The removal holds the strip meanwhile: the cover comes and goes once.
	store->removeChannelInfo("a", true, false);
	EXPECT_TRUE(vto::test::waitUntil([&] { return !capsuleOrder().contains("a"); }, 5s));
	EXPECT_EQ(foldCapsule("a"), nullptr);
	EXPECT_EQ(capsuleOrder(), QStringList({"b"}));
	EXPECT_TRUE(
		vto::test::waitUntil([&] { return !loadingShown() && window->countedOutputCount() == outputs; }, 5s));
}

TEST_F(ChannelsAreaTest, WhileLivingChangesCoalesceIntoOneRefreshThatKeepsOnlySelectedChannels)
{
	const QStringList uuids = {"on1", "off1", "on2", "off2"};
	for (int i = 0; i < uuids.size(); ++i)
		store->addChannelInfo(
			rtmp(uuids[i], 10 + i, {{g_channelUserStatus, uuids[i].startsWith("on") ? int(Enabled) : 0}}),
			false);
	ASSERT_TRUE(initialize());
	auto *refresh = area->findChild<QTimer *>(QStringLiteral("RefreshTimer"));
	ASSERT_NE(refresh, nullptr);
	for (const QString &uuid : uuids)
		ASSERT_TRUE(capsule(uuid)->isVisible()) << uuid.toStdString();

	store->forceStatesForTesting(LiveBroadcasting, RecordReady);
	// What the strip heard, in order: each change and each refresh.
	QStringList heard;
	// Queued, so an "m" is noted when the event loop delivers the change and not inside
	// setChannelInfo(). That puts it in order with the timer's "R".
	QObject::connect(
		store, &VTOChannelDataAPI::channelModified, area, [&](const QString &) { heard << "m"; },
		Qt::QueuedConnection);
	QObject::connect(refresh, &QTimer::timeout, area, [&] { heard << "R"; });

	const auto burst = [&](int changes) {
		for (int i = 0; i < changes; ++i) {
			// Wraps around the four channels: a burst of 5 changes on1, off1, on2, off2 and on1
			// again. The record is read back first, so its selection is kept.
			QVariantMap r = store->getChannelInfo(uuids[i % uuids.size()]);
			r.insert(g_displayLine1, QStringLiteral("change %1").arg(i));
			store->setChannelInfo(r, true);
		}
	};
	burst(5);
	// The changes are handled; the row is not refreshed before the debounce ends.
	ASSERT_TRUE(vto::test::waitUntil([&] { return heard.size() >= 5; }, 5s));
	EXPECT_TRUE(capsule("off1")->isVisible());
	ASSERT_TRUE(vto::test::waitUntil([&] { return heard.contains("R"); }, 5s));
	EXPECT_TRUE(capsule("on1")->isVisible());
	EXPECT_TRUE(capsule("on2")->isVisible());
	EXPECT_TRUE(capsule("off1")->isHidden());
	EXPECT_TRUE(capsule("off2")->isHidden());

	burst(3);
	ASSERT_TRUE(vto::test::waitUntil([&] { return heard.count("R") == 2; }, 5s));
	// Five changes give one refresh and three more give one more. A refresh per change, or a
	// debounce that does not restart for the second burst, would break this sequence.
	EXPECT_EQ(heard, QStringList({"m", "m", "m", "m", "m", "R", "m", "m", "m", "R"}));
}

// One sequence of cover requests. A plain end request does not lower the store's hold count, so
// "hq" leaves one hold open, as "hrh" and "hhr" do.
struct HoldCase {
	const char *name;
	// h: the store holds and asks for the cover; r: the store releases and
	// asks to end it; q: a request to end it while the store still holds.
	const char *steps;
	// After the steps: the cover stays while a hold is outstanding.
	bool staysAfterSteps;
};

// GoogleTest finds this by argument lookup, so it must stay in the struct's namespace. Failures
// then print the case's name rather than its raw bytes.
void PrintTo(const HoldCase &c, std::ostream *out)
{
	*out << c.name;
}

class ChannelsAreaHoldTest : public ChannelsAreaTest, public testing::WithParamInterface<HoldCase> {};

TEST_P(ChannelsAreaHoldTest, TheCoverShowsOnceAndGoesAfterTheLastRelease)
{
	ASSERT_TRUE(initialize());
	auto *cover = part<VTOAddingFrame>("LoadingFrame");
	// The cover shown by the start must be gone before the counting begins, or the baseline output
	// count and the number of shows would include it.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !cover->isVisible(); }, 5s));
	const int outputs = window->countedOutputCount();
	ShowCounter shows;
	cover->installEventFilter(&shows);

	int held = 0;
	for (const char *step = GetParam().steps; *step; ++step) {
		if (*step == 'h') {
			// The store's lock changes before the request goes out, in both directions, so the
			// strip finds the new hold state when it handles the signal.
			store->holdLocker();
			++held;
			emit store->holdOnChannelArea(true);
		} else if (*step == 'r') {
			store->releaseLocker();
			--held;
			emit store->holdOnChannelArea(false);
		} else {
			emit store->holdOnChannelArea(false);
		}
		// Each request is handled before the next one comes.
		QCoreApplication::sendPostedEvents(area, QEvent::MetaCall);
		EXPECT_TRUE(cover->isVisible()) << "right after step " << *step;
		// The strip adds one output however many holds there are: after "hh" the count is still
		// one above the start.
		EXPECT_EQ(window->countedOutputCount(), outputs + 1);
	}
	if (GetParam().staysAfterSteps) {
		ASSERT_GT(held, 0);
		// Several of its debounces pass without the cover going.
		EXPECT_FALSE(vto::test::waitUntil([&] { return !cover->isVisible(); },
						  5 * std::chrono::milliseconds(k_delayMs)));
		// Gives back the holds still open, one release and one request each. The cover may go only
		// after the last one, and an unreturned hold would stay in the shared store.
		while (held-- > 0) {
			store->releaseLocker();
			emit store->holdOnChannelArea(false);
		}
	}
	EXPECT_TRUE(vto::test::waitUntil([&] { return !cover->isVisible(); }, 5s));
	// One show for the whole sequence means no flicker: in "hrh" the second hold must keep the
	// first cover instead of hiding it and showing it again.
	EXPECT_EQ(shows.shows, 1);
	EXPECT_EQ(window->countedOutputCount(), outputs);
	EXPECT_TRUE(part<QFrame>("MidFrame")->isEnabled() ||
		    vto::test::waitUntil([&] { return part<QFrame>("MidFrame")->isEnabled(); }, 5s));
}

INSTANTIATE_TEST_SUITE_P(Sequences, ChannelsAreaHoldTest,
			 testing::Values(HoldCase{"HoldRelease", "hr", false},
					 HoldCase{"TwoHoldsTwoReleases", "hhrr", false},
					 HoldCase{"ReleaseRequestWhileHeld", "hq", true},
					 HoldCase{"HoldAgainBeforeTheCoverGoes", "hrh", true},
					 HoldCase{"OneOfTwoHoldsReleased", "hhr", true}),
			 [](const testing::TestParamInfo<HoldCase> &info) { return std::string(info.param.name); });

TEST_F(ChannelsAreaTest, FoldingShowsWhySelectedChannelsHaveNoViewerCounts)
{
	store->addChannelInfo(record("svc", ChannelType, "Twitch"), false);
	store->addChannelInfo(rtmp("custom", 1), false);
	store->addChannelInfo(record("gavo", ChannelType, "GAVO"), false);
	ASSERT_TRUE(initialize());

	struct Case {
		const char *name;
		QStringList selected;
		const char *error; // null: the selected service's folded capsule shows
	};
	const Case cases[] = {
		{"none selected", {}, "T:Channels.dashbrod.noconnect"},
		{"only custom RTMP", {"custom"}, "T:Channels.dashbrod.viewerCount.nosupport"},
		{"only the community service", {"gavo"}, "T:Channels.dashbrod.viewerCount.nosupport"},
		{"a service and custom RTMP", {"svc", "custom"}, nullptr},
	};
	// The cases run on the same strip, each setting all three selections anew. Unfolding at the
	// end of a case restores the state the next one starts from.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		for (const QString &uuid : {QStringLiteral("svc"), QStringLiteral("custom"), QStringLiteral("gavo")}) {
			QVariantMap r = store->getChannelInfo(uuid);
			r.insert(g_channelUserStatus, c.selected.contains(uuid) ? int(Enabled) : 0);
			// Only the stored record is changed here; the strip has to look at the selection when
			// it folds, which is what the click below triggers.
			store->setChannelInfo(r, false);
		}
		part<QPushButton>("FoldUpButton")->click();
		EXPECT_TRUE(area->isFolded());
		EXPECT_EQ(frame->channelsAreaHeight(), 30);
		EXPECT_EQ(frame->getChannelsArea()->height(), 30);
		EXPECT_FALSE(shown("HeaderFrame"));
		EXPECT_FALSE(shown("NormalDisFrame"));
		EXPECT_TRUE(shown("FoldDisPlay"));
		EXPECT_TRUE(shown("FoldDownButton"));
		EXPECT_FALSE(shown("FoldUpButton"));
		if (c.error) {
			EXPECT_TRUE(shown("ErrorText"));
			EXPECT_EQ(part<QLabel>("ErrorText")->text(), c.error);
			EXPECT_FALSE(shown("FoldCapslesFrame"));
		} else {
			EXPECT_FALSE(shown("ErrorText"));
			EXPECT_TRUE(shown("FoldCapslesFrame"));
			EXPECT_TRUE(foldCapsule("svc")->isVisible());
			// "custom" stays hidden even in the case that selects it, as it has no viewer count to
			// show; "gavo" is not selected there.
			EXPECT_TRUE(foldCapsule("custom")->isHidden());
			EXPECT_TRUE(foldCapsule("gavo")->isHidden());
		}

		part<QPushButton>("FoldDownButton")->click();
		EXPECT_FALSE(area->isFolded());
		EXPECT_EQ(frame->channelsAreaHeight(), 60);
		EXPECT_EQ(frame->getChannelsArea()->height(), 60);
		EXPECT_TRUE(shown("HeaderFrame"));
		EXPECT_TRUE(shown("NormalDisFrame"));
		EXPECT_FALSE(shown("FoldDisPlay"));
		EXPECT_TRUE(shown("FoldUpButton"));
	}
}

TEST_F(ChannelsAreaTest, TheWheelScrollsTheCapsuleRowOneStepPerTurn)
{
	// Eight overflow the row by almost three capsule steps.
	for (int i = 0; i < 8; ++i)
		store->addChannelInfo(rtmp(QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0')), 100 + i), false);
	ASSERT_TRUE(initialize());
	ASSERT_TRUE(vto::test::waitUntil([&] { return shown("RightButton"); }, 5s));
	EXPECT_FALSE(part<QPushButton>("LeftButton")->isEnabled());
	// A string property rather than a flag, so it is compared with the text "true".
	EXPECT_EQ(part<QFrame>("MidFrame")->property("showRightBorder").toString(), "true");

	// A wheel turn moves as far as one press of the matching button.
	struct Case {
		int delta;
		const char *button; // null: nothing moves
	};
	const Case cases[] = {{-120, "RightButton"}, {-24, nullptr},      {-120, "RightButton"},
			      {24, nullptr},         {120, "LeftButton"}, {120, "LeftButton"}};
	// Positions carry over from case to case: two turns go right and two go left, with a turn too
	// small to count after each move to the right.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.delta);
		const int before = scrollBar()->value();
		if (!c.button) {
			wheel(c.delta);
			EXPECT_EQ(scrollBar()->value(), before);
			continue;
		}
		// The button first: the strip sets the buttons' states only when it scrolls.
		part<QPushButton>(c.button)->click();
		// Notes where a press leads, puts the bar back and turns the wheel from the same place, so
		// both ways are measured from one start. click() does nothing on a disabled button, so the
		// button's state must be current when it is pressed.
		const int byButton = scrollBar()->value();
		scrollBar()->setValue(before);
		wheel(c.delta);
		const int byWheel = scrollBar()->value();
		EXPECT_NE(byWheel, before);
		EXPECT_EQ(byWheel, byButton);
		// A capsule step is wider than the services' 90 pixels, unless it stops at the start.
		if (byWheel != 0) {
			// A turn that ends at 0 may have been cut short by the start of the row, so its length
			// is not measured.
			EXPECT_GE(std::abs(byWheel - before), 200);
		}
	}
}

TEST_F(ChannelsAreaTest, DualOutputComesBackWithItsSidesUnlessTheSelectionChangedMeanwhile)
{
	store->addChannelInfo(rtmp("a", 3, {{g_channelUserStatus, int(Enabled)}, {g_channelDualOutput, 1}}), false);
	store->addChannelInfo(rtmp("b", 2, {{g_channelUserStatus, int(Enabled)}, {g_channelDualOutput, 2}}), false);
	store->addChannelInfo(rtmp("c", 1, {{g_channelUserStatus, 0}}), false);
	ASSERT_TRUE(initialize());
	QStringList cleared;
	// Collects the channels whose side is taken away. Assigning a side is ignored, so the list
	// stays empty if dual output returns unchanged.
	QObject::connect(store, &VTOChannelDataAPI::sigSetChannelDualOutput, area,
			 [&](const QString &uuid, ChannelDualOutput side) {
				 if (side == NoSet)
					 cleared << uuid;
			 });
	const auto side = [&](const char *uuid) {
		return store->getChannelInfoValue<int>(QString::fromLatin1(uuid), g_channelDualOutput, NoSet);
	};

	// Off and on again with the same selection must keep both sides and clear neither, even for a
	// moment.
	emit window->sigOpenDualOutput(false);
	emit window->sigOpenDualOutput(true);
	EXPECT_TRUE(cleared.isEmpty());
	EXPECT_EQ(side("a"), 1);
	EXPECT_EQ(side("b"), 2);

	emit window->sigOpenDualOutput(false);
	// While dual output is off, b loses its selection and c gains one, so the remembered sides no
	// longer fit.
	QVariantMap b = store->getChannelInfo("b");
	b.insert(g_channelUserStatus, 0);
	store->setChannelInfo(b, false);
	QVariantMap c = store->getChannelInfo("c");
	c.insert(g_channelUserStatus, int(Enabled));
	store->setChannelInfo(c, false);
	emit window->sigOpenDualOutput(true);
	// Sorted because the order in which the two are cleared does not matter.
	cleared.sort();
	EXPECT_EQ(cleared, QStringList({"a", "b"}));
	// Newest first: the selected channels take the two sides again.
	EXPECT_EQ(side("a"), 1);
	EXPECT_EQ(side("b"), NoSet);
	EXPECT_EQ(side("c"), 2);
}

TEST_F(ChannelsAreaTest, TheDashboardAddsShownChannelsAndTakesHiddenOnesOffTheirOutput)
{
	store->addChannelInfo(rtmp("kept", 1), false);
	ASSERT_TRUE(initialize());
	QStringList noOutput;
	QObject::connect(store, &VTOChannelDataAPI::sigSetChannelDualOutput, area,
			 [&](const QString &uuid, ChannelDualOutput side) {
				 if (side == NoSet)
					 noOutput << uuid;
			 });

	// Stored with false and then announced by the dashboard's own signal, so the capsule that
	// appears comes from that path.
	store->addChannelInfo(rtmp("shown", 2), false);
	emit store->addChannelForDashBord("shown");
	ASSERT_TRUE(vto::test::waitUntil([&] { return capsuleOrder().contains("shown"); }, 5s));
	EXPECT_NE(foldCapsule("shown"), nullptr);

	QVariantMap hidden = store->getChannelInfo("kept");
	hidden.insert(g_displayState, false);
	store->setChannelInfo(hidden, false);
	emit store->addChannelForDashBord("kept");
	ASSERT_TRUE(vto::test::waitUntil([&] { return !capsuleOrder().contains("kept"); }, 5s));
	EXPECT_EQ(foldCapsule("kept"), nullptr);
	EXPECT_EQ(noOutput, QStringList({"kept"}));

	// A channel the store does not know changes nothing; one added again replaces its capsule.
	ChannelCapsule *first = capsule("shown");
	emit store->addChannelForDashBord("unknown");
	emit store->addChannelForDashBord("shown");
	// An unknown channel leaves nothing to wait for, so the queued calls are delivered here and
	// the row is checked right afterwards.
	QCoreApplication::sendPostedEvents(area, QEvent::MetaCall);
	EXPECT_EQ(capsuleOrder(), QStringList({"shown"}));
	EXPECT_NE(capsule("shown"), first);
	EXPECT_EQ(noOutput, QStringList({"kept"}));
}

TEST_F(ChannelsAreaTest, TheMenuOpensTheAddWindowWithoutWaitingForIt)
{
	auto *menu = area->findChild<QMenu *>(QStringLiteral("MyChannelsMenu"));
	ASSERT_NE(menu, nullptr);
	QAction *add = menu->actions().at(1);
	EXPECT_EQ(add->text(), "T:Channels.AddChannels");
	// trigger() returns only when its handlers are done. A window run in its own blocking loop
	// would stop the test here until somebody closed it.
	add->trigger();
	// This local hides the fixture's member of the same name for the rest of the test.
	auto *window = area->findChild<ChannelsAddWin *>();
	ASSERT_NE(window, nullptr);
	EXPECT_TRUE(window->isVisible());
	EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
	const QPointer<ChannelsAddWin> guarded(window);
	window->close();
	// Closing only schedules the deletion. Once it is delivered the guarded pointer turns null,
	// which shows that no add window is left behind in the strip.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	EXPECT_TRUE(guarded.isNull());
}

TEST_F(ChannelsAreaTest, RefreshAsksFirstWhenServicesWouldLoseTheirLiveInformation)
{
	auto *menu = area->findChild<QMenu *>(QStringLiteral("MyChannelsMenu"));
	ASSERT_NE(menu, nullptr);
	ASSERT_EQ(menu->actions().size(), 3);
	QAction *refresh = menu->actions().at(2);
	EXPECT_EQ(refresh->text(), "T:Channels.RefreshChannels");

	std::vector<vto::alerts::AlertRequest> asked;
	int answer = QDialogButtonBox::Cancel;
	// The handler reads the answer by reference, so changing the variable later changes the reply
	// without installing it again.
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		asked.push_back(request);
		return answer;
	});
	QSignalSpy requested(store, &VTOChannelDataAPI::sigRefreshAllChannels);

	store->addChannelInfo(record("plain", ChannelType, "Twitch"), false);
	// Cleared before each trigger whose effect on it is checked; otherwise a true left from the
	// last one would hide that the flag was not set.
	store->m_refreshByUser = false;
	refresh->trigger();
	EXPECT_TRUE(asked.empty());
	EXPECT_EQ(requested.count(), 1);
	EXPECT_TRUE(store->m_refreshByUser.load());

	store->m_refreshByUser = false;
	// This second service channel makes the difference: with it in the store the same menu entry
	// asks first, and it did not before.
	store->addChannelInfo(record("afreeca", ChannelType, "afreecaTV", {{"fix_platform_name", "AfreecaTV"}}), false);
	refresh->trigger();
	ASSERT_EQ(asked.size(), 1u);
	EXPECT_EQ(asked[0].message, "T:RefreshChannel.DeleteLiveInfo.Alert.Message");
	EXPECT_EQ(asked[0].defaultButton, int(QDialogButtonBox::Cancel));
	EXPECT_EQ(asked[0].buttonLabels.value(QDialogButtonBox::Yes), "T:RefreshChannel.DeleteLiveInfo.Alert.Refresh");
	// Still 1 after Cancel: neither the request nor the user flag may come through when the
	// question is declined.
	EXPECT_EQ(requested.count(), 1);
	EXPECT_FALSE(store->m_refreshByUser.load());

	answer = QDialogButtonBox::Yes;
	refresh->trigger();
	EXPECT_EQ(asked.size(), 2u);
	// The second question is answered with Yes, so the request count goes from 1 to 2 and the flag
	// is set, as in the case without a question.
	EXPECT_EQ(requested.count(), 2);
	EXPECT_TRUE(store->m_refreshByUser.load());
}

} // namespace
} // namespace channels_area_test
} // namespace outputs_test
