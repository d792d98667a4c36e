// ZIBBO's live-information dialog against the fake ZIBBO: the title's
// 100-unit limit and its warning, the chat button of the committed group,
// a cached thumbnail taken without a download, and one save for two quick
// presses of OK.

#include "journal-records.hpp"
#include "zibbo-fixture.hpp"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/common/VTOSelectImageButton.h"
#include "VTOPlatformApi/zibbo/VTOLiveInfoZibbo.h"

#include <harness/events.h>
#include <harness/test-env.h>
#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/VTORadioButton.h>

#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using namespace channel_data;
namespace zroute = vto::services::zibbo_route;

namespace zibbo_test {
namespace {

class ZibboDialogTest : public ZibboTest {
protected:
	void TearDown() override
	{
		dialog.reset();
		if (api)
			api->setLiveStatusForTesting(VTOPlatformApi::Normal);
		ZibboTest::TearDown();
	}

	// The dialog shows what the service answers for the channel.
	void open(const vto::services::ZibboChannel &served)
	{
		zibbo.addChannel(served);
		dialog = std::make_unique<VTOLiveInfoZibbo>(first);
		dialog->show();
		ASSERT_TRUE(vto::test::waitUntil([this] { return !dialog->isLoading(); }, 10s));
		vto::test::drainEvents();
	}
	vto::services::ZibboChannel served(const QString &title) const
	{
		vto::services::ZibboChannel channel = first_channel();
		channel.title = title;
		return channel;
	}
	template<class Widget> Widget *child(const char *name) const
	{
		auto *widget = dialog->findChild<Widget *>(QLatin1String(name));
		EXPECT_NE(widget, nullptr) << name;
		return widget;
	}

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
	const Case cases[] = {
		{"101 letters", QString(101, 'a'), QString(100, 'a'), true},
		{"100 letters", QString(100, 'b'), QString(100, 'b'), false},
		{"an emoji across the limit", QString(99, 'c') + emoji, QString(99, 'c'), true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		shownAlerts.clear();
		title->setText(c.typed);
		vto::test::drainEvents();
		EXPECT_EQ(title->text(), c.kept);
		EXPECT_EQ(shownAlerts.size(), c.warned ? 1u : 0u);
	}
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
		channel.extraFields.insert("chatAvailableGroup", QLatin1String(c.group));
		open(channel);
		for (const char *name : {"radioButton_chat_all", "radioButton_chat_follow", "radioButton_chat_manager"})
			EXPECT_EQ(child<VTORadioButton>(name)->isChecked(), qstrcmp(name, c.checked) == 0) << name;
		dialog.reset();
	}
}

TEST_F(ZibboDialogTest, ACachedThumbnailIsShownWithoutADownload)
{
	vto::services::ZibboChannel channel = served(QStringLiteral("With a picture"));
	channel.thumbnailUrl = zibbo.baseUrl() + "/thumbnails/cached.png";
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
	emit chooser->deleteButtonClicked();
	chooser->setImagePath({});
	const QString fresh = vto::test::makeTempDir("pictures") + "/fresh.png";
	picture.fill(Qt::darkRed);
	ASSERT_TRUE(picture.save(fresh, "PNG"));
	chooser->setImagePath(fresh);
	emit chooser->imageSelected(fresh);
	EXPECT_TRUE(dialog->deletePressed()) << "a new picture keeps the delete";
	const int uploads = int(zibbo.requests(zroute::uploadImage).size());
	child<QPushButton>("okButton")->click();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !dialog->isVisible(); }, 10s));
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
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	zibbo.fail(zroute::createLive, vto::services::ZibboFault{500, R"({"code":500,"message":"busy"})"});
	const size_t from = vto::test::journalRecords().size();
	child<QPushButton>("okButton")->click();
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
	EXPECT_FALSE(first->getLastErrorText().isEmpty());
	EXPECT_EQ(QString::fromStdString(fields.value("startLiveFailed", "")), first->getLastErrorText());
	EXPECT_EQ(QString::fromStdString(fields.value("channelID", "")), first_channel().channelId);
}

} // namespace
} // namespace zibbo_test
