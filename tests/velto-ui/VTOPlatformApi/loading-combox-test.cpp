// The loading combo box: the loading row a press opens, the names and tips
// a reply puts into the open menu, which row is selected, which rows can be
// chosen, the menu's height for a list, the title and id it holds, and how
// the button follows its enabled state. No translations are loaded, so a
// translated text is its key.

#include "VTOPlatformApi/common/VTOLoadingCombox.h"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMetaType>
#include <QMouseEvent>
#include <QRegion>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace loading_combox_test {
namespace {

const QString k_arrow = ":/channels/resource/images/torvushopping/txt-dropbox-open-normal.svg";
const QString k_arrow_disabled = ":/channels/resource/images/torvushopping/txt-dropbox-open-disable.svg";

// Each test gets a fresh combo box from SetUp, fixed at 300 by 40 pixels. The menu widths of 300
// expected in the cases below rest on that size, so changing it here changes them too.
class LoadingComboxTest : public testing::Test {
protected:
	void SetUp() override
	{
		// The application object has to exist before a widget is constructed, so this call comes
		// ahead of the combo box.
		vto::test::app();
		combo = std::make_unique<VTOLoadingCombox>();
		combo->setFixedSize(300, 40);
	}

	QListWidget *list() const { return combo->menu()->listWidget(); }

	// Reads back the record the menu stored on the row under Qt::UserRole. The item pointer is
	// used unchecked, and QListWidget gives null for a row that does not exist, so i must be below
	// list()->count().
	VTOLoadingComboxItemData row(int i) const
	{
		return list()->item(i)->data(Qt::UserRole).value<VTOLoadingComboxItemData>();
	}

	// Reads what the row's widget draws, not the record behind it. Ordinary and tip rows carry the
	// default label name, while the loading row's text sits in labelDetailTitle. A label that is
	// not found gives "<no label>", so the comparison fails with readable text and no null pointer
	// is used.
	QString rowText(int i, const char *label = "loadingMenuTitleLabel") const
	{
		const QLabel *text = list()->itemWidget(list()->item(i))->findChild<QLabel *>(label);
		return text ? text->text() : QStringLiteral("<no label>");
	}

	void clickRow(int i) const
	{
		// An item view takes its mouse input through the viewport, and visualItemRect answers in
		// viewport coordinates, so the click goes there and not to the list itself.
		QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
				  list()->visualItemRect(list()->item(i)).center());
	}

	// Opens the menu with `open` (which blocks while it is open), runs
	// `inside` once it shows, and closes it if `inside` left it open.
	void whileOpen(const std::function<void()> &open, const std::function<void()> &inside)
	{
		bool ran = false;
		// The timer is queued before open() is called, because open() does not return while the
		// menu shows. It then fires inside the menu's own event loop. The captured references stay
		// valid because open() returns before this function does.
		QTimer::singleShot(0, combo->menu(), [&] {
			if (vto::test::waitUntil([&] { return combo->menu()->isVisible(); }, 5s))
				inside();
			// An ASSERT that fails in `inside` returns from that lambda alone, so control still
			// reaches these two lines. Without the hide, open() would go on blocking after such a
			// failure.
			ran = true;
			combo->menu()->hide();
		});
		open();
		EXPECT_TRUE(ran) << "the menu returned before it ran its loop";
		EXPECT_FALSE(combo->menu()->isVisible());
	}

	std::unique_ptr<VTOLoadingCombox> combo;
};

TEST_F(LoadingComboxTest, APressOpensOneLoadingRowThatCannotBeChosen)
{
	QSignalSpy chosen(combo.get(), &VTOLoadingCombox::clickItemIndex);
	EXPECT_FALSE(combo->isChecked());
	whileOpen([&] { combo->showMenu(); },
		  [&] {
			  EXPECT_TRUE(combo->isChecked()) << "checked while the menu shows";
			  ASSERT_EQ(list()->count(), 1);
			  EXPECT_EQ(row(0).type, LoadingRow);
			  EXPECT_EQ(rowText(0, "labelDetailTitle"), "LiveInfo.live.loading.scheduled");
			  // The loading row has its own geometry: the list is 2 pixels smaller than the menu
			  // each way, 300 - 2 = 298 and 44 - 2 = 42. A menu with one ordinary name is 42 high,
			  // as the height cases show.
			  EXPECT_EQ(combo->menu()->size(), QSize(300, 44));
			  EXPECT_EQ(list()->size(), QSize(298, 42));
			  clickRow(0);
			  EXPECT_TRUE(combo->menu()->isVisible()) << "the loading row leaves the menu open";
		  });
	EXPECT_EQ(chosen.count(), 0);
	EXPECT_FALSE(combo->isChecked());
}

TEST_F(LoadingComboxTest, TheLoadingRowCyclesItsEightFrames)
{
	// The speed is a static setting of the menu class and would carry over into later tests, so it
	// is put back to 1 once the menu has closed, even when an ASSERT in the lambda has failed.
	VTOLoadingComboxMenu::setSpinnerSpeedUpForTesting(30);
	QStringList frames;
	whileOpen([&] { combo->showMenu(); },
		  [&] {
			  auto *spinner = list()->itemWidget(list()->item(0))->findChild<QLabel *>("loadingLabel");
			  ASSERT_NE(spinner, nullptr);
			  const QRegularExpression frame(R"(loading-(\d+)\.svg)");
			  ASSERT_TRUE(vto::test::waitUntil(
				  [&] {
					  const QString number = frame.match(spinner->styleSheet()).captured(1);
					  // Polling can see one frame several times, so a number is noted when it
					  // differs from the last one. Ten entries make nine steps, which takes in the
					  // wrap from 8 to 1 wherever the cycle began: from 3 the list reads 3 to 8,
					  // then 1, 2, 3, 4.
					  if (!number.isEmpty() && (frames.isEmpty() || frames.last() != number))
						  frames << number;
					  return frames.size() >= 10;
				  },
				  5s));
		  });
	VTOLoadingComboxMenu::setSpinnerSpeedUpForTesting(1);
	// Each frame follows the one before, 8 wraps to 1, whichever frame the shared counter began on.
	for (int i = 1; i < frames.size(); ++i)
		EXPECT_EQ(frames[i].toInt(), frames[i - 1].toInt() % 8 + 1) << frames.join(",").toStdString();
	// With ten consecutive entries in a cycle of eight, each frame turns up at least once, so this
	// loop loads every picture of the spinner from the resources.
	for (const QString &number : frames)
		EXPECT_FALSE(QImage(QString(":/resource/images/loading/loading-%1.svg").arg(number)).isNull());
}

TEST_F(LoadingComboxTest, LongNamesAreElidedTo252PixelsAndTheMenuIsRounded)
{
	const QString longName = QString("A group with a rather long name ").repeated(4);
	// updateItems builds the rows with the menu still closed, so the labels and the mask can be
	// examined here without running the menu's loop.
	combo->updateItems({longName, "Short"}, {"g1", "g2"});
	const QLabel *label = list()->itemWidget(list()->item(0))->findChild<QLabel *>("loadingMenuTitleLabel");
	ASSERT_NE(label, nullptr);
	EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
	EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), 252);
	// The lower bound catches a name cut far too short. An elided text should come close to the
	// 252 pixels, not merely stay below them.
	EXPECT_GT(label->fontMetrics().horizontalAdvance(label->text()), 200);
	EXPECT_EQ(rowText(1), "Short");
	const QRegion mask = combo->menu()->mask();
	EXPECT_FALSE(mask.contains(QPoint(0, 0))) << "a rounded corner";
	// Two names give a menu of 2 * 40 + 2 = 82 pixels, so this point lies near its middle, where
	// the mask must leave the menu visible.
	EXPECT_TRUE(mask.contains(QPoint(150, 40)));
}

TEST_F(LoadingComboxTest, APressOnTheButtonClosesTheOpenMenu)
{
	// The button has to be on screen before its centre is mapped to global coordinates, since the
	// press below must land on the place where it really is.
	combo->show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(combo.get()));
	whileOpen([&] { combo->showMenu(); },
		  [&] {
			  const QPoint onButton = combo->mapToGlobal(combo->rect().center());
			  // While a popup is open, a press is delivered to the popup and not to the widget
			  // under the pointer. The event is therefore sent to the menu, with the position
			  // given both in the menu's coordinates and globally.
			  QMouseEvent press(QEvent::MouseButtonPress, combo->menu()->mapFromGlobal(onButton), onButton,
					    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
			  QCoreApplication::sendEvent(combo->menu(), &press);
			  // Taken by the menu (a press outside would hide it at once and reach the button).
			  EXPECT_TRUE(combo->menu()->isVisible());
			  // The menu closes from a later turn of the event loop, so this waits for it and does
			  // not check at once.
			  EXPECT_TRUE(vto::test::waitUntil([&] { return !combo->menu()->isVisible(); }, 5s));
		  });
	EXPECT_FALSE(combo->isChecked());
}

// The page list: the reply refreshes the open menu; choosing a page closes
// it and reports the page's position.
TEST_F(LoadingComboxTest, AReplyFillsTheOpenMenuAndAChoiceClosesItWithTheIndex)
{
	// The id is stored before the menu opens. When the reply comes, "p2" is found at position 1 of
	// the ids, and that becomes the current row.
	combo->setComboBoxTitleData("Cooks", "p2");
	QSignalSpy chosen(combo.get(), &VTOLoadingCombox::clickItemIndex);
	whileOpen([&] { combo->showMenu(); },
		  [&] {
			  combo->updateItems({"Plays", "Cooks", "Runners"}, {"p1", "p2", "p3"});
			  ASSERT_EQ(list()->count(), 3);
			  EXPECT_EQ(rowText(2), "Runners");
			  EXPECT_EQ(list()->currentRow(), 1) << "the row of the stored id";
			  EXPECT_EQ(combo->menu()->size(), QSize(300, 122));
			  clickRow(2);
			  EXPECT_FALSE(combo->menu()->isVisible());
		  });
	ASSERT_EQ(chosen.count(), 1);
	EXPECT_EQ(chosen.at(0).at(0).toInt(), 2);
}

TEST_F(LoadingComboxTest, ATipReplacesTheRowsAndCannotBeChosen)
{
	QSignalSpy chosen(combo.get(), &VTOLoadingCombox::clickItemIndex);
	whileOpen([&] { combo->showMenu(); },
		  [&] {
			  // showMenu has put a LoadingRow in the list by now. The text given here takes its
			  // place as a MessageRow, and the count stays at one.
			  combo->showLoading("No pages yet");
			  ASSERT_EQ(list()->count(), 1);
			  EXPECT_EQ(row(0).type, MessageRow);
			  EXPECT_EQ(row(0).title, "No pages yet");
			  EXPECT_EQ(rowText(0), "No pages yet");
			  clickRow(0);
			  EXPECT_TRUE(combo->menu()->isVisible());
		  });
	EXPECT_EQ(chosen.count(), 0);
}

TEST_F(LoadingComboxTest, SetItemsOpensTheNamesWithTheCurrentTitleSelected)
{
	// setItems is given names without ids, so the row is found by title: the stored title equals
	// names[2]. The stored id plays no part in the match.
	combo->setComboBoxTitleData("facebook.privacy.type.self", "{value:'SELF'}");
	QSignalSpy chosen(combo.get(), &VTOLoadingCombox::clickItemIndex);
	const QStringList names{"facebook.privacy.type.all", "facebook.privacy.type.all.friends",
				"facebook.privacy.type.self"};
	whileOpen([&] { combo->setItems(names); },
		  [&] {
			  ASSERT_EQ(list()->count(), 3);
			  for (int i = 0; i < 3; ++i) {
				  EXPECT_EQ(row(i).index, i);
				  EXPECT_EQ(row(i).title, names[i]);
				  EXPECT_EQ(row(i).type, NormalRow);
			  }
			  EXPECT_EQ(list()->currentRow(), 2);
			  const auto *selected = list()->itemWidget(list()->item(2))->findChild<QLabel *>();
			  const auto *other = list()->itemWidget(list()->item(0))->findChild<QLabel *>();
			  // The selected look hangs on a dynamic property of the row's label, so both a chosen
			  // and an unchosen row are read to show that the property tells them apart.
			  EXPECT_TRUE(selected->property("selected").toBool());
			  EXPECT_FALSE(other->property("selected").toBool());
			  clickRow(0);
		  });
	ASSERT_EQ(chosen.count(), 1);
	EXPECT_EQ(chosen.at(0).at(0).toInt(), 0);
	// Choosing reports; the owner decides what the button then shows.
	EXPECT_EQ(combo->getComboBoxTitle(), "facebook.privacy.type.self");
}

// One reply to updateItems against one stored id. The value -1 has a different meaning in each of
// the two number fields.
struct SelectionCase {
	const char *name;
	QString storedId;
	QStringList names, ids;
	int rows;       // -1: the earlier rows stay
	int currentRow; // -1: none
};

class LoadingComboxSelection : public LoadingComboxTest, public testing::WithParamInterface<SelectionCase> {};

TEST_P(LoadingComboxSelection, UpdateItemsSelectsTheStoredIdOrNothing)
{
	const SelectionCase &c = GetParam();
	combo->setComboBoxTitleData("Page", c.storedId);
	combo->updateItems({"Before A", "Before B"}, {"b1", "b2"});
	// Clears any selection the first update made, so a current row seen at the end comes from the
	// second update. For the refused reply, the expected -1 is the value set here.
	list()->setCurrentRow(-1);
	combo->updateItems(c.names, c.ids);
	if (c.rows < 0) {
		ASSERT_EQ(list()->count(), 2);
		EXPECT_EQ(rowText(0), "Before A");
	} else {
		EXPECT_EQ(list()->count(), c.rows);
	}
	EXPECT_EQ(list()->currentRow(), c.currentRow);
	EXPECT_FALSE(combo->menu()->isVisible()) << "updating never opens the menu";
}

// "p3" is at position 2 of its ids, so row 2 is selected, while "p9" and an empty id match
// nothing. In the last case "p1" is among the ids, yet three names against two ids make the whole
// reply refused.
INSTANTIATE_TEST_SUITE_P(
	Cases, LoadingComboxSelection,
	testing::Values(SelectionCase{"StoredIdPresent", "p3", {"A", "B", "C"}, {"p1", "p2", "p3"}, 3, 2},
			SelectionCase{"StoredIdAbsent", "p9", {"A", "B", "C"}, {"p1", "p2", "p3"}, 3, -1},
			SelectionCase{"NoStoredId", "", {"A", "B"}, {"p1", "p2"}, 2, -1},
			SelectionCase{"LengthsDifferChangeNothing", "p1", {"A", "B", "C"}, {"p1", "p2"}, -1, -1}),
	[](const testing::TestParamInfo<SelectionCase> &info) { return std::string(info.param.name); });

struct HeightCase {
	int names;
	int height;
};

class LoadingComboxHeight : public LoadingComboxTest, public testing::WithParamInterface<HeightCase> {};

// 40 pixels a row, five rows at most, and a 2-pixel frame.
TEST_P(LoadingComboxHeight, TheMenuShowsAtMostFiveRows)
{
	QStringList names, ids;
	for (int i = 0; i < GetParam().names; ++i) {
		names << QString("Page %1").arg(i);
		ids << QString("p%1").arg(i);
	}
	combo->updateItems(names, ids);
	// The cap limits the height and not the content: seven names still make seven rows, while the
	// menu stays at 5 * 40 + 2 = 202 pixels, the same as for five.
	EXPECT_EQ(list()->count(), GetParam().names);
	EXPECT_EQ(combo->menu()->size(), QSize(300, GetParam().height));
	EXPECT_EQ(list()->size(), QSize(300, GetParam().height));
}

// The test names are built from the number of names, so that number must differ between cases,
// because GoogleTest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(Cases, LoadingComboxHeight,
			 testing::Values(HeightCase{1, 42}, HeightCase{3, 122}, HeightCase{5, 202}, HeightCase{7, 202}),
			 [](const testing::TestParamInfo<HeightCase> &info) {
				 return "Names" + std::to_string(info.param.names);
			 });

TEST_F(LoadingComboxTest, TheButtonHoldsTitleAndIdAndShowsTheTitleElided)
{
	// An auto-default button in a dialog can be triggered by the Enter key. Both flags must be off
	// so that Enter does not open this menu.
	EXPECT_FALSE(combo->isDefault());
	EXPECT_FALSE(combo->autoDefault());
	EXPECT_TRUE(combo->isCheckable());
	EXPECT_EQ(combo->getComboBoxTitle(), QString());
	EXPECT_EQ(combo->getComboBoxId(), QString());

	const QString longTitle = QString("A page with a very long name ").repeated(6);
	combo->setComboBoxTitleData(longTitle, "p7");
	combo->show();
	auto *title = combo->findChild<QLabel *>("titleLabel");
	ASSERT_NE(title, nullptr);
	// The title is elided to the label's width, which is settled when the shown widget is laid
	// out, so the ellipsis may come some time after show().
	ASSERT_TRUE(vto::test::waitUntil([&] { return title->text().endsWith(QChar(0x2026)); }, 5s))
		<< title->text().toStdString();
	EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->width());
	// The getter gives back the full title. What the label draws is a shortened copy and must not
	// replace the stored text.
	EXPECT_EQ(combo->getComboBoxTitle(), longTitle);
	EXPECT_EQ(combo->getComboBoxId(), "p7");

	combo->setComboBoxTitleData("Cooks", "p2");
	EXPECT_EQ(title->text(), "Cooks");
}

TEST_F(LoadingComboxTest, TheTitleAndArrowFollowTheEnabledState)
{
	auto *title = combo->findChild<QLabel *>("titleLabel");
	auto *arrow = combo->findChild<QLabel *>("arrowLabel");
	ASSERT_NE(title, nullptr);
	ASSERT_NE(arrow, nullptr);
	// The style sheets are compared as whole strings, so a change of spacing or quoting in the
	// widget breaks these checks even if the look stays the same.
	EXPECT_EQ(title->styleSheet(), "color:white;");
	EXPECT_EQ(arrow->styleSheet(), "image:url(\"" + k_arrow + "\");");
	combo->setEnabled(false);
	EXPECT_EQ(title->styleSheet(), "color:#666666;");
	EXPECT_EQ(arrow->styleSheet(), "image:url(\"" + k_arrow_disabled + "\");");
	combo->setEnabled(true);
	EXPECT_EQ(title->styleSheet(), "color:white;");
	// A style sheet that names a missing image still compares equal, so both pictures are also
	// loaded from the resources.
	EXPECT_FALSE(QImage(k_arrow).isNull());
	EXPECT_FALSE(QImage(k_arrow_disabled).isNull());
}

TEST(LoadingComboxItemData, TravelsInAVariantUnderItsName)
{
	vto::test::app();
	// The lookup by name below finds the type only once it is registered, and constructing a combo
	// box does that. The object is otherwise unused.
	VTOLoadingCombox combo; // registers the record
	EXPECT_TRUE(QMetaType::fromName("VTOLoadingComboxItemData").isValid());
	const QVariant value = QVariant::fromValue(VTOLoadingComboxItemData{4, "Cooks", MessageRow});
	const auto back = value.value<VTOLoadingComboxItemData>();
	EXPECT_EQ(back.index, 4);
	EXPECT_EQ(back.title, "Cooks");
	EXPECT_EQ(back.type, MessageRow);
}

} // namespace
} // namespace loading_combox_test
