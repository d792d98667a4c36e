#pragma once
// The product add dialog of a shopping-live broadcast: recent products, the
// products of the broadcaster's stores and a free search, each a list of
// pooled rows whose add/remove button toggles the product in the selection
// of the list being edited (main or sub).

#include "VTOTorvuShoppingLIVEAPI.h"

#include <libwebfetch/request.h>
#include <libwidgetkit/VTODialogView.h>

#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>

#include <QString>
#include <initializer_list>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QScrollBar;
class QStackedWidget;
class QVBoxLayout;
class VScrollArea;
class VTOLineEdit;
class VTOLoadNextPage;
class VTOLoadingView;
class VTOPlatformTorvuShoppingLIVE;
class VTOTorvuShoppingLIVEProductItemView;
class VTOTorvuShoppingLIVESearchKeywordItemView;
class VTOTorvuShoppingLIVEStoreNameList;

namespace Ui {
struct VTOTorvuShoppingLIVEProductDialogView {
	QWidget *root = nullptr;
	QVBoxLayout *verticalLayout = nullptr;
	QWidget *tabWidget = nullptr;
	QPushButton *recentButton = nullptr;
	QPushButton *storeButton = nullptr;
	QPushButton *searchButton = nullptr;
	QWidget *hline1 = nullptr;
	QStackedWidget *stackedWidget = nullptr;
	// recent
	QWidget *recentPage = nullptr;
	QWidget *recentEmpty = nullptr;
	QLabel *recentEmptyTipsLabel = nullptr;
	QWidget *recentScrollAreaWidget = nullptr;
	VScrollArea *recentScrollArea = nullptr;
	QWidget *recentContent = nullptr;
	QVBoxLayout *recentContentLayout = nullptr;
	QWidget *recentNoNet = nullptr;
	QLabel *recentNoNetTipsLabel = nullptr;
	QPushButton *recentNoNetRetryButton = nullptr;
	// store
	QWidget *storePage = nullptr;
	QWidget *storeWidget = nullptr;
	QWidget *storeNameWidgetContainer = nullptr;
	QWidget *storeNameWidget = nullptr;
	QHBoxLayout *horizontalLayout_9 = nullptr;
	QLabel *storeNameLabel = nullptr;
	QLabel *storeNameIconLabel = nullptr;
	QWidget *storeNameWidgetSpacer = nullptr;
	QWidget *storeChangeStoreButtonContainer = nullptr;
	QPushButton *storeChangeStoreButton = nullptr;
	QWidget *storeSearchBarWidget = nullptr;
	QFrame *storeSearchBar = nullptr;
	VTOLineEdit *storeSearchBarLineEdit = nullptr;
	QPushButton *storeSearchBarClearButton = nullptr;
	QPushButton *storeSearchBarSearchButton = nullptr;
	QWidget *storeScrollAreaWidget = nullptr;
	VScrollArea *storeScrollArea = nullptr;
	QWidget *storeContent = nullptr;
	QVBoxLayout *storeContentLayout = nullptr;
	QWidget *storeNoNetWidget = nullptr;
	QLabel *storeNoNetLabel = nullptr;
	QPushButton *storeNoNetButton = nullptr;
	QWidget *storeSearchNoNetWidget = nullptr;
	QLabel *storeSearchNoNetLabel = nullptr;
	QPushButton *storeSearchNoNetButton = nullptr;
	QWidget *noQuillbayWidget = nullptr;
	QLabel *noQuillbayTipLabel = nullptr;
	QPushButton *noQuillbayButton = nullptr;
	QWidget *storeApiFailedWidget = nullptr;
	QLabel *storeApiFailedTipabel = nullptr;
	QPushButton *storeApiFailedRetryButton = nullptr;
	QWidget *noStoreSearchResultWidget = nullptr;
	QLabel *noStoreSearchResultTipLabel = nullptr;
	QWidget *noStoreProductsWidget = nullptr;
	QLabel *noStoreProductsTipLabel = nullptr;
	// search
	QWidget *searchPage = nullptr;
	QWidget *searchSearchBarWidget = nullptr;
	QFrame *searchSearchBar = nullptr;
	VTOLineEdit *searchSearchBarLineEdit = nullptr;
	QPushButton *searchSearchBarClearButton = nullptr;
	QPushButton *searchSearchBarSearchButton = nullptr;
	QWidget *contentsWidget = nullptr;
	QWidget *titleWidget = nullptr;
	QLabel *searchTitleLabel = nullptr;
	VScrollArea *searchKeywordsScrollArea = nullptr;
	QWidget *searchKeywordsContent = nullptr;
	QVBoxLayout *searchKeywordsContentLayout = nullptr;
	VScrollArea *searchScrollArea = nullptr;
	QWidget *searchContent = nullptr;
	QVBoxLayout *searchContentLayout = nullptr;
	QWidget *searchNoNetWidget = nullptr;
	QLabel *searchNoNetLabel = nullptr;
	QPushButton *searchNoNetButton = nullptr;
	QWidget *emptySearchResultWidget = nullptr;
	QLabel *emptySearchResultLabel = nullptr;
	// bottom
	QWidget *bottomWidget = nullptr;
	QWidget *countTipWidget = nullptr;
	QLabel *countTipLabel = nullptr;
	QPushButton *okButton = nullptr;
	QPushButton *cancelButton = nullptr;

	void setupUi(QWidget *content);
	void retranslateUi(QWidget *dialog);
};
} // namespace Ui

class VTOTorvuShoppingLIVEProductDialogView : public VTODialogView {
	Q_OBJECT
	Q_PROPERTY(QString lang READ lang)
public:
	using ProductInfo = VTOTorvuShoppingLIVEAPI::ProductInfo;
	using ItemViews = QList<VTOTorvuShoppingLIVEProductItemView *>;
	using Store = QPair<QString, QString>;

	VTOTorvuShoppingLIVEProductDialogView(VTOPlatformTorvuShoppingLIVE *platform, int productType,
					      const QList<ProductInfo> &products,
					      const QList<ProductInfo> &otherTypeProducts, bool isLiving,
					      QWidget *parent = nullptr);
	~VTOTorvuShoppingLIVEProductDialogView() override;

	QList<qint64> selectedProductNos() const;
	QList<ProductInfo> selectedProducts() const { return m_selectedProducts; }
	QList<qint64> addedProductNos() const { return m_addedProductNos; }
	QString lang() const;
	bool isClosing() const { return m_closing; }

	// What the tests and the list read back.
	Ui::VTOTorvuShoppingLIVEProductDialogView *form() const { return ui; }
	const ItemViews &recentItemViews() const { return m_recentItemViews; }
	const ItemViews &storeItemViews() const { return m_storeItemViews; }
	const ItemViews &searchItemViews() const { return m_searchItemViews; }
	const QList<VTOTorvuShoppingLIVESearchKeywordItemView *> &searchKeywordItemViews() const
	{
		return m_searchKeywordItemViews;
	}
	const QList<Store> &stores() const { return m_stores; }
	QString currentStoreId() const { return m_currentStoreId; }
	QString currentStoreName() const { return m_currentStoreName; }
	VTOLoadNextPage *recentLoadNextPage() const { return m_recentLoadNextPage; }
	VTOLoadNextPage *storeLoadNextPage() const { return m_storeLoadNextPage; }
	VTOLoadNextPage *searchLoadNextPage() const { return m_searchLoadNextPage; }
	VTOTorvuShoppingLIVEStoreNameList *storeNameList() const;
	int pendingStoreSearchCount() const { return static_cast<int>(m_pendingStoreSearches.size()); }

	bool isSelected(qint64 productNo) const;
	bool isOtherTypeProduct(qint64 productNo) const;
	bool isOwnStoreProduct(const ProductInfo &product) const;

	static qint64 nextRequestId(qint64 &id);

signals:
	void lineEditSetFocus();
	void flushLineEditStyle();

protected:
	bool event(QEvent *event) override;
	bool eventFilter(QObject *watched, QEvent *event) override;
	void done(int result) override;

private slots:
	void on_recentNoNetRetryButton_clicked();
	void on_storeNoNetButton_clicked();
	void on_noQuillbayButton_clicked();
	void on_storeSearchBarClearButton_clicked();
	void on_searchSearchBarClearButton_clicked();
	void on_storeSearchBarSearchButton_clicked();
	void on_storeSearchBarLineEdit_textChanged(const QString &text);
	void on_searchSearchBarSearchButton_clicked();
	void on_searchSearchBarLineEdit_textChanged(const QString &text);
	void on_searchSearchBarLineEdit_returnPressed();
	void on_storeSearchNoNetButton_clicked();
	void on_searchNoNetButton_clicked();
	void on_storeApiFailedRetryButton_clicked();
	void on_okButton_clicked();
	void on_cancelButton_clicked();

private:
	// page states
	void showRecentList();
	void showRecentEmpty();
	void showRecentApiFailed();
	void showRecentNoNet();
	void showStoreProducts();
	void showNoStoreProducts();
	void showStoreSearchApiFailed();
	void showStoreSearchNoNet();
	void showNoStoreSearchResult();
	void showStoreNoNet();
	void showNoQuillbay();
	void showGetStoresFailed();
	void showSearchKeywords(bool hasKeywords);
	void showSearchResults();
	void showSearchNoNet();
	void showSearchFailed(bool byUrl);
	void showSearchEmpty(bool urlFailed);
	void showStorePage(std::initializer_list<QWidget *> shown);
	void showSearchPage(std::initializer_list<QWidget *> shown);

	void onRecentTab();
	void onStoreTab();
	void onSearchTab();
	void setCurrentTabButton(QPushButton *current, QPushButton *other1, QPushButton *other2);
	void focusCurrentLineEdit();
	void refreshLineEditStyles();
	void updateContentMargins(QLayout *layout, bool scrollBarVisible, int scrollBarWidth);
	QLayout *contentLayoutOfScrollBar(QScrollBar *bar) const;

	// recent and stores
	void initRecentProducts(int page);
	void processRecentProducts(bool ok, const QList<ProductInfo> &products, bool firstPage, int page, bool hasMore);
	void updateRecentItemViews();
	void initStores();
	void searchQuillbays();
	void updateStorePage(bool requestFailed);
	bool findStoreById(const QList<Store> &stores, const QString &id);
	void initSearchTab();
	void eventFilter_storeNameWidget(QEvent *event);
	void showStoreName();
	void elideStoreName();
	void onStorePicked(const QString &id, const QString &name);

	// searches
	void storeSearch(const QString &keyword, int page);
	void searchSearch(const QString &text, int page);
	void processStoreSearchResult(bool ok, const QList<ProductInfo> &products, bool hasMore, int replyPage,
				      bool firstPage, const QString &keyword, int page, qint64 id);
	void processSearchResult(bool ok, const QList<ProductInfo> &products, bool hasMore, int replyPage,
				 bool firstPage, const QString &text, int page, qint64 id);
	void processSearchUrlResult(bool ok, bool found, const ProductInfo &product, qint64 id);
	void startSearchFromSearchBar();
	void resetSearchTab();
	void updateSearchKeywords(const QString &text, bool showPage);
	void onSearchKeywordClicked(VTOTorvuShoppingLIVESearchKeywordItemView *row);
	void onSearchKeywordRemoveClicked(VTOTorvuShoppingLIVESearchKeywordItemView *row);
	VTOTorvuShoppingLIVEProductItemView *takeRow(QWidget *parent, const ProductInfo &product, ItemViews &list,
						     QVBoxLayout *layout, bool storeVisible);

	// selection
	void addRemoveProduct(ItemViews *list, VTOTorvuShoppingLIVEProductItemView *row, qint64 productNo);
	VTOTorvuShoppingLIVEProductItemView *findItemView(const ItemViews &list, qint64 productNo) const;
	void syncAddedState(const ItemViews *list, qint64 productNo, bool added);
	void updateCountTip();

	Ui::VTOTorvuShoppingLIVEProductDialogView *ui = nullptr;
	QScrollBar *m_recentScrollBar = nullptr;
	QScrollBar *m_storeScrollBar = nullptr;
	QScrollBar *m_searchScrollBar = nullptr;
	QScrollBar *m_searchKeywordsScrollBar = nullptr;
	VTOLoadingView *m_recentLoadingView = nullptr;
	VTOLoadingView *m_storeLoadingView = nullptr;
	VTOLoadingView *m_searchLoadingView = nullptr;
	VTOLoadNextPage *m_recentLoadNextPage = nullptr;
	VTOLoadNextPage *m_storeLoadNextPage = nullptr;
	VTOLoadNextPage *m_searchLoadNextPage = nullptr;
	VTOPlatformTorvuShoppingLIVE *m_platform = nullptr;
	QList<Store> m_stores;
	QString m_currentStoreId;
	QString m_currentStoreName;
	QList<ProductInfo> m_recentProducts;
	ItemViews m_recentItemViews;
	ItemViews m_storeItemViews;
	ItemViews m_searchItemViews;
	QList<VTOTorvuShoppingLIVESearchKeywordItemView *> m_searchKeywordItemViews;
	QList<ProductInfo> m_selectedProducts;
	QList<ProductInfo> m_otherTypeProducts;
	QList<qint64> m_addedProductNos;
	qint64 m_storeSearchRequestId = 0;
	qint64 m_searchRequestId = 0;
	bool m_isLiving = false;
	bool m_closing = false;
	int m_productType = 0;
	QMap<QString, vto::http::Request> m_pendingStoreSearches;
	// The request of each pending keyword, so an older reply leaves a newer entry alone.
	QMap<QString, qint64> m_pendingStoreSearchIds;
	QPointer<VTOTorvuShoppingLIVEStoreNameList> m_storeNameList;
};
