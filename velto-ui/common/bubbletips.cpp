#include "bubbletips.h"
#include "ui_bubbletips.h"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOSvg.h>

#include <QApplication>
#include <QDockWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QTextDocument>

namespace {

constexpr int k_bubble_width = 376;
constexpr int k_bubble_text_width = 330;
constexpr int k_bubble_arrow_room = 10;
constexpr int k_bubble_arrow_width = 16;
constexpr int k_bubble_arrow_height = 9;

} // namespace

bubbletips::bubbletips(QWidget *target_, const QString &text, int arrowX_, int timeoutMs)
	: QFrame(target_), ui(new Ui::bubbletips), target(target_), timeout(timeoutMs), arrowX(arrowX_)
{
	ui->setupUi(this);
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("bubbletips"));
	watchAncestors();
	vto_add_css(this, {QStringLiteral("VTOBubbleTips")});
	setAttribute(Qt::WA_TranslucentBackground);
	setAttribute(Qt::WA_DeleteOnClose);
	setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
	connect(ui->label, &QLabel::linkActivated, this, &bubbletips::onLinkActivated);
	ui->label->setText(text);
	ui->label->setOpenExternalLinks(false);
	ui->label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
	// The label has its font only once its style sheet is applied.
	vto_async_call(this, [this] { updateSize(); });
	arrow = vto_shared_paint_svg(
		QStringLiteral(":/resource/images/audio-mixer/audio-control/icon-arrow_tooltip.svg"), QSize(64, 36));
}

bubbletips::~bubbletips()
{
	closeTimer.stop();
	delete ui;
}

QString bubbletips::text() const
{
	return ui->label->text();
}

void bubbletips::watchAncestors()
{
	if (!target)
		return;
	QWidget *window = target->window();
	window->installEventFilter(this);
	if (auto *dock = qobject_cast<QDockWidget *>(window))
		connect(dock, &QDockWidget::topLevelChanged, this, &bubbletips::onTopLevelChanged,
			Qt::UniqueConnection);
	for (QWidget *widget = parentWidget(); widget && widget != window; widget = widget->parentWidget()) {
		if (auto *dock = qobject_cast<QDockWidget *>(widget))
			connect(dock, &QDockWidget::topLevelChanged, this, &bubbletips::onTopLevelChanged,
				Qt::UniqueConnection);
		widget->installEventFilter(this);
		watched.insert(widget);
	}
	watched.insert(window);
}

void bubbletips::updateSize()
{
	QTextDocument document;
	document.setDefaultFont(ui->label->font());
	document.setTextWidth(k_bubble_text_width);
	document.setHtml(ui->label->text());
	const int height = int(document.size().height() + 14 + 10);
	ui->bubbleBg->setFixedSize(k_bubble_width, height);
	setFixedSize(k_bubble_width, ui->bubbleBg->height() + k_bubble_arrow_room);
	// Without a compositor the translucent room around the arrow shows black
	// over what the tip points at (a dock's title): the window is only the
	// bubble and its arrow.
	QRegion shape(0, 0, k_bubble_width, ui->bubbleBg->height());
	const int arrowTop = ui->bubbleBg->height();
	shape += QRegion(QPolygon({QPoint(arrowX, arrowTop), QPoint(arrowX + k_bubble_arrow_width, arrowTop),
				   QPoint(arrowX + k_bubble_arrow_width / 2, arrowTop + k_bubble_arrow_height)}));
	setMask(shape);
	// The bottom edge is what points at the target.
	placeAtOffset();
}

void bubbletips::moveTo(const QPoint &offset_)
{
	if (!target)
		return;
	offset = offset_;
	const QPoint global = target->mapToGlobal(offset);
	vto_async_call(this, [this, global] {
		placeAt(global);
		wanted = true;
		// Any window shown, moved or hidden may cover or uncover it.
		if (qApp)
			qApp->installEventFilter(this);
		showUnlessCovered();
	});
}

bool bubbletips::coveredByAnotherWindow() const
{
	const QRect mine = frameGeometry();
	for (QWidget *window : QApplication::topLevelWidgets()) {
		if (window == this || qobject_cast<bubbletips *>(window) || !window->isVisible() ||
		    window->isMinimized() || window->windowType() == Qt::ToolTip)
			continue;
		// The window it points into, the windows around that one, and that
		// window's own floating docks (its panels, as when docked).
		if (target && (window == target->window() || window->isAncestorOf(target)))
			continue;
		if (QWidget *owner = window->parentWidget();
		    target && owner && qobject_cast<QDockWidget *>(window) && owner->window() == target->window())
			continue;
		if (window->frameGeometry().intersects(mine))
			return true;
	}
	return false;
}

void bubbletips::showUnlessCovered()
{
	if (!wanted || !target)
		return;
	// A window in front of the target's window (the launch window over the
	// main window) stays in front of the tip too: without a window manager
	// the tip, raised last, would stand above it.
	if (coveredByAnotherWindow()) {
		if (isVisible())
			hide();
		return;
	}
	if (isVisible())
		return;
	show();
	if (timeout != -1 && !closeTimer.isActive() && !timerStarted) {
		timerStarted = true;
		closeTimer.start(timeout, this);
	}
}

void bubbletips::setCloseTrigger(QObject *object)
{
	closeTrigger = object;
	if (!object)
		return;
	object->installEventFilter(this);
	// A press on a child of a widget (a mixer strip's slider) is the widget
	// being used as well, yet it never reaches the widget's own filter.
	if (object->isWidgetType() && qApp)
		qApp->installEventFilter(this);
}

bool bubbletips::pressedOnTrigger(QObject *object) const
{
	if (!closeTrigger || !object)
		return false;
	if (object == closeTrigger)
		return true;
	auto *trigger = qobject_cast<QWidget *>(closeTrigger.data());
	auto *widget = qobject_cast<QWidget *>(object);
	if (!trigger || !widget || widget == this || isAncestorOf(widget))
		return false;
	for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget())
		if (parent == trigger)
			return true;
	return false;
}

void bubbletips::placeAt(const QPoint &global)
{
	if (global.isNull())
		return;
	move(global.x(), global.y() - height());
	update();
	raise();
}

void bubbletips::placeAtOffset()
{
	if (target)
		placeAt(target->mapToGlobal(offset));
	if (wanted)
		vto_async_call(this, [this] { showUnlessCovered(); });
}

void bubbletips::onLinkActivated(const QString &link)
{
	closeTimer.stop();
	close();
	emit clickTextLink(link);
}

void bubbletips::on_bubbleCloseButton_clicked()
{
	closeTimer.stop();
	close();
}

void bubbletips::onTopLevelChanged(bool)
{
	close();
}

bool bubbletips::eventFilter(QObject *object, QEvent *event)
{
	if (!target || !object || !event)
		return QFrame::eventFilter(object, event);
	if (event->type() == QEvent::MouseButtonPress &&
	    static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && pressedOnTrigger(object)) {
		close();
		return QFrame::eventFilter(object, event);
	}
	if (wanted && object != this && object->isWidgetType() && static_cast<QWidget *>(object)->isWindow()) {
		switch (event->type()) {
		case QEvent::Show:
		case QEvent::Hide:
		case QEvent::Move:
		case QEvent::Resize:
		case QEvent::WindowStateChange:
			// After the event: a window being hidden is still visible now.
			vto_async_call(this, [this] { showUnlessCovered(); });
			break;
		default:
			break;
		}
	}
	if (object != target && !watched.contains(object))
		return QFrame::eventFilter(object, event);
	if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
		placeAtOffset();
	return QFrame::eventFilter(object, event);
}

void bubbletips::paintEvent(QPaintEvent *event)
{
	QFrame::paintEvent(event);
	if (arrow.isNull())
		return;
	QPainter painter(this);
	painter.setPen(Qt::NoPen);
	painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
	painter.drawPixmap(QRect(arrowX, height() - k_bubble_arrow_room, k_bubble_arrow_width, k_bubble_arrow_height),
			   arrow);
}

void bubbletips::showEvent(QShowEvent *event)
{
	placeAtOffset();
	QFrame::showEvent(event);
}

void bubbletips::timerEvent(QTimerEvent *event)
{
	if (event->timerId() != closeTimer.timerId())
		return QFrame::timerEvent(event);
	closeTimer.stop();
	close();
}

bubbletips *showBubbleTips(QWidget *target, const QPoint &offset, const QString &text, int arrowX, int timeoutMs)
{
	if (!target || target->visibleRegion().isEmpty())
		return nullptr;
	QPointer<bubbletips> tip = new bubbletips(target, text, arrowX, timeoutMs);
	tip->moveTo(offset);
	return tip.data();
}
