#pragma once
// One product of a broadcast in the live-information dialog: picture, name,
// store, status or prices, and the fix and remove buttons. Rows are pooled
// (VTOTorvuShoppingLIVEItemViewCache) and handed out per product.

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEAPI.h"
#include "VTOTorvuShoppingLIVEItemViewCache.h"

#include <QFrame>
#include <QMetaObject>

class QLabel;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;
class VTOLoadingView;
class VTOPlatformTorvuShoppingLIVE;
class VTOTorvuShoppingLIVEProductImageView;

namespace Ui {
struct VTOLiveInfoTorvuShoppingLIVEProductItemView {
	QHBoxLayout *horizontalLayout = nullptr;
	VTOTorvuShoppingLIVEProductImageView *iconLabel = nullptr;
	QVBoxLayout *verticalLayout = nullptr;
	QLabel *introducingLabel = nullptr;
	QWidget *titleWidget = nullptr;
	QPushButton *titleLabel = nullptr;
	QWidget *titleSpacer = nullptr;
	QWidget *widget = nullptr;
	QLabel *discountLabel = nullptr;
	QLabel *statusLabel = nullptr;
	QLabel *priceLabel = nullptr;
	QLabel *discountPriceLabel = nullptr;
	QLabel *storeLabel = nullptr;
	QPushButton *fixButton = nullptr;
	QPushButton *removeButton = nullptr;

	void setupUi(QFrame *row);
};
} // namespace Ui

// Shared with the add dialog's product rows: the product name as a link.
void setupProductTitle(QWidget *owner, QWidget *title);
void productTitleHoverEnter(QWidget *title);
void productTitleHoverLeave(QWidget *title);
void productTitleMouseEvent(QEvent *event, const QString &url, bool liveInfo);

class VTOLiveInfoTorvuShoppingLIVEProductItemView : public QFrame, public VTOTorvuShoppingLIVEItemViewBase {
	Q_OBJECT
public:
	using ProductInfo = VTOTorvuShoppingLIVEAPI::ProductInfo;

	explicit VTOLiveInfoTorvuShoppingLIVEProductItemView(QWidget *parent = nullptr);
	~VTOLiveInfoTorvuShoppingLIVEProductItemView() override;

	void setInfo(const VTOPlatformTorvuShoppingLIVE *platform, const ProductInfo &info, bool flag, bool readOnly);
	void setFixed(bool fixed);
	bool isFixed() const { return m_fixed; }
	qint64 productNo() const { return m_info.productNo; }
	const ProductInfo &info() const { return m_info; }
	void setReadOnly(bool readOnly);
	void recycle();

	Ui::VTOLiveInfoTorvuShoppingLIVEProductItemView *form() const { return ui; }
	VTOLoadingView *loadingView() const { return m_loadingView; }

	// For the pool.
	void handOut(const VTOPlatformTorvuShoppingLIVE *platform, const ProductInfo &info, bool flag);
	void releaseUse();

	QMetaObject::Connection m_fixConnection;
	QMetaObject::Connection m_removeConnection;

signals:
	void fixButtonClicked(VTOLiveInfoTorvuShoppingLIVEProductItemView *itemView);
	void removeButtonClicked(VTOLiveInfoTorvuShoppingLIVEProductItemView *itemView);

protected:
	bool event(QEvent *event) override;
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void showPrices();
	void loadPicture(const VTOPlatformTorvuShoppingLIVE *platform);

	Ui::VTOLiveInfoTorvuShoppingLIVEProductItemView *ui = nullptr;
	VTOLoadingView *m_loadingView = nullptr;
	bool m_fixed = false;
	ProductInfo m_info;
};

using VTOLiveInfoTorvuShoppingLIVEItemViewCache =
	VTOTorvuShoppingLIVEItemViewCache<VTOLiveInfoTorvuShoppingLIVEProductItemView>;

// The shopping-live row pools free their rows while the application object is
// destroyed; the main window registers them once at its shutdown.
void registerTorvuShoppingItemViewCaches();
