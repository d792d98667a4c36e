#include "VTOBasicStatusPanel.h"

#include "locale.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include <obs.h>

#include <atomic>

namespace {
constexpr int k_width = 640;
constexpr int k_height = 160;

std::atomic<uint32_t> g_total_baseline{0};
std::atomic<uint32_t> g_lagged_baseline{0};
} // namespace

void snapshot_frame_counters()
{
	if (!obs_initialized())
		return;
	g_total_baseline = obs_get_total_frames();
	g_lagged_baseline = obs_get_lagged_frames();
}

VTOFrameCounters frame_counter_baseline()
{
	return {g_total_baseline.load(), g_lagged_baseline.load()};
}

VTOBasicStatusPanel::VTOBasicStatusPanel(QWidget *parent) : QFrame(parent)
{
	setObjectName(QStringLiteral("VTOBasicStatusPanel"));
	// A window of its own over the frame, which places it after every move.
	setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
	setFrameShape(QFrame::StyledPanel);
	auto *layout = new QVBoxLayout(this);
	title = new QLabel(lookup_text("Basic.Stats"), this);
	layout->addWidget(title);
	layout->addStretch(1);
	hide();
}

QSize VTOBasicStatusPanel::sizeHint() const
{
	return {k_width, k_height};
}
