// A remembered search keyword of the product add dialog: which of its two
// buttons says what, a pooled row handed back reaches none of its former
// owner's handlers, and a long keyword is shown elided.

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVESearchKeywordItemView.h"

#include <harness/test-env.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using KeywordRow = VTOTorvuShoppingLIVESearchKeywordItemView;

// The owner stands in for the dialog that holds the rows. Rows built as locals are destroyed
// before it, so it never deletes a row on the stack; a row from the cache must be recycled before
// the owner goes.
class ShoppingKeywordRowTest : public testing::Test {
protected:
	void SetUp() override
	{
		// A QWidget may only be created once the application exists, so the owner is made here and
		// not as a member initializer.
		vto::test::app();
		owner = std::make_unique<QWidget>();
	}
	std::unique_ptr<QWidget> owner;
};

TEST_F(ShoppingKeywordRowTest, EachButtonEmitsOnlyItsOwnSignal)
{
	KeywordRow row(owner.get());
	row.setKeyword("shoes");
	const struct {
		const char *name;
		QPushButton *button;
		int removes;
		int searches;
	} cases[] = {
		{"remove", row.removeButton(), 1, 0},
		{"keyword", row.searchButton(), 0, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// The spies live for one case only, so both counts start at zero for each button.
		QSignalSpy removes(&row, &KeywordRow::removeButtonClicked);
		QSignalSpy searches(&row, &KeywordRow::searchButtonClicked);
		c.button->click();
		EXPECT_EQ(removes.count(), c.removes);
		EXPECT_EQ(searches.count(), c.searches);
		// Whichever signal came must carry the row itself as its first argument. The empty spy is
		// passed over, since at(0) needs a recorded emission.
		for (const QSignalSpy *spy : {&removes, &searches})
			if (!spy->isEmpty()) {
				EXPECT_EQ(spy->at(0).at(0).value<KeywordRow *>(), &row);
			}
		// Enter in the dialog must not run either button.
		EXPECT_FALSE(c.button->autoDefault());
		EXPECT_FALSE(c.button->isDefault());
	}
}

TEST_F(ShoppingKeywordRowTest, ARecycledRowReachesNoFormerHandler)
{
	auto &cache = VTOTorvuShoppingLIVESearchKeywordItemViewCache::instance();
	// The cache is shared by the whole process, so a row taken from it can outlive this test and
	// its counters.
	KeywordRow *row = cache.getItemView(owner.get(), QStringLiteral("bags"));
	int formerRemoves = 0;
	int formerSearches = 0;
	// The connections are stored in the row itself, where recycle() can find them to end them.
	row->m_removeConnection =
		QObject::connect(row, &KeywordRow::removeButtonClicked, [&](KeywordRow *) { ++formerRemoves; });
	row->m_searchConnection =
		QObject::connect(row, &KeywordRow::searchButtonClicked, [&](KeywordRow *) { ++formerSearches; });
	row->removeButton()->click();
	// Shows that the handler was really connected; otherwise the unchanged count after recycle()
	// would prove nothing.
	EXPECT_EQ(formerRemoves, 1);

	row->recycle();
	// Without a parent the row is no longer deleted along with its former owner.
	EXPECT_EQ(row->parent(), nullptr);
	EXPECT_EQ(row->m_itemId, -1);
	// The buttons still work on a recycled row, but the counts must stay at 1 and 0.
	row->removeButton()->click();
	row->searchButton()->click();
	EXPECT_EQ(formerRemoves, 1);
	EXPECT_EQ(formerSearches, 0);

	// Handed out again: the new owner hears it, the former still does not.
	KeywordRow *again = cache.getItemView(owner.get(), QStringLiteral("hats"));
	int newSearches = 0;
	// Only the search signal is connected this time. A former handler still attached would raise
	// formerSearches along with newSearches.
	again->m_searchConnection =
		QObject::connect(again, &KeywordRow::searchButtonClicked, [&](KeywordRow *) { ++newSearches; });
	again->searchButton()->click();
	EXPECT_EQ(newSearches, 1);
	EXPECT_EQ(formerSearches, 0);
	EXPECT_EQ(again->keyword(), QStringLiteral("hats"));
	// Needed before the test returns: the handler holds a reference to the local newSearches, and
	// the row still has the owner as its parent.
	again->recycle();
}

TEST_F(ShoppingKeywordRowTest, ALongKeywordIsElidedButKeptWhole)
{
	KeywordRow row(owner.get());
	// The keyword below is 40 characters three times over, 120 in all, far more than a row of 160
	// px can show.
	row.resize(160, 30);
	row.show();
	const QString keyword = QString("a very long keyword about running shoes ").repeated(3);
	row.setKeyword(keyword);
	// Polled, because the text may be cut only after the row has been laid out, not yet when
	// setKeyword() returns.
	ASSERT_TRUE(vto::test::waitUntil([&] { return row.searchButton()->text().endsWith(QChar(0x2026)); },
					 std::chrono::seconds(5)))
		<< row.searchButton()->text().toStdString();
	// The ellipsis alone is not enough: the shortened text must also fit the button in the
	// button's own font.
	EXPECT_LE(row.searchButton()->fontMetrics().horizontalAdvance(row.searchButton()->text()),
		  row.searchButton()->width());
	EXPECT_EQ(row.keyword(), keyword);
}

} // namespace
