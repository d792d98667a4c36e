/*
 * Routes pointer input and commands to the drawing of the scene last given to setScene; without
 * such a drawing, strokes and undo are ignored. A scene's name must be added before setScene looks
 * it up, and later changes to the map leave `current` as it is. The map, the core and the
 * replaceable sources have a mutex each, while the current drawing and the tool settings are
 * atomics that other threads read without one. The tool, shape, colour and width setters also
 * rebuild the cursor image.
 */
#include "VTODrawPenMgr.h"

#include "VTODrawPenCore.h"
#include "VTODrawPenWin.h"
#include "main/VTOBasic.h"

#include <libobs-vto/scene-canvas.h>

#include <libjournal/journal.h>

#include <QPainter>
#include <QRadialGradient>

namespace {

// The preview reaches the pen through the base's seam.
const bool k_pen_control_registered = [] {
	// The provider is a function, so the manager is constructed when instance() is first called
	// and not by this registration.
	set_draw_pen_provider([] { return VTODrawPenMgr::instance(); });
	return true;
}();

void logShortcut(const char *word, const char *message)
{
	vto_logex(false, VTO_LOG_INFO, "main/drawpen", __FILE__, __LINE__, {{"X-DP-SHORTCUT", word}}, 0, message);
}

// Both tables are indexed by the raw tool or shape value: a new enum entry needs a row here and a
// wider bound in setToolType or setShapeType.
const char *const kToolLogs[5][2] = {{"Pen", "Pen Clicked"},
				     {"Hightlighter", "Hightlighter Clicked"},
				     {"GlowPen", "Glow Pen Clicked"},
				     {"2DShape", "2D Shape Clicked"},
				     {"Rubber", "Rubber Clicked"}};
const char *const kShapeLogs[5][2] = {{"StraightLine", "Straight Line Clicked"},
				      {"Line", "Line Clicked"},
				      {"Rectangele", "Rectangele Clicked"},
				      {"Round", "Round Clicked"},
				      {"Triangle", "Triangle Clicked"}};

// Red sits in the lowest byte and alpha in the highest: 0xFFD8F706 gives red 0x06, green 0xF7,
// blue 0xD8 and alpha 0xFF.
QColor colorOf(uint32_t value)
{
	return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF),
		      int((value >> 24) & 0xFF));
}

bool isWhite(uint32_t value)
{
	// Alpha is masked off, so a translucent white counts as white too.
	return (value & 0xFFFFFF) == 0xFFFFFF;
}

QImage emptyPixmap(int cx, int cy)
{
	// A QImage without area is null and cannot be painted on, hence at least one pixel each way. A
	// new image's pixels are uninitialised until the fill.
	QImage pixmap(std::max(cx, 1), std::max(cy, 1), QImage::Format_ARGB32_Premultiplied);
	pixmap.fill(Qt::transparent);
	return pixmap;
}

void prepare(QPainter &painter)
{
	painter.setRenderHint(QPainter::Antialiasing);
	painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

} // namespace

VTODrawPenMgr *VTODrawPenMgr::instance()
{
	static VTODrawPenMgr manager;
	return &manager;
}

bool VTODrawPenMgr::smoothCursor() const
{
	return tool == DrawPenToolShape || tool == DrawPenToolRubber;
}

namespace {

OBSSceneAutoRelease mainWindowScene()
{
	OBSSceneAutoRelease scene;
	VTOBasic::withInstance([&scene](VTOBasic &main) { scene = main.GetCurrentScene(); });
	return scene;
}

float mainWindowPreviewScale()
{
	VTOBasic *main = VTOBasic::instance();
	return main ? main->GetPreviewGeometry(false).scale : 1.0f;
}

} // namespace

VTODrawPenMgr::VTODrawPenMgr() : sceneSource(mainWindowScene), scaleSource(mainWindowPreviewScale) {}

VTODrawPenMgr::~VTODrawPenMgr()
{
	release();
}

void VTODrawPenMgr::addScene(const QString &name)
{
	auto fresh = std::make_shared<VTODrawPenWin>();
	// Declared before the lock and so destroyed after it: a replaced drawing's destructor runs
	// with the mutex free. The other methods that drop drawings do the same.
	std::shared_ptr<VTODrawPenWin> gone;
	std::lock_guard lock(drawingsMutex);
	gone = std::exchange(drawings[name], std::move(fresh));
}

void VTODrawPenMgr::removeScene(const QString &name)
{
	std::shared_ptr<VTODrawPenWin> gone;
	std::lock_guard lock(drawingsMutex);
	auto it = drawings.find(name);
	if (it == drawings.end())
		return;
	gone = std::move(it->second);
	drawings.erase(it);
}

void VTODrawPenMgr::renameScene(const QString &oldName, const QString &newName)
{
	std::shared_ptr<VTODrawPenWin> gone;
	std::lock_guard lock(drawingsMutex);
	auto it = drawings.find(oldName);
	if (it == drawings.end() || oldName == newName)
		return;
	std::shared_ptr<VTODrawPenWin> moved = std::move(it->second);
	drawings.erase(it);
	// A drawing already kept under the new name is replaced by the moved one. If the old name is
	// unknown, the new name's drawing stays.
	gone = std::exchange(drawings[newName], std::move(moved));
}

void VTODrawPenMgr::removeAllScenes()
{
	std::map<QString, std::shared_ptr<VTODrawPenWin>> gone;
	std::lock_guard lock(drawingsMutex);
	gone.swap(drawings);
}

void VTODrawPenMgr::clearAllScenes()
{
	// The list shares ownership, so each clear() runs without the mutex and on a drawing that
	// stays alive even if its scene is removed meanwhile.
	std::vector<std::shared_ptr<VTODrawPenWin>> all;
	{
		std::lock_guard lock(drawingsMutex);
		for (const auto &[name, win] : drawings)
			all.push_back(win);
	}
	for (const auto &win : all)
		win->clear();
}

bool VTODrawPenMgr::hasScene(const QString &name) const
{
	std::lock_guard lock(drawingsMutex);
	return drawings.count(name) != 0;
}

std::shared_ptr<VTODrawPenWin> VTODrawPenMgr::drawing(const QString &name) const
{
	std::lock_guard lock(drawingsMutex);
	auto it = drawings.find(name);
	return it == drawings.end() ? nullptr : it->second;
}

std::shared_ptr<VTODrawPenWin> VTODrawPenMgr::currentDrawing() const
{
	return current.load();
}

QStringList VTODrawPenMgr::sceneNames() const
{
	std::lock_guard lock(drawingsMutex);
	QStringList names;
	for (const auto &[name, win] : drawings)
		names << name;
	return names;
}

void VTODrawPenMgr::setScene(OBSScene scene)
{
	obs_video_info ovi;
	if (obs_initialized() && obs_get_video_info(&ovi)) {
		canvasCx = int(ovi.base_width);
		canvasCy = int(ovi.base_height);
	}
	const char *name = obs_source_get_name(obs_scene_get_source(scene));
	// A scene whose name has no drawing makes `current` null, and pointer input is then ignored
	// until a scene with a drawing is set.
	const auto win = drawing(QString::fromUtf8(name ? name : ""));
	current.store(win);
	{
		std::lock_guard lock(coreMutex);
		// The core draws through libobs' graphics; without video there is
		// nothing to draw on yet.
		if (win && !drawCore && obs_initialized() && obs_get_video())
			drawCore = std::make_shared<VTODrawPenCore>();
		if (drawCore)
			drawCore->resizeTextures();
	}
	// Raised after `current` is stored, so a thread that takes the flag and then reads the current
	// drawing finds the new one.
	sceneChanged.exchange(true);
}

void VTODrawPenMgr::signalRedraw()
{
	wakeups.set(DrawPenEventRedraw);
}

bool VTODrawPenMgr::isInsideCanvas(const vec2 &point)
{
	obs_video_info ovi = {};
	// Without video the canvas counts as 0 by 0, and only the point (0,0) is inside. The edges are
	// included: on a 1920 wide canvas x = 1920 still passes.
	if (!obs_initialized() || !obs_get_video_info(&ovi))
		ovi.base_width = ovi.base_height = 0;
	return point.x >= 0.0f && point.x <= float(ovi.base_width) && point.y >= 0.0f &&
	       point.y <= float(ovi.base_height);
}

void VTODrawPenMgr::mousePress(const vec2 &point)
{
	const auto win = current.load();
	if (!win)
		return;
	// Decided once per press and kept for the gesture: a stroke begun inside goes on when the
	// pointer leaves the canvas, and one begun outside stays ignored when it enters.
	pressInside = isInsideCanvas(point);
	if (!pressInside)
		return;
	if (tool == DrawPenToolRubber)
		win->eraseAt(point);
	else
		win->mousePress(point);
}

void VTODrawPenMgr::mouseMove(const vec2 &point)
{
	continueStroke(point, &VTODrawPenWin::mouseMove);
}

void VTODrawPenMgr::mouseRelease(const vec2 &point)
{
	continueStroke(point, &VTODrawPenWin::mouseRelease);
}

void VTODrawPenMgr::continueStroke(const vec2 &point, void (VTODrawPenWin::*draw)(const vec2 &))
{
	// The local copy keeps the drawing alive through the call, even if another thread switches
	// scenes.
	const auto win = current.load();
	if (!win || !pressInside)
		return;
	if (tool == DrawPenToolRubber)
		win->eraseAt(point);
	else
		(win.get()->*draw)(point);
}

void VTODrawPenMgr::undo()
{
	logShortcut("Undo", "Undo Clicked");
	if (const auto win = current.load())
		win->undo();
}

void VTODrawPenMgr::redo()
{
	logShortcut("Redo", "Redo Clicked");
	if (const auto win = current.load())
		win->redo();
}

void VTODrawPenMgr::clear()
{
	logShortcut("Clear", "Clear Clicked");
	if (const auto win = current.load())
		win->clear();
}

void VTODrawPenMgr::setVisible(bool visible)
{
	const auto win = current.load();
	if (visible) {
		updateCursor();
		if (const auto drawer = core(); drawer && !sceneChanged.load())
			drawer->showSceneCanvas(true);
	} else {
		// Without a scene the hide ends here, and the drawing keeps its visibility.
		OBSSceneAutoRelease scene = currentScene();
		if (!scene)
			return;
		// Hidden first, so that the drawing thread hands over nothing more.
		if (win)
			win->setVisible(false);
		vto_scene_update_canvas(scene, nullptr, false);
		return;
	}
	if (win)
		win->setVisible(visible);
}

bool VTODrawPenMgr::isVisible() const
{
	const auto win = current.load();
	// With no current drawing the pen reports itself visible, with nothing to undo or redo.
	return win ? win->isVisible() : true;
}

bool VTODrawPenMgr::isUndoEmpty() const
{
	const auto win = current.load();
	return win ? win->isUndoEmpty() : true;
}

bool VTODrawPenMgr::isRedoEmpty() const
{
	const auto win = current.load();
	return win ? win->isRedoEmpty() : true;
}

void VTODrawPenMgr::setToolType(int value)
{
	tool = value;
	updateCursor();
	if (value >= 0 && value < 5)
		logShortcut(kToolLogs[value][0], kToolLogs[value][1]);
}

void VTODrawPenMgr::setShapeType(int value)
{
	shape = value;
	updateCursor();
	if (value >= 0 && value < 5)
		logShortcut(kShapeLogs[value][0], kShapeLogs[value][1]);
}

void VTODrawPenMgr::setColorIndex(int index)
{
	// The index is stored as given, but one outside the palette leaves the colour unchanged. The
	// width setter below treats its index the same way.
	colorIdx = index;
	if (index >= 0 && index < 12)
		colorValue = kPalette[index];
	updateCursor();
	vto_logex(false, VTO_LOG_INFO, "main/drawpen", __FILE__, __LINE__, {{"X-DP-SHORTCUT", "SetColor"}}, 1,
		  "Set Color %d", index);
}

void VTODrawPenMgr::setLineWidthIndex(int index)
{
	widthIdx = index;
	if (index >= 0 && index < 5)
		width = kLineWidths[index];
	updateCursor();
	vto_logex(false, VTO_LOG_INFO, "main/drawpen", __FILE__, __LINE__, {{"X-DP-SHORTCUT", "SetLineWidth"}}, 1,
		  "Set Line Width %d", index);
}

void VTODrawPenMgr::setColor(uint32_t value)
{
	// The palette index stays as it was, so colorIndex() need not match a colour set this way.
	colorValue = value;
	updateCursor();
}

void VTODrawPenMgr::setLineWidth(int value)
{
	width = value;
	updateCursor();
}

void VTODrawPenMgr::resetTools()
{
	// These repeat the initial values of the members and must change along with them; 8 is the
	// entry of kLineWidths at index 1.
	colorValue = kPalette[0];
	colorIdx = 0;
	widthIdx = 1;
	width = 8;
	tool = 0;
	shape = 0;
}

float VTODrawPenMgr::previewScale() const
{
	std::lock_guard lock(sourcesMutex);
	// The source runs with sourcesMutex held, so it must not call the source setters or anything
	// that updates the cursor: the mutex is not recursive.
	return scaleSource ? scaleSource() : 1.0f;
}

void VTODrawPenMgr::updateCursor()
{
	const float k = previewScale();
	const int w = width;
	const uint32_t value = colorValue;
	const QColor colour = colorOf(value);
	const QColor ring = isWhite(value) ? QColor(0x12, 0x12, 0x12) : QColor(Qt::white);
	// Half the line width, halved as an integer and then scaled: width 8 at scale 0.5 gives 2. The
	// pen's image is then 6 pixels square, with a ring of radius 3 under a disc of radius 2, which
	// leaves one pixel of ring showing.
	const int s = int(float(w / 2) * k);

	switch (tool.load()) {
	case DrawPenToolPen: {
		const int size = s + 4;
		QImage pixmap = emptyPixmap(size, size);
		QPainter painter(&pixmap);
		prepare(painter);
		painter.setPen(Qt::transparent);
		const QPoint centre(size / 2, size / 2);
		painter.setBrush(ring);
		painter.drawEllipse(centre, size / 2, size / 2);
		painter.setBrush(colour);
		painter.drawEllipse(centre, (s + 2) / 2, (s + 2) / 2);
		painter.end();
		cursor = pixmap;
		break;
	}
	case DrawPenToolHighlighter: {
		const int t = s + 2;
		// An upright bar, narrower than high: width 8 at scale 1 gives t = 6, so 4 by 8 pixels.
		const int cx = int(t * 0.7);
		const int cy = t + 2;
		QImage pixmap = emptyPixmap(cx, cy);
		QPainter painter(&pixmap);
		prepare(painter);
		// For white the painter keeps its default black pen, so the bar still has a visible
		// border.
		if (!isWhite(value))
			painter.setPen(Qt::white);
		painter.setBrush(colour);
		painter.setOpacity(0.8);
		painter.drawRect(0, 0, cx, cy);
		painter.end();
		cursor = pixmap;
		break;
	}
	case DrawPenToolGlowPen: {
		// The 4 is added before truncation, so the radius stays at least 4 for thin lines. Width 8
		// at scale 1 gives a glow of radius 8, a coloured disc of 5 and a white core of 4.
		const int r = int(float(w / 2) * k + 4.0f);
		QImage pixmap = emptyPixmap(2 * r, 2 * r);
		QPainter painter(&pixmap);
		prepare(painter);
		painter.setPen(Qt::transparent);
		const QPointF centre(r, r);
		QRadialGradient glow(centre, r, centre);
		glow.setColorAt(0, colour);
		glow.setColorAt(1, Qt::transparent);
		painter.setOpacity(0.8);
		painter.setBrush(glow);
		painter.drawEllipse(centre, r, r);
		const int middle = int(r * 0.7);
		// A white pen gets a dark disc here, as the white core would not stand out on its own
		// colour.
		painter.setBrush(isWhite(value) ? QColor(0x12, 0x12, 0x12) : colour);
		painter.drawEllipse(centre, middle, middle);
		const int core = int(float(r) * 0.6f);
		painter.setOpacity(1.0);
		painter.setBrush(Qt::white);
		painter.drawEllipse(centre, core, core);
		painter.end();
		cursor = pixmap;
		break;
	}
	// The shape and rubber cursors are fixed pictures that ignore colour, width and scale;
	// smoothCursor() answers true for these two tools.
	case DrawPenToolShape:
		cursor = QImage(":/resource/images/draw-pen/ic-cursor-shap.svg");
		break;
	case DrawPenToolRubber:
		cursor = QImage(":/resource/images/draw-pen/ic-cursor-eraser.svg");
		break;
	// An unknown tool keeps the cursor made before.
	default:
		break;
	}
}

void VTODrawPenMgr::setCanvasSize(int cx, int cy)
{
	// Stored before the core and the drawing are told, so that canvasSize() already answers the
	// new size while they resize.
	canvasCx = cx;
	canvasCy = cy;
	if (const auto drawer = core())
		drawer->resizeTextures();
	if (const auto win = current.load())
		win->resize(float(cx), float(cy));
}

void VTODrawPenMgr::canvasSize(int *cx, int *cy) const
{
	*cx = canvasCx;
	*cy = canvasCy;
}

std::vector<vec2> VTODrawPenMgr::currentPoints() const
{
	const auto win = current.load();
	return win ? win->currentPoints() : std::vector<vec2>();
}

std::vector<VTODrawPenStroke> VTODrawPenMgr::strokes() const
{
	const auto win = current.load();
	return win ? win->strokes() : std::vector<VTODrawPenStroke>();
}

void VTODrawPenMgr::eraseStroke(const std::string &id)
{
	if (const auto win = current.load())
		win->eraseStroke(id);
}

std::shared_ptr<VTODrawPenCore> VTODrawPenMgr::core() const
{
	std::lock_guard lock(coreMutex);
	// The caller gets a share of its own, so the core outlives a release() that happens while it
	// is in use.
	return drawCore;
}

void VTODrawPenMgr::setSceneSource(SceneSource source)
{
	std::lock_guard lock(sourcesMutex);
	// An empty function restores the main window's scene.
	sceneSource = source ? std::move(source) : SceneSource(mainWindowScene);
}

OBSSceneAutoRelease VTODrawPenMgr::currentScene() const
{
	// Copied under the lock and called outside it, so a scene source may take its time or call the
	// setters without blocking other threads.
	SceneSource source;
	{
		std::lock_guard lock(sourcesMutex);
		source = sceneSource;
	}
	return source ? source() : OBSSceneAutoRelease();
}

void VTODrawPenMgr::setPreviewScaleSource(std::function<float()> source)
{
	std::lock_guard lock(sourcesMutex);
	scaleSource = source ? std::move(source) : std::function<float()>(mainWindowPreviewScale);
}

void VTODrawPenMgr::release()
{
	// Destroyed after the lock is released, so that a thread calling core() during the teardown
	// gets null instead of waiting. A second call, such as the destructor's, finds nothing left to
	// drop.
	std::shared_ptr<VTODrawPenCore> gone;
	std::lock_guard lock(coreMutex);
	gone = std::move(drawCore);
}
