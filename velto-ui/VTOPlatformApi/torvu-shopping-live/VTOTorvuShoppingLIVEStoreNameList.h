#pragma once
// The drop-down list of the broadcaster's stores under the store name of the
// product add dialog: the current store is marked, a pick answers its id and
// name and closes the list.

#include <QFrame>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

class QListWidget;

class VTOTorvuShoppingLIVEStoreNameList : public QFrame {
	Q_OBJECT
public:
	using Store = QPair<QString, QString>;

	VTOTorvuShoppingLIVEStoreNameList(const QList<Store> &stores, const QString &currentStoreId,
					  QWidget *parent = nullptr);
	~VTOTorvuShoppingLIVEStoreNameList() override;

	// Opens the list 10 px under anchor, wide enough for the names (180 to
	// 380 px), five rows high at most. The press on anchor that just closed
	// an open list opens nothing: the list deletes itself instead.
	void popup(QWidget *anchor);
	QListWidget *listWidget() const { return m_list; }
	// Picks the row as a click would.
	void pick(int row);

signals:
	void storeSelected(const QString &storeId, const QString &storeName);

protected:
	void resizeEvent(QResizeEvent *event) override;

private:
	void elideNames();

	QListWidget *m_list = nullptr;
	QList<Store> m_stores;
	QPointer<QWidget> m_buddy;
};
