/*
 * Declares the bar as a view over the shared pen manager: the tool, shape, width, colour and
 * stacks live there, and the bar holds widgets, layouts and a copy of the drawing's visibility.
 * Slots named on_pushButton_..._clicked are connected by name, the others in code.
 */
#pragma once
// The draw-pen tool bar above the previews: the tool, shape, width and
// colour, undo, redo and clear, and showing or hiding the scene's drawing.
// Drawing is on while it shows and the drawing is shown.

#include <obs.hpp>

#include <QFrame>
#include <QPointer>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;

class VTODrawPenView : public QFrame {
	Q_OBJECT

public:
	explicit VTODrawPenView(QWidget *parent = nullptr);
	~VTODrawPenView() override;

	bool isDrawPenActive() const;
	// Re-synchronises the bar and the pen with the scene shown now.
	void refreshForScene(OBSScene scene, bool resetTools);

	// The popups, null until first opened.
	QWidget *shapePopup() const { return shapes; }
	QWidget *widthPopup() const { return widths; }
	QWidget *colorPopup() const { return colors; }

public slots:
	// Runs for the button being unchecked as well as for the one checked.
	void drawGroupButtonChanged(int index, bool checked);
	void shapeGroupButtonChanged(int index);
	void widthGroupButtonChanged(int index);
	void colorGroupButtonChanged(int index);
	void onPenClicked();
	void onHighlighterClicked();
	void onGlowPenClicked();
	void onShapeClicked();
	void onRubberClicked();
	// These names must match the buttons' object names, or connectSlotsByName will not connect
	// them.
	void on_pushButton_ShapeOpen_clicked();
	void on_pushButton_Width_clicked();
	void on_pushButton_Color_clicked();
	void on_pushButton_Undo_clicked();
	void on_pushButton_Redo_clicked();
	void on_pushButton_Clear_clicked();
	void on_pushButton_Visible_clicked();
	void OnUndoDisabled(bool disabled);
	void OnRedoDisabled(bool disabled);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;

private:
	QPushButton *button(const char *name, QHBoxLayout *layout, bool checkable);
	QLabel *separator(const char *name, QHBoxLayout *layout);
	// The prefix names the choices for the style sheet; chosen receives the id of the one clicked.
	QWidget *makePopup(const char *prefix, int rows, int columns, void (VTODrawPenView::*chosen)(int));
	void openPopup(QWidget *popup, QPushButton *opener, QSize size, int dx);
	void selectShape(int index);
	void updateButtons(bool visible);

	// Copy of the manager's visibility, renewed by refreshForScene and the visibility button.
	bool drawingVisible = true;
	// Button ids are the tool constants.
	QButtonGroup *tools = nullptr;
	// Owned by the bar as child widgets; the pointers become null if a popup is destroyed.
	QPointer<QWidget> shapes;
	QPointer<QWidget> widths;
	QPointer<QWidget> colors;

	QWidget *frameContent = nullptr;
	QWidget *widget = nullptr;
	QWidget *widgetDraw = nullptr;
	QWidget *widgetOptions = nullptr;
	// Kept because resizeEvent changes the spacing of these layouts.
	QHBoxLayout *layoutWidget = nullptr;
	QHBoxLayout *layoutDraw = nullptr;
	QHBoxLayout *layoutOptions = nullptr;
	QHBoxLayout *layout5 = nullptr;
	QHBoxLayout *layout3 = nullptr;
	QHBoxLayout *layout4 = nullptr;
	QHBoxLayout *layout7 = nullptr;
	QPushButton *pen = nullptr;
	QPushButton *highlighter = nullptr;
	QPushButton *glowPen = nullptr;
	QPushButton *curShape = nullptr;
	QPushButton *shapeOpen = nullptr;
	QPushButton *rubber = nullptr;
	// Hides QWidget::width() inside this class; write QFrame::width() for the bar's own width.
	QPushButton *width = nullptr;
	QPushButton *color = nullptr;
	QPushButton *undo = nullptr;
	QPushButton *redo = nullptr;
	QPushButton *clear = nullptr;
	QPushButton *visibleButton = nullptr;
	// Kept so that the destructor can end both links to the manager, which is shared.
	QMetaObject::Connection undoConnection;
	QMetaObject::Connection redoConnection;
};
