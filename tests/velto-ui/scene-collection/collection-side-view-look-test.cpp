// The side view's look offscreen: every tile, picture and button is drawn
// from an image that is there, and the collection search box wears its own
// style; the popup marks and lights the row under the mouse.

#include "collection-list-fixture.hpp"
#include "locale.hpp"

#include "scene-collection/VTOClickButton.h"
#include "scene-collection/VTOSceneCollectionItem.h"
#include "scene-collection/VTOSceneCollectionListView.h"
#include "scene-collection/VTOSceneCollectionManagement.h"
#include "scene-collection/VTOSceneCollectionModel.h"
#include "scene-collection/VTOSceneCollectionView.h"

#include <libwidgetkit/VTOSearchLineEdit.h>
#include <libwidgetkit/VTOStyle.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <memory>

namespace collection_test {
namespace {

// Draws the side view, the popup and their parts into images and judges them by their pixels.
// colours_of gathers the distinct colours of an area, so a result of one colour means a blank
// picture, while single pixels at chosen points show which style rule is in force.
// SideViewLookTest builds a fresh view for each case with two records, Alpha as row 0 and current,
// Beta as row 1, and shows it, because the visibility and tooltip checks need a window on the
// screen. The mouse is played by events sent straight to a widget. The popup case builds its own
// list on the plain folder fixture.
QSet<QRgb> colours_of(const QImage &image, const QRect &area)
{
	QSet<QRgb> colours;
	// Reading a pixel outside the image is invalid, so the area is cut to it first; an area wholly
	// outside gives an empty set.
	const QRect inside = area.intersected(image.rect());
	for (int y = inside.top(); y <= inside.bottom(); ++y)
		for (int x = inside.left(); x <= inside.right(); ++x)
			colours.insert(image.pixel(x, y));
	return colours;
}

QSet<QRgb> colours_of(QWidget *widget)
{
	// A grab draws the children too, so the colours of a tile include those of its icon and text.
	const QImage image = widget->grab().toImage();
	return colours_of(image, image.rect());
}

void enter(QWidget *widget)
{
	// sendEvent delivers before it returns, so the effect can be checked on the next line. The
	// real pointer does not move.
	QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
	QCoreApplication::sendEvent(widget, &event);
}

class SideViewLookTest : public CollectionFolderTest {
protected:
	void SetUp() override
	{
		CollectionFolderTest::SetUp();
		// The view's own sheet alone: the process's application may be the
		// studio's, made by an earlier case with the studio's sheet, whose
		// fields share the collection box's background (put back after the
		// case).
		qApp->setStyleSheet(QString());
		view = std::make_unique<VTOSceneCollectionView>();
		VTOSceneCollectionList list;
		for (const char *name : {"Alpha", "Beta"}) {
			VTOSceneCollectionData record;
			record.name = QString::fromLatin1(name);
			// No file is written for these paths here; the cases look at style and pictures, not
			// at save times.
			record.path = folder + record.name + QStringLiteral(".json");
			list.append(record);
		}
		list[0].current = true;
		view->SetSceneCollectionList(list);
		view->show();
		// A fatal failure in SetUp keeps the case's body from running, so the cases can count on
		// an exposed window.
		ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
	}
	void TearDown() override
	{
		// The view goes first, while what the base fixture set up is still in place.
		view.reset();
		CollectionFolderTest::TearDown();
	}
	template<typename T> T *named(const char *name) const
	{
		// The search goes through all descendants and matches the type as well as the name. A
		// missing child is reported here by name and comes back as null.
		T *found = view->findChild<T *>(QString::fromLatin1(name));
		EXPECT_NE(found, nullptr) << name;
		return found;
	}

	std::unique_ptr<VTOSceneCollectionView> view;
};

TEST_F(SideViewLookTest, EveryImageTheSheetNamesIsThere)
{
	// The captured part is what stands between the brackets, up to the first closing one.
	const QRegularExpression url(QStringLiteral("url\\(([^)]+)\\)"));
	QSet<QString> images;
	for (const auto &match : url.globalMatch(view->styleSheet()))
		images.insert(match.captured(1));
	for (const char *expected : {"ic-add.svg", "ic-import.svg", "img-scene-template.svg", "ic-nodata-search.svg",
				     "ic-search.svg", "ic-row-delete-disable.svg"}) {
		// The slash in the comparison makes the whole file name count: a path ending in
		// /ic-add.svg matches, one ending in /pic-add.svg does not. The folder is left open.
		const bool named = std::any_of(images.begin(), images.end(), [&](const QString &image) {
			return image.endsWith(QLatin1Char('/') + QLatin1String(expected));
		});
		EXPECT_TRUE(named) << expected;
	}
	for (const QString &image : images) {
		SCOPED_TRACE(image.toStdString());
		EXPECT_TRUE(QFile::exists(image));
		// Existing is not enough: an SVG loads only when Qt has a reader for the format, and
		// without one the image is null.
		EXPECT_FALSE(QImage(image).isNull()) << "the picture can be drawn";
	}
}

TEST_F(SideViewLookTest, NoTilePictureOrButtonIsBlank)
{
	VTOClickButton *newTile = view->newTile();
	VTOClickButton *importTile = view->importTile();
	struct Shown {
		const char *what;
		QWidget *widget;
	};
	// The icon holders show nothing but their image, so one colour is a blank.
	std::vector<Shown> shown = {
		{"new tile", newTile},
		{"new tile icon", newTile->findChild<QPushButton *>(QStringLiteral("iconButton"))},
		{"import tile", importTile},
		{"import tile icon", importTile->findChild<QPushButton *>(QStringLiteral("iconButton"))},
		{"template tile", named<QWidget>("sceneTemplateButton")},
		{"template picture", named<QLabel>("imageLabel")},
		{"help icon", named<QWidget>("winHelpLabel")},
		{"close button", named<QPushButton>("closeBtn")},
	};
	for (const Shown &s : shown) {
		SCOPED_TRACE(s.what);
		// The icon holders come from a bare findChild, which gives null when nothing matches, so
		// this stands before the first use.
		ASSERT_NE(s.widget, nullptr);
		EXPECT_TRUE(s.widget->isVisible());
		EXPECT_GT(colours_of(s.widget).size(), 1);
	}
	EXPECT_EQ(named<QWidget>("sceneTemplateButton")->size(), QSize(322, 290));
	EXPECT_EQ(named<QLabel>("imageLabel")->size(), QSize(262, 153));
	EXPECT_EQ(newTile->findChild<QPushButton *>(QStringLiteral("iconButton"))->size(), QSize(28, 28));

	// The two tiles' icons are not the same picture.
	EXPECT_NE(newTile->findChild<QPushButton *>(QStringLiteral("iconButton"))->grab().toImage(),
		  importTile->findChild<QPushButton *>(QStringLiteral("iconButton"))->grab().toImage());

	// The two import choices are checked only after the pointer has entered the tile.
	enter(importTile);
	for (QPushButton *choice : {importTile->importFromLocal(), importTile->importFromOther()}) {
		SCOPED_TRACE(choice->objectName().toStdString());
		ASSERT_TRUE(choice->isVisible());
		EXPECT_GT(colours_of(choice).size(), 1);
	}
	// Ends the hover on the tile before the whole page is grabbed below.
	QEvent leave(QEvent::Leave);
	QCoreApplication::sendEvent(importTile, &leave);

	// The rows sit on the dark page, the one under the mouse lighter, and it
	// shows its four buttons, each with its picture.
	VTOSceneCollectionItem *row = view->listView()->itemWidget(1);
	ASSERT_NE(row, nullptr);
	const QImage page = view->grab().toImage();
	// The point is given in the list's coordinates and mapped to the view's, because the page
	// image covers the whole view.
	const QPoint below = view->listView()->mapTo(view.get(), QPoint(view->listView()->width() / 2, 200));
	EXPECT_EQ(QColor(page.pixel(below)), QColor(0x27, 0x27, 0x27)) << "the list's page";
	row->SetHoverState(true);
	// Three pixels below the top edge the background is read, not the text in the middle of the
	// row.
	EXPECT_EQ(QColor(row->grab().toImage().pixel(row->width() / 2, 3)), QColor(0x44, 0x44, 0x44));
	// Row 0 is the current collection and still has the page's colour, so the lighter shade comes
	// from the hover and not from being current.
	EXPECT_EQ(QColor(view->listView()->itemWidget(0)->grab().toImage().pixel(row->width() / 2, 3)),
		  QColor(0x27, 0x27, 0x27));
	for (const char *button : {"applyBtn", "renameBtn", "deleteBtn", "advBtn"}) {
		SCOPED_TRACE(button);
		auto *widget = row->findChild<QPushButton *>(QString::fromLatin1(button));
		ASSERT_NE(widget, nullptr);
		ASSERT_TRUE(widget->isVisible());
		EXPECT_GT(colours_of(widget).size(), 1);
	}
	QPushButton *deleteBtn = row->findChild<QPushButton *>(QStringLiteral("deleteBtn"));
	// Taken while the row is hovered and the button enabled; the second picture differs only by
	// the disabled state.
	const QImage enabled = deleteBtn->grab().toImage();
	deleteBtn->setEnabled(false);
	EXPECT_NE(deleteBtn->grab().toImage(), enabled) << "a disabled button looks disabled";
}

TEST_F(SideViewLookTest, ASearchWithoutMatchesShowsTheSearchPicture)
{
	view->searchEdit()->setText(QStringLiteral("no such collection"));
	// The page is waited for, up to five seconds, as the search need not take effect within
	// setText.
	ASSERT_TRUE(vto::test::waitUntil([&] { return view->shownPage() == VTOSceneCollectionView::Page::NoData; },
					 std::chrono::seconds(5)));
	QLabel *icon = named<QLabel>("noDataIcon");
	// findChild finds hidden widgets as well, so visibility is checked apart from presence.
	ASSERT_TRUE(icon->isVisible());
	EXPECT_EQ(icon->size(), QSize(90, 90));
	EXPECT_GT(colours_of(icon).size(), 1);

	// The clear button the search shows is drawn too.
	auto *clear = view->searchEdit()->findChild<QToolButton *>(QStringLiteral("searchDeleteBtn"));
	ASSERT_NE(clear, nullptr);
	ASSERT_TRUE(clear->isVisible());
	EXPECT_GT(colours_of(clear).size(), 1);
}

TEST_F(SideViewLookTest, TheCollectionSearchBoxWearsItsOwnStyle)
{
	VTOSearchLineEdit *search = view->searchEdit();
	ASSERT_EQ(search->property("usedFor").toString(), "collection");
	// Gives two facts about one picture: how many colours the left 36 pixels hold, where the
	// magnifier sits, and the colour at the centre, which stands for the background.
	const auto look = [&] {
		const QImage image = search->grab().toImage();
		const QRect magnifier(0, 0, 36, image.height());
		return std::make_pair(colours_of(image, magnifier).size(),
				      QColor(image.pixel(image.width() / 2, image.height() / 2)));
	};
	const auto styled = look();
	EXPECT_GT(styled.first, 1) << "the magnifier before the text";
	EXPECT_EQ(styled.second, QColor(0x1e, 0x1e, 0x1e));

	// The look follows the property, not the box's name.
	vto_flush_style(search, "usedFor", QStringLiteral("other"));
	EXPECT_NE(look().second, QColor(0x1e, 0x1e, 0x1e));
	// Qt does not apply property selectors again by itself when a property changes, so the value
	// goes through vto_flush_style and not a bare setProperty. Setting it back shows that the
	// change works both ways.
	vto_flush_style(search, "usedFor", QStringLiteral("collection"));
	EXPECT_EQ(look().second, QColor(0x1e, 0x1e, 0x1e));
}

TEST_F(SideViewLookTest, TheHelpIconShowsItsTipBelowItselfOnTheScreen)
{
	// Away from the screen's left edge, a tip placed by window coordinates alone would land 40
	// pixels off and fail the range below.
	view->move(40, 10);
	QWidget *help = named<QWidget>("winHelpLabel");
	// Clears a tip left by an earlier case, so that a visible one must come from this enter event.
	QToolTip::hideText();
	enter(help);
	ASSERT_TRUE(QToolTip::isVisible());
	EXPECT_EQ(QToolTip::text(), lookup_text("Scene.Collection.View.Help.Tooltip"));
	// Two empty texts would also pass the comparison above.
	EXPECT_FALSE(QToolTip::text().isEmpty());
	QWidget *tip = nullptr;
	// QToolTip does not hand out its widget, so the tip is found among the top-level windows by
	// Qt's internal class name.
	for (QWidget *widget : QApplication::topLevelWidgets())
		if (widget->inherits("QTipLabel") && widget->isVisible())
			tip = widget;
	ASSERT_NE(tip, nullptr);
	// The tip starts a few pixels right of the icon's place in the window,
	// counted from the window's place on the screen.
	const int expected = view->x() + help->x() + 3;
	EXPECT_GE(tip->x(), expected);
	// The range leaves room for the few pixels Qt itself adds when it places a tip.
	EXPECT_LE(tip->x(), expected + 4);
	QToolTip::hideText();
}

TEST_F(CollectionFolderTest, ThePopupMarksOnlyTheRowUnderTheMouse)
{
	VTOSceneCollectionManagement popup;
	VTOSceneCollectionList list;
	for (const char *name : {"One", "Two", "Three"}) {
		VTOSceneCollectionData record;
		record.name = QString::fromLatin1(name);
		record.path = folder + record.name + QStringLiteral(".json");
		list.append(record);
	}
	popup.SetSceneCollectionList(list);
	// Room for four rows with three in the list, so all three fit at once.
	popup.ResizeToRows(4);
	popup.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
	VTOSceneCollectionModel *model = popup.listView()->model();
	// The order goes down the list and then back to the top. No leave event is sent in between, so
	// entering a row must itself clear the mark on the one before.
	for (int entered : {1, 2, 0}) {
		SCOPED_TRACE(entered);
		VTOSceneCollectionItem *row = popup.listView()->itemWidget(entered);
		ASSERT_NE(row, nullptr);
		enter(row);
		for (int r = 0; r < model->rowCount(); ++r) {
			// Checks the model's mark and the drawn colour for every row, since either could
			// change without the other.
			EXPECT_EQ(model->at(r).enter, r == entered) << r;
			VTOSceneCollectionItem *shown = popup.listView()->itemWidget(r);
			const QColor colour = shown->grab().toImage().pixel(shown->width() / 2, 3);
			EXPECT_EQ(colour, r == entered ? QColor(0x44, 0x44, 0x44) : QColor(0x2d, 0x2d, 0x2d)) << r;
		}
	}
}

} // namespace
} // namespace collection_test
