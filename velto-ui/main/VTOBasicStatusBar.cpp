#include "VTOBasicStatusBar.h"

#include "VTOBasic.h"
#include "channels/ChannelsDataApi/GoLivePannel.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "locale.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QStyle>
#include <QTimer>

namespace {

void set_state(QLabel *badge, const char *property, bool on)
{
	badge->setProperty(property, on);
	badge->style()->unpolish(badge);
	badge->style()->polish(badge);
}

} // namespace

VTOBasicStatusBar::VTOBasicStatusBar(QWidget *parent) : QFrame(parent)
{
	setObjectName(QStringLiteral("bottomArea"));
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(10, 0, 10, 0);

	liveBadge = new QLabel(this);
	liveBadge->setObjectName(QStringLiteral("liveBadge"));
	layout->addWidget(liveBadge);
	recordBadge = new QLabel(this);
	recordBadge->setObjectName(QStringLiteral("recordBadge"));
	layout->addWidget(recordBadge);
	message = new QLabel(this);
	message->setObjectName(QStringLiteral("statusMessage"));
	message->hide();
	// A long path must not widen the frame; the tool tip keeps it whole.
	message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
	layout->addWidget(message, 1);
	layout->addStretch(0);
	cpuUsage = new QLabel(this);
	cpuUsage->setObjectName(QStringLiteral("cpuUsage"));
	layout->addWidget(cpuUsage);

	goLivePannel = new GoLivePannel();
	layout->addWidget(goLivePannel);
	// The store sends it from its own thread.
	connect(VTOChannelDataAPI::instance(), &VTOChannelDataAPI::holdOnGolive, goLivePannel,
		&GoLivePannel::setLoadingVisible, Qt::QueuedConnection);

	messageTimer = new QTimer(this);
	messageTimer->setSingleShot(true);
	connect(messageTimer, &QTimer::timeout, this, &VTOBasicStatusBar::clearMessage);

	refreshStreamDisplay();
	refreshRecordDisplay();
}

VTOBasicStatusBar::~VTOBasicStatusBar() = default;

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

void VTOBasicStatusBar::startUploadTimer()
{
	// The output-quality upload comes with the statistics panel.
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

void VTOBasicStatusBar::UpdateCPUUsage()
{
	const VTOBasic *main = VTOBasic::instance();
	if (!main)
		return;
	cpuUsage->setText(QStringLiteral("CPU: %1%").arg(main->GetCPUUsage(), 0, 'f', 1));
}

void VTOBasicStatusBar::setLiveState(bool on)
{
	live = on;
	refreshStreamDisplay();
}

void VTOBasicStatusBar::setRecordState(bool on)
{
	recording = on;
	if (!on)
		recordPaused = false;
	refreshRecordDisplay();
}

void VTOBasicStatusBar::setRecordPaused(bool paused)
{
	recordPaused = paused;
	refreshRecordDisplay();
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
	streamStart = std::chrono::steady_clock::now();
	refreshStreamDisplay();
}

void VTOBasicStatusBar::StreamStopped()
{
	reconnectSignal.Disconnect();
	reconnectSuccessSignal.Disconnect();
	streamOutput = nullptr;
	reconnects = 0;
	reconnecting = false;
	refreshStreamDisplay();
}

bool VTOBasicStatusBar::isWatching(obs_output_t *output) const
{
	return output && streamOutput && obs_weak_output_references_output(streamOutput, output);
}

// Raised on the output's threads: the display changes on the UI thread.
void VTOBasicStatusBar::OBSOutputReconnect(void *data, calldata_t *)
{
	auto *bar = static_cast<VTOBasicStatusBar *>(data);
	QMetaObject::invokeMethod(
		bar, [bar] { bar->Reconnect(); }, Qt::QueuedConnection);
}

void VTOBasicStatusBar::OBSOutputReconnectSuccess(void *data, calldata_t *)
{
	auto *bar = static_cast<VTOBasicStatusBar *>(data);
	QMetaObject::invokeMethod(
		bar, [bar] { bar->ReconnectSuccess(); }, Qt::QueuedConnection);
}

void VTOBasicStatusBar::Reconnect()
{
	// A notice queued before the stop is stale.
	if (!streamOutput)
		return;
	reconnects++;
	reconnecting = true;
	refreshStreamDisplay();
}

void VTOBasicStatusBar::ReconnectSuccess()
{
	if (!streamOutput)
		return;
	reconnecting = false;
	refreshStreamDisplay();
}

void VTOBasicStatusBar::refreshStreamDisplay()
{
	liveBadge->setVisible(live);
	liveBadge->setText(lookup_text(reconnecting ? "Basic.StatusBar.Reconnecting" : "Basic.StatusBar.Live"));
	set_state(liveBadge, "live", live);
	set_state(liveBadge, "reconnecting", reconnecting);
}

void VTOBasicStatusBar::refreshRecordDisplay()
{
	recordBadge->setVisible(recording);
	recordBadge->setText(
		lookup_text(recordPaused ? "Basic.StatusBar.RecordingPaused" : "Basic.StatusBar.Recording"));
	set_state(recordBadge, "recording", recording);
	set_state(recordBadge, "paused", recordPaused);
}
