// The caption relay: inert without a capture-card module; with one, the
// Tools entry, the dialog listing only caption sources, the choice kept in
// the scene collection, and captions reaching the stream only while it runs.

#include "outputs-fixture.hpp"
#include "plugin-modules.h"

#include <harness/events.h>
#include <harness/process.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>
#include <obs-host-api/obs-host-api.h>
#include <util/platform.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <vector>

using namespace std::chrono_literals;

namespace outputs_test {
namespace {

// CEA-608 bytes carry odd parity in their top bit.
uint8_t with_parity(uint8_t byte)
{
	byte &= 0x7f;
	return __builtin_popcount(byte) % 2 == 0 ? uint8_t(byte | 0x80) : byte;
}

// Field-1 pairs of a pop-on caption on the last row, then its erasure.
std::vector<uint8_t> pop_on_caption(const char *text)
{
	std::vector<uint8_t> triplets;
	const auto pair = [&](uint8_t a, uint8_t b) {
		triplets.insert(triplets.end(), {uint8_t(0xFC), with_parity(a), with_parity(b)});
	};
	// Control codes go twice, as senders do.
	const auto control = [&](uint8_t a, uint8_t b) {
		pair(a, b);
		pair(a, b);
	};
	control(0x14, 0x20); // resume caption loading
	control(0x14, 0x2E); // erase the hidden memory
	control(0x14, 0x60); // row 15, white
	for (const char *c = text; *c; c += 2)
		pair(uint8_t(c[0]), c[1] ? uint8_t(c[1]) : 0x00);
	control(0x14, 0x2F); // end of caption: show it
	return triplets;
}

std::vector<uint8_t> erase_displayed()
{
	std::vector<uint8_t> triplets;
	for (int i = 0; i < 2; ++i)
		triplets.insert(triplets.end(), {uint8_t(0xFC), with_parity(0x14), with_parity(0x2C)});
	return triplets;
}

// The printable characters of the field-1 caption pairs that the stream's
// caption messages (ATSC "GA94" user data) carry, in stream order.
QString caption_text_in(const QByteArray &stream)
{
	QString text;
	for (qsizetype at = stream.indexOf("GA94"); at >= 0; at = stream.indexOf("GA94", at + 4)) {
		qsizetype i = at + 4;
		if (i + 3 > stream.size() || uint8_t(stream[i]) != 0x03)
			continue;
		const int count = uint8_t(stream[i + 1]) & 0x1f;
		i += 3; // type code, flags and count, the reserved byte
		for (int n = 0; n < count && i + 3 <= stream.size(); ++n, i += 3) {
			const uint8_t marker = uint8_t(stream[i]);
			if ((marker & 0x04) == 0 || (marker & 0x03) != 0)
				continue;
			for (const char byte : {stream[i + 1], stream[i + 2]}) {
				const char c = char(byte & 0x7f);
				if (c >= 0x20 && c < 0x7f)
					text += QLatin1Char(c);
			}
		}
	}
	return text;
}

void send_captions(obs_source_t *source, const std::vector<uint8_t> &triplets)
{
	obs_source_cea_708 captions = {};
	captions.data = triplets.data();
	captions.packets = uint32_t(triplets.size() / 3);
	captions.timestamp = os_gettime_ns();
	obs_source_output_cea708(source, &captions);
}

obs_source_info captioned_source_info()
{
	obs_source_info info = {};
	info.id = "test_captioned_source";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_ASYNC_VIDEO | OBS_SOURCE_CEA_708;
	info.get_name = [](void *) { return "Captioned"; };
	info.create = [](obs_data_t *, obs_source_t *) -> void * { return reinterpret_cast<void *>(1); };
	info.destroy = [](void *) {};
	return info;
}

class SdiCaptionsTest : public OutputsEngineTest {
protected:
	void registerTypesBeforeModules() override
	{
		static const obs_source_info info = captioned_source_info();
		obs_register_source(&info);
	}

	// As the studio's loader does: the modules, then their post-load step.
	void loadRelay(bool withCaptureCard)
	{
		if (withCaptureCard) {
			ASSERT_NE(vto::test::openModule(
					  vto::test::buildPath(QStringLiteral(VTO_DECKLINK_STUB)).toStdString(), ""),
				  nullptr);
		}
		obs_module_t *relay = vto::test::loadStudioModule("sdi-captions");
		ASSERT_NE(relay, nullptr);
		auto postLoad =
			reinterpret_cast<void (*)()>(os_dlsym(obs_get_module_lib(relay), "obs_module_post_load"));
		ASSERT_NE(postLoad, nullptr);
		postLoad();
		vto::test::drainEvents();
	}

	QAction *toolsEntry() const
	{
		auto *tools = window->findChild<QMenu *>("menuTools");
		if (!tools)
			return nullptr;
		for (QAction *action : tools->actions())
			// Its key names it: the engine's locale files hold no key with a blank.
			if (action->text() == "Sdi Captions")
				return action;
		return nullptr;
	}

	OBSDataAutoRelease saved()
	{
		OBSDataAutoRelease data = obs_data_create();
		obs_host_dispatch_save(data, true);
		return data;
	}

	// Opens the dialog from the Tools menu and hands it to pick before OK.
	QStringList chooseInDialog(const std::function<void(QComboBox *)> &pick)
	{
		QStringList listed;
		QTimer::singleShot(0, [&] {
			QWidget *dialog = QApplication::activeModalWidget();
			auto *box = dialog ? dialog->findChild<QComboBox *>("source") : nullptr;
			if (!box)
				return;
			for (int i = 0; i < box->count(); ++i)
				listed << box->itemText(i);
			listed << QStringLiteral("current: ") + box->currentText();
			pick(box);
			dialog->findChild<QPushButton *>("accept")->click();
		});
		toolsEntry()->trigger();
		return listed;
	}

	OBSSourceAutoRelease captioned;
	OBSSourceAutoRelease plain;
};

TEST_F(SdiCaptionsTest, WithoutACaptureCardModuleNothingIsAddedOrSaved)
{
	loadRelay(false);
	EXPECT_EQ(toolsEntry(), nullptr);
	OBSDataAutoRelease data = saved();
	EXPECT_FALSE(obs_data_has_user_value(data, "sdi_captions"));
}

TEST_F(SdiCaptionsTest, TheChoiceListsOnlyCaptionSourcesAndIsKeptInTheCollection)
{
	captioned = obs_source_create("test_captioned_source", "Captioned", nullptr, nullptr);
	OBSSourceAutoRelease second = obs_source_create("test_captioned_source", "Second captioned", nullptr, nullptr);
	plain = obs_source_create("color_source_v3", "Plain colour", nullptr, nullptr);
	loadRelay(true);
	ASSERT_NE(toolsEntry(), nullptr);

	OBSDataAutoRelease none = saved();
	OBSDataAutoRelease record = obs_data_get_obj(none, "sdi_captions");
	ASSERT_TRUE(record);
	EXPECT_STREQ(obs_data_get_string(record, "source"), "") << "saved with no choice";

	const QStringList listed =
		chooseInDialog([](QComboBox *box) { box->setCurrentIndex(box->findText("Second captioned")); });
	EXPECT_EQ(listed.first(), "") << "the empty entry first";
	EXPECT_TRUE(listed.contains("Captioned"));
	EXPECT_TRUE(listed.contains("Second captioned"));
	EXPECT_FALSE(listed.contains("Plain colour"));
	EXPECT_EQ(listed.last(), "current: ");
	OBSDataAutoRelease chosen = saved();
	record = obs_data_get_obj(chosen, "sdi_captions");
	EXPECT_STREQ(obs_data_get_string(record, "source"), "Second captioned");

	// A collection that names a source brings it back; one without the record clears it.
	OBSDataAutoRelease loaded = obs_data_create();
	OBSDataAutoRelease named = obs_data_create();
	obs_data_set_string(named, "source", "Captioned");
	obs_data_set_obj(loaded, "sdi_captions", named);
	obs_host_dispatch_save(loaded, false);
	EXPECT_EQ(chooseInDialog([](QComboBox *) {}).last(), "current: Captioned");
	OBSDataAutoRelease empty = obs_data_create();
	obs_host_dispatch_save(empty, false);
	EXPECT_EQ(chooseInDialog([](QComboBox *) {}).last(), "current: ");
	record = obs_data_get_obj(OBSDataAutoRelease(saved()), "sdi_captions");
	EXPECT_STREQ(obs_data_get_string(record, "source"), "");
}

TEST_F(SdiCaptionsTest, OnlyCaptionsSentWhileStreamingReachTheStream)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	captioned = obs_source_create("test_captioned_source", "Captioned", nullptr, nullptr);
	loadRelay(true);
	ASSERT_NE(toolsEntry(), nullptr);
	chooseInDialog([](QComboBox *box) { box->setCurrentIndex(box->findText("Captioned")); });

	send_captions(captioned, pop_on_caption("EARLY"));
	send_captions(captioned, erase_displayed());

	window->ResetOutputs();
	OBSServiceAutoRelease service = customService(server.url(), "captions");
	int answers = 0;
	bool ready = false;
	window->OutputHandler()->SetupStreaming(
		service, [&](bool ok) { ready = ok, answers++; }, nullptr, nullptr);
	ASSERT_TRUE(vto::test::waitUntil([&] { return answers == 1; }, 5s));
	ASSERT_TRUE(ready);
	ASSERT_TRUE(window->OutputHandler()->StartStreaming(service, nullptr));
	ASSERT_TRUE(waitFor("StreamingStart", 10s));
	obs_output_t *output = window->OutputHandler()->horizontalHandler()->streamOutput;
	ASSERT_TRUE(waitForOutputFrames(output, framesPerSecond()));
	for (int i = 0; i < 3; ++i) {
		send_captions(captioned, pop_on_caption("LIVE"));
		ASSERT_TRUE(waitForOutputFrames(output, framesPerSecond() / 2));
		send_captions(captioned, erase_displayed());
		ASSERT_TRUE(waitForOutputFrames(output, framesPerSecond() / 2));
	}
	window->OutputHandler()->StopStreaming(false, 2);
	ASSERT_TRUE(waitFor("StreamingStop", 10s));

	const QString recording = server.recordingPath("captions");
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo::exists(recording); }, 5s));
	// ffmpeg hands back the H.264 stream as recorded; its caption messages
	// are read here, since ffmpeg's own caption decoder drops the frame the
	// engine attaches them to.
	const QString stream = vto::test::makeTempDir("captions") + "/video.h264";
	const vto::test::ProcessResult read =
		vto::test::runProcess("ffmpeg",
				      {"-v", "error", "-y", "-i", recording, "-an", "-c:v", "copy", "-bsf:v",
				       "h264_mp4toannexb", "-f", "h264", stream},
				      30s);
	ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
	const QString text = caption_text_in(vto::test::readFile(stream));
	EXPECT_TRUE(text.contains("LIVE")) << text.toStdString();
	EXPECT_FALSE(text.contains("EARLY")) << text.toStdString();
}

} // namespace
} // namespace outputs_test
