/*
 * Holds the products per type in m_productsByType and, apart from them, the fixed and unfixed
 * products on show with their row widgets. Product lists come in through setProducts or
 * showProducts, while the refresh and search calls pass only product numbers and get full
 * ProductInfo back in onSearchReply, which shares a SearchContext with searchFinished. Requests
 * under way stand in a map by string key, and a loading view and a next-page trigger are held as
 * plain pointers. The scroll area comes from outside through setScrollArea and is null until then.
 */
#pragma once
// The product area of the shopping-live live-information dialog: the
// broadcast's main and sub products in two tabs, shown as pooled rows, with
// the count badge next to its title.

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEAPI.h"

#include <QDialog>
#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <chrono>
#include <functional>

class QButtonGroup;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class VTOLiveInfoTorvuShoppingLIVEProductItemView;
class VTOLoadNextPage;
class VTOLoadingView;
class VTOPlatformTorvuShoppingLIVE;
class VTOTorvuShoppingLIVEProductDialogView;

// A tab: its title and "n/100".
class VTOProductBtn : public QPushButton {
	Q_OBJECT
public:
	explicit VTOProductBtn(QWidget *parent = nullptr);
	void setTitle(const QString &text);
	void setCount(int n);
	QString title() const;
	QString countText() const;

private:
	QLabel *m_titleLabel = nullptr;
	QLabel *m_countLabel = nullptr;
};

class VTOLiveInfoTorvuShoppingLIVEProductCountBadge : public QWidget {
	Q_OBJECT
public:
	explicit VTOLiveInfoTorvuShoppingLIVEProductCountBadge(QWidget *parent = nullptr);
	void setCount(int count, bool show);
	QString countText() const { return m_countText; }

protected:
	void paintEvent(QPaintEvent *event) override;

private:
	// All the badge keeps between setCount and paintEvent, so painting has to work from this text
	// and not from a number.
	QString m_countText;
};

namespace Ui {
// All pointers start null, so nothing here may be used before setupUi has run. The struct is no
// QObject and has no destructor: deleting it deletes none of the widgets it points to.
struct VTOLiveInfoTorvuShoppingLIVEProductList {
	QWidget *attachmentWidget = nullptr;
	VTOProductBtn *mainProductBtn = nullptr;
	VTOProductBtn *subProductBtn = nullptr;
	QWidget *noProductPage = nullptr;
	QLabel *noProductTipLabel = nullptr;
	QPushButton *nppAddButton = nullptr;
	QWidget *noNetPage = nullptr;
	QLabel *noNetTipLabel = nullptr;
	QPushButton *noNetRetryButton = nullptr;
	QWidget *scheNoProductWidget = nullptr;
	QLabel *gotoTorvuShoppingToolTipLabel1 = nullptr;
	QPushButton *gotoTorvuShoppingToolButton = nullptr;
	QWidget *productPage = nullptr;
	QWidget *guideWidget = nullptr;
	QLabel *fixGuideIcon = nullptr;
	QLabel *fixGuideText = nullptr;
	QPushButton *ppAddButton = nullptr;
	QFrame *hline2 = nullptr;
	QWidget *products = nullptr;
	QVBoxLayout *productsLayout = nullptr;
	QVBoxLayout *verticalLayout_2 = nullptr;
	QWidget *placeholder = nullptr;

	void setupUi(QWidget *list);
};
} // namespace Ui

// A detail request under way for one set of products (all its pages share the key).
struct VTOProductRequestState {
	vto::http::Request request;
	// False in each new entry, so putting a fresh state under an existing key also clears an
	// earlier abort.
	bool aborted = false;
};

class VTOLiveInfoTorvuShoppingLIVEProductList : public QWidget {
	Q_OBJECT
	Q_PROPERTY(int titleLabelY READ titleLabelY WRITE setTitleLabelY)
public:
	using ProductInfo = VTOTorvuShoppingLIVEAPI::ProductInfo;

	explicit VTOLiveInfoTorvuShoppingLIVEProductList(QWidget *parent = nullptr);
	~VTOLiveInfoTorvuShoppingLIVEProductList() override;

	void setScrollArea(QScrollArea *scrollArea) { m_scrollArea = scrollArea; }
	// Only records the flag and refreshes nothing, so it has to be set before the calls that
	// should see it.
	void setIsLiving(bool living) { m_isLiving = living; }
	void setIsScheduleLive(bool scheduleLive);
	void setProductsPending(bool pending);
	void setCurrentProductType(int type);
	void setProducts(const QList<ProductInfo> &products, bool refresh);

	int currentProductType() const;
	// A type that was never stored gives an empty list and adds no entry to the map. The result is
	// a copy: changing it leaves the stored products as they are.
	QList<ProductInfo> productsOf(int type) const { return m_productsByType.value(type); }
	int productCount(int type) const { return static_cast<int>(m_productsByType.value(type).size()); }
	int totalProductCount() const;
	QList<ProductInfo> allProducts() const;
	QList<ProductInfo> products(int type, bool fixed) const;
	QList<qint64> productNos(int type, bool fixed) const;
	static QList<qint64> productNumbers(const QList<ProductInfo> &products);
	static QList<qint64> introducingProductNos(const QList<ProductInfo> &products, bool flag);
	bool hasItemView(qint64 productNo) const;
	static const VTOPlatformTorvuShoppingLIVE *platformOf(QWidget *widget);

	using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

	// Takes the products already split into fixed and unfixed, where setProducts takes one list
	// for the caller.
	void showProducts(int type, const QList<ProductInfo> &fixed, const QList<ProductInfo> &unfixed, bool refresh);
	void refreshRowsFromServer(int type, const QList<qint64> &fixed, const QList<qint64> &unfixed,
				   const QList<qint64> &introducing);
	void updateAllProductsInfo(int type, const QList<qint64> &fixed, const QList<qint64> &unfixed,
				   const QList<qint64> &introducing);
	void searchProduct(int page, int type, const QList<qint64> &fixed, const QList<qint64> &unfixed,
			   const QList<qint64> &introducing);
	void abortAllRequests();
	void clearProductViews();
	void replaceRows(const QList<ProductInfo> &fixed, const QList<ProductInfo> &unfixed);
	// Where the list's loading view goes: below "hline2", within the scroll area's view.
	bool loadingGeometry(QRect &geometry) const;
	// This is the live map and not a snapshot, so take a copy before looping over it with calls
	// that may add or remove requests.
	const QMap<QString, VTOProductRequestState> &pendingRequests() const { return m_pendingRequests; }
	// Not to be kept by callers: a trigger fires once, and each further page needs a new object.
	VTOLoadNextPage *loadNextPageTrigger() const { return m_loadNextPage; }
	VTOLoadingView *loadingView() const { return m_loadingView; }
	// The clock a failure's age is measured on (tests step it).
	void setClockForTesting(SteadyClock clock) { m_clock = std::move(clock); }
	void closeProductDialog();
	// The add dialog of the last add, until the next one or closeProductDialog.
	VTOTorvuShoppingLIVEProductDialogView *productDialog() const;
	bool hasUnattachableProduct() const;

	// Four bools in a row: swapped arguments still compile, so check the order at each call.
	void updatePages(bool hasProducts, bool failed, bool requestFailed, bool rowsVisible);
	void updateScheduleTip(bool show);
	void updateFixGuide(bool);
	void updateAddButtons(bool enable);
	void updateAddButtonsVisible();
	void updateProductButtons();
	void updateCountBadge(bool show);

	int titleLabelY() const;
	// Also reachable by name through the titleLabelY property, for example from a style sheet or
	// setProperty, so a search for C++ callers does not find every use.
	void setTitleLabelY(int y);

	Ui::VTOLiveInfoTorvuShoppingLIVEProductList *form() const { return ui; }
	VTOLiveInfoTorvuShoppingLIVEProductCountBadge *countBadge() const { return m_productCountBadge; }
	const QList<VTOLiveInfoTorvuShoppingLIVEProductItemView *> &itemViews() const { return m_itemViews; }
	const QList<ProductInfo> &shownFixedProducts() const { return m_shownFixedProducts; }
	const QList<ProductInfo> &shownUnfixedProducts() const { return m_shownUnfixedProducts; }

signals:
	void productChangedOrUpdated(bool changed);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void onProductTabClicked(int id);
	void onFixButtonClicked(VTOLiveInfoTorvuShoppingLIVEProductItemView *row);
	void onRemoveButtonClicked(VTOLiveInfoTorvuShoppingLIVEProductItemView *row);
	void onAddButtonClicked();
	void onRetryButtonClicked();
	void setProductFixed(VTOLiveInfoTorvuShoppingLIVEProductItemView *row, bool fix);
	// Names the product by type and number instead of by row, since a pooled row can show another
	// product later.
	void moveProduct(int type, qint64 productNo, bool fix);
	void removeProductRow(VTOLiveInfoTorvuShoppingLIVEProductItemView *row);
	void removeProduct(int type, qint64 productNo);
	// Edits the list it is given, so it needs the stored list itself; on a copy from productsOf
	// the removal would be lost.
	static bool removeByProductNo(QList<ProductInfo> &products, qint64 productNo);
	// Holds its page, numbers and start time by value, so a change of tab or products during the
	// request does not alter what the reply is matched with.
	struct SearchContext {
		int page = 0;
		QList<qint64> fixed;
		QList<qint64> unfixed;
		// A steady clock does not jump when the system time is set, so a request begun at 10.0 s
		// and failing at 10.4 s is 0.4 s old whatever the wall clock says.
		std::chrono::steady_clock::time_point started;
	};

	// Replaces the whole list of the type, adding the type if it is new. Rows, counts and signals
	// are left to the caller.
	void setProductsOf(int type, const QList<ProductInfo> &products) { m_productsByType[type] = products; }
	void placeRow(VTOLiveInfoTorvuShoppingLIVEProductItemView *row);
	// Both lists are taken by non-const reference, so a caller must expect them to be changed.
	void showFirstPage(int type, QList<ProductInfo> &fixed, QList<ProductInfo> &unfixed);
	void onSearchReply(const SearchContext &context, bool ok, bool hasMore, int type,
			   const QList<ProductInfo> &fixed, const QList<ProductInfo> &unfixed, const QString &key);
	void searchFinished(const SearchContext &context, int type, bool ok, bool hasMore,
			    const QList<ProductInfo> &fixed, const QList<ProductInfo> &unfixed);
	// Gets neither the type nor the context, so whether a result still belongs on screen has to be
	// settled before this call.
	void applySearchResult(int page, const QList<ProductInfo> &fixed, const QList<ProductInfo> &unfixed);
	void appendItemViews(const QList<ProductInfo> &fixed, const QList<ProductInfo> &unfixed);
	void nextPageOn(int page, int type, const QList<qint64> &fixed, const QList<qint64> &unfixed,
			const QList<qint64> &introducing);

	Ui::VTOLiveInfoTorvuShoppingLIVEProductList *ui = nullptr;
	QWidget *m_titleWidget = nullptr;
	VTOLiveInfoTorvuShoppingLIVEProductCountBadge *m_productCountBadge = nullptr;
	QScrollArea *m_scrollArea = nullptr;
	bool m_isLiving = false;
	bool m_isScheduleLive = false;
	bool m_productsPending = false;
	// Separate from m_productsByType: a change to one does not reach the other, so fixing or
	// removing a product concerns both.
	QList<ProductInfo> m_shownFixedProducts;
	QList<ProductInfo> m_shownUnfixedProducts;
	QMap<int, QList<ProductInfo>> m_productsByType;
	// Rows go back to their pool and are not deleted here: one made in a block belongs to an array
	// and can only be freed with that whole block.
	QList<VTOLiveInfoTorvuShoppingLIVEProductItemView *> m_itemViews;
	VTOLoadingView *m_loadingView = nullptr;
	// Turns null by itself when the dialog is destroyed, so it must be tested before use.
	QPointer<VTOTorvuShoppingLIVEProductDialogView> m_productDialog;
	// A child of its scroll area, which deletes it too; this plain pointer would not notice.
	VTOLoadNextPage *m_loadNextPage = nullptr;
	QButtonGroup *m_buttonGroup = nullptr;
	QMap<QString, VTOProductRequestState> m_pendingRequests;
	SteadyClock m_clock = [] { return std::chrono::steady_clock::now(); };
};
