#pragma once
// Pools of the shopping-live list rows: rows are made ahead in blocks and
// handed out and back instead of being built per product. A use id tells a
// late picture reply that its row has since shown something else.

#include "VTOTorvuShoppingLIVEViewsData.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLayout>
#include <QList>
#include <QThread>
#include <QWidget>

#include <utility>

class VTOTorvuShoppingLIVEItemViewBase {
public:
	virtual ~VTOTorvuShoppingLIVEItemViewBase() = default;

	// 0, 1, 2, ... shared by every pool; never -1.
	static qint64 generateItemId();

	qint64 m_itemId = -1;
};

// A free row is a hidden window the pool keeps for the life of the process;
// this property says so to whoever looks for windows left behind.
inline constexpr char k_pooledViewProperty[] = "vtoPooledView";

// View: a widget deriving from VTOTorvuShoppingLIVEItemViewBase with
// handOut(args...) (fills it for a use) and releaseUse() (cuts what its last
// user connected).
template<typename View> class VTOTorvuShoppingLIVEItemViewCache {
public:
	static VTOTorvuShoppingLIVEItemViewCache &instance()
	{
		static VTOTorvuShoppingLIVEItemViewCache cache;
		return cache;
	}

	void prepareItemViews(int count, bool topUp)
	{
		if (count <= 0 || !qobject_cast<QApplication *>(QCoreApplication::instance()) ||
		    QThread::currentThread() != QCoreApplication::instance()->thread())
			return;
		if (topUp)
			count -= static_cast<int>(m_freeViews.size());
		if (count <= 0)
			return;
		View *block = new View[count];
		m_blocks.append(std::make_pair(block, block + count));
		for (int i = 0; i < count; ++i) {
			block[i].setProperty(k_pooledViewProperty, true);
			m_freeViews.append(block + i);
		}
	}

	template<typename... Args> View *getItemView(QWidget *parent, Args &&...args)
	{
		View *view = nullptr;
		if (!m_freeViews.isEmpty()) {
			view = m_freeViews.takeFirst();
			view->setParent(parent);
		} else {
			view = new View(parent);
		}
		view->setProperty(k_pooledViewProperty, false);
		view->m_itemId = VTOTorvuShoppingLIVEItemViewBase::generateItemId();
		view->handOut(std::forward<Args>(args)...);
		return view;
	}

	void recycleItemView(View *view)
	{
		if (!view)
			return;
		view->hide();
		view->setParent(nullptr);
		view->m_itemId = -1;
		view->setProperty(k_pooledViewProperty, true);
		m_freeViews.append(view);
	}

	void recycleItemViews(QList<View *> &views, QLayout *layout)
	{
		while (!views.isEmpty()) {
			View *view = views.takeFirst();
			if (layout)
				layout->removeWidget(view);
			view->releaseUse();
			recycleItemView(view);
		}
	}

	// The views go while the application object is destroyed: loose ones one
	// by one, a block's only with their block (by then all of it is free).
	void cleaupCache()
	{
		torvu_shopping_views::atApplicationTeardown([this] { destroyAll(); });
	}

	qsizetype freeCount() const { return m_freeViews.size(); }
	// What cleaupCache's callback does, for a test that must end with no row left.
	void destroyForTesting() { destroyAll(); }

private:
	VTOTorvuShoppingLIVEItemViewCache() = default;

	bool inBlock(const View *view) const
	{
		for (const auto &block : m_blocks)
			if (view >= block.first && view < block.second)
				return true;
		return false;
	}

	void destroyAll()
	{
		while (!m_freeViews.isEmpty()) {
			View *view = m_freeViews.takeFirst();
			if (!inBlock(view))
				delete view;
		}
		while (!m_blocks.isEmpty())
			delete[] m_blocks.takeFirst().first;
	}

	QList<View *> m_freeViews;
	QList<std::pair<View *, View *>> m_blocks;
};
