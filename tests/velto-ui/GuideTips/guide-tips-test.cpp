// The guide tips: the new-feature file read once per version, the registry's
// order and filter, the frame's first click with its hold rule on an injected
// monotonic clock, and where a tip sits around its target.
#include "frame-app.hpp"

#include "GuideTips/GuideRegisterManager.h"
#include "GuideTips/VTOGuideTipsFrame.h"
#include "GuideTips/x11-compositing.hpp"
#include "widzardView/VTOLaunchWizardView.h"

#include <harness/test-env.h>
#include <libwidgetkit/VTOViews.h>

#include <util/config-file.h>

#include <QDockWidget>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace guide_tips_test {
namespace {

// Two fixtures split the work: GuideTipsTest drives the shared GuideRegisterManager through a JSON
// file, a stored version and a clock that it supplies, while TipPlacement builds single
// VTOGuideTipsFrame objects around targets in a window of known size. The manager outlives each
// case, so it is reset both before and after one. A case first writes the file or registers an
// entry, then calls loadNewFunctionTips or showAllTips, and reads the outcome from entries(),
// clickArea() and the global config. Time moves only when a case assigns `now`, so the hold rule
// is tested without sleeping.
class GuideTipsTest : public testing::Test {
protected:
	void SetUp() override
	{
		frame_test::frameApp();
		ASSERT_TRUE(frame_test::freshGlobalConfig());
		manager()->resetForTesting();
		file = vto::test::makeTempDir(QStringLiteral("guide")) + QStringLiteral("/newInfo.json");
		GuideRegisterManager::setNewInfoPathForTesting(file);
		// The lambda captures the fixture and reads `now` at each call. TearDown has to take it
		// out again, because the manager would otherwise keep a pointer to a destroyed fixture.
		GuideRegisterManager::setClockForTesting([this] { return now; });
	}
	void TearDown() override
	{
		manager()->resetForTesting();
		GuideRegisterManager::setNewInfoPathForTesting(QString());
		GuideRegisterManager::setClockForTesting(nullptr);
		// existing() is null when a case made no wizard, which delete accepts. Deleting it here
		// keeps one case's wizard from being found by the next.
		delete VTOLaunchWizardView::existing();
		frame_test::drainQueuedCalls();
	}
	static GuideRegisterManager *manager() { return GuideRegisterManager::instance(); }
	static config_t *global() { return App()->GlobalConfig(); }
	static QString storedVersion()
	{
		// The key is spelt as the manager stores it; another spelling here would find nothing. A
		// null value becomes an empty string, which the cases read as no version stored.
		const char *value = config_get_string(global(), "NewFunctionTipConfig", "DisplayVerison");
		return value ? QString::fromUtf8(value) : QString();
	}
	// Keeps the order of entries(), so comparing the list checks sorting and filtering at once.
	QStringList texts() const
	{
		QStringList out;
		for (const GuideInfo &info : manager()->entries())
			out.append(info.sourceText);
		return out;
	}
	// `extra` goes in raw before the closing brace, so it must bring its own leading comma, as in
	// ,"watchType":"DockType". Nothing is escaped: a quote in `text` would break the JSON.
	static QByteArray entry(const char *text, const char *os = "WinAndMac", const char *extra = "")
	{
		return QStringLiteral(R"({"sourceText":"%1","displayOS":"%2"%3})")
			.arg(QString::fromUtf8(text), QString::fromUtf8(os), QString::fromUtf8(extra))
			.toUtf8();
	}

	QString file;
	qint64 now = 0;
};

TEST_F(GuideTipsTest, TheFileIsReadOncePerVersion)
{
	const QByteArray oneTip = "{\"tipsContent\":[" + entry("Tip") + "]}";
	const struct {
		const char *name;
		const char *stored; // nullptr: none stored
		// std::nullopt leaves the file absent, which differs from an empty QByteArray: that would
		// still write a file.
		std::optional<QByteArray> content;
		int entries;
		// Whether the running version is in the config afterwards. In the first row it was there
		// beforehand; in the others loadNewFunctionTips has to put it there.
		bool versionStored;
	} table[] = {
		{"same version skips the file", "4.4.2.618", oneTip, 0, true},
		{"an older version reads it", "4.4.1.100", oneTip, 1, true},
		{"a newer version reads it", "5.0.0.1", oneTip, 1, true},
		{"none stored reads it", nullptr, oneTip, 1, true},
		{"a missing file stores nothing", nullptr, std::nullopt, 0, false},
		{"an empty object stores nothing", nullptr, QByteArray("{}"), 0, false},
		{"a non-array tipsContent is stored", nullptr, QByteArray(R"({"tipsContent":{"a":1}})"), 0, true},
	};
	for (const auto &row : table) {
		SCOPED_TRACE(row.name);
		ASSERT_TRUE(frame_test::freshGlobalConfig());
		manager()->resetForTesting();
		// All rows share one path, so without this the row for a missing file would read the tip
		// left by an earlier row.
		QFile::remove(file);
		if (row.stored)
			config_set_string(global(), "NewFunctionTipConfig", "DisplayVerison", row.stored);
		if (row.content) {
			ASSERT_TRUE(vto::test::writeFile(file, *row.content));
		}
		manager()->loadNewFunctionTips();
		EXPECT_EQ(manager()->entries().size(), row.entries);
		if (row.versionStored)
			EXPECT_EQ(storedVersion(), QStringLiteral("4.4.2.618"));
		else
			EXPECT_TRUE(storedVersion().isEmpty());
	}
	// What was stored reached the file on disk.
	ASSERT_TRUE(frame_test::freshGlobalConfig());
	ASSERT_TRUE(vto::test::writeFile(file, oneTip));
	manager()->loadNewFunctionTips();
	// This parses the file again into a separate config, so a value set only in the memory behind
	// global() does not pass.
	ConfigFile onDisk = frame_test::readGlobalConfigFile();
	EXPECT_STREQ(config_get_string(onDisk, "NewFunctionTipConfig", "DisplayVerison"), "4.4.2.618");
}

TEST_F(GuideTipsTest, EntriesAreKeyedBySourceTextSortedAndFiltered)
{
	// Five entries leave two. "a" and "A" are for the Mac only and are dropped whatever the case
	// of displayOS; "c" has an empty displayOS and stays. The second "b" replaces the first as a
	// whole: its unknown watchType gives -1, not the DockType of the entry before it.
	const QByteArray content = "{\"tipsContent\":[" + entry("b", "onlyWin", R"(,"watchType":"DockType")") + "," +
				   entry("a", "ONLYMAC") + "," + entry("c", "") + "," +
				   entry("b", "WinAndMac", R"(,"watchType":"Bogus","otherListenedWidgets":"x,,y")") +
				   "," + entry("A", "OnlyMac") + "]}";
	ASSERT_TRUE(vto::test::writeFile(file, content));
	manager()->loadNewFunctionTips();
	EXPECT_EQ(texts(), (QStringList{"b", "c"}));
	const GuideInfo later = manager()->entries().first();
	EXPECT_EQ(later.displayOS, QStringLiteral("WinAndMac")) << "the later entry replaces the earlier";
	EXPECT_EQ(later.watchType, -1);
	// Splitting "x,,y" keeps the empty middle name, so resolveWidgets has to cope with empty
	// names; the next case gives it one.
	EXPECT_EQ(later.otherListenedWidgets, (QStringList{"x", "", "y"}));
	EXPECT_EQ(GuideInfo::fromJson(QJsonObject{{"watchType", "DockType"}}).watchType, 2);
	EXPECT_EQ(GuideInfo::fromJson(QJsonObject{}).watchType, -1);
}

TEST_F(GuideTipsTest, WidgetNamesResolveByPathAndEmptyNamesFindNothing)
{
	QWidget top;
	top.setObjectName(QStringLiteral("guideTop"));
	auto *panel = new QWidget(&top);
	panel->setObjectName(QStringLiteral("guidePanel"));
	auto *button = new QWidget(panel);
	button->setObjectName(QStringLiteral("guideButton"));
	// This child has an empty object name, so a lookup that compared empty names would wrongly
	// match it.
	auto *unnamed = new QWidget(&top);
	Q_UNUSED(unnamed);
	top.show();

	GuideInfo info;
	// The doubled dot yields an empty path part, which must be passed over: the path still leads
	// from guideTop through guidePanel to guideButton.
	info.alignWidgetName = QStringLiteral("guideTop..guidePanel.guideButton");
	info.referenceWidgetName = QStringLiteral("guideTop");
	info.otherListenedWidgets = QStringList{QString(), QStringLiteral("guidePanel"), QStringLiteral("guideNone")};
	info.resolveWidgets();
	EXPECT_TRUE(info.resolved);
	EXPECT_EQ(info.alignWidget, button);
	EXPECT_EQ(info.referenceWidget, &top);
	// Three names give one widget: the empty one is skipped and guideNone matches nothing, and
	// neither leaves a null in the list.
	ASSERT_EQ(info.listenedWidgets.size(), 1);
	EXPECT_EQ(info.listenedWidgets.first(), panel);

	GuideInfo noReference;
	noReference.alignWidgetName = QStringLiteral("guideButton");
	noReference.referenceWidgetName = QStringLiteral("guideMissing");
	noReference.resolveWidgets();
	// Both the target and the reference must be found for `resolved`; one of them is not enough.
	EXPECT_FALSE(noReference.resolved);
	EXPECT_EQ(noReference.alignWidget, button) << "the target stays stored";

	GuideInfo empty;
	empty.resolveWidgets();
	EXPECT_FALSE(empty.resolved);
	EXPECT_EQ(empty.alignWidget, nullptr);
}

// What a widget of the frame was told of the mouse.
class MouseLog : public QWidget {
public:
	using QWidget::QWidget;
	int presses = 0;
	int releases = 0;

protected:
	// The base handler is not called, so the event stays accepted and is not passed on to the
	// parent frame.
	void mousePressEvent(QMouseEvent *) override { ++presses; }
	void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
};

TEST_F(GuideTipsTest, TheFramesFirstClickClosesAllHeldOnceWhileTheLaunchWizardShowsAndReachesItsWidget)
{
	config_set_bool(global(), "LauncherConfig", "DontShow", true);
	QWidget frame;
	frame.resize(200, 100);
	auto *inside = new MouseLog(&frame);
	inside->setGeometry(10, 10, 80, 80);
	vto_set_main_view(&frame);
	frame.show();
	const struct {
		const char *name;
		bool wizardShown;
		// Clock values in milliseconds at the two clicks. With the wizard shown, gaps of 600 and
		// 800 close the tips and one of 400 does not. In the last row 86'400'700 - 86'399'900 is
		// 800; a clock restarting at midnight would give a negative gap and hold the click.
		qint64 first;
		qint64 second;
		bool closedAtFirst;
		bool closedAtSecond;
	} table[] = {
		{"no wizard: the first click closes", false, 1000, 1100, true, true},
		{"wizard: held, then a late click closes", true, 1000, 1600, false, true},
		{"wizard: a quick second click is held too", true, 1000, 1400, false, false},
		// Wall clocks restart at midnight; the monotonic one goes on.
		{"wizard: across midnight", true, 86'399'900, 86'400'700, false, true},
	};
	for (const auto &row : table) {
		SCOPED_TRACE(row.name);
		manager()->resetForTesting();
		GuideInfo info;
		info.sourceText = QStringLiteral("tip");
		manager()->registerGuide(info);
		VTOLaunchWizardView *wizard = VTOLaunchWizardView::instance();
		wizard->setVisible(row.wizardShown);
		QSignalSpy shown(manager(), &GuideRegisterManager::allShowed);
		manager()->showAllTips();
		EXPECT_EQ(shown.count(), 1);
		// The frame is not watched at once after showAllTips, so a click sent without this wait
		// could come too early to count.
		ASSERT_TRUE(vto::test::waitUntil([&] { return manager()->clickArea() == &frame; }, 2s));
		EXPECT_EQ(frame.children().size(), 1) << "nothing is laid over the frame";
		inside->presses = inside->releases = 0;
		now = row.first;
		QTest::mouseClick(inside, Qt::LeftButton);
		EXPECT_EQ(manager()->entries().isEmpty(), row.closedAtFirst);
		now = row.second;
		QTest::mouseClick(inside, Qt::LeftButton);
		EXPECT_EQ(manager()->entries().isEmpty(), row.closedAtSecond);
		EXPECT_EQ(manager()->clickArea() == nullptr, row.closedAtSecond);
		// Every click reaches its widget, the one that closes them too.
		EXPECT_EQ(inside->presses, 2);
		EXPECT_EQ(inside->releases, 2);
		if (row.closedAtSecond) {
			// A click after the closing shows that nothing left behind swallows the mouse events.
			QTest::mouseClick(inside, Qt::LeftButton);
			EXPECT_EQ(inside->presses, 3);
			EXPECT_EQ(inside->releases, 3);
		}
		wizard->hide();
	}
	manager()->resetForTesting();
	// `frame` lives on this function's stack, so the global main view must stop pointing to it
	// before the function ends.
	vto_set_main_view(nullptr);
}

TEST_F(GuideTipsTest, NoTipsStillSignalsMakesNoMaskAndOpensTheWizard)
{
	QSignalSpy shown(manager(), &GuideRegisterManager::allShowed);
	manager()->showAllTips();
	EXPECT_EQ(shown.count(), 1);
	// This wait has to run out for the case to pass, so it takes its full 300 ms on each good run.
	EXPECT_FALSE(vto::test::waitUntil([] { return manager()->clickArea() != nullptr; }, 300ms));
	EXPECT_TRUE(vto::test::waitUntil(
		[] {
			// existing() is polled, not instance(), so that the check does not itself bring about
			// the wizard it looks for.
			VTOLaunchWizardView *wizard = VTOLaunchWizardView::existing();
			return wizard && wizard->isVisible();
		},
		5s));
}

// A 600 x 400 reference with a 20 x 20 target centred where asked.
class TipPlacement : public testing::Test {
protected:
	void SetUp() override
	{
		frame_test::frameApp();
		reference = std::make_unique<QWidget>();
		reference->setFixedSize(600, 400);
		reference->show();
		// A child counts as visible only when its window is, so the targets need a shown
		// reference.
		ASSERT_TRUE(vto::test::waitUntil([&] { return reference->isVisible(); }, 5s));
	}
	// Returns a QPointer because a tip can close and destroy itself. Callers delete tip.data(),
	// which does no harm once the pointer has gone null.
	QPointer<VTOGuideTipsFrame> tipAt(QWidget *target, int watchType = 1)
	{
		auto *tip = new VTOGuideTipsFrame(target);
		tip->setAlignWidget(target);
		tip->setReferenceWidget(reference.get());
		tip->setWatchType(watchType);
		tip->setText(QStringLiteral("New"));
		return tip;
	}
	// The reference owns the target, so targets from earlier table rows stay until the fixture
	// ends. A centre of (200, 100) gives a square starting at (190, 90).
	QWidget *targetAt(const QPoint &centre)
	{
		auto *target = new QWidget(reference.get());
		target->setGeometry(centre.x() - 10, centre.y() - 10, 20, 20);
		target->show();
		return target;
	}
	std::unique_ptr<QWidget> reference;
};

TEST_F(TipPlacement, DirectionsFollowTheTargetsRegion)
{
	// In the 600 x 400 reference the first four centres lie on either side of x = 300 and y = 200.
	// Targets in the upper half get angle 0, those in the lower half 180. The last, 40 px from the
	// right edge, belongs to the strip, which has a direction of its own.
	const struct {
		const char *name;
		QPoint centre;
		int direction;
		int angle;
	} table[] = {
		{"top-left", {200, 100}, 3, 0},     {"bottom-left", {200, 300}, 4, 180},
		{"top-right", {400, 60}, 5, 0},     {"bottom-right", {400, 330}, 6, 180},
		{"right strip", {560, 200}, 2, 90},
	};
	for (const auto &row : table) {
		SCOPED_TRACE(row.name);
		QPointer<VTOGuideTipsFrame> tip = tipAt(targetAt(row.centre));
		EXPECT_EQ(tip->calcDirection(), row.direction);
		EXPECT_EQ(tip->getAngle(), row.angle);
		delete tip.data();
	}
}

TEST_F(TipPlacement, ALeftDockTargetGetsItsTipOnTheRight)
{
	auto *dock = new QDockWidget(reference.get());
	dock->setGeometry(40, 40, 20, 20);
	dock->show();
	QPointer<VTOGuideTipsFrame> tip = tipAt(dock, VTOGuideTipsFrame::DockType);
	// Direction 1 with -90 degrees mirrors the right strip's direction 2 with 90.
	EXPECT_EQ(tip->calcDirection(), 1);
	EXPECT_EQ(tip->getAngle(), -90);
	EXPECT_TRUE(tip->getNearEdge());
	delete tip.data();
}

TEST_F(TipPlacement, TheTipGrowsWithItsTextAndTheTriangle)
{
	QWidget *target = targetAt({200, 100});
	QPointer<VTOGuideTipsFrame> tip = tipAt(target);
	// Three lines at the label's font: enough words to wrap twice in 221 px.
	QString text;
	auto *label = tip->findChild<QLabel *>(QStringLiteral("TextLabel"));
	const QFontMetrics metrics(label->font());
	// The exact height expected below depends on measuring as the tip does, so this width and
	// these flags must change along with the tip's own.
	const auto height = [&](const QString &t) {
		return metrics
			.boundingRect(QRect(0, 0, 221, 1024),
				      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextIncludeTrailingSpaces,
				      t)
			.height();
	};
	while (height(text) < 3 * metrics.lineSpacing())
		text += QStringLiteral("word ");
	tip->setText(text);
	// The direction is set by hand, so the result does not depend on where the target lies. The
	// layout is then updated before the size is computed from it.
	tip->setDirection(3);
	tip->updateLayout();
	tip->adjustTipSize();
	const int th = height(text);
	const int triangle = tip->findChild<QFrame *>(QStringLiteral("TrianleFrame"))->height();
	// (th + 19) / 20 is th / 20 rounded up: for th = 51 it is 3, so the tip is 51 + 23 + 3 plus
	// the triangle.
	EXPECT_EQ(tip->height(), th + 23 + (th + 19) / 20 + triangle);
	delete tip.data();
}

TEST_F(TipPlacement, ATargetScrolledOutClosesItsTip)
{
	auto *area = new QScrollArea(reference.get());
	area->setGeometry(0, 0, 300, 200);
	auto *inner = new QWidget;
	inner->resize(280, 1200);
	auto *target = new QWidget(inner);
	target->setGeometry(10, 900, 20, 20);
	area->setWidget(inner);
	area->show();
	QPointer<VTOGuideTipsFrame> tip = tipAt(target);
	EXPECT_FALSE(VTOGuideTipsFrame::isVisibleInScrollArea(target));
	// The target does not really change size; the made-up event only prompts the tip to look at
	// its target again. At y = 900 in an area 200 px high, the target is out of view.
	QResizeEvent resize(QSize(20, 20), QSize(10, 10));
	QCoreApplication::sendEvent(target, &resize);
	EXPECT_TRUE(vto::test::waitUntil([&] { return tip.isNull(); }, 2s));

	area->ensureWidgetVisible(target);
	EXPECT_TRUE(VTOGuideTipsFrame::isVisibleInScrollArea(target));
}

// The tests' X server has no compositing manager, as a bare X desktop: a
// clear pixel of a see-through window shows black there unless the window
// leaves it out.
TEST_F(TipPlacement, OnABareXServerTheTipsClearPixelsShowWhatLiesBelow)
{
	ASSERT_FALSE(vto_desktop_composites());
	const QColor below(32, 192, 64);
	reference->setObjectName(QStringLiteral("reference"));
	reference->setAttribute(Qt::WA_StyledBackground);
	// The selector limits the colour to the reference; a rule without one would also colour its
	// children, the target among them.
	reference->setStyleSheet(QStringLiteral("#reference { background-color: rgb(32, 192, 64); }"));
	// On the right strip the triangle points right, beside a clear strip.
	QPointer<VTOGuideTipsFrame> tip = tipAt(targetAt({560, 200}));
	tip->showTip();
	ASSERT_TRUE(vto::test::waitUntil([&] { return tip && tip->isVisible(); }, 5s));

	// A clear and a painted pixel of the tip's own picture, both over the reference.
	const QImage painted = tip->grab().toImage().scaled(tip->size());
	const QRect over = QRect(reference->mapToGlobal(QPoint(0, 0)), reference->size());
	std::optional<QPoint> clear, opaque;
	// Finds the first fully clear and the first fully opaque pixel that lie over the reference.
	// Half-transparent edge pixels are passed over, as their colour on screen would prove neither
	// case. The picture was scaled to the tip's size, so x and y are widget coordinates too.
	for (int y = 0; y < painted.height(); ++y)
		for (int x = 0; x < painted.width(); ++x) {
			const QPoint global = tip->mapToGlobal(QPoint(x, y));
			if (!over.contains(global))
				continue;
			const int alpha = painted.pixelColor(x, y).alpha();
			if (alpha == 0 && !clear)
				clear = global;
			if (alpha == 255 && !opaque)
				opaque = global;
		}
	ASSERT_TRUE(clear && opaque) << "the tip has clear and painted pixels over the reference";

	const auto screenAt = [](const QPoint &global) {
		// Window 0 is the whole screen, so this reads what is really displayed there, including
		// windows below the tip.
		QScreen *screen = QGuiApplication::primaryScreen();
		return screen->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixelColor(0, 0);
	};
	QColor seen;
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			QGuiApplication::sync();
			seen = screenAt(*clear);
			return seen == below;
		},
		5s))
		<< "a clear pixel of the tip shows " << seen.name().toStdString();
	EXPECT_NE(screenAt(*opaque), below) << "the tip's painted pixels cover the reference";

	// A tip that grows keeps no mask of its old size, which would cut it.
	const int before = tip->mask().boundingRect().width();
	// The mask must follow the new width; the 10 px between 40 and 30 leave some slack. A stale
	// mask would stay at `before`.
	tip->resize(tip->width() + 40, tip->height());
	EXPECT_TRUE(vto::test::waitUntil([&] { return tip->mask().boundingRect().width() > before + 30; }, 2s))
		<< "mask " << tip->mask().boundingRect().width() << " px wide, tip " << tip->width();
	delete tip.data();
}

} // namespace
} // namespace guide_tips_test
