/*
 * Opens the stored address on a mouse press; while it is empty, a press does nothing.
 */
#include "url-push-button.hpp"

#include <QDesktopServices>
#include <QMouseEvent>

void UrlPushButton::SetTargetUrl(const QUrl &target)
{
	url = target;
	setToolTip(url.toString());
}

void UrlPushButton::mousePressEvent(QMouseEvent *)
{
	if (!url.isEmpty())
		QDesktopServices::openUrl(url);
}
