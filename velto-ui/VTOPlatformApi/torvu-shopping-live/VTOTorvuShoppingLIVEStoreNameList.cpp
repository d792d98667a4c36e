/*
 * Shows the stores in a popup under an anchor widget and reports the picked one by id and name.
 * The list rows stand in the order of m_stores, so a row number is enough for pick and elideNames
 * to find the store. popup measures the names, fixes the size and shows the list, and the resize
 * that follows elides the rows. g_storeNameListOpen is shared by all instances: the destructor of
 * one list leaves word there for the popup call of the next.
 */
#include "VTOTorvuShoppingLIVEStoreNameList.h"

#include <libwidgetkit/VTOStyle.h>

#include <QCursor>
#include <QFontMetrics>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int k_store_row_height = 40;
constexpr int k_store_rows_shown = 5;
constexpr int k_store_list_margin = 8;
constexpr int k_store_min_width = 180;
constexpr int k_store_max_width = 380;
const QColor k_current_store_colour(0xef, 0xfc, 0x35);

// Set while a list is open, and kept when the press that closed it was on its
// buddy: that press's own opening must then do nothing.
bool g_storeNameListOpen = false;

} // namespace

VTOTorvuShoppingLIVEStoreNameList::VTOTorvuShoppingLIVEStoreNameList(const QList<Store> &stores,
								     const QString &currentStoreId, QWidget *parent)
	: QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_stores(stores)
{
	setObjectName(QStringLiteral("VTOTorvuShoppingLIVEStoreNameList"));
	// Closing is what destroys the list, and the destructor then settles the open flag.
	setAttribute(Qt::WA_DeleteOnClose);
	auto *layout = new QVBoxLayout(this);
	layout->setContentsMargins(0, k_store_list_margin, 0, k_store_list_margin);
	layout->setSpacing(0);
	m_list = new QListWidget(this);
	m_list->setObjectName(QStringLiteral("storeNameListWidget"));
	m_list->setSelectionMode(QAbstractItemView::SingleSelection);
	m_list->setFrameShape(QFrame::NoFrame);
	m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
	layout->addWidget(m_list);
	for (const Store &store : stores) {
		auto *item = new QListWidgetItem(store.second, m_list);
		item->setToolTip(store.second);
		item->setSizeHint(QSize(0, k_store_row_height));
		// Exact: store ids differ by case in no other way.
		if (store.first == currentStoreId) {
			item->setForeground(k_current_store_colour);
			item->setSelected(true);
			m_list->setCurrentItem(item);
		}
	}
	connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { pick(m_list->row(item)); });
}

VTOTorvuShoppingLIVEStoreNameList::~VTOTorvuShoppingLIVEStoreNameList()
{
	// m_buddy is null if popup never opened this list or the anchor is gone; the flag is then
	// cleared as it is when the cursor is elsewhere.
	const bool onBuddy =
		m_buddy && QRect(m_buddy->mapToGlobal(QPoint(0, 0)), m_buddy->size()).contains(QCursor::pos());
	if (!onBuddy)
		g_storeNameListOpen = false;
}

void VTOTorvuShoppingLIVEStoreNameList::popup(QWidget *anchor)
{
	// The flag is used up by the call it blocks, so the call after that opens a list again.
	// deleteLater is needed because this list was never shown and so gets no close to delete it.
	if (g_storeNameListOpen) {
		g_storeNameListOpen = false;
		deleteLater();
		return;
	}
	g_storeNameListOpen = true;
	m_buddy = anchor;
	// The names are measured in the font the style sheet gives them.
	vto_flush_style_recursive(this, -1);
	const QFontMetrics metrics(m_list->font());
	// Each name asks for its own width plus 40 px. A longest name of 200 px gives 240, one of 100
	// px gives 140 and is raised to 180, and one of 400 px gives 440 and is cut to 380.
	int width = 1;
	for (const Store &store : m_stores)
		width = std::max(width, metrics.horizontalAdvance(store.second) + 40);
	width = std::clamp(width, k_store_min_width, k_store_max_width);
	// Three stores give 3 * 40 + 2 * 8 = 136 px; seven stop at five rows, 216 px, and scroll.
	const int rows = static_cast<int>(std::min<qsizetype>(m_stores.size(), k_store_rows_shown));
	const int height = rows * k_store_row_height + 2 * k_store_list_margin;
	// The names keep their room beside the scroll bar.
	if (m_stores.size() > k_store_rows_shown)
		width += m_list->verticalScrollBar()->sizeHint().width();
	// The scroll bar was added after the clamp, so a list of more than five stores can be wider
	// than 380 px.
	setFixedSize(width, height);
	move(anchor->mapToGlobal(QPoint(0, anchor->height() + 10)));
	show();
	if (QListWidgetItem *current = m_list->currentItem())
		m_list->scrollToItem(current);
}

void VTOTorvuShoppingLIVEStoreNameList::resizeEvent(QResizeEvent *event)
{
	QFrame::resizeEvent(event);
	elideNames();
}

void VTOTorvuShoppingLIVEStoreNameList::elideNames()
{
	const QFontMetrics metrics(m_list->font());
	// These 32 px stay below the 40 that popup adds: a 200 px name makes the list 240 wide and, if
	// the viewport fills it, has 208 px of room, so only names beyond the maximum width are cut.
	const int room = std::max(0, m_list->viewport()->width() - 32);
	// Starts from the full names in m_stores, not from the row texts, which may already be cut.
	for (int i = 0; i < m_list->count() && i < m_stores.size(); ++i)
		m_list->item(i)->setText(metrics.elidedText(m_stores.at(i).second, Qt::ElideRight, room));
}

void VTOTorvuShoppingLIVEStoreNameList::pick(int row)
{
	// An invalid row, such as the -1 QListWidget::row gives for an unknown item, neither closes
	// the list nor emits.
	if (row < 0 || row >= m_stores.size())
		return;
	const Store store = m_stores.at(row);
	// Slots run with the list already closed. WA_DeleteOnClose puts the deletion off to the event
	// loop, so the object is still there to emit.
	close();
	emit storeSelected(store.first, store.second);
}
