// The bar over the two previews with the channel store: the channels' icons
// on their side, captions that give way to a narrow window, the eye and the
// settings buttons.

#include "dual-output-fixture.hpp"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "locale.hpp"
#include "main/VTODualOutputTitle.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>

namespace dual_output_test {
namespace {

using namespace channel_data;

class TitleBarTest : public DualOutputTest {
protected:
	void TearDown() override
	{
		VTOChannelDataAPI::instance()->clearAll();
		frame_test::drainQueuedCalls();
		DualOutputTest::TearDown();
	}

	// A custom-address channel of the store on a side (0 none).
	void addChannel(const QString &uuid, const QString &nickName, int side)
	{
		QVariantMap record;
		record.insert(g_channelUUID, uuid);
		record.insert(g_data_type, int(RTMPType));
		record.insert(QStringLiteral("channel_name"), QStringLiteral("Custom RTMP"));
		record.insert(g_nickName, nickName);
		if (side != NoSet)
			record.insert(g_channelDualOutput, side);
		VTOChannelDataAPI::instance()->addChannelInfo(record, false);
	}
	// Runs on the store's own thread, as its signals are raised there.
	static void runOnStore(std::function<void()> task)
	{
		QMetaObject::invokeMethod(VTOChannelDataAPI::instance(), std::move(task), Qt::QueuedConnection);
	}
	static void moveChannel(const QString &uuid, ChannelDualOutput side)
	{
		VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
		store->setChannelInfoValue<int>(uuid, g_channelDualOutput, side);
		runOnStore([store, uuid, side] { emit store->sigSetChannelDualOutput(uuid, side); });
	}
	static QString nameOf(QWidget *row, const QString &uuid)
	{
		for (QWidget *icon : row->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
			if (icon->property("id").toString() == uuid)
				if (auto *name = icon->findChild<QLabel *>(QStringLiteral("platformName")))
					return name->text();
		return {};
	}
	static bool namesVisible(QWidget *row)
	{
		const QList<QLabel *> names = row->findChildren<QLabel *>(QStringLiteral("platformName"));
		return !names.isEmpty() &&
		       std::all_of(names.begin(), names.end(), [](QLabel *name) { return !name->isHidden(); });
	}
	static bool namesHidden(QWidget *row)
	{
		const QList<QLabel *> names = row->findChildren<QLabel *>(QStringLiteral("platformName"));
		return !names.isEmpty() &&
		       std::all_of(names.begin(), names.end(), [](QLabel *name) { return name->isHidden(); });
	}
	static bool icons(VTODualOutputTitle *title, const QStringList &h, const QStringList &v)
	{
		return vto::test::waitUntil(
			[&] { return title->platformIcons(true) == h && title->platformIcons(false) == v; }, 5s);
	}
};

TEST_F(TitleBarTest, IconsFollowTheChannelStoreSides)
{
	addChannel("h1", "First horizontal", HorizontalOutput);
	addChannel("h2", "Second horizontal", HorizontalOutput);
	addChannel("v1", "Only vertical", VerticalOutput);
	addChannel("none", "Not in dual output", NoSet);
	showWithScene();
	ASSERT_TRUE(window->setDualOutputEnabled(true));
	VTODualOutputTitle *title = window->DualOutputTitle();
	ASSERT_TRUE(title);
	EXPECT_TRUE(title->platformIcons(true).isEmpty()) << "filled one turn later";
	frame_test::drainQueuedCalls();
	EXPECT_EQ(title->platformIcons(true), (QStringList{"h1", "h2"}));
	EXPECT_EQ(title->platformIcons(false), (QStringList{"v1"}));
	EXPECT_EQ(nameOf(title->horizontalRow(), "h2"), "Second horizontal");
	EXPECT_EQ(nameOf(title->verticalRow(), "v1"), "Only vertical");
	EXPECT_FALSE(title->horizontalDot()->isHidden());
	EXPECT_FALSE(title->verticalDot()->isHidden());

	// Horizontal to vertical moves the icon; none removes it.
	moveChannel("h1", VerticalOutput);
	EXPECT_TRUE(icons(title, {"h2"}, {"v1", "h1"}));
	moveChannel("v1", NoSet);
	EXPECT_TRUE(icons(title, {"h2"}, {"h1"}));
	EXPECT_FALSE(title->verticalDot()->isHidden()) << "other icons stay on the side";
	EXPECT_TRUE(title->hasPlatform(false));
	moveChannel("h1", NoSet);
	EXPECT_TRUE(icons(title, {"h2"}, {}));
	EXPECT_TRUE(title->verticalDot()->isHidden()) << "the side's last icon took the dot";
	EXPECT_FALSE(title->hasPlatform(false));

	// A nickname change shows beside the icon.
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	store->setChannelInfoValue<QString>("h2", g_nickName, QStringLiteral("Renamed"));
	runOnStore([store] { emit store->channelModified(QStringLiteral("h2")); });
	EXPECT_TRUE(vto::test::waitUntil([&] { return nameOf(title->horizontalRow(), "h2") == "Renamed"; }, 5s));

	// A channel added with a side gets its icon, one without a side none; a
	// removed channel loses it, twice asked is the same as once.
	addChannel("late", "Added late", VerticalOutput);
	runOnStore([store] {
		emit store->channelAdded(QStringLiteral("late"));
		emit store->channelAdded(QStringLiteral("none"));
	});
	EXPECT_TRUE(icons(title, {"h2"}, {"late"}));
	runOnStore([store] { emit store->channelRemoved(QStringLiteral("late"), {}); });
	EXPECT_TRUE(icons(title, {"h2"}, {}));
	EXPECT_FALSE(title->removePlatformIcon(QStringLiteral("late")));
	title->addPlatformIcon(QStringLiteral("h2"), true);
	EXPECT_EQ(title->platformIcons(true), (QStringList{"h2"})) << "never twice on a side";
}

TEST_F(TitleBarTest, NarrowingHidesNamesThenTheCaptionAndWideningBringsTheCaptionFirst)
{
	addChannel("n1", "A rather long nickname of a channel", HorizontalOutput);
	addChannel("n2", "Another rather long nickname here", HorizontalOutput);
	VTODualOutputTitle title;
	frame_test::drainQueuedCalls();
	ASSERT_EQ(title.platformIcons(true).size(), 2);
	QWidget *row = title.horizontalRow();
	const int full = row->sizeHint().width();
	// Both previews shown: each caption area is half the bar, 66 px kept free
	// on each side of its row.
	const int roomy = 2 * (full + 132) + 40;
	const int squeezed = 2 * (full + 132) - 40;
	auto resizeTo = [&](int width) {
		title.resize(width, 40);
		title.show();
		frame_test::drainQueuedCalls();
		QCoreApplication::processEvents();
	};
	resizeTo(roomy);
	EXPECT_TRUE(namesVisible(row));
	EXPECT_FALSE(title.horizontalCaption()->isHidden());

	resizeTo(squeezed);
	EXPECT_TRUE(vto::test::waitUntil([&] { return namesHidden(row); }, 5s)) << "names go first";
	EXPECT_FALSE(title.horizontalCaption()->isHidden());
	const int withoutNames = row->sizeHint().width();
	ASSERT_LT(withoutNames + 40, full);

	const int captionless = 2 * (withoutNames + 132) - 20;
	resizeTo(captionless);
	EXPECT_TRUE(vto::test::waitUntil([&] { return title.horizontalCaption()->isHidden(); }, 5s));
	EXPECT_TRUE(namesHidden(row));
	// A little wider, still short of the recorded width plus the margins.
	resizeTo(captionless + 10);
	EXPECT_TRUE(title.horizontalCaption()->isHidden()) << "came back without room";

	// Room for the caption but not the names: the caption comes back alone.
	resizeTo(squeezed);
	EXPECT_TRUE(vto::test::waitUntil([&] { return !title.horizontalCaption()->isHidden(); }, 5s));
	EXPECT_TRUE(namesHidden(row));
	resizeTo(roomy);
	EXPECT_TRUE(vto::test::waitUntil([&] { return namesVisible(row); }, 5s));
	EXPECT_FALSE(title.horizontalCaption()->isHidden());
}

TEST_F(TitleBarTest, TheSettingsButtonDropsItsTextWithinFivePixelsOfTheReferenceRow)
{
	addChannel("s1", "A nickname long enough to reach the button", VerticalOutput);
	VTODualOutputTitle title;
	frame_test::drainQueuedCalls();
	QRadioButton *button = title.settingsButton();
	const QString text = lookup_text("DualOutput.Preview.Title.Settings");
	auto layOut = [&](int width) {
		title.resize(width, 40);
		title.show();
		frame_test::drainQueuedCalls();
		QCoreApplication::processEvents();
		frame_test::drainQueuedCalls();
	};
	auto rowEnd = [&](QWidget *row) { return row->mapTo(&title, QPoint(row->width(), 0)).x(); };
	layOut(3000);
	ASSERT_EQ(button->text(), text);
	const int fullWidth = button->width();

	// Narrowed until the vertical row (the reference while both show) ends
	// within 5 px of the button.
	int width = 3000;
	int previousEnd = rowEnd(title.verticalRow());
	while (width > 200 && button->text() == text) {
		previousEnd = rowEnd(title.verticalRow());
		width -= 10;
		layOut(width);
	}
	ASSERT_TRUE(button->text().isEmpty()) << "never collapsed";
	// The full button's left edge: its right edge stays at the bar's end.
	EXPECT_GE(rowEnd(title.verticalRow()), width - fullWidth - 5);
	EXPECT_LT(previousEnd, width + 10 - fullWidth - 5);

	// Hiding the vertical preview: the horizontal row spans the bar, centred,
	// and ends far from the button.
	title.showVerticalDisplay(false);
	layOut(width);
	EXPECT_EQ(button->text(), text);
	EXPECT_LT(rowEnd(title.horizontalRow()), button->mapTo(&title, QPoint(0, 0)).x() - 5);
	EXPECT_EQ(button->width(), fullWidth);

	// Neither preview: nothing to collide with.
	title.showVerticalDisplay(true);
	layOut(width);
	EXPECT_TRUE(button->text().isEmpty());
	title.showVerticalDisplay(false);
	title.showHorizontalDisplay(false);
	layOut(width);
	EXPECT_EQ(button->text(), text);
}

TEST_F(TitleBarTest, EyesFollowThePreviewsAndSettingsOpensTheVideoPage)
{
	showWithScene();
	ASSERT_TRUE(window->setDualOutputEnabled(true));
	VTODualOutputTitle *title = window->DualOutputTitle();
	ASSERT_TRUE(title);
	QPushButton *hEye = title->horizontalEye();
	QPushButton *vEye = title->verticalEye();
	EXPECT_EQ(hEye->toolTip(), lookup_text("DualOutput.Preview.Title.Horizontal.Tip.Hide"));

	// The controller's calls update the bar without a toggled echo.
	QSignalSpy hToggled(hEye, &QPushButton::toggled);
	QSignalSpy vToggled(vEye, &QPushButton::toggled);
	struct Case {
		bool horizontal;
		bool visible;
		const char *tip;
	};
	const Case cases[] = {
		{true, false, "DualOutput.Preview.Title.Horizontal.Tip.Show"},
		{true, true, "DualOutput.Preview.Title.Horizontal.Tip.Hide"},
		{false, false, "DualOutput.Preview.Title.Vertical.Tip.Show"},
		{false, true, "DualOutput.Preview.Title.Vertical.Tip.Hide"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.tip);
		if (c.horizontal)
			window->showHorizontalDisplay(c.visible);
		else
			window->showVerticalDisplay(c.visible);
		QPushButton *eye = c.horizontal ? hEye : vEye;
		EXPECT_EQ(eye->isChecked(), c.visible);
		EXPECT_EQ(eye->toolTip(), lookup_text(c.tip));
	}
	EXPECT_EQ(hToggled.count(), 0);
	EXPECT_EQ(vToggled.count(), 0);

	// A click on an eye goes through the controller, which hides the preview.
	auto *preview = window->findChild<QWidget *>(QStringLiteral("preview"));
	ASSERT_TRUE(preview);
	hEye->click();
	EXPECT_FALSE(preview->isVisible());
	EXPECT_FALSE(hEye->isChecked());
	EXPECT_EQ(hEye->toolTip(), lookup_text("DualOutput.Preview.Title.Horizontal.Tip.Show"));
	hEye->click();
	EXPECT_TRUE(preview->isVisible());

	// A pending go-live disables settings.
	QRadioButton *settings = title->settingsButton();
	emit frame->onGolivePending(true);
	EXPECT_FALSE(settings->isEnabled());
	emit frame->onGolivePending(false);
	EXPECT_TRUE(settings->isEnabled());

	// A click opens the settings on the Video page.
	QString page;
	QTimer poll;
	QObject::connect(&poll, &QTimer::timeout, [&] {
		QWidget *dialog = window->settingsDialog();
		auto *list = dialog ? dialog->findChild<QListWidget *>(QStringLiteral("listWidget")) : nullptr;
		if (!list || !list->currentItem())
			return;
		page = list->currentItem()->text();
		dialog->close();
	});
	poll.start(20);
	settings->click();
	EXPECT_TRUE(vto::test::waitUntil([&] { return !page.isEmpty(); }, 10s));
	// The form's rows show their key where no translator is installed.
	EXPECT_TRUE(page == QStringLiteral("Basic.Settings.Video") || page == lookup_text("Basic.Settings.Video"))
		<< page.toStdString();
	poll.stop();
	EXPECT_TRUE(vto::test::waitUntil([&] { return window->settingsDialog() == nullptr; }, 10s));
}

} // namespace
} // namespace dual_output_test
