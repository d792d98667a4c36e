/*
 * Shows a bubble whose triangle points at an align widget, and keeps it there by filtering the
 * events of that widget and of other listened objects. The target's place inside the reference
 * widget picks a direction code, which decides the grid layout, the triangle's angle and the point
 * the bubble is anchored to. showTip does all of this at once; later changes of direction go
 * through needToUpdate, which queues updateUI. Resizes, shows and mouse moves of listened objects
 * place the bubble again, while hiding or closing one hides or closes the bubble.
 */
#include "VTOGuideTipsFrame.h"
#include "GuideRegisterManager.h"
#include "x11-compositing.hpp"

#include "main/VTOBasic.h"

#include <libwidgetkit/VTOStyle.h>

#include <QBitmap>
#include <QDockWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>

#include <cmath>

namespace {

constexpr int k_guide_tip_text_width = 221;

// Halves rounded with an exact half going away from zero (101 -> 51).
int guide_tip_round_half(int value)
{
	return static_cast<int>(std::lround(value / 2.0));
}

} // namespace

VTOGuideTipsFrame::VTOGuideTipsFrame(QWidget *parent) : QFrame(parent)
{
	setObjectName(QStringLiteral("VTOGuideTipsFrame"));
	setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
	setAttribute(Qt::WA_TranslucentBackground);
	// close() also destroys the tip, so whoever holds a pointer to it must expect it to vanish.
	setAttribute(Qt::WA_DeleteOnClose);
	resize(425, 58);
	QFont base = font();
	base.setPointSize(14);
	setFont(base);

	gridLayout = new QGridLayout(this);
	gridLayout->setObjectName(QStringLiteral("gridLayout"));
	gridLayout->setSpacing(0);
	gridLayout->setContentsMargins(0, 0, 0, 0);

	triangleFrame = new QFrame(this);
	triangleFrame->setObjectName(QStringLiteral("TrianleFrame"));
	triangleFrame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	triangleFrame->setFrameShape(QFrame::NoFrame);
	triaLayout = new QHBoxLayout(triangleFrame);
	triaLayout->setObjectName(QStringLiteral("TriaLayout"));
	triaLayout->setSpacing(0);
	triaLayout->setContentsMargins(0, 0, 0, 0);
	triaLayout->setSizeConstraint(QLayout::SetMaximumSize);
	triangleLabel = new QLabel(triangleFrame);
	triangleLabel->setObjectName(QStringLiteral("TriangleLabel"));
	triangleLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	triangleLabel->setFrameShape(QFrame::NoFrame);
	triangleLabel->setScaledContents(true);
	triangleLabel->setAlignment(Qt::AlignCenter);
	triaLayout->addWidget(triangleLabel);

	contentFrame = new QFrame(this);
	contentFrame->setObjectName(QStringLiteral("contentFrame"));
	contentFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
	contentFrame->setFrameShape(QFrame::NoFrame);
	contentFrame->setFrameShadow(QFrame::Raised);
	auto *contentLayout = new QHBoxLayout(contentFrame);
	contentLayout->setObjectName(QStringLiteral("horizontalLayout"));
	contentLayout->setSpacing(0);
	contentLayout->setContentsMargins(0, 0, 0, 0);
	icon = new QLabel(contentFrame);
	icon->setObjectName(QStringLiteral("Icon"));
	icon->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
	textLabel = new QLabel(contentFrame);
	textLabel->setObjectName(QStringLiteral("TextLabel"));
	textLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
	textLabel->setTextFormat(Qt::RichText);
	textLabel->setWordWrap(true);
	contentLayout->addWidget(icon, 0, Qt::AlignTop);
	contentLayout->addWidget(textLabel, 0, Qt::AlignTop);

	gridLayout->addWidget(contentFrame, 0, 0);
	gridLayout->addWidget(triangleFrame, 1, 0, Qt::AlignLeft);

	// The tip filters its own events too; eventFilter handles them in a separate branch.
	installEventFilter(this);
	vto_add_css(this, {QStringLiteral("VTOGuideTipsframe")});
	// Queued, so a direction change inside an event filter returns before the layout is rebuilt.
	connect(this, &VTOGuideTipsFrame::needToUpdate, this, &VTOGuideTipsFrame::updateUI, Qt::QueuedConnection);
}

VTOGuideTipsFrame::~VTOGuideTipsFrame() = default;

// Null and repeated objects are ignored, so each is filtered and connected once. For a dock, the
// current floating state is taken over at once; with several docks the last one added decides it.
void VTOGuideTipsFrame::addListenedObject(QObject *object)
{
	if (!object || listenedObjects.contains(object))
		return;
	listenedObjects.append(object);
	object->installEventFilter(this);
	if (auto *dock = qobject_cast<QDockWidget *>(object)) {
		isFloat = dock->isFloating();
		connect(dock, &QDockWidget::topLevelChanged, this, &VTOGuideTipsFrame::onDockStateChanged,
			Qt::QueuedConnection);
	}
}

// The parent is listened to as well, so that the tip follows its resizing, showing and hiding. It
// may be null, which addListenedObject accepts.
void VTOGuideTipsFrame::setAlignWidget(QWidget *widget)
{
	alignWidget = widget;
	if (!widget)
		return;
	addListenedObject(widget);
	addListenedObject(widget->parentWidget());
}

void VTOGuideTipsFrame::setReferenceWidget(QWidget *widget)
{
	referenceWidget = widget;
	if (!widget)
		return;
	addListenedObject(widget);
	addListenedObject(widget->parentWidget());
}

void VTOGuideTipsFrame::addListenedWidgets(const QList<QPointer<QWidget>> &widgets)
{
	for (const QPointer<QWidget> &widget : widgets)
		if (widget)
			addListenedObject(widget.data());
}

// The label gets the text wrapped in a paragraph with 20 px lines, while the bare text is kept for
// measuring in adjustTipSize.
void VTOGuideTipsFrame::setText(const QString &value)
{
	text = value;
	textLabel->setText(QStringLiteral("<p style=\"line-height:20px;\">%1</p>").arg(value));
}

void VTOGuideTipsFrame::onDockStateChanged(bool floating)
{
	if (watchType == DockType)
		close();
	else
		isFloat = floating;
}

// Shows first, so that the geometry read afterwards belongs to a visible window. The direct
// updateUI lays the tip out now, even when a changed direction has queued another run. Without a
// visible align widget the tip is hidden again.
void VTOGuideTipsFrame::showTip()
{
	show();
	updateDirection();
	updateUI();
	if (!alignWidget || !alignWidget->isVisible())
		hide();
}

// The order matters: the layout sets the triangle's size and cell, placing and drawing read them,
// and the mask needs the finished picture. The grid may move the triangle only on a later pass of
// the event loop, so the timer places the tip once more.
void VTOGuideTipsFrame::updateUI()
{
	updateLayout();
	placeTip();
	drawTriangle();
	maskClearPixels();
	startPlaceTimer();
}

// The bubble is a see-through window: its corners and the strip beside its
// triangle are clear. Without a compositing manager the X server shows clear
// pixels black, so there the window keeps only the pixels it paints.
void VTOGuideTipsFrame::maskClearPixels()
{
	if (vto_desktop_composites()) {
		clearMask();
		return;
	}
	clearMask(); // an older mask would clip the grab
	QImage painted = grab().toImage();
	if (painted.isNull())
		return;
	// The grab is in device pixels but a mask is in widget coordinates, so on a scaled screen the
	// picture is brought to the widget's size first.
	if (painted.size() != size())
		painted = painted.scaled(size());
	setMask(QBitmap::fromImage(painted.createAlphaMask(Qt::ThresholdAlphaDither)));
}

void VTOGuideTipsFrame::updateDirection()
{
	setDirection(calcDirection());
}

// An unchanged value needs no update, because calcDirection gives each direction one fixed angle.
void VTOGuideTipsFrame::setDirection(int value)
{
	if (value == direction)
		return;
	direction = value;
	emit needToUpdate();
}

// When the align widget is no dock, or there is no main window to ask, DockType alone counts as
// left.
bool VTOGuideTipsFrame::isLeftDockTarget() const
{
	auto *dock = qobject_cast<QDockWidget *>(alignWidget.data());
	QMainWindow *main = VTOBasic::instance();
	if (!dock || !main)
		return watchType == DockType;
	return watchType == DockType && main->dockWidgetArea(dock) == Qt::LeftDockWidgetArea;
}

// Returns the direction and sets angle and nearEdge on the way. 1 puts the bubble right of the
// target and 2 left of it; 3 and 5 put it below, 0, 4 and 6 above. In a 1000x600 reference, a
// target centred at (200, 100) gives 3, (950, 300) gives 2 and (700, 400) gives 6. A floating dock
// or a missing reference gives 4.
int VTOGuideTipsFrame::calcDirection()
{
	if (isFloat) {
		angle = 180;
		return 4;
	}
	QWidget *reference = referenceWidget ? referenceWidget.data() : parentWidget();
	if (!reference) {
		angle = 180;
		return 4;
	}
	const int w = reference->width();
	const int h = reference->height();
	const QRect whole(0, 0, w, h);
	// Rounding up lets the quarters that start at w / 2 or h / 2 reach the last pixel of an odd
	// size: at a width of 1001 they start at 500 and, 501 wide, end at 1000.
	const QSize half(guide_tip_round_half(w), guide_tip_round_half(h));
	const QRect leftStrip(QPoint(0, 0), QPoint(100, h));
	const QRect rightStrip(QPoint(w - 100, 0), QPoint(w - 1, h - 1));
	const QRect rightMiddle(QPoint(w - 100, 100), QPoint(w - 1, h - 101));
	const QRect topLeft(QPoint(0, 0), whole.center());
	const QRect bottomLeft(QPoint(0, h / 2), half);
	const QRect topRight(QPoint(w / 2, 0), half);
	const QRect bottomRight(whole.center(), half);

	// Without an align widget the tip's own centre stands in.
	QWidget *target = alignWidget ? alignWidget.data() : static_cast<QWidget *>(this);
	const QPoint p = reference->mapFromGlobal(target->mapToGlobal(target->rect().center()));

	if (leftStrip.contains(p) || rightStrip.contains(p))
		nearEdge = true;
	const bool leftDock = isLeftDockTarget();
	// The left half is tested first, so points shared with a right quarter count as left. For a
	// left dock the whole half gives direction 1.
	if (topLeft.contains(p) || bottomLeft.contains(p)) {
		if (leftDock) {
			nearEdge = true;
			angle = -90;
			return 1;
		}
		const bool top = topLeft.contains(p);
		angle = top ? 0 : 180;
		return top ? 3 : 4;
	}
	// Must come before topRight, which overlaps this strip; otherwise a side-bar target in the
	// upper half would get its bubble below instead of beside it.
	if (rightMiddle.contains(p)) {
		angle = 90;
		nearEdge = true;
		return 2;
	}
	if (topRight.contains(p)) {
		angle = 0;
		return 5;
	}
	// Points outside every quarter get 0, which is laid out and placed like 4.
	angle = 180;
	return bottomRight.contains(p) ? 6 : 0;
}

void VTOGuideTipsFrame::updateLayout()
{
	const int m = tipMargin;
	// Away from the edges the triangle sits 5 px further in from the bubble's corner.
	const int wide = nearEdge ? m : m + 5;
	auto place = [this](QWidget *first, int r1, int c1, Qt::Alignment a1, QWidget *second, int r2, int c2,
			    Qt::Alignment a2) {
		// Both widgets leave the grid before either is added again, so neither keeps its old cell.
		gridLayout->removeWidget(first);
		gridLayout->removeWidget(second);
		gridLayout->addWidget(first, r1, c1, a1);
		gridLayout->addWidget(second, r2, c2, a2);
	};
	// Clears the 1:10 split of directions 1 and 2, which would otherwise carry over to the stacked
	// layouts.
	for (int c = 0; c < 2; ++c)
		gridLayout->setColumnStretch(c, 0);
	switch (direction) {
	case 0:
	case 4:
		place(contentFrame, 0, 0, {}, triangleFrame, 1, 0, Qt::AlignLeft);
		triaLayout->setContentsMargins(wide, 0, 0, 0);
		triaLayout->setAlignment(Qt::AlignRight);
		triangleLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
		break;
	case 1:
		place(triangleFrame, 0, 0, {}, contentFrame, 0, 1, {});
		gridLayout->setColumnStretch(0, 1);
		gridLayout->setColumnStretch(1, 10);
		triaLayout->setContentsMargins(m, 0, 0, 0);
		triaLayout->setAlignment(Qt::AlignRight);
		triangleLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
		break;
	case 2:
		place(contentFrame, 0, 0, {}, triangleFrame, 0, 1, {});
		gridLayout->setColumnStretch(0, 10);
		gridLayout->setColumnStretch(1, 1);
		triaLayout->setContentsMargins(0, 0, 0, 0);
		triaLayout->setAlignment(Qt::AlignLeft);
		triangleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
		break;
	case 3:
		place(triangleFrame, 0, 0, Qt::AlignLeft, contentFrame, 1, 0, {});
		triaLayout->setContentsMargins(wide, 0, 0, 0);
		triaLayout->setAlignment(Qt::AlignRight);
		triangleLabel->setAlignment(Qt::AlignRight | Qt::AlignBottom);
		break;
	case 5:
		place(triangleFrame, 0, 0, Qt::AlignRight, contentFrame, 1, 0, {});
		triaLayout->setContentsMargins(0, 0, wide, 0);
		triangleLabel->setAlignment(Qt::AlignRight | Qt::AlignBottom);
		break;
	case 6:
		place(contentFrame, 0, 0, {}, triangleFrame, 1, 0, Qt::AlignRight);
		triaLayout->setContentsMargins(0, 0, wide, 0);
		triaLayout->setAlignment(Qt::AlignLeft);
		triangleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
		break;
	default:
		break;
	}
	// The triangle is 16 px along the bubble's side and 10 px deep, so the sides swap when it
	// stands left or right.
	const QSize size = (direction == 1 || direction == 2) ? QSize(10, 16) : QSize(16, 10);
	triangleLabel->setMinimumSize(size);
	triangleLabel->setFixedSize(size);
	triangleFrame->setMaximumHeight(size.height());
}

// Measures the bare text wrapped at 221 px and adds room for the icon, the margins and the
// triangle, plus one pixel for each started 20 px of text height. Text of 200x34 above or below a
// 10 px high triangle frame gives 259x69, from 34 + 23 + 2 + 10. Nothing is resized when the label
// already has the measured size.
void VTOGuideTipsFrame::adjustTipSize()
{
	const QFontMetrics metrics(textLabel->font());
	const QSize measured =
		metrics.boundingRect(QRect(0, 0, k_guide_tip_text_width, 1024),
				     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextIncludeTrailingSpaces,
				     text)
			.size();
	const bool sideways = direction == 1 || direction == 2;
	const int triangle = sideways ? triangleFrame->width() : triangleFrame->height();
	if (measured == textLabel->size())
		return;
	const int tw = measured.width();
	const int th = measured.height();
	const int width = tw + 59 + (sideways ? triangle : 0);
	const int height = th + 23 + static_cast<int>(std::ceil(th / 20.0)) + (sideways ? 0 : triangle);
	resize(width, height);
}

// Moves the window by the distance between two global points, the target on the align widget and
// the anchor on the triangle, so it works from wherever the tip stands. With the anchor at (308,
// 500) and the target at (420, 200), the tip moves by (112, -300). The size is set first, since it
// shifts the triangle.
void VTOGuideTipsFrame::placeTip()
{
	if (!alignWidget)
		return;
	adjustTipSize();
	const int w = alignWidget->frameSize().width();
	// WidgetType takes a fixed height of 20, so the tip aims near the widget's top however tall
	// the widget is.
	const int h = watchType == WidgetType ? 20 : alignWidget->frameSize().height();
	const int tw = triangleLabel->width();
	const int th = triangleLabel->height();
	QPoint target;
	QPoint anchor;
	switch (direction) {
	case 0:
	case 4:
	case 6:
		target = {w / 2, 0};
		anchor = {tw / 2, th};
		break;
	case 1:
		target = {w, h / 2};
		anchor = {0, th / 2};
		break;
	case 2:
		target = {0, h / 2};
		// An anchor outside the triangle leaves a gap: 6 px here to the left of the target, and 4
		// px below it in direction 3.
		anchor = {tw + 6, th / 2};
		break;
	case 3:
		target = {w / 2, h};
		anchor = {tw / 2, -4};
		break;
	case 5:
		target = {w / 2, h};
		anchor = {tw / 2, 0};
		break;
	default:
		break;
	}
	const QPoint targetGlobal = alignWidget->mapToGlobal(target);
	const QPoint anchorGlobal = triangleLabel->mapToGlobal(anchor);
	move(pos() + targetGlobal - anchorGlobal);
	keepOffFloatingChat();
}

// A tip left of a side-bar button would lie over the chat that floats
// there: it stands left of the chat instead, level with its button.
void VTOGuideTipsFrame::keepOffFloatingChat()
{
	VTOBasic *main = VTOBasic::instance();
	auto *chat = main ? main->findChild<QDockWidget *>(QStringLiteral("chatDock")) : nullptr;
	if (direction != 2 || !chat || !chat->isFloating() || !chat->isVisible())
		return;
	const QRect chatArea = chat->frameGeometry();
	// The tip then ends just before the chat: with the chat at 900 and a tip 300 wide, it covers
	// 600 to 899.
	if (frameGeometry().intersects(chatArea))
		move(chatArea.left() - frameGeometry().width(), y());
}

// Draws the triangle pointing up in a square and turns it about the centre by angle, so one path
// serves every direction; the label's scaled contents then squeeze it to 16x10 or 10x16. For a
// side of 16, b is 2 and c is 5, which gives a blunted point at (8, 2) between (6, 5) and (10, 5)
// over a base from (0, 16) to (16, 16).
void VTOGuideTipsFrame::drawTriangle()
{
	const int s = qMax(triangleLabel->width(), triangleLabel->height());
	if (s <= 0)
		return;
	QImage image(s, s, QImage::Format_RGBA8888);
	image.fill(Qt::transparent);
	const int b = s / 9 + 1;
	const int c = 2 * b + 1;
	const int x = s / 2;
	QPainterPath path;
	path.moveTo(x - 2, c);
	path.lineTo(x, b);
	path.lineTo(x + 2, c);
	path.lineTo(s, s);
	path.lineTo(0, s);
	path.closeSubpath();
	QPainter painter(&image);
	painter.setRenderHint(QPainter::Antialiasing);
	painter.translate(s / 2, s / 2);
	painter.rotate(angle);
	painter.translate(-s / 2, -s / 2);
	painter.setClipPath(path);
	painter.fillPath(path, QBrush(triangleColor));
	painter.end();
	triangleLabel->setPixmap(QPixmap::fromImage(image));
}

void VTOGuideTipsFrame::startPlaceTimer()
{
	if (!placeTimer) {
		placeTimer = new QTimer(this);
		placeTimer->setSingleShot(true);
		placeTimer->setInterval(100);
		connect(placeTimer, &QTimer::timeout, this, &VTOGuideTipsFrame::placeTip, Qt::QueuedConnection);
	}
	// Starting again restarts the 100 ms, so a burst of updates ends in a single placing.
	placeTimer->start();
}

// Only the target's centre counts, and only against the nearest scroll area above it. A target
// outside any scroll area counts as visible, a null one does not.
bool VTOGuideTipsFrame::isVisibleInScrollArea(QWidget *target)
{
	if (!target)
		return false;
	QScrollArea *area = nullptr;
	for (QWidget *up = target->parentWidget(); up && !area; up = up->parentWidget())
		area = qobject_cast<QScrollArea *>(up);
	if (!area)
		return true;
	const QPoint centre = target->mapTo(area, target->contentsRect().center());
	return area->contentsRect().contains(centre);
}

// Watches without swallowing: the events still reach their objects. Calling close() here is
// possible because Qt defers the deletion, so the tip still exists when the function returns.
bool VTOGuideTipsFrame::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == this) {
		if (event->type() == QEvent::MouseButtonPress) {
			GuideRegisterManager::instance()->closeAllTips();
		} else if (event->type() == QEvent::Show) {
			// A target scrolled out of sight closes the tip, but only after the running show has
			// finished.
			if (isVisibleInScrollArea(alignWidget))
				emit needToUpdate();
			else
				QTimer::singleShot(0, this, &QWidget::close);
		} else if (event->type() == QEvent::Resize && !mask().isEmpty()) {
			// A mask of the old size would cut the bubble; once laid out anew.
			QTimer::singleShot(0, this, &VTOGuideTipsFrame::maskClearPixels);
		}
		return QFrame::eventFilter(watched, event);
	}
	if (!listenedObjects.contains(watched))
		return QFrame::eventFilter(watched, event);
	switch (event->type()) {
	case QEvent::MouseButtonPress:
		GuideRegisterManager::instance()->closeAllTips();
		break;
	case QEvent::MouseMove:
	case QEvent::Resize:
	case QEvent::Show:
		// Shows a tip that an earlier Hide had put away. A floating dock keeps its direction and
		// only the place is updated. A target out of sight closes the tip for good.
		if (isVisibleInScrollArea(alignWidget)) {
			if (isHidden())
				show();
			if (!isFloat)
				updateDirection();
			placeTip();
		} else {
			close();
		}
		break;
	// Only hidden, so that a later Show of a listened object can bring the tip back.
	case QEvent::Hide:
		hide();
		break;
	case QEvent::Close:
		close();
		break;
	default:
		break;
	}
	return QFrame::eventFilter(watched, event);
}
