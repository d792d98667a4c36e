// The category search box: answers for an older keyword are dropped, the
// drop-down's rows and height, and clearing cancels a pending search.

#include "VTOPlatformApi/common/VTOSearchCombobox.h"

#include <harness/events.h>
#include <harness/test-env.h>

#include <QApplication>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class SearchComboboxTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		window = std::make_unique<QWidget>();
		auto *layout = new QVBoxLayout(window.get());
		box = new VTOSearchCombobox(window.get());
		layout->addWidget(box);
		window->resize(400, 200);
		window->show();
		QApplication::setActiveWindow(window.get());
		box->setFocus();
		vto::test::drainEvents();
	}

	std::vector<VTOSearchData> results(int count) const
	{
		std::vector<VTOSearchData> datas;
		for (int i = 0; i < count; ++i)
			datas.push_back(
				{QStringLiteral("c-%1").arg(i), QStringLiteral("Category %1").arg(i), QString()});
		return datas;
	}

	void TearDown() override { VTOSearchCombobox::setSearchDelaySpeedUpForTesting(1); }

	// The typing delay runs 10 times faster: 30 ms.
	static constexpr int k_fast = 10;
	static constexpr auto k_fast_delay = 30ms;

	std::unique_ptr<QWidget> window;
	VTOSearchCombobox *box = nullptr;
};

TEST_F(SearchComboboxTest, QuickTypingSearchesOnceForTheWholeText)
{
	VTOSearchCombobox::setSearchDelaySpeedUpForTesting(k_fast);
	QSignalSpy searches(box, &VTOSearchCombobox::startSearchText);
	for (const char *typed : {"a", "ab", "abc"}) {
		box->setText(QString::fromLatin1(typed));
		vto::test::drainEvents();
	}
	ASSERT_TRUE(vto::test::waitUntil([&] { return searches.count() > 0; }, 2s));
	// Well past a second delay: no later search comes.
	vto::test::waitUntil([&] { return searches.count() > 1; }, 5 * k_fast_delay);
	ASSERT_EQ(searches.count(), 1);
	EXPECT_EQ(searches.at(0).at(0).value<const QWidget *>(), box);
	EXPECT_EQ(searches.at(0).at(1).toString(), QStringLiteral("abc"));
}

TEST_F(SearchComboboxTest, APickShowsItsNameWithoutANewSearch)
{
	VTOSearchCombobox::setSearchDelaySpeedUpForTesting(k_fast);
	QSignalSpy searches(box, &VTOSearchCombobox::startSearchText);
	box->setText(QStringLiteral("ca"));
	vto::test::drainEvents();
	ASSERT_TRUE(vto::test::waitUntil([&] { return searches.count() > 0; }, 2s));
	box->receiveSearchData(results(3), QStringLiteral("ca"));
	searches.clear();

	QSignalSpy picked(box, &VTOSearchCombobox::itemSelect);
	emit box->searchList()->itemClicked(box->searchList()->item(1));
	vto::test::drainEvents();
	vto::test::waitUntil([&] { return searches.count() > 0; }, 5 * k_fast_delay);
	EXPECT_EQ(box->text(), QStringLiteral("Category 1"));
	EXPECT_EQ(box->selectData().id, QStringLiteral("c-1"));
	ASSERT_EQ(picked.count(), 1);
	EXPECT_EQ(picked.at(0).at(0).value<VTOSearchData>().id, QStringLiteral("c-1"));
	EXPECT_EQ(searches.count(), 0);
	EXPECT_FALSE(box->searchList()->isVisible());
}

TEST_F(SearchComboboxTest, APresetChoiceIsSearchedAtTheFirstFocus)
{
	QWidget other;
	auto *layout = new QVBoxLayout(&other);
	auto *preset = new VTOSearchCombobox(&other);
	layout->addWidget(preset);
	preset->setSelectData({QStringLiteral("c-9"), QStringLiteral("Talk"), QString()});
	// The window's activation may give the box its first focus already.
	QSignalSpy searches(preset, &VTOSearchCombobox::startSearchText);
	other.show();
	QApplication::setActiveWindow(&other);
	preset->setFocus();
	vto::test::drainEvents();
	if (QApplication::focusWidget() != preset)
		GTEST_SKIP() << "the test display gives no keyboard focus";
	// At once, not after the typing delay.
	ASSERT_EQ(searches.count(), 1);
	EXPECT_EQ(searches.at(0).at(1).toString(), QStringLiteral("Talk"));
	ASSERT_NE(preset->searchList(), nullptr);
	ASSERT_EQ(preset->searchList()->count(), 1);
	EXPECT_EQ(preset->searchList()->item(0)->data(Qt::UserRole).value<VTOSearchData>().id, QStringLiteral("c-9"));
}

TEST_F(SearchComboboxTest, TheTextHoldsAtMostOneHundredCharacters)
{
	box->setText(QString(150, QLatin1Char('x')));
	EXPECT_EQ(box->text().size(), 100);
	box->insert(QStringLiteral("more"));
	EXPECT_EQ(box->text().size(), 100);
}

TEST_F(SearchComboboxTest, AnAnswerForAnOlderKeywordIsDropped)
{
	box->setText(QStringLiteral("abc"));
	vto::test::drainEvents();
	box->receiveSearchData(results(2), QStringLiteral("ab"));
	EXPECT_TRUE(!box->searchList() || box->searchList()->count() == 0);
	box->receiveSearchData(results(2), QStringLiteral("abc"));
	ASSERT_NE(box->searchList(), nullptr);
	EXPECT_EQ(box->searchList()->count(), 2);
}

TEST_F(SearchComboboxTest, TheDropDownShowsAtMostFiveRowsOrOneMessageRow)
{
	if (QApplication::focusWidget() != box)
		GTEST_SKIP() << "the test display gives no keyboard focus";
	box->setText(QStringLiteral("ca"));
	vto::test::drainEvents();
	const struct {
		const char *name;
		int results;
		QString message;
		int rows;
		int height;
		QString firstText;
	} cases[] = {
		{"no results, the default text", 0, QString(), 1, 43,
		 VTOLiveInfoSearchListWidget::tr("facebook.liveinfo.game.empty.list")},
		{"no results, the service's text", 0, QStringLiteral("The network is down"), 1, 43,
		 QStringLiteral("The network is down")},
		{"eight results", 8, QString(), 8, 303, QString()},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		box->receiveSearchData(results(c.results), QStringLiteral("ca"), c.message);
		QListWidget *list = box->searchList();
		ASSERT_NE(list, nullptr);
		EXPECT_TRUE(list->isVisible());
		EXPECT_EQ(list->count(), c.rows);
		EXPECT_EQ(list->height(), c.height);
		if (!c.firstText.isEmpty()) {
			EXPECT_EQ(list->item(0)->text(), c.firstText);
		}
	}
	// The message row is no choice.
	QSignalSpy picked(box, &VTOSearchCombobox::itemSelect);
	box->receiveSearchData({}, QStringLiteral("ca"));
	emit box->searchList()->itemClicked(box->searchList()->item(0));
	EXPECT_EQ(picked.count(), 0);
	EXPECT_TRUE(box->selectData().id.isEmpty());
}

TEST_F(SearchComboboxTest, ClearingTheTextCancelsTheSearchAndEmptiesTheList)
{
	QSignalSpy searches(box, &VTOSearchCombobox::startSearchText);
	box->setSelectData({QStringLiteral("c-1"), QStringLiteral("Talk"), QString()});
	box->setText(QStringLiteral("Tal"));
	vto::test::drainEvents();
	box->receiveSearchData(results(3), QStringLiteral("Tal"));
	box->setText(QString());
	vto::test::drainEvents();
	EXPECT_TRUE(box->selectData().id.isEmpty());
	EXPECT_EQ(box->searchList()->count(), 0);
	EXPECT_FALSE(box->searchList()->isVisible());
	vto::test::waitUntil([&] { return searches.count() > 0; }, 500ms);
	EXPECT_EQ(searches.count(), 0) << "the pending search was cancelled";
}

} // namespace
