// The schedule combo box: which rows a fill shows and how tall the menu is,
// the countdown texts, expiry on the menu's tick, clicks on rows and on the
// button, and thumbnails from a local server, fetched once per address.

#include "journal-records.hpp"

#include "VTOPlatformApi/common/VTOScheduleCombox.h"
#include "channels/ChannelsDataApi/ComplexHeaderIcon.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "common/VTOClock.h"

#include <harness/http-server.h>
#include <harness/test-env.h>

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QHttpServerResponse>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace schedule_combox_test {
namespace {

// Fills the combo box with hand-made records, then reads the rows, texts and sizes back from the
// list widget in its menu. Time comes from a test clock that starts at this value and moves only
// when a test assigns it, so the countdown texts are exact. The fixture installs the translator
// and the clock before it makes the widget, which reads both. A second fixture adds a local HTTP
// server and judges thumbnails by the colour they paint and by the number of requests that arrive.
constexpr qint64 k_now = 1'800'000'000;

// A row without a countdown, whose detail is its timeText. It leaves itemHeight at the default,
// which the heights below show to be 70.
VTOScheComboxItemData record(const QString &id, VTOScheComboxItemType type = ScheduleItem)
{
	VTOScheComboxItemData data;
	data.id = id;
	data.title = "Title of " + id;
	data.type = type;
	data.timeText = "time of " + id;
	return data;
}

// Counts down to a start `secs` ahead of the test clock.
VTOScheComboxItemData countdown(const QString &id, qint64 secs)
{
	VTOScheComboxItemData data = record(id);
	data.needCountdown = true;
	// The cast to int holds: 1,800,000,000 plus some hundred seconds stays below 2,147,483,647.
	data.startTime = int(k_now + secs);
	return data;
}

// Streamed until `secs` before the test clock.
VTOScheComboxItemData streamed(const QString &id, qint64 secs)
{
	VTOScheComboxItemData data = record(id);
	data.needCountdown = true;
	data.beforeStart = false;
	// The row stays for ten minutes after this end, so secs = 599 leaves one second and secs = 600
	// none.
	data.endTime = int(k_now - secs);
	return data;
}

QByteArray png_of(const QColor &colour)
{
	QImage image(16, 16, QImage::Format_ARGB32);
	image.fill(colour);
	QByteArray bytes;
	// The buffer writes straight into bytes, so the picture is encoded in memory and no file is
	// needed.
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return bytes;
}

// The one text of the widget, with its placeholder.
class RecentTexts : public QTranslator {
public:
	// A QTranslator with no file loaded reports itself empty; this one answers from code, so it
	// has to say otherwise.
	bool isEmpty() const override { return false; }
	QString translate(const char *, const char *source, const char *, int) const override
	{
		// A null string means no translation here, so other texts keep their usual lookup. The %1
		// takes the remaining time.
		return QLatin1String(source) == QLatin1String("LiveInfo.kmova.schedule.Recently.streamed")
			       ? QStringLiteral("streamed, %1 left")
			       : QString();
	}
};

class ScheduleComboxTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		QCoreApplication::installTranslator(&texts);
		// The clock reads now at each call, so a test moves time by assigning the member.
		vto::clock::setNowForTesting([this] { return now.load(); });
		combo = std::make_unique<VTOScheduleCombox>();
		combo->resize(400, 40);
		combo->show();
	}
	void TearDown() override
	{
		// The widget goes first, so it does not get the language change that removing the
		// translator sends.
		combo.reset();
		QCoreApplication::removeTranslator(&texts);
	}

	QListWidget *list() const { return combo->menu()->listWidget(); }

	// The widget set on a list row. Callers use the result unchecked, so index must be that of an
	// existing row.
	VTOScheduleComboxItem *row(int index) const
	{
		return qobject_cast<VTOScheduleComboxItem *>(list()->itemWidget(list()->item(index)));
	}

	// Finds the label by its object name, so renaming it in the row widget breaks the countdown
	// tests.
	QString detailOf(int index) const { return row(index)->findChild<QLabel *>("detailLabel")->text(); }

	// Read from the data stored with the list items, not from the row widgets, in the order shown.
	QStringList shownIds() const
	{
		QStringList ids;
		for (int i = 0; i < list()->count(); ++i)
			ids << list()->item(i)->data(Qt::UserRole).value<VTOScheComboxItemData>().id;
		return ids;
	}

	std::atomic<qint64> now{k_now};
	RecentTexts texts;
	// Made once the application is.
	std::unique_ptr<VTOScheduleCombox> combo;
};

TEST_F(ScheduleComboxTest, AFillShowsItsRowsInAMenuAsTallAsTheFirstFive)
{
	auto rows = [](int count, int height = 70) {
		std::vector<VTOScheComboxItemData> datas;
		for (int i = 0; i < count; ++i) {
			datas.push_back(record(QString::number(i + 1)));
			datas.back().itemHeight = height;
		}
		return datas;
	};
	// The menu is as tall as its first five rows plus 2 pixels: five rows of 70 give 352, three of
	// 40 give 122, and no rows leave 2. A sixth row adds no height but turns scrolling on.
	// Placeholders give way to real rows, and without any just the first is kept.
	const struct {
		const char *name;
		std::vector<VTOScheComboxItemData> datas;
		QStringList ids;
		int height;
		bool scrolls;
	} cases[] = {
		{"nothing", {}, {}, 2, false},
		{"placeholders only: the first",
		 {record("none-1", NoScheduleItem), record("none-2", NoScheduleItem)},
		 {"none-1"},
		 72,
		 false},
		{"a placeholder beside a schedule",
		 {record("none", NoScheduleItem), record("s"), record("none-2", NoScheduleItem)},
		 {"s"},
		 72,
		 false},
		{"five rows", rows(5), {"1", "2", "3", "4", "5"}, 352, false},
		{"six rows", rows(6), {"1", "2", "3", "4", "5", "6"}, 352, true},
		{"rows of their own height", rows(3, 40), {"1", "2", "3"}, 122, false},
		{"a recently streamed row whose window has ended",
		 {streamed("gone", 600), streamed("left", 599), record("s")},
		 {"left", "s"},
		 142,
		 false},
		{"header, loading and new entries count as rows",
		 {record("h", HeaderItem), record("l", LoadingItem), record("n", NormalItem)},
		 {"h", "l", "n"},
		 212,
		 false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		combo->showScheduleMenu(c.datas);
		// The menu opens even for an empty fill.
		ASSERT_FALSE(combo->isMenuHidden());
		EXPECT_EQ(shownIds(), c.ids);
		EXPECT_EQ(combo->menu()->height(), c.height);
		EXPECT_EQ(list()->height(), c.height);
		EXPECT_EQ(combo->menu()->width(), combo->width());
		EXPECT_EQ(list()->verticalScrollBarPolicy(),
			  c.scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
		EXPECT_EQ(list()->verticalScrollBar()->isEnabled(), c.scrolls);
		EXPECT_EQ(list()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
		// The bar may appear only after the list has been laid out, so its showing is waited for.
		if (c.scrolls)
			EXPECT_TRUE(vto::test::waitUntil([&] { return list()->verticalScrollBar()->isVisible(); }, 5s));
		else
			EXPECT_FALSE(list()->verticalScrollBar()->isVisible());
	}
	combo->menu()->hide();
	EXPECT_EQ(list()->count(), 0) << "the rows go with the menu";
}

TEST_F(ScheduleComboxTest, ACountdownShowsTheTimeLeftOnlyWithinTenMinutes)
{
	VTOScheComboxItemData plain = record("plain");
	// A start within ten minutes is not enough: without needCountdown the row keeps its timeText.
	plain.startTime = int(k_now + 90);
	// The countdown shows for 1 to 599 seconds: 90 gives 01:30 and 599 gives 09:59. At 0, at 600
	// and after the start the row falls back to its timeText.
	const struct {
		VTOScheComboxItemData data;
		QString detail;
	} cases[] = {
		{countdown("a", 90), "01:30 left"},
		{countdown("b", 1), "00:01 left"},
		{countdown("c", 599), "09:59 left"},
		{countdown("d", 0), "time of d"},
		{countdown("e", 600), "time of e"},
		{countdown("f", -30), "time of f"},
		{plain, "time of plain"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.data.id.toStdString());
		combo->showScheduleMenu({c.data});
		ASSERT_EQ(shownIds(), QStringList{c.data.id});
		EXPECT_EQ(detailOf(0), c.detail);
	}
	// A recently streamed row shows what is left of its ten minutes.
	combo->showScheduleMenu({streamed("r", 30)});
	// 600 - 30 = 570 seconds are left, which is 09:30.
	EXPECT_EQ(detailOf(0), "streamed, 09:30 left");
}

TEST_F(ScheduleComboxTest, ARowWhoseWindowEndsWhileOpenIsReportedOnEveryTick)
{
	// Makes the menu's ticks come sooner; the times shown still follow now.
	vto::clock::setSpeedForTesting(20.0);
	std::vector<std::vector<QString>> reported;
	// The ids arrive by reference, and push_back keeps a copy of them for each report.
	QObject::connect(combo.get(), &VTOScheduleCombox::menuItemExpired,
			 [&](std::vector<QString> &ids) { reported.push_back(ids); });
	// Ends at the same moment as row "a", so the missing id is the one thing that keeps it out of
	// the reports.
	VTOScheComboxItemData noId = streamed("", 590);
	combo->showScheduleMenu({record("plain"), streamed("a", 590), countdown("b", 300), noId});
	ASSERT_EQ(list()->count(), 4);

	// Ticks follow the clock, and report nothing while the window lasts.
	now = k_now + 5;
	ASSERT_TRUE(vto::test::waitUntil([&] { return detailOf(1) == "streamed, 00:05 left"; }, 5s))
		<< detailOf(1).toStdString();
	EXPECT_EQ(detailOf(2), "04:55 left");
	EXPECT_TRUE(reported.empty());

	// Now 590 + 10 = 600 seconds have passed and the window is over.
	now = k_now + 10;
	// Waiting for three reports shows that the row is named again on later ticks, not just once.
	ASSERT_TRUE(vto::test::waitUntil([&] { return reported.size() >= 3; }, 5s));
	for (const auto &ids : reported)
		EXPECT_EQ(ids, std::vector<QString>{"a"}) << "the row without an id is never reported";
	EXPECT_EQ(list()->count(), 4) << "the menu keeps an expired row";
	EXPECT_EQ(detailOf(1), "streamed, 00:00 left");
	EXPECT_EQ(detailOf(0), "time of plain");

	// A fill without countdown rows stops the reports.
	combo->showScheduleMenu({record("plain")});
	const size_t before = reported.size();
	combo->showScheduleMenu({record("plain"), countdown("b", 300)});
	now = k_now + 20;
	// Row "b" counts from k_now, so 300 - 20 = 280 seconds are left, which is 04:40. Seeing this
	// text proves that a tick has run since the refill, so the unchanged report count below means
	// something.
	ASSERT_TRUE(vto::test::waitUntil([&] { return detailOf(1) == "04:40 left"; }, 5s)) << detailOf(1).toStdString();
	EXPECT_EQ(reported.size(), before);
}

TEST_F(ScheduleComboxTest, AClickOnAHeaderEmitsNothingAndOnARowItsIdAndCloses)
{
	QStringList clicked;
	QObject::connect(combo.get(), &VTOScheduleCombox::menuItemClicked, [&](const QString &id) { clicked << id; });
	auto click = [&](int index) {
		const QPoint at = list()->visualItemRect(list()->item(index)).center();
		// The click goes to the viewport, since that is the widget of a list view that receives
		// the mouse.
		QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
	};

	combo->showScheduleMenu({record("header", HeaderItem), record("s1"), record("s2")});
	// The type property follows the menu: Ty_On while it is open and Ty_Normal once it is closed.
	EXPECT_EQ(combo->property("type").toString(), "Ty_On");
	click(0);
	EXPECT_TRUE(clicked.isEmpty());
	EXPECT_FALSE(combo->isMenuHidden());

	click(2);
	EXPECT_EQ(clicked, QStringList{"s2"});
	EXPECT_TRUE(combo->isMenuHidden());
	EXPECT_EQ(combo->property("type").toString(), "Ty_Normal");

	// The placeholder is clickable and reports its (empty) id.
	VTOScheComboxItemData none = record("", NoScheduleItem);
	combo->showScheduleMenu({none});
	click(0);
	// The list still holds "s2" from the click before; the empty id is added as an entry of its
	// own.
	EXPECT_EQ(clicked, (QStringList{"s2", ""}));
	EXPECT_TRUE(combo->isMenuHidden());
}

TEST_F(ScheduleComboxTest, APressOnTheButtonClosesTheOpenMenuWithoutReopeningIt)
{
	// Has to run before the press, as the message checked further down is read from this journal.
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	int opened = 0;
	// Reopens the menu on a click, as a user of the button would. If the closing press also
	// reached the button, opened would rise and the menu would come back.
	QObject::connect(combo.get(), &QPushButton::clicked, [&] {
		++opened;
		combo->showScheduleMenu({record("s1")});
	});
	combo->showScheduleMenu({record("s1")});
	ASSERT_FALSE(combo->isMenuHidden());

	// An open popup receives the presses anywhere on the screen.
	auto *menu = combo->menu();
	const QPoint onButton = combo->mapToGlobal(combo->rect().center());
	for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
		// The event goes to the menu, so its local position is in menu coordinates while the
		// global one lies on the button. The held buttons are empty on release, as in a real
		// click.
		QMouseEvent event(type, menu->mapFromGlobal(QPointF(onButton)), QPointF(onButton), Qt::LeftButton,
				  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
		QApplication::sendEvent(menu, &event);
	}
	// The menu hides from a single-shot timer, not within the event, so the test waits.
	ASSERT_TRUE(vto::test::waitUntil([&] { return combo->isMenuHidden(); }, 5s));
	EXPECT_EQ(opened, 0);
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(), "eventFilter singleShot to hide menu"), 0);

	// A key other than Return keeps it open; Return with no row under the
	// pointer closes it.
	combo->showScheduleMenu({record("s1")});
	QTest::keyClick(menu, Qt::Key_Down);
	EXPECT_FALSE(combo->isMenuHidden());
	// Moves the pointer up and to the left of the button, away from the rows, so Return finds none
	// to choose.
	QCursor::setPos(combo->mapToGlobal(QPoint(-50, -50)));
	QTest::keyClick(menu, Qt::Key_Return);
	EXPECT_TRUE(combo->isMenuHidden());
}

TEST_F(ScheduleComboxTest, TheButtonElidesItsTitleShortOfTheDetailAndTheBadge)
{
	const QString title = QString("A long broadcast title ").repeated(8);
	const QString detail = "01/08 20:00";
	auto *titleLabel = combo->findChild<QLabel *>("scheduletTitleLabel");
	auto *detailLabel = combo->findChild<QLabel *>("scheduletDetailLabel");
	auto *badge = combo->findChild<QLabel *>("scheduleIconLabel");
	// Pixels kept from the title besides the detail's own width. Without the TorvuShopping
	// platform the badge flag changes nothing and 55 are kept; with it 60 are, or 98 when the
	// badge shows.
	const struct {
		const char *platform;
		bool badge;
		int reserved;
	} cases[] = {{"", false, 55}, {"", true, 55}, {"TorvuShopping", true, 98}, {"TorvuShopping", false, 60}};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.platform) + (c.badge ? " with badge" : ""));
		// Set before the call below, whose layout depends on it.
		combo->setProperty("platform", QString::fromLatin1(c.platform));
		combo->setTitleDetailAndBadge(title, detail, c.badge);
		const int width =
			combo->width() - c.reserved - detailLabel->fontMetrics().horizontalAdvance(detailLabel->text());
		EXPECT_EQ(titleLabel->text(), titleLabel->fontMetrics().elidedText(title, Qt::ElideRight, width));
		EXPECT_EQ(badge->isHidden(), !(c.badge && QLatin1String(c.platform) == QLatin1String("TorvuShopping")));
	}

	// A wider button shows more of the title once its resize has been handled.
	combo->setProperty("platform", QVariant());
	combo->setTitleAndDetail(title, QString());
	const QString narrow = titleLabel->text();
	combo->resize(700, 40);
	const QString wide = titleLabel->fontMetrics().elidedText(title, Qt::ElideRight, 700 - 55);
	// If both widths gave the same text, the wait below would pass without the title being fitted
	// again.
	ASSERT_NE(wide, narrow);
	EXPECT_TRUE(vto::test::waitUntil([&] { return titleLabel->text() == wide; }, 5s))
		<< titleLabel->text().toStdString();
}

class ScheduleThumbnailTest : public ScheduleComboxTest {
protected:
	void SetUp() override
	{
		ScheduleComboxTest::SetUp();
		// start() gives 0 when the server could not be started.
		ASSERT_GT(server.start(), 0);
		server.route("/thumb/red.png", [](const QHttpServerRequest &) {
			return QHttpServerResponse("image/png", png_of(Qt::red));
		});
		server.route("/thumb/blue.png", [](const QHttpServerRequest &) {
			return QHttpServerResponse("image/png", png_of(Qt::blue));
		});
	}

	// Counts the requests for exactly this path, which is how the tests tell a cached picture from
	// a second download.
	int requestsTo(const QString &path) const
	{
		int count = 0;
		for (const auto &r : server.requests())
			count += r.url.path() == path;
		return count;
	}

	VTOScheComboxItemData withThumb(const QString &id, const QString &path) const
	{
		VTOScheComboxItemData data = record(id);
		// The base address is known once the server has started, so records are built after SetUp.
		data.imgUrl = server.baseUrl() + path;
		return data;
	}

	ComplexHeaderIcon *thumbOf(int index) const { return row(index)->findChild<ComplexHeaderIcon *>("imgLabel"); }

	// The colour the thumbnail paints at its centre.
	static QColor centreOf(ComplexHeaderIcon *label)
	{
		QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
		// Where the label paints nothing the image stays transparent, which near() tells apart
		// from an opaque colour by its alpha.
		image.fill(Qt::transparent);
		// Empty flags leave out the window background and child widgets, so just the label's own
		// painting is measured.
		label->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
		return image.pixelColor(image.width() / 2, image.height() / 2);
	}

	static bool near(const QColor &a, const QColor &b)
	{
		// Up to 12 of 255 per channel is allowed for scaling and smooth edges.
		return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
		       std::abs(a.blue() - b.blue()) <= 12 && std::abs(a.alpha() - b.alpha()) <= 12;
	}

	vto::test::LocalHttpServer server;
};

TEST_F(ScheduleThumbnailTest, AThumbnailIsFetchedOncePerAddress)
{
	combo->showScheduleMenu({withThumb("s1", "/thumb/red.png")});
	// Waits for the painted colour, which shows that the download has arrived and been drawn.
	ASSERT_TRUE(vto::test::waitUntil([&] { return near(centreOf(thumbOf(0)), Qt::red); }, 10s));
	const QString path = thumbOf(0)->pixmapPath();
	// The channel store keeps the downloaded picture in memory and lets its cached file go.
	EXPECT_FALSE(path.isEmpty());
	EXPECT_TRUE(VTOChannelDataAPI::instance()->hasCachedImage(path));

	// Later rows take the file at once, also after the menu closed.
	combo->menu()->hide();
	combo->showScheduleMenu({withThumb("s2", "/thumb/red.png"), withThumb("s3", "/thumb/red.png"),
				 withThumb("s4", "/thumb/blue.png")});
	// Checked with no wait after the fill: a known address has its path as soon as the row is
	// made.
	EXPECT_EQ(thumbOf(0)->pixmapPath(), path);
	EXPECT_EQ(thumbOf(1)->pixmapPath(), path);
	// The new address is asked after the known ones would have been.
	ASSERT_TRUE(vto::test::waitUntil([&] { return near(centreOf(thumbOf(2)), Qt::blue); }, 10s));
	// Three rows in two fills used the red address, yet the server saw one request.
	EXPECT_EQ(requestsTo("/thumb/red.png"), 1);
	EXPECT_EQ(requestsTo("/thumb/blue.png"), 1);
	EXPECT_TRUE(near(centreOf(thumbOf(0)), Qt::red));
}

TEST_F(ScheduleThumbnailTest, AFailedThumbnailShowsTheProfilePictureAndIsAskedAgain)
{
	QSvgRenderer profile(QStringLiteral(":/images/img-kmova-profile.svg"));
	ASSERT_TRUE(profile.isValid());
	// The profile picture is drawn here at 34 by 34, so the expected colour comes from the same
	// resource and not from a fixed value.
	QImage expected(34, 34, QImage::Format_ARGB32_Premultiplied);
	expected.fill(Qt::transparent);
	{
		// The inner scope ends the painter before the image is read.
		QPainter painter(&expected);
		profile.render(&painter);
	}
	const QColor profileCentre = expected.pixelColor(17, 17);

	// The server has no route for this path, so the download fails.
	combo->showScheduleMenu({withThumb("s1", "/thumb/missing.png")});
	ASSERT_TRUE(vto::test::waitUntil([&] { return requestsTo("/thumb/missing.png") == 1; }, 10s));
	ASSERT_TRUE(vto::test::waitUntil([&] { return near(centreOf(thumbOf(0)), profileCentre); }, 10s))
		<< centreOf(thumbOf(0)).name(QColor::HexArgb).toStdString();
	EXPECT_EQ(thumbOf(0)->pixmapPath(), ":/images/img-kmova-profile.svg");
	// A failure leaves nothing in the cache, which is why the same fill below sends a second
	// request.
	EXPECT_TRUE(VTOScheduleComboxItem::cachedThumbnailPath(server.baseUrl() + "/thumb/missing.png").isEmpty());

	combo->showScheduleMenu({withThumb("s1", "/thumb/missing.png")});
	EXPECT_TRUE(vto::test::waitUntil([&] { return requestsTo("/thumb/missing.png") == 2; }, 10s));

	// A row without an address has no thumbnail place.
	combo->showScheduleMenu({record("bare")});
	EXPECT_TRUE(row(0)->findChild<QWidget *>("leftWidget")->isHidden());
}

} // namespace
} // namespace schedule_combox_test
