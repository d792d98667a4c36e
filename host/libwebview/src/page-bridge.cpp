// The studio's side of its pages' requests and events: a registered page's
// sendToCpp("invoke", request) reaches the front-end API's web-request
// callback under the page's registration, and the events sent to pages reach
// it as window events.

#include "libwebview/browser-panel.h"

#include <host-api/frontend-events.h>

#include <QJsonDocument>
#include <QPointer>

void vto_webview_register_page(QCefWidget *widget, const QString &name, bool own)
{
	if (!widget)
		return;
	QPointer<QCefWidget> guard(widget);
	const int id =
		vto_frontend_add_page_sink({name, own, [guard](const QString &event, const QString &message) {
						    // Events may come from any thread; the page lives on its own.
						    if (guard)
							    QMetaObject::invokeMethod(
								    guard.data(),
								    [guard, event, message] {
									    if (guard)
										    guard->sendMessage(event, message);
								    },
								    Qt::QueuedConnection);
					    }});
	QObject::connect(
		widget, &QCefWidget::msgRecevied, widget, [id](const QString &type, const QJsonObject &request) {
			if (type == QLatin1String("invoke"))
				vto_frontend_web_invoke(
					id, QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
		});
	QObject::connect(widget, &QObject::destroyed, [id] { vto_frontend_remove_page_sink(id); });
}
