#include "scene-subprocess-events.h"

#include "log/log-wrappers.hpp"

#include <libjournal/journal.h>

#include <QDebug>
#include <QJsonObject>

void onSceneListSubprocessEvent(int subprocess, int event, const QVariantHash &)
{
	log_info(false, "main/scene", __FILE__, __LINE__,
		 "scene list sub-process event %d of %d requested; not available yet", event, subprocess);
}

void ipc_message_debug_log(int, int, const QVariantHash &parameters)
{
	// toInt gives 0 for a missing or non-numeric value.
	const int type = parameters.value(QStringLiteral("type")).toInt();
	const QVariant msg = parameters.value(QStringLiteral("msg"));
	QJsonObject body;
	if (msg.userType() == QMetaType::QJsonObject)
		body = msg.toJsonObject();
	else if (msg.userType() == QMetaType::QVariantMap)
		body = QJsonObject::fromVariantMap(msg.toMap());
	else if (msg.userType() == QMetaType::QVariantHash)
		body = QJsonObject::fromVariantHash(msg.toHash());
	QString line;
	QDebug(&line) << " proc "
		      << " params " << type << " body " << body;
	// A string stream keeps the separator after the last item; the log line does not.
	if (line.endsWith(QLatin1Char(' ')))
		line.chop(1);
	// Messages carry tokens and cookies: the line is masked before it is written.
	qDebug().noquote() << QString::fromStdString(vto_log_censor(line.toStdString()));
}
