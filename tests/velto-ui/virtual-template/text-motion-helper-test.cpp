// The text-motion template buttons from a catalogue served on 127.0.0.1,
// the version limits of its items, and the tiles and group they are made of.

#include "text-motion-fixture.hpp"

#include "main/VTOTemplateButton.h"
#include "virtual-template/TextMotionTemplateDataHelper.h"

#include <host-api/version-check.h>
#include <libwidgetkit/VTOApngLabel.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace text_motion_test {
namespace {

TEST(TextMotionVersionLimit, WinTermsAndTermsWithoutPlatformDecide)
{
	const QVersionNumber running(4, 4, 3);
	const struct {
		const char *limit;
		std::optional<bool> result;
	} cases[] = {
		{">=mac1.2.0 || >=win4.3.0", true},
		{">=win4.3.0", true},
		{">=win9.0.0", false},
		{">=mac1.0.0", false},
		{"<5.0", true},
		{"==4.4.3", true},
		{">4.4.3", false},
		{">=win4.4.3.0", true},
		{"garbage", std::nullopt},
		{">=win4.3.0 ||", std::nullopt},
		{">=linux4.0.0", std::nullopt},
	};
	for (const auto &c : cases)
		EXPECT_EQ(vto_check_version(c.limit, running), c.result) << c.limit;
}

class TextMotionHelperTest : public TextMotionTest {
protected:
	void SetUp() override
	{
		TextMotionTest::SetUp();
		vto_set_velto_version(QVersionNumber(4, 4, 3));
	}
	void TearDown() override
	{
		// No view took the buttons: the case deletes them itself.
		for (const QString &name : helper.getTemplateGroupNames())
			if (QButtonGroup *group = helper.getButtonGroup(name))
				qDeleteAll(group->buttons());
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		TextMotionTest::TearDown();
	}
	QJsonObject limited(const QString &id, const QString &limit)
	{
		QJsonObject entry = item(id);
		QJsonObject properties = entry.value("properties").toObject();
		properties.insert("versionLimit", limit);
		entry.insert("properties", properties);
		return entry;
	}
	static QList<int> ids(QButtonGroup *group)
	{
		QList<int> found;
		if (group)
			for (QAbstractButton *button : group->buttons())
				found.append(button->property("ID").toInt());
		return found;
	}
	TextMotionTemplateDataHelper helper;

	static int checkedCount(TextMotionTemplateDataHelper &helper)
	{
		int n = 0;
		for (const QString &name : helper.getTemplateGroupNames())
			if (QButtonGroup *group = helper.getButtonGroup(name))
				for (QAbstractButton *button : group->buttons())
					n += button->isChecked();
		return n;
	}
};

TEST_F(TextMotionHelperTest, AButtonPerUsableItemInLowerCaseGroups)
{
	serve({group("TITLE", {item("TEMPLATE_1600"), limited("TEMPLATE_1601", ">=mac1.2.0 || >=win4.3.0"),
			       limited("TEMPLATE_1602", ">=win9.0.0"), limited("TEMPLATE_1603", "garbage"),
			       limited("TEMPLATE_1604", "")}),
	       group("Social", {item("TEMPLATE_"), item("STICKER")})});
	ASSERT_TRUE(download());
	helper.initTemplateButtons();

	EXPECT_EQ(ids(helper.getButtonGroup("title")), (QList<int>{1600, 1601, 1604}));
	EXPECT_EQ(ids(helper.getButtonGroup("social")), (QList<int>{0, 0})) << "no number gives 0";
	EXPECT_EQ(helper.getButtonGroup("TITLE"), nullptr);
	EXPECT_EQ(helper.getTemplateGroupNames().mid(0, 2), (QStringList{"title", "social"}));
	EXPECT_EQ(helper.findGroupNameById(1601), "title");
	EXPECT_EQ(helper.findGroupNameById(1602), "") << "left out by its limit";
	EXPECT_EQ(helper.getDefaultTemplateId(), 1600);
	EXPECT_EQ(TextMotionTemplateDataHelper::templateIdOf("TEMPLATE_1600"), 1600);
	const auto records = vto::test::journalRecords();
	EXPECT_GE(vto::test::indexOfMessage(records, "item: TEMPLATE_1602, version: >=win9.0.0 cannot be supported"),
		  0);
	EXPECT_GE(vto::test::indexOfMessage(records, "item: TEMPLATE_1603, version: garbage is a wrong format"), 0);

	auto *tile = qobject_cast<TextMotionTemplateButton *>(helper.getButtonGroup("title")->buttons().first());
	ASSERT_NE(tile, nullptr);
	EXPECT_EQ(tile->groupId(), "title");
	EXPECT_EQ(tile->movieLabel()->fileName(), findItem("TEMPLATE_1600").file(0)) << "the thumbnail plays";

	// Built again: each group holds one button per usable item.
	helper.initTemplateButtons();
	EXPECT_EQ(ids(helper.getButtonGroup("title")), (QList<int>{1600, 1601, 1604}));
	EXPECT_EQ(ids(helper.getButtonGroup("social")).size(), 2);
}

TEST_F(TextMotionHelperTest, ClicksLeaveOneButtonCheckedAcrossGroups)
{
	serve({group("TITLE", {item("TEMPLATE_1600"), item("TEMPLATE_1601")}),
	       group("SOCIAL", {item("TEMPLATE_1700")})});
	ASSERT_TRUE(download());
	helper.initTemplateButtons();
	QAbstractButton *first = helper.getButtonGroup("title")->buttons().at(0);
	QAbstractButton *second = helper.getButtonGroup("title")->buttons().at(1);
	QAbstractButton *other = helper.getButtonGroup("social")->buttons().at(0);

	first->click();
	EXPECT_TRUE(first->isChecked());
	first->click();
	EXPECT_TRUE(first->isChecked()) << "a click on the checked one keeps it";
	second->click();
	other->click();
	EXPECT_TRUE(other->isChecked());
	EXPECT_EQ(checkedCount(helper), 1);
	helper.resetButtonsChecked();
	EXPECT_EQ(checkedCount(helper), 0);
}

TEST_F(TextMotionHelperTest, AnEmptyCatalogueHasTheBuiltInDefaultAndNoButtons)
{
	serve({});
	ASSERT_TRUE(download());
	EXPECT_EQ(helper.getDefaultTemplateId(), 1600);
	helper.initTemplateButtons();
	EXPECT_EQ(helper.findGroupNameById(1600), "");
}

QString make_apng(const QString &path)
{
	QProcess ffmpeg;
	ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=16x8:rate=20", "-frames:v", "4",
				"-plays", "0", "-f", "apng", path});
	if (!ffmpeg.waitForFinished(20000) || ffmpeg.exitCode() != 0)
		return {};
	return path;
}

TEST(TextMotionTiles, TheGroupKeepsOneChoiceAndReportsEachChangeOnce)
{
	vto::test::app();
	VTOTemplateButtonGroup group;
	QSignalSpy changed(&group, &VTOTemplateButtonGroup::selectedChanged);
	group.selectFirstButton();
	EXPECT_EQ(changed.count(), 0) << "an empty group does nothing";
	auto *a = new VTOTemplateButton(&group);
	auto *b = new VTOTemplateButton(&group);
	a->setTemplateMovie("a.gif", 1);
	b->setTemplateMovie("b.gif", 2);
	EXPECT_EQ(group.buttonCount(), 2);
	EXPECT_EQ(group.button(2), nullptr);
	EXPECT_EQ(a->buttonGroup(), &group);

	group.selectButton(7);
	EXPECT_EQ(changed.count(), 0) << "an unknown value";
	group.selectButton(2);
	ASSERT_EQ(changed.count(), 1);
	EXPECT_EQ(group.selectedButton(), b);
	group.selectButton(2);
	EXPECT_EQ(changed.count(), 1) << "the selected tile again";

	group.resize(400, 200);
	a->setGeometry(0, 0, 100, 100);
	group.show();
	QTest::mouseClick(a, Qt::LeftButton);
	EXPECT_EQ(changed.count(), 2) << "one click, one change";
	EXPECT_EQ(group.selectedButton(), a);
	EXPECT_FALSE(b->isChecked());
}

TEST(TextMotionTiles, AnUpperCasePngPlaysAsAnimatedPng)
{
	vto::test::app();
	const QString path = make_apng(vto::test::makeTempDir("tiles") + "/motion.PNG");
	ASSERT_FALSE(path.isEmpty()) << "ffmpeg made no animated PNG";
	VTOTemplateButton tile(static_cast<QWidget *>(nullptr));
	tile.setTemplateMovie(path, -1);
	EXPECT_EQ(tile.movieLabel()->frameCount(), 4);
	tile.show();
	QSignalSpy frames(tile.movieLabel(), &VTOApngLabel::frameChanged);
	EXPECT_TRUE(vto::test::waitUntil([&] { return frames.count() >= 2; }, 5s)) << "the frames advance";

	// A tile of its own: its border follows its check, no group hears of it.
	tile.setChecked(true);
	auto *border = tile.findChild<QLabel *>("templateBorderlabel");
	ASSERT_NE(border, nullptr);
	EXPECT_TRUE(border->property("checked").toBool());
	EXPECT_EQ(tile.buttonGroup(), nullptr);
}

} // namespace
} // namespace text_motion_test
