/*
 * Gives top-level windows a caption, moving, edge resizing and saved geometry. VTOToplevelWidget
 * holds the settings, and VTOToplevelFrameFilter reads them while it handles events. toplevelInit
 * ties both to a view and picks the mode: with the built-in caption it creates a title bar over a
 * content area and filters those widgets; otherwise it filters the whole application and finds the
 * caption by position. toplevelBeforeShow places the window at most once.
 */
#include "libwidgetkit/VTOToplevelView.h"

#include "libwidgetkit/VTOTransparentForMouseEvents.h"
#include "libwidgetkit/VTOViews.h"
#include "toplevel-filter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDataStream>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>

namespace {

constexpr quint32 k_geometry_magic = 0x56544F47; // "VTOG"
// Compared exactly on reading, so raise it whenever the saved fields or their order change; older
// data is then refused rather than misread.
constexpr quint16 k_geometry_version = 1;
// Width in pixels of the band that resizes. updateFrame keeps the same width free of children.
constexpr int k_edge_margin = 4;

// The name alone is not enough, since the screens may have been rearranged: the named screen must
// still touch the rectangle. Next comes the screen under the centre, then the primary one, which
// is null when there is no screen.
QScreen *screen_for(const QRect &rect, const QString &name)
{
	for (QScreen *screen : QGuiApplication::screens()) {
		if (screen->name() == name && screen->geometry().intersects(rect))
			return screen;
	}
	if (QScreen *screen = QGuiApplication::screenAt(rect.center()))
		return screen;
	return QGuiApplication::primaryScreen();
}

// Shrinks first, then shifts, so the result fits the area. On an area from 0 to 1919, a rectangle
// 800 wide at x 1500 would end at 2299 and moves to 1120. An empty area leaves it unchanged.
QRect clamped_into(QRect rect, const QRect &area)
{
	if (area.isEmpty())
		return rect;
	rect.setWidth(std::min(rect.width(), area.width()));
	rect.setHeight(std::min(rect.height(), area.height()));
	if (rect.right() > area.right())
		rect.moveRight(area.right());
	if (rect.bottom() > area.bottom())
		rect.moveBottom(area.bottom());
	if (rect.left() < area.left())
		rect.moveLeft(area.left());
	if (rect.top() < area.top())
		rect.moveTop(area.top());
	return rect;
}

} // namespace

namespace vto::ui {

QByteArray toplevelView_saveGeometry(const QWidget *view)
{
	if (!view)
		return {};
	const bool maximized = view->isMaximized();
	const bool fullScreen = view->isFullScreen();
	// A maximised or full-screen window saves the rectangle it returns to, not the one it fills;
	// if that is not valid, the current geometry has to do.
	const QRect normal = (maximized || fullScreen) && view->normalGeometry().isValid() ? view->normalGeometry()
											   : view->geometry();
	QByteArray bytes;
	QDataStream out(&bytes, QIODevice::WriteOnly);
	// The stream version is fixed so that the bytes mean the same under a newer Qt. The writer and
	// both readers have to name the same one.
	out.setVersion(QDataStream::Qt_6_4);
	out << k_geometry_magic << k_geometry_version << normal << maximized << fullScreen
	    << (view->screen() ? view->screen()->name() : QString());
	return bytes;
}

// Reads just far enough to get the rectangle and needs no window. Empty, foreign or truncated data
// gives a null rectangle.
QRect toplevelView_savedNormalGeometry(const QByteArray &geometry)
{
	QDataStream in(geometry);
	in.setVersion(QDataStream::Qt_6_4);
	quint32 magic = 0;
	quint16 version = 0;
	QRect normal;
	in >> magic >> version;
	if (magic != k_geometry_magic || version != k_geometry_version)
		return {};
	in >> normal;
	return in.status() == QDataStream::Ok ? normal : QRect();
}

bool toplevelView_restoreGeometry(QWidget *view, const QByteArray &geometry)
{
	if (!view || geometry.isEmpty())
		return false;
	QDataStream in(geometry);
	in.setVersion(QDataStream::Qt_6_4);
	quint32 magic = 0;
	quint16 version = 0;
	QRect normal;
	bool maximized = false;
	bool fullScreen = false;
	QString screenName;
	in >> magic >> version;
	if (magic != k_geometry_magic || version != k_geometry_version)
		return false;
	in >> normal >> maximized >> fullScreen >> screenName;
	// All fields are read and checked before the view is touched, so damaged data changes nothing.
	if (in.status() != QDataStream::Ok || !normal.isValid())
		return false;

	if (auto *toplevel = dynamic_cast<VTOToplevelWidget *>(view))
		toplevel->markGeometryRestored();
	const QScreen *screen = screen_for(normal, screenName);
	view->setGeometry(clamped_into(normal, screen ? screen->availableGeometry() : QRect()));
	// The state comes after the normal geometry, so that leaving it returns to the saved
	// rectangle. Other state bits are kept, and full screen wins if both flags were saved.
	Qt::WindowStates states = view->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen);
	if (fullScreen)
		states |= Qt::WindowFullScreen;
	else if (maximized)
		states |= Qt::WindowMaximized;
	view->setWindowState(states);
	return true;
}

} // namespace vto::ui

// --- VTOToplevelFrameFilter ---------------------------------------------------

VTOToplevelFrameFilter::VTOToplevelFrameFilter(VTOToplevelWidget *owner, QObject *parent)
	: QObject(parent), m_owner(owner)
{
}

// Routes an event by mode; returning true swallows it. With an own caption, handleCaptionEvent
// gets whatever is watched. Otherwise the view's events go to handleEdges and those of the title
// bar to handleMove, joined by the content's when m_moveInContent is set. A title change is copied
// to the bar and passed on.
bool VTOToplevelFrameFilter::eventFilter(QObject *watched, QEvent *event)
{
	QWidget *view = m_owner->m_view;
	if (watched == view) {
		if (event->type() == QEvent::WindowTitleChange && m_owner->m_titleBar)
			m_owner->m_titleBar->setTitle(view->windowTitle());
		if (!m_owner->m_ownCaption && handleEdges(event))
			return true;
	}
	if (m_owner->m_ownCaption) {
		if (handleCaptionEvent(watched, event))
			return true;
	} else if (watched == m_owner->m_titleBar.data() ||
		   (watched == m_owner->m_content.data() && m_owner->m_moveInContent)) {
		if (handleMove(event))
			return true;
	}
	return QObject::eventFilter(watched, event);
}

bool VTOToplevelFrameFilter::beginMove(QMouseEvent *mouse)
{
	QWidget *view = m_owner->m_view;
	// The window manager moves it best; without one we move it ourselves.
	if (QWindow *window = view->windowHandle(); window && window->startSystemMove())
		return true;
	m_dragging = true;
	// The pointer keeps its distance from the frame's corner: grabbed at 500,300 with the frame at
	// 400,280 the offset is 100,20, so a pointer at 520,310 puts the window at 420,290. It is
	// taken from the frame because move() places the frame too.
	m_dragOffset = mouse->globalPosition().toPoint() - view->frameGeometry().topLeft();
	return true;
}

bool VTOToplevelFrameFilter::beginResize(QMouseEvent *mouse, Qt::Edges edges)
{
	QWidget *view = m_owner->m_view;
	if (QWindow *window = view->windowHandle(); window && window->startSystemResize(edges))
		return true;
	// Reached only if the system does not take the resize. resizeTo works from this starting point
	// each time, so stopping at the minimum size adds up no error over many moves.
	m_resizeEdges = edges;
	m_resizeStart = mouse->globalPosition().toPoint();
	m_resizeGeometry = view->geometry();
	return true;
}

void VTOToplevelFrameFilter::resizeTo(const QPoint &global)
{
	QWidget *view = m_owner->m_view;
	const QPoint delta = global - m_resizeStart;
	// An unset minimum is 0, which would let the rectangle collapse.
	const QSize minimum = view->minimumSize().expandedTo(QSize(1, 1));
	QRect rect = m_resizeGeometry;
	// right() is left + width - 1, hence the ones here. With a rectangle from 100 to 499 and a
	// minimum of 200, a pull of 350 to the right stops at 300 instead of 450, and the right edge
	// stays put.
	if (m_resizeEdges & Qt::LeftEdge)
		rect.setLeft(std::min(rect.left() + delta.x(), rect.right() + 1 - minimum.width()));
	if (m_resizeEdges & Qt::RightEdge)
		rect.setRight(std::max(rect.right() + delta.x(), rect.left() + minimum.width() - 1));
	if (m_resizeEdges & Qt::TopEdge)
		rect.setTop(std::min(rect.top() + delta.y(), rect.bottom() + 1 - minimum.height()));
	if (m_resizeEdges & Qt::BottomEdge)
		rect.setBottom(std::max(rect.bottom() + delta.y(), rect.top() + minimum.height() - 1));
	view->setGeometry(rect);
}

// Moves the window in built-in caption mode. When the system has taken the move, m_dragging stays
// false and later moves and releases pass through; only our own drag swallows them.
bool VTOToplevelFrameFilter::handleMove(QEvent *event)
{
	QWidget *view = m_owner->m_view;
	switch (event->type()) {
	case QEvent::MouseButtonPress: {
		auto *mouse = static_cast<QMouseEvent *>(event);
		if (mouse->button() != Qt::LeftButton || view->isMaximized() || view->isFullScreen())
			return false;
		return beginMove(mouse);
	}
	case QEvent::MouseMove:
		if (!m_dragging)
			return false;
		view->move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_dragOffset);
		return true;
	case QEvent::MouseButtonRelease:
		if (!m_dragging)
			return false;
		m_dragging = false;
		return true;
	default:
		return false;
	}
}

// The point is in the view's coordinates. It must lie in the caption's rows, y 0 to 39 at a height
// of 40, and passesMouseToToplevel must accept the child found there.
bool VTOToplevelFrameFilter::isCaptionHit(const QPoint &pos) const
{
	QWidget *view = m_owner->m_view;
	if (!m_owner->m_hasCaption || pos.y() < 0 || pos.y() >= m_owner->titleBarHeight() || pos.x() < 0 ||
	    pos.x() >= view->width())
		return false;
	return vto::ui::passesMouseToToplevel(view->childAt(pos), view);
}

bool VTOToplevelFrameFilter::handleCaptionEvent(QObject *watched, QEvent *event)
{
	QWidget *view = m_owner->m_view;
	const QEvent::Type type = event->type();
	// The filter sits on the application and sees its events of all kinds, so the cheap type test
	// comes first. It also makes the cast to QMouseEvent below valid.
	if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
	    type != QEvent::MouseButtonDblClick)
		return false;
	// Native children (a preview, the logo) get their presses from the X
	// server directly, so the view's own window never sees them: every
	// widget of the view is watched, and the press is tested where it is.
	if (!watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != view)
		return false;
	auto *mouse = static_cast<QMouseEvent *>(event);
	const QPoint global = mouse->globalPosition().toPoint();
	// The event's own position is relative to the watched child; edges and caption are measured in
	// the view.
	const QPoint pos = view->mapFromGlobal(global);

	// m_dragging and m_resizeEdges are set only when we move or resize ourselves, and then moves
	// are swallowed. The cursor follows the edges only with no button held, so dragging inside a
	// child leaves it alone.
	if (type == QEvent::MouseMove) {
		if (m_dragging) {
			view->move(global - m_dragOffset);
			return true;
		}
		if (m_resizeEdges) {
			resizeTo(global);
			return true;
		}
		if (mouse->buttons() == Qt::NoButton)
			updateEdgeCursor(pos);
		return false;
	}
	if (type == QEvent::MouseButtonRelease) {
		if (!m_dragging && !m_resizeEdges)
			return false;
		m_dragging = false;
		m_resizeEdges = {};
		return true;
	}
	if (mouse->button() != Qt::LeftButton)
		return false;
	if (type == QEvent::MouseButtonDblClick) {
		// As on a desktop caption: a double click maximises or restores.
		if (!m_owner->m_resizeEnabled || !isCaptionHit(pos))
			return false;
		// Full screen counts as enlarged too, so a double click there restores.
		if (view->isMaximized() || view->isFullScreen())
			view->showNormal();
		else
			view->showMaximized();
		return true;
	}
	if (!vto::ui::passesMouseToToplevel(view->childAt(pos), view))
		return false;
	// Edges are tested before the caption because they overlap: a press at y 2 lies in both and
	// has to resize.
	if (const Qt::Edges edges = edgesActive() ? edgesAt(pos) : Qt::Edges())
		return beginResize(mouse, edges);
	if (view->isMaximized() || view->isFullScreen() || !isCaptionHit(pos))
		return false;
	return beginMove(mouse);
}

// Near a corner two edges are set, which gives a diagonal resize: in an 800 by 600 view the point
// 2,598 is left and bottom. Away from the border the result is empty, which callers read as no
// edge.
Qt::Edges VTOToplevelFrameFilter::edgesAt(const QPoint &pos) const
{
	const QWidget *view = m_owner->m_view;
	Qt::Edges edges;
	if (pos.x() < k_edge_margin)
		edges |= Qt::LeftEdge;
	if (pos.x() >= view->width() - k_edge_margin)
		edges |= Qt::RightEdge;
	if (pos.y() < k_edge_margin)
		edges |= Qt::TopEdge;
	if (pos.y() >= view->height() - k_edge_margin)
		edges |= Qt::BottomEdge;
	return edges;
}

// With a desktop frame that frame does the resizing, and a maximised or full-screen view has no
// edge to pull.
bool VTOToplevelFrameFilter::edgesActive() const
{
	const QWidget *view = m_owner->m_view;
	return m_owner->m_frameless && m_owner->m_resizeEnabled && !view->isMaximized() && !view->isFullScreen();
}

void VTOToplevelFrameFilter::updateEdgeCursor(const QPoint &pos)
{
	QWidget *view = m_owner->m_view;
	const Qt::Edges edges = edgesActive() ? edgesAt(pos) : Qt::Edges();
	// Every move over the view passes here; the cursor changes rarely.
	if (m_cursorKnown && edges == m_cursorEdges)
		return;
	m_cursorKnown = true;
	m_cursorEdges = edges;
	// Corners are compared exactly and first, since they would match the left-or-right test below
	// as well.
	if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
		view->setCursor(Qt::SizeFDiagCursor);
	else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
		view->setCursor(Qt::SizeBDiagCursor);
	else if (edges & (Qt::LeftEdge | Qt::RightEdge))
		view->setCursor(Qt::SizeHorCursor);
	else if (edges & (Qt::TopEdge | Qt::BottomEdge))
		view->setCursor(Qt::SizeVerCursor);
	else
		view->unsetCursor();
}

// Used with the built-in caption, and only for the view's own events, so their position needs no
// mapping. Moves update the cursor and pass on; a press on an edge is swallowed only if the system
// takes the resize.
bool VTOToplevelFrameFilter::handleEdges(QEvent *event)
{
	if (!edgesActive())
		return false;
	if (event->type() == QEvent::MouseMove) {
		updateEdgeCursor(static_cast<QMouseEvent *>(event)->position().toPoint());
		return false;
	}
	if (event->type() == QEvent::MouseButtonPress) {
		auto *mouse = static_cast<QMouseEvent *>(event);
		const Qt::Edges edges = edgesAt(mouse->position().toPoint());
		if (mouse->button() != Qt::LeftButton || !edges)
			return false;
		if (QWindow *window = m_owner->m_view->windowHandle())
			return window->startSystemResize(edges);
	}
	return false;
}

// --- VTOToplevelWidget ----------------------------------------------------------

VTOToplevelWidget::~VTOToplevelWidget() = default;

void VTOToplevelWidget::toplevelInit(QWidget *view, bool builtInCaption)
{
	m_view = view;
	// The view owns the filter, so it goes when the view does, and Qt then stops calling it.
	auto *filter = new VTOToplevelFrameFilter(this, view);
	m_filter = filter;
	if (!builtInCaption) {
		// This mode creates no title bar, content or layout. m_titleBar stays null, which the
		// setters below test for.
		m_ownCaption = true;
		if (QCoreApplication *app = QCoreApplication::instance())
			app->installEventFilter(filter);
		return;
	}

	auto *titleBar = new VTOTitleBar(view);
	titleBar->setFixedHeight(titleBarHeight());
	titleBar->setTitle(view->windowTitle());
	m_titleBar = titleBar;
	auto *content = new QWidget(view);
	content->setObjectName(QStringLiteral("content"));
	m_content = content;

	auto *layout = new QVBoxLayout(view);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	layout->addWidget(titleBar);
	layout->addWidget(content, 1);

	// Without tracking, moves arrive only while a button is held, and the edge cursor would not
	// show on hovering.
	view->setMouseTracking(true);
	view->installEventFilter(filter);
	titleBar->installEventFilter(filter);
	content->installEventFilter(filter);

	QObject::connect(titleBar, &VTOTitleBar::minClicked, view, [view]() { view->showMinimized(); });
	QObject::connect(titleBar, &VTOTitleBar::maxResClicked, view, [view]() {
		if (view->isMaximized())
			view->showNormal();
		else
			view->showMaximized();
	});
	QObject::connect(titleBar, &VTOTitleBar::closeClicked, view, [view]() { view->close(); });
	updateFrame();
}

// Sizes the built-in bar and bounds the caption test in isCaptionHit, so both modes take their
// height from here.
int VTOToplevelWidget::titleBarHeight() const
{
	return 40;
}

// An invalid size is stored but not applied. The resize also marks the view as resized, which
// makes onRestoreGeometry keep this size instead of adjusting it.
void VTOToplevelWidget::initSize(const QSize &size)
{
	m_initSize = size;
	if (m_view && size.isValid())
		m_view->resize(size);
}

QByteArray VTOToplevelWidget::saveGeometry() const
{
	return vto::ui::toplevelView_saveGeometry(m_view);
}

bool VTOToplevelWidget::restoreGeometry(const QByteArray &geometry)
{
	return vto::ui::toplevelView_restoreGeometry(m_view, geometry);
}

void VTOToplevelWidget::windowStateChanged(QWindowStateChangeEvent *)
{
	if (!m_titleBar)
		return;
	QPushButton *maxRes = m_titleBar->maxResButton();
	maxRes->setProperty("maxState", m_view->isMaximized());
	// Polished again so that style rules depending on maxState take effect.
	maxRes->style()->unpolish(maxRes);
	maxRes->style()->polish(maxRes);
}

// Centres the view over its parent's window or, without a parent, the main view. If that is absent
// or not visible, the active modal window takes its place, and the view is never centred on
// itself.
void VTOToplevelWidget::onRestoreGeometry()
{
	// A place the caller chose already is kept.
	if (!m_view || m_view->testAttribute(Qt::WA_Moved))
		return;
	QWidget *owner = m_view->parentWidget() ? m_view->parentWidget()->window() : vto_get_main_view();
	// Without a parent or a main window: over the modal window it opens
	// from, as the login window's dialogs do.
	if (!owner || !owner->isVisible())
		owner = QApplication::activeModalWidget();
	if (owner == m_view)
		owner = nullptr;
	// The style sheet and the layout give the size only as the window is
	// polished; centred before that, a window lands a size off to the side.
	m_view->ensurePolished();
	if (!m_view->testAttribute(Qt::WA_Resized))
		m_view->adjustSize();
	vto_aligin_to_widget_center(m_view, owner && owner->isVisible() ? owner : nullptr);
}

void VTOToplevelWidget::setResizeEnabled(bool enabled)
{
	m_resizeEnabled = enabled;
	updateFrame();
}

void VTOToplevelWidget::setMoveInContent(bool enabled)
{
	m_moveInContent = enabled;
}

void VTOToplevelWidget::disableWinSystemBorder()
{
	m_frameless = true;
	setWindowHint(Qt::FramelessWindowHint, true);
	updateFrame();
}

// With the built-in bar this counts only once the view is frameless; with an own caption,
// isCaptionHit reads the flag.
void VTOToplevelWidget::setHasCaption(bool hasCaption)
{
	m_hasCaption = hasCaption;
	updateFrame();
}

// Like the other button setters, it changes both the button in our bar and the window hint, so the
// desktop's frame is asked for the same choice.
void VTOToplevelWidget::setHasHelpButton(bool has)
{
	if (m_titleBar)
		m_titleBar->helpButton()->setVisible(has);
	setWindowHint(Qt::WindowContextHelpButtonHint, has);
}

void VTOToplevelWidget::setHelpButtonToolTip(const QString &toolTip)
{
	if (m_titleBar)
		m_titleBar->helpButton()->setToolTip(toolTip);
}

void VTOToplevelWidget::setHasMinButton(bool has)
{
	if (m_titleBar)
		m_titleBar->minButton()->setVisible(has);
	setWindowHint(Qt::WindowMinimizeButtonHint, has);
}

void VTOToplevelWidget::setHasMaxResButton(bool has)
{
	if (m_titleBar)
		m_titleBar->maxResButton()->setVisible(has);
	setWindowHint(Qt::WindowMaximizeButtonHint, has);
}

void VTOToplevelWidget::setHasCloseButton(bool has)
{
	if (m_titleBar)
		m_titleBar->closeButton()->setVisible(has);
	setWindowHint(Qt::WindowCloseButtonHint, has);
}

void VTOToplevelWidget::setHasHLine(bool has)
{
	m_hasHLine = has;
	// Style sheets draw the line from this property.
	if (m_titleBar) {
		m_titleBar->setProperty("hasHLine", has);
		m_titleBar->style()->unpolish(m_titleBar);
		m_titleBar->style()->polish(m_titleBar);
	}
}

// Without a callback closing is allowed; otherwise its answer decides.
bool VTOToplevelWidget::toplevelAllowClose(QCloseEvent *event) const
{
	return !m_closeCallback || m_closeCallback(event);
}

void VTOToplevelWidget::toplevelBeforeShow()
{
	if (m_geometryRestored)
		return;
	// Set before placing, so a call that comes in meanwhile does not place the window again.
	m_geometryRestored = true;
	onRestoreGeometry();
}

void VTOToplevelWidget::toplevelStateChanged(QEvent *event)
{
	if (event->type() == QEvent::WindowStateChange)
		windowStateChanged(static_cast<QWindowStateChangeEvent *>(event));
}

void VTOToplevelWidget::updateFrame()
{
	// Views with their own caption stop here: toplevelInit gave them no layout, and the last line
	// needs one.
	if (!m_view || !m_titleBar)
		return;
	// The desktop's frame has its own caption; ours would be a second one.
	m_titleBar->setVisible(m_frameless && m_hasCaption);
	// Children filling the view would take the presses at its border, so a band is left free for
	// handleEdges.
	const int margin = m_frameless && m_resizeEnabled ? k_edge_margin : 0;
	m_view->layout()->setContentsMargins(margin, margin, margin, margin);
}

void VTOToplevelWidget::setWindowHint(Qt::WindowType hint, bool on)
{
	// Leaving early when the hint is already as asked spares a visible window from being hidden
	// and shown again.
	if (!m_view || m_view->windowFlags().testFlag(hint) == on)
		return;
	// Changing flags hides a shown window.
	const bool wasVisible = m_view->isVisible();
	m_view->setWindowFlag(hint, on);
	if (wasVisible)
		m_view->show();
}
