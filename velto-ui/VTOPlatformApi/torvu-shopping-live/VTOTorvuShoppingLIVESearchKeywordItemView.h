#pragma once
// One remembered search keyword of the product add dialog's search tab: the
// keyword (elided to the row) searches it, the cross removes it. Rows are
// pooled like the product rows; the dialog never deletes one.

#include "channels/LiveInfo/torvu-shopping-live/VTOTorvuShoppingLIVEItemViewCache.h"

#include <QFrame>
#include <QMetaObject>
#include <QString>

class QLabel;
class QPushButton;

class VTOTorvuShoppingLIVESearchKeywordItemView : public QFrame, public VTOTorvuShoppingLIVEItemViewBase {
	Q_OBJECT
public:
	explicit VTOTorvuShoppingLIVESearchKeywordItemView(QWidget *parent = nullptr);
	~VTOTorvuShoppingLIVESearchKeywordItemView() override;

	void setKeyword(const QString &keyword);
	QString keyword() const { return m_keyword; }
	void recycle();
	// The keyword as much as fits the row's width.
	void updateElidedTexts();
	static void updateElidedTexts(const QList<VTOTorvuShoppingLIVESearchKeywordItemView *> &views);

	QPushButton *searchButton() const { return m_searchButton; }
	QPushButton *removeButton() const { return m_removeButton; }

	// For the pool.
	void handOut(const QString &keyword);
	void releaseUse();

	QMetaObject::Connection m_searchConnection;
	QMetaObject::Connection m_removeConnection;

signals:
	void searchButtonClicked(VTOTorvuShoppingLIVESearchKeywordItemView *view);
	void removeButtonClicked(VTOTorvuShoppingLIVESearchKeywordItemView *view);

protected:
	void resizeEvent(QResizeEvent *event) override;

private:
	QPushButton *m_searchButton = nullptr;
	QPushButton *m_removeButton = nullptr;
	QString m_keyword;
};

using VTOTorvuShoppingLIVESearchKeywordItemViewCache =
	VTOTorvuShoppingLIVEItemViewCache<VTOTorvuShoppingLIVESearchKeywordItemView>;
