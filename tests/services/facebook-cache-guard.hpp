#pragma once
// The studio's temporary cache folder lives as long as the process, so the
// pictures a case downloads there would still be there in the next case of
// the shared process. The guard takes them away again.

#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"

#include <QDir>
#include <QFile>
#include <QStringList>

class TmpCacheGuard {
public:
	TmpCacheGuard() : m_before(entries()) {}
	~TmpCacheGuard()
	{
		const QString dir = getTmpCacheDir();
		for (const QString &name : entries())
			if (!m_before.contains(name))
				QFile::remove(dir + QLatin1Char('/') + name);
	}
	TmpCacheGuard(const TmpCacheGuard &) = delete;
	TmpCacheGuard &operator=(const TmpCacheGuard &) = delete;

private:
	static QStringList entries()
	{
		const QString dir = getTmpCacheDir();
		return dir.isEmpty() ? QStringList() : QDir(dir).entryList(QDir::Files);
	}

	const QStringList m_before;
};
