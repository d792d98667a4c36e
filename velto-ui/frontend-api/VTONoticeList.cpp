/*
 * Indexes the elements of a JSON array by number; QMap keeps them ascending, so the highest number
 * comes last.
 */
#include "VTONoticeList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariantList>

QMap<int, QVariantMap> parseNoticeList(const QByteArray &body)
{
	QMap<int, QVariantMap> notices;
	for (const QVariant &element : QJsonDocument::fromJson(body).array().toVariantList()) {
		const QVariantMap notice = element.toMap();
		notices.insert(notice.value(QStringLiteral("noticeSeq")).toInt(), notice);
	}
	return notices;
}
