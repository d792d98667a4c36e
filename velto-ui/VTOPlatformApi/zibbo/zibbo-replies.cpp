#include "zibbo-replies.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

namespace VTOAPIZibbo {

bool parseErrorBody(const QByteArray &body, ErrorBody &error)
{
	error = ErrorBody();
	const QJsonDocument document = QJsonDocument::fromJson(body);
	if (!document.isObject()) {
		error.message = QString::fromUtf8(body.left(200));
		error.exception = QStringLiteral("-");
		return false;
	}
	const QJsonObject object = document.object();
	error.subCode = object.value(QStringLiteral("code")).toVariant().toInt();
	error.message = object.value(QStringLiteral("message")).toString();
	error.exception = object.value(QStringLiteral("exception")).toString();
	if (error.subCode == 0 && error.message.isEmpty() &&
	    object.value(QStringLiteral("errorCode")).toVariant().toString() == QLatin1String("025")) {
		error.subCode = 25;
		error.message = object.value(QStringLiteral("errorMessage")).toString();
	}
	return true;
}

} // namespace VTOAPIZibbo
