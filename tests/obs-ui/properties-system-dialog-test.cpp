// The properties dialog of the studio's sources: viewer-count notices and
// the toast, the OK button the source controls, the lens camera's install tips.

#include "properties-fixture.hpp"

#include "locale.hpp"
#include "main/VTOBasic.h"
#include "main/VTOBasicProperties.h"
#include "main/VTOGetPropertiesThread.h"
#include "main/VTOMainView.h"
#include "main/VTOPropertiesView.h"
#include "qt-display.hpp"

#include <harness/test-env.h>
#include <harness/window-check.h>
#include <host-api/alert-sink.h>
#include <host-api/cam-deck.h>
#include <libassetkit/assetkit.h>
#include <libwidgetkit/VTODialogButtonBox.h>

#include <util/config-file.h>

#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>

#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

class SystemDialogTest : public PropertiesTest {
protected:
	bool withVideo() const override { return true; }
	void SetUp() override
	{
		PropertiesTest::SetUp();
		if (HasFatalFailure())
			return;
		configPath = (vto::test::makeTempDir("config") + "/global.ini").toStdString();
		ASSERT_EQ(config_open(&config, configPath.c_str(), CONFIG_OPEN_ALWAYS), CONFIG_SUCCESS);
		OBSBasicProperties::SetGlobalConfigForTests(config);
		vto::alerts::setHandler(
			[](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::Discard); });
	}
	void TearDown() override
	{
		dialog.reset();
		delete frame.data();
		VTOBasic::setViewerCountSupportStateForTesting(std::nullopt);
		vto::alerts::clearHandler();
		OBSBasicProperties::SetGlobalConfigForTests(nullptr);
		if (config)
			config_close(config);
		source = nullptr;
		PropertiesTest::TearDown();
	}
	VTOBasicProperties *open(const char *id, obs_data_t *settings = nullptr)
	{
		source = makeSource(id, "system", settings);
		dialog = std::make_unique<VTOBasicProperties>(nullptr, OBSSource(source.Get()));
		dialog->show();
		drain();
		return dialog.get();
	}
	QString previewText()
	{
		for (auto *label : dialog->findChildren<QLabel *>())
			if (qobject_cast<OBSQTDisplay *>(label->parentWidget()) &&
			    label->isVisibleTo(label->parentWidget()))
				return label->text();
		return QString();
	}

	config_t *config = nullptr;
	std::string configPath;
	OBSSourceAutoRelease source;
	std::unique_ptr<VTOBasicProperties> dialog;
	QPointer<VTOMainView> frame;
};

TEST_F(SystemDialogTest, ViewerCountCodesShowNothingAPreviewTextOrAToast)
{
	const QString both = lookup_text("ViewerCountSource.Property.SinglePlatform.NoSupportChannel.GavoRTMP");
	struct Case {
		int code;
		bool preview;
		bool toast;
	};
	for (const Case &c : {Case{8193, false, false}, Case{6, true, false}, Case{8198, false, true}}) {
		SCOPED_TRACE(c.code);
		VTOBasic::setViewerCountSupportStateForTesting(c.code);
		open("velto_viewer_count_source");
		EXPECT_EQ(previewText() == both, c.preview);
		EXPECT_EQ(dialog->ToastWidget() != nullptr, c.toast);
		if (!c.toast)
			continue;
		ASSERT_TRUE(vto::test::waitUntil([&] { return dialog->ToastWidget()->isVisible(); }, 2s));
		drain();
		QWidget *toast = dialog->ToastWidget();
		auto *label = toast->findChild<QLabel *>("toastLabel");
		ASSERT_NE(label, nullptr);
		EXPECT_EQ(label->text(), both);
		const QRect area = dialog->geometry();
		EXPECT_EQ(toast->y(), area.top() + 49);
		EXPECT_EQ(toast->x(), area.left() + (area.width() - toast->width()) / 2);

		// A second one replaces the text in the same toast; the toast follows the dialog.
		dialog->showToast("second");
		EXPECT_EQ(dialog->ToastWidget(), toast);
		EXPECT_EQ(label->text(), "second");
		dialog->move(dialog->pos() + QPoint(40, 30));
		ASSERT_TRUE(vto::test::waitUntil([&] { return toast->y() == dialog->geometry().top() + 49; }, 2s));
	}
}

TEST_F(SystemDialogTest, TheSourceDisablesOkFromAThreadOfItsOwn)
{
	// The studio's sources declare the signal; the test source does here.
	source = makeSource("velto_viewer_count_source", "system");
	signal_handler_add(obs_source_get_signal_handler(source),
			   "void update_properties_ok_button_enable(ptr source, bool enable)");
	dialog = std::make_unique<VTOBasicProperties>(nullptr, OBSSource(source.Get()));
	dialog->show();
	drain();
	QPushButton *ok = dialog->ButtonBox()->button(QDialogButtonBox::Ok);
	ASSERT_NE(ok, nullptr);
	ASSERT_TRUE(ok->isEnabled());
	obs_source_t *raw = source.Get();
	std::thread worker([raw] {
		calldata_t data = {};
		calldata_set_ptr(&data, "source", raw);
		calldata_set_bool(&data, "enable", false);
		signal_handler_signal(obs_source_get_signal_handler(raw), "update_properties_ok_button_enable", &data);
		calldata_free(&data);
	});
	worker.join();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !ok->isEnabled(); }, 2s));

	// Without a source pointer the signal changes nothing.
	std::thread ignored([raw] {
		calldata_t data = {};
		calldata_set_bool(&data, "enable", true);
		signal_handler_signal(obs_source_get_signal_handler(raw), "update_properties_ok_button_enable", &data);
		calldata_free(&data);
	});
	ignored.join();
	drain();
	EXPECT_FALSE(ok->isEnabled());
}

// What is open modally on the window goes when it closes; another
// window's stays.
TEST_F(SystemDialogTest, ClosingEndsTheModalViewsOpenOnTheWindowOnly)
{
	open("vto_props_test_source");
	QPointer<QDialog> onIt = new QDialog(dialog.get());
	onIt->setModal(true);
	onIt->show();
	QDialog elsewhere;
	elsewhere.setModal(true);
	elsewhere.show();
	drain();
	ASSERT_TRUE(onIt->isVisible());

	QMetaObject::invokeMethod(dialog.get(), "reject");
	drain();
	EXPECT_FALSE(dialog->isVisible());
	EXPECT_TRUE(!onIt || !onIt->isVisible());
	EXPECT_TRUE(elsewhere.isVisible());
	elsewhere.close();
}

TEST_F(SystemDialogTest, ALensSourceOffersTheCameraAppThatIsNotInstalled)
{
	frame = new VTOMainView;
	new VTOBasic(frame);
	QStringList messages;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		messages << request.message;
		return int(QDialogButtonBox::Cancel);
	});
	// With no page to get it from, the user is told at once that the app is
	// not on Linux, with no install offered first.
	open("velto_lens");
	ASSERT_TRUE(vto::test::waitUntil([&] { return !messages.isEmpty(); }, 5s));
	EXPECT_EQ(messages, QStringList{lookup_text("Main.cam.install.linux")});
	dialog.reset();
	messages.clear();
	open("velto_lens_mobile");
	ASSERT_TRUE(vto::test::waitUntil([&] { return !messages.isEmpty(); }, 5s));
	EXPECT_EQ(messages, QStringList{lookup_text("Main.cam.install.linux")});
}

TEST_F(SystemDialogTest, TheMobileNoticeTickedAwayStaysAwayAfterARestart)
{
	frame = new VTOMainView;
	new VTOBasic(frame);
	VTOBasic::setCamDeckInstalledForTesting(true);
	vto::test::atCaseEnd([] { VTOBasic::setCamDeckInstalledForTesting(std::nullopt); });
	vto_clear_cam_deck_open_requests();
	int notices = 0;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		vto::alerts::AlertAnswer answer;
		if (request.message == lookup_text("main.property.mobile.scan.QRcode.tips")) {
			++notices;
			answer.button = QDialogButtonBox::No;
			answer.checkBoxChecked = true;
		}
		return answer;
	});
	open("velto_lens_mobile");
	ASSERT_TRUE(vto::test::waitUntil([&] { return notices == 1; }, 5s));
	EXPECT_EQ(vto_cam_deck_open_requests().size(), 1); // the camera app's start, not the scan
	dialog.reset();

	// As after a restart: the file, read again.
	config_t *reread = nullptr;
	ASSERT_EQ(config_open(&reread, configPath.c_str(), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
	EXPECT_TRUE(config_get_bool(reread, "General", "NotRemindScanQRcode"));
	OBSBasicProperties::SetGlobalConfigForTests(reread);
	source = nullptr;
	open("velto_lens_mobile");
	// The notice would come from the event loop's next turns, as the first did.
	drain();
	drain();
	EXPECT_EQ(notices, 1);
	dialog.reset();
	OBSBasicProperties::SetGlobalConfigForTests(config);
	config_close(reread);
}

TEST_F(SystemDialogTest, TheMobileSourceSwitchesBetweenItsVideoAndItsPreviewImage)
{
	const QString imagePath = vto::test::makeTempDir("mobile") + "/phone.png";
	QImage image(40, 30, QImage::Format_RGB32);
	image.fill(Qt::green);
	ASSERT_TRUE(image.save(imagePath));

	open("velto_mobile");
	QLabel *label = dialog->MobilePreviewLabel();
	ASSERT_NE(label, nullptr);
	OBSQTDisplay *display = dialog->Preview();
	EXPECT_EQ(display->size(), QSize(720, 250));
	EXPECT_EQ(label->size(), QSize(720, 250));
	EXPECT_TRUE(display->isVisible());
	EXPECT_FALSE(label->isVisible());

	OBSDataAutoRelease privateSettings = obs_source_get_private_settings(source);
	obs_data_set_bool(privateSettings, "isPreviewImagePathInProperty", true);
	obs_data_set_bool(privateSettings, "isPreviewImageScaled", false);
	obs_data_set_string(privateSettings, "previewImagePathInProperty", imagePath.toUtf8().constData());
	dialog->updatePreview();
	EXPECT_FALSE(display->isVisible());
	EXPECT_TRUE(label->isVisible());
	EXPECT_FALSE(label->hasScaledContents());
	EXPECT_EQ(label->pixmap().size(), QSize(40, 30));

	// A picture that is gone leaves the label empty, not the old picture.
	obs_data_set_string(privateSettings, "previewImagePathInProperty", "/nonexistent/phone.png");
	obs_data_set_bool(privateSettings, "isPreviewImageScaled", true);
	dialog->updatePreview();
	EXPECT_TRUE(label->pixmap().isNull());
	EXPECT_TRUE(label->hasScaledContents());

	obs_data_set_bool(privateSettings, "isPreviewImagePathInProperty", false);
	dialog->updatePreview();
	EXPECT_TRUE(display->isVisible());
	EXPECT_FALSE(label->isVisible());
	dialog.reset();

	// Other sources keep the video and have no label to switch to.
	open("vto_props_test_source");
	EXPECT_EQ(dialog->MobilePreviewLabel(), nullptr);
	const bool shown = dialog->Preview()->isVisible();
	dialog->updatePreview();
	EXPECT_EQ(dialog->Preview()->isVisible(), shown);
}

TEST_F(SystemDialogTest, ABackgroundRemovedFromThePickerIsNotRestoredByCancel)
{
	const QString folder = vto::test::makeTempDir("backgrounds");
	const QString present = folder + "/present.png";
	QImage image(8, 8, QImage::Format_RGB32);
	image.fill(Qt::gray);
	ASSERT_TRUE(image.save(present));
	vto::rsm::IResourceManager *manager = vto::rsm::getResourceManager();
	ASSERT_NE(manager, nullptr);
	manager->addCustomItem("virtual_bg", "vto-test-own", "bg-1", {});
	vto::test::atCaseEnd([manager] { manager->removeCustomItems("virtual_bg", "vto-test-own", false); });
	// The background's own rows are not here; a form of standard rows is not what it lays out.
	setBuilder([](void *) { return obs_properties_create(); });

	struct Case {
		const char *sourceId;
		const char *itemId;
		QString file;
		bool kept;
	};
	const Case cases[] = {
		{"velto_background_template_source", "bg-1", present, true},
		{"velto_background_template_source", "", present, false},
		{"velto_background_template_source", "bg-unknown", present, false},
		{"velto_background_template_source", "bg-1", folder + "/deleted.png", false},
		{"vto_props_test_source", "bg-unknown", present, true},
	};
	// The picker tells the dialog of a deletion of the chosen item only:
	// one deleted while another was chosen is seen at the Cancel.
	for (const bool told : {true, false})
		for (const Case &c : cases) {
			SCOPED_TRACE(std::string(c.sourceId) + " / " + c.itemId + " / " + c.file.toStdString() +
				     (told ? " / told" : ""));
			OBSDataAutoRelease initial = obs_data_create();
			obs_data_set_bool(initial, "velto_resource", true);
			obs_data_set_string(initial, "item_id", c.itemId);
			obs_data_set_int(initial, "item_type", 2);
			obs_data_set_string(initial, "file_path", c.file.toUtf8().constData());
			obs_data_set_string(initial, "image_file_path", c.file.toUtf8().constData());
			obs_data_set_string(initial, "thumbnail_file_path", "thumb.png");
			open(c.sourceId, initial);
			if (told)
				emit dialog->View()->reloadOldSettings();

			// The user picks another background, then cancels and discards.
			OBSDataAutoRelease other = obs_data_create();
			obs_data_set_string(other, "item_id", "bg-2");
			obs_source_update(source, other);
			QMetaObject::invokeMethod(dialog.get(), "reject");
			drain();
			OBSDataAutoRelease restored = obs_source_get_settings(source);
			EXPECT_EQ(std::string(obs_data_get_string(restored, "item_id")), c.kept ? c.itemId : "");
			EXPECT_EQ(obs_data_get_bool(restored, "velto_resource"), c.kept);
			EXPECT_EQ(obs_data_get_int(restored, "item_type"), c.kept ? 2 : 0);
			EXPECT_EQ(QString::fromUtf8(obs_data_get_string(restored, "file_path")), c.kept ? c.file : "");
			EXPECT_EQ(QString::fromUtf8(obs_data_get_string(restored, "image_file_path")),
				  c.kept ? c.file : "");
			EXPECT_EQ(std::string(obs_data_get_string(restored, "thumbnail_file_path")),
				  c.kept ? "thumb.png" : "");
			dialog.reset();
			source = nullptr;
		}
}

TEST_F(SystemDialogTest, ALensSourcesSnapshotFollowsTheSettingsItsLoadedPropertiesProduce)
{
	int questions = 0;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		// The phone lens's connect notice is not the close question.
		if (request.message == lookup_text("Basic.PropertiesWindow.Confirm"))
			++questions;
		return int(QDialogButtonBox::Discard);
	});
	for (const char *id : {"velto_lens", "velto_lens_mobile", "vto_props_test_source"}) {
		SCOPED_TRACE(id);
		const bool lens = std::string(id) != "vto_props_test_source";
		questions = 0;
		open(id);
		// What the source writes once its device list is in.
		OBSDataAutoRelease loaded = obs_data_create();
		obs_data_set_string(loaded, "device_name", "Lens 2");
		obs_source_update(source, loaded);
		const quint64 requestId = VTOGetPropertiesThread::NewRequestId();
		bool answered = false;
		QObject receiver;
		// Connected after the dialog: it has seen the answer when this has.
		QObject::connect(VTOGetPropertiesThread::instance(), &VTOGetPropertiesThread::OnProperties, &receiver,
				 [&](const PropertiesParam_t &param) { answered |= param.requestId == requestId; });
		VTOGetPropertiesThread::instance()->GetPropertiesBySource(OBSSource(source.Get()), requestId);
		ASSERT_TRUE(vto::test::waitUntil([&] { return answered; }, 5s));
		QMetaObject::invokeMethod(dialog.get(), "reject");
		drain();
		// Cancel keeps what the load wrote and asks nothing for a lens source.
		EXPECT_EQ(questions, lens ? 0 : 1);
		OBSDataAutoRelease after = obs_source_get_settings(source);
		EXPECT_EQ(std::string(obs_data_get_string(after, "device_name")), lens ? "Lens 2" : "");
		dialog.reset();
		source = nullptr;
	}
}

// The preview on top takes what the rows leave, the rows keep the design's
// share, and the buttons stand at the bottom with no more than the design's
// 40 pixels under them, at the opening size and taller or shorter ones.
TEST_F(SystemDialogTest, PreviewRowsAndButtonsStackDownTheWindowAtEverySize)
{
	struct Case {
		const char *id;
		bool preview;
	};
	for (const Case &c : {Case{"color_source", true}, Case{"image_source", true}, Case{"text_ft2_source_v2", true},
			      Case{"vto_props_test_source", false}}) {
		SCOPED_TRACE(c.id);
		open(c.id);
		QWidget *content = dialog->content();
		ASSERT_NE(content, nullptr);
		auto *splitter = content->findChild<QSplitter *>("propertyWindowSplitter");
		ASSERT_NE(splitter, nullptr);
		QWidget *buttons = dialog->ButtonBox();
		auto bottomGap = [&] {
			return content->height() - (buttons->mapTo(content, QPoint(0, buttons->height())).y());
		};
		auto previewHeight = [&] { return splitter->widget(0)->height(); };
		EXPECT_EQ(dialog->Preview()->isVisibleTo(dialog.get()), c.preview);
		EXPECT_LE(bottomGap(), 41);
		EXPECT_GE(buttons->mapTo(content, QPoint(0, 0)).y(), splitter->geometry().bottom());
		EXPECT_GE(previewHeight(), 211);
		const int rows = splitter->widget(1)->height();
		EXPECT_GE(rows, 364 - 2);
		// The fixture loads no texts: every text is its key.
		vto::test::WindowCheckOptions options;
		options.keys = false;
		EXPECT_EQ(vto::test::checkWindow(dialog.get(), options), QStringList());

		for (int grow : {190, -60}) {
			SCOPED_TRACE(grow);
			const int before = previewHeight();
			dialog->resize(dialog->width(), dialog->height() + grow);
			ASSERT_TRUE(vto::test::waitUntil([&] { return previewHeight() != before; }, 2s));
			drain();
			EXPECT_NEAR(previewHeight() - before, grow, 2);
			EXPECT_NEAR(splitter->widget(1)->height(), rows, 2);
			EXPECT_LE(bottomGap(), 41);
			dialog->resize(dialog->width(), dialog->height() - grow);
			drain();
		}
		dialog.reset();
		source = nullptr;
	}
}

} // namespace
} // namespace obsui_test
