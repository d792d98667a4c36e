/*
 * Builds the statistics panel and fills its labels from libobs counters on a two-second timer that
 * runs while the widget is shown. RefreshStats reads the raw values, stats_text turns them into
 * strings with a theme, and the output rows keep their own byte and frame bases between readings.
 * The rendering and encoding baselines are shared by the views of the process, while an output
 * row's bases belong to its view. Recording bit rates gathered by RefreshStats feed a 30-second
 * timer that estimates the time until the disk is full. Frontend events start and stop that
 * estimate, so the callback must be removed before the view goes away.
 */
#include "window-basic-stats.hpp"

#include "locale.hpp"
#include "obs-app.hpp"
#include "qt-wrappers.hpp"
#include "screen-utils.hpp"
#include "shortcut-filter.hpp"
#include "studio-window.hpp"
#include "window-basic-main-outputs.hpp"
#include "window-basic-main.hpp"

#include <libwidgetkit/VTOStyle.h>

#include <obs.h>
#include <util/config-file.h>
#include <util/platform.h>

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cstdio>
#include <numeric>

namespace {

constexpr int k_stats_refresh_ms = 2000;
// Long enough to average about 15 bit rate samples at the two-second refresh.
constexpr int k_stats_time_left_ms = 30000;
// The largest uint32_t: a smaller counter reading looks as if the counter had gone backwards,
// which makes RefreshStats take the current values as the new base.
constexpr uint32_t k_stats_unset = 0xFFFFFFFFu;

// Shared by every statistics view: a reset in one rebases all.
uint32_t first_encoded = k_stats_unset;
uint32_t first_skipped = k_stats_unset;
uint32_t first_rendered = k_stats_unset;
uint32_t first_lagged = k_stats_unset;

// Both limits are exclusive: exactly 5.0 is still a warning and exactly 1.0 has no theme. The
// empty string clears a theme set earlier.
QString stats_lag_theme(double percent)
{
	if (percent > 5.0)
		return QStringLiteral("error");
	if (percent > 1.0)
		return QStringLiteral("warning");
	return QString();
}

QString stats_lag_text(long long lost, long long total, double percent)
{
	return QStringLiteral("%1 / %2 (%3%)")
		.arg(QString::number(lost), QString::number(total), QString::number(percent, 'f', 1));
}

// Searches the parent chain first, starting above the view itself, so an embedded view finds the
// window that holds it. A view without such a parent falls back to the application's main window.
// Callers still check the result for null.
OBSBasic *stats_main_window(const QWidget *view)
{
	for (QObject *up = view ? view->parent() : nullptr; up; up = up->parent())
		if (auto *main = qobject_cast<OBSBasic *>(up))
			return main;
	if (OBSApp *app = App())
		return app->GetMainWindow();
	return studio_window();
}

// The stream the row shows: the horizontal canvas's while it runs or while
// nothing streams, else the vertical canvas's, which may stream alone.
OBSOutputAutoRelease stats_stream_output()
{
	OBSOutputAutoRelease horizontal = horizontal_output_set().Get(OutputSlot::Stream);
	if (horizontal && obs_output_active(horizontal))
		return horizontal;
	OBSOutputAutoRelease vertical = vertical_output_set().Get(OutputSlot::Stream);
	if (vertical && obs_output_active(vertical))
		return vertical;
	// Neither stream is active here. The horizontal output, possibly null, is returned so that the
	// row keeps showing its last counters; an inactive vertical output is not reported.
	return horizontal;
}

QLabel *stats_value_label(QWidget *parent, const char *name)
{
	auto *label = new QLabel(parent);
	label->setObjectName(QLatin1String(name));
	return label;
}

} // namespace

namespace stats_text {

StatsFigure disk_space(uint64_t freeBytes)
{
	constexpr uint64_t gib = uint64_t(1) << 30;
	constexpr uint64_t tib = uint64_t(1) << 40;
	// The value starts in units of 2^20 bytes, so the TB branch divides by another 2^20 and the GB
	// branch by 1024. For 3 GiB this gives 3072, then "3.0 GB" with the warning theme. Exactly 1
	// GiB is not above the limit and stays "1024.0 MB", also a warning.
	double value = double(freeBytes) / double(1 << 20);
	QString unit = QStringLiteral(" MB");
	if (freeBytes > tib) {
		value /= double(1 << 20);
		unit = QStringLiteral(" TB");
	} else if (freeBytes > gib) {
		value /= 1024.0;
		unit = QStringLiteral(" GB");
	}
	StatsFigure figure{QString::number(value, 'f', 1) + unit, QString()};
	if (freeBytes < gib)
		figure.theme = QStringLiteral("error");
	else if (freeBytes < 5 * gib)
		figure.theme = QStringLiteral("warning");
	return figure;
}

QString cpu_usage(double percent)
{
	// The 'g' format counts significant digits, not decimals: 3.14159 becomes "3.1%" and 0.456
	// becomes "0.46%".
	return QString::number(percent, 'g', 2) + QLatin1Char('%');
}

QString megabytes_sent(uint64_t bytes)
{
	double megabytes = double(bytes) / double(1 << 20);
	QString unit = QStringLiteral("MiB");
	// Only values above 1024 change the unit: 1536 MiB reads "1.5 GiB", while exactly 1024 stays
	// "1024.0 MiB".
	if (megabytes > 1024.0) {
		megabytes /= 1024.0;
		unit = QStringLiteral("GiB");
	}
	return QStringLiteral("%1 %2").arg(QString::number(megabytes, 'f', 1), unit);
}

QString bitrate(double kbitsPerSec)
{
	// The switch comes at 10000, not 1000, so that rates below it keep their full precision
	// without decimals: 6000 reads "6000 kb/s" and 12000 reads "12 Mb/s".
	const bool mega = kbitsPerSec >= 10000.0;
	return QStringLiteral("%1 %2").arg(QString::number(mega ? kbitsPerSec / 1000.0 : kbitsPerSec, 'f', 0),
					   mega ? QStringLiteral("Mb/s") : QStringLiteral("kb/s"));
}

StatsFigure frame_lag(uint64_t lost, uint64_t total)
{
	// A total of zero counts as no loss instead of dividing by zero. With 3 lost of 200 the share
	// is 1.5, giving "3 / 200 (1.5%)" and the warning theme.
	const double percent = total ? double(lost) / double(total) * 100.0 : 0.0;
	return {stats_lag_text(static_cast<long long>(lost), static_cast<long long>(total), percent),
		stats_lag_theme(percent)};
}

QString time_left(uint64_t freeBytes, double averageKbitsPerSec)
{
	// One kilobit per second is 125 bytes per second, hence the factors 0.125 and 1000. With
	// 9,000,000,000 bytes free at 8000 kb/s the disk takes 1,000,000 bytes a second and lasts 9000
	// seconds: 2 hours, and 150 - 120 = 30 minutes. The average must not be zero, which
	// RecordingTimeLeft checks before calling.
	const int seconds = int(double(freeBytes) / (averageKbitsPerSec * 0.125 * 1000.0));
	const int hours = seconds / 3600;
	const int minutes = seconds / 60 - hours * 60;
	return QStringLiteral("%1 %2, %3 %4")
		.arg(QString::number(hours), lookup_text("Hours"), QString::number(minutes), lookup_text("Minutes"));
}

} // namespace stats_text

OBSBasicStats::OBSBasicStats(QWidget *parent, bool closeable) : QFrame(parent)
{
	auto *mainLayout = new QVBoxLayout(this);
	auto *topLayout = new QGridLayout;
	outputLayout = new QGridLayout;

	// Starts the measurement that RefreshStats queries; the destructor frees it.
	cpu_info = os_cpu_usage_info_start();

	const auto caption = [](const char *suffix) {
		return lookup_text((QByteArrayLiteral("Basic.Stats.") + suffix).constData());
	};
	auto *topWidget = new QWidget(this);
	// The layout has to be installed before the first AddFigure call, because AddFigure takes the
	// labels' parent from grid->parentWidget().
	topWidget->setLayout(topLayout);
	topLayout->setContentsMargins(0, 0, 0, 0);
	cpuUsage = AddFigure(topLayout, 0, 0, caption("CPUUsage"), "cpuUsage");
	fps = AddFigure(topLayout, 0, 2, QStringLiteral("FPS"), "fps");
	hddSpace = AddFigure(topLayout, 1, 0, caption("HDDSpaceAvailable"), "hddSpace");
	renderTime = AddFigure(topLayout, 1, 2, lookup_text("Basic.Stats.AverageTimeToRender"), "renderTime");
	recordTimeLeft = AddFigure(topLayout, 2, 0, caption("DiskFullIn"), "recordTimeLeft");
	missedFrames = AddFigure(topLayout, 2, 2, caption("MissedFrames"), "missedFrames");
	memUsage = AddFigure(topLayout, 3, 0, caption("MemoryUsage"), "memUsage");
	skippedFrames = AddFigure(topLayout, 3, 2, caption("SkippedFrames"), "skippedFrames");

	// Reserves room for a very long estimate, 99999 hours and 59 minutes in the current language,
	// so the columns do not shift as the text changes.
	const QFontMetrics metrics(recordTimeLeft->font());
	recordTimeLeft->setMinimumWidth(
		metrics.horizontalAdvance(QStringLiteral("%1 %2, %3 %4")
						  .arg(QString::number(99999), lookup_text("Hours"),
						       QString::number(59), lookup_text("Minutes"))));
	// The sample is formatted with one decimal, so 99.99 rounds up and the width measured is that
	// of "999999 / 999999 (100.0%)".
	missedFrames->setMinimumWidth(metrics.horizontalAdvance(stats_lag_text(999999, 999999, 99.99)));

	auto *outputWidget = new QWidget(this);
	auto *outputColumn = new QVBoxLayout(outputWidget);
	// Nesting the layout under outputColumn ties it to outputWidget, which AddOutputRow relies on
	// when it asks the grid for its parent widget.
	outputColumn->addLayout(outputLayout);
	outputColumn->addStretch();
	auto *scroll = new QScrollArea(this);
	scroll->setWidget(outputWidget);
	scroll->setWidgetResizable(true);

	const char *headers[] = {"Basic.Settings.Output", "Basic.Stats.Status", "Basic.Stats.DroppedFrames",
				 "Basic.Stats.MegabytesSent", "Basic.Stats.Bitrate"};
	// The headers take grid row 0 and fix the column order that AddOutputRow and outputCell
	// follow.
	for (int column = 0; column < 5; ++column) {
		auto *header = new QLabel(lookup_text(headers[column]), outputWidget);
		header->setStyleSheet(QStringLiteral("font-weight: bold"));
		outputLayout->addWidget(header, 0, column);
	}
	// The order is fixed: RefreshStats and Reset address the stream row as index 0 and the
	// recording row as index 1.
	AddOutputRow(lookup_text("Basic.Stats.Output.Stream"));
	AddOutputRow(lookup_text("Basic.Stats.Output.Recording"));

	auto *buttons = new QHBoxLayout;
	buttons->addStretch();
	auto *resetButton = new QPushButton(lookup_text("Reset"), this);
	resetButton->setObjectName(QStringLiteral("resetButton"));
	buttons->addWidget(resetButton);
	QPushButton *closeButton = nullptr;
	if (closeable) {
		closeButton = new QPushButton(lookup_text("Close"), this);
		closeButton->setObjectName(QStringLiteral("closeButton"));
		buttons->addWidget(closeButton);
	}

	mainLayout->addWidget(topWidget);
	mainLayout->addWidget(scroll);
	mainLayout->addLayout(buttons);
	vto_add_css(this, {QStringLiteral("OBSBasicStats")});

	if (closeButton)
		connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
	connect(resetButton, &QPushButton::clicked, this, &OBSBasicStats::Reset);

	delete shortcutFilter.data();
	shortcutFilter = CreateShortcutFilter(this);
	installEventFilter(shortcutFilter);

	resize(800, 280);
	setWindowTitle(lookup_text("Basic.Stats"));
	setWindowIcon(QIcon::fromTheme(QStringLiteral("obs"), QIcon(QStringLiteral(":/res/images/obs.png"))));
	setWindowModality(Qt::NonModal);
	// Closing the view destroys it, so nothing may use a pointer to it after close() unless the
	// pointer tracks the object's lifetime.
	setAttribute(Qt::WA_DeleteOnClose, true);

	connect(&timer, &QTimer::timeout, this, &OBSBasicStats::RefreshStats);
	timer.setInterval(k_stats_refresh_ms);
	// A widget under construction is normally not visible yet; showEvent then starts the timer.
	if (isVisible())
		timer.start();
	// Fills the figures without waiting for the first tick. It writes to the labels and to both
	// output rows, so it has to come after they are created.
	RefreshStats();

	connect(&recTimeLeft, &QTimer::timeout, this, &OBSBasicStats::RecordingTimeLeft);
	recTimeLeft.setInterval(k_stats_time_left_ms);

	// Restores what closeEvent saved in the profile as base64 text. An absent or empty entry
	// leaves the default size.
	if (OBSBasic *main = stats_main_window(this); main && main->ProfileConfig()) {
		const char *geometry = config_get_string(main->ProfileConfig(), "Stats", "geometry");
		if (geometry && *geometry) {
			restoreGeometry(QByteArray::fromBase64(QByteArray(geometry)));
			const QRect normal = normalGeometry();
			// The saved position may belong to a monitor that is no longer connected. The view
			// then keeps its size and moves to the middle of the primary screen's available area,
			// where the user can reach it.
			if (!is_rect_on_any_screen(normal)) {
				if (QScreen *screen = QGuiApplication::primaryScreen()) {
					QRect centred(QPoint(), size());
					centred.moveCenter(screen->availableGeometry().center());
					setGeometry(centred);
				}
			}
		}
	}

	obs_frontend_add_event_callback(OBSFrontendEvent, this);
	callbackRegistered = true;
	// A view opened during a recording has missed the RECORDING_STARTED event, so the estimate is
	// started by hand.
	if (output_activity().recording.load())
		StartTimeLeftEstimate();
}

OBSBasicStats::~OBSBasicStats()
{
	// The dock's view keeps its callback until exit; one left behind a
	// destroyed view would be called on freed memory.
	if (callbackRegistered)
		obs_frontend_remove_event_callback(OBSFrontendEvent, this);
	// The QPointer is null if the filter has already been destroyed, and deleting null does
	// nothing.
	delete shortcutFilter.data();
	os_cpu_usage_info_destroy(cpu_info);
}

// Puts the caption in the given column and the value in the next one, which is why the callers use
// columns 0 and 2. The object name is what figureLabel searches for.
QLabel *OBSBasicStats::AddFigure(QGridLayout *grid, int row, int column, const QString &caption, const char *name)
{
	QWidget *owner = grid->parentWidget();
	grid->addWidget(new QLabel(caption, owner), row, column);
	QLabel *value = stats_value_label(owner, name);
	grid->addWidget(value, row, column + 1);
	return value;
}

void OBSBasicStats::AddOutputRow(const QString &caption)
{
	QWidget *owner = outputLayout->parentWidget();
	// Grid row 0 holds the headers, so the row at index 0 of outputLabels sits in grid row 1.
	const int row = int(outputLabels.size()) + 1;
	OutputStatRow labels;
	labels.name = new QLabel(caption, owner);
	labels.status = new QLabel(owner);
	labels.droppedFrames = new QLabel(owner);
	labels.megabytesSent = new QLabel(owner);
	labels.bitrate = new QLabel(owner);
	outputLayout->addWidget(labels.name, row, 0);
	outputLayout->addWidget(labels.status, row, 1);
	outputLayout->addWidget(labels.droppedFrames, row, 2);
	outputLayout->addWidget(labels.megabytesSent, row, 3);
	outputLayout->addWidget(labels.bitrate, row, 4);
	outputLabels.push_back(labels);
}

// Gives null for a row or column outside the table. The columns follow the header order.
QLabel *OBSBasicStats::outputCell(int row, int column) const
{
	if (row < 0 || row >= int(outputLabels.size()))
		return nullptr;
	const OutputStatRow &r = outputLabels[size_t(row)];
	switch (column) {
	case 0:
		return r.name;
	case 1:
		return r.status;
	case 2:
		return r.droppedFrames;
	case 3:
		return r.megabytesSent;
	case 4:
		return r.bitrate;
	default:
		return nullptr;
	}
}

// Looks up the object name given in AddFigure and returns null when no label has it.
QLabel *OBSBasicStats::figureLabel(const char *name) const
{
	return findChild<QLabel *>(QLatin1String(name));
}

// The `data` pointer is the view that registered the callback, so the registration must not
// outlive it.
void OBSBasicStats::OBSFrontendEvent(enum obs_frontend_event event, void *data)
{
	auto *stats = static_cast<OBSBasicStats *>(data);
	switch (event) {
	case OBS_FRONTEND_EVENT_RECORDING_STARTED:
		stats->StartTimeLeftEstimate();
		break;
	case OBS_FRONTEND_EVENT_RECORDING_STOPPED:
		stats->StopTimeLeftEstimate();
		break;
	case OBS_FRONTEND_EVENT_EXIT:
		obs_frontend_remove_event_callback(OBSFrontendEvent, stats);
		// Clearing the flag keeps closeEvent and the destructor from removing the callback a
		// second time.
		stats->callbackRegistered = false;
		break;
	default:
		break;
	}
}

// Takes the counters as they are now, with zero for the encoder figures when there is no video
// output. Afterwards the views count from this moment.
void OBSBasicStats::InitializeValues()
{
	video_t *video = obs_get_video();
	first_encoded = video ? video_output_get_total_frames(video) : 0;
	first_skipped = video ? video_output_get_skipped_frames(video) : 0;
	first_rendered = obs_get_total_frames();
	first_lagged = obs_get_lagged_frames();
}

void OBSBasicStats::RefreshStats()
{
	OBSBasic *main = stats_main_window(this);
	uint32_t fpsNum = 30, fpsDen = 1;
	if (main)
		main->GetConfiguredFPS(fpsNum, fpsDen);
	OBSOutputAutoRelease streamOutput = stats_stream_output();
	OBSOutputAutoRelease recOutput = horizontal_output_set().Get(OutputSlot::Record);
	// Without either output the labels keep their last texts, and baselines marked unset stay so
	// until a later refresh gets past this point.
	if (!streamOutput && !recOutput)
		return;

	const double curFPS = obs_get_active_fps();
	const double targetFPS = fpsDen ? double(fpsNum) / double(fpsDen) : 0.0;
	fps->setText(QString::number(curFPS, 'f', 2));
	// For a target of 60 the theme is an error below 48 and a warning below 57.
	set_theme_id(fps, curFPS < targetFPS * 0.8    ? QStringLiteral("error")
			  : curFPS < targetFPS * 0.95 ? QStringLiteral("warning")
						      : QString());

	cpuUsage->setText(stats_text::cpu_usage(cpu_info ? os_cpu_usage_info_query(cpu_info) : 0.0));

	const std::string path = main ? main->GetRecordingPath() : std::string();
	// The free space is kept in num_bytes because RecordingTimeLeft uses it later. Without a path
	// it is 0, shown as "0.0 MB" with the error theme.
	num_bytes = path.empty() ? 0 : os_get_free_disk_space(path.c_str());
	const StatsFigure disk = stats_text::disk_space(num_bytes);
	hddSpace->setText(disk.text);
	set_theme_id(hddSpace, disk.theme);

	memUsage->setText(QString::number(double(os_get_proc_resident_size()) / double(1 << 20), 'f', 1) +
			  QStringLiteral(" MB"));

	const double renderMs = double(obs_get_average_frame_time_ns()) / 1000000.0;
	renderTime->setText(QString::number(renderMs, 'f', 1) + QStringLiteral(" ms"));
	// The time one frame may take. At 60/1 it is about 16.7 ms: a longer average render time is an
	// error, and one above 12.5 ms a warning.
	const double frameMs = fpsNum ? double(fpsDen) * 1000.0 / double(fpsNum) : 0.0;
	set_theme_id(renderTime, frameMs < renderMs          ? QStringLiteral("error")
				 : frameMs * 0.75 < renderMs ? QStringLiteral("warning")
							     : QString());

	video_t *video = obs_get_video();
	const uint32_t totalEncoded = video ? video_output_get_total_frames(video) : 0;
	const uint32_t totalSkipped = video ? video_output_get_skipped_frames(video) : 0;
	// True after a reset, when the bases hold the unset marker, and when the counters have
	// restarted. Both bases move together so that lost and total cover the same span, and the
	// unsigned subtractions below cannot wrap.
	if (totalEncoded < first_encoded || totalSkipped < first_skipped) {
		first_encoded = totalEncoded;
		first_skipped = totalSkipped;
	}
	const StatsFigure skipped = stats_text::frame_lag(totalSkipped - first_skipped, totalEncoded - first_encoded);
	skippedFrames->setText(skipped.text);
	set_theme_id(skippedFrames, skipped.theme);

	const uint32_t totalRendered = obs_get_total_frames();
	const uint32_t totalLagged = obs_get_lagged_frames();
	if (totalRendered < first_rendered || totalLagged < first_lagged) {
		first_rendered = totalRendered;
		first_lagged = totalLagged;
	}
	const StatsFigure missed = stats_text::frame_lag(totalLagged - first_lagged, totalRendered - first_rendered);
	missedFrames->setText(missed.text);
	set_theme_id(missedFrames, missed.theme);

	outputLabels[0].Refresh(streamOutput, false);
	outputLabels[1].Refresh(recOutput, true);
	// Samples are collected only while the recording output is active, after Refresh has computed
	// this reading's rate. Idle zeros would lower the average and make the estimate too long.
	if (recOutput && obs_output_active(recOutput))
		bitrates.push_back(outputLabels[1].kbps);
}

void OBSBasicStats::OutputStatRow::Follow(obs_output_t *output)
{
	if (output == followed)
		return;
	// Only a change from one output to another counts as a switch. Coming from or going to null
	// just records the pointer and leaves the bases as they are.
	const bool switched = followed && output;
	followed = output;
	if (!switched)
		return;
	// Another output than the last reading's (the vertical stream once the
	// horizontal one ended): its counters are its own, from now on.
	lastBytes = obs_output_get_total_bytes(output);
	// Refresh runs right after this, so almost no time has passed and its lower limit on the
	// interval makes the first rate of the new output zero.
	lastBytesTime = os_gettime_ns();
	first_total = 0;
	first_dropped = 0;
}

void OBSBasicStats::OutputStatRow::Refresh(obs_output_t *output, bool rec)
{
	Follow(output);
	uint64_t totalBytes = output ? obs_output_get_total_bytes(output) : 0;
	const uint64_t curTime = os_gettime_ns();
	// A counter below the last reading means that the output started over. This reading is then
	// treated as zero bytes, and the next one measures from zero; otherwise the unsigned
	// difference would wrap to a huge rate.
	if (totalBytes < lastBytes)
		totalBytes = 0;
	if (totalBytes == 0)
		lastBytes = 0;

	const double seconds = double(curTime - lastBytesTime) / 1000000000.0;
	// Intervals under 10 ms give a rate of zero, since dividing by them would turn a few bytes
	// into a spike; Reset can cause one just after a tick. Normally 1,500,000 bytes in 2 seconds
	// are 12,000,000 bits, so 6000 kb/s.
	kbps = seconds < 0.01 ? 0.0 : double(totalBytes - lastBytes) * 8.0 / seconds / 1000.0;

	QString statusText = lookup_text("Basic.Stats.Status.Inactive");
	QString theme;
	if (output && obs_output_active(output)) {
		if (rec) {
			statusText = lookup_text("Basic.Stats.Status.Recording");
		} else if (obs_output_reconnecting(output)) {
			statusText = lookup_text("Basic.Stats.Status.Reconnecting");
			theme = QStringLiteral("error");
		} else {
			statusText = lookup_text("Basic.Stats.Status.Live");
			theme = QStringLiteral("good");
		}
	}
	status->setText(statusText);
	set_theme_id(status, theme);

	megabytesSent->setText(stats_text::megabytes_sent(totalBytes));
	bitrate->setText(stats_text::bitrate(kbps));

	// Dropped frames are tracked for the stream row only; the recording row's cell stays empty.
	if (!rec) {
		int total = output ? obs_output_get_total_frames(output) : 0;
		int dropped = output ? obs_output_get_frames_dropped(output) : 0;
		// After a Rebase at 1000 frames with 10 dropped, a reading of 3000 and 30 shows "20 / 2000
		// (1.0%)". If the output restarts and reports 50, that is below the base, so the bases
		// return to zero and the raw counters are shown.
		if (total < first_total || dropped < first_dropped) {
			first_total = 0;
			first_dropped = 0;
		}
		total -= first_total;
		dropped -= first_dropped;
		const double percent = total ? double(dropped) / double(total) * 100.0 : 0.0;
		droppedFrames->setText(stats_lag_text(dropped, total, percent));
		set_theme_id(droppedFrames, stats_lag_theme(percent));
	}

	// Stored last, because the rate above needs the previous reading.
	lastBytes = totalBytes;
	lastBytesTime = curTime;
}

// Makes the output's current frame counters the zero point of the row. Without an output the old
// bases stay.
void OBSBasicStats::OutputStatRow::Rebase(obs_output_t *output)
{
	if (!output)
		return;
	// Has to precede the two assignments: on a switch Follow zeroes the bases, and if that
	// happened in the next Refresh it would discard the ones set here.
	Follow(output);
	first_total = obs_output_get_total_frames(output);
	first_dropped = obs_output_get_frames_dropped(output);
}

void OBSBasicStats::Reset()
{
	// Restarts the interval, so the next tick comes a full period after this reset.
	timer.start();
	first_encoded = k_stats_unset;
	first_skipped = k_stats_unset;
	first_rendered = k_stats_unset;
	first_lagged = k_stats_unset;
	OBSOutputAutoRelease streamOutput = stats_stream_output();
	OBSOutputAutoRelease recOutput = horizontal_output_set().Get(OutputSlot::Record);
	outputLabels[0].Rebase(streamOutput);
	outputLabels[1].Rebase(recOutput);
	// Picks up the unset markers and shows the new zero point at once, provided there is an output
	// to report on.
	RefreshStats();
}

void OBSBasicStats::RecordingTimeLeft()
{
	// No samples arrive while the view is hidden or nothing is recorded; the previous estimate
	// then stays on screen.
	if (bitrates.empty())
		return;
	const double average = std::accumulate(bitrates.begin(), bitrates.end(), 0.0) / double(bitrates.size());
	// A zero rate would divide by zero in time_left. The samples are kept and join the next
	// average.
	if (average == 0.0)
		return;
	// Each estimate uses only the samples since the previous one, so it follows changes in the bit
	// rate.
	bitrates.clear();
	recordTimeLeft->setText(stats_text::time_left(num_bytes, average));
	recordTimeLeft->setMinimumWidth(recordTimeLeft->width());
}

// Starting again while an estimate runs first drops its samples. The placeholder text stays until
// the timer fires for the first time with usable samples, 30 seconds later at the earliest.
void OBSBasicStats::StartTimeLeftEstimate()
{
	if (recTimeLeft.isActive())
		StopTimeLeftEstimate();
	recordTimeLeft->setText(lookup_text("Calculating"));
	recTimeLeft.start();
}

void OBSBasicStats::StopTimeLeftEstimate()
{
	if (!recTimeLeft.isActive())
		return;
	// Samples from this recording must not enter the average of the next one.
	bitrates.clear();
	recTimeLeft.stop();
	recordTimeLeft->setText(QString());
}

void OBSBasicStats::closeEvent(QCloseEvent *event)
{
	OBSBasic *main = stats_main_window(this);
	if (isVisible() && main && main->ProfileConfig()) {
		config_set_string(main->ProfileConfig(), "Stats", "geometry", saveGeometry().toBase64().constData());
		// Writes through a temporary file with the "tmp" extension, so an interrupted save does
		// not leave a half-written profile.
		config_save_safe(main->ProfileConfig(), "tmp", nullptr);
	}
	// The object is deleted after closing. Removing the callback here means no event reaches the
	// view in between, and the cleared flag tells the destructor that it is done.
	if (callbackRegistered) {
		obs_frontend_remove_event_callback(OBSFrontendEvent, this);
		callbackRegistered = false;
	}
	QFrame::closeEvent(event);
}

void OBSBasicStats::showEvent(QShowEvent *event)
{
	timer.start(k_stats_refresh_ms);
	QFrame::showEvent(event);
}

// Stops only the refresh. The 30-second timer runs on and finds no new samples until the view is
// shown again.
void OBSBasicStats::hideEvent(QHideEvent *event)
{
	timer.stop();
	QFrame::hideEvent(event);
}
