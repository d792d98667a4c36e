#include "window-basic-preview.hpp"

#include <QPointer>

namespace {
// The first preview made is the editing one; a replacement takes over.
QPointer<OBSBasicPreview> &current_preview()
{
	static QPointer<OBSBasicPreview> preview;
	return preview;
}
} // namespace

OBSBasicPreview::OBSBasicPreview(QWidget *parent, Qt::WindowFlags flags) : OBSQTDisplay(parent, flags)
{
	current_preview() = this;
}

OBSBasicPreview::~OBSBasicPreview() = default;

OBSBasicPreview *OBSBasicPreview::Instance()
{
	return current_preview().data();
}

void OBSBasicPreview::SetHoveredItems(std::vector<OBSSceneItem> items)
{
	std::lock_guard lock(selectMutex);
	hoveredPreviewItems = std::move(items);
}

std::vector<OBSSceneItem> OBSBasicPreview::HoveredItems()
{
	std::lock_guard lock(selectMutex);
	return hoveredPreviewItems;
}
