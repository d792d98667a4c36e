/*
 * Shows the chat scale between a minus and a plus button and steps it on a click. A click goes
 * through changeScale, which asks VTOChatHelper for the next step, has it stored and sent to the
 * pages, and then lets showScale refresh the label and buttons. The frame keeps no scale of its
 * own; the helper's configured value is the source. A filter on the frame itself turns a press
 * over the font button or the page area into a close.
 */
#include "VTOChatFontZoomFrame.h"

#include "VTOChatHelper.h"
#include "log/log-wrappers.hpp"

#include <libwidgetkit/VTOStyle.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

const char k_module[] = "VTOChat";

} // namespace

VTOChatFontZoomFrame::VTOChatFontZoomFrame(QWidget *parent, QWidget *content) : QFrame(parent), content(content)
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOChatFontZoomFrame"));
	resize(400, 300);
	setWindowTitle(QStringLiteral("Frame"));
	auto *layout = new QHBoxLayout(this);
	layout->setObjectName(QStringLiteral("horizontalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(5, 0, 5, 0);
	minus = new QPushButton(this);
	minus->setObjectName(QStringLiteral("pushButton_minus"));
	sizeLabel = new QLabel(QStringLiteral("100%"), this);
	sizeLabel->setObjectName(QStringLiteral("sizeLabel"));
	sizeLabel->setAlignment(Qt::AlignCenter);
	plus = new QPushButton(this);
	plus->setObjectName(QStringLiteral("pushButton_plus"));
	layout->addWidget(minus);
	layout->addWidget(sizeLabel);
	layout->addWidget(plus);
	vto_add_css(this, {QStringLiteral("VTOChatFontZoomFrame")});
	// Comes after the three widgets are made, because showScale writes to all of them without a
	// null check.
	showScale(VTOChatHelper::instance()->currentScale());

	// Offsets from the button's bottom right corner: with that corner at global (900, 40) the
	// popup's top left goes to (726, 46).
	if (parent)
		move(parent->mapToGlobal(QPoint(parent->width(), parent->height())) + QPoint(-174, 6));

	connect(minus, &QPushButton::clicked, this, [this] {
		vto_ui_step(false, k_module, "VTOChat Dialog font size minus", "Click", __FILE__, __LINE__);
		changeScale(false);
	});
	connect(plus, &QPushButton::clicked, this, [this] {
		vto_ui_step(false, k_module, "VTOChat Dialog font size plus", "Click", __FILE__, __LINE__);
		changeScale(true);
	});
	installEventFilter(this);
	log_info(false, k_module, __FILE__, __LINE__, "VTOChat Dialog font size frame shown");
}

VTOChatFontZoomFrame::~VTOChatFontZoomFrame() = default;

void VTOChatFontZoomFrame::changeScale(bool increase)
{
	VTOChatHelper *helper = VTOChatHelper::instance();
	const int scale = helper->nextScale(increase);
	helper->sendScale(scale);
	// Same rule as in sendScale, so the label agrees with the stored value: a 2 is read as a
	// factor and shown as 200%.
	showScale(scale <= 5 ? scale * 100 : scale);
}

void VTOChatFontZoomFrame::showScale(int scale)
{
	// Both are enabled first so that stepping away from an end frees the button that was off
	// there. At 500 plus is off, at 75 minus is off, at 100 both work.
	minus->setEnabled(true);
	plus->setEnabled(true);
	const int boundary = VTOChatHelper::instance()->scaleBoundary(scale);
	if (boundary == 1)
		plus->setEnabled(false);
	else if (boundary == 2)
		minus->setEnabled(false);
	sizeLabel->setText(QStringLiteral("%1%").arg(scale));
}

bool VTOChatFontZoomFrame::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == this && event->type() == QEvent::MouseButtonPress) {
		// Global coordinates, because the button and the page area each have their own origin. A
		// null widget counts as not hit.
		const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
		const auto inside = [&global](const QWidget *widget) {
			return widget && QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).contains(global);
		};
		// The press that would reopen the popup from its button, or reach
		// the page under it, only closes it.
		if (inside(parentWidget()) || inside(content)) {
			// Queued, so the close runs from the event loop after this press has been dealt with,
			// not in the middle of its delivery.
			QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
			return true;
		}
	}
	return QFrame::eventFilter(watched, event);
}
