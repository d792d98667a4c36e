// The guide's rows and its dialog on the engine with a real profile:
// selection texts, badges, descriptions and links of the rows; opening,
// applying, closing, busy outputs while streaming to a local nginx, the
// RTMP editor's link and the analytics record.

#include "guide-fixture.hpp"

#include "GuideTips/ResolutionTips/B2BResolutionGuideItem.h"
#include "GuideTips/ResolutionTips/ResolutionGuideItem.h"
#include "GuideTips/ResolutionTips/ResolutionGuidePage.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOPlatformTorvuShoppingLIVE.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/ComplexHeaderIcon.h"
#include "channels/ChannelsDataApi/VTORtmpChannelView.h"
#include "common/VTOWebPageOpener.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "locale.hpp"
#include "main/VTOOutputHandler.h"

#include <harness/rtmp-server.h>
#include <harness/test-env.h>

#include <host-api/analog.h>
#include <host-api/host-api.h>
#include <libobs-vto/vertical-canvas.h>
#include <libobs-vto/vto-obs.h>
#include <libwidgetkit/ChannelDefines.h>

#include <obs.hpp>

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;
using namespace channel_data;

namespace guide_test {
namespace {

// Stands in for the front end's analytics receiver: DialogTest registers it in SetUp, and the
// cases read records to see what an apply reported. The type is stored as an int, so comparisons
// cast the enum.
class Analytics : public vto_frontend_general_callbacks {
public:
	void vto_send_analog(AnalogType type, const QVariantMap &fields) override { records.append({type, fields}); }
	QList<QPair<int, QVariantMap>> records;
};

// Finds the button by object name, which the platform rows and the preset rows share, so one
// helper serves both. The row must not be null, and the result is null when no child has that
// name.
QPushButton *apply_button(QWidget *row)
{
	return row->findChild<QPushButton *>("ResolutionApplyBtn");
}

// Matches the untranslated channel_name kept in the row's item info, not the text on screen, and
// returns the first match. A name the page does not list gives null, so pass a listed one before
// handing the result to apply_button.
ResolutionGuideItem *row_named(QWidget *page, const QString &name)
{
	for (ResolutionGuideItem *row : page->findChildren<ResolutionGuideItem *>())
		if (row->itemInfo().value("channel_name").toString() == name)
			return row;
	return nullptr;
}

// The marker text keeps a row without a label apart from a row whose label is empty; both would
// otherwise read as an empty string.
QString block_text(QWidget *row)
{
	auto *label = row->findChild<QLabel *>("blockLabel");
	return label ? label->text() : QString("<none>");
}

class RowsTest : public GuideTest {};

// Follows one entry from setItemInfo to the labels, the badge and the signal, with the data type
// as the one thing that varies.
TEST_F(RowsTest, ADestinationRowShowsItsResolutionAndReportsItsChoice)
{
	// Type 1 and a missing type both leave the icon without a badge. Type 3 puts the small default
	// picture over it at 18 by 18.
	const struct {
		const char *what;
		QVariantMap entry;
		bool badge;
	} cases[] = {
		{"service",
		 {{"channel_name", "Twitch"}, {"data_type", "1"}, {"PreferResolution", "1920x1080 /30FPS"}},
		 false},
		{"no type", {{"channel_name", "Twitch"}, {"PreferResolution", "1920x1080 /30FPS"}}, false},
		{"RTMP type",
		 {{"channel_name", "Twitch"}, {"data_type", "3"}, {"PreferResolution", "1920x1080 /30FPS"}},
		 true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ResolutionGuideItem row;
		row.setItemInfo(c.entry);
		EXPECT_EQ(row.findChild<QLabel *>("ResolutionLabel")->text(), "1920x1080 /30FPS");
		// The spy has to exist before the click, because it records just the emissions that follow
		// its construction.
		QSignalSpy chosen(&row, &ResolutionGuideItem::sigResolutionSelected);
		apply_button(&row)->click();
		ASSERT_EQ(chosen.count(), 1);
		// The choice travels as one string, name and resolution text joined by a colon. The page's
		// onUserSelectedResolution takes the same form.
		EXPECT_EQ(chosen.first().first().toString(), "Twitch:1920x1080 /30FPS");
		auto *icon = row.findChild<ComplexHeaderIcon *>("PlatformIcon");
		EXPECT_EQ(icon->platformPixmapPath(), c.badge ? g_defualtPlatformSmallIcon : QString());
		if (c.badge) {
			EXPECT_EQ(icon->platformPixmapSize(), QSize(18, 18));
		}
		// A lookup that finds no translation would leave the key itself on the button.
		EXPECT_NE(apply_button(&row)->text(), "ResolutionGuide.Apply") << "a translated text";
	}
}

// Covers the text block under a row: description lines when there is no bitrate link, the link
// alone when there is one, and nothing clickable when the address is unsuitable.
TEST_F(RowsTest, DescriptionLinesAndTheBitrateLink)
{
	ResolutionGuideItem lines;
	// The description is a map from language to text. "First line", an empty line and "Second
	// line" are three pieces when split at the line breaks; the empty one gets no table row, which
	// leaves two.
	lines.setItemInfo({{"channel_name", "GAVO"},
			   {"AllResolutionDecription", QVariantMap{{"EN", "First line\n\nSecond <b>line</b>"}}}});
	const QString text = block_text(&lines);
	EXPECT_EQ(text.count("<tr>"), 2) << text.toStdString();
	EXPECT_TRUE(text.contains("Second &lt;b&gt;line&lt;/b&gt;")) << "downloaded text is shown, not run as markup";

	QList<QUrl> opened;
	// The opener is shared by the whole process and this one holds a reference to a local list. It
	// returns true to report the page as opened, so no browser starts.
	vto::setWebPageOpener([&opened](const QUrl &url) {
		opened << url;
		return true;
	});
	// This entry carries both a description and a bitrate address, which shows that the link takes
	// the place of the description rather than following it.
	ResolutionGuideItem youtube;
	youtube.setItemInfo({{"channel_name", "Youtube"},
			     {"AllResolutionDecription", QVariantMap{{"EN", "Hidden line"}}},
			     {"BitrateGuide", "https://help.example/bitrate"}});
	const QString link = block_text(&youtube);
	EXPECT_EQ(link.count("<tr>"), 1) << "only the link row: " << link.toStdString();
	EXPECT_FALSE(link.contains("Hidden line"));
	EXPECT_TRUE(link.contains("href=\"https://help.example/bitrate\""));
	EXPECT_TRUE(link.contains(lookup_text("Bitrate.Guide")));
	// A QLabel that opens external links itself does not emit linkActivated, so this flag must
	// stay off for the row's handler to see the address.
	auto *label = youtube.findChild<QLabel *>("blockLabel");
	EXPECT_FALSE(label->openExternalLinks()) << "links go through the checked opener";
	// Emitting the signal stands for a click on the link, which would need the label laid out and
	// a mouse position.
	emit label->linkActivated("https://help.example/bitrate");
	EXPECT_EQ(opened, QList<QUrl>{QUrl("https://help.example/bitrate")});

	// A downloaded link that is no web page is neither shown nor opened.
	for (const char *bad : {"file:///etc/passwd", "javascript:alert(1)", "https://", "cmd.exe"}) {
		// The four addresses fail in different ways: a local file, a script scheme, a web scheme
		// without a host, and a bare file name without any scheme.
		ResolutionGuideItem row;
		row.setItemInfo({{"channel_name", "Twitch"}, {"BitrateGuide", bad}});
		EXPECT_FALSE(block_text(&row).contains("href")) << bad;
	}
	// An empty function takes the test's opener away again; the list it refers to ends with this
	// case.
	vto::setWebPageOpener({});
}

// An entry's icon is a path relative to the policy library. It is used when it names an existing
// file inside that folder; otherwise the row shows the platform's own icon.
TEST_F(RowsTest, AnIconNameLeavingTheLibraryFallsBackToThePlatformIcon)
{
	const QString library = VTOSyncServerManager::libraryPolicyFolder();
	QImage image(4, 4, QImage::Format_ARGB32);
	image.fill(Qt::red);
	ASSERT_TRUE(QDir().mkpath(library + "/icons"));
	ASSERT_TRUE(image.save(library + "/icons/good.png"));
	// This picture really exists one level above the library. If it did not, the two climbing
	// paths would fall back for being missing and prove nothing about leaving the folder.
	ASSERT_TRUE(image.save(library + "/../x.png"));
	const QString fallback = ResolutionGuideItem::platformIconPath("Twitch");
	const struct {
		const char *icon;
		QString expected;
	} cases[] = {
		{"icons/good.png", library + "/icons/good.png"},
		{"../x.png", fallback},
		{"icons/../../x.png", fallback},
		{"/etc/hostname", fallback},
		{"missing.png", fallback},
	};
	for (const auto &c : cases) {
		ResolutionGuideItem row;
		row.setItemInfo({{"channel_name", "Twitch"}, {"icon", c.icon}});
		// Both sides are cleaned first, so dots or doubled separators in a path do not decide the
		// comparison.
		EXPECT_EQ(QDir::cleanPath(row.findChild<ComplexHeaderIcon *>("PlatformIcon")->pixmapPath()),
			  QDir::cleanPath(c.expected))
			<< c.icon;
	}
}

// Without the downloaded policy library no service has a tag icon: each row
// of the built-in guide still shows one that draws.
TEST_F(RowsTest, EveryBuiltInRowHasAnIconThatDraws)
{
	// The entries come from the same call the page uses for its list, so a platform added to the
	// built-in guide is checked here without changing the case.
	const QVariantList items = ResolutionGuidePage::getResolutionItems();
	ASSERT_FALSE(items.isEmpty());
	for (const QVariant &item : items) {
		const QString name = item.toMap().value("channel_name").toString();
		SCOPED_TRACE(name.toStdString());
		ResolutionGuideItem row;
		row.setItemInfo(item.toMap());
		const QString path = row.findChild<ComplexHeaderIcon *>("PlatformIcon")->pixmapPath();
		// QImage is null for a missing file as well as for one it cannot decode, so this covers
		// the path and the picture together.
		EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
	}
	// The file name is the platform name in lower case without its spaces: "TORVU Cloud Platform"
	// becomes "torvucloudplatform" after the "platform-" prefix.
	EXPECT_TRUE(ResolutionGuideItem::platformIconPath("Twitch").endsWith("platform-twitch.svg"));
	EXPECT_TRUE(ResolutionGuideItem::platformIconPath("TORVU Cloud Platform")
			    .endsWith("platform-torvucloudplatform.svg"));
	// A name with no picture of its own still has to give a file that loads, or its row would show
	// an empty icon.
	EXPECT_FALSE(QImage(ResolutionGuideItem::platformIconPath("Unknown Service")).isNull());
}

// A preset row is built before its thumbnail has been downloaded, so it must switch to the file
// once the page says the downloads are done.
TEST_F(RowsTest, APresetRowReportsItsFourFieldsAndTakesItsThumbnailLater)
{
	ResolutionGuidePage page(nullptr);
	// The folder is created but the picture is not, which is the state of a row whose download is
	// still running.
	const QString thumbnail = vto::test::makeTempDir("thumbs") + "/sports.png";
	B2BResolutionGuideItem row(&page);
	// The fields go in as service, preset name, resolution, bit rate, key interval and thumbnail
	// path. The page is passed along so the row can hear its download signal.
	row.setItemInfo({"Studio B", "Sports", "1920x1080 / 30FPS", "4500 Kbps", "2", thumbnail}, &page);
	QSignalSpy chosen(&row, &B2BResolutionGuideItem::sigResolutionSelected);
	apply_button(&row)->click();
	ASSERT_EQ(chosen.count(), 1);
	// The four middle fields are reported, joined by colons. The service name and the thumbnail
	// path are left out.
	EXPECT_EQ(chosen.first().first().toString(), "Sports:1920x1080 / 30FPS:4500 Kbps:2");
	EXPECT_NE(row.iconPath(), thumbnail) << "not written yet";

	QImage image(4, 4, QImage::Format_ARGB32);
	image.fill(Qt::blue);
	ASSERT_TRUE(image.save(thumbnail));
	// The file is complete before the signal goes out, since the row looks for it in response. The
	// wait allows the row to take it up later than the emit.
	emit page.downloadThumbnailFinish();
	EXPECT_TRUE(vto::test::waitUntil([&] { return row.iconPath() == thumbnail; }, 5s));

	// Disabling a row works on chosen children rather than on the row itself: the button and the
	// preset name go grey, while the icon and the output_FPS widget stay enabled.
	row.setItemEnabled(false);
	EXPECT_FALSE(apply_button(&row)->isEnabled());
	EXPECT_FALSE(row.findChild<QWidget *>("templateName")->isEnabled());
	EXPECT_TRUE(row.findChild<QWidget *>("PlatformIcon")->isEnabled());
	EXPECT_TRUE(row.findChild<QWidget *>("output_FPS")->isEnabled());

	// The platform row keeps the same rule with its own widgets; here the resolution text is among
	// those disabled.
	ResolutionGuideItem common;
	common.setItemInfo({{"channel_name", "Twitch"}});
	common.setItemEnabled(false);
	EXPECT_FALSE(apply_button(&common)->isEnabled());
	EXPECT_FALSE(common.findChild<QWidget *>("ResolutionLabel")->isEnabled());
	EXPECT_TRUE(common.findChild<QWidget *>("PlatformIcon")->isEnabled());
}

// ---- the dialog ----------------------------------------------------------------------

class DialogTest : public GuideTest {
protected:
	// The receiver is registered after the base fixture has set up the front end, so records made
	// during that start are not counted.
	void SetUp() override
	{
		GuideTest::SetUp();
		vto_frontend_set_general_callbacks_internal(&analytics);
	}
	// The registration must end before the analytics member is destroyed with the fixture, and it
	// is taken back while the base fixture still stands.
	void TearDown() override
	{
		vto_frontend_clear_general_callbacks(&analytics);
		GuideTest::TearDown();
	}
	// Runs `inside` once the modal guide is open, then lets it close.
	void whileOpen(const std::function<void(ResolutionGuidePage *)> &inside)
	{
		// Call this before opening the guide. The zero timer fires in the next event loop to run,
		// which is the modal guide's own, so the caller can then block in it. The function is
		// copied, because whileOpen has returned by that time.
		QTimer::singleShot(0, [inside] {
			ResolutionGuidePage *page = ResolutionGuidePage::current();
			ASSERT_NE(page, nullptr);
			inside(page);
			// The page is asked for again because an apply inside may already have closed and
			// deleted it; the earlier pointer could be dangling here.
			if (ResolutionGuidePage *still = ResolutionGuidePage::current())
				still->close();
		});
	}
	Analytics analytics;
};

// One guide exists at a time, and the login's service name decides between the plain list and the
// view with tabs.
TEST_F(DialogTest, ASecondOpeningClosesTheFirstAndNoServiceNameHidesTheTabs)
{
	// QPointer turns null when the dialog is deleted, which is how the case sees that the second
	// opening disposed of the first.
	const QPointer<ResolutionGuidePage> first = ResolutionGuidePage::createInstance(nullptr);
	first->show();
	const QPointer<ResolutionGuidePage> second = ResolutionGuidePage::createInstance(nullptr);
	drainEvents();
	EXPECT_TRUE(first.isNull());
	ASSERT_FALSE(second.isNull());
	EXPECT_EQ(ResolutionGuidePage::current(), second.data());
	second->show();
	EXPECT_FALSE(second->isB2BMode());
	EXPECT_FALSE(second->findChild<QWidget *>("TabFrame")->isVisible());
	// The stack shows page 1, the platform list, without a service name, and page 0 with one, as
	// the last part of this case expects.
	EXPECT_EQ(second->findChild<QStackedWidget *>("stackedWidget")->currentIndex(), 1);
	EXPECT_EQ(second->findChildren<ResolutionGuideItem *>().size(), 11);
	EXPECT_EQ(second->findChild<QLabel *>("MainTitleLabel")->text(), lookup_text("ResolutionGuide.MainTitle"));

	second->resize(720, 488);
	// Icons are composed in the background. Waiting until none is pending keeps half-made ones out
	// of the picture taken below.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			for (auto *icon : second->findChildren<ComplexHeaderIcon *>())
				if (icon->pendingCompositions() > 0)
					return false;
			return true;
		},
		5s));
	drainEvents();
	// A screenshot to look at, in the build folder: the one place outside
	// its home a case may write.
	QDir().mkpath(vto::test::buildPath("tests/shots"));
	second->grab().save(vto::test::buildPath("tests/shots/r3d-guide.png"));
	second->close();
	drainEvents();

	// The service name is set before the next guide is created, which then has to start in B2B
	// mode and show that name.
	VTOLoginUserInfo::instance()->setUserInfo(
		QJsonObject{{"login_name", "bob"}, {"ZORP_service_name", "Studio B"}});
	const QPointer<ResolutionGuidePage> b2b = ResolutionGuidePage::createInstance(nullptr);
	b2b->show();
	EXPECT_TRUE(b2b->isB2BMode());
	EXPECT_TRUE(b2b->findChild<QWidget *>("TabFrame")->isVisible());
	EXPECT_EQ(b2b->findChild<QLabel *>("B2BServerName")->text(), "Studio B");
	EXPECT_EQ(b2b->findChild<QLabel *>("MainTitleLabel")->text(), lookup_text("ResolutionGuide.ZORP.MainTitle"));
	EXPECT_EQ(b2b->findChild<QStackedWidget *>("stackedWidget")->currentIndex(), 0);
	b2b->close();
}

// Both runs pick the vertical choice and differ in the button alone: Cancel must leave the file
// and the analytics untouched, Ok must write the V keys.
TEST_F(DialogTest, WithDualOutputTheVerticalChoiceWritesTheVerticalKeysAndCancelNothing)
{
	vto_set_dual_output_on(true);
	// Settings still held in memory are written out first, so a later difference in the bytes can
	// come from the guide alone.
	config_save(window->ProfileConfig());
	const QByteArray before = profileBytes("basic.ini");
	// The last number is the index into the offered choices: 0 is horizontal and 1 vertical. With
	// Cancel the index must be ignored.
	answer = [](const vto::alerts::AlertRequest &) {
		return vto::alerts::AlertAnswer{int(QDialogButtonBox::Cancel), false, 1};
	};
	whileOpen([](ResolutionGuidePage *page) { apply_button(row_named(page, "Twitch"))->click(); });
	ResolutionGuidePage::showResolutionGuide(nullptr, {}, &ResolutionGuidePage::confirmApplyResolution);
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_EQ(alerts.first().choices, (QStringList{lookup_text("ResolutionGuide.HorizontalApply"),
						       lookup_text("ResolutionGuide.VerticalApply")}));
	EXPECT_EQ(alerts.first().message, lookup_text("ResolutionGuide.QuestionContent")
						  .arg(translatePlatformName("Twitch"), "1920x1080 /30FPS"));
	EXPECT_EQ(profileBytes("basic.ini"), before) << "Cancel writes nothing";
	EXPECT_TRUE(analytics.records.isEmpty());

	answer = [](const vto::alerts::AlertRequest &) {
		return vto::alerts::AlertAnswer{int(QDialogButtonBox::Ok), false, 1};
	};
	whileOpen([](ResolutionGuidePage *page) { apply_button(row_named(page, "Twitch"))->click(); });
	ResolutionGuidePage::showResolutionGuide(nullptr, {}, &ResolutionGuidePage::confirmApplyResolution);
	// The row's size goes to the vertical keys as it stands, 1920 by 1080, without swapping width
	// and height. Canvas and output get the same values.
	EXPECT_EQ(profileInt("Video", "OutputCXV"), 1920);
	EXPECT_EQ(profileInt("Video", "OutputCYV"), 1080);
	EXPECT_EQ(profileInt("Video", "BaseCXV"), 1920);
	EXPECT_EQ(profileInt("Video", "BaseCYV"), 1080);
	EXPECT_EQ(profileInt("Video", "OutputCX"), kCx) << "the horizontal canvas stays";
	ASSERT_EQ(analytics.records.size(), 1);
	EXPECT_EQ(analytics.records.first().first, int(ANALOG_OUTPUT_GUIDE));
	EXPECT_EQ(analytics.records.first().second, (QVariantMap{{"platform", "Twitch"}}));
	// Dual output is a state of the engine, not of the profile, so it is switched off by hand and
	// the video is set up again to match.
	vto_set_dual_output_on(false);
	window->ResetVideo();
}

TEST_F(DialogTest, TheCloseButtonAndTheWindowsCloseAcceptAndWriteNothing)
{
	config_save(window->ProfileConfig());
	const QByteArray before = profileBytes("basic.ini");
	for (const char *how : {"button", "window"}) {
		SCOPED_TRACE(how);
		int result = -1;
		const bool button = QByteArray(how) == "button";
		// whileOpen is not used here, since it closes the guide by itself and the way of closing
		// is what this case tests.
		QTimer::singleShot(0, [&result, button] {
			ResolutionGuidePage *page = ResolutionGuidePage::current();
			ASSERT_NE(page, nullptr);
			// The code is caught from the signal because the dialog is gone after the call. The
			// result variable outlives the modal loop, so the reference stays valid.
			QObject::connect(page, &QDialog::finished, [&result](int code) { result = code; });
			if (button)
				page->findChild<QPushButton *>("CloseBtn")->click();
			else
				page->close();
		});
		ResolutionGuidePage::showResolutionGuide(nullptr, {}, &ResolutionGuidePage::confirmApplyResolution);
		// A plain QDialog answers its window's close with Rejected; the guide has to report
		// Accepted for both ways.
		EXPECT_EQ(result, int(QDialog::Accepted));
		drainEvents();
		EXPECT_EQ(ResolutionGuidePage::current(), nullptr) << "deleted on close";
	}
	EXPECT_EQ(profileBytes("basic.ini"), before);
	EXPECT_TRUE(alerts.isEmpty());
}

// Uses a real stream, so that the page's reaction rests on outputs that are truly active. The
// guide is opened without a modal loop, which leaves the case free to start and stop the stream
// around it.
TEST_F(DialogTest, WhileStreamingTheRowsAreDisabledAndTheTipHasItsRoom)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "server", server.url().toUtf8().constData());
	obs_data_set_string(settings, "key", "guide");
	OBSServiceAutoRelease service = obs_service_create("rtmp_custom", "guide_service", settings, nullptr);

	ResolutionGuidePage *page = ResolutionGuidePage::createInstance(nullptr);
	const QPointer<ResolutionGuidePage> guard(page);
	page->show();
	ResolutionGuideItem *twitch = row_named(page, "Twitch");
	ASSERT_NE(twitch, nullptr);
	EXPECT_TRUE(apply_button(twitch)->isEnabled());

	int answers = 0;
	bool ready = false;
	// The callback stores the outcome before it raises the counter, so once answers reaches 1 the
	// value of ready is final.
	auto futures = window->OutputHandler()->SetupStreaming(
		service, [&](bool ok) { ready = ok, answers++; }, nullptr, [&](bool) { answers++; });
	ASSERT_TRUE(vto::test::waitUntil([&] { return answers >= 1; }, 5s));
	ASSERT_TRUE(ready);
	ASSERT_TRUE(window->OutputHandler()->StartStreaming(service, nullptr));
	// Starting just begins the connection; the outputs count as active some time later.
	ASSERT_TRUE(vto::test::waitUntil([this] { return window->OutputsActive(); }, 10s));
	// What the platform core says when an output starts.
	emit VTOPlatformApi::instance()->outputStateChanged();
	EXPECT_FALSE(apply_button(twitch)->isEnabled());
	EXPECT_TRUE(twitch->findChild<QWidget *>("PlatformIcon")->isEnabled());
	QLabel *tip = page->cannotTipLabel();
	ASSERT_NE(tip, nullptr);
	EXPECT_TRUE(tip->isVisibleTo(page));
	EXPECT_EQ(tip->text(), lookup_text("Resolution.OtherPluginOutputActived").arg("simple_stream"))
		<< "the store was not told of a live: another output runs";
	// The tip has a fixed width and ends 90 pixels above the page's lower edge. QRect's bottom is
	// top plus height minus one, hence the added 1.
	EXPECT_EQ(tip->width(), 660);
	EXPECT_EQ(tip->geometry().bottom() + 1, page->height() - 90);
	// The spacer that makes room for the tip appears later than the tip itself. It is 10 pixels
	// higher than the tip, so the last row can scroll clear of it.
	ASSERT_TRUE(vto::test::waitUntil([&] { return page->tipSpacer() != nullptr; }, 5s));
	EXPECT_EQ(page->tipSpacer()->sizeHint().height(), tip->height() + 10);
	drainEvents();
	QDir().mkpath(vto::test::buildPath("tests/shots"));
	page->grab().save(vto::test::buildPath("tests/shots/r3d-guide-busy.png"));

	// A selection now changes nothing.
	apply_button(twitch)->setEnabled(true);
	config_save(window->ProfileConfig());
	const QByteArray before = profileBytes("basic.ini");
	// The slot is called directly, past the disabled state of the rows, to show that the page
	// checks the outputs again when a choice arrives.
	page->onUserSelectedResolution("Twitch:1920x1080 /30FPS");
	EXPECT_EQ(profileBytes("basic.ini"), before);

	window->OutputHandler()->StopStreaming(true, 2);
	// Both views must agree that nothing runs, the window's and the engine's output count, before
	// the page is told to look again.
	ASSERT_TRUE(vto::test::waitUntil(
		[this] { return !window->OutputsActive() && vto_get_active_output_count() == 0; }, 10s));
	emit VTOPlatformApi::instance()->outputStateChanged();
	EXPECT_TRUE(apply_button(twitch)->isEnabled());
	EXPECT_FALSE(tip->isVisibleTo(page));
	EXPECT_TRUE(vto::test::waitUntil([&] { return page->tipSpacer() == nullptr; }, 5s));
	page->close();
	drainEvents();
	EXPECT_TRUE(guard.isNull());
}

// The editor runs modally on its caller's stack, as the channels area runs
// it: the change closes it, and its owner is the one to delete it.
TEST_F(DialogTest, AnApplyFromTheRtmpEditorClosesTheEditorAndLeavesItToItsOwner)
{
	// The confirmation is a question and needs Yes; other notices take Ok. An index of -1 means
	// that no choice was made.
	answer = [](const vto::alerts::AlertRequest &request) {
		return vto::alerts::AlertAnswer{
			int(request.kind == "question" ? QDialogButtonBox::Yes : QDialogButtonBox::Ok), false, -1};
	};
	QVariantMap record = createDefaultChannelInfo("Select", RTMPType);
	record.insert("channel_name", "Select");
	// The unique_ptr plays the owner, while the QPointer notices if anyone else deletes the
	// editor.
	auto editor = std::make_unique<VTORtmpChannelView>(record);
	const QPointer<VTORtmpChannelView> guard(editor.get());
	QPointer<QWidget> guideParent;
	// Two modal loops are nested: this timer fires in the editor's loop and queues a second one,
	// and the click opens the guide, in whose loop that second timer presses Apply.
	QTimer::singleShot(0, [&] {
		whileOpen([&guideParent](ResolutionGuidePage *page) {
			guideParent = page->parentWidget();
			apply_button(row_named(page, "Facebook"))->click();
		});
		// The click returns after the guide has closed, so the editor's state can be checked
		// straight after it.
		guard->findChild<QAbstractButton *>("ToResolutionBtn")->click();
		// Before the fix the editor stayed open after the change.
		if (guard && guard->isVisible())
			guard->done(-1);
	});
	const int result = editor->exec();
	drainEvents();
	// FAIL leaves the function, which would run the unique_ptr's destructor on a deleted object;
	// the release above it prevents that.
	if (guard.isNull()) {
		// Deleted behind its owner's back: the owner must not delete it again.
		(void)editor.release();
		FAIL() << "the editor was deleted by the guide";
	}
	// Rejected shows that the guide closed the editor. The fallback in the timer ends it with -1,
	// so the two endings can be told apart.
	EXPECT_EQ(result, int(QDialog::Rejected));
	EXPECT_FALSE(editor->isVisible());
	EXPECT_EQ(guideParent.data(), static_cast<QWidget *>(editor.get()));
	EXPECT_EQ(profileInt("Video", "OutputCX"), 1920);
	EXPECT_EQ(profileInt("Video", "OutputCY"), 1080);
	ASSERT_EQ(analytics.records.size(), 1);
	EXPECT_EQ(analytics.records.first().second, (QVariantMap{{"platform", "Facebook"}}));
	ASSERT_FALSE(alerts.isEmpty());
	EXPECT_EQ(alerts.first().message, lookup_text("ResolutionGuide.QuestionContent")
						  .arg(translatePlatformName("Facebook"), "1920x1080 /30FPS"));
}

// The shopping service's advice: when its own recommendation cannot be
// applied, the guide it opens asks before a row applies, and applies it.
TEST_F(DialogTest, TheShoppingAdvicesGuideAppliesAConfirmedRow)
{
	// The recommendation's bit rate has no profile folder to go to.
	window->noProfilePath = true;
	answer = [](const vto::alerts::AlertRequest &request) {
		return vto::alerts::AlertAnswer{
			int(request.kind == "question" ? QDialogButtonBox::Yes : QDialogButtonBox::Ok), false, -1};
	};
	bool opened = false;
	// Queued before the advice is shown, because the call below does not return until the guide
	// has closed.
	whileOpen([&opened](ResolutionGuidePage *page) {
		opened = true;
		apply_button(row_named(page, "Twitch"))->click();
	});
	VTOPlatformTorvuShoppingLIVE shopping;
	// The result is false although a row was applied in the end: it speaks for the service's own
	// recommendation, not for the guide.
	EXPECT_FALSE(shopping.showRecommendResolutionAlert("advice"));
	EXPECT_TRUE(opened);
	ASSERT_EQ(alerts.size(), 2) << "the advice, then the guide's question";
	EXPECT_EQ(alerts[0].message, "advice");
	EXPECT_EQ(alerts[1].message, lookup_text("ResolutionGuide.QuestionContent")
					     .arg(translatePlatformName("Twitch"), "1920x1080 /30FPS"));
	EXPECT_EQ(profileInt("Video", "OutputCX"), 1920);
	EXPECT_EQ(profileInt("Video", "OutputCY"), 1080);
	ASSERT_EQ(analytics.records.size(), 1);
	EXPECT_EQ(analytics.records.first().second, (QVariantMap{{"platform", "Twitch"}}));
}

// Asks the base fixture for the main frame as well, since the button under test belongs to it.
class FrameDialogTest : public DialogTest {
protected:
	bool withMainFrame() const override { return true; }
};

TEST_F(FrameDialogTest, TheFramesButtonOpensTheGuideAndStaysCheckedWhileItRuns)
{
	auto *button = frame->findChild<QPushButton *>("ResolutionBtn");
	ASSERT_NE(button, nullptr);
	bool checkedWhileOpen = false;
	QPointer<QWidget> parent;
	// The button's click blocks while the guide is open, so its checked state and the guide's
	// parent have to be read from inside.
	whileOpen([&](ResolutionGuidePage *page) {
		checkedWhileOpen = button->isChecked();
		parent = page->parentWidget();
	});
	button->click();
	EXPECT_TRUE(checkedWhileOpen);
	EXPECT_EQ(parent.data(), static_cast<QWidget *>(frame.get()));
	EXPECT_FALSE(button->isChecked()) << "unchecked once the guide closed";
	// Closing without a choice asks nothing and brings up no notice.
	EXPECT_TRUE(alerts.isEmpty());
}

} // namespace
} // namespace guide_test
