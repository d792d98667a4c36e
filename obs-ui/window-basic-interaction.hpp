#pragma once
// A window that shows one source, fitted, and hands the user's mouse, wheel,
// key and focus input to it, for sources with a user interface of their own.

#include <obs.hpp>

#include <QDialog>

#include <memory>

class OBSBasic;
class OBSEventFilter;
class OBSQTDisplay;
class QInputEvent;
class QKeyEvent;
class QMouseEvent;
class QVBoxLayout;
class QWheelEvent;
struct obs_mouse_event;

namespace Ui {
struct OBSBasicInteraction {
	QVBoxLayout *verticalLayout = nullptr;
	OBSQTDisplay *preview = nullptr;
	void setupUi(QDialog *dialog);
};
} // namespace Ui

class OBSBasicInteraction : public QDialog {
	Q_OBJECT

public:
	OBSBasicInteraction(QWidget *parent, OBSSource source);
	~OBSBasicInteraction() override;

	OBSQTDisplay *Preview() const;
	// Widget coordinates to the source's pixels; false outside the drawing
	// (its far edges count as inside).
	bool MapToSourceXY(int x, int y, int &relX, int &relY) const;
	static int TranslateKeyModifiers(const QInputEvent *event, bool mouseEvent);
	static int TranslateMouseModifiers(const QMouseEvent *event);

protected:
	void closeEvent(QCloseEvent *event) override;
	void moveEvent(QMoveEvent *event) override;

private:
	OBSBasic *main = nullptr;
	std::unique_ptr<Ui::OBSBasicInteraction> ui;
	OBSSource source;
	OBSSignal removeSignal;
	OBSSignal renameSignal;
	std::unique_ptr<OBSEventFilter> eventFilter;
	bool drawing = false;
	bool screenWatched = false;

	OBSEventFilter *BuildEventFilter();
	void UpdateColorSpaces();
	bool SendMouseClick(QMouseEvent *event);
	bool SendMouseMove(QMouseEvent *event);
	bool SendLeave();
	bool SendMouseWheel(QWheelEvent *event);
	bool SendFocus(bool focus);
	bool SendKey(QKeyEvent *event);

	static void RenderInteractionPreview(void *data, uint32_t cx, uint32_t cy);
	static void OnSourceRemoved(void *data, calldata_t *params);
	static void OnSourceRenamed(void *data, calldata_t *params);
};
