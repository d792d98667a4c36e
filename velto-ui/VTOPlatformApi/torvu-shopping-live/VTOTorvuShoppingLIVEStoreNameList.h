#pragma once
// The drop-down list of the broadcaster's stores under the store name of the
// product add dialog: the current store is marked, a pick answers its id and
// name and closes the list.

#include <QFrame>
#include <QList>
#include <QPair>
#include <QString>

class QListWidget;

class VTOTorvuShoppingLIVEStoreNameList : public QFrame {
	Q_OBJECT
public:
	using Store = QPair<QString, QString>;

	VTOTorvuShoppingLIVEStoreNameList(const QList<Store> &stores, const QString &currentStoreId,
					  QWidget *parent = nullptr);

	// Opens the list right under anchor, as wide as it.
	void popup(QWidget *anchor);
	QListWidget *listWidget() const { return m_list; }
	// Picks the row as a click would.
	void pick(int row);

signals:
	void storeSelected(const QString &storeId, const QString &storeName);

private:
	QListWidget *m_list = nullptr;
	QList<Store> m_stores;
};
