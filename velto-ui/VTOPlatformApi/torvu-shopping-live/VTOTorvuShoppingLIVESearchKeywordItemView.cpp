/*
 * Builds one keyword row of two flat buttons and relays each click as a signal that carries the
 * row itself. The full keyword stays in m_keyword while the button shows a shortened copy, so each
 * resize can elide afresh from the whole text. A use begins with handOut, which goes through
 * setKeyword, and ends with recycle, which cuts the connections of that use before the shared
 * cache gets the row.
 */
#include "VTOTorvuShoppingLIVESearchKeywordItemView.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>

VTOTorvuShoppingLIVESearchKeywordItemView::VTOTorvuShoppingLIVESearchKeywordItemView(QWidget *parent) : QFrame(parent)
{
	setObjectName(QStringLiteral("VTOTorvuShoppingLIVESearchKeywordItemView"));
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(10);
	m_searchButton = new QPushButton(this);
	m_searchButton->setObjectName(QStringLiteral("keywordButton"));
	m_searchButton->setFlat(true);
	m_searchButton->setAutoDefault(false);
	// Ignored takes the text out of the width calculation. A long keyword would otherwise widen
	// the row instead of being elided to it.
	m_searchButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
	layout->addWidget(m_searchButton, 1);
	m_removeButton = new QPushButton(this);
	m_removeButton->setObjectName(QStringLiteral("removeButton"));
	m_removeButton->setFlat(true);
	m_removeButton->setAutoDefault(false);
	layout->addWidget(m_removeButton);
	connect(m_searchButton, &QPushButton::clicked, this, [this] { emit searchButtonClicked(this); });
	connect(m_removeButton, &QPushButton::clicked, this, [this] { emit removeButtonClicked(this); });
}

VTOTorvuShoppingLIVESearchKeywordItemView::~VTOTorvuShoppingLIVESearchKeywordItemView()
{
	releaseUse();
}

void VTOTorvuShoppingLIVESearchKeywordItemView::setKeyword(const QString &keyword)
{
	m_keyword = keyword;
	m_searchButton->setToolTip(keyword);
	updateElidedTexts();
}

void VTOTorvuShoppingLIVESearchKeywordItemView::updateElidedTexts()
{
	const int width = m_searchButton->width();
	// A width of 0 or 1 px leaves nothing to elide to, so the whole keyword is set and a later
	// resize shortens it.
	if (width <= 1) {
		m_searchButton->setText(m_keyword);
		return;
	}
	const QFontMetrics metrics(m_searchButton->font());
	m_searchButton->setText(metrics.elidedText(m_keyword, Qt::ElideRight, width));
}

void VTOTorvuShoppingLIVESearchKeywordItemView::updateElidedTexts(
	const QList<VTOTorvuShoppingLIVESearchKeywordItemView *> &views)
{
	for (auto *view : views)
		view->updateElidedTexts();
}

void VTOTorvuShoppingLIVESearchKeywordItemView::resizeEvent(QResizeEvent *event)
{
	QFrame::resizeEvent(event);
	// The layout handles a resize before the widget does, so the button already has its new width
	// here.
	updateElidedTexts();
}

void VTOTorvuShoppingLIVESearchKeywordItemView::handOut(const QString &keyword)
{
	setKeyword(keyword);
}

void VTOTorvuShoppingLIVESearchKeywordItemView::releaseUse()
{
	// Cuts just the connections stored in the two handles; the click relays made in the
	// constructor stay for the row's next use. An empty or already cut handle is no error, so the
	// destructor may run this again after recycle.
	disconnect(m_searchConnection);
	disconnect(m_removeConnection);
}

void VTOTorvuShoppingLIVESearchKeywordItemView::recycle()
{
	// Goes first, so that a row in the cache no longer reports to its last user.
	releaseUse();
	VTOTorvuShoppingLIVESearchKeywordItemViewCache::instance().recycleItemView(this);
}
