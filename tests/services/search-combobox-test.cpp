// The category search box: answers for an older keyword are dropped, the
// drop-down's rows and height, and clearing cancels a pending search.

#include "VTOPlatformApi/common/VTOSearchCombobox.h"

#include <harness/events.h>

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

	std::unique_ptr<QWidget> window;
	VTOSearchCombobox *box = nullptr;
};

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
		if (!c.firstText.isEmpty())
			EXPECT_EQ(list->item(0)->text(), c.firstText);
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
