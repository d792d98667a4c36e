// One scene's drawing: strokes, erases and clears with their undo and redo.

#include "main/VTODrawPen/VTODrawPenCore.h"
#include "main/VTODrawPen/VTODrawPenMgr.h"
#include "main/VTODrawPen/VTODrawPenWin.h"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSignalSpy>

#include <map>
#include <set>

namespace {

vec2 pt(float x, float y)
{
	vec2 v;
	v.x = x;
	v.y = y;
	return v;
}

// Each case gets its own drawing, but the manager behind it is one shared instance, so its tools
// are reset before and after: a tool or colour left by one case would change the strokes of the
// next.
class DrawPenHistory : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		pens()->resetTools();
		made = std::make_unique<VTODrawPenWin>();
	}
	void TearDown() override { pens()->resetTools(); }

	static VTODrawPenMgr *pens() { return VTODrawPenMgr::instance(); }

	// A pen stroke named by a letter, three points long.
	void draw(char name)
	{
		// The row follows from the letter, 'A' at 10, 'B' at 20, 'C' at 30, so no two letters
		// share an outline.
		const float y = float(10 * (name - 'A' + 1));
		made->mousePress(pt(10, y));
		made->mouseMove(pt(20, y));
		made->mouseMove(pt(30, y));
		made->mouseRelease(pt(30, y));
		// Relies on the finished stroke being appended last and on the current tool keeping one;
		// on an empty list back() has nothing to return.
		names[made->strokes().back().id] = name;
	}

	std::string order() const
	{
		std::string letters;
		for (const VTODrawPenStroke &stroke : made->strokes()) {
			auto it = names.find(stroke.id);
			// A stroke that came back under a new id reads as '?', so comparing letters also
			// checks that undo and redo keep ids.
			letters += it == names.end() ? '?' : it->second;
		}
		return letters;
	}

	// Letters draw, u undoes, r redoes, c clears, a digit erases the stroke
	// at that position as the rubber does.
	void run(const std::string &script)
	{
		for (char op : script) {
			if (op >= 'A' && op <= 'Z')
				draw(op);
			else if (op == 'u')
				made->undo();
			else if (op == 'r')
				made->redo();
			else if (op == 'c')
				made->clear();
			else if (op >= '0' && op <= '9')
				made->eraseStroke(made->strokes().at(size_t(op - '0')).id);
		}
	}

	std::unique_ptr<VTODrawPenWin> made;
	// Letter by stroke id. Entries stay after an undo, erase or clear, so a stroke that returns is
	// still recognised.
	std::map<std::string, char> names;
};

struct HistoryCase {
	const char *script;
	const char *strokes;
	bool undoEmpty;
	bool redoEmpty;
};

class DrawPenHistoryTable : public DrawPenHistory, public testing::WithParamInterface<HistoryCase> {};

TEST_P(DrawPenHistoryTable, EndsWithTheStrokesAndStacksExpected)
{
	const HistoryCase &c = GetParam();
	run(c.script);
	EXPECT_EQ(order(), c.strokes) << c.script;
	EXPECT_EQ(made->isUndoEmpty(), c.undoEmpty) << c.script;
	EXPECT_EQ(made->isRedoEmpty(), c.redoEmpty) << c.script;
}

// In "ABCcDu" the undo takes back D alone, so the list stays empty while the clear holds; the
// second undo of "ABCcDuu" takes back the clear and gives ABC. The clear is still redoable then,
// and the three strokes are still undoable. "c" on an empty drawing records no entry, and surplus
// undos as in "ABuuu" change nothing.
INSTANTIATE_TEST_SUITE_P(
	Cases, DrawPenHistoryTable,
	testing::Values(HistoryCase{"ABu", "A", false, false},
			// A new stroke drops what could be redone.
			HistoryCase{"AuB", "B", false, true}, HistoryCase{"AuBr", "B", false, true},
			// Undoing an erase puts the stroke back where it was.
			HistoryCase{"ABC1u", "ABC", false, false}, HistoryCase{"ABC2u", "ABC", false, false},
			HistoryCase{"ABC1", "AC", false, true}, HistoryCase{"ABC1ur", "AC", false, true},
			HistoryCase{"ABCcDu", "", false, false}, HistoryCase{"ABCcDuu", "ABC", false, false},
			HistoryCase{"ABCcur", "", false, true}, HistoryCase{"ABCcurur", "", false, true},
			HistoryCase{"c", "", true, true}, HistoryCase{"uur", "", true, true},
			HistoryCase{"ABuuu", "", true, false}, HistoryCase{"ABuurr", "AB", false, true}));

TEST_F(DrawPenHistory, UndoAndRedoAvailabilityIsSignalledOnChangeOnly)
{
	QSignalSpy undo(made.get(), &VTODrawPenWin::UndoDisabled);
	QSignalSpy redo(made.get(), &VTODrawPenWin::RedoDisabled);
	QSignalSpy managerRedo(pens(), &VTODrawPenMgr::RedoDisabled);
	// A makes undo possible and gives the first signal, B changes nothing, and the undo of B makes
	// redo possible while A keeps undo available: one signal on each spy.
	run("ABu");
	ASSERT_EQ(undo.count(), 1) << "only the first stroke makes undo possible";
	EXPECT_FALSE(undo.at(0).at(0).toBool());
	ASSERT_EQ(redo.count(), 1);
	EXPECT_FALSE(redo.at(0).at(0).toBool());
	EXPECT_EQ(managerRedo.count(), 1) << "the manager passes the drawing's signals on";

	// Only this spy is emptied, so its next signal is at index 0 again, while the undo spy keeps
	// its first entry and the next one lands at index 1.
	redo.clear();
	run("C");
	ASSERT_EQ(redo.count(), 1);
	EXPECT_TRUE(redo.at(0).at(0).toBool()) << "a new stroke empties the redo stack";
	// The stack holds A and C. Undoing C leaves A, so no signal comes; undoing A empties the stack
	// and gives the second one.
	run("uu");
	ASSERT_EQ(undo.count(), 2);
	EXPECT_TRUE(undo.at(1).at(0).toBool());
}

TEST_F(DrawPenHistory, UndoOfAClearBringsTheStrokesBackInOrder)
{
	run("ABC");
	// A copy, so the ids and geometry pointers from before the clear remain to compare with.
	const std::vector<VTODrawPenStroke> before = made->strokes();
	run("c");
	EXPECT_TRUE(made->strokes().empty());
	run("u");
	const std::vector<VTODrawPenStroke> after = made->strokes();
	ASSERT_EQ(after.size(), 3u);
	for (size_t i = 0; i < 3; ++i) {
		EXPECT_EQ(after[i].id, before[i].id);
		EXPECT_EQ(after[i].geometry, before[i].geometry) << "the stored outline is shared, not rebuilt";
	}
}

struct ReleaseCase {
	int tool;
	// Counts the press and the moves but not the release: 1 is a press with no move, 50 a press
	// and 49 moves.
	int points;
	size_t strokes;
	size_t storedPoints;
};

class DrawPenRelease : public DrawPenHistory, public testing::WithParamInterface<ReleaseCase> {};

TEST_P(DrawPenRelease, RecordsWhatTheToolKeeps)
{
	const ReleaseCase &c = GetParam();
	pens()->setToolType(c.tool);
	pens()->setShapeType(DrawPenShapeRectangle);
	// Cleared before the press, so a commit event found afterwards comes from this stroke.
	pens()->events().reset(DrawPenEventCommit);
	made->mousePress(pt(5, 5));
	for (int i = 1; i < c.points; ++i)
		made->mouseMove(pt(5.0f + float(i), 5.0f + float(i) * 2));
	// Far from the last move, which for 50 points is at (54, 103), so a stored release point would
	// show up in the check of the last x.
	made->mouseRelease(pt(100, 100));
	ASSERT_EQ(made->strokes().size(), c.strokes);
	EXPECT_TRUE(made->currentPoints().empty());
	// Without a stroke there is no front() to look at, so the case ends here.
	if (c.strokes == 0) {
		EXPECT_FALSE(pens()->events().isSet(DrawPenEventCommit)) << "nothing to fold in";
		EXPECT_TRUE(made->isUndoEmpty());
		return;
	}
	EXPECT_TRUE(pens()->events().isSet(DrawPenEventCommit));
	const VTODrawPenStroke stroke = made->strokes().front();
	ASSERT_EQ(stroke.points.size(), c.storedPoints);
	EXPECT_EQ(stroke.points.front().x, 5.0f);
	EXPECT_EQ(stroke.points.back().x, 5.0f + float(c.points - 1)) << "the release point itself is not added";
	EXPECT_EQ(stroke.tool, c.tool);
	EXPECT_EQ(stroke.width, 8);
	// The bytes run alpha, blue, green, red: 0xFFD8F706 is red 06, green F7, blue D8. This and the
	// width of 8 are what resetTools leaves.
	EXPECT_EQ(stroke.color, 0xFFD8F706u);
	ASSERT_NE(stroke.geometry, nullptr);
	EXPECT_FALSE(stroke.geometry->paths().outline.isEmpty());
}

// A shape needs a move to exist and then keeps its first and last point, 2 out of 50. A pen press
// without a move is kept as a dot, and the highlighter keeps each of its 50 points.
INSTANTIATE_TEST_SUITE_P(Cases, DrawPenRelease,
			 testing::Values(ReleaseCase{DrawPenToolShape, 1, 0, 0}, ReleaseCase{DrawPenToolPen, 1, 1, 1},
					 ReleaseCase{DrawPenToolShape, 50, 1, 2},
					 ReleaseCase{DrawPenToolHighlighter, 50, 1, 50}));

TEST_F(DrawPenHistory, ErasingAnUnknownIdChangesNothingButAsksForARedraw)
{
	run("AB");
	// Drawing A and B may have raised the event already, so it is cleared to tie the later check
	// to the erase.
	pens()->events().reset(DrawPenEventRedraw);
	made->eraseStroke("{not-there}");
	EXPECT_EQ(order(), "AB");
	EXPECT_TRUE(pens()->events().isSet(DrawPenEventRedraw));
	// Two undos take back the two strokes; a third entry would leave the undo stack filled.
	run("uu");
	EXPECT_TRUE(made->isUndoEmpty()) << "the unknown erase pushed no entry";
}

TEST(DrawPenStrokeId, IsAFreshBracedGuidEachTime)
{
	// The third group is matched with lower-case hex digits and the others with upper-case ones,
	// so the letter case is part of the checked format.
	const QRegularExpression form("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
	std::set<std::string> seen;
	for (int i = 0; i < 200; ++i) {
		const std::string id = newStrokeId();
		ASSERT_TRUE(form.match(QString::fromStdString(id)).hasMatch()) << id;
		EXPECT_TRUE(seen.insert(id).second) << "two strokes got " << id;
	}
}

struct BatchCase {
	const char *what;
	std::vector<VTODrawPenStroke> strokes;
	// The index just past each batch: {1, 2} means strokes [0, 1) and [1, 2), and {2} means both
	// strokes in one batch.
	std::vector<size_t> ends;
};

// Sets just the fields that the table varies and leaves points and geometry empty, as grouping is
// tested without any painting.
VTODrawPenStroke drawn(int tool, uint32_t color, int width, int shape = 0)
{
	VTODrawPenStroke s;
	s.tool = tool;
	s.color = color;
	s.width = width;
	s.shape = shape;
	return s;
}

TEST(DrawPenBatches, StrokesShareABatchByToolColourAndTheGlowPensWidth)
{
	const uint32_t cyan = 0xFFD8F706, white = 0xFFFFFFFF;
	// Width splits a batch for tool 2 but not for tools 0 and 3, and shape kind splits none. Cyan,
	// white, cyan gives three batches: equal strokes join only as neighbours, which keeps the
	// painting order.
	const BatchCase cases[] = {
		{"pens of one colour, widths differ", {drawn(0, cyan, 4), drawn(0, cyan, 18)}, {2}},
		{"glow pens of one colour, widths differ", {drawn(2, cyan, 4), drawn(2, cyan, 18)}, {1, 2}},
		{"glow pens alike", {drawn(2, cyan, 8), drawn(2, cyan, 8)}, {2}},
		{"colour changes", {drawn(0, cyan, 8), drawn(0, white, 8), drawn(0, cyan, 8)}, {1, 2, 3}},
		{"tool changes", {drawn(0, cyan, 8), drawn(1, cyan, 8)}, {1, 2}},
		{"shapes of one colour", {drawn(3, cyan, 8, 0), drawn(3, cyan, 14, 3), drawn(3, cyan, 4, 4)}, {3}},
		{"one stroke", {drawn(1, white, 8)}, {1}},
		{"nothing", {}, {}},
	};
	for (const BatchCase &c : cases)
		EXPECT_EQ(VTODrawPenCore::batchEnds(c.strokes, 0), c.ends) << c.what;
	// Starting at stroke 1 still gives ends counted from the start of the list, {2, 3} and not {1,
	// 2}. The index 3 picks the "colour changes" row, so moving rows in the table breaks this
	// check.
	EXPECT_EQ(VTODrawPenCore::batchEnds(cases[3].strokes, 1), (std::vector<size_t>{2, 3})) << "from the middle";
}

} // namespace
