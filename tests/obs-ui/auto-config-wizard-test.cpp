// The auto-configuration wizard over real libobs: its pages and what Next
// copies into it, the test page's stages against a local nginx and the null
// output, and what Apply writes into the profile.
#include "frame-app.hpp"
#include "goliveapi-postdata.hpp"
#include "locale.hpp"
#include "outputs-fixture.hpp"
#include "url-push-button.hpp"
#include "window-basic-auto-config.hpp"

#include <harness/http-server.h>
#include <harness/rtmp-server.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libwidgetkit/VTOComboBox.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <util/base.h>

#include <chrono>
#include <limits>
#include <mutex>

namespace auto_config_wizard_test {
namespace {

using namespace std::chrono_literals;
using auto_config::TestWaiter;

// Records libobs' log lines while it exists and passes them on.
class AutoConfigLogTap {
public:
	AutoConfigLogTap()
	{
		// The earlier handler has to be read before the tap is installed; the other way round
		// previous would be the tap itself, and handle() would call itself without end.
		base_get_log_handler(&previous, &previousParam);
		base_set_log_handler(&AutoConfigLogTap::handle, this);
	}
	// Puts back the handler found at construction, so libobs does not keep a pointer to a
	// destroyed object. Nested taps have to go in reverse order of their creation.
	~AutoConfigLogTap() { base_set_log_handler(previous, previousParam); }
	std::vector<std::string> lines(const std::string &part) const
	{
		// libobs logs from several threads, so the list is searched under the same lock that
		// handle() appends with, and copies are returned.
		std::lock_guard guard(lock);
		std::vector<std::string> found;
		for (const std::string &line : all)
			if (line.find(part) != std::string::npos)
				found.push_back(line);
		return found;
	}

private:
	// Static because libobs takes a plain function pointer; the tap itself comes back through
	// param.
	static void handle(int level, const char *format, va_list args, void *param)
	{
		auto *self = static_cast<AutoConfigLogTap *>(param);
		va_list copy;
		// vsnprintf uses up the list it is given, and args is still needed for the previous
		// handler, so the text is formatted from a copy.
		va_copy(copy, args);
		// A longer line is cut to 4095 characters in the record; the previous handler still
		// formats the whole line itself.
		char text[4096];
		vsnprintf(text, sizeof(text), format, copy);
		va_end(copy);
		{
			// The lock covers just the append. The previous handler runs after it is released, so
			// a slow handler does not hold up readers of the list.
			std::lock_guard guard(self->lock);
			self->all.emplace_back(text);
		}
		if (self->previous)
			self->previous(level, format, args, self->previousParam);
	}
	log_handler_t previous = nullptr;
	void *previousParam = nullptr;
	mutable std::mutex lock;
	std::vector<std::string> all;
};

// Opens a real wizard over the running engine and drives its pages directly. Hooks replace what a
// test must not do or wait for: dialogs are answered from a field, video resets are counted, and
// waits are shortened. The snapshot of the video settings and of channel 0 taken here is what
// expectRestored() compares with after a run.
class AutoConfigWizardTest : public outputs_test::OutputsEngineTest {
protected:
	void SetUp() override
	{
		// The English texts, so the pages show what users read.
		ASSERT_TRUE(frame_test::freshAppWithTexts());
		OutputsEngineTest::SetUp();
		ASSERT_TRUE(obs_get_video_info(&before));
		// This returns a new reference, which the fixture holds until TearDown so that the pointer
		// stays valid for comparison even if a test run replaces the channel's source.
		channel0 = obs_get_output_source(0);
		// Waits of the test page last a fifth of their normal length; tests that depend on the
		// real bounds set the scale back to 1.0.
		TestWaiter::setTimeScaleForTesting(0.2);
		AutoConfig::SetVideoResetForTesting([this] { ++videoResets; });
		// Each alert is answered at once with the answer field, so no dialog blocks the run, and
		// its title is kept for the checks.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			questions << request.title;
			return int(answer);
		});
	}
	void TearDown() override
	{
		// The wizard goes first, while the hooks are still set: a test that is still running ends
		// inside its destructor. The hooks are static and capture this, so they are then cleared
		// before the fixture disappears.
		wizard.reset();
		vto::alerts::clearHandler();
		AutoConfig::SetVirtualCamAvailableForTesting(std::nullopt);
		AutoConfig::SetVideoResetForTesting(nullptr);
		vto::settings::useFile(QString());
		AutoConfigTestPage::SetSkippedFramesForTesting(std::nullopt);
		AutoConfigStreamPage::SetGoLiveConfigUrlForTesting(QString());
		TestWaiter::setTimeScaleForTesting(1.0);
		// Gives back the reference taken in SetUp, before the base fixture tears down.
		obs_source_release(channel0);
		OutputsEngineTest::TearDown();
	}

	void resetBase(uint32_t width, uint32_t height, uint32_t fpsNum = 30, uint32_t fpsDen = 1)
	{
		obs_video_info ovi = {};
		// Starts from the current settings, so everything but size and rate stays as the engine
		// has it.
		ASSERT_TRUE(obs_get_video_info(&ovi));
		ovi.base_width = ovi.output_width = width;
		ovi.base_height = ovi.output_height = height;
		ovi.fps_num = fpsNum;
		ovi.fps_den = fpsDen;
		ASSERT_EQ(obs_reset_video(&ovi), OBS_VIDEO_SUCCESS);
		// The snapshot is renewed, or expectRestored() would compare with the size from before
		// this call.
		ASSERT_TRUE(obs_get_video_info(&before));
	}

	// Has to come before streamPage(), testPage() and runTests(), which use the wizard without
	// checking that it exists.
	AutoConfig &open()
	{
		wizard = std::make_unique<AutoConfig>(window.get());
		return *wizard;
	}
	AutoConfigStreamPage &streamPage() { return *wizard->streamingPage; }
	// Page ids follow the wizard's order: 0 start, 1 video, 2 stream, 3 test. The cast is
	// unchecked, so a change in the numbering would break it without a compile error.
	AutoConfigTestPage &testPage() { return *static_cast<AutoConfigTestPage *>(wizard->page(3)); }
	void selectService(const QString &name)
	{
		VTOComboBox *service = streamPage().form().service;
		if (service->findText(name) < 0) {
			// Only the common services are listed until the user asks for all.
			service->setCurrentIndex(service->findData(int(AutoConfigStreamPage::ShowAll)));
			service->hidePopup();
		}
		const int index = service->findText(name);
		// An assertion in a helper leaves only the helper; the test goes on with the service
		// selected before.
		ASSERT_GE(index, 0) << name.toStdString();
		service->setCurrentIndex(index);
	}
	void selectCustom(const QString &address)
	{
		AutoConfigStreamPage::Form &form = streamPage().form();
		form.service->setCurrentIndex(form.service->findData(int(AutoConfigStreamPage::Custom)));
		form.customServer->setText(address);
	}
	// Runs the test page as Next from the stream page would.
	bool runTests(std::chrono::seconds bound)
	{
		// Entering the page starts the stages; no button has to be pressed.
		testPage().initializePage();
		// True means that the run ended, either complete or on the error page. Callers that need
		// success check isComplete() afterwards, and false means that the bound passed first.
		return vto::test::waitUntil(
			[this] {
				return testPage().isComplete() ||
				       testPage().form().stackedWidget->currentWidget() == testPage().form().errorPage;
			},
			bound);
	}
	// The value beside the label of a text key.
	QString resultValue(const char *key)
	{
		const QString labelText = lookup_text(key);
		QFormLayout *rows = testPage().results();
		// A page without results yet has no layout; the loop is then skipped and the result is
		// empty.
		for (int row = 0; rows && row < rows->rowCount(); ++row) {
			auto *label = qobject_cast<QLabel *>(rows->itemAt(row, QFormLayout::LabelRole)->widget());
			auto *value = qobject_cast<QLabel *>(rows->itemAt(row, QFormLayout::FieldRole)->widget());
			if (label && value && label->text() == labelText)
				return value->text();
		}
		// An empty string also tells a test that the row is absent, which is how the tests check
		// for rows that must not be shown.
		return {};
	}
	// Uses libobs and the snapshot but no page, so it also works after the wizard has been
	// destroyed.
	void expectRestored()
	{
		obs_video_info now = {};
		ASSERT_TRUE(obs_get_video_info(&now));
		EXPECT_EQ(now.output_width, before.output_width);
		EXPECT_EQ(now.output_height, before.output_height);
		EXPECT_EQ(now.fps_num, before.fps_num);
		// The getter adds a reference, which the holder drops at the end of the scope; the check
		// compares the pointers.
		OBSSourceAutoRelease back = obs_get_output_source(0);
		EXPECT_EQ(back.Get(), channel0);
	}

	std::unique_ptr<AutoConfig> wizard;
	QStringList questions;
	int videoResets = 0;
	// What the alert handler returns; a test sets it to No to refuse a question.
	QDialogButtonBox::StandardButton answer = QDialogButtonBox::Yes;
	obs_video_info before = {};
	// An owned reference to the source on channel 0, possibly null, released in TearDown.
	obs_source_t *channel0 = nullptr;
};

// ---- Pages ----

TEST_F(AutoConfigWizardTest, TheStartAndVideoPagesChooseThePathAndTheVideo)
{
	for (const bool available : {false, true}) {
		SCOPED_TRACE(available);
		// Set before the page is built, so its constructor already sees the wanted state: three
		// choices with a virtual camera, two without.
		AutoConfig::SetVirtualCamAvailableForTesting(available);
		AutoConfigStartPage page;
		auto *layout = page.form().verticalLayout;
		EXPECT_EQ(page.findChildren<QRadioButton *>().size(), available ? 3 : 2);
		if (available) {
			EXPECT_EQ(layout->indexOf(page.form().prioritizeVirtualCam),
				  layout->indexOf(page.form().prioritizeRecording) + 1);
		}
	}

	// The rate of 30000/1001 is what the UseCurrent row below expects to find copied as its fixed
	// rate.
	resetBase(640, 360, 30000, 1001);
	AutoConfig &config = open();

	// The video page's choice, as Next stores it.
	auto *video = static_cast<AutoConfigVideoPage *>(config.page(1));
	struct Case {
		// A fixed rate of 0/0 leaves the rate to the tests. Of the five choices just PreferHighFps
		// turns on the preference for high rates.
		AutoConfig::FpsChoice choice;
		int fixedNum, fixedDen;
		bool favourHigh;
	};
	for (const Case &c :
	     {Case{AutoConfig::FpsChoice::PreferHighFps, 0, 0, true},
	      Case{AutoConfig::FpsChoice::PreferHighResolution, 0, 0, false},
	      Case{AutoConfig::FpsChoice::UseCurrent, 30000, 1001, false},
	      Case{AutoConfig::FpsChoice::Fixed30, 30, 1, false}, Case{AutoConfig::FpsChoice::Fixed60, 60, 1, false}}) {
		SCOPED_TRACE(int(c.choice));
		video->form().fps->setCurrentIndex(video->form().fps->findData(int(c.choice)));
		// The last entry of the size list is 1280x720, so each row overwrites the canvas with the
		// same known size.
		video->form().canvasRes->setCurrentIndex(video->form().canvasRes->count() - 1);
		EXPECT_TRUE(video->validatePage());
		EXPECT_EQ(config.fpsChoice, c.choice);
		EXPECT_EQ(config.fixedFpsNumerator, c.fixedNum);
		EXPECT_EQ(config.fixedFpsDenominator, c.fixedDen);
		EXPECT_EQ(config.favourHighFps, c.favourHigh);
		EXPECT_EQ(config.canvasWidth, 1280);
		EXPECT_EQ(config.canvasHeight, 720);
	}
	// Recording has nothing to ask about a service and goes from the video page straight to the
	// tests; streaming visits page 2 first.
	config.priority = AutoConfig::Priority::Recording;
	EXPECT_EQ(video->nextId(), 3);
	config.priority = AutoConfig::Priority::Streaming;
	EXPECT_EQ(video->nextId(), 2);

	// The virtual camera skips the tests: the canvas at 30 fps.
	config.canvasWidth = 640;
	config.canvasHeight = 360;
	auto *start = static_cast<AutoConfigStartPage *>(config.page(0));
	ASSERT_TRUE(start->form().prioritizeVirtualCam);
	start->form().prioritizeVirtualCam->click();
	// The click changes the priority, and the start page then leads past both the video and the
	// stream page.
	EXPECT_EQ(start->nextId(), 3);
	ASSERT_TRUE(runTests(5s));
	EXPECT_EQ(config.outputWidth, 640);
	EXPECT_EQ(config.outputHeight, 360);
	EXPECT_EQ(config.fpsNumerator, 30);
	EXPECT_EQ(config.fpsDenominator, 1);
	EXPECT_EQ(resultValue("Basic.Settings.Video.ScaledResolution"), "640x360");
	EXPECT_EQ(resultValue("Basic.Settings.Video.FPS"), "30");
}

TEST_F(AutoConfigWizardTest, TheVideoPageListsSizesAndRates)
{
	struct Case {
		uint32_t width, height, fpsNum, fpsDen;
		// Tells whether the engine's own size is the first entry, marked "Current". 320x180 is not
		// offered, while 426x240 is.
		bool currentListed;
		const char *rateText;
	};
	for (const Case &c :
	     {Case{426, 240, 60, 1, true, "Current (60)"}, Case{320, 180, 60000, 1001, false, "Current (59.94)"},
	      Case{1280, 720, 24, 1, true, "Current (24)"}}) {
		SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
		resetBase(c.width, c.height, c.fpsNum, c.fpsDen);
		AutoConfigVideoPage page;
		VTOComboBox *sizes = page.form().canvasRes;
		// Width and height are packed into the single integer that a list entry carries as its
		// data, so sizes are compared as numbers and not by their text.
		const int current = AutoConfigVideoPage::PackSize(int(c.width), int(c.height));
		EXPECT_EQ(sizes->itemData(0).toInt() == current, c.currentListed);
		EXPECT_EQ(sizes->itemText(0).startsWith("Current"), c.currentListed);
		EXPECT_EQ(sizes->itemText(sizes->count() - 2), "1920x1080");
		EXPECT_EQ(sizes->itemData(sizes->count() - 1).toInt(), AutoConfigVideoPage::PackSize(1280, 720));
		// Entry 2 of the rate list is the current rate, its text made from the engine's fraction:
		// 60000/1001 shows as 59.94.
		EXPECT_EQ(page.form().fps->itemText(2), c.rateText);
	}

	struct Screen {
		QSize logical;
		double ratio;
		std::pair<int, int> physical;
	};
	// Logical size times ratio gives the physical pixels: 2560 * 1.5 = 3840. A fraction is
	// rounded, not cut: 1366 * 1.25 = 1707.5 becomes 1708.
	for (const Screen &s : {Screen{{2560, 1440}, 1.5, {3840, 2160}}, Screen{{1366, 768}, 1.25, {1708, 960}},
				Screen{{1920, 1080}, 1.0, {1920, 1080}}})
		EXPECT_EQ(AutoConfigVideoPage::DisplaySize(s.logical, s.ratio), s.physical);
}

TEST_F(AutoConfigWizardTest, TheStreamPageOffersServicesAndSaysWhenItIsReady)
{
	AutoConfig &config = open();
	AutoConfigStreamPage &page = streamPage();
	AutoConfigStreamPage::Form &form = page.form();

	// Show-all lists every service, sorted, keeping the one chosen.
	selectService(form.service->itemText(2));
	selectService("Twitch");
	const int shortCount = form.service->count();
	form.service->setCurrentIndex(form.service->findData(int(AutoConfigStreamPage::ShowAll)));
	form.service->hidePopup();
	EXPECT_GT(form.service->count(), shortCount);
	// The show-all entry disappears once it has been used, which is why selectService() looks for
	// it only when a name is missing.
	EXPECT_EQ(form.service->findData(int(AutoConfigStreamPage::ShowAll)), -1);
	EXPECT_EQ(form.service->currentText(), "Twitch");
	QStringList names;
	// Entry 0 is left out, as it does not take part in the sorted order.
	for (int i = 1; i < form.service->count(); ++i)
		names << form.service->itemText(i);
	QStringList sorted = names;
	std::sort(sorted.begin(), sorted.end(),
		  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
	EXPECT_EQ(names, sorted);

	// Twitch without an automatic ingest (the engine may have fetched one)
	// asks for a region before Next.
	config.twitchAutoIngest = false;
	form.doBandwidthTest->setChecked(true);
	form.key->setText("live_key");
	// twitchAutoIngest was changed behind the page's back, so the page is told to work out its
	// state again.
	page.ServiceChanged();
	EXPECT_TRUE(config.regionFilterActive);
	EXPECT_FALSE(form.region->isHidden());
	EXPECT_FALSE(page.isComplete());
	form.regionEU->setChecked(true);
	EXPECT_TRUE(page.isComplete());
	// Without a bandwidth test no server has to be tried, so the region choice goes away and the
	// bit rate is asked for by hand.
	form.doBandwidthTest->setChecked(false);
	EXPECT_TRUE(form.region->isHidden());
	EXPECT_FALSE(form.bitrate->isHidden());

	// A custom server is ready with an address, whatever the key.
	form.key->clear();
	selectCustom("rtmp://127.0.0.1/live");
	EXPECT_TRUE(page.isComplete());
	form.customServer->clear();
	EXPECT_FALSE(page.isComplete());

	// Twitch's servers by region, the other regions filtered out.
	config.serviceKind = AutoConfig::ServiceKind::Twitch;
	config.regionFilterActive = true;
	// Just the EU is allowed at first. A name outside the US, EU and Asia groups counts as other,
	// so Sao Paulo passes only after allowOther is set.
	config.allowUs = config.allowAsia = config.allowOther = false;
	config.allowEu = true;
	for (const auto &[name, passes] : {std::pair{"EU: Frankfurt, DE", true}, std::pair{"US East: New York", false},
					   std::pair{"US Central: Dallas", false}, std::pair{"Asia: Seoul", false},
					   std::pair{"South America: Sao Paulo", false}})
		EXPECT_EQ(config.ServerInChosenRegions(name), passes) << name;
	config.allowOther = true;
	EXPECT_TRUE(config.ServerInChosenRegions("South America: Sao Paulo"));
	config.serviceKind = AutoConfig::ServiceKind::Other;
	EXPECT_TRUE(config.ServerInChosenRegions("US East: New York")) << "the filter is Twitch's";

	// A custom address at Facebook's ingest gets the key button to its
	// producer page; the same address under a listed service does not.
	const QString settingsFile = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(settingsFile, "[auto_config]\nfacebook_ingest_domain=ingest.fb.test\n"
						       "facebook_producer_url=http://127.0.0.1:9/producer\n"));
	vto::settings::useFile(settingsFile);
	selectCustom("rtmps://live.ingest.fb.test:443/rtmp/");
	EXPECT_FALSE(form.streamKeyButton->isHidden());
	EXPECT_EQ(form.streamKeyButton->targetUrl(), QUrl("http://127.0.0.1:9/producer"));
	selectService("DLive");
	// The same address is typed in again with DLive selected: the address alone must not bring up
	// the producer button.
	form.customServer->setText("rtmps://live.ingest.fb.test:443/rtmp/");
	// DLive may have a key button of its own, so a visible button is accepted as long as it leads
	// somewhere else.
	EXPECT_TRUE(form.streamKeyButton->isHidden() ||
		    form.streamKeyButton->targetUrl() != QUrl("http://127.0.0.1:9/producer"));
	vto::settings::useFile(QString());

	// Dacast calls its key an encoder key.
	selectService("Dacast");
	EXPECT_EQ(form.streamKeyLabel->text(), "Encoder key");
}

// ---- What Next copies ----

TEST_F(AutoConfigWizardTest, NextCapsTheBitRateAndAsksBeforeATestOnAnotherService)
{
	AutoConfig &config = open();
	AutoConfigStreamPage::Form &form = streamPage().form();

	selectService("DLive");
	form.key->setText("key");
	form.doBandwidthTest->setChecked(true);
	EXPECT_TRUE(streamPage().validatePage());
	// With a bandwidth test the rate comes from the service's limit, here 6000, and not from the
	// bit-rate box.
	EXPECT_EQ(config.serviceBitrateKbps, 6000);
	EXPECT_EQ(config.streamBitrateKbps, 6000);
	EXPECT_EQ(config.serviceKind, AutoConfig::ServiceKind::Other);
	EXPECT_EQ(questions, QStringList{"Stream Warning"});

	questions.clear();
	answer = QDialogButtonBox::No;
	// The No answer makes validatePage() fail, and that keeps the wizard on the page.
	EXPECT_FALSE(streamPage().validatePage()) << "No stays on the page";

	questions.clear();
	form.doBandwidthTest->setChecked(false);
	// Without the test the typed rate is used, and as nothing is sent to the service, no question
	// is raised.
	form.bitrate->setValue(3500);
	EXPECT_TRUE(streamPage().validatePage());
	EXPECT_EQ(config.streamBitrateKbps, 3500);
	EXPECT_TRUE(questions.isEmpty());

	// Blanks and tabs around the address are trimmed before it is stored, both as the address and
	// as the title shown for it.
	selectCustom("  rtmp://127.0.0.1:1935/live \t");
	EXPECT_TRUE(streamPage().validatePage());
	EXPECT_EQ(config.serverUrl, "rtmp://127.0.0.1:1935/live");
	EXPECT_EQ(config.serverTitle, "rtmp://127.0.0.1:1935/live");
	EXPECT_TRUE(config.usesCustomServer);
	EXPECT_EQ(config.serviceKind, AutoConfig::ServiceKind::Other);
}

TEST_F(AutoConfigWizardTest, TwitchTakesItsServersKeyAndBitRateFromTheGoLiveConfiguration)
{
	vto::test::LocalHttpServer service;
	ASSERT_GT(service.start(), 0);
	// The answer holds what the checks depend on: an RTMPS address with a key placeholder, a WHIP
	// endpoint that must be passed over although it has a key, an RTMP endpoint with a key, and
	// three encoder rates, one of them not a whole number.
	service.route("/config", [](const QHttpServerRequest &) {
		return QHttpServerResponse("application/json", R"({"meta":{"service":"IVS",
			"schema_version":"2024-06-04","config_id":"c1"},"status":{"result":"success"},
			"ingest_endpoints":[
			 {"protocol":"RTMPS","url_template":"rtmps://ingest.local:443/app/{stream_key}","authentication":""},
			 {"protocol":"WHIP","url_template":"https://whip.local/{stream_key}","authentication":"whip_key"},
			 {"protocol":"RTMP","url_template":"rtmp://second.local/app","authentication":"ingest_key"}],
			"encoder_configurations":[
			 {"type":"obs_x264","width":1920,"height":1080,"settings":{"bitrate":6000}},
			 {"type":"obs_x264","width":1280,"height":720,"settings":{"bitrate":3000}},
			 {"type":"obs_x264","width":852,"height":480,"settings":{"bitrate":1500.5}}],
			"audio_configurations":{"live":[{"codec":"aac","track_id":1,"channels":2,
			 "settings":{"bitrate":128}}]}})");
	});
	AutoConfigStreamPage::SetGoLiveConfigUrlForTesting(service.baseUrl() + "/config");

	AutoConfig &config = open();
	selectService("Twitch");
	streamPage().form().key->setText("user_key");
	streamPage().form().regionUS->setChecked(true);
	EXPECT_TRUE(streamPage().validatePage());
	EXPECT_EQ(service.requests().size(), 1);
	EXPECT_EQ(config.serviceKind, AutoConfig::ServiceKind::Twitch);
	ASSERT_EQ(config.goLiveServers.size(), 2u);
	// The placeholder and the slash before it are cut from the template; the key is stored
	// separately.
	EXPECT_EQ(config.goLiveServers[0].address, "rtmps://ingest.local:443/app");
	EXPECT_EQ(config.goLiveServers[1].address, "rtmp://second.local/app");
	EXPECT_EQ(config.streamKey, "ingest_key") << "the first non-empty RTMP authentication";
	// 6000 + 3000 = 9000: the fractional 1500.5 is not counted, and neither is the audio track's
	// 128.
	EXPECT_EQ(config.multitrack.targetKbps, 9000);
	EXPECT_TRUE(config.multitrack.configReceived);
	EXPECT_EQ(config.streamBitrateKbps, 9000);
	EXPECT_TRUE(questions.isEmpty()) << "Twitch's test is not questioned";

	// A failed request leaves the earlier answer.
	AutoConfigStreamPage::SetGoLiveConfigUrlForTesting(service.baseUrl() + "/missing");
	EXPECT_TRUE(streamPage().validatePage());
	EXPECT_TRUE(config.multitrack.configReceived);
	// Each Next copies the page's key again, so the ingest key of the earlier answer gives way to
	// the user's, while the multitrack state stays.
	EXPECT_EQ(config.streamKey, "user_key");
}

// The bit rates of the encoders add up in a wider integer: one that no int
// holds, or below 1, is no bit rate; the sum stops at the largest int.
TEST_F(AutoConfigWizardTest, GoLiveBitRatesBeyondAnIntNeitherWrapNorCount)
{
	AutoConfig &config = open();
	const int most = std::numeric_limits<int>::max();
	const struct {
		const char *what;
		// In a plain int, 2,147,483,647 + 10 would wrap to a negative number. 5,000,000,000 fits
		// no int and is skipped, leaving 2500. The -500 is skipped too, not subtracted from 3000.
		std::vector<nlohmann::json> rates;
		int total;
	} cases[] = {
		{"two that pass the largest int", {most, 10}, most},
		{"one that no int holds", {int64_t(5000000000), 2500}, 2500},
		{"a negative one", {3000, -500}, 3000},
		{"three of the largest", {most, most, most}, most},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		config.serviceBitrateKbps = config.streamBitrateKbps = 2500;
		// Clearing the target matters for the row that expects 2500: its two rates start at that
		// value, so the target alone shows that the answer was really applied.
		config.multitrack.targetKbps.reset();
		GoLiveConfig live;
		for (const nlohmann::json &rate : c.rates) {
			GoLiveVideoEncoderConfig encoder;
			encoder.settings = nlohmann::json{{"bitrate", rate}};
			live.encoder_configurations.push_back(encoder);
		}
		AutoConfigStreamPage::ApplyGoLiveConfig(config, live);
		EXPECT_EQ(config.serviceBitrateKbps, c.total);
		EXPECT_EQ(config.streamBitrateKbps, c.total);
		EXPECT_EQ(config.multitrack.targetKbps, std::optional<int>(c.total));
	}
}

// ---- The test page ----

TEST_F(AutoConfigWizardTest, TheBandwidthTestMeasuresTheCustomServer)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	// On a canvas this small the encoder stage has a single candidate, so most of the time goes to
	// the bandwidth stage under test.
	resetBase(426, 240);
	AutoConfigLogTap log;
	AutoConfig &config = open();
	selectCustom(server.url());
	streamPage().form().key->setText("bandwidth");
	streamPage().form().doBandwidthTest->setChecked(true);
	ASSERT_TRUE(streamPage().validatePage());
	// Set after validatePage(), which writes the service's rate itself and would overwrite an
	// earlier value.
	config.serviceBitrateKbps = 2500;

	ASSERT_TRUE(runTests(90s));
	ASSERT_TRUE(testPage().isComplete()) << testPage().form().errorLabel->text().toStdString();
	EXPECT_EQ(config.serverUrl, server.url().toStdString());
	EXPECT_EQ(resultValue("Basic.AutoConfig.StreamPage.Server"), server.url());
	const std::vector<std::string> measured = log.lines("kbps measured");
	ASSERT_EQ(measured.size(), 1u) << "one attempt";
	int kbps = 0;
	ASSERT_EQ(std::sscanf(measured[0].c_str(), "[auto-config] bandwidth test: %d kbps", &kbps), 1);
	// The bandwidth stage credits the full rate or 70 % of what got through;
	// the encoder stage may only lower it to the size's minimum.
	const int credited = kbps >= 2500 * 75 / 100 ? 2500 : kbps * 70 / 100;
	EXPECT_LE(config.streamBitrateKbps, credited);
	// The recording proves that data reached the server under this key.
	EXPECT_EQ(QFile::exists(server.recordingPath("bandwidth")), true);
	expectRestored();
}

TEST_F(AutoConfigWizardTest, TwitchIsTestedThroughItsServiceWithTheGoLiveServerFirst)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	resetBase(426, 240);
	AutoConfig &config = open();
	selectService("Twitch");
	// The fields are filled by hand, without validatePage(), so no go-live request is made and the
	// local server below stays the only go-live server.
	config.serviceKind = AutoConfig::ServiceKind::Twitch;
	config.selectedService = "Twitch";
	config.usesCustomServer = false;
	config.runBandwidthTest = true;
	config.streamKey = "user_key  ";
	config.serviceBitrateKbps = config.streamBitrateKbps = 2500;
	config.regionFilterActive = true;
	// The filter is on with no region allowed, so none of the service's listed servers passes it
	// and the test stays on the local server.
	config.allowUs = config.allowEu = config.allowAsia = config.allowOther = false;
	config.goLiveServers = {{server.url().toStdString(), server.url().toStdString()}};

	ASSERT_TRUE(runTests(90s));
	ASSERT_TRUE(testPage().isComplete()) << testPage().form().errorLabel->text().toStdString() << "\n"
					     << server.errorLog().toStdString();
	EXPECT_EQ(config.serverUrl, server.url().toStdString());
	// nginx names the recording after the key without its query: the
	// trailing blanks were cut before "?bandwidthtest" went on.
	EXPECT_TRUE(QFile::exists(server.recordingPath("user_key")));
	EXPECT_EQ(resultValue("Basic.AutoConfig.StreamPage.Service"), "Twitch");
	expectRestored();
}

TEST_F(AutoConfigWizardTest, AClosedPortShowsTheConnectFailure)
{
	const vto::test::RefusingPort refusing;
	const quint16 port = refusing.port();
	// A port of 0 would mean that no refusing port could be set up, and the address built from it
	// would test something else.
	ASSERT_NE(port, 0);
	AutoConfig &config = open();
	selectCustom(QString("rtmp://127.0.0.1:%1/live").arg(port));
	streamPage().form().doBandwidthTest->setChecked(true);
	ASSERT_TRUE(streamPage().validatePage());
	// Hides the fixture's member of the same name inside this test; expectRestored() still uses
	// the member.
	const std::string before = config.serverUrl;

	// This returns true through the error page, which is why isComplete() is expected to be false
	// next.
	ASSERT_TRUE(runTests(30s));
	EXPECT_FALSE(testPage().isComplete());
	EXPECT_EQ(testPage().currentStage(), AutoConfigTestPage::TestStage::Bandwidth);
	EXPECT_EQ(testPage().form().errorLabel->text(),
		  "Could not connect to any server. Check your internet connection and try again.");
	EXPECT_EQ(config.serverUrl, before);
	expectRestored();
}

TEST_F(AutoConfigWizardTest, GoingBackMidMeasureEndsTheTestQuietly)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	// At the fixture's scale of 0.2 the 12.5 s of waits would end after 2.5 s, and the 6 s limit
	// below would pass even if Back cancelled nothing.
	TestWaiter::setTimeScaleForTesting(1.0);
	open();
	selectCustom(server.url());
	streamPage().form().doBandwidthTest->setChecked(true);
	ASSERT_TRUE(streamPage().validatePage());
	testPage().initializePage();
	// The label shows that a server is being measured, so Back arrives in the middle of the run
	// and not before it.
	ASSERT_TRUE(vto::test::waitUntil(
		[this] { return testPage().form().subProgressLabel->text().startsWith("Bandwidth test for"); }, 20s));
	const auto back = std::chrono::steady_clock::now();
	// QWizard calls this when the user goes Back; the test calls it directly and times how long it
	// takes to return.
	testPage().cleanupPage();
	EXPECT_LT(std::chrono::steady_clock::now() - back, 6s) << "not the whole 12.5 s of waits";
	// A condition that stays false uses up the whole 200 ms, which gives a late result of the
	// cancelled run time to show an error page.
	vto::test::waitUntil([] { return false; }, 200ms);
	EXPECT_NE(testPage().form().stackedWidget->currentWidget(), testPage().form().errorPage);
	EXPECT_FALSE(testPage().isComplete());
	expectRestored();

	// Closing the wizard mid-test ends the test before the wizard's state goes.
	testPage().initializePage();
	ASSERT_TRUE(vto::test::waitUntil(
		[this] { return testPage().form().subProgressLabel->text().startsWith("Bandwidth test for"); }, 20s));
	// From here on the page helpers must not be used, as there is no wizard behind them.
	wizard.reset();
	expectRestored();
}

// A server that takes the connection and never answers holds the engine's
// handshake for 30 s: Back and closing the wizard answer at once all the same.
TEST_F(AutoConfigWizardTest, BackAndCloseDuringAHandshakeWithASilentServerAnswerAtOnce)
{
	// The system completes the TCP connection for a listening socket, but nothing here ever writes
	// to it, so the RTMP handshake stays open.
	QTcpServer silent;
	ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
	// The connection's own bound (10 s) is not what ends the attempt here.
	TestWaiter::setTimeScaleForTesting(1.0);
	open();
	selectCustom(QString("rtmp://127.0.0.1:%1/live").arg(silent.serverPort()));
	streamPage().form().doBandwidthTest->setChecked(true);
	ASSERT_TRUE(streamPage().validatePage());
	// Back comes first because it leaves the wizard usable for the second round; closing destroys
	// it.
	for (const char *way : {"back", "close"}) {
		SCOPED_TRACE(way);
		testPage().initializePage();
		ASSERT_TRUE(vto::test::waitUntil([&] { return silent.hasPendingConnections(); }, 10s));
		// Taking the connections off the queue makes the next round wait for its own connection.
		// The sockets stay open as children of the server, so the client does not see a
		// disconnect.
		while (QTcpSocket *connection = silent.nextPendingConnection())
			connection->setParent(&silent);
		const auto pressed = std::chrono::steady_clock::now();
		if (std::string(way) == "back")
			testPage().cleanupPage();
		else
			wizard.reset();
		EXPECT_LT(std::chrono::steady_clock::now() - pressed, 1s);
		expectRestored();
	}
}

TEST_F(AutoConfigWizardTest, TheEncoderTestsMeasureSoftwareAndEstimateHardware)
{
	struct Case {
		uint32_t width, height;
		unsigned long long skipped;
		int wantWidth, wantHeight;
	};
	// The only candidate of a 426x240 canvas is forced; on 640x360 the
	// first is kept unless it skipped more than 10 frames.
	AutoConfig &config = open();
	selectCustom("rtmp://127.0.0.1/live");
	streamPage().form().doBandwidthTest->setChecked(false);
	// Skipping 11 frames is one over the limit, so 640x360 is dropped and the forced 426x240 is
	// taken.
	for (const Case &c : {Case{426, 240, 0, 426, 240}, Case{640, 360, 0, 640, 360}, Case{640, 360, 11, 426, 240}}) {
		SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " skipped " << c.skipped);
		resetBase(c.width, c.height);
		// Replaces the measured count of skipped frames, which makes the result independent of the
		// speed of the machine.
		AutoConfigTestPage::SetSkippedFramesForTesting(c.skipped);
		streamPage().form().bitrate->setValue(2500);
		// Copies 2500 into the wizard again, because the round before has lowered the stored rate.
		ASSERT_TRUE(streamPage().validatePage());
		// The wizard was opened before resetBase() changed the engine's size, so the canvas is set
		// by hand.
		config.canvasWidth = int(c.width);
		config.canvasHeight = int(c.height);
		// A fixed rate leaves one candidate for each height.
		config.fixedFpsNumerator = 30;
		config.fixedFpsDenominator = 1;

		ASSERT_TRUE(runTests(60s));
		ASSERT_TRUE(testPage().isComplete()) << testPage().form().errorLabel->text().toStdString();
		EXPECT_EQ(config.outputWidth, c.wantWidth);
		EXPECT_EQ(config.outputHeight, c.wantHeight);
		EXPECT_EQ(config.fpsNumerator, 30);
		EXPECT_EQ(config.fpsDenominator, 1);
		EXPECT_EQ(config.streamEncoder, AutoConfig::EncoderKind::Software);
		EXPECT_EQ(config.recordEncoder, AutoConfig::EncoderKind::SameAsStream);
		EXPECT_EQ(resultValue("Basic.Settings.Video.ScaledResolution"),
			  QString("%1x%2").arg(c.wantWidth).arg(c.wantHeight));
		EXPECT_EQ(resultValue("Basic.AutoConfig.TestPage.Result.RecordingEncoder"), QString())
			<< "recording follows the stream";
		// The chosen size wants less than 2500: the rate comes down in steps of 50.
		EXPECT_LT(config.streamBitrateKbps, 2500);
		EXPECT_EQ(config.streamBitrateKbps % 50, 0);
		expectRestored();
	}

	// A preferred hardware encoder is not measured: the size comes from the
	// estimates, the rate stays, and recording follows the stream.
	resetBase(1280, 720);
	streamPage().form().bitrate->setValue(2500);
	ASSERT_TRUE(streamPage().validatePage());
	config.canvasWidth = 1280;
	config.canvasHeight = 720;
	config.fixedFpsNumerator = config.fixedFpsDenominator = 0;
	// The flags are set by hand, so no such encoder has to be present; the result depends on the
	// estimates alone.
	config.hasHardwareEncoder = config.hasQsv = config.favourHardware = true;
	ASSERT_TRUE(runTests(20s));
	ASSERT_TRUE(testPage().isComplete());
	EXPECT_EQ(config.streamEncoder, AutoConfig::EncoderKind::Qsv);
	EXPECT_EQ(config.outputWidth, 1280) << "1280x720 at 60 wants 3318 kb/s with the hardware margin";
	EXPECT_EQ(config.outputHeight, 720);
	// 30 fps wants 1988.41 * 1.14 = 2266.8 kb/s and fits into 2500, while 60 fps does not.
	EXPECT_EQ(config.fpsNumerator, 30);
	// The minimum for this size, 3420, is above 2500, and the minimum may lower a rate but not
	// raise it.
	EXPECT_EQ(config.streamBitrateKbps, 2500);
	EXPECT_EQ(config.recordEncoder, AutoConfig::EncoderKind::SameAsStream);
	EXPECT_EQ(resultValue("Basic.AutoConfig.TestPage.Result.StreamingEncoder"),
		  lookup_text("Basic.Settings.Output.Simple.Encoder.Hardware.QSV.H264"));
}

// A size's output that has not ended within its bound is forced to stop; the
// next size waits for it to end, which a slow machine takes its time for.
TEST_F(AutoConfigWizardTest, AnOutputSlowerToStopThanItsBoundIsWaitedForBeforeTheNextSize)
{
	AutoConfig &config = open();
	selectCustom("rtmp://127.0.0.1/live");
	streamPage().form().doBandwidthTest->setChecked(false);
	resetBase(640, 360);
	// With no skipped frames the first size is kept, so the result shows that the forced stops
	// were not taken for a failed measurement.
	AutoConfigTestPage::SetSkippedFramesForTesting(0);
	streamPage().form().bitrate->setValue(2500);
	ASSERT_TRUE(streamPage().validatePage());
	config.canvasWidth = 640;
	config.canvasHeight = 360;
	config.fixedFpsNumerator = 30;
	config.fixedFpsDenominator = 1;
	// Every wait of the test is a millisecond or less: each stop is forced.
	TestWaiter::setTimeScaleForTesting(0.0002);

	ASSERT_TRUE(runTests(60s));
	ASSERT_TRUE(testPage().isComplete()) << testPage().form().errorLabel->text().toStdString();
	EXPECT_EQ(config.outputWidth, 640);
	EXPECT_EQ(config.outputHeight, 360);
	expectRestored();
}

TEST_F(AutoConfigWizardTest, ACanvasLowerThanEveryHeightKeepsItsSize)
{
	resetBase(320, 180);
	// The wizard is opened after the reset and no canvas is set by hand, so the expected 320x180
	// is what it took from the engine.
	AutoConfig &config = open();
	config.priority = AutoConfig::Priority::Recording;
	ASSERT_TRUE(runTests(30s));
	ASSERT_TRUE(testPage().isComplete()) << testPage().form().errorLabel->text().toStdString();
	EXPECT_EQ(config.outputWidth, 320);
	EXPECT_EQ(config.outputHeight, 180);
	EXPECT_EQ(config.fpsNumerator, 30);
	EXPECT_EQ(config.recordEncoder, AutoConfig::EncoderKind::Software);
	EXPECT_EQ(config.recordQuality, AutoConfig::RecordQuality::HighQuality);
	// An empty value means that the row is missing; the recording encoder's row is shown instead.
	EXPECT_EQ(resultValue("Basic.Settings.Output.VideoBitrate"), QString())
		<< "a recording run shows no streaming rows";
	EXPECT_EQ(resultValue("Basic.AutoConfig.TestPage.Result.RecordingEncoder"), "Software (x264)");
}

// ---- Apply ----

TEST_F(AutoConfigWizardTest, ApplyWritesTheStreamingProfile)
{
	struct Case {
		// Measured against a target of 10000: 9500 is close enough to leave the maximum automatic,
		// while 8000 turns that off and is stored as the maximum itself.
		std::optional<int> measured;
		bool wantAuto;
		std::optional<int> wantMaximum;
	};
	AutoConfig &config = open();
	int resets = 0;
	for (const Case &c : {Case{9500, true, std::nullopt}, Case{8000, false, 8000}}) {
		SCOPED_TRACE(*c.measured);
		// Takes away any maximum left in the profile, so that the automatic row can check that
		// none is written.
		config_remove_value(profile, "Stream1", "MultitrackVideoMaximumAggregateBitrate");
		config.usesCustomServer = true;
		config.serverUrl = "rtmp://127.0.0.1:1935/live";
		config.streamKey = "apply_key";
		config.streamBitrateKbps = 4200;
		config.streamEncoder = AutoConfig::EncoderKind::Software;
		config.multitrack.targetKbps = 10000;
		config.multitrack.measuredKbps = c.measured;
		config.multitrack.configReceived = true;
		config.outputWidth = 640;
		config.outputHeight = 360;
		config.fpsNumerator = 60;
		// Accepting the wizard is what writes the settings; it stays alive, so the next row can
		// accept it again with new values.
		config.done(QDialog::Accepted);

		const QByteArray json = vto::test::readFile(folder + "/service.json");
		const QJsonObject service = QJsonDocument::fromJson(json).object();
		EXPECT_EQ(service["type"].toString(), "rtmp_custom");
		EXPECT_EQ(service["settings"].toObject()["server"].toString(), "rtmp://127.0.0.1:1935/live");
		EXPECT_EQ(service["settings"].toObject()["key"].toString(), "apply_key");

		// The file is opened afresh, so the checks see what was saved to disk and not what the
		// profile holds in memory.
		ConfigFile saved;
		ASSERT_EQ(saved.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_EXISTING),
			  CONFIG_SUCCESS);
		EXPECT_EQ(config_get_int(saved, "SimpleOutput", "VBitrate"), 4200);
		EXPECT_STREQ(config_get_string(saved, "SimpleOutput", "StreamEncoder"), "x264");
		// The key must not be written at all, which a plain read could not tell from a stored
		// default.
		EXPECT_FALSE(config_has_user_value(saved, "SimpleOutput", "UseAdvanced"));
		EXPECT_TRUE(config_get_bool(saved, "Stream1", "EnableMultitrackVideo"));
		EXPECT_EQ(config_get_int(saved, "Stream1", "MultitrackVideoTargetBitrate"), 10000);
		EXPECT_EQ(config_get_bool(saved, "Stream1", "MultitrackVideoMaximumAggregateBitrateAuto"), c.wantAuto);
		EXPECT_EQ(config_has_user_value(saved, "Stream1", "MultitrackVideoMaximumAggregateBitrate"),
			  c.wantMaximum.has_value());
		// Reading an empty optional is undefined, so the value is compared only in the row that
		// has one.
		if (c.wantMaximum) {
			EXPECT_EQ(config_get_int(saved, "Stream1", "MultitrackVideoMaximumAggregateBitrate"),
				  *c.wantMaximum);
		}
		EXPECT_EQ(config_get_int(saved, "Video", "OutputCX"), 640);
		EXPECT_STREQ(config_get_string(saved, "Video", "FPSCommon"), "60");
		// Each accept resets the video exactly once; the hook counts the calls.
		EXPECT_EQ(videoResets, ++resets);
	}
}

TEST_F(AutoConfigWizardTest, ApplyForRecordingOrTheCurrentRateWritesOnlyItsKeys)
{
	set("Video", "FPSType", 2);
	set("Video", "FPSCommon", "24");
	AutoConfig &config = open();
	config.priority = AutoConfig::Priority::Recording;
	// Keeping the current rate means that the type 2 and the text "24" set above have to survive
	// Apply.
	config.fpsChoice = AutoConfig::FpsChoice::UseCurrent;
	config.recordEncoder = AutoConfig::EncoderKind::Software;
	config.recordQuality = AutoConfig::RecordQuality::HighQuality;
	config.canvasWidth = 640;
	config.canvasHeight = 360;
	config.outputWidth = 426;
	config.outputHeight = 240;
	config.done(QDialog::Accepted);

	EXPECT_FALSE(QFile::exists(folder + "/service.json")) << "a recording run installs no service";
	EXPECT_STREQ(config_get_string(profile, "Output", "Mode"), "Simple");
	// The profile's name for the high-quality choice is "Small".
	EXPECT_STREQ(config_get_string(profile, "SimpleOutput", "RecQuality"), "Small");
	EXPECT_STREQ(config_get_string(profile, "SimpleOutput", "RecEncoder"), "x264");
	EXPECT_EQ(config_get_int(profile, "Video", "BaseCX"), 640);
	EXPECT_EQ(config_get_int(profile, "Video", "OutputCY"), 240);
	EXPECT_EQ(config_get_int(profile, "Video", "FPSType"), 2);
	EXPECT_STREQ(config_get_string(profile, "Video", "FPSCommon"), "24");
	// 1000 is the value the profile had before; Apply for recording must not touch it.
	EXPECT_EQ(config_get_int(profile, "SimpleOutput", "VBitrate"), 1000) << "the stream keys stay";
	EXPECT_EQ(videoResets, 1);
}

TEST_F(AutoConfigWizardTest, CancelWritesNothingAndOutputsWaitUntilTheWizardCloses)
{
	set("Video", "OutputCX", 111);
	// The outputs are set up before the wizard opens, so a refused recording is due to the wizard
	// and not to a missing output.
	window->ResetOutputs();
	AutoConfig &config = open();
	// The wizard's constructor takes a hold on the outputs, and its destructor gives it back, as
	// the last check shows.
	EXPECT_EQ(window->disableOutputsRef, 1);
	window->StartRecording();
	EXPECT_FALSE(window->RecordingActive()) << "outputs are refused while the wizard is open";
	// A value that Apply would write, so the 111 found afterwards shows that the rejection skipped
	// the writing.
	config.outputWidth = 999;
	config.done(QDialog::Rejected);
	EXPECT_EQ(config_get_int(profile, "Video", "OutputCX"), 111);
	EXPECT_FALSE(QFile::exists(folder + "/service.json"));
	EXPECT_EQ(videoResets, 0);
	wizard.reset();
	EXPECT_EQ(window->disableOutputsRef, 0);
}

} // namespace
} // namespace auto_config_wizard_test
