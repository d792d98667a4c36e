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
	// Each transparent widget decides for the children below it; plain
	// widgets belong to the transparent widget (or window) that holds them.
	// Native windows count for nothing here: Qt makes siblings of a native
	// widget native too.
	const QWidget *child = nullptr;
	for (const QWidget *widget = hit ? hit : top; widget; widget = widget->parentWidget()) {
		if (widget == top)
			return true;
		if (widget->isWindow())
			return false;
		if (isMouseTransparent(widget) && child && keepsChild(widget, child))
			return false;
		child = widget;
	}
	return false;
}

} // namespace vto::ui
