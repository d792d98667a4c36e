#include "frame-close-deferral.hpp"

#include "log/log-wrappers.hpp"

#include <QEvent>

namespace {
constexpr const char *k_module = "main/main-frame";
} // namespace

FrameCloseDeferral::FrameCloseDeferral(QWidget *frame) : frame(frame)
{
	if (frame)
		frame->installEventFilter(this);
}

FrameCloseDeferral::~FrameCloseDeferral()
{
	if (!frame)
		return;
	frame->removeEventFilter(this);
	if (requested) {
		log_info(false, k_module, __FILE__, __LINE__, "main frame close held back until the start-up ended");
		QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
	}
}

bool FrameCloseDeferral::eventFilter(QObject *watched, QEvent *event)
{
	if (watched != frame || event->type() != QEvent::Close)
		return false;
	// Unanswered, the close would go ahead anyway.
	event->ignore();
	requested = true;
	return true;
}
