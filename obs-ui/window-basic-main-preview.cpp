#include "window-basic-main.hpp"

#include "ui_OBSBasic.h"
#include "window-basic-preview.hpp"

#include <graphics/graphics.h>
#include <libobs-vto/vertical-canvas.h>
#include <util/platform.h>

#include "log/log-wrappers.hpp"

#include <algorithm>

#include <QEvent>
#include <QWindow>

namespace {

// The display can be made only once its native window is exposed, which no
// widget event reports on X11; the window's own expose event does.
class ExposeWatcher : public QObject {
public:
	explicit ExposeWatcher(OBSQTDisplay *display) : QObject(display), display(display) {}

protected:
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (event->type() == QEvent::Expose && !display->GetDisplay())
			QMetaObject::invokeMethod(display, &OBSQTDisplay::MakeDisplay, Qt::QueuedConnection);
		return QObject::eventFilter(watched, event);
	}

private:
	OBSQTDisplay *display;
};

} // namespace

// The least preview: the program picture scaled into the display. Editing
// overlays, scaling modes and the vertical preview come with the preview's
// own work.
void OBSBasic::RenderPreviewLeast(void *data, uint32_t cx, uint32_t cy)
{
	auto *window = static_cast<OBSBasic *>(data);
	obs_video_info ovi = {};
	if (!obs_get_video_info(&ovi) || !ovi.base_width || !ovi.base_height || !cx || !cy)
		return;

	// Letterboxed into the display, keeping the canvas's aspect.
	const double scale = std::min(double(cx) / ovi.base_width, double(cy) / ovi.base_height);
	const int width = int(ovi.base_width * scale);
	const int height = int(ovi.base_height * scale);
	const int x = (int(cx) - width) / 2;
	const int y = (int(cy) - height) / 2;

	gs_viewport_push();
	gs_projection_push();
	gs_set_viewport(x, y, width, height);
	gs_ortho(0.0f, float(ovi.base_width), 0.0f, float(ovi.base_height), -100.0f, 100.0f);
	obs_render_main_texture();
	gs_projection_pop();
	gs_viewport_pop();

	if (window->previewFramesDrawn.fetch_add(1) == 0)
		window->previewFirstFrameNs = os_gettime_ns();
}

void OBSBasic::ConnectPreviewDisplay()
{
	// Moving the window into the main frame took the preview's native
	// surface, and a display widget never draws on a lost surface again:
	// a fresh one takes its place in the form.
	if (ui->preview->IsSurfaceDestroyed()) {
		OBSBasicPreview *lost = ui->preview;
		auto *fresh = new OBSBasicPreview(lost->parentWidget());
		fresh->setObjectName(lost->objectName());
		fresh->setSizePolicy(lost->sizePolicy());
		fresh->setMinimumSize(lost->minimumSize());
		fresh->setFocusPolicy(lost->focusPolicy());
		fresh->setContextMenuPolicy(lost->contextMenuPolicy());
		fresh->addActions(lost->actions());
		fresh->overflowHidden = lost->overflowHidden;
		fresh->overflowSelectionHidden = lost->overflowSelectionHidden;
		fresh->overflowAlwaysVisible = lost->overflowAlwaysVisible;
		ConnectPreviewWidget(fresh);
		const int at = ui->perviewLayoutHrz->indexOf(lost);
		ui->perviewLayoutHrz->insertWidget(at, fresh, ui->perviewLayoutHrz->stretch(at));
		ui->perviewLayoutHrz->removeWidget(lost);
		delete lost;
		ui->preview = fresh;
		previewDrawDisplay = nullptr;
	}

	OBSBasicPreview *preview = ui->preview;
	connect(preview, &OBSQTDisplay::DisplayCreated, this, [this] {
		// A new display starts without callbacks, whatever the last one had.
		previewDrawDisplay = nullptr;
		AddPreviewDrawCallback();
	});
	if (QWindow *native = preview->windowHandle())
		native->installEventFilter(new ExposeWatcher(preview));
	// The display may already exist when the window was shown before.
	AddPreviewDrawCallback();
}

void OBSBasic::ConnectPreviewWidget(OBSBasicPreview *preview)
{
	connect(
		preview, &OBSQTDisplay::DisplayResized, this, [this] { RefreshForDisplayChange(); },
		Qt::DirectConnection);
	addNudgeFunc(preview);
}

void OBSBasic::AddPreviewDrawCallback()
{
	obs_display_t *display = ui && ui->preview ? ui->preview->GetDisplay() : nullptr;
	if (!display || display == previewDrawDisplay)
		return;
	obs_display_add_draw_callback(display, OBSBasic::RenderPreviewLeast, this);
	previewDrawDisplay = display;
}

void OBSBasic::RemovePreviewDrawCallback()
{
	// Only the live display: the one it was added to may be gone with its surface.
	obs_display_t *display = ui && ui->preview ? ui->preview->GetDisplay() : nullptr;
	if (display && display == previewDrawDisplay)
		obs_display_remove_draw_callback(display, OBSBasic::RenderPreviewLeast, this);
	previewDrawDisplay = nullptr;
}

void OBSBasic::ReleaseDrawing()
{
	RemovePreviewDrawCallback();
	DestroyPrimitives();
}

void OBSBasic::EnablePreviewDisplay(bool enable)
{
	if (ui->preview->GetDisplay())
		obs_display_set_enabled(ui->preview->GetDisplay(), enable);
	ui->previewDisabledWidget->setVisible(!enable);
	ui->previewContainer->setVisible(enable);
}

void OBSBasic::TogglePreview()
{
	if (vto_is_dual_output_on()) {
		// The two previews of dual output come with the preview's own work.
		log_info(false, "main/main-frame", __FILE__, __LINE__, "%s requested; not available yet",
			 "OBSBasic::TogglePreview (dual output)");
		return;
	}
	previewEnabled = !previewEnabled;
	EnablePreviewDisplay(previewEnabled);
}

void OBSBasic::EnablePreview()
{
	if (previewProgramMode)
		return;
	previewEnabled = true;
	EnablePreviewDisplay(true);
}

void OBSBasic::DisablePreview()
{
	if (previewProgramMode)
		return;
	previewEnabled = false;
	EnablePreviewDisplay(false);
}
