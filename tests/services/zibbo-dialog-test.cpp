// ZIBBO's live-information dialog against the fake ZIBBO: the title's
// 100-unit limit and its warning, the chat button of the committed group,
// a cached thumbnail taken without a download, and one save for two quick
// presses of OK.

#include "journal-records.hpp"
#include "shipped-texts.hpp"
#include "zibbo-fixture.hpp"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/common/VTOLiveInfoFormHelp.h"
#include "VTOPlatformApi/common/VTOSearchCombobox.h"
#include "VTOPlatformApi/common/VTOSelectImageButton.h"
#include "VTOPlatformApi/zibbo/VTOLiveInfoZibbo.h"

#include <harness/events.h>
#include <harness/test-env.h>
#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOHelpIcon.h>
#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/VTORadioButton.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using namespace channel_data;
namespace zroute = vto::services::zibbo_route;

namespace zibbo_test {
namespace {

// Opens the dialog for the fixture's first platform. A test prepares what the fake serves, calls
// open(), which returns once loading is over, and then works on the widgets by their object names.
class ZibboDialogTest : public ZibboTest {
protected:
	void SetUp() override
	{
		ZibboTest::SetUp();
		// Installed before any dialog is built, so the texts looked up during construction are
		// already the shipped ones.
		qApp->installTranslator(&texts);
	}
	void TearDown() override
	{
		qApp->removeTranslator(&texts);
		// The dialog was given the platform, so it goes before the base fixture tears the
		// platforms down.
		dialog.reset();
		// api can be null when the base set-up stopped early, and this still runs then.
		if (api)
			api->setLiveStatusForTesting(VTOPlatformApi::Normal);
		ZibboTest::TearDown();
	}

	// The dialog shows what the service answers for the channel.
	void open(const vto::services::ZibboChannel &served)
	{
		// The fake has to know the channel before the dialog is built, because the dialog loads
		// its values from the service.
		zibbo.addChannel(served);
		dialog = std::make_unique<VTOLiveInfoZibbo>(first);
		dialog->show();
		// ASSERT returns from the enclosing function, which works here because open() returns
		// void. The helpers that return values use EXPECT.
		ASSERT_TRUE(vto::test::waitUntil([this] { return !dialog->isLoading(); }, 10s));
		vto::test::drainEvents();
	}
	vto::services::ZibboChannel served(const QString &title) const
	{
		// Starts from the fixture's first channel so that id and token still match the signed-in
		// platform; a test changes the other fields as it needs.
		vto::services::ZibboChannel channel = first_channel();
		channel.title = title;
		return channel;
	}
	template<class Widget> Widget *child(const char *name) const
	{
		// Looks for both the type and the object name, so a widget that was renamed or changed its
		// class gives null and the name is printed.
		auto *widget = dialog->findChild<Widget *>(QLatin1String(name));
		EXPECT_NE(widget, nullptr) << name;
		return widget;
	}

	vto::test::ShippedTexts texts;
	std::unique_ptr<VTOLiveInfoZibbo> dialog;
};

TEST_F(ZibboDialogTest, TheTitleIsCutAt100UnitsWithAWarningAndBlanksKeepOkOff)
{
	open(served(QStringLiteral("Studio night")));
	auto *title = child<VTOLineEdit>("lineEditTitle");
	auto *ok = child<QPushButton>("okButton");
	ASSERT_TRUE(title && ok);
	EXPECT_EQ(title->text(), "Studio night");
	EXPECT_TRUE(ok->isEnabled());
	const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB8");
	struct Case {
		const char *name;
		QString typed;
		QString kept;
		bool warned;
	};
	// The limit counts UTF-16 units. The emoji takes two, so 99 letters and the emoji make 101.
	// Cutting at 100 would leave half a surrogate pair; the whole emoji goes instead and 99 units
	// stay, with the same warning.
	const Case cases[] = {
		{"101 letters", QString(101, 'a'), QString(100, 'a'), true},
		{"100 letters", QString(100, 'b'), QString(100, 'b'), false},
		{"an emoji across the limit", QString(99, 'c') + emoji, QString(99, 'c'), true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The fixture collects alerts over the whole test, so each case starts from an empty list.
		shownAlerts.clear();
		title->setText(c.typed);
		vto::test::drainEvents();
		EXPECT_EQ(title->text(), c.kept);
		EXPECT_EQ(shownAlerts.size(), c.warned ? 1u : 0u);
	}
	// Two blanks are not an empty string, yet they must count as no title.
	title->setText(QStringLiteral("  "));
	vto::test::drainEvents();
	EXPECT_FALSE(ok->isEnabled());
}

TEST_F(ZibboDialogTest, TheCommittedChatGroupChecksItsButtonAndAnUnknownOneTheFirst)
{
	const struct {
		const char *group;
		const char *checked;
	} cases[] = {{"MANAGER", "radioButton_chat_manager"},
		     {"FOLLOWER", "radioButton_chat_follow"},
		     {"SOMEONE ELSE", "radioButton_chat_all"}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.group);
		vto::services::ZibboChannel channel = served(QStringLiteral("Chat rules"));
		// Replaces the FOLLOWER group that the fixture's first channel comes with.
		channel.extraFields.insert("chatAvailableGroup", QLatin1String(c.group));
		open(channel);
		// All three buttons are looked at in each case, so a second checked button would fail as
		// well.
		for (const char *name : {"radioButton_chat_all", "radioButton_chat_follow", "radioButton_chat_manager"})
			EXPECT_EQ(child<VTORadioButton>(name)->isChecked(), qstrcmp(name, c.checked) == 0) << name;
		// Destroyed here because the assignment in open() builds the new dialog before it lets go
		// of the old one, and two would exist at once.
		dialog.reset();
	}
}

TEST_F(ZibboDialogTest, ACachedThumbnailIsShownWithoutADownload)
{
	vto::services::ZibboChannel channel = served(QStringLiteral("With a picture"));
	// The address points at the fake, so a download of it would appear among the fake's requests.
	channel.thumbnailUrl = zibbo.baseUrl() + "/thumbnails/cached.png";
	// The picture is saved under the path derived from its address, before the dialog opens, so
	// the dialog finds it as already cached.
	const QString cached = getMd5ImagePath(channel.thumbnailUrl);
	QImage picture(16, 9, QImage::Format_RGB32);
	picture.fill(Qt::darkCyan);
	ASSERT_TRUE(picture.save(cached, "PNG"));
	open(channel);
	EXPECT_EQ(child<VTOSelectImageButton>("thumbnailButton")->getImagePath(), cached);
	for (const auto &request : zibbo.requests())
		EXPECT_FALSE(request.path.contains("cached.png")) << "no download of a cached picture";
	QFile::remove(cached);
}

TEST_F(ZibboDialogTest, DeletingThenChoosingANewPictureStillTellsTheSaveOfTheDelete)
{
	vto::services::ZibboChannel channel = served(QStringLiteral("With a picture"));
	channel.thumbnailUrl = zibbo.baseUrl() + "/thumbnails/old.png";
	const QString cached = getMd5ImagePath(channel.thumbnailUrl);
	QImage picture(16, 9, QImage::Format_RGB32);
	picture.fill(Qt::darkCyan);
	ASSERT_TRUE(picture.save(cached, "PNG"));
	open(channel);
	auto *chooser = child<VTOSelectImageButton>("thumbnailButton");
	ASSERT_TRUE(chooser);
	EXPECT_FALSE(dialog->deletePressed());
	// The test plays the button's part: it emits the delete signal and empties the path, then sets
	// the new path and emits the selection.
	emit chooser->deleteButtonClicked();
	chooser->setImagePath({});
	const QString fresh = vto::test::makeTempDir("pictures") + "/fresh.png";
	picture.fill(Qt::darkRed);
	ASSERT_TRUE(picture.save(fresh, "PNG"));
	chooser->setImagePath(fresh);
	emit chooser->imageSelected(fresh);
	EXPECT_TRUE(dialog->deletePressed()) << "a new picture keeps the delete";
	// Taken before OK, so the check below counts only what the save sends.
	const int uploads = int(zibbo.requests(zroute::uploadImage).size());
	child<QPushButton>("okButton")->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !dialog->isVisible(); }, 10s));
	// 1 is QDialog::Accepted: the dialog closed through a successful save and not through a
	// cancel.
	EXPECT_EQ(dialog->result(), 1);
	EXPECT_EQ(int(zibbo.requests(zroute::uploadImage).size()), uploads + 1) << "the new picture is sent";
	QFile::remove(cached);
}

TEST_F(ZibboDialogTest, TwoQuickOksSendOneSave)
{
	open(served(QStringLiteral("Saved once")));
	auto *title = child<VTOLineEdit>("lineEditTitle");
	ASSERT_TRUE(title);
	title->setText(QStringLiteral("Saved once, changed"));
	vto::test::drainEvents();
	const int before = int(zibbo.requests(zroute::updateLive).size());
	auto *ok = child<QPushButton>("okButton");
	ok->click();
	// The second press follows with no wait in between, while the first save is still loading. It
	// must be ignored and leave its line in the journal, which the index check at the end looks
	// for.
	ok->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !dialog->isVisible(); }, 10s));
	EXPECT_EQ(dialog->result(), 1);
	EXPECT_EQ(int(zibbo.requests(zroute::updateLive).size()), before + 1);
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(),
					    "Zibbo ignore OK Button Click, because is loading"),
		  0);
}

TEST_F(ZibboDialogTest, AFailedStartWhileGoingLiveKeepsTheDialogAndLogsThePlatformsReason)
{
	open(served(QStringLiteral("Going live")));
	// Set before the press, since OK then starts a broadcast instead of updating one. That is why
	// the fault below sits on the create route.
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	zibbo.fail(zroute::createLive, vto::services::ZibboFault{500, R"({"code":500,"message":"busy"})"});
	// Marks the journal's length, so that only records written after the press are searched for
	// the failure.
	const size_t from = vto::test::journalRecords().size();
	child<QPushButton>("okButton")->click();
	// Waits for loading to end and not for the dialog to close, since it has to stay open after a
	// failure.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !dialog->isLoading(); }, 10s));
	vto::test::drainEvents();
	EXPECT_TRUE(dialog->isVisible()) << "the user's values stay for another try";
	EXPECT_EQ(shownAlerts.size(), 1u) << "the platform's alert";
	const auto records = vto::test::journalRecords();
	const std::vector<vto::test::Record> since(records.begin() + long(from), records.end());
	const vto::test::Record failed = vto::test::findMessage(since, "Zibbo start live failed");
	ASSERT_FALSE(failed.is_null());
	const vto::test::Record fields = failed.value("fields", vto::test::Record::object());
	EXPECT_EQ(fields.value("startLiveStatus", ""), "Failed");
	// Checked first because two empty texts would also pass the comparison that follows.
	EXPECT_FALSE(first->getLastErrorText().isEmpty());
	EXPECT_EQ(QString::fromStdString(fields.value("startLiveFailed", "")), first->getLastErrorText());
	EXPECT_EQ(QString::fromStdString(fields.value("channelID", "")), first_channel().channelId);
}

TEST_F(ZibboDialogTest, TheCategorySearchAndTheFlagsOfTheFormReachTheSave)
{
	vto::services::ZibboChannel channel = served(QStringLiteral("Flags"));
	// The three flags served here are the opposite of those chosen before the save, and the
	// category differs too, so a save that merely repeated the loaded values would fail.
	channel.categoryId = QStringLiteral("c-game");
	channel.categoryName = QStringLiteral("Game");
	channel.extraFields.insert("adult", true);
	channel.extraFields.insert("paidPromotion", false);
	channel.extraFields.insert("clipActive", false);
	open(channel);
	auto *category = child<VTOSearchCombobox>("lineEditCategory");
	auto *age = child<VTOCheckBox>("age_checkbox");
	auto *money = child<VTOCheckBox>("money_checkbox");
	auto *clipAllow = child<VTORadioButton>("radioButton_clip_allow");
	auto *clipNotAllow = child<VTORadioButton>("radioButton_clip_not_allow");
	ASSERT_TRUE(category && age && money && clipAllow && clipNotAllow);
	EXPECT_EQ(category->text(), "Game");
	EXPECT_EQ(category->selectData().id, "c-game");
	EXPECT_TRUE(age->isChecked());
	EXPECT_FALSE(money->isChecked());
	EXPECT_TRUE(clipNotAllow->isChecked());
	EXPECT_FALSE(clipAllow->isChecked());

	// Two edits in a row make one search, for the last text, once typing pauses.
	const int searches = int(zibbo.requests(zroute::search).size());
	// Both edits happen before events are handled, so the fake must see one search more than
	// before, with "Mu" as its keyword and none for "M".
	category->setText(QStringLiteral("M"));
	category->setText(QStringLiteral("Mu"));
	vto::test::drainEvents();
	EXPECT_TRUE(category->selectData().id.isEmpty()) << "typing drops the old choice";
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return category->searchList() && category->searchList()->storedResults().size() == 1; }, 5s));
	const auto sent = zibbo.requests(zroute::search);
	ASSERT_EQ(int(sent.size()), searches + 1);
	EXPECT_EQ(sent.last().query.queryItemValue("keyword"), "Mu");
	QListWidget *list = category->searchList();
	ASSERT_EQ(list->count(), 1);
	// Emitted by hand in place of a mouse click; the chosen entry then supplies both the text and
	// the category id.
	emit list->itemClicked(list->item(0));
	vto::test::drainEvents();
	EXPECT_EQ(category->text(), "Music");
	EXPECT_EQ(category->selectData().id, "c-music");
	EXPECT_EQ(int(zibbo.requests(zroute::search).size()), searches + 1) << "a choice starts no search";

	age->setChecked(false);
	money->setChecked(true);
	clipAllow->setChecked(true);
	child<QPushButton>("okButton")->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !dialog->isVisible(); }, 10s));
	EXPECT_EQ(dialog->result(), 1);
	const auto updates = zibbo.requests(zroute::updateLive);
	ASSERT_FALSE(updates.isEmpty());
	const QJsonObject body = updates.last().json;
	EXPECT_EQ(body.value("liveCategory").toString(), "c-music");
	const QJsonObject extra = body.value("extraFields").toObject();
	// The default is true so that a missing key fails. The two checks below rely on toBool's usual
	// default of false for the same reason.
	EXPECT_FALSE(extra.value("adult").toBool(true));
	EXPECT_TRUE(extra.value("paidPromotion").toBool());
	EXPECT_TRUE(extra.value("clipActive").toBool());
}

TEST_F(ZibboDialogTest, CancelComesAfterOkOnlyOutsideGoingLive)
{
	for (const bool preparing : {false, true}) {
		SCOPED_TRACE(preparing ? "going live" : "at other times");
		// Set before open(), because the order of the buttons is checked on a dialog built under
		// this status.
		api->setLiveStatusForTesting(preparing ? VTOPlatformApi::PrepareLive : VTOPlatformApi::Normal);
		open(served(QStringLiteral("Buttons")));
		auto *ok = child<QPushButton>("okButton");
		auto *cancel = child<QPushButton>("cancelButton");
		ASSERT_TRUE(ok && cancel);
		auto *row = qobject_cast<QHBoxLayout *>(ok->parentWidget()->layout());
		ASSERT_NE(row, nullptr);
		// Cancel has the higher index at other times, as in OK then Cancel, and must not have it
		// while going live.
		EXPECT_EQ(row->indexOf(cancel) > row->indexOf(ok), !preparing);
		dialog.reset();
	}
}

TEST(ZibboHelpTips, StarredTipsBecomeAListAndOthersStay)
{
	// Splitting at the stars gives " first ", a piece of blanks, "second\nline" and a last blank.
	// The blank pieces are dropped, the others are trimmed, and the line break inside the second
	// becomes <br>, so two items remain.
	const QString list = vto_help_tooltip_list(QStringLiteral("* first *\n *second\nline* "));
	EXPECT_EQ(list.count(QStringLiteral("<li ")), 2);
	EXPECT_TRUE(list.contains(QStringLiteral(">first</li>")));
	EXPECT_TRUE(list.contains(QStringLiteral(">second<br>line</li>")));
	EXPECT_TRUE(list.startsWith(QStringLiteral("<body ")));
	// A star in the middle makes no list: the text comes back unchanged.
	EXPECT_EQ(vto_help_tooltip_list(QStringLiteral("plain * tip")), "plain * tip");
}

TEST_F(ZibboDialogTest, ThreeLabelsWearAHelpIcon)
{
	open(served(QStringLiteral("Help")));
	QStringList labels;
	// Icons and titles share their object names across rows, so each title is looked up under the
	// parent of its own icon.
	for (const VTOHelpIcon *icon : dialog->findChildren<VTOHelpIcon *>(QStringLiteral("formLeftWidget_icon")))
		if (auto *title = icon->parentWidget()->findChild<QLabel *>(QStringLiteral("formLeftWidget_title")))
			labels << title->text();
	QStringList expected{VTOLiveInfoZibbo::tr("LiveInfo.Base.Category"), VTOLiveInfoZibbo::tr("zibbo.age.limit"),
			     VTOLiveInfoZibbo::tr("zibbo.need.money")};
	// Both lists are sorted, so the test depends on which labels have an icon and not on the order
	// in which the children are found.
	labels.sort();
	expected.sort();
	EXPECT_EQ(labels, expected);
}

TEST(ZibboHelpTips, AStarredTipIsNoWiderThanSevenTenthsOfTheWindow)
{
	QWidget window;
	// The expected width comes from this one: seven tenths of 200 is 140. The icons are children
	// of the window, which deletes them.
	window.resize(200, 100);
	auto *starred = new VTOHelpIcon(QStringLiteral("*a rather long first point that needs room*second"), &window);
	auto *plain = new VTOHelpIcon(QStringLiteral("plain"), &window);
	vto_format_help_icon_tooltips(&window, &window);
	EXPECT_TRUE(starred->toolTip().contains(QStringLiteral("<ul ")));
	EXPECT_EQ(starred->styleSheet(), "QToolTip { min-width: 140px; max-width: 140px; }");
	EXPECT_EQ(plain->toolTip(), "plain");
	EXPECT_TRUE(plain->styleSheet().isEmpty());
}

TEST_F(ZibboDialogTest, NoTextOnTheFormIsAnUntranslatedKey)
{
	open(served(QStringLiteral("Texts")));
	// Matches words of letters joined by at least one dot: "zibbo.age.limit" is taken for a key,
	// while "Game" or a text with a blank is not.
	const QRegularExpression key(QStringLiteral("^[A-Za-z]+(\\.[A-Za-z]+)+$"));
	QStringList shown;
	for (const QLabel *label : dialog->findChildren<QLabel *>())
		shown << label->text();
	for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
		shown << button->text();
	for (const QLineEdit *edit : dialog->findChildren<QLineEdit *>())
		shown << edit->placeholderText();
	for (const VTOHelpIcon *icon : dialog->findChildren<VTOHelpIcon *>())
		shown << icon->toolTip();
	QStringList keys;
	for (const QString &text : shown)
		if (key.match(text).hasMatch() && !text.contains(QLatin1Char(' ')))
			keys << text;
	// Prints the keys that were found, so a failure names the missing translations.
	EXPECT_TRUE(keys.isEmpty()) << keys.join(", ").toStdString();
}

} // namespace
} // namespace zibbo_test
