#include "libwidgetkit/VTOTransparentForMouseEvents.h"

#include <QStringList>
#include <QVariant>

namespace vto::ui {

namespace {

bool keepsChild(const QWidget *transparent, const QWidget *child)
{
	if (transparent->property("excludeChildren").toString() == QLatin1String("All"))
		return true;
	const QStringList names = transparent->property("excludeSpecChildren").toStringList();
	return !child->objectName().isEmpty() && names.contains(child->objectName());
}

} // namespace

bool isMouseTransparent(const QWidget *widget)
{
	return dynamic_cast<const MouseTransparent *>(widget) != nullptr;
}

bool passesMouseToToplevel(const QWidget *hit, const QWidget *top)
{
	if (!top)
		return false;
	// Walk up as the press would go from one native window to the next:
	// each transparent widget decides for the children below it; plain
	// widgets belong to the transparent widget (or window) that holds them.
	const QWidget *child = nullptr;
	for (const QWidget *widget = hit ? hit : top; widget; widget = widget->parentWidget()) {
		if (widget == top)
			return true;
		if (widget->isWindow())
			return false;
		if (isMouseTransparent(widget)) {
			if (child && keepsChild(widget, child))
				return false;
		} else if (widget->testAttribute(Qt::WA_NativeWindow)) {
			// A native window of its own takes its presses.
			return false;
		}
		child = widget;
	}
	return false;
}

} // namespace vto::ui
