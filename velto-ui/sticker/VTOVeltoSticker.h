#pragma once
// The reaction-sticker panel of the side bar: a bar of category buttons
// ("All", "Recent", one per group) over one page of thumbnails per group; a
// click fetches the sticker, prepares its videos and hands it on.

#include "VTOStickerTypes.h"
#include "common/VTOLoadingEvent.h"
#include "common/VTOSideBarDialogView.h"
#include "giphy/NoDataPage.h"

#include <QJsonObject>
#include <QMap>
#include <QPointer>

namespace vto::rsm {
struct Item;
}

class QAbstractButton;
class QButtonGroup;
class QPushButton;
class QStackedWidget;
class QTimer;
class VTOThumbnailLabel;
class VTOToastMsgFrame;

class VTOVeltoSticker : public VTOSideBarDialogView {
	Q_OBJECT

public:
	explicit VTOVeltoSticker(QWidget *parent = nullptr);

	// The category buttons' group ids, in bar order.
	QStringList CategoryGroupIds() const;
	QString CategoryText(const QString &groupId) const;
	QString CurrentGroupId() const { return currentGroupId; }
	QList<VTOThumbnailLabel *> CurrentLabels() const;
	NoDataPage *RetryPage() const { return retryPage; }
	VTOToastMsgFrame *Toast() const { return toast; }
	QPushButton *MoreButton() const { return moreButton; }
	QWidget *CategoryBar() const { return categoryBar; }
	QWidget *LoadingOverlay() const { return loadingOverlay; }

public slots:
	void OnCategoryBtnClicked(QAbstractButton *button);
	void OnBtnMoreClicked();
	void LoadStickerAsync(const StickerData &data, QWidget *container);
	void OnStickerLabelClicked(VTOThumbnailLabel *label);
	void OnDownloadItemResult(const vto::rsm::Item &item, bool success, bool timeout);
	void OnDownloadJsonFailed(bool timeout);
	void OnAppExit();
	void HandleStickerData();
	void OnHandleStickerDataFinished();
	void OnNetworkAccessibleChanged(bool accessible);
	void OnRetryOnTimeOut();
	void OnRetryOnNoNetwork();
	void HideLoading();

signals:
	void StickerApplied(const StickerHandleResult &data);

protected:
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void InitCategoryButtons();
	void AddCategoryButton(const QString &groupId, const QString &text);
	void UpdateCategoryLayout();
	void ShowAllCategoryButtons();
	void SwitchToGroup(const QString &groupId);
	void ClearGroupStickers(const QString &groupId);
	void DownloadStickerItem(const QString &id, QPointer<VTOThumbnailLabel> label);
	void ApplySticker(const vto::rsm::Item &item, QPointer<VTOThumbnailLabel> label);
	bool AddToRecent(const vto::rsm::Item &item);
	void DownloadCategoryJson();
	// The page that says why the catalogue did not come, when the network
	// is not to blame; false when it may be (no answer came).
	bool ShowCatalogueCause();
	void ShowLoading(QWidget *parent);
	// withRetry false: nothing a retry could change, the page has no button.
	void ShowRetryPage(const QString &text, bool noNetwork, bool withRetry = true);
	void HideRetryPage();
	void UpdateRetryPageGeometry();
	void ShowToast(const QString &text);
	void StopLabelLoading(VTOThumbnailLabel *label);
	void PostToPanel(std::function<void()> fn);

	QWidget *categoryBar = nullptr;
	QButtonGroup *categoryButtons = nullptr;
	QPushButton *moreButton = nullptr;
	// The bar shows at most two rows until "more" is clicked.
	bool categoryCollapsed = true;
	QStackedWidget *pageStack = nullptr;
	VTOToastMsgFrame *toast = nullptr;
	QPointer<VTOThumbnailLabel> lastSelectedLabel;
	QMap<QString, QPointer<VTOThumbnailLabel>> downloadingLabels;
	QMap<QString, QWidget *> groupPages;
	QString currentGroupId;
	bool recentChanged = false;
	bool dataReady = false;
	bool shownOnce = false;
	// A catalogue without groups is fetched again once a panel life, then
	// only when the user retries.
	bool emptyRefetchUsed = false;
	// The failure of the last catalogue fetch was told (an alert or a
	// page): the empty document it leaves is not fetched again unasked.
	bool failureTold = false;
	// A catalogue fetch the panel asked for has not been heard of yet.
	bool fetchPending = false;
	quint64 selfId = 0;
	QTimer *animationTimer = nullptr;
	QJsonObject downloadCache;
	QPointer<NoDataPage> retryPage;
	VTOLoadingEvent loadingEvent;
	QPointer<QWidget> loadingOverlay;
};
