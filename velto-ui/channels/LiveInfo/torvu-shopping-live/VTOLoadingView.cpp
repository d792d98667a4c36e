/*
 * Draws an eight-frame spinner over a target widget and follows its size. The static makers create
 * the view as a child of the target, store its settings and then attach it as an event filter.
 * From then on each resize of the target goes through updateViewGeometry, where a geometry
 * provider may put another rectangle in place of the full area. A timer moves the frame on and
 * asks for a repaint.
 */
#include "VTOLoadingView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimerEvent>

namespace {
const QString k_default_frames = QStringLiteral(":resource/images/loading/loading-%1.svg");
constexpr int k_spinner_size = 24;
} // namespace

VTOLoadingView::VTOLoadingView(QWidget *parent, const QString &framePathTemplate) : QFrame(parent)
{
	const QString pattern = framePathTemplate.isEmpty() ? k_default_frames : framePathTemplate;
	for (int i = 0; i < 8; ++i)
		m_frames[i] = std::make_unique<QSvgRenderer>(pattern.arg(i + 1));
	// One frame per 100 ms, so the eight frames take about 0.8 s a round.
	m_timerId = startTimer(100, Qt::CoarseTimer);
	setFocusPolicy(Qt::NoFocus);
}

VTOLoadingView::~VTOLoadingView()
{
	setTargetWidget(nullptr);
	if (m_timerId >= 0)
		killTimer(m_timerId);
	m_timerId = -1;
}

void VTOLoadingView::setTargetWidget(QWidget *target)
{
	if (m_target == target)
		return;
	// Without this the former target would go on resizing the view.
	if (m_target)
		m_target->removeEventFilter(this);
	m_target = target;
	if (!target)
		return;
	target->installEventFilter(this);
	updateViewGeometry(QRect(QPoint(0, 0), target->size()));
}

void VTOLoadingView::updateViewGeometry(const QRect &rect)
{
	QRect area = rect;
	if (m_geometryProvider) {
		QRect given;
		// The provider's rectangle counts only when it returns true; otherwise the full target
		// area stays in use.
		if (m_geometryProvider(given, this))
			area = given;
	}
	// The view never gets smaller than its spinner. With m_top at -1 the least height is 24, the
	// spinner itself; with m_top at 100 it is 125, enough for a spinner from 100 to 123.
	const QSize size(std::max(k_spinner_size, area.width()), std::max(m_top + 25, area.height()));
	setGeometry(QRect(area.topLeft(), size));
}

void VTOLoadingView::updateViewGeometry()
{
	if (m_target)
		updateViewGeometry(QRect(QPoint(0, 0), m_target->size()));
}

QRect VTOLoadingView::spinnerRect() const
{
	QRect spinner(0, 0, k_spinner_size, k_spinner_size);
	spinner.moveCenter(rect().center());
	// A negative top means centred both ways; otherwise only the horizontal centring is kept.
	if (m_top >= 0)
		spinner.moveTop(m_top);
	return spinner;
}

bool VTOLoadingView::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == m_target && event->type() == QEvent::Resize)
		updateViewGeometry(QRect(QPoint(0, 0), static_cast<QResizeEvent *>(event)->size()));
	return QFrame::eventFilter(watched, event);
}

void VTOLoadingView::timerEvent(QTimerEvent *event)
{
	if (event->timerId() != m_timerId) {
		QFrame::timerEvent(event);
		return;
	}
	m_frameIndex = (m_frameIndex + 1) % 8;
	update();
}

void VTOLoadingView::paintEvent(QPaintEvent *)
{
	QPainter painter(this);
	drawFrame(&painter);
	painter.setRenderHint(QPainter::Antialiasing);
	painter.setRenderHint(QPainter::SmoothPixmapTransform);
	painter.fillRect(rect(), m_background.value_or(QColor(Qt::transparent)));
	m_frames[m_frameIndex]->render(&painter, spinnerRect());
}

VTOLoadingView *VTOLoadingView::newLoadingView(QWidget *target, int top, const GeometryProvider &provider,
					       const QString &framePathTemplate,
					       const std::optional<QColor> &background)
{
	auto *view = new VTOLoadingView(target, framePathTemplate);
	// The settings come before setTargetWidget, which already computes the geometry from m_top and
	// the provider.
	view->m_top = top;
	view->m_background = background;
	view->m_geometryProvider = provider;
	view->raise();
	view->setTargetWidget(target);
	view->show();
	return view;
}

VTOLoadingView *VTOLoadingView::newLoadingView(VTOLoadingView *&view, QWidget *target, int top,
					       const GeometryProvider &provider)
{
	// Drops the view the pointer still holds, so an owner never has two spinners running.
	deleteLoadingView(view);
	view = newLoadingView(target, top, provider, QString());
	return view;
}

VTOLoadingView *VTOLoadingView::newLoadingView(VTOLoadingView *&view, QWidget *target, const GeometryProvider &provider)
{
	return newLoadingView(view, target, -1, provider);
}

VTOLoadingView *VTOLoadingView::newLoadingView(VTOLoadingView *&view, bool show, QWidget *target, int top,
					       const GeometryProvider &provider)
{
	if (!show)
		return nullptr;
	return newLoadingView(view, target, top, provider);
}

void VTOLoadingView::deleteLoadingView(VTOLoadingView *&view)
{
	if (!view)
		return;
	VTOLoadingView *old = view;
	// The owner's pointer is cleared first, so nothing run by the hide or delete can reach the
	// dying view through it.
	view = nullptr;
	old->hide();
	delete old;
}
