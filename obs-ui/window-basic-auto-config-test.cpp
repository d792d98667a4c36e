// The wizard's last page: the bandwidth and encoder tests, one worker thread
// at a time, and the results table.

#include "window-basic-auto-config.hpp"

#include "locale.hpp"
#include "qt-wrappers.hpp"
#include "window-basic-auto-config-bandwidth.hpp"
#include "window-basic-auto-config-scope.hpp"
#include "window-basic-main.hpp"

#include <host-api/settings.h>

#include <util/config-file.h>
#include <util/platform.h>

#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace std::chrono_literals;

namespace {

// When set, this count stands in for the video output's skipped frames in MeasureSoftwareEncoder.
// The worker thread reads it without a lock, so it has to be set before a test starts.
std::optional<unsigned long long> g_auto_config_skipped_for_tests;

// The one service whose keys get test suffixes and which is tried on one
// server only; a setting, none built in.
QString auto_config_rule_service()
{
	return vto::settings::value(QStringLiteral("auto_config/test_rule_service"));
}

QLabel *auto_config_page_label(const char *name, QWidget *parent)
{
	auto *label = new QLabel(parent);
	label->setObjectName(QString::fromLatin1(name));
	return label;
}

} // namespace

void AutoConfigTestPage::SetSkippedFramesForTesting(std::optional<unsigned long long> frames)
{
	g_auto_config_skipped_for_tests = frames;
}

AutoConfigTestPage::AutoConfigTestPage(QWidget *parent) : QWizardPage(parent), ui(std::make_unique<Form>())
{
	setObjectName(QStringLiteral("AutoConfigTestPage"));
	resize(400, 300);
	auto *vertical = new QVBoxLayout(this);
	vertical->setObjectName(QStringLiteral("verticalLayout"));
	vertical->setContentsMargins(0, 0, 0, 0);
	ui->stackedWidget = new QStackedWidget(this);
	ui->stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
	vertical->addWidget(ui->stackedWidget);

	ui->testPage = new QWidget;
	ui->testPage->setObjectName(QStringLiteral("testPage"));
	auto *testLayout = new QVBoxLayout(ui->testPage);
	testLayout->setObjectName(QStringLiteral("verticalLayout_2"));
	ui->progressLabel = auto_config_page_label("progressLabel", ui->testPage);
	ui->subProgressLabel = auto_config_page_label("subProgressLabel", ui->testPage);
	ui->progressBar = new QProgressBar(ui->testPage);
	ui->progressBar->setObjectName(QStringLiteral("progressBar"));
	ui->progressBar->setValue(24);
	testLayout->addWidget(ui->progressLabel);
	testLayout->addWidget(ui->subProgressLabel);
	testLayout->addWidget(ui->progressBar);
	testLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

	ui->finishPage = new QWidget;
	ui->finishPage->setObjectName(QStringLiteral("finishPage"));
	ui->finishPageLayout = new QVBoxLayout(ui->finishPage);
	ui->finishPageLayout->setObjectName(QStringLiteral("finishPageLayout"));
	ui->finalResultLabel = auto_config_page_label("finalResultLabel", ui->finishPage);
	ui->finalResultLabel->setWordWrap(true);
	ui->finalResultLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
	ui->finalResultLabel->setText(lookup_text("Basic.AutoConfig.TestPage.Result.Header"));
	ui->finalResultLabel_2 = auto_config_page_label("finalResultLabel_2", ui->finishPage);
	ui->finalResultLabel_2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	ui->finalResultLabel_2->setWordWrap(true);
	ui->finalResultLabel_2->setText(lookup_text("Basic.AutoConfig.TestPage.Result.Footer"));
	ui->finishPageLayout->addWidget(ui->finalResultLabel);
	ui->finishPageLayout->addWidget(ui->finalResultLabel_2);
	ui->finishPageLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

	ui->errorPage = new QWidget;
	ui->errorPage->setObjectName(QStringLiteral("errorPage"));
	auto *errorLayout = new QVBoxLayout(ui->errorPage);
	errorLayout->setObjectName(QStringLiteral("verticalLayout_3"));
	ui->errorLabel = auto_config_page_label("errorLabel", ui->errorPage);
	ui->errorLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	ui->errorLabel->setWordWrap(true);
	errorLayout->addWidget(ui->errorLabel);

	// The order of these three calls fixes the indices the other methods switch to: 0 for the
	// running tests, 1 for the results, 2 for the error text.
	ui->stackedWidget->addWidget(ui->testPage);
	ui->stackedWidget->addWidget(ui->finishPage);
	ui->stackedWidget->addWidget(ui->errorPage);
	ui->stackedWidget->setCurrentIndex(2);

	setTitle(lookup_text("Basic.AutoConfig.TestPage"));
	setSubTitle(lookup_text("Basic.AutoConfig.TestPage.SubTitle.Testing"));
	setCommitPage(true);
}

// The worker uses this page's members, so it must have ended before they go. Raising Cancelled
// first cuts its waits short, and without the join the destruction of a joinable std::thread would
// terminate the program.
AutoConfigTestPage::~AutoConfigTestPage()
{
	if (worker.joinable()) {
		waiter.raise(auto_config::TestWaiter::Cancelled);
		worker.join();
	}
	if (testsBegun)
		blog(LOG_INFO, "\n==== Auto-config wizard testing stopping ========\n");
}

// A page that is not inside a wizard falls back to its parent object. The answer is null when
// neither is an AutoConfig; NextStage checks for that before it starts a worker, and the test
// methods rely on it.
AutoConfig *AutoConfigTestPage::wizardState() const
{
	return qobject_cast<AutoConfig *>(wizard() ? static_cast<QObject *>(wizard()) : parent());
}

void AutoConfigTestPage::initializePage()
{
	AutoConfig *state = wizardState();
	// A virtual camera needs no measuring: the output takes the canvas size at 30 fps, and with
	// the stage already Complete the NextStage call below goes straight to the results.
	if (state && state->priority == AutoConfig::Priority::VirtualCamera) {
		state->outputWidth = state->canvasWidth;
		state->outputHeight = state->canvasHeight;
		state->fpsNumerator = 30;
		state->fpsDenominator = 1;
		stage = TestStage::Complete;
	} else {
		stage = TestStage::NotStarted;
	}
	setSubTitle(lookup_text("Basic.AutoConfig.TestPage.SubTitle.Testing"));
	softwareMeasured = false;
	// Cancelled may still be set from leaving the page earlier; NextStage would then return at
	// once and no test would start.
	waiter.reset();
	// From here on, calls queued under the previous number are ignored when they arrive.
	++run;

	if (resultsLayout)
		delete_layout_tree(resultsLayout.data());
	auto *layout = new QFormLayout;
	layout->setContentsMargins(0, 0, 0, 0);
	resultsLayout = layout;
	// Position 1 is between the header and footer labels. The rows of an earlier run are deleted
	// above, so a second visit does not show two tables.
	ui->finishPageLayout->insertLayout(1, layout);
	ui->stackedWidget->setCurrentIndex(0);
	NextStage();
}

// Leaving the page cancels the test and waits for its thread. The flag stays raised until
// initializePage resets it, so a NextStage call already queued does not start another test in
// between.
void AutoConfigTestPage::cleanupPage()
{
	if (worker.joinable()) {
		waiter.raise(auto_config::TestWaiter::Cancelled);
		worker.join();
	}
}

bool AutoConfigTestPage::isComplete() const
{
	return stage == TestStage::Complete;
}

int AutoConfigTestPage::nextId() const
{
	return -1;
}

// Moves the tests forward on the page's thread. `stage` names the step that has just ended, and
// the switch starts the one after it: NotStarted, Bandwidth, StreamEncoder, RecordingEncoder,
// Complete. It is entered from initializePage and then once for each worker that succeeds, through
// queueNextStage. A worker that fails or is cancelled does not queue it, so the page then stays
// incomplete.
void AutoConfigTestPage::NextStage()
{
	// The worker that queued this call is at its end, so the join is short. It is needed because
	// assigning a new thread to a joinable one terminates the program, and it makes the worker's
	// writes to the wizard state visible here.
	if (worker.joinable())
		worker.join();
	if (waiter.has(auto_config::TestWaiter::Cancelled))
		return;
	ui->subProgressLabel->clear();
	AutoConfig *state = wizardState();
	if (!state)
		return;

	if (stage == TestStage::NotStarted) {
		if (!testsBegun) {
			blog(LOG_INFO, "\n==== Auto-config wizard testing commencing ======\n");
			testsBegun = true;
		}
		// A step is skipped by marking it as already done. Without streaming the stage becomes
		// StreamEncoder, so the switch begins with the recording test; streaming without a
		// bandwidth test is marked Bandwidth and begins with the stream encoder.
		if (state->priority != AutoConfig::Priority::Streaming)
			stage = TestStage::StreamEncoder;
		else if (!state->runBandwidthTest)
			stage = TestStage::Bandwidth;
	}

	switch (stage) {
	case TestStage::NotStarted:
		stage = TestStage::Bandwidth;
		BeginBandwidthStage();
		break;
	case TestStage::Bandwidth:
		stage = TestStage::StreamEncoder;
		BeginStreamEncoderStage();
		break;
	case TestStage::StreamEncoder:
		stage = TestStage::RecordingEncoder;
		BeginRecordingEncoderStage();
		break;
	// Reached after the recording test, and directly from initializePage for a virtual camera. The
	// results are filled in before completeChanged, which makes the wizard ask isComplete again.
	default:
		stage = TestStage::Complete;
		ShowResults();
		emit completeChanged();
		break;
	}
}

void AutoConfigTestPage::UpdateMessage(QString message)
{
	ui->subProgressLabel->setText(message);
}

// Shows the error without touching `stage`, so isComplete stays false and the wizard cannot be
// finished from here.
void AutoConfigTestPage::Failure(QString message)
{
	ui->errorLabel->setText(message);
	ui->stackedWidget->setCurrentIndex(2);
}

void AutoConfigTestPage::Progress(int percentage)
{
	ui->progressBar->setValue(percentage);
}

// A call queued by an earlier run (one cancelled while its call was on its
// way) finds another run number and is dropped.
void AutoConfigTestPage::queueProgress(int percentage)
{
	// Workers must not touch widgets, so the call is posted to the page's thread. The run number
	// is read now, on the calling side, and compared when the call is delivered.
	QMetaObject::invokeMethod(
		this,
		[this, percentage, id = run.load()] {
			if (id == run)
				Progress(percentage);
		},
		Qt::QueuedConnection);
}

void AutoConfigTestPage::queueMessage(const QString &message)
{
	QMetaObject::invokeMethod(
		this,
		[this, message, id = run.load()] {
			if (id == run)
				UpdateMessage(message);
		},
		Qt::QueuedConnection);
}

void AutoConfigTestPage::queueFailure(const QString &message)
{
	QMetaObject::invokeMethod(
		this,
		[this, message, id = run.load()] {
			if (id == run)
				Failure(message);
		},
		Qt::QueuedConnection);
}

// Has to be the last thing a worker does: NextStage joins that worker, so anything after this
// would hold up the page's thread. It cannot be called directly from the worker either, which
// would then join itself.
void AutoConfigTestPage::queueNextStage()
{
	QMetaObject::invokeMethod(
		this,
		[this, id = run.load()] {
			if (id == run)
				NextStage();
		},
		Qt::QueuedConnection);
}

void AutoConfigTestPage::BeginBandwidthStage()
{
	ui->progressLabel->setText(lookup_text("Basic.AutoConfig.TestPage.TestingBandwidth"));
	worker = std::thread([this] { RunBandwidthTest(); });
}

void AutoConfigTestPage::BeginStreamEncoderStage()
{
	ui->progressLabel->setText(lookup_text("Basic.AutoConfig.TestPage.TestingStreamEncoder"));
	worker = std::thread([this] { RunStreamEncoderTest(); });
}

void AutoConfigTestPage::BeginRecordingEncoderStage()
{
	ui->progressLabel->setText(lookup_text("Basic.AutoConfig.TestPage.TestingRecordingEncoder"));
	worker = std::thread([this] { RunRecordingEncoderTest(); });
}

// ---- The bandwidth test ----

void AutoConfigTestPage::RunBandwidthTest()
{
	using auto_config::ServerCandidate;
	// Runs on the worker thread: collects the servers, trims the list, streams to each in turn and
	// stores the chosen address, name and bit rate in the wizard state. The bit rate stored here
	// later limits which sizes the encoder tests consider.
	AutoConfig *state = wizardState();
	queueProgress(0);
	queueMessage(QString());

	const bool twitch = state->serviceKind == AutoConfig::ServiceKind::Twitch;
	const QString selected = QString::fromStdString(state->selectedService);
	const QString ruleService = auto_config_rule_service();
	const QString key =
		auto_config::BandwidthTestKey(QString::fromStdString(state->streamKey), twitch, selected, ruleService);

	std::vector<ServerCandidate> candidates;
	if (state->usesCustomServer) {
		const QString url = QString::fromStdString(state->serverUrl);
		candidates.push_back({url, url});
	} else if (obs_properties_t *props = obs_get_service_properties("rtmp_common")) {
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "service", state->selectedService.c_str());
		// The entries of the server list depend on the chosen service, so the service property's
		// modified callback has to run before the list is read.
		if (obs_property_t *prop = obs_properties_get(props, "service"))
			obs_property_modified(prop, settings);
		if (obs_property_t *list = obs_properties_get(props, "server")) {
			const size_t count = obs_property_list_item_count(list);
			for (size_t i = 0; i < count; i++) {
				const char *name = obs_property_list_item_name(list, i);
				if (state->ServerInChosenRegions(name))
					candidates.push_back(
						{QString::fromUtf8(name),
						 QString::fromUtf8(obs_property_list_item_string(list, i))});
			}
		}
		// The properties belong to this function, and the names and addresses in them go with
		// them; the candidates hold QString copies by now.
		obs_properties_destroy(props);
	}
	std::vector<ServerCandidate> goLive;
	for (const AutoConfig::ServerEntry &entry : state->goLiveServers)
		goLive.push_back({QString::fromStdString(entry.name), QString::fromStdString(entry.address)});
	// The trimmed list has at least one entry, if only a blank one, so the loop below runs and the
	// later index is valid.
	candidates = auto_config::TrimCandidates(std::move(candidates), selected, ruleService,
						 twitch && state->twitchAutoIngest, goLive);

	int kbps = state->serviceBitrateKbps;
	QString bindIp, ipFamily;
	if (OBSBasic *main = state->mainWindow()) {
		bindIp = QString::fromUtf8(config_get_string(main->ProfileConfig(), "Output", "BindIP"));
		ipFamily = QString::fromUtf8(config_get_string(main->ProfileConfig(), "Output", "IPFamily"));
	}

	bool anySucceeded = false;
	for (size_t i = 0; i < candidates.size(); ++i) {
		ServerCandidate &candidate = candidates[i];
		// Set before the attempt, so with three servers the bar shows 33, 66 and 100 while each is
		// being tried.
		queueProgress(int((i + 1) * 100 / candidates.size()));
		queueMessage(lookup_text("Basic.AutoConfig.TestPage.TestingBandwidth.Connecting").arg(candidate.name));
		auto_config::BandwidthSetup setup;
		setup.server = candidate.address;
		setup.key = key;
		setup.serviceKbps = kbps;
		setup.serviceType =
			state->usesCustomServer ? QStringLiteral("rtmp_custom") : QStringLiteral("rtmp_common");
		setup.serviceName = state->usesCustomServer ? QString() : selected;
		setup.keepServiceKbps = state->multitrack.configReceived;
		setup.bindIp = bindIp;
		setup.ipFamily = ipFamily;
		// Holds its own copy of the name, and only queues the text, so it does not matter on which
		// thread the connection is reported.
		setup.onConnected = [this, name = candidate.name] {
			queueMessage(lookup_text("Basic.AutoConfig.TestPage.TestingBandwidth.Server").arg(name));
		};
		const auto_config::BandwidthAttempt attempt = auto_config::RunBandwidthAttempt(setup, waiter);
		// Nothing is queued after a cancel: the page is being left or destroyed, and its thread
		// may be waiting in join for this return.
		if (waiter.has(auto_config::TestWaiter::Cancelled))
			return;
		// Ends the whole test at once, whereas a server that could not be measured is passed over
		// and keeps its 0 kb/s.
		if (attempt.noOutput) {
			queueFailure(lookup_text("Basic.AutoConfig.TestPage.TestingBandwidth.NoOutput"));
			return;
		}
		if (!attempt.measured)
			continue;
		candidate.resultKbps = auto_config::CreditedKbps(kbps, attempt.kbps, attempt.droppedFrames);
		candidate.connectMs = attempt.connectMs;
		anySucceeded = true;
	}

	// Without this check a server that was never reached could be chosen with a bit rate of 0.
	if (!anySucceeded) {
		queueFailure(lookup_text("Basic.AutoConfig.TestPage.TestingBandwidth.ConnectFailed"));
		return;
	}
	const int best = auto_config::ChooseServer(candidates);
	const ServerCandidate &chosen = candidates[size_t(std::max(best, 0))];
	state->serverUrl = chosen.address.toStdString();
	state->serverTitle = chosen.name.toStdString();
	state->streamBitrateKbps = chosen.resultKbps;
	queueNextStage();
}

// ---- The encoder tests ----

AutoConfig::EncoderKind AutoConfigTestPage::MachineHardwareEncoder() const
{
	// The last answer is given without a check, so callers ask only after hasHardwareEncoder was
	// found true. With several encoders present NVENC comes first, then QSV.
	const AutoConfig *state = wizardState();
	if (state->hasNvenc)
		return AutoConfig::EncoderKind::Nvenc;
	if (state->hasQsv)
		return AutoConfig::EncoderKind::Qsv;
	return AutoConfig::EncoderKind::Amd;
}

void AutoConfigTestPage::RunStreamEncoderTest()
{
	AutoConfig *state = wizardState();
	if (state->favourHardware && state->hasHardwareEncoder) {
		// Set before the size is picked, because PickHardwareResolution reads it to decide whether
		// the bit rate estimate gets 14 % added.
		state->streamEncoder = MachineHardwareEncoder();
		PickHardwareResolution();
	} else {
		// On false the failure message is already queued or the test was cancelled, so the next
		// stage must not be queued.
		if (!MeasureSoftwareEncoder())
			return;
		state->streamEncoder = AutoConfig::EncoderKind::Software;
	}
	queueNextStage();
}

void AutoConfigTestPage::RunRecordingEncoderTest()
{
	AutoConfig *state = wizardState();
	// Without streaming the stream encoder test was skipped, so nothing has been measured yet.
	// After a software stream test the flag is set and its result is used again.
	if (!state->hasHardwareEncoder && !softwareMeasured) {
		if (!MeasureSoftwareEncoder())
			return;
	}
	const bool recording = state->priority == AutoConfig::Priority::Recording;
	// When recording comes first, this is the only place a hardware encoder gets its output size;
	// when streaming comes first, the stream test has already chosen it.
	if (recording && state->hasHardwareEncoder)
		PickHardwareResolution();
	state->recordQuality = AutoConfig::RecordQuality::HighQuality;
	state->recordEncoder = state->hasHardwareEncoder ? MachineHardwareEncoder() : AutoConfig::EncoderKind::Software;
	// Next to a stream only NVENC gets a recording encoder of its own. With QSV and streaming
	// first, recording shares the stream's encoder and quality; with QSV and recording first, it
	// stays QSV at high quality.
	if (state->recordEncoder != AutoConfig::EncoderKind::Nvenc && !recording) {
		state->recordEncoder = AutoConfig::EncoderKind::SameAsStream;
		state->recordQuality = AutoConfig::RecordQuality::SameAsStream;
	}
	queueNextStage();
}

// Last step of both the measured and the estimated choice: turns the collected candidates into the
// output size and rate in the wizard state.
void AutoConfigTestPage::ChooseFrom(const std::vector<auto_config::ResolutionCandidate> &collected)
{
	AutoConfig *state = wizardState();
	const bool fixedRate = state->fixedFpsNumerator && state->fixedFpsDenominator;
	auto_config::ResolutionCandidate chosen;
	// Happens when the canvas is lower than 240, the smallest height tried, or when each measured
	// output ended by itself. The capped canvas size is then used without having been tested.
	if (collected.empty()) {
		int width = state->canvasWidth, height = state->canvasHeight;
		auto_config::CapCanvasArea(width, height);
		chosen = auto_config::CanvasFallback(width, height, state->fixedFpsNumerator,
						     state->fixedFpsDenominator);
	} else {
		chosen = auto_config::ChooseCandidate(collected, fixedRate, state->favourHighFps);
	}
	state->outputWidth = chosen.width;
	state->outputHeight = chosen.height;
	state->fpsNumerator = chosen.fpsNumerator;
	state->fpsDenominator = chosen.fpsDenominator;
}

namespace {

// Keeps the waiter connected to the output's "deactivate" signal for as long as the object lives.
// The handler belongs to the output and the waiter is only pointed to, so both have to outlive it.
struct AutoConfigDeactivateSignal {
	AutoConfigDeactivateSignal(obs_output_t *output, auto_config::TestWaiter &waiter)
		: handler(obs_output_get_signal_handler(output)), waiter(&waiter)
	{
		signal_handler_connect(handler, "deactivate", auto_config::TestWaiter::onDeactivated, this->waiter);
	}
	~AutoConfigDeactivateSignal()
	{
		signal_handler_disconnect(handler, "deactivate", auto_config::TestWaiter::onDeactivated, waiter);
	}
	signal_handler_t *handler;
	auto_config::TestWaiter *waiter;
};

} // namespace

bool AutoConfigTestPage::MeasureSoftwareEncoder()
{
	using auto_config::TestWaiter;
	// Encodes at each plausible size for about five seconds and keeps those that skip few frames.
	// True means the size, rate and bit rate are stored in the wizard state; false means a failure
	// was queued or the test was cancelled, and the caller then just returns.
	AutoConfig *state = wizardState();
	const bool recording = state->priority == AutoConfig::Priority::Recording;
	// Declared before the encoders and the output, so it is destroyed after they are released.
	auto_config::VideoTestScope scope;
	queueMessage(QString());

	OBSDataAutoRelease audioSettings = obs_data_create();
	obs_data_set_int(audioSettings, "bitrate", 32);
	OBSDataAutoRelease videoSettings = obs_data_create();
	// The encoder gets the kind of work it would have later: constant quality for recording, or a
	// constant bit rate at the current stream rate.
	if (recording) {
		obs_data_set_int(videoSettings, "crf", 20);
		obs_data_set_string(videoSettings, "rate_control", "CRF");
		obs_data_set_string(videoSettings, "profile", "high");
	} else {
		obs_data_set_int(videoSettings, "keyint_sec", 2);
		obs_data_set_int(videoSettings, "bitrate", state->streamBitrateKbps);
		obs_data_set_string(videoSettings, "rate_control", "CBR");
		obs_data_set_string(videoSettings, "profile", "main");
	}
	obs_data_set_string(videoSettings, "preset", "veryfast");

	OBSEncoderAutoRelease video = obs_video_encoder_create("obs_x264", "test_x264", videoSettings, nullptr);
	OBSEncoderAutoRelease audio = obs_audio_encoder_create("ffmpeg_aac", "test_aac", audioSettings, 0, nullptr);
	// The null output throws the packets away, so neither network nor disk speed enters the
	// measurement.
	OBSOutputAutoRelease output = obs_output_create("null_output", "null", nullptr, nullptr);
	if (!video || !audio || !output) {
		queueFailure(lookup_text("Basic.AutoConfig.TestPage.TestingRes.Fail"));
		return false;
	}
	obs_output_set_video_encoder(output, video);
	obs_output_set_audio_encoder(output, audio, 0);
	// Declared after `output` and therefore destroyed first, while the output's signal handler
	// still exists.
	const AutoConfigDeactivateSignal listened(output, waiter);

	int canvasWidth = state->canvasWidth, canvasHeight = state->canvasHeight;
	auto_config::CapCanvasArea(canvasWidth, canvasHeight);
	const int maxPixelRate = auto_config::MaxPixelRate(true, os_get_logical_cores(), os_get_physical_cores());
	const std::vector<auto_config::CandidateCall> calls =
		auto_config::CandidateSequence(state->fixedFpsNumerator, state->fixedFpsDenominator);
	std::vector<auto_config::ResolutionCandidate> collected;

	int count = 0;
	for (const auto_config::CandidateCall &call : calls) {
		++count;
		queueProgress(count * 100 / int(calls.size()));
		// Sizes above the canvas would be upscaled, and three results are enough. The loop goes on
		// instead of breaking off, so the progress bar still reaches 100.
		if (call.height > canvasHeight || collected.size() >= 3)
			continue;
		const int n = call.fpsNumerator, d = call.fpsDenominator;
		const int width = auto_config::CandidateWidth(canvasWidth, canvasHeight, call.height);
		// Computed as double from the left, so 30000/1001 counts as 29.97 here and is not cut to
		// 29.
		const double pixelRate = double(width) * call.height * n / d;
		if (!call.forced) {
			// Sizes the connection cannot carry are not worth measuring. At 2500 kb/s and a 1920 x
			// 1080 canvas, both 1080 rates (5800 and about 3961) and 720 at 60 (about 2911) drop
			// out, and 720 at 30 (about 1988) is the first one left. Recording has no such limit.
			if (!recording &&
			    int(auto_config::EstimateStreamKbps(width, call.height, n, d)) > state->streamBitrateKbps)
				continue;
			if (pixelRate > maxPixelRate)
				continue;
		}

		if (!scope.resize(uint32_t(width), uint32_t(call.height), uint32_t(n), uint32_t(d))) {
			queueFailure(lookup_text("Basic.AutoConfig.TestPage.TestingRes.Fail"));
			return false;
		}
		// Fetched again after each resize, so the encoders and the output work with the current
		// video and not with that of the size before.
		obs_encoder_set_video(video, obs_get_video());
		obs_encoder_set_audio(audio, obs_get_audio());
		obs_encoder_update(video, videoSettings);
		obs_output_set_media(output, obs_get_video(), obs_get_audio());
		queueMessage(lookup_text("Basic.AutoConfig.TestPage.TestingRes.Resolution")
				     .arg(width)
				     .arg(call.height)
				     .arg(auto_config::FpsText(n, d)));

		if (waiter.has(TestWaiter::Cancelled))
			return false;
		// The previous size left Deactivated set, which would end the next wait at once. It is
		// cleared before the start, since clearing afterwards could wipe out the signal of an
		// output that ends very early.
		waiter.clear(TestWaiter::Deactivated | TestWaiter::Stopped);
		if (!obs_output_start(output)) {
			queueFailure(lookup_text("Basic.AutoConfig.TestPage.TestingRes.Fail"));
			return false;
		}
		// An output that ends by itself has measured nothing: it is not kept.
		const int early = waiter.waitFor(TestWaiter::Deactivated, 5000ms);
		const bool endedByItself = early & TestWaiter::Deactivated;
		// The normal case is that the first wait runs out: the full time was spent encoding and
		// the output is now stopped from here.
		if (!endedByItself) {
			obs_output_stop(output);
			// A cancel ends this wait as well, without Deactivated, so the output is then forced
			// to stop instead of being waited for.
			if (!(waiter.waitFor(TestWaiter::Deactivated, 5000ms) & TestWaiter::Deactivated)) {
				obs_output_force_stop(output);
				// A forced stop still ends on the output's own thread, and
				// the next size needs the encoders it frees.
				waiter.waitForUnscaled(TestWaiter::Deactivated, 5000ms);
			}
		}
		if (waiter.has(TestWaiter::Cancelled))
			return false;
		// Encoders that are still running cannot be set up for another size, so the test gives up
		// here.
		if (obs_encoder_active(video) || obs_encoder_active(audio)) {
			queueFailure(lookup_text("Basic.AutoConfig.TestPage.TestingRes.Fail"));
			return false;
		}
		const unsigned long long skipped = g_auto_config_skipped_for_tests
							   ? *g_auto_config_skipped_for_tests
							   : video_output_get_skipped_frames(obs_get_video());
		// Being forced excuses skipped frames, but not an output that ended before its time was
		// up.
		const bool kept = !endedByItself && auto_config::KeepMeasured(call.forced, skipped);
		blog(LOG_INFO, "[auto-config] encoder test: %dx%d at %d/%d, %d kbps, %llu frames skipped, %s", width,
		     call.height, n, d, state->streamBitrateKbps, skipped,
		     kept ? "kept" : (endedByItself ? "ended by itself" : "too slow"));
		if (kept)
			collected.push_back({width, call.height, n, d});
	}

	ChooseFrom(collected);
	const auto_config::ResolutionCandidate chosen{state->outputWidth, state->outputHeight, state->fpsNumerator,
						      state->fpsDenominator};
	const int minimum =
		auto_config::MinimumStreamKbps(chosen, state->streamEncoder == AutoConfig::EncoderKind::Software);
	// Saved before the next step can lower the bit rate, so the multitrack settings keep the rate
	// the connection was credited with.
	if (state->tryMultitrack && state->multitrack.configReceived && !state->multitrack.measuredKbps)
		state->multitrack.measuredKbps = state->streamBitrateKbps;
	// The rate is only ever lowered: with a minimum of 4350, a rate of 6000 becomes 4350 and one
	// of 2500 stays.
	if (state->streamBitrateKbps > minimum)
		state->streamBitrateKbps = minimum;
	softwareMeasured = true;
	return true;
}

// Chooses a size for a hardware encoder from estimates alone; nothing is encoded, so it is quick
// and cannot fail. The candidates and the final choice are the same as in the software test, with
// another pixel rate limit and no frames to count.
void AutoConfigTestPage::PickHardwareResolution()
{
	AutoConfig *state = wizardState();
	int canvasWidth = state->canvasWidth, canvasHeight = state->canvasHeight;
	auto_config::CapCanvasArea(canvasWidth, canvasHeight);
	const int maxPixelRate = auto_config::MaxPixelRate(false, os_get_logical_cores(), os_get_physical_cores());
	const bool recording = state->priority == AutoConfig::Priority::Recording;
	std::vector<auto_config::ResolutionCandidate> collected;
	for (const auto_config::CandidateCall &call :
	     auto_config::CandidateSequence(state->fixedFpsNumerator, state->fixedFpsDenominator)) {
		if (call.height > canvasHeight || collected.size() >= 3)
			continue;
		int n = call.fpsNumerator, d = call.fpsDenominator;
		if (!n && !d) {
			n = state->fixedFpsNumerator;
			d = state->fixedFpsDenominator;
		}
		const int width = auto_config::CandidateWidth(canvasWidth, canvasHeight, call.height);
		const double pixelRate = double(width) * call.height * n / d;
		// With fewer than 4 physical cores the limit is 27649000, so 1280 x 720 passes at 30
		// (27648000) but not at 60.
		if (!call.forced && pixelRate > maxPixelRate)
			continue;
		int minimum = int(auto_config::EstimateStreamKbps(width, call.height, n, d));
		// Encoders other than NVENC are taken to need 14 % more: 1280 x 720 at 60 goes from 2911
		// to 3318, so a 3000 kb/s connection gets it with NVENC only.
		if (state->streamEncoder != AutoConfig::EncoderKind::Nvenc)
			minimum = minimum * 114 / 100;
		if (!call.forced && !recording && state->streamBitrateKbps < minimum)
			continue;
		collected.push_back({width, call.height, n, d});
	}
	ChooseFrom(collected);
}

// ---- Results ----

QLabel *AutoConfigTestPage::MakeTextLabel(const char *key)
{
	return new QLabel(lookup_text(key), this);
}

QString AutoConfigTestPage::EncoderText(AutoConfig::EncoderKind kind) const
{
	switch (kind) {
	case AutoConfig::EncoderKind::Nvenc:
		return lookup_text("Basic.Settings.Output.Simple.Encoder.Hardware.NVENC.H264");
	case AutoConfig::EncoderKind::Qsv:
		return lookup_text("Basic.Settings.Output.Simple.Encoder.Hardware.QSV.H264");
	case AutoConfig::EncoderKind::Amd:
		return lookup_text("Basic.Settings.Output.Simple.Encoder.Hardware.AMD.H264");
	case AutoConfig::EncoderKind::SameAsStream:
		return lookup_text("Basic.Settings.Output.Simple.RecordingQuality.Stream");
	default:
		return lookup_text("Basic.Settings.Output.Simple.Encoder.Software");
	}
}

// Does more than display: for streaming it first fits the size, rate and bit rate in the wizard
// state to what the service accepts, then fills the table from the fitted values.
void AutoConfigTestPage::ShowResults()
{
	AutoConfig *state = wizardState();
	ui->stackedWidget->setCurrentIndex(1);
	setSubTitle(lookup_text("Basic.AutoConfig.TestPage.SubTitle.Complete"));
	QFormLayout *rows = resultsLayout;
	const auto addRow = [this, rows](const char *key, const QString &value) {
		if (rows)
			rows->addRow(MakeTextLabel(key), new QLabel(value, this));
	};

	if (state->priority == AutoConfig::Priority::Streaming) {
		// The hardware path has not saved this rate yet, and the service may replace it further
		// down. A value saved by the software test is left alone.
		if (state->tryMultitrack && state->multitrack.configReceived && !state->multitrack.measuredKbps)
			state->multitrack.measuredKbps = state->streamBitrateKbps;
		OBSDataAutoRelease serviceSettings = obs_data_create();
		obs_data_set_string(serviceSettings, "service", state->selectedService.c_str());
		OBSServiceAutoRelease service =
			obs_service_create(state->usesCustomServer ? "rtmp_custom" : "rtmp_common", "temp_service",
					   serviceSettings, nullptr);
		OBSDataAutoRelease encoderSettings = obs_data_create();
		obs_data_set_int(encoderSettings, "bitrate", state->streamBitrateKbps);
		if (service) {
			// The service may change the bit rate in these settings, and it is read back below. If
			// no service could be created, the same value comes back.
			obs_service_apply_encoder_settings(service, encoderSettings, nullptr);
			obs_service_resolution *list = nullptr;
			size_t count = 0;
			obs_service_get_supported_resolutions(service, &list, &count);
			if (list && count) {
				std::vector<std::pair<int, int>> sizes;
				for (size_t i = 0; i < count; ++i)
					sizes.emplace_back(list[i].cx, list[i].cy);
				auto_config::SnapToSupportedResolution(state->outputWidth, state->outputHeight, sizes);
			}
			// The list is libobs memory that the caller frees; the sizes were copied out before.
			bfree(list);
			int maxFps = 0;
			obs_service_get_max_fps(service, &maxFps);
			// A maximum of 0 counts as no limit. With a limit of 30, a rate of 60/1 becomes 30/1,
			// while 30000/1001 is below it and stays exact.
			if (maxFps && state->fpsDenominator &&
			    double(state->fpsNumerator) / double(state->fpsDenominator) > double(maxFps)) {
				state->fpsNumerator = maxFps;
				state->fpsDenominator = 1;
			}
		}
		state->streamBitrateKbps = int(obs_data_get_int(encoderSettings, "bitrate"));

		if (!state->usesCustomServer)
			addRow("Basic.AutoConfig.StreamPage.Service", QString::fromStdString(state->selectedService));
		addRow("Basic.AutoConfig.StreamPage.Server", QString::fromStdString(state->serverTitle));
		addRow("Basic.Settings.Stream.MultitrackVideoLabel",
		       lookup_text(state->multitrack.configReceived ? "Yes" : "No"));
		// With a multitrack configuration these three values are not fixed by this page, so the
		// rows say so instead of showing the measured ones.
		if (state->multitrack.configReceived) {
			for (const char *key :
			     {"Basic.Settings.Output.VideoBitrate", "Basic.AutoConfig.TestPage.Result.StreamingEncoder",
			      "Basic.AutoConfig.TestPage.Result.StreamingResolution"})
				addRow(key, lookup_text("Automatic"));
		} else {
			addRow("Basic.Settings.Output.VideoBitrate", QString::number(state->streamBitrateKbps));
			addRow("Basic.AutoConfig.TestPage.Result.StreamingEncoder", EncoderText(state->streamEncoder));
		}
	}

	// The encoder row would only repeat the stream's encoder in this case; the quality row below
	// is shown either way and says that recording follows the stream.
	if (!(state->recordEncoder == AutoConfig::EncoderKind::SameAsStream &&
	      state->recordQuality == AutoConfig::RecordQuality::SameAsStream))
		addRow("Basic.AutoConfig.TestPage.Result.RecordingEncoder", EncoderText(state->recordEncoder));
	addRow("Basic.Settings.Output.Simple.RecordingQuality",
	       lookup_text(state->recordQuality == AutoConfig::RecordQuality::SameAsStream
				   ? "Basic.Settings.Output.Simple.RecordingQuality.Stream"
				   : "Basic.Settings.Output.Simple.RecordingQuality.Small"));
	addRow("Basic.Settings.Video.BaseResolution",
	       QStringLiteral("%1x%2").arg(state->canvasWidth).arg(state->canvasHeight));
	addRow("Basic.Settings.Video.ScaledResolution",
	       QStringLiteral("%1x%2").arg(state->outputWidth).arg(state->outputHeight));
	addRow("Basic.Settings.Video.FPS", auto_config::FpsText(state->fpsNumerator, state->fpsDenominator));
}
