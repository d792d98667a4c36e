#include "VTOAddingFrame.h"

// TODO(VTOAddingFrame): the form, the frames and the text.
VTOAddingFrame::VTOAddingFrame(QWidget *parent) : QFrame(parent)
{
	connect(&m_timer, &QTimer::timeout, this, &VTOAddingFrame::nextFrame);
}

VTOAddingFrame::~VTOAddingFrame() = default;

void VTOAddingFrame::setContent(const QString &) {}

void VTOAddingFrame::setSourceIconPath(const QString &pattern)
{
	m_pattern = pattern;
	nextFrame();
}

void VTOAddingFrame::startTimer(int ms)
{
	m_timer.start(ms);
}

void VTOAddingFrame::stopTimer()
{
	m_timer.stop();
}

void VTOAddingFrame::changeEvent(QEvent *event)
{
	QFrame::changeEvent(event);
}

void VTOAddingFrame::nextFrame()
{
	m_index = m_index % 8 + 1;
}
