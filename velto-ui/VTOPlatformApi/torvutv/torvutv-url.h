#pragma once
// TODO(libwebfetch Url): the library's own address record replaces this one when it lands.

#include <libwebfetch/request.h>

#include <QString>
#include <QUrl>

namespace vto::http {
struct Url {
	Url() = default;
	Url(const QUrl &url, const QString &logText = {}, bool allowAbort = true)
		: url(url), logText(logText), allowAbort(allowAbort)
	{
	}
	QUrl url;
	QString logText;
	bool allowAbort = true;
};
} // namespace vto::http
