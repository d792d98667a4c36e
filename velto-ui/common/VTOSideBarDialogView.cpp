#include "VTOSideBarDialogView.h"

#include "app-access.hpp"

#include "main/VTOMainView.h"
#include "main/beside-frame-placement.hpp"
#include "obs-app.hpp"

#include <host-api/window-config.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOViews.h>

#include <util/config-file.h>

#include <QCoreApplication>
#include <QHideEvent>
#include <QLayout>
#include <QMetaEnum>
#include <QShowEvent>

namespace {

VTOMainView *main_frame()
{
	return qobject_cast<VTOMainView *>(vto_get_main_view());
}

} // namespace

VTOSideBarDialogView::VTOSideBarDialogView(DialogInfo info, QWidget *parent) : VTODialogView(info, parent), m_info(info)
{
	// Frameless before the first show: changing the flags of a shown window
	// hides it, which would be recorded as a close.
	disableWinSystemBorder();
}

VTOSideBarDialogView::~VTOSideBarDialogView()
{
	// Before the frame was first shown, this window's place means nothing
	// yet; nor does the place of a window never shown, which was never
	// placed (stored, it reopened in the screen's corner over the frame's
	// title and menu).
	VTOMainView *frame = main_frame();
	const QByteArray section = configSection();
	config_t *config = global_config();
	if (!m_shown || !frame || frame->isFirstShow() || section.isEmpty() || !config)
		return;
	config_set_string(config, section.constData(), "geometry", saveGeometry().toBase64().constData());
	config_save_safe(config, "tmp", nullptr);
}

QByteArray VTOSideBarDialogView::configSection() const
{
	const QMetaEnum features = QMetaEnum::fromType<WindowConfigEnum::FeatureId>();
	return QByteArray(features.valueToKey(m_info.featureId));
}

void VTOSideBarDialogView::onRestoreGeometry()
{
	const QByteArray section = configSection();
	config_t *config = global_config();
	if (section.isEmpty() || !config)
		return;
	const char *stored = config_get_string(config, section.constData(), "geometry");
	if (stored && *stored) {
		vto::ui::toplevelView_restoreGeometry(this, QByteArray::fromBase64(stored));
		if (config_get_bool(config, section.constData(), "isMaxState"))
			showMaximized();
		return;
	}
	VTOMainView *frame = main_frame();
	if (!frame)
		return;
	// Beside the frame's right edge where the screen has room; never over
	// its side bar or title (a wide window fitted into the screen was).
	// Placed at the size it will have: a window its contents widen past
	// the default size would reach over the side bar by the difference.
	ensurePolished();
	if (layout())
		layout()->activate();
	const QSize size = QSize(m_info.defaultWidth, m_info.defaultHeight)
				   .expandedTo(minimumSize())
				   .expandedTo(minimumSizeHint());
	setGeometry(vto_place_beside_main_frame(frame, size, m_info.xOffset));
	// The native window takes the new place only once it is moved again.
	vto_async_call(this, [this] {
		if (!QCoreApplication::instance())
			return;
		const QPoint place = pos();
		move(place.x() - 1, place.y());
		move(place);
	});
}

void VTOSideBarDialogView::showEvent(QShowEvent *event)
{
	disableWinSystemBorder();
	m_shown = true;
	storeShowMode(isVisible());
	vto_async_call(this, [this] {
		if (QCoreApplication::instance())
			vto_window_right_margin_fit(this);
	});
	VTODialogView::showEvent(event);
}

void VTOSideBarDialogView::hideEvent(QHideEvent *event)
{
	VTODialogView::hideEvent(event);
	// Windows open at exit keep "showMode" set, so they reopen next time.
	if (vto_get_app_exiting())
		return;
	storeShowMode(isVisible());
}

void VTOSideBarDialogView::storeShowMode(bool shown)
{
	const QByteArray section = configSection();
	config_t *config = global_config();
	if (section.isEmpty() || !config)
		return;
	config_set_bool(config, section.constData(), "showMode", shown);
	config_save_safe(config, "tmp", nullptr);
}
