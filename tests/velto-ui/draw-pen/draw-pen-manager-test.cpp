// The draw-pen manager without an engine: its cursors, its logs and how its
// drawings follow the scene list.

#include "journal-records.hpp"
#include "main/VTODrawPen/VTODrawPenMgr.h"
#include "main/VTODrawPen/VTODrawPenWin.h"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QColor>

namespace {

// The manager outlives each case, so the scale function, scenes and tools a case set are dropped
// in TearDown; the case that expects no current drawing depends on that.
class DrawPenManager : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		pens()->resetTools();
	}
	void TearDown() override
	{
		pens()->setPreviewScaleSource(nullptr);
		pens()->removeAllScenes();
		pens()->resetTools();
	}
	static VTODrawPenMgr *pens() { return VTODrawPenMgr::instance(); }
};

struct CursorCase {
	int tool;
	int widthIndex;
	float scale;
	int cx, cy;
};

class DrawPenCursor : public DrawPenManager, public testing::WithParamInterface<CursorCase> {};

TEST_P(DrawPenCursor, IsSizedByTheWidthAndThePreviewScale)
{
	const CursorCase &c = GetParam();
	pens()->setPreviewScaleSource([s = c.scale] { return s; });
	pens()->setLineWidthIndex(c.widthIndex);
	pens()->setToolType(c.tool);
	const QPixmap cursor = pens()->cursorPixmap();
	EXPECT_EQ(cursor.width(), c.cx);
	EXPECT_EQ(cursor.height(), c.cy);
}

// At index 4 and scale 1 the glow pen's cursor is 26 pixels, twice the 13 that the next test finds
// for the default tool. The highlighter's is the one that is not square, and shape and rubber
// share 28 by 28.
INSTANTIATE_TEST_SUITE_P(Cases, DrawPenCursor,
			 testing::Values(CursorCase{DrawPenToolPen, 1, 0.5f, 6, 6},
					 CursorCase{DrawPenToolGlowPen, 4, 1.0f, 26, 26},
					 CursorCase{DrawPenToolHighlighter, 0, 1.0f, 2, 6},
					 CursorCase{DrawPenToolShape, 1, 1.0f, 28, 28},
					 CursorCase{DrawPenToolRubber, 1, 1.0f, 28, 28}));

TEST_F(DrawPenManager, TheWhitePensRingTurnsDark)
{
	pens()->setPreviewScaleSource([] { return 1.0f; });
	pens()->setLineWidthIndex(4); // 18: s = 9, a 13-pixel disc, ring from radius 5 to 6.
	struct Case {
		int colorIndex;
		QColor ring;
		QColor inner;
	};
	for (const Case &c : {Case{0, QColor(Qt::white), QColor(0x06, 0xF7, 0xD8)},
			      Case{5, QColor(0x12, 0x12, 0x12), QColor(Qt::white)}}) {
		pens()->setColorIndex(c.colorIndex);
		// This format is not premultiplied, so a half-covered ring pixel gives its colour apart
		// from its alpha.
		const QImage image = pens()->cursorPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
		ASSERT_EQ(image.width(), 13);
		// Column 6 is the middle of 13: row 0 meets the ring at the top and row 6 is the disc's
		// centre. The ring's edge is soft, hence the alpha bound and the tolerance of 8, while the
		// centre must match exactly.
		const QColor ring = image.pixelColor(6, 0);
		const QColor inner = image.pixelColor(6, 6);
		EXPECT_GT(ring.alpha(), 100) << c.colorIndex;
		EXPECT_NEAR(ring.red(), c.ring.red(), 8) << "colour " << c.colorIndex;
		EXPECT_NEAR(ring.blue(), c.ring.blue(), 8) << "colour " << c.colorIndex;
		EXPECT_EQ(inner.rgb(), c.inner.rgb()) << "colour " << c.colorIndex;
	}
	// The loop ended on index 5, the white pen.
	EXPECT_EQ(pens()->color(), 0xFFFFFFFFu);
}

TEST_F(DrawPenManager, IndexesOutsideThePaletteKeepTheLastValue)
{
	pens()->setColorIndex(3);
	// Index 12 is stored as given, but the colour stays that of index 3. The width behaves alike
	// below: -1 leaves the 10 of index 2.
	pens()->setColorIndex(12);
	EXPECT_EQ(pens()->colorIndex(), 12);
	EXPECT_EQ(pens()->color(), 0xFF6FD96Fu);
	pens()->setLineWidthIndex(2);
	pens()->setLineWidthIndex(-1);
	EXPECT_EQ(pens()->lineWidth(), 10);
}

TEST_F(DrawPenManager, CommandsAndToolsAreLoggedEvenWithoutADrawing)
{
	// Started before the first command and in a folder of its own, so the count of records at the
	// end covers this case alone.
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("journal")));
	ASSERT_EQ(pens()->currentDrawing(), nullptr);
	pens()->undo();
	pens()->clear();
	pens()->setToolType(1);
	pens()->setShapeType(2);
	pens()->setColorIndex(7);
	pens()->setToolType(9);
	EXPECT_TRUE(pens()->isUndoEmpty());
	EXPECT_TRUE(pens()->isRedoEmpty());
	EXPECT_TRUE(pens()->isVisible());

	const auto records = vto::test::journalRecords();
	struct Expected {
		const char *message;
		const char *word;
	};
	// Texts are compared literally, spelling included, so a changed message in the manager has to
	// be changed here too.
	for (const Expected &e : {Expected{"Undo Clicked", "Undo"}, Expected{"Clear Clicked", "Clear"},
				  Expected{"Hightlighter Clicked", "Hightlighter"},
				  Expected{"Rectangele Clicked", "Rectangele"}, Expected{"Set Color 7", "SetColor"}}) {
		const vto::test::Record record = vto::test::findMessage(records, e.message);
		ASSERT_FALSE(record.is_null()) << e.message;
		EXPECT_EQ(record["module"], "main/drawpen");
		EXPECT_EQ(record["fields"]["X-DP-SHORTCUT"], e.word) << e.message;
	}
	// Six calls were made above and five are recorded.
	EXPECT_EQ(records.size(), 5u) << "tool 9 logs nothing";
}

TEST_F(DrawPenManager, DrawingsFollowTheSceneListsRenames)
{
	pens()->addScene("A");
	pens()->addScene("B");
	const auto a = pens()->drawing("A");
	const auto b = pens()->drawing("B");
	ASSERT_NE(a, nullptr);
	// Before the rename A leads to a and B to b; after it B leads to a, and b is no longer listed.
	pens()->renameScene("A", "B");
	EXPECT_EQ(pens()->drawing("B"), a) << "the moved drawing replaces the one under its new name";
	EXPECT_FALSE(pens()->hasScene("A"));
	pens()->addScene("B");
	EXPECT_NE(pens()->drawing("B"), a) << "adding a listed name starts an empty drawing";
	// The name was added twice and appears once.
	EXPECT_EQ(pens()->sceneNames(), QStringList{"B"});
}

} // namespace
