#pragma once
// A projector: a source, a scene, the preview, the studio-mode program or
// the multiview in a window of its own, windowed or full screen on one
// monitor. The main window hosts it in a dialog view and keeps the list.

#include "locked-weak-source.hpp"
#include "qt-display.hpp"

#include <obs.hpp>

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

class Multiview;
class OBSBasic;
class QScreen;
class VTODialogView;

enum class ProjectorType {
	Source = 0,
	Scene = 1,
	Preview = 2,
	StudioProgram = 3,
	Multiview = 4,
	ChatTemplate = 5,
};

// The part of a cx x cy display a w x h picture fills, bars left equal on
// both sides (integer halves, as the viewport takes them).
struct ProjectorFit {
	// The viewport.
	int x = 0, y = 0;
	int cx = 0, cy = 0;
	float scale = 1.0f;
	// The fitted picture's size, truncated.
	int width = 0, height = 0;
};
ProjectorFit projector_fit(uint32_t w, uint32_t h, uint32_t cx, uint32_t cy);

// One entry per monitor text, in screen order: "Display %1" for a screen
// without a name, then its device-pixel size and position.
QStringList get_projector_monitor_names();

// One action per monitor, triggering the slot and carrying its index in the
// property "monitor".
template<typename Receiver, typename Slot> void AddProjectorMonitorActions(QMenu *menu, Receiver *receiver, Slot slot)
{
	const QStringList names = get_projector_monitor_names();
	for (int i = 0; i < names.size(); ++i) {
		QAction *action = menu->addAction(names[i]);
		QObject::connect(action, &QAction::triggered, receiver, slot);
		action->setProperty("monitor", i);
	}
}

// Escape closes a full-screen projector's window, which has no caption;
// a windowed one gets the icon, minimise and maximise buttons and a caption.
void setup_projector_frame(VTODialogView *window, bool fullscreen);

class OBSProjector : public OBSQTDisplay {
	Q_OBJECT

public:
	// The main window gives studio mode, the current scene and the program
	// to the preview and multiview projectors; null means the application's.
	OBSProjector(QWidget *parent, obs_source_t *source, int monitor, ProjectorType type, OBSBasic *main = nullptr);
	~OBSProjector() override;

	// A new reference, or null.
	OBSSource GetSource() const;
	ProjectorType GetProjectorType() const { return type; }
	int GetMonitor() const { return savedMonitor; }
	bool IsAlwaysOnTop() const { return isAlwaysOnTop; }
	bool IsAlwaysOnTopOverridden() const { return isAlwaysOnTopOverridden; }
	void SetIsAlwaysOnTop(bool isAlwaysOnTop, bool isOverridden);
	bool IsVertical() const { return isVertical; }
	void SetIsVertical(bool vertical) { isVertical = vertical; }

	// Full-screen projectors hide the cursor when "HideProjectorCursor" is
	// on (never a multiview); windowed ones are left alone.
	void SetHideCursor();
	void UpdateCursor() { SetHideCursor(); }

	// The title again, on the window it sits in now.
	void RefreshTitle();
	// The window the projector sits in, when it is a dialog view.
	VTODialogView *DialogView() const;
	// The right-click menu, built anew each time; the caller runs it.
	QMenu *BuildContextMenu();

	// Every open multiview re-reads its settings; none renders meanwhile.
	static void UpdateMultiviewProjectors();
	// Multiviews show the scenes in list order, so a reorder redraws them.
	static void RefreshMultiviews() { UpdateMultiviewProjectors(); }

	// The display's draw callbacks (graphics thread); tests draw them into
	// a texture of their own.
	static void OBSRender(void *data, uint32_t cx, uint32_t cy);
	static void OBSRenderMultiview(void *data, uint32_t cx, uint32_t cy);

signals:
	void notifyClose();

public slots:
	void EscapeTriggered();
	void OpenFullScreenProjector();
	void ResizeToContent();
	void OpenWindowedProjector();
	void AlwaysOnTopToggled(bool alwaysOnTop);
	void ScreenRemoved(QScreen *screen_);

public:
	Q_INVOKABLE void RenameProjector(QString oldName, QString newName);

protected:
	void mousePressEvent(QMouseEvent *event) override;
	void mouseDoubleClickEvent(QMouseEvent *event) override;
	void closeEvent(QCloseEvent *event) override;

private:
	static void OBSSourceRenamed(void *data, calldata_t *params);
	static void OBSSourceDestroyed(void *data, calldata_t *params);

	OBSBasic *mainWindow() const;
	void SetMonitor(int monitor);
	void UpdateProjectorTitle(QString name);
	void UpdateMultiview();
	QSize baseSize(obs_source_t *source, bool chatTemplate) const;
	// Studio mode: the preview follows the current scene (graphics thread).
	void followPreviewScene();

	LockedWeakSource weakSource;
	std::vector<OBSSignal> sigs;
	bool isAlwaysOnTop = false;
	bool isAlwaysOnTopOverridden = false;
	int32_t savedMonitor = -1;
	ProjectorType type = ProjectorType::Source;
	std::unique_ptr<Multiview> multiview;
	// Read by the draws on the graphics thread.
	std::atomic<bool> ready = false;
	QRect prevGeometry;
	QPointer<QScreen> screen;
	std::atomic<bool> isVertical = false;
	// Outlives its projectors; read on the graphics thread.
	OBSBasic *main = nullptr;
	bool mouseSwitching = false;
	bool transitionOnDoubleClick = false;
};
