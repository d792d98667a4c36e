#pragma once
// The side bar's Giphy sticker picker: a search box, the recent and
// trending tabs and, while a search is shown, its result page over them.
// Pages ask the catalogue for what fills them plus a row and more on
// scrolling; a clicked sticker's original is downloaded and announced
// through StickerApply. Recent stickers and searched words live in the
// sticker list file, saved when the main window closes.

#include "GiphyStickerList.h"
#include "GiphyTypes.h"
#include "common/VTOSideBarDialogView.h"

#include <QEvent>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVariant>

class FlowLayout;
class GiphyWebHandler;
class MovieLabel;
class QButtonGroup;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ScrollAreaWithNoDataTip;
class VTOSearchLineEdit;
class VTOSearchPopupMenu;
class VTOToastMsgFrame;

class VTOGiphyStickerView : public VTOSideBarDialogView {
	Q_OBJECT

public:
	static constexpr int k_search_reply_event = QEvent::User + 1;
	static constexpr int k_split = 24;

	explicit VTOGiphyStickerView(DialogInfo info, QWidget *parent = nullptr);
	~VTOGiphyStickerView() override;

	// A count of missing stickers from start as the requests it is split into: {offset, limit}.
	static QList<QPair<int, int>> SplitRequest(int start, int missing);
	// Columns and rows of labels an area of size shows (with the pages' margins).
	static QPair<int, int> GridEstimate(const QSize &size);

	// For checks and the window's own seams.
	ScrollAreaWithNoDataTip *RecentPage() const { return recentPage; }
	ScrollAreaWithNoDataTip *TrendingPage() const { return trendingPage; }
	ScrollAreaWithNoDataTip *SearchPage() const { return searchPage; }
	const QList<MovieLabel *> &TrendingLabels() const { return trendingLabels; }
	const QList<MovieLabel *> &RecentLabels() const { return recentLabels; }
	const QList<MovieLabel *> &SearchLabels() const { return searchLabels; }
	VTOSearchLineEdit *SearchEdit() const { return lineEditSearch; }
	VTOSearchPopupMenu *SearchPopup() const { return popup; }
	VTOToastMsgFrame *Toast() const { return toast; }
	QString ToastText() const { return toastText; }
	QString Keyword() const { return keyword; }
	int CurrentTab() const { return currentTab; }
	GiphyStickerList &StickerList() { return stickerList; }
	GiphyWebHandler *Handler() const { return handler; }
	// The 500 ms of the paging and resize timers.
	void SetTimerInterval(int ms);
	void OnTabClicked(int index);
	void OnSearchTigger(const QString &keyword);
	void OnSearchMenuRequested(bool show);

signals:
	void StickerApply(const QString &file, const GiphyData &taskData, const QVariant &extra);
	void request(const RequestTaskData &task);
	void StickerApplyForProperty(const QString &fileName);
	void StickerApplyForAddingSource(const QString &fileName);
	void visibleChanged(bool visible);

public slots:
	void on_btn_cancel_clicked();
	void OnAppExit();

private slots:
	void OriginalDownload(const GiphyData &taskData, const QString &fileName, const QVariant &extra);
	void OriginalDownLoadFailed();
	void OnNetworkAccessibleChanged(bool accessible);
	void requestRespon(const ResponData &data);
	void OnFetchError(const RequestTaskData &task, const RequestErrorInfo &errorInfo);
	void OnLoadingVisible(const RequestTaskData &task, bool visible);
	void CreateMovieLabels(const QList<GiphyData> &datas, int index, int total);

protected:
	bool event(QEvent *event) override;
	void mousePressEvent(QMouseEvent *event) override;
	void keyPressEvent(QKeyEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
	void closeEvent(QCloseEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;

private:
	void buildForm();
	void createPopup();
	void onSearchIconClicked(const QString &text);
	ScrollAreaWithNoDataTip *createPage(const char *name, const char *container, const char *noDataKey,
					    FlowLayout *&layout);
	void ensureRecentPage();
	void ensureTrendingPage();
	void ensureSearchPage();
	void showTabPage(QWidget *page);
	void rebuildRecentPage();
	MovieLabel *makeLabel(const GiphyData &data, bool fromRecent);
	void clearLabels(QList<MovieLabel *> &labels, FlowLayout *layout);
	void startRequestThread();
	void markPagesLost();
	// Without an API key or host: the page says so; false when they are set.
	bool showUnconfigured(ScrollAreaWithNoDataTip *page);
	void showToast(const QString &text);
	void hideToast();
	void retryRecent();
	void retryTrending();
	void retrySearch();
	void fillTrending(bool extraRow);
	void fillSearch(int start);
	void fillVisiblePage();
	void updateLimit();
	QRect searchArea() const;
	void requestTrending(int limit, int offset);
	void requestSearch(const QString &words, int limit, int offset);
	void searchReply(const ResponData &data);

	// Form.
	QWidget *widgetSearch = nullptr;
	VTOSearchLineEdit *lineEditSearch = nullptr;
	QPushButton *btnCancel = nullptr;
	QWidget *frameHead = nullptr;
	QPushButton *btnRecent = nullptr;
	QPushButton *btnTrending = nullptr;
	QLabel *labelGiphyLogo = nullptr;
	QWidget *widgetContainer = nullptr;
	QVBoxLayout *verticalLayoutContainer = nullptr;

	QButtonGroup *tabGroup = nullptr;
	ScrollAreaWithNoDataTip *recentPage = nullptr;
	ScrollAreaWithNoDataTip *trendingPage = nullptr;
	ScrollAreaWithNoDataTip *searchPage = nullptr;
	FlowLayout *recentLayout = nullptr;
	FlowLayout *trendingLayout = nullptr;
	FlowLayout *searchLayout = nullptr;
	VTOSearchPopupMenu *popup = nullptr;
	VTOToastMsgFrame *toast = nullptr;
	QString toastText;
	QThread requestThread;
	GiphyWebHandler *handler = nullptr;
	QTimer resizeTimer, searchFillTimer, searchPageTimer, trendingPageTimer;
	QList<QWidget *> tabPages;
	int currentTab = -1;
	bool networkAccessible = true;
	bool searchMode = false;
	bool recentDirty = false;
	bool trendingRefill = false;
	bool firstShow = true;
	bool searchActive = false;
	int pageLimit = 24;
	int lastSearchOffset = -1;
	// The last trending offset accepted in the current fill of the page.
	int lastTrendingOffset = -1;
	// The end of the stickers asked for the trending page so far.
	int trendingAskedTo = 0;
	bool searchResetPending = false;
	bool placeholderMode = true;
	GiphyStickerList stickerList;
	QString keyword;
	QList<MovieLabel *> trendingLabels, recentLabels, searchLabels;
	int recentTextWidth = 0, trendingTextWidth = 0;
};
