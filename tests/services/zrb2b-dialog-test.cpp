// The cloud B2B live-information dialog under Xvfb against the fake partner
// service: the title and description limits with their warnings, OK's
// state, the button order and what is editable by the live's status, the
// schedule menu, the new broadcast's typed fields across a trip to a
// schedule, OK while loading, and a failed detail load.

#include "zrb2b-fixture.hpp"

#include "VTOPlatformApi/zrb2b/VTOLiveInfoZRB2B.h"

#include <harness/events.h>
#include <harness/test-env.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/VTOTextEdit.h>

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using vto::services::Zrb2bScript;

namespace zrb2b_test {
namespace {

namespace zroute = vto::services::zrb2b_route;

// A schedule list reply in which only the id varies. Title and description are built from it, so
// s-1 gives "Title s-1" and a test can tell which live filled the form.
QByteArray dialog_lives_reply(const QStringList &ids)
{
	QJsonArray lives;
	for (const QString &id : ids)
		lives.append(QJsonObject{{"liveId", id},
					 {"title", "Title " + id},
					 {"description", "About " + id},
					 {"scope", "PRIVATE"},
					 {"reservedAt", "2030-05-06T07:08:09Z"},
					 {"status", "RESERVED"}});
	return QJsonDocument(QJsonObject{{"lives", lives}}).toJson(QJsonDocument::Compact);
}

class Zrb2bDialogTest : public Zrb2bTest {
protected:
	// The status is set before the dialog is constructed, so it already applies while the form is
	// built. The dialog is shown rather than executed, which returns at once and lets the test
	// drive it.
	std::unique_ptr<VTOLiveInfoZRB2B> open(int status)
	{
		api->setLiveStatusForTesting(status);
		auto dialog = std::make_unique<VTOLiveInfoZRB2B>(platform);
		dialog->show();
		vto::test::drainEvents();
		return dialog;
	}
	// Finds a widget by its object name. The result is null when the name or the type doesn't
	// match, so assert it before use.
	template<class T> static T *child(QWidget *dialog, const char *name)
	{
		return dialog->findChild<T *>(QString::fromLatin1(name));
	}
	// Writes each row as its type number and id, as in "4:s-1"; a row without an id ends at the
	// colon, as in "3:".
	static QStringList menuTexts(VTOScheduleCombox *chooser)
	{
		QStringList ids;
		QListWidget *list = chooser->menu()->listWidget();
		for (int i = 0; i < list->count(); ++i) {
			const auto data = list->item(i)->data(Qt::UserRole).value<VTOScheComboxItemData>();
			ids << QStringLiteral("%1:%2").arg(int(data.type)).arg(data.id);
		}
		return ids;
	}
	// Opens the drop-down on the given schedule list and waits for its rows.
	bool openMenu(QWidget *dialog, VTOScheduleCombox *chooser, const QByteArray &reply, const QStringList &rows)
	{
		// The reply is scripted inside the press step, so each press has its own scripted answer.
		// The menu counts as shown when its rows equal the expected ones, not merely when it is
		// visible.
		const vto::test::PopupPress press = vto::test::pressUntilShown(
			dialog,
			[&] {
				fake.script(zroute::scheduleList, Zrb2bScript{200, reply});
				emit chooser->pressed();
			},
			[&] { return menuTexts(chooser) == rows; }, [&] { return chooser->isMenuHidden(); }, 10s);
		EXPECT_TRUE(press.shown) << press << "; rows " << menuTexts(chooser).join(",").toStdString();
		return press.shown;
	}
	// Every alert of the test lands in shownAlerts, so other kinds are filtered out here. The list
	// grows over a test and is not reset between steps.
	std::vector<vto::alerts::AlertRequest> warnings() const
	{
		std::vector<vto::alerts::AlertRequest> found;
		for (const auto &alert : shownAlerts)
			if (alert.kind == "warning")
				found.push_back(alert);
		return found;
	}
};

TEST_F(Zrb2bDialogTest, LongTextsAreCutWithAWarningAndABlankTitleDisablesOk)
{
	const auto dialog = open(VTOPlatformApi::Normal);
	auto *title = child<VTOLineEdit>(dialog.get(), "lineEditTitle");
	auto *description = child<VTOTextEdit>(dialog.get(), "textEditDescribe");
	auto *ok = child<QPushButton>(dialog.get(), "okButton");
	ASSERT_TRUE(title && description && ok);
	EXPECT_EQ(title->text(), "Acme Main's live");
	EXPECT_TRUE(ok->isEnabled());

	// Tries the limit from both sides: 100 characters stay without a warning, 101 are cut back to
	// 100 with exactly one.
	title->setText(QString(100, QLatin1Char('t')));
	vto::test::drainEvents();
	EXPECT_TRUE(warnings().empty()) << "100 characters pass";
	title->setText(QString(101, QLatin1Char('t')));
	vto::test::drainEvents();
	EXPECT_EQ(title->text(), QString(100, QLatin1Char('t')));
	ASSERT_EQ(warnings().size(), 1u);
	EXPECT_TRUE(warnings().back().message.contains("100"));
	EXPECT_TRUE(warnings().back().message.contains("TORVU Cloud B2B"));

	description->setPlainText(QString(5001, QLatin1Char('d')));
	vto::test::drainEvents();
	EXPECT_EQ(description->toPlainText().size(), 5000);
	// The title's warning is still in the list, so 2 means that cutting the description added one.
	EXPECT_EQ(warnings().size(), 2u);

	// Not empty but all blanks, so OK has to judge the trimmed text.
	title->setText(QStringLiteral("   "));
	vto::test::drainEvents();
	EXPECT_FALSE(ok->isEnabled());
}

TEST_F(Zrb2bDialogTest, TheStatusDecidesTheButtonOrderAndWhatIsEditable)
{
	const struct {
		const char *name;
		int status;
		bool cancelFirst;
		bool editable;
	} cases[] = {
		{"preparing", VTOPlatformApi::PrepareLive, true, true},
		{"idle", VTOPlatformApi::Normal, false, true},
		{"live", VTOPlatformApi::Living, false, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const auto dialog = open(c.status);
		auto *ok = child<QPushButton>(dialog.get(), "okButton");
		auto *cancel = child<QPushButton>(dialog.get(), "cancelButton");
		auto *layout = child<QHBoxLayout>(dialog.get(), "horizontalLayout_4");
		ASSERT_TRUE(ok && cancel && layout);
		// Compares positions in the shared layout, where the smaller index comes first: Cancel
		// leads while preparing and OK leads in the other two states.
		EXPECT_EQ(layout->indexOf(cancel) < layout->indexOf(ok), c.cancelFirst);
		EXPECT_EQ(child<VTOComboBox>(dialog.get(), "comboBoxPrivacy")->isEnabled(), c.editable);
		EXPECT_EQ(child<VTOScheduleCombox>(dialog.get(), "sPushButton")->isEnabled(), c.editable);
		// The title stays open in all three states, also while live, when privacy and the schedule
		// chooser are locked.
		EXPECT_TRUE(child<VTOLineEdit>(dialog.get(), "lineEditTitle")->isEnabled());
	}
}

// The two buttons under the form are controls of the form's height with
// room around their words, as in the other services' dialogs: they were
// as small as their text.
TEST_F(Zrb2bDialogTest, ItsButtonsAreAsTallAsItsFieldsWithRoomAroundTheirText)
{
	// These two states put the buttons in opposite orders, so the size is checked for both
	// arrangements.
	for (const int status : {int(VTOPlatformApi::PrepareLive), int(VTOPlatformApi::Normal)}) {
		SCOPED_TRACE(status);
		const auto dialog = open(status);
		const auto *title = child<VTOLineEdit>(dialog.get(), "lineEditTitle");
		ASSERT_TRUE(title);
		// Checked first because the buttons are measured against this field: if it had shrunk too,
		// small buttons would pass.
		ASSERT_GE(title->height(), 30) << "the form's own fields are full height";
		for (const char *name : {"okButton", "cancelButton"}) {
			const auto *button = child<QPushButton>(dialog.get(), name);
			ASSERT_TRUE(button) << name;
			// Within a border of the field.
			EXPECT_NEAR(button->height(), title->height(), 2) << name;
			// The field's height serves as the least room beside the words: with a 40 pixel field,
			// a 50 pixel label needs a button of at least 90.
			EXPECT_GE(button->width(),
				  button->fontMetrics().horizontalAdvance(button->text()) + title->height())
				<< name << " \"" << button->text().toStdString() << "\" " << button->width();
		}
	}
}

TEST_F(Zrb2bDialogTest, TheMenuAndATripToAScheduleKeepTheNewBroadcastsFields)
{
	const auto dialog = open(VTOPlatformApi::Normal);
	auto *chooser = child<VTOScheduleCombox>(dialog.get(), "sPushButton");
	auto *title = child<VTOLineEdit>(dialog.get(), "lineEditTitle");
	auto *description = child<VTOTextEdit>(dialog.get(), "textEditDescribe");
	auto *privacy = child<VTOComboBox>(dialog.get(), "comboBoxPrivacy");
	ASSERT_TRUE(chooser && title && description && privacy);

	// Nothing scheduled: only the nothing-scheduled entry.
	ASSERT_TRUE(openMenu(dialog.get(), chooser, dialog_lives_reply({}), {"3:"}));
	// Closed so that the next openMenu starts from a hidden menu and loads its own list.
	chooser->menu()->hide();

	// All three values differ from those of s-1 (title, words and LIMITED against PRIVATE), so a
	// field that is not switched over or not restored shows up below.
	title->setText(QStringLiteral("My own title"));
	description->setPlainText(QStringLiteral("My own words"));
	privacy->setCurrentIndex(1); // LIMITED
	vto::test::drainEvents();

	ASSERT_TRUE(openMenu(dialog.get(), chooser, dialog_lives_reply({"s-1"}), {"4:s-1"}));
	// The signal is emitted directly in place of a click on the row; it carries the live's id.
	emit chooser->menuItemClicked(QStringLiteral("s-1"));
	vto::test::drainEvents();
	EXPECT_EQ(title->text(), "Title s-1");
	EXPECT_EQ(description->toPlainText(), "About s-1");
	EXPECT_EQ(privacy->currentData().toString(), "PRIVATE");
	chooser->menu()->hide();

	// Back: the new broadcast leads the menu, the selected one is left out.
	ASSERT_TRUE(openMenu(dialog.get(), chooser, dialog_lives_reply({"s-1"}), {"0:"}));
	// An empty id stands for the new broadcast, whose typed fields must come back.
	emit chooser->menuItemClicked(QString());
	vto::test::drainEvents();
	EXPECT_EQ(title->text(), "My own title");
	EXPECT_EQ(description->toPlainText(), "My own words");
	EXPECT_EQ(privacy->currentData().toString(), "LIMITED");
}

TEST_F(Zrb2bDialogTest, OkWhileLoadingIsIgnoredAndAFailedLoadClosesOutsidePreparation)
{
	vto::services::Zrb2bLive known;
	known.liveId = QStringLiteral("zlive-d-1");
	known.channelId = QString::fromLatin1(k_channel_id);
	known.title = QStringLiteral("Known");
	fake.addLive(known);
	VTOZRB2BLiveinfoData data;
	data.liveId = known.liveId;
	data.title = known.title;
	// Marks the selection as an existing live. The dialog then loads its details on opening, which
	// both halves of this test depend on.
	data.isNewLive = false;
	// The accessor returns a reference, so this replaces the platform's own schedule list.
	platform->getScheduleDatas() = {data};
	platform->setSelectData(data);

	{
		const auto dialog = open(VTOPlatformApi::Normal);
		// The dialog's own load has to end first; otherwise it could clear the loading state that
		// the test sets next.
		ASSERT_TRUE(vto::test::waitUntil([&] { return !dialog->isLoading(); }, 10s));
		EXPECT_TRUE(dialog->isVisible());
		dialog->showLoading(dialog.get());
		// Counts requests on all routes, so a save under any address would be noticed.
		const int before = int(fake.requests().size());
		child<QPushButton>(dialog.get(), "okButton")->click();
		vto::test::drainEvents();
		EXPECT_EQ(int(fake.requests().size()), before) << "nothing saved while loading";
		EXPECT_EQ(dialog->result(), 0);
		// This is the check that counts: a result of 0 is also what QDialog::Rejected means, so
		// the result alone could not tell an untouched dialog from a closed one.
		EXPECT_TRUE(dialog->isVisible());
		dialog->hideLoading();
	}
	// Scripted before the dialog opens, because opening starts the load. The first dialog is
	// already gone, as its block has ended.
	fake.script(zroute::liveInfo, Zrb2bScript{500, R"({"code":500})"});
	const auto dialog = open(VTOPlatformApi::Normal);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !dialog->isVisible(); }, 10s));
	EXPECT_EQ(dialog->result(), int(QDialog::Rejected));
	// Counts the whole test, so the failed load raised one alert and the first dialog none.
	EXPECT_EQ(shownAlerts.size(), 1u);
}

TEST_F(Zrb2bDialogTest, AnExpiredLoginWhileSavingClosesTheDialogRejected)
{
	vto::services::Zrb2bLive known;
	known.liveId = QStringLiteral("zlive-d-2");
	known.channelId = QString::fromLatin1(k_channel_id);
	known.title = QStringLiteral("Known");
	fake.addLive(known);
	VTOZRB2BLiveinfoData data;
	data.liveId = known.liveId;
	data.title = known.title;
	data.isNewLive = false;
	platform->getScheduleDatas() = {data};
	platform->setSelectData(data);

	const auto dialog = open(VTOPlatformApi::Normal);
	// Waits for the details, so that they can't overwrite the title typed next and OK is not
	// ignored.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !dialog->isLoading(); }, 10s));
	child<VTOLineEdit>(dialog.get(), "lineEditTitle")->setText(QStringLiteral("Changed"));
	vto::test::drainEvents();
	// Only the update is refused; the load before it succeeded with the same tokens.
	fake.script(zroute::updateLive, Zrb2bScript{401, R"({"code":401})"});
	child<QPushButton>(dialog.get(), "okButton")->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !dialog->isVisible(); }, 10s));
	EXPECT_EQ(dialog->result(), int(QDialog::Rejected));
	EXPECT_FALSE(dialog->isLoading());
	// Read from the fake rather than the form, which still holds "Changed".
	EXPECT_EQ(fake.live(known.liveId).title, "Known") << "the service kept its title";
}

} // namespace
} // namespace zrb2b_test
