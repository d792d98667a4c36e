/*
 * Runs the Giphy picker: a recent tab, a trending tab and a search page laid over them, each made
 * on first use. A page is measured for how many stickers fit, the missing ones are asked for in
 * chunks through a handler living in its own thread, and replies come back queued to the UI
 * thread, where each sticker becomes a label. The task's owner says which page a reply belongs to,
 * and the offset says whether it is new. The handler exists from the first show on, and requests
 * before that are dropped. A picked sticker leaves through StickerApply.
 */
#include "VTOGiphyStickerView.h"
#include "app-access.hpp"

#include "GiphyDownloader.h"
#include "GiphyWebHandler.h"
#include "MovieLabel.h"
#include "NoDataPage.h"
#include "VTOSearchPopupMenu.h"
#include "common/VTOToastMsgFrame.h"
#include "flow-layout.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOMainView.h"
#include "obs-app.hpp"
#include "window-basic-main-handle.hpp"

#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libbasekit/network-state.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOSearchLineEdit.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>
#include <util/config-file.h>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr const char *k_module = "main/giphy-sticker";
// The grid in pixels. createPage gives the gaps and margins to the layout and GridEstimate
// computes with the same numbers, so a change here moves both; if they differed, a fill would ask
// for too many or too few stickers.
constexpr int k_label = 78;
constexpr int k_h_spacing = 6;
constexpr int k_v_spacing = 10;
constexpr int k_margin_x = 17;
constexpr int k_margin_y = 19;

// The reply a search posts to the picker itself, handled on a later turn.
class SearchReplyEvent : public QEvent {
public:
	explicit SearchReplyEvent(const ResponData &data)
		: QEvent(QEvent::Type(VTOGiphyStickerView::k_search_reply_event)), data(data)
	{
	}
	ResponData data;
};

void ui_step(const char *control)
{
	vto_ui_step(false, k_module, control, "Click", __FILE__, __LINE__);
}

bool network_up()
{
	return vto_get_network_state();
}

VTOMainView *main_view()
{
	return qobject_cast<VTOMainView *>(vto_get_main_view());
}

} // namespace

VTOGiphyStickerView::VTOGiphyStickerView(DialogInfo info, QWidget *parent) : VTOSideBarDialogView(info, parent)
{
	setObjectName(QStringLiteral("giphyStickerView"));
	// The toast's look within the picker is part of the picker's sheet.
	vto_add_css(this, {QStringLiteral("GiphyStickers")});
	vto_register_giphy_meta_types();
	buildForm();
	setCursor(Qt::ArrowCursor);
	setHasMaxResButton(true);
	setWindowTitle(lookup_text("main.giphy.title"));

	QFont bold = font();
	bold.setWeight(QFont::Bold);
	bold.setPixelSize(14);
	const QFontMetrics metrics(bold);
	recentTextWidth = metrics.horizontalAdvance(lookup_text("main.giphy.tab.recent"));
	trendingTextWidth = metrics.horizontalAdvance(lookup_text("main.giphy.tab.trending"));

	on_main_window_closing(main_window(), this, [this] { OnAppExit(); });
	// Has to come before createPopup, which fills the menu from the history read here.
	stickerList.LoadStickerFile();

	for (QWidget *w : {content(), static_cast<QWidget *>(this), widgetSearch, frameHead, widgetContainer,
			   static_cast<QWidget *>(labelGiphyLogo)})
		if (w)
			w->setAttribute(Qt::WA_MouseTracking);
	lineEditSearch->setMaxLength(100);
	lineEditSearch->setPlaceholderText(QStringLiteral("@VeltoCast"));
	lineEditSearch->SetSearchIcon(QIcon(QStringLiteral(":/resource/images/giphy/ic-giphy-search.svg")));
	vto_flush_style(lineEditSearch, "usedFor", QStringLiteral("giphy"));

	// One shot each, and start() on a running timer begins its 500 ms again: a burst of resizes,
	// scroll ends or searches leads to one round of requests, half a second after the last.
	for (QTimer *timer : {&resizeTimer, &searchFillTimer, &searchPageTimer, &trendingPageTimer}) {
		timer->setSingleShot(true);
		timer->setInterval(500);
	}
	// The flag outlives this call when the trending page is hidden: only fillTrending clears it,
	// so the next click on that tab asks for what the new size lacks.
	connect(&resizeTimer, &QTimer::timeout, this, [this] {
		trendingRefill = true;
		updateLimit();
		fillVisiblePage();
	});
	connect(&searchFillTimer, &QTimer::timeout, this, [this] { fillSearch(0); });
	// Cancelling a search clears the keyword, so a timer still running then asks for nothing.
	connect(&searchPageTimer, &QTimer::timeout, this, [this] {
		if (searchPage && !keyword.isEmpty())
			requestSearch(keyword, pageLimit, searchPage->NextOffset());
	});
	connect(&trendingPageTimer, &QTimer::timeout, this, [this] {
		if (trendingPage)
			requestTrending(pageLimit, trendingPage->NextOffset());
	});

	connect(lineEditSearch, &VTOSearchLineEdit::SearchTrigger, this, &VTOGiphyStickerView::OnSearchTigger);
	connect(lineEditSearch, &VTOSearchLineEdit::SearchIconClicked, this, &VTOGiphyStickerView::onSearchIconClicked);
	// textEdited comes only from the user's typing; the setText and clear calls in this class do
	// not open or close the menu through it.
	connect(lineEditSearch, &QLineEdit::textEdited, this,
		[this](const QString &text) { OnSearchMenuRequested(text.isEmpty()); });
	// Queued: the press that asks for the menu ends before the menu is rebuilt.
	connect(lineEditSearch, &VTOSearchLineEdit::SearchMenuRequested, this,
		&VTOGiphyStickerView::OnSearchMenuRequested, Qt::QueuedConnection);
	btnCancel->hide();
	createPopup();

	tabGroup = new QButtonGroup(this);
	tabGroup->addButton(btnRecent, 1);
	tabGroup->addButton(btnTrending, 2);
	connect(tabGroup, &QButtonGroup::idClicked, this, &VTOGiphyStickerView::OnTabClicked);

	const quint64 id = vto_get_qobject_id(this);
	vto_async_invoke(this, [this, id] {
		if (!vto_check_qobject_id(this, id))
			return;
		btnRecent->setFixedWidth(recentTextWidth + 20);
		btnTrending->setFixedWidth(trendingTextWidth + 20);
	});
}

VTOGiphyStickerView::~VTOGiphyStickerView()
{
	// The thread must have ended before its QThread member is destroyed, or Qt aborts the program.
	// Ending it also emits finished, which has the handler deleted. On a view that was never shown
	// both calls return at once.
	requestThread.quit();
	requestThread.wait();
	for (QTimer *timer : {&resizeTimer, &searchFillTimer, &searchPageTimer, &trendingPageTimer})
		timer->stop();
}

void VTOGiphyStickerView::buildForm()
{
	QWidget *form = content() ? content() : this;
	if (form->objectName().isEmpty())
		form->setObjectName(QStringLiteral("VTOGiphyStickerView"));
	form->resize(400, 520);
	form->setFocusPolicy(Qt::ClickFocus);
	auto *verticalLayout = new QVBoxLayout(form);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(0);
	verticalLayout->setContentsMargins(0, 0, 0, 0);

	widgetSearch = new QWidget(form);
	widgetSearch->setObjectName(QStringLiteral("widget_search"));
	widgetSearch->setFocusPolicy(Qt::ClickFocus);
	auto *searchRow = new QHBoxLayout(widgetSearch);
	searchRow->setObjectName(QStringLiteral("horizontalLayout_4"));
	searchRow->setSpacing(14);
	searchRow->setContentsMargins(14, 13, 14, searchRow->contentsMargins().bottom());
	lineEditSearch = new VTOSearchLineEdit(widgetSearch);
	lineEditSearch->setObjectName(QStringLiteral("lineEdit_search"));
	lineEditSearch->setFocusPolicy(Qt::ClickFocus);
	btnCancel = new QPushButton(lookup_text("Cancel"), widgetSearch);
	btnCancel->setObjectName(QStringLiteral("btn_cancel"));
	btnCancel->setFocusPolicy(Qt::NoFocus);
	connect(btnCancel, &QPushButton::clicked, this, &VTOGiphyStickerView::on_btn_cancel_clicked);
	searchRow->addWidget(lineEditSearch);
	searchRow->addWidget(btnCancel);
	verticalLayout->addWidget(widgetSearch);

	frameHead = new QWidget(form);
	frameHead->setObjectName(QStringLiteral("frame_head"));
	auto *head = new QHBoxLayout(frameHead);
	head->setObjectName(QStringLiteral("horizontalLayout"));
	head->setSpacing(0);
	head->setContentsMargins(15, 0, 5, 0);
	auto *tabs = new QHBoxLayout;
	tabs->setObjectName(QStringLiteral("horizontalLayout_3"));
	tabs->setSpacing(0);
	const QMargins m = tabs->contentsMargins();
	tabs->setContentsMargins(m.left(), m.top(), 0, 3);
	btnRecent = new QPushButton(lookup_text("main.giphy.tab.recent"), frameHead);
	btnRecent->setObjectName(QStringLiteral("btn_recent"));
	btnTrending = new QPushButton(lookup_text("main.giphy.tab.trending"), frameHead);
	btnTrending->setObjectName(QStringLiteral("btn_trending"));
	for (QPushButton *b : {btnRecent, btnTrending}) {
		b->setFocusPolicy(Qt::NoFocus);
		b->setCheckable(true);
		tabs->addWidget(b);
	}
	head->addLayout(tabs);
	head->addItem(new QSpacerItem(24, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	labelGiphyLogo = new QLabel(frameHead);
	labelGiphyLogo->setObjectName(QStringLiteral("label_giphy_logo"));
	head->addWidget(labelGiphyLogo);
	verticalLayout->addWidget(frameHead);

	auto *containerBox = new QVBoxLayout;
	containerBox->setObjectName(QStringLiteral("verticalLayout_2"));
	containerBox->setSpacing(4);
	const QMargins c = containerBox->contentsMargins();
	containerBox->setContentsMargins(1, c.top(), 1, c.bottom());
	widgetContainer = new QWidget(form);
	widgetContainer->setObjectName(QStringLiteral("widget_container"));
	widgetContainer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
	widgetContainer->setFocusPolicy(Qt::ClickFocus);
	verticalLayoutContainer = new QVBoxLayout(widgetContainer);
	verticalLayoutContainer->setObjectName(QStringLiteral("verticalLayout_container"));
	verticalLayoutContainer->setSpacing(0);
	verticalLayoutContainer->setContentsMargins(0, 0, 0, 0);
	containerBox->addWidget(widgetContainer);
	verticalLayout->addLayout(containerBox);
}

void VTOGiphyStickerView::createPopup()
{
	if (!popup) {
		popup = new VTOSearchPopupMenu(this);
		connect(popup, &VTOSearchPopupMenu::ItemDelete, this,
			[this](const QString &key) { stickerList.UpdateSearchHistory(key, true); });
		connect(popup, &VTOSearchPopupMenu::ItemClicked, this, [this](const QString &key) {
			popup->hide();
			lineEditSearch->setText(key);
			OnSearchTigger(key);
		});
	}
	popup->hide();
	QJsonArray history;
	stickerList.GetStickerList(QStringLiteral("historyList"), history);
	// The front of the list is added last, so it ends on top.
	for (auto it = history.end(); it != history.begin();) {
		--it;
		popup->AddHistoryItem((*it).toObject().value("content").toString());
	}
}

void VTOGiphyStickerView::SetTimerInterval(int ms)
{
	for (QTimer *timer : {&resizeTimer, &searchFillTimer, &searchPageTimer, &trendingPageTimer})
		timer->setInterval(ms);
}

ScrollAreaWithNoDataTip *VTOGiphyStickerView::createPage(const char *name, const char *container, const char *noDataKey,
							 FlowLayout *&layout)
{
	auto *page = new ScrollAreaWithNoDataTip(this);
	page->setObjectName(QLatin1String(name));
	page->setAttribute(Qt::WA_MouseTracking);
	page->setScrollBarRightMargin(1);
	page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Expanding);
	policy.setHeightForWidth(page->sizePolicy().hasHeightForWidth());
	page->setSizePolicy(policy);
	// The container follows the size of the viewport until its stickers need more height.
	// fillTrending relies on both: it measures the container, and it takes one taller than the
	// page as full.
	page->setWidgetResizable(true);
	auto *widget = new QWidget;
	widget->setObjectName(QLatin1String(container));
	widget->setAttribute(Qt::WA_MouseTracking);
	layout = new FlowLayout(widget, 0, k_h_spacing, k_v_spacing);
	layout->SetHideNewItems(false);
	layout->setContentsMargins(k_margin_x, k_margin_y, k_margin_x, k_margin_y);
	layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	page->setWidget(widget);
	page->SetNoDataTipText(lookup_text(noDataKey));
	return page;
}

void VTOGiphyStickerView::ensureRecentPage()
{
	if (recentPage)
		return;
	recentPage = createPage("recentScrollList", "recentListContainer", "main.giphy.list.noData", recentLayout);
	connect(recentPage, &ScrollAreaWithNoDataTip::retryClicked, this, &VTOGiphyStickerView::retryRecent);
	tabPages.append(recentPage);
	verticalLayoutContainer->addWidget(recentPage);
}

void VTOGiphyStickerView::ensureTrendingPage()
{
	if (trendingPage)
		return;
	trendingPage =
		createPage("trendingScrollList", "trendingListContainer", "main.giphy.list.noData", trendingLayout);
	connect(trendingPage, &ScrollAreaWithNoDataTip::retryClicked, this, &VTOGiphyStickerView::retryTrending);
	connect(trendingPage, &VTOFloatScrollBarScrollArea::ScrolledToEnd, &trendingPageTimer,
		qOverload<>(&QTimer::start));
	tabPages.append(trendingPage);
	verticalLayoutContainer->addWidget(trendingPage);
}

void VTOGiphyStickerView::ensureSearchPage()
{
	if (searchPage)
		return;
	// Neither in the layout nor in tabPages: it is a child of the view that searchReply places by
	// hand over the area under the search line, so it starts hidden.
	searchPage =
		createPage("searchResultList", "searchResultContent", "main.giphy.list.noSearchResult", searchLayout);
	searchPage->hide();
	connect(searchPage, &ScrollAreaWithNoDataTip::retryClicked, this, &VTOGiphyStickerView::retrySearch);
	connect(searchPage, &VTOFloatScrollBarScrollArea::ScrolledToEnd, &searchPageTimer, qOverload<>(&QTimer::start));
}

void VTOGiphyStickerView::showTabPage(QWidget *page)
{
	for (QWidget *other : std::as_const(tabPages))
		if (other != page)
			other->hide();
	page->show();
}

void VTOGiphyStickerView::OnTabClicked(int index)
{
	if (index == 1) {
		// Read before the page is ensured, since afterwards it would always be true. A page just
		// made has no labels yet and is built from the whole list.
		const bool existed = recentPage;
		ensureRecentPage();
		showTabPage(recentPage);
		if (!existed || recentDirty)
			rebuildRecentPage();
		ui_step("Recent Tab");
		currentTab = 1;
		// Comes after the rebuild, which sets the page by itself and would take the error down
		// again.
		if (!network_up()) {
			recentPage->SetNetworkErrorTipText(lookup_text("main.giphy.network.toast.error"));
			recentPage->SetNetworkErrorPageVisible(true);
		}
	} else if (index == 2) {
		const bool existed = trendingPage;
		ensureTrendingPage();
		showTabPage(trendingPage);
		// Without an API key the page says so, and neither a request nor the network error may
		// replace that text.
		const bool configured = !showUnconfigured(trendingPage);
		if (configured && (!existed || trendingRefill)) {
			const quint64 id = vto_get_qobject_id(this);
			vto_async_invoke(this, [this, id] {
				if (vto_check_qobject_id(this, id))
					fillTrending(true);
			});
		}
		ui_step("Trending Tab");
		currentTab = 2;
		if (configured && !network_up()) {
			trendingPage->SetNetworkErrorTipText(lookup_text("main.giphy.network.toast.error"));
			trendingPage->SetNetworkErrorPageVisible(true);
		}
	} else {
		currentTab = 2;
	}
	if (config_t *config = global_config()) {
		config_set_int(config, "GiphyStickersConfig", "tabIndex", index);
		config_save_safe(config, "tmp", nullptr);
	}
}

// Makes a label wired for its list but without data. The caller sets the data, adds the label to a
// layout and keeps it in the list that clearLabels later needs to remove it.
MovieLabel *VTOGiphyStickerView::makeLabel(const GiphyData &data, bool fromRecent)
{
	auto *label = new MovieLabel(this);
	connect(label, &MovieLabel::DownLoadError, this, &VTOGiphyStickerView::OriginalDownLoadFailed);
	if (fromRecent) {
		connect(label, &MovieLabel::OriginalDownloaded, this,
			[this](const GiphyData &sticker, const QString &file, const QVariant &extra) {
				emit StickerApply(file, sticker, extra);
				// Not rebuilt under the pointer: when it is next shown.
				if (stickerList.AddRecentSticker(sticker))
					recentDirty = true;
			});
	} else {
		connect(label, &MovieLabel::OriginalDownloaded, this, &VTOGiphyStickerView::OriginalDownload);
	}
	return label;
}

void VTOGiphyStickerView::clearLabels(QList<MovieLabel *> &labels, FlowLayout *layout)
{
	// hide() takes effect at once while deleteLater waits for the event loop, so the old stickers
	// do not stay on screen beside the new ones. The list is emptied here because its pointers
	// soon dangle.
	for (MovieLabel *label : std::as_const(labels)) {
		if (layout)
			layout->removeWidget(label);
		label->hide();
		label->deleteLater();
	}
	labels.clear();
}

void VTOGiphyStickerView::rebuildRecentPage()
{
	// Cleared even when there is no page yet, because the first click on the tab builds it from
	// the full list anyway.
	recentDirty = false;
	if (!recentPage)
		return;
	QJsonArray recent;
	stickerList.GetStickerList(QStringLiteral("recentList"), recent);
	clearLabels(recentLabels, recentLayout);
	if (recent.isEmpty()) {
		recentPage->SetNoDataTipText(lookup_text("main.giphy.list.noData"));
		recentPage->SetNoDataPageVisible(true);
		return;
	}
	recentPage->SetNoDataPageVisible(false);
	for (const QJsonValue &value : recent) {
		MovieLabel *label = makeLabel(GiphyData::fromJson(value.toObject()), true);
		recentLayout->addWidget(label);
		recentLabels.append(label);
		label->SetStickerData(GiphyData::fromJson(value.toObject()));
	}
}

void VTOGiphyStickerView::OriginalDownload(const GiphyData &taskData, const QString &fileName, const QVariant &extra)
{
	emit StickerApply(fileName, taskData, extra);
	if (stickerList.AddRecentSticker(taskData))
		rebuildRecentPage();
}

void VTOGiphyStickerView::OriginalDownLoadFailed()
{
	// networkAccessible is the last state signalled, while network_up asks at the moment of the
	// call. Here it picks between a failed download and a lost network.
	showToast(lookup_text(networkAccessible ? "main.giphy.network.download.faild"
						: "main.giphy.network.toast.error"));
}

void VTOGiphyStickerView::showToast(const QString &text)
{
	if (!toast)
		toast = new VTOToastMsgFrame(this);
	toastText = text;
	QPoint at;
	// The toast sits 10 pixels inside the search page, or 10 below the tabs; the width less 20
	// leaves room at both sides.
	if (searchMode && searchPage)
		at = searchPage->mapTo(this, QPoint(10, 10));
	else
		at = frameHead->mapTo(this, QPoint(10, frameHead->height() + 10));
	toast->move(at);
	toast->SetMessage(text);
	toast->SetShowWidth(width() - 20);
	toast->ShowToast();
}

void VTOGiphyStickerView::hideToast()
{
	if (toast)
		toast->HideToast();
}

void VTOGiphyStickerView::OnNetworkAccessibleChanged(bool accessible)
{
	networkAccessible = accessible;
	if (accessible)
		hideToast();
	else
		markPagesLost();
}

// Returns true when it has covered the page, and then the caller must not ask for stickers.
bool VTOGiphyStickerView::showUnconfigured(ScrollAreaWithNoDataTip *page)
{
	if (GiphyWebHandler::IsConfigured())
		return false;
	// Nothing is asked for: the page says what is missing instead of staying blank.
	page->SetNoDataTipText(lookup_text("main.giphy.no.api.key"));
	page->SetNoDataPageVisible(true);
	return true;
}

void VTOGiphyStickerView::markPagesLost()
{
	for (ScrollAreaWithNoDataTip *page : {recentPage, trendingPage, searchPage}) {
		if (!page)
			continue;
		page->ShowNetworkErrorPage();
		page->SetNetworkErrorTipText(lookup_text("main.giphy.network.toast.error"));
	}
}

void VTOGiphyStickerView::retryRecent()
{
	if (!recentPage)
		return;
	ui_step("retry button");
	if (!network_up()) {
		showToast(lookup_text("main.giphy.network.toast.error"));
		return;
	}
	recentPage->HideNoDataPage();
	if (trendingPage)
		trendingPage->HideNoDataPage();
	rebuildRecentPage();
	trendingRefill = true;
}

void VTOGiphyStickerView::retryTrending()
{
	if (!trendingPage)
		return;
	ui_step("retry button");
	if (!network_up()) {
		showToast(lookup_text("main.giphy.network.toast.error"));
		return;
	}
	trendingPage->HideNoDataPage();
	if (showUnconfigured(trendingPage))
		return;
	// Forgets pages asked for but never answered. With 48 asked for and 24 received, the fill
	// would otherwise start at 48 and leave a hole.
	trendingAskedTo = trendingPage->NextOffset();
	fillTrending(true);
	recentDirty = true;
}

void VTOGiphyStickerView::retrySearch()
{
	if (!searchPage)
		return;
	ui_step("retry button");
	if (!network_up()) {
		showToast(lookup_text("main.giphy.network.toast.error"));
		return;
	}
	searchPage->HideNoDataPage();
	fillSearch(0);
	if (currentTab == 1)
		retryRecent();
	else if (currentTab == 2)
		retryTrending();
}

void VTOGiphyStickerView::on_btn_cancel_clicked()
{
	ui_step("Search cancel button");
	// searchReply hid the trending page, so it is shown again, and retryTrending asks for what a
	// new search had dropped from the queue.
	if (currentTab == 2) {
		if (trendingPage)
			showTabPage(trendingPage);
		if (network_up())
			retryTrending();
	} else if (currentTab == 1) {
		retryRecent();
	}
	// From here searchReply ignores search replies still under way; without this, one of them
	// would bring the search page back.
	searchActive = false;
	searchMode = false;
	btnCancel->hide();
	lineEditSearch->clear();
	lastSearchOffset = -1;
	keyword.clear();
	if (searchPage) {
		searchPage->hide();
		searchPage->ResetNextOffset();
		clearLabels(searchLabels, searchLayout);
	}
	// The place depends on searchMode, which has just changed, so a visible toast is shown again
	// to move it.
	if (toast && toast->isVisible())
		showToast(toastText);
}

void VTOGiphyStickerView::OnAppExit()
{
	stickerList.SaveStickerFile();
}

void VTOGiphyStickerView::startRequestThread()
{
	// Made without a parent, because Qt refuses to move an object that has one to another thread.
	handler = new GiphyWebHandler;
	// An automatic connection picks its way at the time of the emit: after the move, a request
	// sent from the UI thread runs in the handler's thread. The replies come back queued, so the
	// slots that touch widgets run in the UI thread.
	connect(this, &VTOGiphyStickerView::request, handler, &GiphyWebHandler::GiphyFetch);
	connect(&requestThread, &QThread::finished, handler, &QObject::deleteLater);
	connect(handler, &GiphyWebHandler::FetchResult, this, &VTOGiphyStickerView::requestRespon,
		Qt::QueuedConnection);
	connect(handler, &GiphyWebHandler::FetchError, this, &VTOGiphyStickerView::OnFetchError, Qt::QueuedConnection);
	connect(handler, &GiphyWebHandler::LoadingVisible, this, &VTOGiphyStickerView::OnLoadingVisible,
		Qt::QueuedConnection);
	QPointer<VTOGiphyStickerView> guard(this);
	vto::NetworkState *state = vto::NetworkState::instance();
	connect(
		state, &vto::NetworkState::stateChanged, this,
		[guard](bool available) {
			if (!vto_get_app_exiting() && guard)
				guard->OnNetworkAccessibleChanged(available);
		},
		Qt::QueuedConnection);
	handler->moveToThread(&requestThread);
	connect(
		&requestThread, &QThread::started, &requestThread,
		[] { log_info(false, k_module, __FILE__, __LINE__, "[%s] Thread started.", "GiphyWebHandleThread"); },
		Qt::DirectConnection);
	requestThread.start(QThread::InheritPriority);
}

// ---- Paging ----

QList<QPair<int, int>> VTOGiphyStickerView::SplitRequest(int start, int missing)
{
	// Cuts the missing stickers into chunks of at most k_split, each a pair of offset and limit.
	// If k_split were 10, 28 missing from 0 would give (0, 10), (10, 10) and (20, 8); nothing
	// missing gives an empty list.
	QList<QPair<int, int>> out;
	for (int done = 0; done < missing; done += k_split)
		out.append({start + done, std::min(k_split, missing - done)});
	return out;
}

QPair<int, int> VTOGiphyStickerView::GridEstimate(const QSize &size)
{
	// A row of n columns has only n - 1 gaps, hence the one gap added before dividing. A width of
	// 400 gives 372 / 84, so 4 columns; a height of 520 gives 492 / 88, about 5.6, rounded to 6
	// rows. Columns are cut off because a sticker needs its full width, while a partly visible row
	// can count. A size below the margins ends at 0.
	const int columns = (size.width() - 2 * k_margin_x + k_h_spacing) / (k_label + k_h_spacing);
	const int rows =
		int(std::lround(float(size.height() - 2 * k_margin_y + k_v_spacing) / float(k_label + k_v_spacing)));
	return {std::max(columns, 0), std::max(rows, 0)};
}

void VTOGiphyStickerView::updateLimit()
{
	// 24 is the floor, and it holds up to a width of 2127: only from (2128 - 28) / 84 = 25 on does
	// the row length decide.
	const int limit = std::max(24, (width() - 28) / (k_label + k_h_spacing));
	if (limit != pageLimit)
		qDebug() << "Update Limit to: " << limit;
	pageLimit = limit;
}

void VTOGiphyStickerView::fillTrending(bool extraRow)
{
	trendingRefill = false;
	if (!trendingPage || !trendingPage->widget())
		return;
	QWidget *container = trendingPage->widget();
	// A container taller than the page already scrolls; more stickers then come from reaching the
	// end, not from here.
	if (container->height() > trendingPage->height())
		return;
	const QPair<int, int> grid = GridEstimate(container->size());
	// In a 4 by 6 grid the extra row makes 28 wanted, one row more than fits, so the list can be
	// scrolled and reaching its end loads more.
	const int wanted = grid.first * (grid.second + (extraRow ? 1 : 0));
	// Stickers asked for and not answered yet are not asked for again.
	const int start = std::max(trendingPage->NextOffset(), trendingAskedTo);
	if (start >= wanted)
		return;
	// A fill from the start accepts a first page again.
	if (start == 0)
		lastTrendingOffset = -1;
	for (const auto &[offset, limit] : SplitRequest(start, wanted - start))
		requestTrending(limit, offset);
}

QRect VTOGiphyStickerView::searchArea() const
{
	// Everything below the search line: it starts 13 pixels under it and leaves one pixel at the
	// left, right and bottom. With the line ending at 45 in a view of 400×520 the area is 398×461
	// at (1, 58).
	const int y = lineEditSearch->mapTo(this, QPoint(0, lineEditSearch->height())).y();
	return QRect(1, y + 13, width() - 2, height() - y - 14);
}

void VTOGiphyStickerView::fillSearch(int start)
{
	const QRect area = searchArea();
	const QPair<int, int> grid = GridEstimate(area.size());
	const int wanted = grid.first * (grid.second + 1);
	if (start >= wanted)
		return;
	for (const auto &[offset, limit] : SplitRequest(start, wanted - start))
		requestSearch(keyword, limit, offset);
}

void VTOGiphyStickerView::fillVisiblePage()
{
	// The search page lies over the tabs, so it goes first. Unlike a new search, which fills from
	// 0, both fills go on behind the stickers already received.
	if (searchPage && searchPage->isVisible() && !keyword.isEmpty())
		fillSearch(searchPage->NextOffset());
	else if (trendingPage && trendingPage->isVisible())
		fillTrending(true);
}

void VTOGiphyStickerView::requestTrending(int limit, int offset)
{
	const QString url = GiphyWebHandler::BuildUrl(QString(), offset, limit);
	if (url.isEmpty() || !handler)
		return;
	// Raised only when the request really goes out: without a URL or a handler the mark stays, and
	// the next fill asks again.
	trendingAskedTo = std::max(trendingAskedTo, offset + limit);
	handler->PostFetch({QString(), url, trendingPage});
}

void VTOGiphyStickerView::requestSearch(const QString &words, int limit, int offset)
{
	const QString url = GiphyWebHandler::BuildUrl(words, offset, limit);
	if (url.isEmpty() || !handler)
		return;
	handler->PostFetch({words, url, searchPage});
}

// ---- Replies ----

void VTOGiphyStickerView::OnLoadingVisible(const RequestTaskData &task, bool visible)
{
	if (!task.owner)
		return;
	if (task.owner == trendingPage) {
		SetLoadingVisible(trendingPage, visible);
	} else if (task.owner == searchPage) {
		// While the search page is hidden, as it is before the first reply, the loading sign goes
		// over the trending page instead; SetLoadingVisible accepts that page being null.
		SetLoadingVisible(searchPage->isVisible() ? searchPage : trendingPage, visible);
	}
}

void VTOGiphyStickerView::requestRespon(const ResponData &data)
{
	if (vto_get_app_exiting() || !data.task.owner)
		return;
	hideToast();
	if (data.task.owner == trendingPage) {
		// The offset has to grow: after a page at 24, another at 24 or one at 0 is dropped, so a
		// repeated page adds no stickers twice. fillTrending sets the mark to -1 to let a first
		// page in again.
		if (data.offset <= lastTrendingOffset) {
			log_info(false, k_module, __FILE__, __LINE__,
				 "trending list error paganation data respon, last offset=%d,current offset=%d",
				 lastTrendingOffset, data.offset);
			return;
		}
		lastTrendingOffset = data.offset;
		if (data.offset == 0) {
			trendingPage->SetNoDataTipText(lookup_text("main.giphy.list.noData"));
			trendingPage->SetNoDataPageVisible(data.data.isEmpty());
			trendingPage->ResetNextOffset();
			clearLabels(trendingLabels, trendingLayout);
			// An empty first page: the next fill asks from the start again.
			if (data.data.isEmpty())
				trendingAskedTo = 0;
		}
		if (!data.data.isEmpty()) {
			// A page at offset 24 with a count of 24 makes the next one start at 48.
			trendingPage->SetNextOffset(data.count + data.offset);
			const QList<GiphyData> stickers = data.data;
			QMetaObject::invokeMethod(
				this, [this, stickers] { CreateMovieLabels(stickers, 0, int(stickers.size())); },
				Qt::QueuedConnection);
		}
	} else if (searchPage && data.task.owner == searchPage) {
		QCoreApplication::postEvent(this, new SearchReplyEvent(data));
	}
}

void VTOGiphyStickerView::CreateMovieLabels(const QList<GiphyData> &datas, int index, int total)
{
	// Also ends the chain: for 3 stickers the fourth call arrives with index 3 and returns.
	if (vto_get_app_exiting() || index < 0 || index >= total || index >= datas.size())
		return;
	MovieLabel *label = makeLabel(datas[index], false);
	label->SetStickerData(datas[index]);
	trendingLabels.append(label);
	if (trendingLayout) {
		trendingLayout->addWidget(label);
		if (index + 1 == total)
			trendingLayout->update();
	}
	// One label per turn of the event loop, so input and painting get their chance between two
	// stickers. The call is bound to this view and is dropped with it.
	QMetaObject::invokeMethod(
		this, [this, datas, index, total] { CreateMovieLabels(datas, index + 1, total); },
		Qt::QueuedConnection);
}

void VTOGiphyStickerView::searchReply(const ResponData &data)
{
	if (!searchActive || !searchPage)
		return;
	if (trendingPage && trendingPage->isVisible()) {
		trendingPage->hide();
		// The search's loading sign was shown over the trending page while the search page was
		// hidden. Once that is visible, OnLoadingVisible switches the search page's own sign
		// instead, so this one has to be stopped here.
		trendingPage->HideLoading();
	}
	searchMode = true;
	btnCancel->show();
	popup->hide();
	searchPage->setGeometry(searchArea());
	searchPage->show();
	searchPage->raise();
	log_info(false, k_module, __FILE__, __LINE__, "request search '%s' data size=%d",
		 data.task.keyword.toUtf8().constData(), int(data.data.size()));
	// A first page replaces the list even when it is empty, and puts the mark back to -1 so that
	// its own offset 0 passes the test below.
	if (data.offset == 0) {
		searchResetPending = true;
		searchPage->SetNoDataTipText(lookup_text("main.giphy.list.noSearchResult"));
		searchPage->SetNoDataPageVisible(data.data.isEmpty());
		searchPage->ResetNextOffset();
		clearLabels(searchLabels, searchLayout);
		lastSearchOffset = -1;
	}
	if (data.data.isEmpty())
		return;
	if (data.offset <= lastSearchOffset) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "search list error paganation data respon, last offset=%d,current offset=%d", lastSearchOffset,
			 data.offset);
		return;
	}
	lastSearchOffset = data.offset;
	searchPage->SetNextOffset(data.offset + data.count);
	// Reached only with new stickers, so a search without results does not enter the history.
	if (!data.task.keyword.isEmpty()) {
		popup->AddHistoryItem(data.task.keyword);
		stickerList.UpdateSearchHistory(data.task.keyword, false);
	}
	searchResetPending = false;
	for (const GiphyData &sticker : data.data) {
		if (vto_get_app_exiting() || searchResetPending)
			break;
		MovieLabel *label = makeLabel(sticker, false);
		searchLayout->addWidget(label);
		label->SetStickerData(sticker);
		searchLabels.append(label);
	}
}

void VTOGiphyStickerView::OnFetchError(const RequestTaskData &task, const RequestErrorInfo &errorInfo)
{
	if (!task.owner)
		return;
	// What failed (and what a time-out dropped) is asked for again by the next fill.
	if (trendingPage && task.owner == trendingPage)
		trendingAskedTo = trendingPage->NextOffset();
	popup->hide();
	QString text;
	if (errorInfo.errorType == 0) {
		text = lookup_text("main.giphy.network.request.timeout");
	} else if (errorInfo.errorType == 1) {
		// Errors 1 to 3 count as a lost network and may cover the page; others are only named in a
		// toast, and the page keeps its stickers.
		if (errorInfo.networkError >= 1 && errorInfo.networkError <= 3) {
			text = lookup_text("main.giphy.network.toast.error");
		} else {
			showToast(lookup_text("main.giphy.network.unknownError"));
			return;
		}
	}
	if (task.owner == trendingPage) {
		trendingPage->ShowNetworkErrorPage();
		trendingPage->SetNetworkErrorTipText(text);
	} else if (searchPage && task.owner == searchPage && searchPage->isVisible()) {
		searchPage->ShowNetworkErrorPage();
		searchPage->SetNetworkErrorTipText(text);
	} else {
		// A search that fails while its page is hidden has nowhere to show an error page, so it
		// ends in a toast.
		showToast(text);
	}
}

// ---- Search ----

void VTOGiphyStickerView::OnSearchTigger(const QString &words)
{
	if (words.isEmpty())
		return;
	// The checks that can refuse a search come first, so a refused one leaves the running requests
	// and the old keyword alone.
	popup->hide();
	if (!GiphyWebHandler::IsConfigured()) {
		showToast(lookup_text("main.giphy.no.api.key"));
		return;
	}
	if (!network_up()) {
		showToast(lookup_text("main.giphy.network.toast.error"));
		return;
	}
	if (handler)
		handler->PostClearTask();
	// Trending pages not sent yet are dropped with the rest.
	if (trendingPage)
		trendingAskedTo = trendingPage->NextOffset();
	searchActive = true;
	ui_step("Search line edit tiggered");
	keyword = words.simplified();
	ensureSearchPage();
	searchResetPending = true;
	// Nothing is sent yet; a second search within the wait replaces the keyword, and only the last
	// is asked for.
	searchFillTimer.start();
}

void VTOGiphyStickerView::onSearchIconClicked(const QString &text)
{
	// Until the user has opened the menu, the icon searches the placeholder's word.
	if (placeholderMode && text.isEmpty()) {
		lineEditSearch->setText(QStringLiteral("@VeltoCast"));
		OnSearchTigger(QStringLiteral("@VeltoCast"));
		lineEditSearch->setPlaceholderText(QString());
		placeholderMode = false;
		return;
	}
	if (!text.isEmpty())
		OnSearchTigger(text);
}

void VTOGiphyStickerView::OnSearchMenuRequested(bool show)
{
	lineEditSearch->setPlaceholderText(QString());
	placeholderMode = false;
	if (popup) {
		// A new menu picks up the history as it is now. popup must be null before createPopup,
		// which keeps an existing one, and the old menu is deleted on a later turn because it may
		// still be handling an event.
		popup->deleteLater();
		popup = nullptr;
		createPopup();
	}
	if (show) {
		popup->ShowAt(lineEditSearch->mapTo(this, QPoint(0, lineEditSearch->height())),
			      lineEditSearch->width());
		popup->raise();
		popup->update();
	}
	popup->setVisible(show);
}

// ---- Events ----

bool VTOGiphyStickerView::event(QEvent *event)
{
	if (event->type() == QEvent::Type(k_search_reply_event)) {
		searchReply(static_cast<SearchReplyEvent *>(event)->data);
		event->accept();
		return true;
	}
	return VTOSideBarDialogView::event(event);
}

void VTOGiphyStickerView::mousePressEvent(QMouseEvent *event)
{
	if (popup && !popup->geometry().contains(event->pos()))
		popup->hide();
	QWidget::mousePressEvent(event);
}

void VTOGiphyStickerView::keyPressEvent(QKeyEvent *event)
{
	if (event->key() == Qt::Key_Escape && popup)
		popup->hide();
	VTOSideBarDialogView::keyPressEvent(event);
}

void VTOGiphyStickerView::resizeEvent(QResizeEvent *event)
{
	// The menu, search page and toast are not in a layout, so each is placed again by hand. The
	// stickers wait for the timer, which starts anew with each resize: dragging an edge leads to
	// one fill after it stops.
	if (popup && popup->isVisible()) {
		popup->SetContentWidth(lineEditSearch->width());
		popup->move(lineEditSearch->mapTo(this, QPoint(0, lineEditSearch->height())));
	}
	if (searchPage && searchPage->isVisible())
		searchPage->setGeometry(searchArea());
	if (toast && toast->isVisible()) {
		toast->SetShowWidth(width() - 20);
		showToast(toastText);
	}
	resizeTimer.start();
	VTOSideBarDialogView::resizeEvent(event);
}

void VTOGiphyStickerView::closeEvent(QCloseEvent *event)
{
	// Closing only hides the picker, which keeps its pages, labels and thread for the next show;
	// ignoring the event stops Qt from closing it. Hiding runs hideEvent, which ends a search.
	hide();
	event->ignore();
}

void VTOGiphyStickerView::showEvent(QShowEvent *event)
{
	log_info(false, k_module, __FILE__, __LINE__, "VTOGiphyStickerView geometry: %d, %d, %dx%d", x(), y(), width(),
		 height());
	VTOSideBarDialogView::showEvent(event);
	if (VTOMainView *frame = main_view())
		frame->updateSideBarButtonShowMode(2, true);
	if (!firstShow)
		return;
	firstShow = false;
	// The handler has to exist before the first tab is opened, as requestTrending sends nothing
	// without one.
	startRequestThread();
	GiphyDownloader *downloader = GiphyDownloader::instance();
	if (!downloader->IsStarted())
		downloader->Start();
	// setChecked does not emit idClicked, so the tab is opened by the call below.
	btnTrending->setChecked(true);
	const quint64 id = vto_get_qobject_id(this);
	vto_async_invoke(this, [this, id] {
		if (vto_check_qobject_id(this, id))
			OnTabClicked(2);
	});
}

void VTOGiphyStickerView::hideEvent(QHideEvent *event)
{
	VTOSideBarDialogView::hideEvent(event);
	// Ends the search, so the next show begins at the tab.
	if (searchMode)
		on_btn_cancel_clicked();
	if (VTOMainView *frame = main_view())
		frame->updateSideBarButtonShowMode(2, false);
}
