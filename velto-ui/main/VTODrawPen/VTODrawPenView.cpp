/*
 * Builds the tool bar and turns its clicks into calls on the shared VTODrawPenMgr. The tool
 * buttons form one exclusive group whose toggles pick the tool; shape, width and colour come from
 * popups made on first use, whose button ids are the indexes handed to the manager. State flows
 * back in two ways: the manager's UndoDisabled and RedoDisabled signals switch those two buttons,
 * and refreshForScene reads the rest for a given scene. Showing and hiding the bar is passed on to
 * the main view's side bar and to VTOBasic.
 */
#include "VTODrawPenView.h"

#include "VTODrawPenMgr.h"
#include "locale.hpp"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"

#include <host-api/analog.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOStyle.h>

#include <QButtonGroup>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The id under which showEvent and hideEvent name this bar to the main view.
constexpr int k_drawPenSideBarId = 10;

// Indexed by shape type, which is also a choice's id in the shape popup, so this order and the
// popup's must stay the same.
const char *const k_shapeTips[5] = {"drawpen.toolbar.arrow.toolTip", "drawpen.toolbar.line.toolTip",
				    "drawpen.toolbar.rect.toolTip", "drawpen.toolbar.round.toolTip",
				    "drawpen.toolbar.triangle.toolTip"};

VTODrawPenMgr *pens()
{
	return VTODrawPenMgr::instance();
}

// A key without a text is shown as it stands, so a gap in the translations can be seen instead of
// giving an empty tip.
QString tip(const char *key)
{
	const QString text = lookup_text(key);
	return text.isEmpty() ? QString::fromLatin1(key) : text;
}

void analog(const QString &what)
{
	vto_send_analog(ANALOG_DRAW_PEN, {{QStringLiteral("draw"), what}});
}

void step(const char *control)
{
	vto_ui_step(false, "main/drawpen", control, "Click", __FILE__, __LINE__);
}

QHBoxLayout *row(QWidget *owner, const char *name)
{
	auto *layout = new QHBoxLayout(owner);
	layout->setObjectName(name);
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	return layout;
}

// The new layout joins its parent at once, because button() finds the widget that will own a
// button by walking up from the layout.
QHBoxLayout *inner(QHBoxLayout *parent, const char *name)
{
	auto *layout = new QHBoxLayout;
	layout->setObjectName(name);
	layout->setSpacing(0);
	parent->addLayout(layout);
	return layout;
}

} // namespace

VTODrawPenView::VTODrawPenView(QWidget *parent) : QFrame(parent)
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTODrawPenView"));
	resize(1052, 119);
	auto *layout9 = row(this, "horizontalLayout_9");
	frameContent = new QFrame(this);
	frameContent->setObjectName("frame_Content");
	layout9->addWidget(frameContent, 0, Qt::AlignHCenter);
	auto *layout2 = row(frameContent, "horizontalLayout_2");
	widget = new QWidget(frameContent);
	widget->setObjectName("widget");
	layout2->addWidget(widget, 0, Qt::AlignHCenter);
	layoutWidget = row(widget, "horizontalLayout_10");
	widgetDraw = new QWidget(widget);
	widgetDraw->setObjectName("widget_draw");
	widgetOptions = new QWidget(widget);
	widgetOptions->setObjectName("widget_options");
	layoutWidget->addWidget(widgetDraw, 0, Qt::AlignRight);
	layoutWidget->addWidget(widgetOptions, 0, Qt::AlignLeft);

	layoutDraw = row(widgetDraw, "horizontalLayout_6");
	layout5 = inner(layoutDraw, "horizontalLayout_5");
	layout3 = inner(layout5, "horizontalLayout_3");
	pen = button("pushButton_Pen", layout3, true);
	highlighter = button("pushButton_Highlighter", layout3, true);
	glowPen = button("pushButton_GlowPen", layout3, true);
	QHBoxLayout *layout1 = inner(layout5, "horizontalLayout");
	curShape = button("pushButton_CurShape", layout1, true);
	shapeOpen = button("pushButton_ShapeOpen", layout1, false);
	separator("label_separate", layoutDraw);
	rubber = button("pushButton_Rubber", layoutDraw, true);
	for (QPushButton *tool : {pen, highlighter, glowPen, curShape, rubber})
		tool->setAutoExclusive(true);

	layoutOptions = row(widgetOptions, "horizontalLayout_8");
	separator("label_separate_2", layoutOptions);
	layout4 = inner(layoutOptions, "horizontalLayout_4");
	width = button("pushButton_Width", layout4, false);
	color = button("pushButton_Color", layout4, false);
	separator("label_separate_3", layoutOptions);
	layout7 = inner(layoutOptions, "horizontalLayout_7");
	undo = button("pushButton_Undo", layout7, false);
	redo = button("pushButton_Redo", layout7, false);
	clear = button("pushButton_Clear", layout7, false);
	separator("label_separate_4", layoutOptions);
	visibleButton = button("pushButton_Visible", layoutOptions, false);
	// Finds the on_pushButton_..._clicked slots by object name, so the buttons must exist and
	// carry exactly these names by now. A renamed button loses its slot without a compile error.
	QMetaObject::connectSlotsByName(this);

	vto_add_css(this, {QStringLiteral("VTODrawPenView")});
	// One rule draws every separator.
	for (QLabel *label : findChildren<QLabel *>())
		if (label->objectName().startsWith("label_separate"))
			label->setObjectName("label_separate");
	// Comes after the renaming, as style rules that select by object name would otherwise have
	// been matched against the old names.
	vto_flush_style_recursive(this, -1);

	tools = new QButtonGroup(frameContent);
	// The ids are the tool constants themselves: drawGroupButtonChanged switches on them and
	// refreshForScene looks a button up by tool type.
	tools->addButton(pen, DrawPenToolPen);
	tools->addButton(highlighter, DrawPenToolHighlighter);
	tools->addButton(glowPen, DrawPenToolGlowPen);
	tools->addButton(curShape, DrawPenToolShape);
	tools->addButton(rubber, DrawPenToolRubber);
	connect(tools, &QButtonGroup::idToggled, this, &VTODrawPenView::drawGroupButtonChanged);

	const std::pair<QPushButton *, const char *> tips[] = {
		{pen, "drawpen.toolbar.pen.toolTip"},
		{highlighter, "drawpen.toolbar.highlighter.toolTip"},
		{glowPen, "drawpen.toolbar.glowpen.toolTip"},
		{curShape, "drawpen.toolbar.arrow.toolTip"},
		{shapeOpen, "drawpen.toolbar.shape.seclect.toolTip"},
		{rubber, "drawpen.toolbar.earse.toolTip"},
		{width, "drawpen.toolbar.line.width.toolTip"},
		{color, "drawpen.toolbar.color.toolTip"},
		{undo, "drawpen.toolbar.undo.toolTip"},
		{redo, "drawpen.toolbar.redo.toolTip"},
		{clear, "drawpen.toolbar.clear.toolTip"},
		{visibleButton, "drawpen.toolbar.visible.toolTip"},
	};
	for (const auto &[target, key] : tips)
		target->setToolTip(tip(key));

	// onShapeClicked reads this property as the shape type, so it needs a value before a shape has
	// been chosen.
	curShape->setProperty("style", 0);
	width->setProperty("style", 1);
	color->setProperty("style", 0);
	shapeOpen->setProperty("open", true);
	// For the three popup openers, checked stands for an open popup: the click that checks the
	// button opens it, and eventFilter clears the check when the popup hides.
	shapeOpen->setCheckable(true);
	width->setCheckable(true);
	color->setCheckable(true);
	undo->setEnabled(false);
	redo->setEnabled(false);

	undoConnection = connect(pens(), &VTODrawPenMgr::UndoDisabled, this, &VTODrawPenView::OnUndoDisabled);
	redoConnection = connect(pens(), &VTODrawPenMgr::RedoDisabled, this, &VTODrawPenView::OnRedoDisabled);
}

VTODrawPenView::~VTODrawPenView()
{
	disconnect(undoConnection);
	disconnect(redoConnection);
}

// A nested layout reports the widget of its outermost layout as its parent, so the button is owned
// by that widget; a layout without one falls back to the bar.
QPushButton *VTODrawPenView::button(const char *name, QHBoxLayout *layout, bool checkable)
{
	auto *made = new QPushButton(layout->parentWidget() ? layout->parentWidget() : this);
	made->setObjectName(name);
	made->setCheckable(checkable);
	layout->addWidget(made);
	return made;
}

QLabel *VTODrawPenView::separator(const char *name, QHBoxLayout *layout)
{
	auto *label = new QLabel;
	label->setObjectName(name);
	layout->addWidget(label);
	return label;
}

bool VTODrawPenView::isDrawPenActive() const
{
	// Shown, even while the main window itself is not on screen.
	return !isHidden() && drawingVisible;
}

// A change of tool arrives twice, first for the button that was unchecked and then for the one
// checked. Going from rubber to pen, the first call disables width and colour and the second
// enables them again, so the new tool has the last word.
void VTODrawPenView::drawGroupButtonChanged(int index, bool)
{
	width->setEnabled(true);
	color->setEnabled(true);
	switch (index) {
	case DrawPenToolPen:
		onPenClicked();
		break;
	case DrawPenToolHighlighter:
		onHighlighterClicked();
		break;
	case DrawPenToolGlowPen:
		onGlowPenClicked();
		break;
	case DrawPenToolShape:
		onShapeClicked();
		break;
	case DrawPenToolRubber:
		onRubberClicked();
		// A rubber has no width or colour.
		width->setEnabled(false);
		color->setEnabled(false);
		break;
	default:
		break;
	}
}

void VTODrawPenView::onPenClicked()
{
	// The call for the button being unchecked also gets here; the test keeps it from setting the
	// old tool again.
	if (pen->isChecked()) {
		pens()->setToolType(DrawPenToolPen);
		analog("Pen");
	}
	step("DrawPen Selected Pen Type");
}

void VTODrawPenView::onHighlighterClicked()
{
	if (highlighter->isChecked()) {
		pens()->setToolType(DrawPenToolHighlighter);
		analog("Highlighter");
	}
	step("DrawPen Selected Highlighter Type");
}

void VTODrawPenView::onGlowPenClicked()
{
	if (glowPen->isChecked()) {
		pens()->setToolType(DrawPenToolGlowPen);
		analog("GlowPen");
	}
	step("DrawPen Selected GlowPen Type");
}

void VTODrawPenView::onShapeClicked()
{
	if (curShape->isChecked()) {
		pens()->setToolType(DrawPenToolShape);
		// The style property holds the shape chosen last, so returning to the shape tool brings
		// that shape back.
		const int shape = curShape->property("style").toInt();
		pens()->setShapeType(shape);
		analog(QStringLiteral("Shape_%1").arg(shape));
	}
	step("DrawPen Selected Shape Type");
}

void VTODrawPenView::onRubberClicked()
{
	if (rubber->isChecked()) {
		pens()->setToolType(DrawPenToolRubber);
		analog("Rubber");
	}
	step("DrawPen Selected Rubber Type");
}

// Builds a hidden popup of rows x columns exclusive choices, numbered row by row: with 6 columns,
// id 7 is row 1, column 1. The object names, such as color_7, carry the same number for the style
// sheet. The chosen member function receives the id.
QWidget *VTODrawPenView::makePopup(const char *prefix, int rows, int columns, void (VTODrawPenView::*chosen)(int))
{
	auto *popup = new QWidget(this, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
	popup->setObjectName("popup");
	popup->setWindowModality(Qt::NonModal);
	// Lets eventFilter see the popup hide, whether by a choice or by a click outside it.
	popup->installEventFilter(this);
	auto *group = new QButtonGroup(popup);
	auto *grid = new QGridLayout(popup);
	grid->setSpacing(0);
	grid->setContentsMargins(0, 0, 0, 0);
	grid->setAlignment(Qt::AlignHCenter);
	for (int i = 0; i < rows * columns; ++i) {
		auto *choice = new QPushButton(popup);
		choice->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(i));
		choice->setCheckable(true);
		choice->setAutoExclusive(true);
		choice->setFixedSize(28, 28);
		group->addButton(choice, i);
		grid->addWidget(choice, i / columns, i % columns);
	}
	connect(group, &QButtonGroup::idClicked, this, [this, popup, chosen](int id) {
		// Hidden before the choice is applied, so the opener is already released when the handler
		// runs.
		popup->hide();
		(this->*chosen)(id);
	});
	return popup;
}

// Places the popup 4 px under the opener and dx to the left of its left edge: an opener whose
// lower left corner is at (500, 300) and a dx of 95 give (405, 304).
void VTODrawPenView::openPopup(QWidget *popup, QPushButton *opener, QSize size, int dx)
{
	const QPoint corner = opener->mapToGlobal(QPoint(0, opener->height()));
	popup->resize(size);
	popup->move(corner.x() - dx, corner.y() + 4);
	popup->show();
}

void VTODrawPenView::on_pushButton_ShapeOpen_clicked()
{
	if (!shapes)
		shapes = makePopup("shape", 1, 5, &VTODrawPenView::shapeGroupButtonChanged);
	// The click has already toggled the button, so unchecked means that this click was the one
	// closing the popup.
	if (!shapeOpen->isChecked())
		return;
	openPopup(shapes, shapeOpen, QSize(162, 50), 95);
	vto_flush_style(shapeOpen, "open", false);
}

void VTODrawPenView::on_pushButton_Width_clicked()
{
	if (!widths)
		widths = makePopup("line_width", 1, 5, &VTODrawPenView::widthGroupButtonChanged);
	if (width->isChecked())
		openPopup(widths, width, QSize(162, 50), 67);
}

void VTODrawPenView::on_pushButton_Color_clicked()
{
	if (!colors)
		colors = makePopup("color", 2, 6, &VTODrawPenView::colorGroupButtonChanged);
	if (color->isChecked())
		openPopup(colors, color, QSize(190, 78), 81);
}

// Applies a shape to the manager and to the button's look, without selecting the shape tool, so
// refreshForScene can use it while another tool is active.
void VTODrawPenView::selectShape(int index)
{
	pens()->setShapeType(index);
	// An index outside the five tips leaves the tooltip as it was.
	if (index >= 0 && index < 5)
		curShape->setToolTip(tip(k_shapeTips[index]));
	vto_flush_style(curShape, "style", index);
	analog(QStringLiteral("Shape_%1").arg(index));
}

void VTODrawPenView::shapeGroupButtonChanged(int index)
{
	// Checking the button can run onShapeClicked, which sets the shape chosen before. selectShape
	// has to follow it so that the new shape wins.
	curShape->setChecked(true);
	// Needed when the shape button was already checked, since no toggle is sent then.
	pens()->setToolType(DrawPenToolShape);
	selectShape(index);
}

void VTODrawPenView::widthGroupButtonChanged(int index)
{
	pens()->setLineWidthIndex(index);
	vto_flush_style(width, "style", index);
	// refreshForScene comes here too, possibly before the popup has been opened for the first
	// time.
	if (widths)
		widths->hide();
	analog(QStringLiteral("Line_%1").arg(index));
}

void VTODrawPenView::colorGroupButtonChanged(int index)
{
	pens()->setColorIndex(index);
	vto_flush_style(color, "style", index);
	if (colors)
		colors->hide();
	analog(QStringLiteral("Color_%1").arg(index));
}

void VTODrawPenView::on_pushButton_Undo_clicked()
{
	pens()->undo();
	step("DrawPen Undo");
	analog("Undo");
}

void VTODrawPenView::on_pushButton_Redo_clicked()
{
	pens()->redo();
	step("DrawPen Redo");
	analog("Redo");
}

void VTODrawPenView::on_pushButton_Clear_clicked()
{
	pens()->clear();
	step("DrawPen Clear");
	analog("Clear");
}

void VTODrawPenView::on_pushButton_Visible_clicked()
{
	// Flips the manager's state and keeps the result in drawingVisible, which isDrawPenActive
	// answers from.
	const bool visible = !pens()->isVisible();
	drawingVisible = visible;
	pens()->setVisible(visible);
	updateButtons(visible);
	step(visible ? "Visible" : "Invisible");
	analog(visible ? "Visible" : "Invisible");
}

void VTODrawPenView::OnUndoDisabled(bool disabled)
{
	undo->setEnabled(!disabled);
}

void VTODrawPenView::OnRedoDisabled(bool disabled)
{
	redo->setEnabled(!disabled);
}

// Sets the enabled states from the manager's current state. A hidden drawing disables editing but
// leaves the visibility button alone, as that is the way back. With the rubber active on a shown
// drawing, clear stays enabled while width and colour do not.
void VTODrawPenView::updateButtons(bool visible)
{
	undo->setEnabled(!pens()->isUndoEmpty() && visible);
	redo->setEnabled(!pens()->isRedoEmpty() && visible);
	const bool options = visible && pens()->toolType() != DrawPenToolRubber;
	width->setEnabled(options);
	color->setEnabled(options);
	widgetDraw->setEnabled(visible);
	clear->setEnabled(visible);
	vto_flush_style(visibleButton, "visibled", visible);
}

// Brings the bar in line with the manager after a scene change. The reset, if asked for, and the
// new scene go first, because what follows reads the manager's values. The same handlers as for a
// click are used, so they also write those values back and send their analog events.
void VTODrawPenView::refreshForScene(OBSScene scene, bool resetTools)
{
	if (resetTools)
		pens()->resetTools();
	pens()->setScene(scene);
	// Checking a button that is already checked sends no toggle, so the tool handler runs only if
	// the tool differs from the one shown.
	if (QAbstractButton *tool = tools->button(pens()->toolType()))
		tool->setChecked(true);
	selectShape(pens()->shapeType());
	widthGroupButtonChanged(pens()->lineWidthIndex());
	colorGroupButtonChanged(pens()->colorIndex());
	drawingVisible = pens()->isVisible();
	// Has to be last: a tool toggle above enables width and colour even when the drawing is
	// hidden.
	updateButtons(drawingVisible);
}

// Releases the opener when its popup hides, unless the cursor is on the opener. In that case the
// click that closed the popup is about to toggle the button itself; unchecking it here would make
// that click check it again and reopen the popup.
bool VTODrawPenView::eventFilter(QObject *watched, QEvent *event)
{
	if (event->type() == QEvent::Hide) {
		const QPoint at = QCursor::pos();
		auto over = [&at](QWidget *w) { return w->rect().contains(w->mapFromGlobal(at)); };
		if (watched == shapes) {
			if (!over(shapeOpen))
				shapeOpen->setChecked(false);
			// Done wherever the cursor is, as the popup is closed in both cases.
			vto_flush_style(shapeOpen, "open", true);
		} else if (watched == widths) {
			if (!over(width))
				width->setChecked(false);
		} else if (watched == colors) {
			if (!over(color))
				color->setChecked(false);
		}
	}
	return QFrame::eventFilter(watched, event);
}

// Chooses between two sets of spacing by comparing the bar's width with the limits of
// frameContent. At its maximum width or more the gaps are 20 and 10 with a margin of 46; below
// that they are 16 and 6 with 38. Under the minimum the spacing is left as it was.
void VTODrawPenView::resizeEvent(QResizeEvent *event)
{
	QFrame::resizeEvent(event);
	// Qualified because the member named width, a button, hides QWidget's function.
	const int w = QFrame::width();
	const int minimum = frameContent->minimumWidth();
	const int maximum = frameContent->maximumWidth();
	if (w < minimum)
		return;
	const bool wide = w >= maximum;
	const int outer = wide ? 20 : 16;
	const int innerSpacing = wide ? 10 : 6;
	const int margin = wide ? 46 : 38;
	for (QHBoxLayout *layout : {layoutWidget, layoutDraw, layoutOptions})
		layout->setSpacing(outer);
	for (QHBoxLayout *layout : {layout5, layout3, layout4, layout7})
		layout->setSpacing(innerSpacing);
	layoutWidget->setContentsMargins(margin, 0, 0, 0);
	layoutOptions->setContentsMargins(0, 0, margin, 0);
}

void VTODrawPenView::showEvent(QShowEvent *event)
{
	QFrame::showEvent(event);
	VTOBasic *studio = VTOBasic::instance();
	if (studio && studio->getMainView())
		studio->getMainView()->updateSideBarButtonShowMode(k_drawPenSideBarId, true);
	pens()->updateCursor();
	if (studio)
		studio->checkDrawPenVisibleState();
}

// Mirrors showEvent: the side bar button is updated first, then VTOBasic checks the drawing state
// again, and at that point isDrawPenActive gives false.
void VTODrawPenView::hideEvent(QHideEvent *event)
{
	QFrame::hideEvent(event);
	VTOBasic *studio = VTOBasic::instance();
	if (studio && studio->getMainView())
		studio->getMainView()->updateSideBarButtonShowMode(k_drawPenSideBarId, false);
	if (studio)
		studio->checkDrawPenVisibleState();
}
