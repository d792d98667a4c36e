#pragma once
// The cloud-B2B service's support links, and which of their browser docks
// the broadcaster wants shown. Entry i belongs to the main window's i-th
// cloud-B2B dock; nothing here is written to disk.

#include <QList>
#include <QObject>
#include <QString>

struct VTOZRB2bBroSettingsData {
	// The service name, an underscore and the link's key.
	QString name;
	QString url;
	bool selected = false;

	// Entries are found by name and address; the flag takes no part.
	bool sameLink(const VTOZRB2bBroSettingsData &other) const { return name == other.name && url == other.url; }
};

// Only http and https addresses (with a host) may be opened or loaded: a
// support link is whatever the service's configuration holds.
bool vto_zrb2b_is_web_address(const QString &url);

class VTOZRB2bBroSettingsManager : public QObject {
	Q_OBJECT

public:
	static VTOZRB2bBroSettingsManager *instance();

	QList<VTOZRB2bBroSettingsData> getItems() const { return items; }
	void setItems(const QList<VTOZRB2bBroSettingsData> &list) { items = list; }
	QList<VTOZRB2bBroSettingsData> getItemsBySelected(bool selected) const;
	// The first entry with the record's name and address; none: nothing.
	void setItemSelected(const VTOZRB2bBroSettingsData &item, bool selected);
	// Each record's own flag, in order: the last record for an entry decides.
	void applySelections(const QList<VTOZRB2bBroSettingsData> &records);

private:
	VTOZRB2bBroSettingsManager() = default;

	QList<VTOZRB2bBroSettingsData> items;
};
