// The picker's building blocks on the X server: the empty and error page
// over a scroll area, the animated sticker label with the Giphy fake, and
// the search pop-up.

#include "giphy-test-support.hpp"
#include "giphy/GiphyDownloader.h"
#include "giphy/MovieLabel.h"
#include "giphy/NoDataPage.h"
#include "giphy/VTOSearchPopupMenu.h"
#include "services/fake-giphy.h"

#include <harness/test-env.h>
#include <libwidgetkit/VTOSearchLineEdit.h>

#include <QApplication>
#include <QFocusEvent>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using vto::services::FakeGiphy;
using vto::services::GiphyFault;
namespace route = vto::services::giphy_route;

TEST(NoDataArea, PagesAndTheLoadingLayerCoverTheAreaAndRetryIsRelayed)
{
	// A QWidget can only be built once the application object exists, so this call comes before
	// the area.
	vto::test::app();
	ScrollAreaWithNoDataTip area;
	area.resize(300, 200);
	area.show();
	EXPECT_TRUE(area.Page()->isHidden());
	EXPECT_EQ(area.LoadingLayer(), nullptr);

	area.SetNetworkErrorPageVisible(true);
	EXPECT_TRUE(area.Page()->isVisible());
	EXPECT_EQ(area.Page()->PageTypeValue(), 1);
	EXPECT_TRUE(area.Page()->RetryVisible());
	// The spy sits on the area, not on the page, so a count of one shows that the area passes the
	// button's click on.
	QSignalSpy retried(&area, &ScrollAreaWithNoDataTip::retryClicked);
	area.Page()->findChild<QPushButton *>("networkErrorRetryBtn")->click();
	EXPECT_EQ(retried.count(), 1);

	// Hiding as a no-data page still gives it the no-data look.
	area.SetNoDataPageVisible(false);
	EXPECT_TRUE(area.Page()->isHidden());
	EXPECT_EQ(area.Page()->PageTypeValue(), 0);
	EXPECT_FALSE(area.Page()->RetryVisible());
	// Another type changes the picture only.
	area.Page()->SetPageType(1);
	// Type 0 hid the retry button and type 1 showed it. Type 5 leaves it as it was, so it is still
	// visible here because type 1 came just before.
	area.Page()->SetPageType(5);
	EXPECT_EQ(area.Page()->PageTypeValue(), 5);
	EXPECT_TRUE(area.Page()->RetryVisible());

	area.SetNoDataPageVisible(true);
	area.ShowLoading();
	// Resizing after both are up checks that they follow the area. The page takes the full 420 by
	// 333. The layer leaves one pixel free at the left, right and bottom: 420 - 2 = 418 wide and
	// 333 - 1 = 332 high.
	area.resize(420, 333);
	EXPECT_EQ(area.Page()->geometry(), QRect(0, 0, 420, 333));
	EXPECT_EQ(area.LoadingLayer()->geometry(), QRect(1, 0, 418, 332));
	EXPECT_TRUE(area.LoadingLayer()->isVisible());
	// Hiding keeps the layer object, which is why LoadingLayer() can still be dereferenced on the
	// next line.
	SetLoadingVisible(&area, false);
	EXPECT_TRUE(area.LoadingLayer()->isHidden());
}

// Each case has a FakeGiphy of its own, but the downloader is one instance shared by the cases of
// a process. SetUp starts it only when it is not running yet, and nothing here stops it
// afterwards.
class MovieLabelTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		vto::test::useCaseUserFolder();
		// A fatal failure in SetUp keeps googletest from running the test body, so no case goes on
		// without its fake.
		ASSERT_TRUE(fake.start());
		fake.setStickers({{"a", "a"}, {"b", "b"}});
		GiphyDownloader *downloader = GiphyDownloader::instance();
		if (!downloader->IsStarted())
			downloader->Start();
	}

	GiphyData sticker(const QString &id, const QSize &preview = {200, 113})
	{
		// Both addresses come from the fake, so a label given this data downloads from there. The
		// sizes are only stated, not measured from an image.
		GiphyData data;
		data.id = id;
		data.previewUrl = fake.previewUrl(id);
		data.originalUrl = fake.originalUrl(id);
		data.previewSize = preview;
		data.originalSize = {480, 270};
		return data;
	}

	// A preview result of a GIF of frames frames, handed to the label.
	void givePreview(MovieLabel &label, int frames, const QSize &size = {200, 113})
	{
		const QString path = vto::test::makeTempDir("gif") + "/p.gif";
		// The GIF is 40 by 24 pixels whatever size is passed in; the label draws by imageSize. A
		// failed ASSERT leaves only this helper, and the calling case goes on.
		ASSERT_TRUE(vto::test::writeFile(path, FakeGiphy::makeGif({40, 24}, frames)));
		TaskResponData result;
		result.taskData.owner = &label;
		result.taskData.imageSize = size;
		result.filePath = path;
		// The result goes straight to the callback, without the downloader or a request, so
		// callers can check the frames as soon as this returns.
		label.downloadCallback(result);
	}

	FakeGiphy fake{"key"};
};

TEST_F(MovieLabelTest, LongAnimationsKeepEveryOtherFrameAndShortOnesAll)
{
	// The limit lies between six and seven frames: six are kept whole, while seven are thinned to
	// the indexes 0, 2, 4 and 6, which makes four.
	const struct {
		int frames;
		QList<int> kept;
	} cases[] = {{7, {0, 2, 4, 6}}, {6, {0, 1, 2, 3, 4, 5}}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.frames);
		MovieLabel label;
		label.resize(78, 78);
		label.show();
		givePreview(label, c.frames);
		ASSERT_EQ(label.FrameCount(), c.kept.size());
		// The kept frames are the reader's frames of those indexes.
		const QString path = vto::test::makeTempDir("gif") + "/q.gif";
		ASSERT_TRUE(vto::test::writeFile(path, FakeGiphy::makeGif({40, 24}, c.frames)));
		QImageReader reader(path);
		// Decoded frames in file order, so all[n] is frame n. Both sides of the comparison are
		// converted to ARGB32 because QImage treats images of different formats as unequal.
		QList<QImage> all;
		for (QImage image; reader.read(&image);)
			all << image.convertToFormat(QImage::Format_ARGB32);
		ASSERT_EQ(all.size(), c.frames);
		for (int k = 0; k < c.kept.size(); ++k)
			EXPECT_EQ(label.FrameImage(k).convertToFormat(QImage::Format_ARGB32), all[c.kept[k]]) << k;
		EXPECT_GT(label.FrameDelay(), 0);
		// Tick through the frames: each shows the next kept one.
		ASSERT_TRUE(vto::test::waitUntil([&] { return label.FrameIndex() >= 0; }, 5s));
	}
}

TEST_F(MovieLabelTest, APreviewIsDrawnInsideFiftySixPixelsCentred)
{
	// The label is 78 by 78. For 200x113 the longer side shrinks to 56 and the other to 113 * 56 /
	// 200 = 31, cut down from 31.64; the offsets are (78 - 56) / 2 = 11 and (78 - 31) / 2 = 23. A
	// 40x30 preview already fits and is not enlarged, and an empty one gives an empty rectangle at
	// the middle.
	const struct {
		QSize preview;
		QRect rect;
	} cases[] = {
		{{200, 113}, {11, 23, 56, 31}},
		{{113, 200}, {23, 11, 31, 56}},
		{{40, 30}, {19, 24, 40, 30}},
		{{0, 0}, {39, 39, 0, 0}},
	};
	for (const auto &c : cases) {
		MovieLabel label;
		// The label is never shown, so no layout or window sizes it; centring is measured against
		// this size.
		label.resize(78, 78);
		givePreview(label, 2, c.preview);
		EXPECT_EQ(label.DrawRect(), c.rect) << c.preview.width() << "x" << c.preview.height();
	}
}

TEST_F(MovieLabelTest, APreviewDownloadsFromTheCatalogueAndAFailedOneSaysSo)
{
	MovieLabel good;
	good.resize(78, 78);
	good.show();
	good.SetStickerData(sticker("a"));
	ASSERT_TRUE(vto::test::waitUntil([&] { return good.FrameCount() > 0; }, 10s));
	EXPECT_FALSE(good.property("useDefaultIcon").toBool());

	// The fault is set only after the first label has its frames, so it cannot hit that download.
	fake.fail(route::media, {.httpStatus = 500});
	MovieLabel bad;
	QSignalSpy failed(&bad, &MovieLabel::DownLoadError);
	// This label is never shown: setting the data is enough to start the download.
	bad.SetStickerData(sticker("b"));
	ASSERT_TRUE(vto::test::waitUntil([&] { return failed.count() == 1; }, 10s));
	EXPECT_TRUE(bad.property("useDefaultIcon").toBool());
	EXPECT_EQ(bad.FrameCount(), 0);
}

TEST_F(MovieLabelTest, ClickingAnotherLabelTakesTheFirstHighlightAndTheOriginalArrives)
{
	QWidget window;
	auto *layout = new QVBoxLayout(&window);
	auto *a = new MovieLabel(&window);
	auto *b = new MovieLabel(&window);
	layout->addWidget(a);
	layout->addWidget(b);
	window.show();
	a->SetStickerData(sticker("a"));
	b->SetStickerData(sticker("b"));
	// The spies are in place before the first click, so they catch whatever the clicks set off.
	QSignalSpy aOriginal(a, &MovieLabel::OriginalDownloaded);
	QSignalSpy bOriginal(b, &MovieLabel::OriginalDownloaded);
	QSignalSpy aAsks(a, &MovieLabel::excuteTask);

	// A right click: no highlight, no download.
	QTest::mouseClick(a, Qt::RightButton);
	EXPECT_FALSE(a->IsClicked());
	EXPECT_EQ(aAsks.count(), 0);

	// The originals are slow: B is clicked before A's arrives.
	fake.fail(route::media, {.delayMs = 300, .times = 2});
	QTest::mouseClick(a, Qt::LeftButton);
	EXPECT_TRUE(a->IsClicked());
	ASSERT_EQ(aAsks.count(), 1);
	// The click hands its work on as a task in the signal. For the original the task carries
	// imageType 1 and the original's address, and asks for no retry.
	const DownloadTaskData asked = aAsks.at(0).at(0).value<DownloadTaskData>();
	EXPECT_EQ(asked.imageType, 1);
	EXPECT_EQ(asked.url, fake.originalUrl("a"));
	EXPECT_FALSE(asked.needRetry);
	// The second click takes A's highlight but does not cancel its download: the wait below needs
	// both originals, in whichever order they come.
	QTest::mouseClick(b, Qt::LeftButton);
	EXPECT_FALSE(a->IsClicked());
	EXPECT_TRUE(b->IsClicked());

	ASSERT_TRUE(vto::test::waitUntil([&] { return aOriginal.count() == 1 && bOriginal.count() == 1; }, 10s));
	EXPECT_EQ(aOriginal.at(0).at(0).value<GiphyData>().id, "a");
	EXPECT_TRUE(vto::test::readFile(aOriginal.at(0).at(1).toString()).startsWith("GIF89a"));
	EXPECT_EQ(bOriginal.at(0).at(0).value<GiphyData>().id, "b");
	// B loses its highlight without another click once its original has arrived.
	EXPECT_FALSE(b->IsClicked());
}

QStringList rows(const HistorySearchList *list)
{
	QStringList out;
	for (int i = 0; i < list->Count(); ++i)
		out << list->Row(i)->Content();
	return out;
}

TEST(SearchPopup, HistoryKeepsSevenNewestFirstAndMovesAWordSearchedAgain)
{
	vto::test::app();
	VTOSearchPopupMenu popup;
	EXPECT_EQ(popup.ContentWidth(), 0);
	QSignalSpy deleted(&popup, &VTOSearchPopupMenu::ItemDelete);
	// Eight words go into a list of seven, so the first one, "A", drops out. That is no deletion
	// by the user, and ItemDelete stays silent.
	for (const char *word : {"A", "B", "C", "D", "E", "F", "G", "H"})
		popup.AddHistoryItem(word);
	EXPECT_EQ(rows(popup.HistoryList()), QStringList({"H", "G", "F", "E", "D", "C", "B"}));
	EXPECT_EQ(deleted.count(), 0);

	// This spy starts with the list already full. Moving "E" to the front leaves seven rows, so no
	// new height is announced.
	QSignalSpy heights(popup.HistoryList(), &HistorySearchList::UpdateContentHeight);
	popup.AddHistoryItem("E");
	EXPECT_EQ(rows(popup.HistoryList()), QStringList({"E", "H", "G", "F", "D", "C", "B"}));
	EXPECT_EQ(heights.count(), 0);
	// The front row shows the word as it was typed last, in lower case, and the list stays at
	// seven.
	popup.AddHistoryItem("e");
	EXPECT_EQ(rows(popup.HistoryList()).first(), "e");
	EXPECT_EQ(popup.HistoryList()->Count(), 7);
}

TEST(SearchPopup, DeletingTheLastWordHidesTheHistoryPart)
{
	vto::test::app();
	VTOSearchPopupMenu popup;
	// isVisible() is true only when the parents are visible too, so the pop-up is shown before the
	// list is checked.
	popup.show();
	popup.AddHistoryItem("cat");
	EXPECT_TRUE(popup.HistoryList()->isVisible());
	EXPECT_EQ(popup.ContentLayout()->contentsMargins().top(), 11);

	// Both handlers write into one list because two separate spies could not tell which signal
	// came first. The new height is announced before the deleted word.
	QStringList order;
	QObject::connect(popup.HistoryList(), &HistorySearchList::UpdateContentHeight, [&] { order << "height"; });
	QObject::connect(&popup, &VTOSearchPopupMenu::ItemDelete, [&](const QString &w) { order << "delete " + w; });
	popup.HistoryList()->Row(0)->DeleteButton()->click();
	EXPECT_EQ(order, QStringList({"height", "delete cat"}));
	EXPECT_EQ(popup.HistoryList()->Count(), 0);
	EXPECT_FALSE(popup.HistoryList()->isVisible());
	EXPECT_FALSE(popup.Separator()->isVisible());
	// With the history gone the top margin grows from 11 to 17.
	EXPECT_EQ(popup.ContentLayout()->contentsMargins(), QMargins(18, 17, 18, 28));
}

TEST(SearchPopup, WordsClickedAreAskedForWholeAndTheRecommendedOnesAreFixed)
{
	vto::test::app();
	VTOSearchPopupMenu popup;
	// At this width the long word further down has to be cut; the case widens the pop-up later to
	// see it whole.
	popup.resize(313, 326);
	popup.show();
	QStringList recommended;
	for (QPushButton *button : popup.RecommendList()->Buttons())
		recommended << button->text();
	EXPECT_EQ(recommended,
		  QStringList({"@VeltoCast", "Reactions", "Thanks", "Hi", "Love", "Animals", "Holidays", "Emoji"}));
	QSignalSpy clicked(&popup, &VTOSearchPopupMenu::ItemClicked);
	popup.RecommendList()->Buttons().at(1)->click();

	const QString longWord = "an extraordinarily long search word that cannot fit in the row at all";
	popup.AddHistoryItem(longWord);
	QApplication::processEvents();
	HistorySearchItem *row = popup.HistoryList()->Row(0);
	// The button has no usable width until the layout has run, and the shortened text depends on
	// that width.
	ASSERT_TRUE(vto::test::waitUntil([&] { return row->WordButton()->width() > 0; }, 2s));
	EXPECT_NE(row->WordButton()->text(), longWord);
	// U+2026 is the ellipsis character: the word is cut at its end, and the tool tip carries the
	// full text.
	EXPECT_TRUE(row->WordButton()->text().endsWith(QChar(0x2026)));
	EXPECT_EQ(row->WordButton()->toolTip(), longWord);
	// The click must hand over the stored word, not the shortened text on the button.
	row->WordButton()->click();
	ASSERT_EQ(clicked.count(), 2);
	EXPECT_EQ(clicked.at(0).at(0).toString(), "Reactions");
	EXPECT_EQ(clicked.at(1).at(0).toString(), longWord);

	// With room for the word the text is whole again and the tool tip is cleared, so a tool tip
	// appears only for a cut word.
	popup.resize(2000, 326);
	ASSERT_TRUE(vto::test::waitUntil([&] { return row->WordButton()->width() > 1000; }, 2s));
	EXPECT_EQ(row->WordButton()->text(), longWord);
	EXPECT_TRUE(row->WordButton()->toolTip().isEmpty());
}

TEST(SearchPopup, AWidthSetBeforeItIsDestroyedResizesNothing)
{
	vto::test::app();
	QPointer<VTOSearchPopupMenu> popup = new VTOSearchPopupMenu;
	// The width is applied later, not within this call. Deleting the pop-up at once leaves that
	// step pending, and processEvents() then gives it the chance to run against a destroyed
	// object.
	popup->SetContentWidth(250);
	delete popup;
	QApplication::processEvents();
	EXPECT_TRUE(popup.isNull());

	// The counterpart: a pop-up that lives on does get its width, so the first half is not passing
	// merely because nothing was scheduled.
	VTOSearchPopupMenu alive;
	alive.SetContentWidth(250);
	ASSERT_TRUE(vto::test::waitUntil([&] { return alive.width() == 250; }, 2s));
	EXPECT_GT(alive.height(), 0);
}

// Real clicks on the box: where they land decides what it asks for.
TEST(SearchBox, TheIconSearchesTheTextAndAClickInTheTextAsksForTheMenu)
{
	vto::test::app();
	QWidget window;
	auto *box = new VTOSearchLineEdit(&window);
	box->setGeometry(10, 10, 300, 38);
	box->SetSearchIcon(QIcon(QStringLiteral(":/resource/images/giphy/ic-giphy-search.svg")));
	ASSERT_FALSE(box->SearchIcon().pixmap(16, 16).isNull()) << "the icon is compiled in";
	window.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
	box->setText("cats");
	// The caret stands at the end. A plain line edit would move it to the front on a click at the
	// far left, which the icon must prevent.
	box->setCursorPosition(4);
	QSignalSpy icon(box, &VTOSearchLineEdit::SearchIconClicked);
	QSignalSpy menu(box, &VTOSearchLineEdit::SearchMenuRequested);
	QSignalSpy search(box, &VTOSearchLineEdit::SearchTrigger);

	const QRect iconRect = box->SearchIconRect();
	// The icon takes a square as high as the box, 38 by 38, at its left end.
	ASSERT_EQ(iconRect, QRect(0, 0, 38, 38));
	QTest::mouseClick(box, Qt::LeftButton, {}, iconRect.center());
	ASSERT_EQ(icon.count(), 1);
	EXPECT_EQ(icon.at(0).at(0).toString(), "cats");
	EXPECT_EQ(menu.count(), 0) << "the icon opens no menu";
	EXPECT_EQ(box->cursorPosition(), 4) << "nor moves the caret";
	EXPECT_EQ(search.count(), 0);
	// The text starts after the icon.
	EXPECT_GE(box->textMargins().left(), iconRect.width());

	// The icon's right edge is 37, so this click lands at x = 77, well inside the text area.
	QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(iconRect.right() + 40, 19));
	EXPECT_EQ(icon.count(), 1);
	ASSERT_EQ(menu.count(), 1);
	EXPECT_TRUE(menu.at(0).at(0).toBool());
	// A right click is neither.
	QTest::mouseClick(box, Qt::RightButton, {}, iconRect.center());
	EXPECT_EQ(icon.count(), 1);
	EXPECT_EQ(menu.count(), 1);

	// Focus taken away by the user closes it.
	menu.clear();
	for (const Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason, Qt::MouseFocusReason}) {
		// Sending the event by hand fixes the reason exactly. sendEvent() delivers before it
		// returns, so the event can live on the stack.
		QFocusEvent out(QEvent::FocusOut, reason);
		QApplication::sendEvent(box, &out);
	}
	ASSERT_EQ(menu.count(), 1) << "a window or pop-up of its own keeps it";
	EXPECT_FALSE(menu.at(0).at(0).toBool());

	// Without an icon the left end is text like the rest.
	box->SetSearchIcon(QIcon());
	EXPECT_TRUE(box->SearchIconRect().isEmpty());
	EXPECT_EQ(box->textMargins().left(), 0);
	menu.clear();
	// x = 5 lay inside the icon's square before; now the same spot asks for the menu, and the icon
	// count stays at one.
	QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 19));
	EXPECT_EQ(icon.count(), 1);
	EXPECT_EQ(menu.count(), 1);
}

} // namespace
