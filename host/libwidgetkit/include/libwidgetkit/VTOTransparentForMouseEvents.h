#pragma once
// Widgets that a frameless window's caption and edges see through: a press
// on one of them (or on a child it does not exclude) drags or resizes the
// window as a press on the window itself would.
//
// A transparent widget may keep some children for itself:
//   property "excludeSpecChildren" (QStringList): object names of direct
//     children that take their presses (buttons in a caption);
//   property "excludeChildren" = "All": every child does.

#include <QWidget>

class QPoint;

namespace vto::ui {

// The mark of a transparent widget; the template below carries it.
class MouseTransparent {
public:
	virtual ~MouseTransparent() = default;
};

bool isMouseTransparent(const QWidget *widget);

// Whether a press on `hit` falls through to `top`'s own handling. True for
// `top` itself (or no hit); false when `hit` is not inside `top`.
bool passesMouseToToplevel(const QWidget *hit, const QWidget *top);

} // namespace vto::ui

template<class QtWidget> class VTOTransparentForMouseEvents : public QtWidget, public vto::ui::MouseTransparent {
public:
	using QtWidget::QtWidget;
};
