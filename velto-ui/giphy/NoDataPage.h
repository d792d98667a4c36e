#pragma once
// The pickers' empty and network-error page, and the scroll area that lays
// it, or a loading layer, over its stickers. The look comes from the style
// sheets, keyed on the object names and the icon's "pageType".

#include "common/VTOLoadingEvent.h"
#include "scene/VTOFloatScrollBarScrollArea.h"

#include <QFrame>

class QLabel;
class QPushButton;

class NoDataPage : public QFrame {
	Q_OBJECT

public:
	// 0 nothing to show, 1 a network error (with Retry).
	enum PageType { NoData = 0, NetworkError = 1 };

	explicit NoDataPage(QWidget *parent = nullptr);

	void SetPageType(int type);
	int PageTypeValue() const;
	void SetNoDataTipText(const QString &text);
	QString TipText() const;
	bool RetryVisible() const;

signals:
	void retryClicked();

protected:
	void resizeEvent(QResizeEvent *event) override;

private:
	QLabel *icon = nullptr;
	QLabel *text = nullptr;
	QPushButton *retry = nullptr;
	QLabel *bottomSpace = nullptr;
};

class ScrollAreaWithNoDataTip : public VTOFloatScrollBarScrollArea {
	Q_OBJECT

public:
	explicit ScrollAreaWithNoDataTip(QWidget *parent = nullptr);

	void SetNoDataPageVisible(bool visible);
	void SetNetworkErrorPageVisible(bool visible);
	void ShowNetworkErrorPage();
	void HideNoDataPage();
	void SetNoDataTipText(const QString &text);
	void SetNetworkErrorTipText(const QString &text);
	void ShowLoading();
	void HideLoading();

	void SetNextOffset(int offset) { nextOffset = offset; }
	int NextOffset() const { return nextOffset; }
	void ResetNextOffset() { nextOffset = 0; }

	NoDataPage *Page() const { return page; }
	QFrame *LoadingLayer() const { return loadingLayer; }

signals:
	void retryClicked();

protected:
	void resizeEvent(QResizeEvent *event) override;

private:
	void layPage();
	void fitLoadingLayer();

	NoDataPage *page = nullptr;
	QFrame *loadingLayer = nullptr;
	VTOLoadingEvent loadingEvent;
	int nextOffset = 0;
};

void SetLoadingVisible(ScrollAreaWithNoDataTip *area, bool visible);
