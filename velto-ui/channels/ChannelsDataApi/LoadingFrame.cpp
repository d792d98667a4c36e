#include "LoadingFrame.h"

#include "ui_LoadingFrame.h"

#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QPainter>

LoadingFrame::LoadingFrame(QWidget *parent) : QFrame(parent), ui(std::make_unique<Ui::LoadingFrame>())
{
	ui->setupUi(this);
	vto_add_css(this, {QStringLiteral("LoadingFrame")});
	m_timer.setParent(this);
	m_timer.setObjectName(QStringLiteral("turnTimer"));
	connect(&m_timer, &QTimer::timeout, this, &LoadingFrame::next);
	setAttribute(Qt::WA_TranslucentBackground);
	setAutoFillBackground(true);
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
	QImage image;
	if (!image.load(file)) {
		qDebug() << " load error " << file;
		return;
	}
	m_image = image;
}

void LoadingFrame::setTick(int mssecond)
{
	m_tick = mssecond;
}

void LoadingFrame::next()
{
	if (m_image.isNull())
		return;
	m_angle = (m_angle + 60) % 360;
	const QRect area = m_image.rect();
	const QPoint centre = area.center();
	QPixmap pixmap(m_image.size());
	pixmap.fill(Qt::transparent);
	{
		QPainter painter(&pixmap);
		painter.translate(centre);
		painter.rotate(m_angle);
		painter.translate(-(centre.x() + 1), -(centre.y() + 1));
		painter.drawImage(area, m_image);
	}
	ui->LoadingIconLabel->setPixmap(pixmap);
	// A busy GUI thread between ticks would otherwise leave the frame unpainted.
	QCoreApplication::processEvents();
}

void LoadingFrame::start()
{
	m_timer.start(m_tick);
}

void LoadingFrame::setTitleVisible(bool isVisible)
{
	ui->TipLabel->setVisible(isVisible);
}

void LoadingFrame::paintEvent(QPaintEvent *)
{
	QPainter painter(this);
	painter.setPen(Qt::NoPen);
	painter.setBrush(QColor(10, 10, 10, 150));
	painter.drawRoundedRect(rect(), 2, 2);
}

void LoadingFrame::changeEvent(QEvent *event)
{
	QFrame::changeEvent(event);
	if (event->type() != QEvent::LanguageChange)
		return;
	const QPixmap shown = ui->LoadingIconLabel->pixmap();
	ui->retranslateUi(this);
	// The turning picture stays; only the texts are the form's.
	if (!shown.isNull())
		ui->LoadingIconLabel->setPixmap(shown);
}
