#include "VTOBasicStatusBar.h"

#include "VTOBasic.h"
#include "VTOBasicStatusBarButtonFrame.h"
#include "VTOMainView.h"
#include "VTOPerformance/VTOPerformance.h"
#include "VTOPreviewTitle.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/RUZOriravAPI.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"

#include <host-api/frontend-events.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>

namespace {

constexpr const char *k_output_module = "main/output";

QLabel *encoding_label(QWidget *parent)
{
	auto *label = new QLabel(parent);
	label->setProperty("encodingText", true);
	return label;
}

VTOPerf::MachineCpuUsage &machine_cpu()
{
	static VTOPerf::MachineCpuUsage usage;
	return usage;
}

} // namespace

VTOPerf::PerfCounter &VTOBasicStatusBar::perfCounter()
{
	return VTOPerf::PerfCounter::Instance(0);
}

VTOBasicStatusBar::VTOBasicStatusBar(QWidget *parent) : QFrame(parent)
{
	qRegisterMetaType<VeltoStatus>("VeltoStatus");
	setObjectName(QStringLiteral("bottomArea"));
	// The bar never widens the frame; a narrow frame clips its right end.
	setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

	encodeButton = new VTOBasicStatusBarButtonFrame(this);
	resolution = encoding_label(encodeButton);
	resolution->setContentsMargins(0, 0, 0, 0);
	resolution->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	auto *separator = new QLabel(encodeButton);
	separator->setObjectName(QStringLiteral("encodesPt"));
	encodingSecond = encoding_label(encodeButton);
	auto *encodingIcon = new QLabel(encodeButton);
	encodingIcon->setObjectName(QStringLiteral("encodingSettingIcon"));
	encodingIcon->setStyleSheet(QStringLiteral("margin-top: 1px"));
	auto *encodeLayout = new QHBoxLayout(encodeButton);
	encodeLayout->setContentsMargins(25, 0, 0, 0);
	encodeLayout->setSpacing(5);
	auto *encodeTexts = new QHBoxLayout;
	encodeTexts->setContentsMargins(0, 0, 0, 0);
	encodeTexts->setSpacing(5);
	encodeTexts->addWidget(resolution, 0, Qt::AlignVCenter);
	encodeTexts->addWidget(separator, 0, Qt::AlignVCenter);
	encodeTexts->addWidget(encodingSecond, 0, Qt::AlignVCenter);
	encodeLayout->addLayout(encodeTexts);
	encodeLayout->addWidget(encodingIcon, 0, Qt::AlignVCenter);

	statsButton = new VTOBasicStatusBarButtonFrame(this);
	dropState = new VTOBasicStatusBarFrameDropState(statsButton);
	dropState->setObjectName(QStringLiteral("frameDropState"));
	dropState->hide();
	cpuUsage = new QLabel(QStringLiteral("CPU 0% (Total 0%)"), statsButton);
	cpuUsage->setObjectName(QStringLiteral("cpuUsage"));
	cpuUsage->setProperty("statsText", true);
	cpuUsage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	statsIcon = new QLabel(statsButton);
	statsIcon->setObjectName(QStringLiteral("statsDropIcon"));
	auto *statsLayout = new QHBoxLayout(statsButton);
	statsLayout->setContentsMargins(0, 0, 0, 0);
	statsLayout->setSpacing(10);
	statsLayout->addWidget(dropState);
	auto *statsTexts = new QHBoxLayout;
	statsTexts->setContentsMargins(0, 0, 0, 0);
	statsTexts->setSpacing(0);
	statsTexts->addWidget(cpuUsage);
	gpuUsage = new QLabel(QStringLiteral("GPU 0.0%"), statsButton);
	gpuUsage->setObjectName(QStringLiteral("gpuUsage"));
	gpuUsage->setProperty("statsText", true);
	statsTexts->addSpacing(9);
	statsTexts->addWidget(gpuUsage);
	statsTexts->addSpacing(9);
	statsTexts->addWidget(statsIcon);
	statsLayout->addLayout(statsTexts);

	timers = new VTOPreviewLiveLabel(true, true, this);
	timers->sceneLabel()->hide();

	message = new QLabel(this);
	message->setObjectName(QStringLiteral("statusMessage"));
	message->hide();
	// A long path must not widen the frame; the tool tip keeps it whole.
	message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

	goLivePannel = new GoLivePannel();

	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	layout->addWidget(encodeButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
	layout->addSpacing(25);
	layout->addWidget(statsButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
	layout->addSpacing(25);
	layout->addWidget(message, 1);
	layout->addWidget(timers);
	layout->addWidget(goLivePannel);

	encodeButton->setCursor(Qt::ArrowCursor);
	statsButton->setCursor(Qt::ArrowCursor);
	vto_set_css(this, {QStringLiteral("VTOBasicStatusBar")});

	setStatsOpen(false);
	OnLiveStatus(false);
	OnRecordStatus(false);

	// The store sends it from its own thread.
	connect(VTOChannelDataAPI::instance(), &VTOChannelDataAPI::holdOnGolive, goLivePannel,
		&GoLivePannel::setLoadingVisible, Qt::QueuedConnection);
	connect(encodeButton, &VTOBasicStatusBarButtonFrame::clicked, this, [] {
		if (VTOBasic *main = VTOBasic::instance())
			QMetaObject::invokeMethod(main, "onPopupSettingView", Q_ARG(QString, QStringLiteral("Output")),
						  Q_ARG(QString, QString()));
	});
	if (auto *frame = qobject_cast<VTOMainView *>(window()))
		connect(frame, &VTOMainView::onGolivePending, encodeButton, &QWidget::setDisabled);
	connect(statsButton, &VTOBasicStatusBarButtonFrame::clicked, this, [] {
		if (VTOBasic *main = VTOBasic::instance())
			main->toggleStatusPanel(-1);
	});

	messageTimer = new QTimer(this);
	messageTimer->setSingleShot(true);
	connect(messageTimer, &QTimer::timeout, this, &VTOBasicStatusBar::clearMessage);
}

VTOBasicStatusBar::~VTOBasicStatusBar()
{
	perfCounter().Stop();
}

void VTOBasicStatusBar::setStatsOpen(bool open)
{
	statsOpen = open;
	vto_flush_style(statsIcon, "open", open);
}

void VTOBasicStatusBar::setEncodingResolution(int width, int height)
{
	resolution->setText(QStringLiteral("%1x%2").arg(width).arg(height));
}

QString VTOBasicStatusBar::encodingResolutionText() const
{
	return resolution->text();
}

QString VTOBasicStatusBar::encodingText() const
{
	return encodingSecond->text();
}

void VTOBasicStatusBar::setEncodingText(const QString &text)
{
	encodingSecond->setText(text);
}

void VTOBasicStatusBar::OnLiveStatus(bool on)
{
	QPointer<VTOBasicStatusBar> self(this);
	vto_async_call(QCoreApplication::instance(), [self, on] {
		if (self)
			self->timers->OnLiveStatus(on);
	});
}

void VTOBasicStatusBar::OnRecordStatus(bool on)
{
	QPointer<VTOBasicStatusBar> self(this);
	vto_async_call(QCoreApplication::instance(), [self, on] {
		if (self)
			self->timers->OnRecordStatus(on);
	});
}

bool VTOBasicStatusBar::isLiveState() const
{
	return timers->liveTimer()->isActive();
}

bool VTOBasicStatusBar::isRecordState() const
{
	return timers->recordTimer()->isActive();
}

void VTOBasicStatusBar::setRecordPaused(bool paused)
{
	timers->setRecordPaused(paused);
}

bool VTOBasicStatusBar::isRecordPaused() const
{
	return timers->recordTimer()->isPaused();
}

int VTOBasicStatusBar::recordSeconds() const
{
	return timers->recordSeconds();
}

int VTOBasicStatusBar::liveStartTime() const
{
	return timers->liveStartTime();
}

void VTOBasicStatusBar::showMessage(const QString &text, int timeoutMs)
{
	messageTimer->stop();
	message->setText(text);
	message->setToolTip(text);
	message->setVisible(!text.isEmpty());
	if (timeoutMs > 0 && !text.isEmpty())
		messageTimer->start(timeoutMs);
}

void VTOBasicStatusBar::clearMessage()
{
	messageTimer->stop();
	message->clear();
	message->setToolTip(QString());
	message->hide();
}

QString VTOBasicStatusBar::currentMessage() const
{
	return message->text();
}

void VTOBasicStatusBar::OutputSignal::Connect(obs_output_t *output_, const char *signal_, signal_callback_t callback_,
					      void *param_)
{
	Disconnect();
	output = obs_output_get_weak_output(output_);
	signal = signal_;
	callback = callback_;
	param = param_;
	signal_handler_connect(obs_output_get_signal_handler(output_), signal, callback, param);
}

void VTOBasicStatusBar::OutputSignal::Disconnect()
{
	if (!output)
		return;
	// Disconnecting waits for a signal being raised, so none arrives after.
	if (OBSOutputAutoRelease alive = obs_weak_output_get_output(output))
		signal_handler_disconnect(obs_output_get_signal_handler(alive), signal, callback, param);
	output = nullptr;
}

QString VTOBasicStatusBar::cpuUsageText() const
{
	return cpuUsage->text();
}

QString VTOBasicStatusBar::gpuUsageText() const
{
	return gpuUsage->text();
}

void VTOBasicStatusBar::dispatchStatus(int event, const VeltoStatus &status)
{
	VTOBasic *main = VTOBasic::instance();
	if (RUZOriravAPI *api = main ? main->getApi() : nullptr)
		api->dispatchHostEvent(event, {QVariant::fromValue(status)});
}

void VTOBasicStatusBar::UpdateCPUUsage()
{
	VTOBasic *main = VTOBasic::instance();
	const double own = main ? main->GetCPUUsage() : 0.0;
	data.cpuUsageVelto = own;
	// The whole machine, not the program's share: what users compare with.
	data.cpuUsageTotal = machine_cpu().query();
	cpuUsage->setText(QStringLiteral("CPU %1%").arg(own, 0, 'f', 1));
	dispatchStatus(VTO_FRONTEND_EVENT_STATUS_CPU, VeltoStatus{data.cpuUsageTotal, own, 0.0, 0, 0.0});
	// The engine may not run yet (or any more) when the timer fires.
	if (obs_initialized())
		data.renderTimeMs = double(obs_get_average_frame_time_ns()) / 1000000.0;
	updateGpuUsage();
	if (active)
		UpdateStatusBar();
	if (main)
		main->updateStatusPanel(data);
}

void VTOBasicStatusBar::updateGpuUsage()
{
	VTOPerf::PerfSnapshot snapshot;
	if (!perfCounter().GetSnapshot(snapshot))
		return;
	const VTOPerf::GpuFigures figures = VTOPerf::gpu_figures(snapshot);
	data.gpuUsageVelto = figures.velto;
	data.gpuUsageTotal = figures.total;
	gpuUsage->setText(QStringLiteral("GPU %1%").arg(figures.velto, 0, 'f', 1));
}

void VTOBasicStatusBar::UpdateStatusBar()
{
	dispatchStatus(VTO_FRONTEND_EVENT_STATUS_BITRATE, VeltoStatus{0.0, 0.0, data.streamKbps, 0, 0.0});
	OBSOutputAutoRelease output = streamOutput ? obs_weak_output_get_output(streamOutput) : nullptr;
	if (!output || data.streamTotalFrames == 0)
		return;
	dispatchStatus(VTO_FRONTEND_EVENT_STATUS_DROPPED_FRAMES,
		       VeltoStatus{0.0, 0.0, 0.0, data.streamDroppedFrames, data.streamDropPercent});
	const float congestion = obs_output_get_congestion(output);
	const float level = std::min(std::max(congestion, (congestion + lastCongestion) / 2.0f), 1.0f);
	// While it reconnects nothing goes out: no congestion to show.
	if (!reconnecting)
		dropState->setStateColor(VTOBasicStatusBarFrameDropState::congestionColour(level));
	lastCongestion = congestion;
}

void VTOBasicStatusBar::StreamStarted(obs_output_t *output)
{
	StreamStopped();
	if (!output)
		return;
	streamOutput = obs_output_get_weak_output(output);
	reconnectSignal.Connect(output, "reconnect", OBSOutputReconnect, this);
	reconnectSuccessSignal.Connect(output, "reconnect_success", OBSOutputReconnectSuccess, this);
	reconnects = 0;
	reconnecting = false;
	if (!active) {
		dropState->show();
		active = true;
	}
}

void VTOBasicStatusBar::StreamStopped()
{
	reconnectSignal.Disconnect();
	reconnectSuccessSignal.Disconnect();
	streamOutput = nullptr;
	reconnects = 0;
	reconnectTimeout = 0;
	if (reconnecting)
		clearMessage();
	reconnecting = false;
	dropState->setReconnecting(false);
	dropState->setToolTip(QString());
	if (active) {
		dropState->hide();
		dispatchStatus(VTO_FRONTEND_EVENT_STATUS_BITRATE, VeltoStatus{});
		dispatchStatus(VTO_FRONTEND_EVENT_STATUS_DROPPED_FRAMES, VeltoStatus{});
		active = false;
		lastCongestion = 0.0f;
	}
}

bool VTOBasicStatusBar::isWatching(obs_output_t *output) const
{
	return output && streamOutput && obs_weak_output_references_output(streamOutput, output);
}

// Raised on the output's threads: the display changes on the UI thread.
void VTOBasicStatusBar::OBSOutputReconnect(void *data, calldata_t *params)
{
	auto *bar = static_cast<VTOBasicStatusBar *>(data);
	const int seconds = int(calldata_int(params, "timeout_sec"));
	obs_output_t *output = static_cast<obs_output_t *>(calldata_ptr(params, "output"));
	log_info(false, k_output_module, __FILE__, __LINE__, "[Output] %s:'%s' reconnecting in %d seconds.",
		 output ? obs_output_get_id(output) : "", output ? obs_output_get_name(output) : "", seconds);
	QMetaObject::invokeMethod(
		bar, [bar, seconds] { bar->Reconnect(seconds); }, Qt::QueuedConnection);
}

void VTOBasicStatusBar::OBSOutputReconnectSuccess(void *data, calldata_t *params)
{
	auto *bar = static_cast<VTOBasicStatusBar *>(data);
	obs_output_t *output = static_cast<obs_output_t *>(calldata_ptr(params, "output"));
	log_info(false, k_output_module, __FILE__, __LINE__, "[Output] %s:'%s' successfully reconnected.",
		 output ? obs_output_get_id(output) : "", output ? obs_output_get_name(output) : "");
	QMetaObject::invokeMethod(
		bar, [bar] { bar->ReconnectSuccess(); }, Qt::QueuedConnection);
}

void VTOBasicStatusBar::Reconnect(int seconds)
{
	// A notice queued before the stop is stale.
	if (!streamOutput)
		return;
	// One tray notice for a whole series of attempts.
	if (reconnects == 0 && VTOBasic::instance())
		VTOBasic::instance()->ShowTrayMessage(lookup_text("Basic.SystemTray.Message.Reconnecting"),
						      QSystemTrayIcon::Warning);
	reconnectTimeout = seconds;
	reconnects++;
	reconnecting = true;
	// Every attempt says its own number and delay.
	const QString text =
		lookup_text("Basic.StatusBar.Reconnecting").arg(QString::number(reconnects), QString::number(seconds));
	showMessage(text);
	dropState->setReconnecting(true);
	dropState->setToolTip(text);
}

void VTOBasicStatusBar::ReconnectSuccess()
{
	if (!streamOutput)
		return;
	showMessage(lookup_text("Basic.StatusBar.ReconnectSuccessful"), 5000);
	if (VTOBasic *main = VTOBasic::instance())
		main->ShowTrayMessage(lookup_text("Basic.StatusBar.ReconnectSuccessful"), QSystemTrayIcon::Information);
	reconnecting = false;
	reconnects = 0;
	reconnectTimeout = 0;
	dropState->setReconnecting(false);
	dropState->setToolTip(QString());
	dropState->setStateColor(VTOBasicStatusBarFrameDropState::congestionColour(0.0f));
}
