#pragma once
// One product in the lists of the product add dialog: picture, name as a
// link, discount, status or prices, store and the add/remove button. Rows are
// pooled: the dialog takes them with dequeue and gives them back with
// recycle or recycleAll; each use has its own item id, so an answer for an
// earlier use of the same row is dropped.

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEAPI.h"
#include "VTOTorvuShoppingLIVEItemViewCache.h"

#include <QFrame>
#include <QList>
#include <QMetaObject>

class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QVBoxLayout;
class VTOLoadingView;
class VTOPlatformTorvuShoppingLIVE;
class VTOTorvuShoppingLIVEProductImageView;

namespace Ui {
struct VTOTorvuShoppingLIVEProductItemView {
	QHBoxLayout *horizontalLayout = nullptr;
	VTOTorvuShoppingLIVEProductImageView *iconLabel = nullptr;
	QWidget *infoWidget = nullptr;
	QVBoxLayout *verticalLayout = nullptr;
	QWidget *nameWidget = nullptr;
	QHBoxLayout *horizontalLayout_3 = nullptr;
	QPushButton *nameLabel = nullptr;
	QWidget *nameSpacer = nullptr;
	QWidget *priceWidget = nullptr;
	QHBoxLayout *horizontalLayout_2 = nullptr;
	QLabel *discountLabel = nullptr;
	QLabel *statusLabel = nullptr;
	QLabel *priceLabel = nullptr;
	QLabel *discountPriceLabel = nullptr;
	QLabel *storeLabel = nullptr;
	QPushButton *addRemoveButton = nullptr;

	void setupUi(QFrame *row);
};
} // namespace Ui

class VTOTorvuShoppingLIVEProductItemView : public QFrame, public VTOTorvuShoppingLIVEItemViewBase {
	Q_OBJECT
public:
	using ProductInfo = VTOTorvuShoppingLIVEAPI::ProductInfo;

	explicit VTOTorvuShoppingLIVEProductItemView(QWidget *parent = nullptr);
	~VTOTorvuShoppingLIVEProductItemView() override;

	void setInfo(const VTOPlatformTorvuShoppingLIVE *platform, const ProductInfo &product);
	ProductInfo getInfo() const { return m_product; }
	qint64 getProductNo() const { return m_product.productNo; }
	void setAdded(bool added);
	void setStoreNameVisible(bool visible);

	static VTOTorvuShoppingLIVEProductItemView *
	dequeue(QWidget *parent, const VTOPlatformTorvuShoppingLIVE *platform, const ProductInfo &product);
	void recycle();
	static void recycleAll(QList<VTOTorvuShoppingLIVEProductItemView *> &views, QLayout *layout);
	static void prepareCache(int count, bool topUp);
	static qsizetype idleCount();

	// The looks the product add dialog's style sheet gives its rows.
	static QString styleSheet();

	Ui::VTOTorvuShoppingLIVEProductItemView *form() const { return ui; }
	VTOLoadingView *loadingView() const { return m_loadingView; }

	// For the pool.
	void handOut(const VTOPlatformTorvuShoppingLIVE *platform, const ProductInfo &product);
	void releaseUse();

	QMetaObject::Connection m_connection;

signals:
	void addRemoveButtonClicked(VTOTorvuShoppingLIVEProductItemView *view, qint64 productNo);

protected:
	bool event(QEvent *event) override;
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void showPrices();
	void loadThumbnail(const VTOPlatformTorvuShoppingLIVE *platform);

	Ui::VTOTorvuShoppingLIVEProductItemView *ui = nullptr;
	VTOLoadingView *m_loadingView = nullptr;
	ProductInfo m_product;
};

using VTOTorvuShoppingLIVEProductItemViewCache = VTOTorvuShoppingLIVEItemViewCache<VTOTorvuShoppingLIVEProductItemView>;
