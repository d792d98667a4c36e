/*
 * Keeps the support links and their selected marks in one shared object, and tests whether an
 * address is a web address. Rows and settings hold copies of the records; applySelections brings
 * their marks back into the shared list.
 */
#include "VTOZRB2bBroSettingsManager.h"

#include <QUrl>

bool vto_zrb2b_is_web_address(const QString &url)
{
	const QUrl parsed(url, QUrl::StrictMode);
	const QString scheme = parsed.scheme().toLower();
	// The host is checked as well, since an address such as "https:" has the right scheme but
	// leads nowhere.
	return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
	       !parsed.host().isEmpty();
}

VTOZRB2bBroSettingsManager *VTOZRB2bBroSettingsManager::instance()
{
	static VTOZRB2bBroSettingsManager manager;
	return &manager;
}

QList<VTOZRB2bBroSettingsData> VTOZRB2bBroSettingsManager::getItemsBySelected(bool selected) const
{
	// The result holds copies in list order; changing them does not touch the manager.
	QList<VTOZRB2bBroSettingsData> found;
	for (const VTOZRB2bBroSettingsData &item : items)
		if (item.selected == selected)
			found.append(item);
	return found;
}

void VTOZRB2bBroSettingsManager::setItemSelected(const VTOZRB2bBroSettingsData &item, bool selected)
{
	// Only the mark of the first entry with the same link changes. A record that matches none is
	// ignored, not added.
	for (VTOZRB2bBroSettingsData &entry : items) {
		if (entry.sameLink(item)) {
			entry.selected = selected;
			return;
		}
	}
}

void VTOZRB2bBroSettingsManager::applySelections(const QList<VTOZRB2bBroSettingsData> &records)
{
	// Entries not named in records keep their marks.
	for (const VTOZRB2bBroSettingsData &record : records)
		setItemSelected(record, record.selected);
}
