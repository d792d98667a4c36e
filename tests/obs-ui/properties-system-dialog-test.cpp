// The properties dialog of the studio's sources: viewer-count notices and
// the toast, the OK button the source controls, the lens camera's install tips.

#include "properties-fixture.hpp"

#include "VTOBasic.h"
#include "VTOBasicProperties.h"
#include "VTOMainView.h"
#include "VTOPropertiesView.h"
#include "locale.hpp"
#include "qt-display.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/cam-deck.h>
#include <libwidgetkit/VTODialogButtonBox.h>

#include <util/config-file.h>

#include <QLabel>
#include <QPushButton>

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
	VTOBasicProperties *open(const char *id)
	{
		source = makeSource(id, "system");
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

TEST_F(SystemDialogTest, ALensSourceOffersTheCameraAppThatIsNotInstalled)
{
	frame = new VTOMainView;
	new VTOBasic(frame);
	QStringList messages;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		messages << request.message;
		return int(QDialogButtonBox::Cancel);
	});
	open("velto_lens");
	ASSERT_TRUE(vto::test::waitUntil([&] { return !messages.isEmpty(); }, 5s));
	EXPECT_EQ(messages, QStringList{lookup_text("main.property.lens.install")});
	dialog.reset();
	messages.clear();
	open("velto_lens_mobile");
	ASSERT_TRUE(vto::test::waitUntil([&] { return !messages.isEmpty(); }, 5s));
	EXPECT_EQ(messages, QStringList{lookup_text("main.property.mobile.install")});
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

} // namespace
} // namespace obsui_test
