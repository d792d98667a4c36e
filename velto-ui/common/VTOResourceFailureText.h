#pragma once
// Why a catalogue's downloads did not come, in the user's words: what failed
// where, and what to do. Only a host that did not answer is a matter of the
// network; a server that does not serve a file, a damaged file or a list
// that came from no server is told as such.

#include <libassetkit/assetkit.h>

#include <QList>
#include <QString>

// The reason the first failed of items did not come, after what became of
// the category's list when it did not come from the resource server; empty
// when neither failed.
QString vto_resource_failure_text(const QString &categoryId, const QList<vto::rsm::Item> &items);

// Why the category's list could not be read.
QString vto_resource_list_unreadable_text(const QString &categoryId);

// A shipped text: the studio's own, else the application's translators'.
QString vto_resource_text(const char *key, const char *context);

// The reason for one failed download.
QString vto_resource_download_failure_text(const vto::rsm::DownloadResult &result);
