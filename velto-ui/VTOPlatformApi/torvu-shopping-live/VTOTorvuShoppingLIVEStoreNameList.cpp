#include "VTOTorvuShoppingLIVEStoreNameList.h"

#include <QListWidget>
#include <QVBoxLayout>

VTOTorvuShoppingLIVEStoreNameList::VTOTorvuShoppingLIVEStoreNameList(const QList<Store> &stores,
								     const QString &currentStoreId, QWidget *parent)
	: QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_stores(stores)
{
	setObjectName(QStringLiteral("VTOTorvuShoppingLIVEStoreNameList"));
	setAttribute(Qt::WA_DeleteOnClose);
	auto *layout = new QVBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	m_list = new QListWidget(this);
	m_list->setObjectName(QStringLiteral("storeNameListWidget"));
	m_list->setSelectionMode(QAbstractItemView::SingleSelection);
	layout->addWidget(m_list);
	for (const Store &store : stores) {
		auto *item = new QListWidgetItem(store.second, m_list);
		item->setToolTip(store.second);
		if (store.first == currentStoreId) {
			item->setSelected(true);
			m_list->setCurrentItem(item);
		}
	}
	connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { pick(m_list->row(item)); });
}

void VTOTorvuShoppingLIVEStoreNameList::popup(QWidget *anchor)
{
	const int rows = static_cast<int>(std::min<qsizetype>(m_stores.size(), 6));
	const int rowHeight = m_list->sizeHintForRow(0) > 0 ? m_list->sizeHintForRow(0) : 30;
	resize(std::max(anchor->width(), 200), rows * rowHeight + 2 * m_list->frameWidth());
	move(anchor->mapToGlobal(QPoint(0, anchor->height())));
	show();
}

void VTOTorvuShoppingLIVEStoreNameList::pick(int row)
{
	if (row < 0 || row >= m_stores.size())
		return;
	const Store store = m_stores.at(row);
	close();
	emit storeSelected(store.first, store.second);
}
