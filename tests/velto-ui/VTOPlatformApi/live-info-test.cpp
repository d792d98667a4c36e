// The live-information dialogs' base and launcher on the real platform core
// and channel store: the step texts while going live, the loading overlay,
// closing when the channel goes, no Alt+F4, the dual-output badge, the
// scheduled-live notice, the launcher table and the store's edit action,
// and the channel helpers for tokens and errors.

#include "live-fixture.hpp"

#include "../journal-records.hpp"
#include "../shipped-texts.hpp"

#include "VTOPlatformApi/VTOScheLiveNotice.h"
#include "VTOPlatformApi/common/VTOLiveInfoBase.h"
#include "VTOPlatformApi/common/VTOLiveInfoDualWidget.h"
#include "VTOPlatformApi/common/VTOLiveInfoLauncher.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"

#include <libwidgetkit/VTOKeyState.h>
#include <libwidgetkit/VTOStyle.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

namespace live_test {
namespace {

// A service dialog as the services build theirs: a form with an OK button
// whose text the form gives, the step title applied once.
class StepDialog : public VTOLiveInfoBase {
public:
	// The form is laid out top to bottom: the area takes the spare height, then come the
	// resolution link, OK and Cancel. The base supplies content() and the link's row.
	StepDialog(VTOPlatformBase *platform, QWidget *parent) : VTOLiveInfoBase(platform, parent)
	{
		// Counts constructions, not dialogs shown, so a test can tell that a dialog was never even
		// built.
		++built();
		setWindowTitle(QStringLiteral("Live information"));
		auto *layout = new QVBoxLayout(content());
		area = new QWidget(content());
		area->setObjectName(QStringLiteral("area"));
		layout->addWidget(area, 1);
		layout->addWidget(createResolutionButtonsFrame());
		ok = new QPushButton(QStringLiteral("OK"), content());
		cancel = new QPushButton(QStringLiteral("Cancel"), content());
		layout->addWidget(ok);
		layout->addWidget(cancel);
		connect(ok, &QPushButton::clicked, this, &QDialog::accept);
		connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
		// Runs last because it works on what is already there: while going live it replaces the
		// button's text and appends the counter to the window title. Called before both were set,
		// its result would be overwritten.
		updateStepTitle(ok);
	}
	// Returned by reference so that a test can reset it as well as read it. The static outlives
	// each fixture object, which is why SetUp puts it back to 0.
	static int &built()
	{
		static int count = 0;
		return count;
	}
	// The link reaches the subclass's guide, not the studio's.
	void showResolutionGuide() override { ++guides; }
	int guides = 0;
	QWidget *area = nullptr;
	QPushButton *ok = nullptr;
	QPushButton *cancel = nullptr;
};

// A dialog that takes the channel record as well.
class RecordDialog : public VTOLiveInfoBase {
public:
	RecordDialog(VTOPlatformBase *platform, const QVariantMap &record, QWidget *parent)
		: VTOLiveInfoBase(platform, parent)
	{
		// The copy goes into a static because the dialog is gone by the time the launcher returns
		// and the test looks at the record.
		seen() = record;
		// The zero timer fires once exec() runs its event loop, so the dialog closes by itself. 7
		// differs from Rejected (0) and Accepted (1), which shows that the launcher passes the
		// dialog's own result through.
		QTimer::singleShot(0, this, [this] { done(7); });
	}
	static QVariantMap &seen()
	{
		static QVariantMap record;
		return record;
	}
};

struct Step {
	std::string text;
	std::string title;
	bool prepareLive;
	// Lets EXPECT_EQ compare whole vectors of steps, so the order and the number of dialogs are
	// checked together with their texts.
	bool operator==(const Step &other) const
	{
		return text == other.text && title == other.title && prepareLive == other.prepareLive;
	}
};
// Used by gtest to print a step when a comparison fails; prepareLive appears as 1 or 0.
std::ostream &operator<<(std::ostream &out, const Step &step)
{
	return out << "{" << step.text << ", " << step.title << ", " << step.prepareLive << "}";
}

// A fake whose prepare builds its dialog as the services do and notes what
// the OK button and the title show.
class StepPlatform : public FakePlatform {
public:
	StepPlatform(int type, const std::map<std::string, Script> *scripts, std::vector<Step> *steps)
		: FakePlatform(type, scripts), steps(steps)
	{
	}
	void onPrepareLive(bool value) override
	{
		// Type 0 builds no dialog and leaves no step. The address channel of the numbering test
		// takes this way.
		if (getServiceType() != 0) {
			// The dialog is built but never run: its constructor has already applied the step
			// texts, so they can be read at once without an event loop.
			StepDialog dialog(this, nullptr);
			steps->push_back({dialog.ok->text().toStdString(), dialog.windowTitle().toStdString(),
					  dialog.ok->property("prepareLive").toBool()});
		}
		// Answers the prepare request as scripted. It comes after the step is noted, so the step
		// is recorded even when this platform refuses and the live ends.
		FakePlatform::onPrepareLive(value);
	}
	std::vector<Step> *steps;
};

// A handler whose live-information hook notes the channels it was asked for.
class HookHandler : public ChannelDataBaseHandler {
public:
	// The handler does not own the list behind asked, so the list must live for as long as the
	// hook can be called. The optional callback stands in for what a user would edit in the
	// dialog.
	HookHandler(QString name, QStringList *asked, std::function<void(const QString &)> then = {})
		: name(std::move(name)), asked(asked), then(std::move(then))
	{
	}
	QString getPlatformName() const override { return name; }
	void showLiveInfo(const QString &uuid) override
	{
		*asked << uuid;
		// Calling an empty std::function throws, and most handlers here are made without a
		// callback.
		if (then)
			then(uuid);
	}
	QString name;
	QStringList *asked;
	std::function<void(const QString &)> then;
};

// A picture of the window in the studio's own colours, for a look by eye.
void saveShot(QWidget *window, const QString &path)
{
	// The style sheet belongs to the whole application. It is put back after the grab so that
	// taking pictures does not change the sizes and fonts that later checks measure.
	const QString before = qApp->styleSheet();
	vto_add_global_css({QStringLiteral("VTOApp")});
	window->grab().save(path);
	qApp->setStyleSheet(before);
}

class LiveInfoTest : public LiveTest {
protected:
	void SetUp() override
	{
		// A failed ASSERT in the base only leaves the base's SetUp, so the failure has to be asked
		// for before going on with a store that may not exist.
		LiveTest::SetUp();
		if (HasFatalFailure())
			return;
		ASSERT_FALSE(texts.isEmpty());
		QCoreApplication::installTranslator(&texts);
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		StepDialog::built() = 0;
		// The key state is shared by the whole process. It is reset on both sides of a test so
		// that a held Alt+F4 cannot block the closing of another test's dialogs.
		vto_reset_key_state();
	}
	void TearDown() override
	{
		QCoreApplication::removeTranslator(&texts);
		vto_reset_key_state();
		// The store is null if the base's SetUp stopped early. Handlers go before the base tears
		// down, because they point at lists local to the finished test body.
		if (store)
			store->resetHandlers();
		LiveTest::TearDown();
	}
	void useStepPlatforms()
	{
		api->setPlatformFactory([this](int type) -> VTOPlatformBase * {
			// Null stands for a service whose platform cannot be built; the other types get a
			// platform that notes its dialog's step in this fixture.
			if (type == 4 || type == 9)
				return nullptr;
			return new StepPlatform(type, &scripts, &steps);
		});
	}
	// Fits only a live that ends by itself, so the caller must first script one of its platforms
	// to refuse. Otherwise the wait runs out after 10 seconds.
	void goLiveUntilItEnds()
	{
		// The count is compared with its value before the start, so the helper works for a second
		// live in the same test.
		const int ended = liveEndedCount;
		emit store->sigTrySetBroadcastState(LiveGo);
		ASSERT_TRUE(vto::test::waitUntil([&] { return liveEndedCount > ended; }, 10s));
		ASSERT_TRUE(settle());
	}
	// The name serves both as the channel's title and as the platform name by which the launcher
	// and the store's handlers are looked up.
	static QVariantMap serviceRecord(const QString &uuid, const QString &name)
	{
		return {{g_channelUUID, uuid},
			{g_data_type, ChannelType},
			{QStringLiteral("channel_name"), name},
			{QStringLiteral("fix_platform_name"), name}};
	}

	// Serves twice: as the translator the widgets read from, and as the table the expectations are
	// taken from.
	vto::test::ShippedTexts texts;
	std::vector<Step> steps;
};

TEST_F(LiveInfoTest, GoingLiveNumbersTheServiceDialogsAndRecountsForTheNextLive)
{
	// The expected text comes from the shipped table, and the next check pins it, so a missing
	// entry cannot pass as two equal empty strings.
	const std::string live = texts.texts.value("Live.Check.GoLive").toStdString();
	ASSERT_EQ(live, "Go Live");
	useStepPlatforms();
	addChannel("{a}", "First", 1, 0, "Twitch");
	addChannel("{r}", "Address", 2);
	addChannel("{b}", "Second", 3, 0, "Facebook");
	addChannel("{c}", "Third", 4, 0, "GAVO");
	// The last service refuses, so that the live ends after the dialogs.
	scripts["Third"].prepare = false;
	goLiveUntilItEnds();
	// Four channels give three steps: the address channel at order 2 is neither shown nor counted,
	// so orders 1, 3 and 4 become 1/3, 2/3 and 3/3. Only the last button offers to go live; the
	// earlier ones say Next.
	EXPECT_EQ(steps, (std::vector<Step>{{"Next", "Live information(1/3)", true},
					    {"Next", "Live information(2/3)", true},
					    {live, "Live information(3/3)", true}}));

	// One service beside the address channel: no counter.
	steps.clear();
	// With the second and third service out, "First" and the address channel remain. The total
	// must be counted anew: one service, hence the plain title and the go-live text at once.
	api->onInactive("{b}");
	api->onInactive("{c}");
	// "Third" ended the previous live and is no longer part of this one, so the refusal moves to
	// "First".
	scripts["First"].prepare = false;
	ASSERT_TRUE(settle());
	goLiveUntilItEnds();
	EXPECT_EQ(steps, (std::vector<Step>{{live, "Live information", true}}));
}

TEST_F(LiveInfoTest, AtRestTheOkButtonAndTheTitleStayAsTheFormSetThem)
{
	addChannel("{a}", "First", 1, 0, "Twitch");
	// The status decides whether updateStepTitle changes anything, so the test first makes sure
	// that no live is under way.
	ASSERT_EQ(api->getLiveStatus(), VTOPlatformApi::Normal);
	StepDialog dialog(api->getExistedPlatformById("{a}"), nullptr);
	EXPECT_FALSE(dialog.ok->property("prepareLive").toBool());
	EXPECT_EQ(dialog.ok->text(), "OK");
	EXPECT_EQ(dialog.windowTitle(), "Live information");
	EXPECT_EQ(dialog.channelUUID(), "{a}");
	EXPECT_EQ(dialog.size(), QSize(720, 710));
	auto *link = dialog.findChild<QAbstractButton *>("ToResolutionBtn");
	ASSERT_NE(link, nullptr);
	EXPECT_EQ(link->text(), texts.texts.value("ResolutionGuide.MainTitle"));
}

TEST_F(LiveInfoTest, OneLoadingOverlayFollowsTheCoveredWidgetAndGoesWithoutIt)
{
	// A dialog without a platform is a supported case; the overlay needs only the widget it
	// covers.
	StepDialog dialog(nullptr, nullptr);
	dialog.show();
	QWidget *area = dialog.area;
	// Asked for twice on the same widget, the overlay must still exist once. A second one would
	// stay behind after a single hideLoading().
	dialog.showLoading(area);
	dialog.showLoading(area);
	const auto overlays = area->findChildren<QWidget *>("loadingBG");
	ASSERT_EQ(overlays.size(), 1);
	EXPECT_TRUE(dialog.isLoading());
	EXPECT_EQ(overlays[0]->geometry(), QRect(QPoint(0, 0), area->size()));
	auto *spinner = overlays[0]->findChild<QPushButton *>("loadingBtn");
	ASSERT_NE(spinner, nullptr);
	// The spinner steps through its frames.
	ASSERT_TRUE(vto::test::waitUntil([&] { return spinner->property("status").toInt() >= 2; }, 5s));

	// Taken out of the layout and freed of its minimum size, the area keeps the size given next;
	// the layout would otherwise set its own.
	area->setMinimumSize(0, 0);
	dialog.content()->layout()->removeWidget(area);
	area->resize(300, 120);
	// Checked without waiting: the overlay has to follow within the resize itself.
	EXPECT_EQ(overlays[0]->geometry(), QRect(0, 0, 300, 120));
	// Pictures are taken only when the variable names a folder; an ordinary run skips this.
	if (const QString shots = qEnvironmentVariable("VTO_SHOT_DIR"); !shots.isEmpty()) {
		area->resize(dialog.content()->width(), 560);
		saveShot(&dialog, QDir(shots).filePath("h63b-live-info-loading.png"));
	}

	dialog.hideLoading();
	EXPECT_FALSE(dialog.isLoading());
	// findChildren also finds children that merely wait for deleteLater, so an empty list means
	// the overlay has left the area by the time hideLoading() returns.
	EXPECT_TRUE(area->findChildren<QWidget *>("loadingBG").isEmpty());

	// The covered widget goes first: hiding later is harmless.
	auto *doomed = new QWidget(dialog.content());
	dialog.showLoading(doomed);
	// The overlay is a child of the covered widget and dies with it. The dialog must notice this,
	// or hideLoading() would work on a dangling pointer.
	delete doomed;
	dialog.hideLoading();
	EXPECT_FALSE(dialog.isLoading());
	EXPECT_EQ(dialog.loadingBackground(), nullptr);
}

TEST_F(LiveInfoTest, RemovingTheChannelClosesItsModalChildThenTheDialog)
{
	addChannel("{a}", "First", 1, 0, "Twitch");
	addChannel("{b}", "Second", 2, 0, "Facebook");
	StepDialog dialog(api->getExistedPlatformById("{a}"), nullptr);
	QStringList order;
	QStringList removed;
	bool childOpenAfterOther = false;
	// Starts at -1 because Rejected is 0: a child that never ran cannot be taken for one that was
	// closed.
	int childResult = -1;
	// Context of the connection below. Declared after the list, it is destroyed first, so the
	// connection is gone before the list it writes to.
	QObject marker;
	// Connected after the dialog: heard once the dialog has had its turn.
	QObject::connect(
		store, &VTOChannelDataAPI::channelRemoved, &marker,
		[&removed](const QString &uuid, const QVariantMap &) { removed << uuid; }, Qt::QueuedConnection);
	QObject::connect(&dialog, &QDialog::finished, [&order] { order << "dialog"; });
	// Each timer fires inside the exec() started after it: this one in the dialog's loop, the
	// inner one in the child's. The channel is thus removed while both modal loops are running,
	// one nested in the other.
	QTimer::singleShot(0, &dialog, [&] {
		VTODialogView child(&dialog);
		QObject::connect(&child, &QDialog::finished, [&order] { order << "child"; });
		QTimer::singleShot(0, &child, [&] {
			store->removeChannelInfo("{b}", true, false);
			// The removal is delivered through the event queue, so the windows are looked at only
			// after the notice for {b} has come through.
			ASSERT_TRUE(vto::test::waitUntil([&] { return removed.contains("{b}"); }, 5s));
			childOpenAfterOther = child.isVisible() && dialog.isVisible();
			// Nothing is waited for here: both exec() calls return only if this removal closes
			// their windows.
			store->removeChannelInfo("{a}", true, false);
		});
		childResult = child.exec();
	});
	const int result = dialog.exec();
	EXPECT_TRUE(childOpenAfterOther) << "another channel's removal closes nothing";
	EXPECT_EQ(childResult, QDialog::Rejected);
	EXPECT_EQ(result, QDialog::Rejected);
	// The child has to finish first, since the dialog's exec() cannot return while the child's
	// loop still runs on top of it.
	EXPECT_EQ(order, QStringList({"child", "dialog"}));
}

TEST_F(LiveInfoTest, AltF4IsIgnoredWhileTheDialogsOwnButtonsStillClose)
{
	StepDialog dialog(nullptr, nullptr);
	dialog.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
	// Pressed without a release, so the combination counts as held for the checks that follow.
	QTest::keyPress(&dialog, Qt::Key_F4, Qt::AltModifier);
	EXPECT_FALSE(dialog.close());
	EXPECT_TRUE(dialog.isVisible()) << "Alt+F4 held";
	// Cancel is wired to reject(), and this way out has to stay open while a plain close request
	// is refused.
	dialog.cancel->click();
	EXPECT_FALSE(dialog.isVisible()) << "Cancel closes, Alt+F4 held or not";
	// The release has to be registered before the second half, or its close request would be
	// refused as well.
	QTest::keyRelease(&dialog, Qt::Key_F4, Qt::AltModifier);

	// With the keys up a close request closes.
	dialog.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
	EXPECT_TRUE(dialog.close());
	EXPECT_FALSE(dialog.isVisible());
}

// The press opens a window that takes the release: the link does not stay
// down, and the press counts as a click once the left button is up.
TEST_F(LiveInfoTest, TheResolutionLinkComesUpWhenItsReleaseWentElsewhere)
{
	StepDialog dialog(nullptr, nullptr);
	dialog.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
	auto *link = dialog.findChild<QAbstractButton *>("ToResolutionBtn");
	ASSERT_NE(link, nullptr);
	QWidget other;
	// Placed 20 pixels to the right of the dialog, so the two windows do not overlap.
	other.setGeometry(dialog.geometry().right() + 20, dialog.y(), 100, 100);
	other.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
	std::vector<bool> clicks;
	QObject::connect(link, &QAbstractButton::clicked, [&clicks](bool checked) { clicks.push_back(checked); });

	// The button takes the press and never sees the release, which goes to the other window. The
	// two button-state checks make sure that the application as a whole knows about both.
	QTest::mousePress(link, Qt::LeftButton);
	ASSERT_TRUE(link->isDown());
	ASSERT_TRUE(QGuiApplication::mouseButtons() & Qt::LeftButton);
	QTest::mouseRelease(&other, Qt::LeftButton);
	ASSERT_FALSE(QGuiApplication::mouseButtons() & Qt::LeftButton);
	// Without a release event the link must find out for itself that the button is up, so this
	// takes some turns of the event loop.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !link->isDown(); }, 5s));
	EXPECT_EQ(clicks, std::vector<bool>{false});
	EXPECT_EQ(dialog.guides, 1);

	// An ordinary click is one click, and the link never stays checked.
	clicks.clear();
	QTest::mouseClick(link, Qt::LeftButton);
	// One click, not two: the recovery used above must not count an ordinary release a second
	// time. The guide count therefore goes from 1 to 2.
	EXPECT_EQ(clicks.size(), 1u);
	EXPECT_EQ(dialog.guides, 2);
	EXPECT_FALSE(link->isDown());
	EXPECT_FALSE(link->isChecked());
}

TEST_F(LiveInfoTest, TheBadgeShowsTheSideOnlyInDualOutputAndOnlyForItsChannel)
{
	struct Case {
		bool dual;
		int side;
		const char *model; // after "h" was shown
		bool image;
	};
	// With dual output off, any side gives "no". With it on, 1 gives "h" and 2 gives "v". A side
	// of 5 keeps the "h" shown before but hides the picture.
	const Case cases[] = {
		{false, 0, "no", false}, {false, 1, "no", false}, {false, 2, "no", false}, {false, 5, "no", false},
		{true, 0, "no", false},  {true, 1, "h", true},    {true, 2, "v", true},    {true, 5, "h", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.dual << " side " << c.side);
		// Every case begins with dual output on and "h" shown, so that a change to "no" and a
		// value left as it was can be told apart.
		ASSERT_TRUE(vto_set_dual_output_on(true, 720, 1280));
		VTOLiveInfoDualWidget badge;
		badge.setText("Twitch")->setUUID("{a}");
		badge.setDualOutput(HorizontalOutput);
		ASSERT_EQ(badge.property("dualModel").toString(), "h");
		ASSERT_TRUE(vto_set_dual_output_on(c.dual, 720, 1280));
		emit store->sigSetChannelDualOutput("{a}", static_cast<ChannelDualOutput>(c.side));
		// Queued to the badge after the signal, this runs behind any update the signal queued
		// there. Waiting for it also covers the cases in which nothing changes, where there is no
		// new value to wait for.
		bool heard = false;
		QMetaObject::invokeMethod(
			&badge, [&heard] { heard = true; }, Qt::QueuedConnection);
		ASSERT_TRUE(vto::test::waitUntil([&] { return heard; }, 5s));
		EXPECT_EQ(badge.property("dualModel").toString(), c.model);
		auto *image = badge.findChild<QLabel *>("dualImageLabel");
		ASSERT_NE(image, nullptr);
		// The badge itself is never shown, so isVisible() would be false in every case;
		// isVisibleTo() tells whether the label would appear with it.
		EXPECT_EQ(image->isVisibleTo(&badge), c.image);
	}

	// Another channel's change leaves the badge alone.
	ASSERT_TRUE(vto_set_dual_output_on(true, 720, 1280));
	VTOLiveInfoDualWidget badge;
	badge.setUUID("{a}");
	EXPECT_EQ(badge.property("dualModel").toString(), "no");
	emit store->sigSetChannelDualOutput("{other}", VerticalOutput);
	emit store->sigSetChannelDualOutput("{a}", HorizontalOutput);
	ASSERT_TRUE(vto::test::waitUntil([&] { return badge.property("dualModel").toString() != "no"; }, 5s));
	bool heard = false;
	QMetaObject::invokeMethod(
		&badge, [&heard] { heard = true; }, Qt::QueuedConnection);
	ASSERT_TRUE(vto::test::waitUntil([&] { return heard; }, 5s));
	EXPECT_EQ(badge.property("dualModel").toString(), "h");
	EXPECT_EQ(badge.findChild<QLabel *>("dualTitleLabel")->text(), "");
}

TEST_F(LiveInfoTest, TheNoticeElidesALongTitleAgainAfterEachResize)
{
	const QString title = QStringLiteral("The weekly long-form review of every new release this month, live");
	VTOScheLiveNotice notice(nullptr, title, QStringLiteral("12/28 09:00 PM"), nullptr);
	notice.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice));
	auto *label = notice.findChild<QLabel *>("scheLiveTitleLabel");
	ASSERT_NE(label, nullptr);
	EXPECT_EQ(notice.windowTitle(), texts.texts.value("Alert.Title"));
	EXPECT_EQ(notice.findChild<QLabel *>("messageLabel")->text(),
		  texts.texts.value("Schedule.Live.Notice.Message"));
	EXPECT_EQ(notice.findChild<QLabel *>("scheLiveStartTimeLabel")->text(), "12/28 09:00 PM");
	EXPECT_EQ(notice.findChild<QPushButton *>("okButton")->text(), texts.texts.value("OK"));
	if (const QString shots = qEnvironmentVariable("VTO_SHOT_DIR"); !shots.isEmpty())
		saveShot(&notice, QDir(shots).filePath("h63b-sche-live-notice.png"));

	// The shown text is the title's start with an ellipsis, within the label.
	auto check = [&](int width) {
		label->resize(width, label->height());
		// The label is visible, so its text is already renewed when resize() returns.
		const QString shown = label->text();
		EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
		// The ellipsis is a single character, so chopping one leaves just the part taken from the
		// title.
		EXPECT_TRUE(title.startsWith(shown.chopped(1))) << shown.toStdString();
		EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), width);
		return shown.size();
	};
	// The widths go 120, 260, 90. Growing after shrinking shows that the text is cut from the full
	// title each time and not from what was last shown.
	const qsizetype narrow = check(120);
	const qsizetype wide = check(260);
	EXPECT_GT(wide, narrow);
	EXPECT_LT(check(90), narrow);

	// Wide enough, the whole title.
	label->resize(label->fontMetrics().horizontalAdvance(title) + 10, label->height());
	EXPECT_EQ(label->text(), title);

	// Queued first, the click arrives inside the loop of exec() and ends it.
	QTimer::singleShot(0, &notice, [&] { notice.findChild<QPushButton *>("okButton")->click(); });
	EXPECT_EQ(notice.exec(), QDialog::Accepted);
}

TEST_F(LiveInfoTest, TheLauncherMatchesNamesExactlyAndElseFallsBackToTheHandler)
{
	QStringList asked;
	store->registerHandler(new HookHandler(QStringLiteral("YouTube"), &asked));
	store->registerHandler(new HookHandler(QStringLiteral("Zap TV"), &asked));
	struct Case {
		const char *name; // null: no name in the record
		bool hook;
	};
	// "youtube" and "YOUTUBE" miss the launcher's exact names but reach the "YouTube" handler,
	// whose lookup ignores case. "twitch" misses as well and has no handler, so nothing is called.
	const Case cases[] = {
		{"youtube", true}, {"YOUTUBE", true},     {"twitch", false}, {"K MOVA", false},
		{"Zap TV", true},  {"Nowhere TV", false}, {"", false},       {nullptr, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name ? c.name : "(none)");
		asked.clear();
		const QString uuid = QStringLiteral("{x-%1}").arg(c.name ? c.name : "none");
		QVariantMap record{{g_channelUUID, uuid}, {g_data_type, ChannelType}};
		// A missing name and an empty one are separate cases: for null the key is left out of the
		// record.
		if (c.name)
			record.insert("fix_platform_name", c.name);
		// The result is 0 whether a handler was called or not; only the list tells the two apart.
		EXPECT_EQ(execLiveInfoDialog(record, nullptr), 0);
		EXPECT_EQ(asked, c.hook ? QStringList{uuid} : QStringList{});
		EXPECT_EQ(api->getExistedPlatformById(uuid), nullptr) << "no platform for a dialog not shown";
	}
	EXPECT_EQ(StepDialog::built(), 0);
}

TEST_F(LiveInfoTest, ARowRunsItsDialogOnlyWhenThePlatformCanBeBuilt)
{
	// Twitter's platform cannot be built here: no dialog, 0.
	EXPECT_EQ(execLiveInfoDialogOfRow<StepDialog>("{t}", serviceRecord("{t}", "Twitter"), nullptr), 0);
	// The platform is tried first, so a failure there leaves no dialog constructed.
	EXPECT_EQ(StepDialog::built(), 0);

	// Turns null when the dialog is destroyed, which is how the test sees afterwards that the
	// dialog did not outlive the call.
	QPointer<StepDialog> shown;
	QTimer::singleShot(0, [&shown] {
		shown = dynamic_cast<StepDialog *>(QApplication::activeModalWidget());
		if (shown)
			shown->ok->click();
	});
	EXPECT_EQ(execLiveInfoDialogOfRow<StepDialog>("{a}", serviceRecord("{a}", "Twitch"), nullptr), 1);
	EXPECT_EQ(StepDialog::built(), 1);
	EXPECT_TRUE(shown.isNull()) << "lived on the launcher's stack";
	// Unlike the dialog, the platform made for it stays registered after the launcher returns.
	VTOPlatformBase *platform = api->getExistedPlatformById("{a}");
	ASSERT_NE(platform, nullptr);
	EXPECT_EQ(platform->getServiceType(), 1);

	// A dialog taking the record gets the platform's synced copy.
	addChannel("{b}", "Second", 2, 0, "Facebook");
	store->setChannelInfoValue("{b}", g_displayLine1, QStringLiteral("stored"));
	// The platform keeps its own copy of the record, so the stored line must have reached it
	// before the dialog is given that copy.
	ASSERT_TRUE(settle());
	EXPECT_EQ(execLiveInfoDialogOfPlatform<RecordDialog>(api->getExistedPlatformById("{b}"), nullptr), 7);
	EXPECT_EQ(RecordDialog::seen().value(g_displayLine1).toString(), "stored");
	EXPECT_EQ(execLiveInfoDialogOfPlatform<RecordDialog>(nullptr, nullptr), 0);
}

TEST_F(LiveInfoTest, EditingLiveInformationTellsTheChannelChangedOnlyWhenItDid)
{
	addChannel("{z}", "Zap", 1, 0, "Custom RTMP");
	// The channel is created as an address channel and then renamed, so that its platform name
	// leads to the handler registered below.
	store->setChannelInfoValue("{z}", "fix_platform_name", QStringLiteral("Zap TV"));
	ASSERT_TRUE(settle());
	QStringList asked;
	bool change = false;
	store->registerHandler(new HookHandler(QStringLiteral("Zap TV"), &asked, [this, &change](const QString &uuid) {
		if (change)
			store->setChannelInfoValue(uuid, g_displayLine1, QStringLiteral("edited"));
	}));
	QStringList modified;
	QObject context;
	// A direct connection fills the list while the signal is being emitted, so it can be checked
	// as soon as the call returns.
	QObject::connect(
		store, &VTOChannelDataAPI::channelModified, &context,
		[&modified](const QString &uuid) { modified << uuid; }, Qt::DirectConnection);

	showChannelLiveInfo("{z}");
	EXPECT_EQ(asked, QStringList{"{z}"});
	EXPECT_TRUE(modified.isEmpty());

	change = true;
	showChannelLiveInfo("{z}");
	EXPECT_EQ(asked, QStringList({"{z}", "{z}"}));
	// A single entry covers both calls: the first changed nothing and stayed silent, the second
	// changed the record and was told once.
	EXPECT_EQ(modified, QStringList{"{z}"});
	EXPECT_EQ(store->getChannelInfo("{z}").value(g_displayLine1).toString(), "edited");

	// No record, no dialog.
	showChannelLiveInfo("{gone}");
	EXPECT_EQ(asked.size(), 2);
}

TEST_F(LiveInfoTest, ATokenIsValidWhileMoreThanThreeMinutesOfItsLifeAreLeft)
{
	const QDateTime now = QDateTime::currentDateTime();
	struct Case {
		const char *uuid;
		QVariant created;
		QVariant expires; // invalid: not in the record
		bool valid;
	};
	// 3420 seconds less 100 used leaves 3320, above the 180 needed; 270 less 100 leaves 170, too
	// few. Without an expiry a default life applies, long enough at an age of 100 seconds and too
	// short at 3500. A creation time that is absent or unreadable makes the token invalid.
	const Case cases[] = {
		{"{fresh}", now.addSecs(-100), 3420, true},
		{"{short}", now.addSecs(-100), 270, false},
		{"{default}", now.addSecs(-100), QVariant(), true},
		{"{default-old}", now.addSecs(-3500), QVariant(), false},
		{"{text-time}", now.addSecs(-100).toString(Qt::ISODate), 3420, true},
		{"{no-time}", QVariant(), 3420, false},
		{"{bad-time}", QStringLiteral("yesterday"), 3420, false},
	};
	for (const Case &c : cases) {
		QVariantMap record = serviceRecord(c.uuid, "Twitch");
		record.remove(g_createTime);
		if (c.created.isValid())
			record.insert(g_createTime, c.created);
		if (c.expires.isValid())
			record.insert(g_expires_in, c.expires);
		store->addChannelInfo(record, false);
	}
	ASSERT_TRUE(settle());
	for (const Case &c : cases) {
		SCOPED_TRACE(c.uuid);
		// The store may stamp a record of its own: write the case's time last.
		if (!c.created.isValid()) {
			QVariantMap stored = store->getChannelInfo(c.uuid);
			stored.remove(g_createTime);
			// Writing back the whole record without the key is what takes the time out; setting a
			// single value could only replace it.
			store->setChannelInfo(stored, false, false);
		} else {
			store->setChannelInfoValue(c.uuid, g_createTime, c.created);
		}
		EXPECT_EQ(isTokenValid(c.uuid), c.valid);
	}
	EXPECT_FALSE(isTokenValid("{unknown}"));
}

TEST_F(LiveInfoTest, AnErrorMapCarriesTheResultItsMessageAndTheChannel)
{
	VTOErrorHandler::RetData result;
	result.alertMsg = QStringLiteral("The broadcast could not be created.");
	result.resultCode = 28010;
	const QVariantMap map = createErrorMap(QStringLiteral("YouTube"), result);
	EXPECT_EQ(map.value(g_errorString).toString(), result.alertMsg);
	EXPECT_EQ(map.value("channel_name").toString(), "YouTube");
	// The whole result travels inside the map as one value, so a receiver gets the code back along
	// with the text.
	const auto kept = map.value(g_errorRetdata).value<VTOErrorHandler::RetData>();
	EXPECT_EQ(kept.alertMsg, result.alertMsg);
	EXPECT_EQ(kept.resultCode, 28010);
}

} // namespace
} // namespace live_test
