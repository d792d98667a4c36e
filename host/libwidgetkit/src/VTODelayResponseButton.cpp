/*
 * Passes a click on as buttonClicked unless it comes within delayMs of the last one passed on;
 * swallowed clicks do not lengthen the wait.
 */
#include "libwidgetkit/VTODelayResponseButton.h"

VTODelayResponseButton::VTODelayResponseButton(QWidget *parent) : QPushButton(parent)
{
	connect(this, &QPushButton::clicked, this, [this] {
		if (sinceLast.isValid() && sinceLast.elapsed() < delayMs)
			return;
		sinceLast.start();
		emit buttonClicked();
	});
}
