#include "VTOAddingFrame.h"

#include "ui_VTOAddingFrame.h"

#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOSvg.h>

#include <QCoreApplication>
#include <QEvent>

namespace {
constexpr int k_frame_count = 8;
const QSize k_frame_size(24, 24);
} // namespace

VTOAddingFrame::VTOAddingFrame(QWidget *parent) : QFrame(parent), ui(std::make_unique<Ui::VTOAddingFrame>())
{
	ui->setupUi(this);
	vto_add_css(this, {QStringLiteral("VTOAddingFrame")});
	// A child, so that the frame's owner and tests can find it.
	m_timer.setParent(this);
	m_timer.setObjectName(QStringLiteral("frameTimer"));
	connect(&m_timer, &QTimer::timeout, this, &VTOAddingFrame::nextFrame);
	if (auto *app = QCoreApplication::instance())
		connect(app, &QCoreApplication::aboutToQuit, this, &VTOAddingFrame::stopTimer);
}

VTOAddingFrame::~VTOAddingFrame() = default;

void VTOAddingFrame::setContent(const QString &text)
{
	m_content = text;
	m_contentSet = true;
	ui->TextLabel->setText(text);
	ui->TextLabel->setVisible(!text.isEmpty());
}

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
	if (event->type() != QEvent::LanguageChange)
		return;
	const QPixmap shown = ui->PixLabel->pixmap();
	ui->retranslateUi(this);
	// The form's texts only stand in until the owner sets its own.
	if (m_contentSet)
		ui->TextLabel->setText(m_content);
	if (!shown.isNull())
		ui->PixLabel->setPixmap(shown);
}

void VTOAddingFrame::nextFrame()
{
	m_index = m_index % k_frame_count + 1;
	ui->PixLabel->setPixmap(vto_shared_paint_svg(m_pattern.arg(m_index), k_frame_size));
}
