// The context bar's tool bars for the system's own sources: the chat
// template's resize button, a new screen region, and the timer's start and
// cancel buttons whose texts and states the timer source gives.

#include "context-bar-controls.hpp"

#include "locale.hpp"
#include "main/VTORegionCapture.h"
#include "window-basic-main.hpp"

#include <libobs-vto/private-data.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTOStyle.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QtDebug>

namespace {

// The one message value of source_notify that SourceNotified lets through; other values leave the
// buttons as they are.
constexpr long long k_timer_state_changed = 26;

// The layout has no parent here. It belongs to the bar only once the constructor passes it to
// setLayout.
QHBoxLayout *velto_bar_layout(int spacing)
{
	auto *layout = new QHBoxLayout();
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(spacing);
	return layout;
}

// The bar is the parent, so it deletes the button. The name becomes the object name; the two timer
// buttons share one, so a lookup by name can't tell them apart.
QPushButton *velto_bar_button(QWidget *bar, const char *name, const QString &text)
{
	auto *button = new QPushButton(text, bar);
	button->setObjectName(QString::fromLatin1(name));
	return button;
}

} // namespace

ChatTemplateSourceToolbar::ChatTemplateSourceToolbar(QWidget *parent, OBSSource source) : SourceToolbar(parent, source)
{
	QHBoxLayout *layout = velto_bar_layout(0);
	QPushButton *resize = velto_bar_button(this, "ResizeCT", lookup_text("ChatTemplate.ResizeCT.Button"));
	resize->setToolTip(lookup_text("ChatTemplate.ResizeCT.ToolTip"));
	// Without a main window the button still shows, but a click does nothing.
	if (OBSBasic *main = MainWindow())
		connect(resize, &QPushButton::clicked, main, &OBSBasic::OnResizeCTClicked);
	layout->addWidget(resize);
	layout->addStretch();
	setLayout(layout);
	vto_add_css(this, {QStringLiteral("VTOSourceToolbar")});
}

RegionCaptureToolbar::RegionCaptureToolbar(QWidget *parent, OBSSource source) : SourceToolbar(parent, source)
{
	QHBoxLayout *layout = velto_bar_layout(0);
	QPushButton *select = velto_bar_button(this, "regionCaptureToolbarBtn",
					       lookup_text("Basic.PropertiesView.Capture.selectRegion"));
	connect(select, &QPushButton::clicked, this, &RegionCaptureToolbar::OnSelectRegionClicked);
	layout->addWidget(select);
	layout->addStretch();
	setLayout(layout);
	vto_add_css(this, {QStringLiteral("VTOSourceToolbar")});
}

void RegionCaptureToolbar::OnSelectRegionClicked()
{
	// The one limit bounds both sides: 8192 would be passed as 8192 by 8192.
	const uint64_t maxSize = vto_texture_get_max_size();
	auto *capture = new VTORegionCapture(this);
	// Connected before the capture starts, so that no selection is missed. The lambda hands the
	// capture object along because RegionSelected has to dispose of it.
	connect(capture, &VTORegionCapture::selectedRegion, this,
		[this, capture](QRect rect) { RegionSelected(rect, capture); });
	capture->startCapture(maxSize, maxSize);
}

void RegionCaptureToolbar::RegionSelected(const QRect &rect, QObject *capture)
{
	// Comes before the early returns, so the capture object goes on each path. It must be
	// deferred: this runs inside a signal of that object, which an immediate delete would destroy
	// under its own feet.
	capture->deleteLater();
	OBSSource source = GetSource();
	if (!source)
		return;
	qInfo() << "user selected a new region=" << rect;
	// An empty rectangle selects nothing and leaves the old region in place.
	if (!rect.isValid())
		return;
	// Position and size are stored, not the right and bottom edges: QRect(100, 50, 640, 360) gives
	// left 100, top 50, width 640 and height 360.
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	OBSDataAutoRelease region = obs_data_create();
	obs_data_set_int(region, "left", rect.left());
	obs_data_set_int(region, "top", rect.top());
	obs_data_set_int(region, "width", rect.width());
	obs_data_set_int(region, "height", rect.height());
	obs_data_set_obj(settings, "region_select", region);
	obs_source_update(source, settings);
}

TimerSourceToolbar::TimerSourceToolbar(QWidget *parent, OBSSource source) : SourceToolbar(parent, source)
{
	QHBoxLayout *layout = velto_bar_layout(5);
	startButton = velto_bar_button(this, "toolBarBtn", lookup_text("timer.btn.start"));
	startButton->setToolTip(startButton->text());
	connect(startButton, &QPushButton::clicked, this, &TimerSourceToolbar::OnStartClicked);
	cancelButton = velto_bar_button(this, "toolBarBtn", lookup_text("timer.btn.cancel"));
	cancelButton->setToolTip(cancelButton->text());
	connect(cancelButton, &QPushButton::clicked, this, &TimerSourceToolbar::OnStopClicked);
	layout->addWidget(startButton);
	layout->addWidget(cancelButton);
	layout->addStretch();
	setLayout(layout);
	vto_set_css(this, {QStringLiteral("VTOSourceToolbar")});
	// Replaces the two default texts with the source's own; they stay only when there is no
	// source. The signal is connected last, when both buttons exist, since a notification may
	// arrive at once.
	updateButtons();
	if (signal_handler_t *engineSignals = obs_get_signal_handler())
		signal_handler_connect(engineSignals, "source_notify", &TimerSourceToolbar::SourceNotified, this);
}

TimerSourceToolbar::~TimerSourceToolbar()
{
	// Waits for a handler already running: none runs on a destroyed bar.
	if (signal_handler_t *engineSignals = obs_get_signal_handler())
		signal_handler_disconnect(engineSignals, "source_notify", &TimerSourceToolbar::SourceNotified, this);
}

// The signal comes from the engine's global handler, so notifications of other sources arrive here
// too and are dropped by comparing pointers.
void TimerSourceToolbar::SourceNotified(void *data, calldata_t *params)
{
	if (calldata_int(params, "message") != k_timer_state_changed)
		return;
	auto *bar = static_cast<TimerSourceToolbar *>(data);
	auto *notified = static_cast<obs_source_t *>(calldata_ptr(params, "source"));
	OBSSource own = bar->GetSource();
	if (!notified || own.Get() != notified)
		return;
	// The signal may be raised outside the interface thread, where widgets must not be touched.
	// Queuing moves the refresh to the bar's thread, and with the bar as context Qt drops a
	// pending call once the bar is destroyed.
	QMetaObject::invokeMethod(
		bar, [bar] { bar->updateButtons(); }, Qt::QueuedConnection);
}

// Hands the source a message naming the method, then reads the state back so the buttons follow
// the click.
void TimerSourceToolbar::Send(const char *method)
{
	OBSSource source = GetSource();
	if (!source)
		return;
	OBSDataAutoRelease message = obs_data_create();
	obs_data_set_string(message, "method", method);
	vto_source_set_private_data(source, message);
	updateButtons();
}

void TimerSourceToolbar::OnStartClicked()
{
	Send("start_clicked");
}

void TimerSourceToolbar::OnStopClicked()
{
	Send("cancel_clicked");
}

// One data object carries the question in "method" and brings back the answer. A key the source
// leaves out reads as empty text or false, which gives a blank, disabled button.
void TimerSourceToolbar::updateButtons()
{
	OBSSource source = GetSource();
	if (!source)
		return;
	OBSDataAutoRelease state = obs_data_create();
	obs_data_set_string(state, "method", "get_timer_state");
	vto_source_get_private_data(source, state);

	const QString startText = QString::fromUtf8(obs_data_get_string(state, "start_text"));
	startButton->setText(startText);
	startButton->setToolTip(startText);
	startButton->setEnabled(obs_data_get_bool(state, "start_state"));
	// Has to precede setChecked, which Qt ignores on a button that isn't checkable. A click also
	// flips a checkable button by itself; setting the source's value here undoes that when the two
	// differ.
	startButton->setCheckable(true);
	startButton->setChecked(obs_data_get_bool(state, "start_highlight"));

	const QString cancelText = QString::fromUtf8(obs_data_get_string(state, "cancel_text"));
	cancelButton->setEnabled(obs_data_get_bool(state, "cancel_state"));
	cancelButton->setText(cancelText);
	cancelButton->setToolTip(cancelText);
	cancelButton->setCheckable(true);
	cancelButton->setChecked(obs_data_get_bool(state, "cancel_highlight"));
}
