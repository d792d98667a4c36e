#pragma once
// Reading the back end's notice list, apart from the handler that keeps and
// shows the notices.

#include <QByteArray>
#include <QMap>
#include <QVariantMap>

// The notices of a body (a JSON array) by their "noticeSeq"; anything else
// gives none. A later notice with the same number replaces an earlier one.
QMap<int, QVariantMap> parseNoticeList(const QByteArray &body);
