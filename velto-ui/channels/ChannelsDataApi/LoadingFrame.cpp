#include "LoadingFrame.h"

// TODO(LoadingFrame): the form, the turning picture and its box.
LoadingFrame::LoadingFrame(QWidget *parent) : QFrame(parent)
{
	connect(&m_timer, &QTimer::timeout, this, &LoadingFrame::next);
}

LoadingFrame::~LoadingFrame()
{
	m_timer.stop();
}

void LoadingFrame::startLoading(const QString &file, int mssecond)
{
	setImage(file);
	setTick(mssecond);
	start();
	next();
}

void LoadingFrame::setImage(QString file)
{
	QImage image(file);
	if (!image.isNull())
		m_image = image;
}

void LoadingFrame::setTick(int mssecond)
{
	m_tick = mssecond;
}

void LoadingFrame::next() {}

void LoadingFrame::start()
{
	m_timer.start(m_tick);
}

void LoadingFrame::setTitleVisible(bool) {}

void LoadingFrame::paintEvent(QPaintEvent *event)
{
	QFrame::paintEvent(event);
}

void LoadingFrame::changeEvent(QEvent *event)
{
	QFrame::changeEvent(event);
}
